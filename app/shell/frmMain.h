// The main window, in its first form: the File menu with the five recent jobs
// and Exit, the mode button "PgmMode" on the toolbar and the mode in the status
// bar. Commands go through RunItem; keys that no part of the program has
// registered yet (RegisterCommand) do nothing. Start-up reaches the window only
// through MainWindowInterface (see InstallMainWindow), so a fuller main window
// can take its place without touching start-up.
#pragma once

#include <QMainWindow>
#include <QString>
#include <QStringList>

#include <array>
#include <functional>

class QAction;
class QLabel;
class QToolBar;

class frmMain : public QMainWindow {
    Q_OBJECT
public:
    explicit frmMain(QWidget* parent = nullptr);
    ~frmMain() override;

    // The dispatcher: returns at once while the program is busy.
    void RunItem(const QString& key, const QString& param = QString());
    using Command = std::function<void(const QString& param)>;
    // Lets a part of the program answer a command key ("OpenJob", "dbOptions", ...).
    static void RegisterCommand(const QString& key, Command command);
    static void ClearCommands();   // tests

    void initMainButtons();
    void SetButtonState(const QString& key, const QString& tag, int value);
    void My_Buttons();
    void ShowMRU(const QStringList& paths);

    // For tests: the File menu's recent-job items and the mode button.
    QAction* mruItem(int index) const { return mnuFileMRU.at(static_cast<std::size_t>(index - 1)); }
    QAction* pgmModeButton() const { return btnPgmMode; }
    QString modeText() const;

public slots:
    void mnuFileMRU_Click(int index);
    void mnuFileExit_Click();

protected:
    void closeEvent(QCloseEvent* event) override;

private:
    std::array<QAction*, 5> mnuFileMRU{};
    QAction* mnuFileBar = nullptr;
    QAction* mnuFileExit = nullptr;
    QToolBar* Toolbar1 = nullptr;
    QAction* btnPgmMode = nullptr;
    QLabel* lblMode = nullptr;
};

// Installs the factory that makes frmMain the program's main window.
void InstallMainWindow();
// The frmMain behind the main-window interface, when it is loaded.
frmMain* MainForm();
