#pragma once
// "D/U Ratio Interference Calculator:": the protected and the interfering FM
// station, the protected limit, D/U ratio, threshold and resolution of an FM
// D/U study; runs it (grid on a worker thread, Cancel live) and reloads an
// earlier study's analysis file.

#include <QLineEdit>
#include <QPushButton>
#include <QWidget>

class QStackedLayout;

#include <array>

class QLabel;
class StudyRunner;

class frmFM_DU : public QWidget {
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
    // Loads an analysis file (the Load File button without its dialog).
    bool LoadAnalysis(const QString& path);
    bool Running() const;
    void ShowStations();
    // The pair's protected and interfering contours for the map (hidden
    // until both stations have power).
    void ShowPairContours();

    QLabel* lblProt = nullptr;
    QLabel* lblIntr = nullptr;
    QLineEdit* tbxProtdBu = nullptr;
    QLineEdit* tbxDU = nullptr;
    QLineEdit* tbxInterdBu = nullptr;
    QLineEdit* tbxPRes = nullptr;
    QLabel* lblPop = nullptr;
    QLabel* lblArea = nullptr;
    QLabel* lblStatus = nullptr;
    std::array<QPushButton*, 2> cmdGo{};
    QStackedLayout* goStack_ = nullptr;   // cmdGo on one spot, the current one in front
    QPushButton* cmdLoadFile = nullptr;
    QPushButton* cmdClose = nullptr;
    QPushButton* cmdChangeProtected = nullptr;
    QPushButton* cmdChangeInt = nullptr;

public slots:
    // The station editor on the protected or the interfering station.
    void cmdEdit_Click(bool protectedStation);
    void ShowPolygonColor();
    void cmdGo_Click(int index);
    void cmdLoadFile_Click();
    void tbxDU_Change();
    void tbxInterdBu_Change();

protected:
    void closeEvent(QCloseEvent* e) override;

private:
    void SetRunning(bool running);
    StudyRunner* runner_ = nullptr;
    bool syncing_ = false;
};
