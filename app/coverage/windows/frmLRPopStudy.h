// "Longley Rice Census Block Study": one station, or two, each with a study
// radius, and a terrain source; OK checks the entries (a refused entry is
// named in a message), asks for a report file and runs the study, showing its
// progress in the window.
#pragma once

#include "app/coverage/modLRPopStudy.h"

#include <QWidget>

#include <array>

class QCheckBox;
class QComboBox;
class QKeyEvent;
class QLabel;
class QLineEdit;
class QPushButton;
class QRadioButton;
class QVXLatLon;

class frmLRPopStudy : public QWidget {
    Q_OBJECT
public:
    explicit frmLRPopStudy(QWidget* parent = nullptr);

    struct StationControls {
        QLineEdit* tbxID = nullptr;
        QLineEdit* tbxRadius = nullptr;
        // The site in NAD 83, the census blocks' and the terrain's.
        QVXLatLon* Site = nullptr;
        QLineEdit* tbxAntHt = nullptr;
        QLineEdit* tbxERP = nullptr;
        QLineEdit* tbxFreq = nullptr;
        QLineEdit* tbxAntNo = nullptr;
        // 0 "Omnidirectional Antenna", 1 "FCC Antenna Pattern Number" (tbxAntNo),
        // 2 "Antenna Pattern File" (tbxAPF, filled by cmdBrowse).
        std::array<QRadioButton*, 3> AntOpt{};
        QLineEdit* tbxAPF = nullptr;
        QPushButton* cmdBrowse = nullptr;
    };
    std::array<StationControls, 2> sta;
    QCheckBox* ckEnable2 = nullptr;
    QComboBox* cbTerrain = nullptr;
    QLabel* lbMessage = nullptr;
    QPushButton* cmdOK = nullptr;
    QPushButton* cmdCancel = nullptr;

    // The terrain source code of the choice (1 GLOBE, 2 3-second, 3 FCC, 9 1-second).
    int TerrainCode() const;
    // Checks the entries and runs the study into the report file; false (with
    // a message) when an entry is refused or the study cannot run.
    bool RunStudy(const QString& reportPath);

protected:
    // Esc does what the "Cancel" button does.
    void keyPressEvent(QKeyEvent* event) override;

private:
    // Every number box in use read as typed: false after a message naming
    // the first one refused (the focus put there).
    bool BoxesRead();
    void cmdOK_Click();
    void cmdBrowse_Click(int station);
    modLRPopStudy::StationEntries Entries(int i) const;
};
