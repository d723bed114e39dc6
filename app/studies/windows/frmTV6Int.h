#pragma once
// "TV Channel 6 Interference Analyzer": a TV channel 6 station and an FM
// station on channels 201-220; runs the 47 CFR 73.525(e) study (grid on a
// worker thread, Cancel live) into polygon set 1 or 2, and reloads an
// earlier study's analysis file into set 1.

#include "app/studies/windows/StudyCalculatorWindow.h"

#include <QCheckBox>
#include <QLineEdit>
#include <QToolButton>
#include <QPushButton>
#include <QRadioButton>

class frmTV6Int : public StudyCalculatorWindow {
    Q_OBJECT
public:
    explicit frmTV6Int(QWidget* parent = nullptr);
    ~frmTV6Int() override;

    // Takes a station of the job: the TV slot for a channel 6 key, else the
    // FM slot. False when it could not be loaded.
    bool TakeStation(int applicationId);

    QLabel* lblTV = nullptr;   // "ID:" of the TV station frame
    QLabel* lblFM = nullptr;   // "ID:" of the FM station frame
    std::array<QCheckBox*, 4> ckShowContour{};
    QLineEdit* tbxProtdBu = nullptr;
    QLineEdit* tbxInc = nullptr;
    QToolButton* UpDown1Up = nullptr;
    QToolButton* UpDown1Down = nullptr;
    QLabel* lblIntdBu = nullptr;
    QLabel* lblU_D = nullptr;
    std::array<QPushButton*, 2> PolyColor{};   // the two sets' colour swatches
    QCheckBox* chkOption = nullptr;
    std::array<QRadioButton*, 2> SaveTo{};
    std::array<QPushButton*, 2> cmdClearPoly{};
    QPushButton* cmdChangeFM = nullptr;
    QPushButton* cmdChangeTV = nullptr;
    QPushButton* cmdOptions = nullptr;   // kept hidden, as the option the study uses is on the window
    // The five study options (settings "TV6"/"0".."4").
    std::array<int, 5> TV6Opt{};
    void InitOpt();

    // Refreshes the IDs, the boxes and the study contours with their
    // U/D ratio and interfering contour read-outs.
    void Init();
    void ckShowContour_Click(int index);
    void tbxProtdBu_Change();
    void UpDown1_UpClick();
    void UpDown1_DownClick();
    void PolyColorClick_Click(int index);

public slots:
    void cmdChangeFM_Click();
    void cmdChangeTV_Click();
    void cmdOptions_Click();
    void cmdClearPoly_Click(int index);

protected:
    QString StationCallsign(int slot) const override;
    void EditStation(int slot) override;
    bool StationsChosen() const override;
    bool ReadStudy() override;
    StudyInputs Inputs() const override;
    std::optional<StudyPlan> Plan(const StudyInputs& in) override;
    void Starting(const StudyPlan& plan) override;
    void TakePolygons(const StudyOutputs& out) override;
    void TakeAnalysis(const AnalysisFile& f, const std::vector<TracedRegion>& regions) override;

private:
    void ShowPolyColors();
    bool updating_ = false;
    bool runToSet1_ = true;   // the set the running study's polygons go to
};
