#pragma once
// "Antenna Pattern Editor": edits the horizontal pattern of the contour in
// contourmgr::gPatternContour() with 18 slider and box pairs over a movable
// group of control azimuths, under the rate-of-change rule of
// 47 CFR 73.316(b)(2) (modEditAnt), and hands it back on OK. Cancel and the
// close box give the opener gPatternContour exactly as it was at load.
#include "app/antenna/modAntMap.h"
#include "app/antenna/modEditAnt.h"
#include "app/antenna/modPatFiles.h"
#include "app/contours/FMContourInfo.h"
#include "components/antenna/antdisp/qvXAntDisp.h"

#include <QDialog>
#include <QPointF>
#include <QString>

#include <array>
#include <functional>
#include <optional>
#include <utility>
#include <vector>

class QCheckBox;
class QComboBox;
class QGridLayout;
class QGroupBox;
class QLabel;
class QLineEdit;
class QPushButton;
class QRadioButton;
class QSlider;
class QStackedWidget;
class QTableWidget;
class QTimer;

// The contour view's picture: paints what the editor hands it in the
// kilometre plane of its frame (x west, y north) and reports the mouse in
// the same plane.
class AntMapView : public QWidget {
public:
    explicit AntMapView(QWidget* parent = nullptr);
    antmap::MapFrame frame;
    std::uint32_t background = 0;  // colour word, red in the low byte
    struct Item {
        antmap::Outline outline;
        std::uint32_t color = 0;
    };
    std::vector<Item> items;
    std::function<void(double x, double y)> onMove;
    std::function<void()> onDoubleClick;
    std::function<void()> onResize;
    // Size in twips (1440 per inch of the screen).
    double WidthTwips() const;
    double HeightTwips() const;
    // Pixel position of a plane point.
    QPointF ToPixel(double x, double y) const;

protected:
    void paintEvent(QPaintEvent* event) override;
    void mouseMoveEvent(QMouseEvent* event) override;
    void mouseDoubleClickEvent(QMouseEvent* event) override;
    void resizeEvent(QResizeEvent* event) override;
};

class frmEditAnt : public QDialog {
    Q_OBJECT
public:
    explicit frmEditAnt(QWidget* parent = nullptr);
    ~frmEditAnt() override;

    QString Result;
    QString PatternFile;
    editant::PatternModel model;

    // Pair index's typed text applied as a field, dB or (ignored) dB difference.
    void tbxAttn_Validate(int index);
    void sldAttn_Change(int index);
    void cmdNextGroup_Click();
    void cmdPreviousGroup_Click();
    void optDegPer_Click(int index);
    void OptTopType_Click(int index);
    void tbxRotation_Change();
    void cmdResetAll_Click();
    void cmdUnDo_Click();
    void cmdEnvelope_Click();
    void chkFCC_Click();
    void chkSmoothing_Click();
    void cmdExit_Click();
    void cmdCancel_Click();
    // "Open...": an ".apf", ".csv" or ".txt" pattern file becomes the pattern;
    // a file that cannot be read leaves the pattern as it was.
    void cmdOpen_Click();
    // Reads a pattern file (".apf", ".csv", ".fig" or ".txt") into the editor.
    // An ERI ".fig" pattern is rescaled to a maximum field of 1 and the
    // contour's ERP moved so that ERP x field^2 stays as the file gave it.
    // False, with the pattern, names and ERP unchanged, when the file cannot
    // be used (the user has been told why).
    bool OpenPatternFile(const QString& path);
    // The pattern picker over the database the settings name; true on its OK.
    // Tests put their own picker here.
    std::function<bool()> showPicker;
    // "Save": the pattern into the local pattern database under a new number.
    void cmdSaveAs_Click();
    // "Export...": the pattern to an ".apf" or ".csv" file.
    void cmdExport_Click();
    void qvXAntDisp1_AzChange(float az, double value);
    // Redraw: the pattern into gPatternContour, the RMS, the display.
    void drawgraph();

    // The three views of the picture frame.
    void cmdShowPattern_Click();
    void cmdShowGrid_Click();
    void cmdShowReal_Click();
    // Contour view: scale, repaint, mouse read-out, re-centring, hover tip.
    void Rescale();
    void sliderScale_Scroll();
    bool RepaintAntennaMap();
    void pbAntP_MouseMove(double x, double y);
    void pbAntP_DblClick();
    void Timer1_Timer();
    void MouseNearContour(double lat, double lon);
    // Grid of all 360 values and the sliders' hover tips.
    void gridHead();
    void upGrid();
    void upSldr();

    // The automatic designer.
    void optAdjustmentMethod_Click(int index);
    void cbxFCCDesign_Click();
    bool ShowPatternPicker();
    bool OpenFromDatabase(const QString& path, const QString& kind);
    void optAdjust_Click(int index);
    void cmdAutoAdjust_Click();
    // One designer change: the field of the antenna azimuth, clamped to
    // 0.00001..10, then the rule and a redraw.
    void autochange(int azimuth, float value);
    bool DesignerRunning() const { return running_; }

    bool FlgAdjustClearOf = true;
    float ClearBy = 0.1f;
    int FromRadial = 0, ToRadial = 359;
    std::array<QRadioButton*, 2> optAdjustmentMethod{};
    std::array<QRadioButton*, 2> optAdjust{};
    QGroupBox* fraAutoAdjust = nullptr;
    QGroupBox* fraAntGain = nullptr;
    QGroupBox* fraGainChange = nullptr;
    QWidget* fraManualControls = nullptr;
    QWidget* fraManualAdjust = nullptr;
    QLabel* lbl1 = nullptr;
    // "iAdjMethod": the adjustment method each load starts in (0 manual,
    // 1 the designer), written back as read.
    int AdjMethod = 0;
    QLabel* lbl3 = nullptr;
    QLabel* lblAdjust = nullptr;
    QLabel* lbl2 = nullptr;
    QComboBox* cbxOverlap = nullptr;
    QLineEdit* tbxClearBy = nullptr;
    QLineEdit* tbxFromRadial = nullptr;
    QLineEdit* tbxToRadial = nullptr;
    QLineEdit* tbxGainChange = nullptr;
    QLineEdit* tbxAntMinGain = nullptr;
    QLineEdit* tbxAntMaxGain = nullptr;
    QCheckBox* cbxFCCDesign = nullptr;
    QLabel* lblAuto = nullptr;
    QPushButton* cmdAutoAdjust = nullptr;

    bool ShowReal = false;
    QString MapScale = QStringLiteral("900000");
    double MapCenterLat = 0, MapCenterLon = 0;
    double MouseLat = 0, MouseLon = 0;
    std::int32_t SavedContourColor = 0;
    QStackedWidget* picFrame = nullptr;
    AntMapView* pbAntP = nullptr;
    QTableWidget* FGrid = nullptr;
    QSlider* sliderScale = nullptr;
    QPushButton* cmdShowPattern = nullptr;
    QPushButton* cmdShowGrid = nullptr;
    QPushButton* cmdShowReal = nullptr;
    QTimer* Timer1 = nullptr;

    qvXAntDisp* qvXAntDisp1 = nullptr;
    std::array<QLineEdit*, editant::kSliders> tbxAttn{};
    std::array<QSlider*, editant::kSliders> sldAttn{};
    std::array<QLabel*, editant::kSliders> lblAttn{};
    std::array<QRadioButton*, 3> optDegPer{};
    std::array<QRadioButton*, 3> OptTopType{};
    QLineEdit* tbxRotation = nullptr;
    QLineEdit* tbxRMS = nullptr;
    QLineEdit* tbxERP = nullptr;  // the contour's ERP, read-only
    QLineEdit* tbxAntMake = nullptr;
    QLineEdit* tbxAntModel = nullptr;
    QCheckBox* chkFCC = nullptr;
    QCheckBox* chkSmoothing = nullptr;
    QPushButton* cmdPreviousGroup = nullptr;
    QPushButton* cmdNextGroup = nullptr;
    QPushButton* cmdResetAll = nullptr;
    QPushButton* cmdUnDo = nullptr;
    QPushButton* cmdEnvelope = nullptr;
    QPushButton* cmdOpen = nullptr;
    QPushButton* cmdSaveAs = nullptr;
    QPushButton* cmdExport = nullptr;
    QPushButton* cmdExit = nullptr;
    QPushButton* cmdCancel = nullptr;
    QLabel* lblAz = nullptr;
    QLabel* lblMag = nullptr;
    QLabel* lbldB = nullptr;

protected:
    void closeEvent(QCloseEvent* event) override;

private:
    // The window is built a frame at a time, in its tab order.
    void BuildPictureFrame(QGridLayout* top);
    void BuildSidePanel(QGridLayout* top);
    void BuildAutoAdjustFrame();
    void BuildManualControls(QGridLayout* top);
    void BuildManualSliders(QGridLayout* top);
    void BuildFileButtons(QGridLayout* top);
    void WireButtons();
    void LoadContourPattern();
    void OfferDesigner();
    void InitMe();
    void UpdateMe();
    void updateGraph();  // boxes, sliders and display from the pattern
    void restoreAtLoad();
    // Tells the user why a pattern cannot go into a pattern record.
    void refuseUnstorable(const editant::PatternNotStorable& e);

    void runDesigner();
    // The designer's boxes read into its settings; false after a refusal.
    bool ReadDesignerBoxes();
    // The levels typed into the boxes and not yet taken, by control, or
    // nullopt after a refusal; and those taken into the pattern.
    std::optional<std::vector<std::pair<int, double>>> ReadTypedLevels();
    void TakeLevels(const std::vector<std::pair<int, double>>& typed);
    QString AttnCaption(int index) const;
    std::array<QString, editant::kSliders> shownAttn_{};
    FMContourInfo atLoad_;
    double JobLat_ = 0, JobLon_ = 0;
    std::vector<int> overlapRecord_;  // list position -> record index of the group (-1: the empty item)
    bool running_ = false;
    int TopType = 0;
    bool Updating = false;
};
