// frmTopoInfo: which files of the TOPO! map sets hold which topographic map
// series, how they are named after their reference latitude and longitude, and
// the 8 x 8 layout of the 7.5-minute quads of a 1-degree square.
#pragma once

#include <QDialog>
#include <QStringList>

#include <array>

class QLabel;
class QRadioButton;

class frmTopoInfo : public QDialog {
    Q_OBJECT
public:
    explicit frmTopoInfo(QWidget* owner = nullptr);

    // The information text of an option (5 General Reference, 0 National
    // Atlas, 1 500k, 2 100k, 3 24k); empty for 4, the quad layout.
    static QStringList InfoText(int index);
    // The cell name of a quad: rows A (south) to H (north), columns 1 (east)
    // to 8 (west); row and column from 0.
    static QString QuadName(int row, int column);
    // "07'-30\"" for 7.5 minutes.
    static QString OffsetText(double minutes);

    void optHelp_Click(int index);

    QLabel* lblInfo = nullptr;
    QWidget* lblQuadLayout = nullptr;
    std::array<QRadioButton*, 6> optHelp{};

protected:
    void done(int r) override;
    void closeEvent(QCloseEvent* event) override;
};
