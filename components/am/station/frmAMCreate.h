// frmAMCreate, "Create an AM Station:": the editor of the component's one
// station. Every input is written into the module's records at once; the
// tower and augmentation tables are the working copy of the arrays, moved in
// both directions by RefreshGridsFromArrays and RefreshArraysFromGrids, and
// Recalculate recomputes the directional pattern through the engine.
//
// The handlers keep the names of the window's events so that a behaviour can
// be followed from its description to its code; tests call them directly.
#pragma once

#include "components/am/records/AmRecords.h"
#include "platform/tools/GeoPlace.h"

#include <QPointer>
#include <QString>
#include <QWidget>

#include <array>
#include <optional>
#include <set>

class QButtonGroup;
class QCheckBox;
class QComboBox;
class QFrame;
class QGroupBox;
class QKeyEvent;
class QLabel;
class QLineEdit;
class QPushButton;
class QRadioButton;
class QVXLatLon;

namespace amstation {

class frmAMCreate;
class frmTower;
class frmAugment;
class frmAMAnt;
class frmTowerMap;

// The component's windows while loaded.
struct ComponentForms {
    QPointer<frmAMCreate> create;
    QPointer<frmTower> tower;
    QPointer<frmAugment> augment;
    QPointer<frmAMAnt> ant;
    QPointer<frmTowerMap> map;
};
ComponentForms& Forms();
// The companion windows, loaded (hidden) on first use.
frmTower& TowerForm();
frmAugment& AugmentForm();
frmAMAnt& AntForm();
frmTowerMap& TowerMapForm();
// Opens the tower type help page (the shell's default viewer); tests replace it.
void SetOpenDocumentHook(std::function<void(const QString& path)> hook);
void OpenDocument(const QString& path);

class frmAMCreate : public QWidget {
    Q_OBJECT
public:
    explicit frmAMCreate(QWidget* owner = nullptr);
    ~frmAMCreate() override;

    // --- Buttons and windows -------------------------------------------------------
    void cbxShowHide_Click(int index);
    void cmdApply_Click();   // "OK"
    void cmdClose_Click();   // "Cancel" (and the close box)
    void cmdOpen_Click();    // "Import..."
    void cmdSave_Click();    // "Export..."
    void cmdTowerInfo_Click();
    // Saves the show/hide states and the window's place (Form_Unload).
    void Unload();

    // --- Computations and choices ------------------------------------------------------
    void Recalculate();
    float UpdateTheoRMS();
    void optDirectional_Click(int index);
    void optType_Click(int index);
    void optDisp_Click(int index);
    void opRMSTheo_Click(int index);
    void opRMSStd_Click(int index);
    void opRMSAug_Click(int index);
    void cboFormulaTower1_Click();

    // --- Box handlers ---------------------------------------------------------------------
    void tbxSiteID_Change();
    bool tbxFreq_Validate();   // false: refused and said
    void LatLon_LatChange();
    void LatLon_LonChange();
    // The site as the station's records hold it.
    void TakeSite(const GeoPlace& site);
    void TakeShownSite();
    void tbxPower_Change();
    void tbxCustomQ_Change();
    void tbxCustomQ_Validate();
    void tbxTower1Height_Change();
    void tbxNumRad_Change();
    void tbxLenRad_Change();
    bool tbxNumRad_Validate();   // false: refused and said
    void tbxTower1Param_Change(int param);  // 0..3 for A..D
    void tbxRMS_Change();
    void tbxRMSUserStd_Change();
    void tbxRMSUserAug_Change();

    // --- Transfer between records and tables ----------------------------------------
    void RefreshGridsFromArrays();
    void RefreshArraysFromGrids();

    // --- Station file -------------------------------------------------------------------------
    void SaveToAMStationFile(QString path);
    void ReadFromAMStationFile(QString path);
    QString GetAMStationFileName(const QString& mode);

    int PatternType = 0;
    // The last reason the pattern could not be computed that the user was
    // told, so a run of edits that keep the same fault says it once.
    std::string PatternFaultShown;
    bool TypeBusy = false;
    bool RefreshBusy = false;
    bool ShowPattern = false, ShowTowerTable = false, ShowAugTable = false, ShowTowerMap = false;
    QString LastStationFile;

    // Controls, named as the window's own.
    QLineEdit* tbxSiteID = nullptr;
    QVXLatLon* LatLon = nullptr;
    QLabel* lblDatum = nullptr;   // the datum the site's boxes hold (the place control's own)
    std::array<QPushButton*, 6> optDisp{};
    QGroupBox* Frame22 = nullptr;
    std::array<QRadioButton*, 3> optType{};
    std::array<QPushButton*, 2> optDirectional{};
    QGroupBox* frTower1 = nullptr;
    QLabel* lbT1 = nullptr;
    QLabel* lbT1u = nullptr;
    QLineEdit* tbxTower1Height = nullptr;
    QLineEdit* tbxLenRad = nullptr;
    QLineEdit* tbxNumRad = nullptr;
    std::array<QLabel*, 4> lbParam{};      // lbA .. lbD
    std::array<QLabel*, 4> lbParamUnit{};  // lbAu .. lbDu
    std::array<QLineEdit*, 4> tbxTower1Param{};  // tbxTower1A .. tbxTower1D
    QComboBox* cboFormulaTower1 = nullptr;
    QPushButton* cmdTowerInfo = nullptr;
    QGroupBox* frShowHide = nullptr;
    std::array<QCheckBox*, 4> cbxShowHide{};
    std::array<QGroupBox*, 6> valueFrames{};  // by optDisp index
    QLineEdit* tbxFreq = nullptr;
    QLineEdit* tbxPower = nullptr;
    QLineEdit* tbxRMS = nullptr;
    QLineEdit* tbxRMSUser = nullptr;
    std::array<QRadioButton*, 4> opRMSTheo{};
    QLineEdit* tbxRMSStd = nullptr;
    QLineEdit* tbxRMSUserStd = nullptr;
    std::array<QRadioButton*, 2> opRMSStd{};
    QLineEdit* tbxCalcedQ = nullptr;
    QLineEdit* tbxCustomQ = nullptr;
    std::array<QRadioButton*, 2> optQo{};
    QLineEdit* tbxRMSTheoPower = nullptr;
    QLineEdit* tbxRMSUserTheoPower = nullptr;
    QLineEdit* tbxRMSAug = nullptr;
    QLineEdit* tbxRMSUserAug = nullptr;
    std::array<QRadioButton*, 2> opRMSAug{};
    QPushButton* cmdApply = nullptr;
    QPushButton* cmdClose = nullptr;
    QPushButton* cmdOpen = nullptr;
    QPushButton* cmdSave = nullptr;

protected:
    void closeEvent(QCloseEvent* event) override;
    // Esc does what the "Cancel" button does.
    void keyPressEvent(QKeyEvent* event) override;

private:
    void BuildControls();
    void BuildStationFrame();
    void BuildPatternButtons();
    void BuildTower1Frame();
    void BuildShowHideBoxes();
    void BuildValueFrames();
    void BuildCommandButtons();
    void WireButtons();
    void DeclareNumberBoxes();
    void WireNumberBoxes();
    void Form_Load();
    void UpdateAntDisp();
    // "Theo RMS@00kW:"'s calculated box: the theoretical RMS at the station's power.
    void ShowTheoRmsAtPower();
    // The power into the engine and the record.
    void TakePower(double kW);
    // OK's reading of the power and the omni tower's boxes; false: one was
    // refused and said.
    bool ReadPowerAndTower();
    // OK's reading of the value frames' database RMS and custom Q boxes.
    bool ReadValueBoxes();
    void ShowCompanion(QWidget* w);
    void SetTypeOption(int index);  // -1 clears all three
    int ChosenType() const;
    // Ends the editor: Save or Cancel raised, then every window closed.
    bool ending_ = false;
    bool unloaded_ = false;
    // The number boxes the user has typed into.
    std::set<const QLineEdit*> typed_;
    // The station's own theoretical RMS as it came (from the host or a file),
    // until the "Database Value" box has shown it: the record may meanwhile
    // have taken the calculated figure.
    std::optional<AmVariant> ownTheoRms_;
};

}  // namespace amstation
