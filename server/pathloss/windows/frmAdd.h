// "Add Stations": one path-loss job entered, edited or taken from a template: station, model
// and Longley-Rice parameters, the job's box, and stored templates. Apply saves the job as the
// current request; OK applies and queues it (an edit replaces the queued job only once the new
// file is written). Esc cancels.
#pragma once

#include "server/pathloss/windows/DialogValues.h"
#include "server/pathloss/PathLossHead.h"
#include "server/pathloss/QueueControl.h"

#include <QDialog>

#include <filesystem>
#include <functional>
#include <optional>
#include <vector>

class QButtonGroup;
class QComboBox;
class QLabel;
class QLineEdit;
class QListWidget;
class QPushButton;
class QRadioButton;
class QSlider;
class QStackedWidget;
class QTabWidget;
class QVXLatLon;
class SettingsStore;

namespace pathloss {

// The next display form of a lat/lon control: degrees-minutes-seconds, degrees and decimal
// minutes, decimal degrees, then round again.
int latlonRes(int res);

class frmAdd : public QDialog {
    Q_OBJECT
public:
    // edit: the queued job to edit (its previous work dropped once replaced when drop_work), or
    // null for a new job filled from the current request.
    // terrain_notice: what to tell of a job's missing terrain tiles (MissingTerrainNotice), asked
    // when the site has no terrain and when a job is queued.
    using TerrainNotice = std::function<std::string(const PathLossHead_Type&)>;
    frmAdd(std::filesystem::path queue_folder, std::filesystem::path output_folder, QString client_app,
           SettingsStore& store, ElevationLookup lookup, std::optional<QueueFile_Type> edit = std::nullopt,
           bool drop_work = false, QWidget* parent = nullptr, TerrainNotice terrain_notice = {});

    // Loads the working header (the request, the edited job or a template) into every control.
    void Init();
    void load_array();
    void UpdateModelParms(int model);
    bool ValidateBoundary();
    void UpdateRadiusBd();
    void UpdateVals();
    void SelectBound(int kind);
    // Every number box holds one number in what it takes, or the first that does not is refused
    // by its name and gets the focus.
    bool BoxesHoldNumbers();
    bool Apply();
    void OK();
    void Cancel();
    // The antenna height dialog has closed: take its height, or clear it when none was set.
    void StationHeightClosed();
    // The notice of the site's missing tile (empty without a TerrainNotice).
    QString SiteTerrainDetail() const;
    void AddTemplate();
    void UseTemplate();
    void DelTemplate();
    // Shows the three lat/lon controls in one form (0 D-M-S, 1 D-Min, 2 Deg) and selects it in
    // both resolution groups.
    void SetResolution(int res);

    // Opens the antenna height dialog (tests replace it); StationHeightClosed follows.
    std::function<void()> runHeightDialog;
    // Asks the name of a new template (tests replace it); nullopt when cancelled.
    std::function<std::optional<QString>(const QString& suggested)> askTemplateName;

    PathLossHead_Type head;
    SiteValues site;
    bool applied = false;
    QString queuedPath;  // the file OK wrote, empty when none

    QTabWidget* TabStrip1 = nullptr;
    // Station Settings
    QLineEdit* tbxID = nullptr;
    QLineEdit* tbxFreq = nullptr;
    QVXLatLon* QVXLatLon1 = nullptr;
    QPushButton* cmdStationHt = nullptr;
    QLineEdit* tbxTermHt = nullptr;
    QListWidget* List_Queued = nullptr;
    // Model Settings
    QComboBox* cboModel = nullptr;
    QStackedWidget* fraModelParms = nullptr;
    QPushButton* cmdAntPol = nullptr;
    QRadioButton* optCond[6] = {};
    QLineEdit* tbxCond = nullptr;
    QComboBox* CboRadioClimate = nullptr;
    QLineEdit* tbxConf = nullptr;
    QLineEdit* tbxRel = nullptr;
    QRadioButton* optDie[5] = {};
    QLineEdit* tbxDie = nullptr;
    QSlider* sldrSurfRefract = nullptr;
    QLineEdit* tbxSurfRefract = nullptr;
    // Boundary Settings
    QRadioButton* optBound[2] = {};
    QLineEdit* tbxRadius = nullptr;
    QVXLatLon* QVXLatLonNE = nullptr;
    QVXLatLon* QVXLatLonSW = nullptr;
    // Display resolution: 0-2 on the station page, 3-5 in the corner frame ("D-M-S", "D-Min", "Deg").
    QRadioButton* Res[6] = {};
    QComboBox* cboTRes = nullptr;
    QComboBox* cboBinSize = nullptr;
    QLineEdit* tbxNumBins = nullptr;
    QLineEdit* tbxEstTime = nullptr;
    QLabel* lblTime = nullptr;
    // Templates
    QListWidget* List_Templates = nullptr;
    QLineEdit* tbxTemplate = nullptr;
    QPushButton* cmdApply = nullptr;
    QPushButton* cmdOK = nullptr;
    QPushButton* cmdCancel = nullptr;

protected:
    void reject() override;  // Esc and the close box: Cancel

private:
    QWidget* StationPage();
    QWidget* ModelPage();
    QWidget* BoundaryPage();
    QWidget* TemplatePage();
    void SetText(QLineEdit* box, const QString& text);
    void SiteMoved();
    void SettleSite();
    // Shows the current box (corner values or the box round the station) in the corner controls.
    void ShowCorners();
    void StepResolution(QVXLatLon* control);

    std::filesystem::path queue_, output_;
    QString clientApp_;
    SettingsStore& store_;
    ElevationLookup lookup_;
    std::optional<QueueFile_Type> edit_;
    bool dropWork_ = false;
    int editTemplate_ = -1;  // the template loaded, -1 none
    int currentModel_ = 0;
    double boxes_[2][4] = {};  // [kind][north, south, east, west]
    int boxIndex_ = 1;
    bool filling_ = false;
    bool listing_ = false;
    bool sitePending_ = false;  // the site moved and its ground elevation is not looked up yet
    std::vector<QueueFile_Type> templates_;
    TerrainNotice terrainNotice_;
};

}  // namespace pathloss
