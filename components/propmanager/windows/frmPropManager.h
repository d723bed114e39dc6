// The propagation manager window: the finished path-loss grids of the path-loss folder, the
// site and model of the one selected, power and pattern, the seven coverage ranges with their
// colours, the best-server maximum and the interference thresholds; "Build Prop Job" turns
// the grid into a ".qvprop" file. Its logic is in PropJob and modPropMgrMain.
#pragma once

#include "components/propmanager/PropFiles.h"
#include "components/propmanager/modAntPattern.h"
#include "components/propmanager/modPropMgrMain.h"

#include <QDialog>

#include <array>

class QButtonGroup;
class QCheckBox;
class QComboBox;
class QGridLayout;
class QSlider;
class QVXLatLon;
class QLabel;
class QLineEdit;
class QListWidget;
class QMenu;
class QAction;
class QPushButton;
class QRadioButton;
class QTabWidget;

namespace propmgr {

class frmPropManager : public QDialog {
    Q_OBJECT
public:
    explicit frmPropManager(QWidget* parent = nullptr);

    // Reloads the settings and the file list (the window's start and after list commands).
    void Init();
    // The inputs of a build from the window as it stands.
    PropJobInputs Inputs() const;
    // The selected grid's index in the list, -1 for none.
    int gSelFile = -1;
    const std::vector<PLFile_Type>& Files() const { return gPLFiles; }
    void SelectFile(int index);

    // "Build Prop Job": false when nothing was built (the user was told why).
    bool cmdBitMap_Click();
    // The save dialog; empty when cancelled.
    QString GetPropagationFileName();
    void optUnits_Click(int index);
    void tbxGreaterThan_Validate(int index);
    void updateSigStrength();
    // "Save to File" / "Read from File": the coverage settings as a propagation set file.
    void SaveSettings();
    void ReadSettings();
    // The antenna page.
    void optAntPat_Click(int index);
    void cmdSelectPat_Click();
    void tbxRotation_Change();
    const Pattern& Shown() const { return ShownPattern; }
    // The file list's pop-up menu.
    void mnuPUToArchive_Click();
    void mnuPUFromArchive_Click();
    void mnuPUDeleteFile_Click();
    // "Save as default": the settings the window starts with next time.
    void SaveDefaults();

    QTabWidget* tabs = nullptr;
    QListWidget* List_Prop = nullptr;
    // The file list's pop-up: to and from the archive, delete.
    QMenu* mnuPU = nullptr;
    QAction* mnuPUToArchive = nullptr;
    QAction* mnuPUFromArchive = nullptr;
    QAction* mnuLine1 = nullptr;
    QAction* mnuPUDeleteFile = nullptr;
    QLineEdit* tbxMaxERP = nullptr;
    QLineEdit* tbxMaxEiRP = nullptr;
    QLineEdit* tbxRotation = nullptr;
    std::array<QRadioButton*, 2> optAntPat{};
    QPushButton* cmdSelectPat = nullptr;
    QWidget* fraAntControls = nullptr;
    QWidget* qvXAntDisp1 = nullptr;
    QLineEdit* tbxFreq = nullptr;
    QLineEdit* tbxBstSvrMax = nullptr;
    QLineEdit* tbxCoChanModerate = nullptr;
    QLineEdit* tbxCoChanSevere = nullptr;
    QLineEdit* tbx1stModerate = nullptr;
    QLineEdit* tbx2ndModerate = nullptr;
    QLineEdit* tbx3rdModerate = nullptr;
    std::array<QLineEdit*, 7> tbxGreaterThan{};
    std::array<QLabel*, 7> lbGreaterThan{};
    std::array<QLabel*, 8> Label3{};
    std::array<QPushButton*, 11> shape1{};
    std::array<QCheckBox*, 7> cbxDisable{};  // 1..6
    std::array<QRadioButton*, 4> optUnits{};
    std::array<QRadioButton*, 2> OpCensusYear{};
    std::array<QRadioButton*, 2> OpPopRes{};
    std::array<QPushButton*, 3> cmdBitMap{};
    QPushButton* cmdCancel = nullptr;
    QPushButton* cmdSavecolorsToFile = nullptr;
    QPushButton* cmdGetColorsFromFile = nullptr;
    QPushButton* cmdSavecolors = nullptr;
    // Station Parameters: the selected grid's site, shown and not edited.
    QLineEdit* tbxID = nullptr;
    QLineEdit* tbxStationHt = nullptr;
    QLineEdit* tbxTermHt = nullptr;
    QComboBox* cboBinSize = nullptr;
    QLineEdit* tbxRadius = nullptr;
    QVXLatLon* QVXLatLon1 = nullptr;
    QComboBox* cboTRes = nullptr;
    // Model Parameters: the selected grid's Longley-Rice settings.
    QPushButton* cmdAntPol = nullptr;
    QComboBox* CboRadioClimate = nullptr;
    std::array<QRadioButton*, 6> optCond{};
    QLineEdit* tbxCond = nullptr;
    std::array<QRadioButton*, 5> optDie{};
    QLineEdit* tbxDie = nullptr;
    QSlider* sldrSurfRefract = nullptr;
    QLineEdit* tbxSurfRefract = nullptr;
    QSlider* sldrConf = nullptr;
    QLineEdit* tbxConf = nullptr;
    QSlider* sldrRel = nullptr;
    QLineEdit* tbxRel = nullptr;

    // The site and model of the selected grid as the pages show them.
    PathLossSite_Type SiteInfo;
    PathLossITM_Type ITMInfo;

    // The page handlers: each keeps SiteInfo/ITMInfo and the companion control
    // in step with the text shown.
    void cmdAntPol_Click();
    void optCond_Click(int index);
    void tbxCond_Change();
    void optDie_Click(int index);
    void tbxDie_Change();
    void QVXLatLon1_DblClick();

    // Closing by "Close" or the title bar keeps the window's place for next time.
    void done(int result) override;

private:
    // The window is built a page at a time, in tab order.
    void BuildStationPage();
    void BuildModelPage();
    void BuildGroundFrames(QGridLayout* ml);
    void BuildModelSliders(QGridLayout* ml);
    void WireModelPage();
    void BuildAntennaPage();
    void BuildCoveragePage();
    void BuildBestServerPage();
    void BuildInterferencePage();
    void WirePageCommands();
    void BuildFileListMenu();
    void tbxGreaterThan_Change(int index);
    void FillTerrainList();
    void SliderEntry(QSlider* slider, QLineEdit* box, double& stored);
    void SetSwatch(int index, std::int32_t color);
    void PickColor(int index);
    void ShowSite();
    // The frequency box's number, 0 when it holds none.
    double Frequency() const;
    // Every number box the build reads holds one number in what it takes, or the first that does
    // not is refused by its name (the power box keeps its own refusal).
    bool BoxesHoldNumbers();

    std::vector<PLFile_Type> gPLFiles;
    SigLevels gSigLevels{};
    int LevelUnits = 0;
    std::array<std::int32_t, 11> colors_{};
    std::int32_t backColor_ = 0;
    bool writing_ = false;
    bool sliderGuard_ = false;
    bool powerGuard_ = false;
    Pattern LoadedPattern{};
    Pattern ShownPattern{};
    int PatRotation = 0;
    int lastRotation_ = 0;
    void ShowPattern();
    QString setOpenFolder_, setSaveFolder_;
    QString SetFolder(QString& folder) const;
};

}  // namespace propmgr
