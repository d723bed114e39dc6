// "Key": the legend of the field measurement layer. It shows the seven value
// ranges, their colours and units and the data sets on display, and records
// the user's requests in flags the host reads and clears.
#pragma once

#include <QWidget>

#include <array>

class QLabel;
class QPlainTextEdit;
class QPushButton;
class QRadioButton;

namespace fieldwin {

class frmKey : public QWidget {
    Q_OBJECT
public:
    explicit frmKey(QWidget* owner = nullptr);

    // Divisor of the dot size on the map: 50, 30, 18 or 8; 0 until Init.
    float DotSize = 0;
    bool ShowColor = false;      // open the value ranges window
    bool ShowSelector = false;   // open the data selection window
    bool NeedsRefresh = false;   // redraw the map

    // Refreshes the rows and names and clears the three requests.
    void Init();

    std::array<QLabel*, 7> lblVal{}, lblUnit{}, ShColor{};
    std::array<QRadioButton*, 4> optDotSize{};
    QLabel* Shape1 = nullptr;   // the fill preview
    QPushButton *CmdDotFill, *cmdColor, *cmdSource;
    QPlainTextEdit* tbxUsing = nullptr;

public slots:
    void optDotSize_Click(int index);
    void CmdDotFill_Click();

protected:
    bool eventFilter(QObject* o, QEvent* e) override;

private:
    int previewFill_ = 0;   // the preview starts solid in every new legend
};

// The look of a fill pattern (0 solid ... 7 diagonal cross).
Qt::BrushStyle FillBrush(int fillStyle);

}  // namespace fieldwin
