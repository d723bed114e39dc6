// The skywave engine's hand-test window: the 50 % and 10 % skywave values of
// a path, the departure angles and multipliers of a path length, and the
// nighttime RSS limit of a studied station from a list of interfering fields.
// Two views chosen from the menu: the skywave calculator above the zenith
// tool, or the RSS tool alone.
#pragma once

#include <QMainWindow>

#include <array>

class QVXLatLon;
class QGroupBox;
class QLabel;
class QLineEdit;
class QPushButton;

namespace amengines {

class frmSkyWaveTest : public QMainWindow {
    Q_OBJECT
public:
    explicit frmSkyWaveTest(QWidget* parent = nullptr);

    // Puts the distance (km) in the distance box and runs the zenith tool.
    void doZen(double distanceKm);

    void ShowZenithView();
    void ShowRSSView();

    // The RSS rows are numbered 2 to 10 (row 2 at the top); row is the
    // station's place in the RSS list.
    static constexpr int kFirstRow = 2;
    static constexpr int kLastRow = 10;
    QLineEdit* tbxContCall(int row) const { return rows_.at(row - kFirstRow).call; }
    QLineEdit* tbxContFreq(int row) const { return rows_.at(row - kFirstRow).freq; }
    QLineEdit* tbxField(int row) const { return rows_.at(row - kFirstRow).field; }
    QLabel* lbl50(int row) const { return rows_.at(row - kFirstRow).r50; }
    QLabel* lbl25(int row) const { return rows_.at(row - kFirstRow).r25; }
    QLabel* lbl0(int row) const { return rows_.at(row - kFirstRow).r0; }

    QGroupBox* frSkywave = nullptr;
    QGroupBox* FrZenith = nullptr;
    QGroupBox* FrRSS = nullptr;

    QVXLatLon* LLT = nullptr;
    QVXLatLon* LLR = nullptr;
    QLabel* lb50Loss = nullptr;
    QLabel* lb10Loss = nullptr;
    // Why the last skywave calculation gave no values (empty when it did).
    QLabel* lblSkyStatus = nullptr;
    QPushButton* cmdSkyCalc = nullptr;

    QLineEdit* tbxDistkm = nullptr;
    QPushButton* cmdZenToolCalc = nullptr;
    QLabel* lblSCDistkm = nullptr;
    QLabel* lblSCZen = nullptr;
    QLabel* lblSCMult = nullptr;
    QLabel* lblDIDistkm = nullptr;
    QLabel* lblDISpan = nullptr;
    QLabel* lblDIMult = nullptr;
    QLabel* lblCIDistkm = nullptr;
    QLabel* lblCIZen = nullptr;
    QLabel* lblCIMult = nullptr;

    QLineEdit* tbxStudCall = nullptr;
    QLineEdit* tbxStudFreq = nullptr;
    QPushButton* cmdRSSToolCalc = nullptr;

private:
    struct Row {
        QLineEdit* call = nullptr;
        QLineEdit* freq = nullptr;
        QLineEdit* field = nullptr;
        QLabel* r50 = nullptr;
        QLabel* r25 = nullptr;
        QLabel* r0 = nullptr;
    };

    void BuildSkywave(QWidget* host);
    void BuildZenith(QWidget* host);
    void BuildRSS(QWidget* host);
    void SkyCalc();
    void ZenToolCalc();
    void RSSToolCalc();
    void ShowFrames(bool sky, bool zen, bool rss, int widthTwips, int heightTwips);

    std::array<Row, kLastRow - kFirstRow + 1> rows_{};
};

} // namespace amengines
