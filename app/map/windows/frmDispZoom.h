#pragma once
// frmDispZoom: the "Map Close-Up" window. A rough view (the main map's image
// enlarged about a point, following the mouse while unlocked) and a
// high-resolution view (drawn by the close-up repaint on "Refresh") share
// its picture area.

#include <QImage>
#include <QPointer>
#include <QWidget>

#include <array>
#include <functional>

class QLabel;
class QLineEdit;
class QPushButton;
class QRadioButton;
class QGroupBox;
class QKeyEvent;

class frmDispZoom : public QWidget {
    Q_OBJECT
public:
    explicit frmDispZoom(QWidget* parent = nullptr);
    ~frmDispZoom() override;
    static frmDispZoom* Instance();

    // Properties.
    float ZoomLevel = 0;
    bool HighRes = false;
    double CLat = 0, CLon = 0;

    // Controls.
    QLabel* Image1 = nullptr;     // the rough view
    QLabel* Picture1 = nullptr;   // the high-resolution view
    QGroupBox* fraZoom = nullptr;
    std::array<QRadioButton*, 4> optZoomLevel{};
    QLineEdit* tbxCustomZoom = nullptr;
    QPushButton* cmdRefresh = nullptr;
    QPushButton* cmdLock = nullptr;
    QPushButton* cmdRecenterHere = nullptr;
    QPushButton* cmdOK = nullptr;

    QString LockCaption() const;
    void ToggleLock();            // cmdLock_Click
    void Resize();                // unlocks and lays out again
    QSize ViewSize() const;
    void ShowRough(const QImage& image);
    void ShowHighRes(const QImage& image);
    const QImage& RoughImage() const { return rough_; }

    void optZoomLevel_Click(int index);
    void tbxCustomZoom_Change();
    // Leaving the custom zoom's box: a text that is no zoom it takes is
    // refused by the box's name.
    void tbxCustomZoom_Validate();
    void cmdRecenterHere_Click();

    // The close-up repaint (comes with the map repaint).
    static std::function<void()>& RepaintCloseupMap();
    // The main window's "&Display" menu with "Copy Map to Clipboard" shown.
    static std::function<void()>& ZoomPopupMenu();
    void ShowPUMenu();
    // The view the pop-up was opened on: the high-resolution or the rough one.
    const QImage& ShownImage() const;

protected:
    void closeEvent(QCloseEvent* event) override;
    bool eventFilter(QObject* watched, QEvent* event) override;
    // Esc does what the "Close" button does.
    void keyPressEvent(QKeyEvent* event) override;

private:
    QImage rough_;
    QImage highRes_;
    bool readingCustom_ = false;
};
