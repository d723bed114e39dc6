// frmAbout: the About window (product banner, name, version, the maker's
// notices, "Credits" and "OK"). The window object lives for the whole run:
// the first close of the run unloads it, later closes only hide it.
#pragma once

#include <QDialog>

class QLabel;
class QPushButton;

class frmAbout : public QDialog {
    Q_OBJECT
public:
    explicit frmAbout(QWidget* owner = nullptr);

    // The program's one About window (created on first use).
    static frmAbout& Instance();
    static bool InstanceExists();
    // Drops the program's About window (tests start each run afresh).
    static void ResetForTests();
    // Shown modeless over the main window (loads it when needed).
    void ShowAbout();
    // Unloads it (the dispatcher's first step).
    void Unload();
    bool loaded() const { return loaded_; }
    bool AboutClosedOnce() const { return closedOnce_; }

    QLabel* lblTitle = nullptr;
    QLabel* lblVersion = nullptr;
    QLabel* lblDisclaimer = nullptr;
    QPushButton* cmdCredits = nullptr;
    QPushButton* cmdOK = nullptr;

public slots:
    void timeout();
    void cmdCredits_Click();

protected:
    void closeEvent(QCloseEvent* event) override;

private:
    void Form_Load();
    QLabel* banner_ = nullptr;   // the title picture (Image3)
    bool loaded_ = false;
    bool closedOnce_ = false;
};

// The version text "<major>.<minor>.<revision>" of the running program.
QString ProgramVersionText();
