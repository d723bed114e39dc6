#pragma once
// "Antenna Pattern Editor": edits the horizontal pattern of the contour in
// contourmgr::gPatternContour() with 18 slider and box pairs over a movable
// group of control azimuths, under the rate-of-change rule of
// 47 CFR 73.316(b)(2) (modEditAnt), and hands it back on OK. Cancel and the
// close box give the opener gPatternContour exactly as it was at load.
#include "app/antenna/modEditAnt.h"
#include "app/antenna/modPatFiles.h"
#include "app/contours/FMContourInfo.h"
#include "components/antenna/antdisp/qvXAntDisp.h"

#include <QDialog>
#include <QString>

#include <array>

class QCheckBox;
class QLabel;
class QLineEdit;
class QPushButton;
class QRadioButton;
class QSlider;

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
    // "Save": the pattern into the local pattern database under a new number.
    void cmdSaveAs_Click();
    // "Export...": the pattern to an ".apf" or ".csv" file.
    void cmdExport_Click();
    void qvXAntDisp1_AzChange(float az, double value);
    // Redraw: the pattern into gPatternContour, the RMS, the display.
    void drawgraph();

    qvXAntDisp* qvXAntDisp1 = nullptr;
    std::array<QLineEdit*, editant::kSliders> tbxAttn{};
    std::array<QSlider*, editant::kSliders> sldAttn{};
    std::array<QLabel*, editant::kSliders> lblAttn{};
    std::array<QRadioButton*, 3> optDegPer{};
    std::array<QRadioButton*, 3> OptTopType{};
    QLineEdit* tbxRotation = nullptr;
    QLineEdit* tbxRMS = nullptr;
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
    void InitMe();
    void UpdateMe();
    void updateGraph();  // boxes, sliders and display from the pattern
    void restoreAtLoad();
    // Tells the user why a pattern cannot go into a pattern record.
    void refuseUnstorable(const editant::PatternNotStorable& e);

    FMContourInfo atLoad_;
    int TopType = 0;
    bool Updating = false;
};
