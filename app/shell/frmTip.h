// frmTip: the tip of the day, one tip at a time picked at random from
// "TIPOFDAY.TXT" in the resources folder (one tip a line, empty lines
// included), with "Next Tip" and the "Show Tips at Startup" box (setting
// "Settings"/"Show Tips at Startup" of the program, default 0).
#pragma once

#include <QDialog>
#include <QStringList>

class QCheckBox;
class QLabel;
class QPushButton;

class frmTip : public QDialog {
    Q_OBJECT
public:
    explicit frmTip(QWidget* owner = nullptr);

    // Opens the window modally over the main window unless it closes itself
    // while loading (tips off at start-up, no tip file): then nothing shows.
    // Returns whether it was shown.
    static bool ShowTipOfTheDay();

    // Runs the load; false when the window closed itself.
    bool Form_Load();
    bool LoadTips(const QString& sFile);
    void DisplayCurrentTip();
    void DoNextTip();

    QStringList TipList;
    int CurrentTipIndex = 0;   // 1-based
    QString TipFilePath;

    QLabel* lblTipText = nullptr;
    QPushButton* cmdOK = nullptr;
    QPushButton* cmdNextTip = nullptr;
    QCheckBox* chkLoadTipsAtStartup = nullptr;

public slots:
    void chkLoadTipsAtStartup_Click();

protected:
    void done(int r) override;
};
