#pragma once
// "Map Options": terrain display resolution, display datum, topographic map
// series, zoom divisor, fixed map size, scale bar, earth model, the FM/TV
// separation switches or the AM table switches, label overlap, and the
// buttons that open the other option dialogs.

#include <QDialog>

#include <array>

#include <functional>

class QCheckBox;
class QComboBox;
class QGroupBox;
class QLineEdit;
class QPushButton;
class QRadioButton;
class QSlider;
class QVBoxLayout;
class QWidget;

namespace mapoptions {

// Opens another option dialog by its form name; the shell fills it with the
// registry (the dialogs live in other folders).
std::function<void(const QString&)>& OpenForm();

// The windows that show or take coordinates in the display datum; a change
// of datum closes them.
extern const char* const kDatumWindows[8];

// Closes every open window (top-level or MDI child) with the object name.
void CloseNamed(const QString& name);

}  // namespace mapoptions

class frmOptionsMap : public QDialog {
    Q_OBJECT
public:
    explicit frmOptionsMap(QWidget* parent = nullptr);
    // Every way out stores the window's place and leaves the open-window list.
    void done(int result) override;

    QComboBox* cboTRes = nullptr;
    QComboBox* cboDatum = nullptr;
    QComboBox* cboTopo = nullptr;
    QLineEdit* tbxZoomX = nullptr;
    QPushButton* cmdZoomDown = nullptr;
    QPushButton* cmdZoomUp = nullptr;
    QLineEdit* tbxMapHt = nullptr;
    QLineEdit* tbxMapWd = nullptr;
    QPushButton* cmdASize = nullptr;
    std::array<QRadioButton*, 2> optScaleSel{};   // 0 "Automatic", 1 "Manual"
    QLineEdit* tbxManScale = nullptr;
    std::array<QRadioButton*, 2> optEarthProj{};  // 0 "Flat Earth.", 1 "Spherical Earth."
    QCheckBox* ckMiles = nullptr;
    QWidget* frFM = nullptr;
    QCheckBox* optCZAzC0 = nullptr;
    QCheckBox* optReduceRadii = nullptr;
    QCheckBox* optRadioReadingService = nullptr;
    QWidget* frAM = nullptr;
    QCheckBox* cbxTowerGrid = nullptr;
    QCheckBox* cbxAugmentGrid = nullptr;
    QSlider* Slider1 = nullptr;
    // "Other Options:": the census, cities, colour, draw-order and line dialogs.
    QPushButton* cmdCensusOpt = nullptr;
    QPushButton* cmdCities = nullptr;
    QPushButton* cmdColorOpt = nullptr;
    QPushButton* cmdDrawOrder = nullptr;
    QPushButton* cmdLineOpt = nullptr;
    QPushButton* btnOK = nullptr;
    QPushButton* btnCancel = nullptr;
    QPushButton* btnApply = nullptr;

    int TerrainCode() const { return terrainCode_; }
    void DeltaZoomX(bool up);
    // Writes the settings; false (a message naming the box, nothing written)
    // when the manual scale box holds no usable length.
    bool btnApply_Click();
    void btnOK_Click();

private:
    // The constructor's steps.
    QVBoxLayout* MapSettingsColumn();
    QGroupBox* OtherOptionsBox();
    void ConnectControls();
    void Load();
    void SetZoomX(int divisor);
    void cboTRes_Click();
    void LocalUpdateMap();

    QString datumApplied_;
    int terrainCode_ = 1;
    int zoom_ = 1;
    bool loading_ = false;
};
