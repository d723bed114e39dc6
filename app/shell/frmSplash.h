// frmSplash: the captionless picture window with two faces: at start-up the
// splash (version and copyright, closes itself after 5 seconds or at the first
// key or click, then hands over to the tip of the day), and from the About
// window the credits (names and "OK", stays until closed). The face is chosen
// at each load: the splash while the program-wide hidden mark is "S".
#pragma once

#include <QDialog>

#include <array>
#include <functional>

class QLabel;
class QPushButton;
class QTimer;

class frmSplash : public QDialog {
    Q_OBJECT
public:
    explicit frmSplash(QWidget* owner = nullptr);

    // Start-up: the splash face at left 2000, top 1500 twips, modeless.
    static void ShowStartupSplash();
    // The credits face, modal.
    void RunCredits();
    bool CreditsMode() const { return creditsMode_; }

    QLabel* Label1 = nullptr;                 // version
    std::array<QLabel*, 2> Label2{};          // copyright lines
    std::array<QLabel*, 10> credits{};
    QPushButton* OKButton = nullptr;
    QLabel* picture() const { return picture_; }
    QTimer* Timer1 = nullptr;

    // After the splash face closes: the tip window (shown modally over the
    // main window). Replaceable so start-up and tests decide what follows.
    static void SetAfterSplash(std::function<void()> next);

public slots:
    void Unload();

protected:
    void keyPressEvent(QKeyEvent* event) override;
    void mousePressEvent(QMouseEvent* event) override;
    void closeEvent(QCloseEvent* event) override;

private:
    void Form_Load();
    bool creditsMode_ = false;
    QLabel* picture_ = nullptr;   // the title picture (Image1)
    bool unloaded_ = false;
};
