#pragma once
// "D/U Ratio Interference Calculator:": the protected and the interfering FM
// station, the protected limit, D/U ratio, threshold and resolution of an FM
// D/U study; runs it (grid on a worker thread, Cancel live) and reloads an
// earlier study's analysis file.

#include "app/studies/windows/StudyCalculatorWindow.h"

#include <QLineEdit>
#include <QPushButton>

class frmFM_DU : public StudyCalculatorWindow {
    Q_OBJECT
public:
    explicit frmFM_DU(QWidget* parent = nullptr);
    ~frmFM_DU() override;

    // Takes a station of the job into a slot (protected or interfering);
    // false when it could not be loaded (the slot keeps what it had).
    bool TakeStation(bool protectedSlot, int applicationId);
    // The D/U ratio (dB) and the colour of the study's polygons.
    float dBuIntr() const;
    std::int32_t PolygonColor() const;
    // The "Polygon Color:" swatch: shows the setting FM_DU/PolyColor; a click
    // picks another colour and stores it.
    QPushButton* PolyColor = nullptr;
    void PolyColor_Click();
    // The pair's protected and interfering contours for the map (hidden
    // until both stations have power).
    void ShowPairContours();

    QLabel* lblProt = nullptr;
    QLabel* lblIntr = nullptr;
    QLineEdit* tbxProtdBu = nullptr;
    QLineEdit* tbxDU = nullptr;
    QLineEdit* tbxInterdBu = nullptr;
    QLineEdit* tbxPRes = nullptr;
    QPushButton* cmdChangeProtected = nullptr;
    QPushButton* cmdChangeInt = nullptr;

public slots:
    // The station editor on the protected or the interfering station.
    void cmdEdit_Click(bool protectedStation);
    void ShowPolygonColor();
    void tbxDU_Change();
    void tbxInterdBu_Change();

protected:
    QString StationCallsign(int slot) const override;
    void EditStation(int slot) override { cmdEdit_Click(slot == 0); }
    bool StationsChosen() const override;
    bool ReadStudy() override;
    StudyInputs Inputs() const override;
    std::optional<StudyPlan> Plan(const StudyInputs& in) override;
    void Starting(const StudyPlan& plan) override;
    void TakePolygons(const StudyOutputs& out) override;
    void TakeAnalysis(const AnalysisFile& f, const std::vector<TracedRegion>& regions) override;
    void Closing() override;

private:
    // The polygons in the study's colour, as the map's D/U set and set 1.
    void ShowPolygons(const std::vector<TracedRegion>& regions, std::int32_t colour);

    bool syncing_ = false;
    float res_ = 0;                // the study resolution read at Calculate (s)
    std::int32_t runColour_ = 0;   // the colour of the running study's polygons
};
