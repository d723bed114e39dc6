// frmMain: the main program's multiple-document main window: the menu bar,
// the main toolbar (its button set follows the program mode), the status bar,
// the MDI area in which the job and tool windows open, dropped files, and the
// single command dispatcher RunItem through which every menu item, toolbar
// button, dropped file and other window starts a command.
//
// Windows of subsystems built later register with RegisterForm (how to open,
// whether loaded, how to unload); the job map window's members the main
// window uses come through JobMap() hooks. A command whose window is not
// registered yet answers that it is not part of this program. The commands are
// one table, one handler and one rule per key: the main window's own, and
// those later subsystems register with RegisterCommand, each key once (a key
// the table holds already is refused by name).
//
// The job operations (OpenJob, SaveJob, CloseJob, ...) are those of
// modJobFile; the window forwards to them.
#pragma once

#include "app/shell/modCommandStates.h"
#include "app/shell/modToolbar.h"
#include "platform/tools/GeoPlace.h"

#include <QMainWindow>
#include <QPointer>
#include <QString>
#include <QStringList>

#include <array>
#include <functional>
#include <map>
#include <optional>

class QAction;
class QActionGroup;
class QLabel;
class QMdiArea;
class QMdiSubWindow;
class QMenu;
class QTimer;
class QToolBar;

// How a registered window is shown.
enum class FormShow { Modeless, Modal };

struct FormEntry {
    std::function<void(FormShow how)> open;
    std::function<bool()> isLoaded;
    std::function<void()> unload;
    std::function<bool()> isVisible;
};

// The job map window's members the main window uses (frmDispJobMap). All are
// optional; while none is registered the map counts as not loaded.
struct JobMapHooks {
    std::function<bool()> isLoaded;
    std::function<bool()> isVisible;
    std::function<bool()> isMinimized;
    std::function<bool(int mode)> stationTableMinimized;
    std::function<int()> rdqCount;
    std::function<int()> rdqCurrent;
    std::function<QString()> jobClass;
    std::function<int()> jobChan;
    std::function<QString()> jobName;
    std::function<GeoPlace()> jobCentre;                    // the map centre (in the map's NAD 83)
    std::function<void(const QString& key)> mainToolbarButtonClick;
    std::function<void(const QString& key)> rdqChange;
    std::function<void(bool withArrows)> drawPickPoints;
    std::function<void(bool edit)> setEditPointer;          // true: edit pointer, false: measure
    std::function<void()> initCloseUpMap;
    std::function<void()> invertMap;
    std::function<void()> drawArrows;                       // the job lines straight onto the map
    std::function<void(int mode)> loadJobWindows;
    std::function<bool()> profileOpen;
};
JobMapHooks& JobMap();

// The property of a menu item that names the command of the table it runs.
inline constexpr char kCommandKeyProperty[] = "commandKey";

class frmMain : public QMainWindow {
    Q_OBJECT
public:
    explicit frmMain(QWidget* parent = nullptr);
    ~frmMain() override;

    // --- The dispatcher ---------------------------------------------------------
    void RunItem(const QString& ItemPicked, const QString& OptParm = QString());
    using Command = std::function<void(const QString& param)>;
    // A key only a subsystem registers, with its rule. Throws
    // std::logic_error naming the key when the table holds it already (the
    // main window's own or registered before): two handlers of one key would
    // leave one of them unseen.
    static void RegisterCommand(const QString& key, CommandRule rule, Command command);
    // Tests stand a handler in for the one of a key the table holds, under
    // that key's rule; std::logic_error naming the key when it holds none.
    static void ReplaceCommandForTests(const QString& key, Command command);
    static void ClearCommands();
    static bool CommandRegistered(const QString& key);
    // Every key a menu item, toolbar button or pop-up item can run: the
    // built-in commands and those the subsystems registered.
    static QStringList CommandKeys();
    // The rule of a key of the command table (what must hold before it runs
    // and for its items to be enabled); nullopt for a key the table does not
    // hold.
    static std::optional<CommandRule> CommandRuleOf(const QString& key);
    // The facts of the moment the command states are computed from.
    EnableFacts CurrentFacts() const;
    static void RegisterForm(const QString& formName, FormEntry entry);
    static void ClearForms();
    static bool FormLoaded(const QString& formName);
    // A window of that name has registered how it opens.
    static bool FormRegistered(const QString& formName);
    // Opens (modeless) or unloads a registered window; false when none is registered.
    static bool OpenRegisteredForm(const QString& formName);
    static void UnloadRegisteredForm(const QString& formName);

    // --- Toolbar and command states ------------------------------------------------
    void initMainButtons();
    // enab: EnabTrue, EnabFalse or EnabKeep (1).
    void SetButtonState(const QString& Key, const QString& Tag, int enab);
    void ClickToolbar(const QString& key);
    void My_Buttons();
    void ShowMRU(const QStringList& paths);
    const ToolbarModel& toolbar() const { return toolbar_; }
    QAction* toolAction(const QString& key) const;
    void Toolbar1_ButtonClick(const QString& key);
    void Toolbar1_ButtonMenuClick(const QString& itemKey);
    void Toolbar1_DblClick();
    // The user customised the toolbar: its layout is saved under "Orbalyx",
    // "ToolBar1" (values "ToolBar1" and "Hidden"). Every build of the mode's
    // toolbar (start-up, a mode switch) applies it again.
    void Toolbar1_Change();
    // Options > ToolBar...: the customise dialog (which buttons are shown).
    void mnuOptionsToolbar_Click();
    // What the dialog applies: the buttons named are shown, the others hidden.
    void CustomizeToolbar(const QStringList& shownKeys);
    // The docking edge (1 top, 2 bottom, 3 left, 4 right, 0 none).
    int toolbarAlign() const { return align_; }
    void SetToolbarAlign(int align);

    // A menu item by its control name ("mnuFileSaveJob"); submenus by theirs.
    QAction* menuItem(const QString& controlName) const;
    QMenu* menu(const QString& controlName) const;

    // --- Job operations -------------------------------------------------------------
    void OpenJob(QString& path);
    void OpenTVJob(QString& path);
    void OpenAMJob(QString& path);
    QString OpenJobDialog();
    bool SaveJob(bool silent);
    void QuickSave();
    bool SaveAsJob();
    QString SaveJobDialog(const QString& fileName);
    bool UpdateInfoTable(const QString& path);
    int CloseJob(bool silent);
    void RefreshJob();
    bool IsV300Job(const QString& path);

    // --- Dialog launchers -------------------------------------------------------------
    void AutoScan();
    void AutoScanContour();
    void dbOptions();
    void fieldOptions();
    void MapOptions();
    QString GetParm(const QString& path, QString& section, const QString& key);

    // --- Frame events --------------------------------------------------------------
    void MDIForm_Activate();
    void MDIForm_DblClick();
    void MDIForm_MouseDown(Qt::MouseButton button, const QPoint& at);
    void MDIForm_DragDrop(const QPoint& dropTwips);   // the toolbar dropped at a point (twips)
    void DropFiles(const QStringList& paths);
    // How the program is ended. File > Exit, the window manager's close
    // button and the error trap's "No" ask to save a changed job (Cancel
    // keeps the program running); a termination request (SIGTERM) cannot wait
    // for a person and closes the job without saving, its unsaved changes
    // kept in a recovery copy first (SessionEnd.h). Either way the same
    // shutdown follows: cache cleared, window place kept, settings and recent
    // jobs stored, the path-loss server this program started stopped, work
    // folders removed, the single-instance lock released, the event loop
    // ended. False when the user cancelled or the shutdown was refused.
    enum class ExitAsk { SaveChangedJob, NoQuestions };
    bool ExitProgram(ExitAsk ask = ExitAsk::SaveChangedJob);
    // False when the close was cancelled.
    bool MDIForm_QueryUnload();
    void MDIForm_Unload();
    void Timer1_Timer();
    QTimer* Timer1 = nullptr;
    // The child window the command states follow: the area's active child
    // while it is shown, else the topmost child shown.
    QMdiSubWindow* ActiveChildWindow() const;
    QMdiArea* mdiArea() const { return mdi_; }

    // The window whose station grid the sort commands act on.
    QPointer<QWidget> formToSort;

    // --- Map mouse mode ------------------------------------------------------------
    static int& gMapMouseMode();

    // --- Drawing pop-up ------------------------------------------------------------
    void mnuPUDrawChangeToCurrent_Click();
    void mnuPUDrawHide_Click();
    void mnuPUDrawBreak_Click();
    void mnuPUDrawDelete_Click();
    void mnuPUDrawShowAll_Click();

    // --- Menu handlers with their own steps -------------------------------------------
    void mnuFileMRU_Click(int index);
    void mnuFileExit_Click();
    void mnuEditMasterdb_Click();
    void mnuView_Click();
    void ToggleMenu_Click(const QString& controlName);
    void mnuWindowBringTo00_Click();
    void mnuHelpTOtD_Click();
    void mnuHelpAbout_Click();
    // Help > "<title> Webpage": the address in the desktop's browser, or a word
    // that it could not be opened.
    void mnuHelpOnLine_Click();
    // Window > Cascade (0), Tile Horizontal (1), Tile Vertical (2), Arrange Icons (3).
    void Arrange(int how);
    // The job's windows the keys move between, in the Window menu's order:
    // the shown MDI children (the map, search results) and the shown tool
    // windows the main window owns (Job Control, the station table).
    QList<QWidget*> KeyedJobWindows() const;
    // The job window that holds the keys, or null.
    QWidget* CurrentJobWindow() const;
    // Window > Next Window (Ctrl+F6, Ctrl+Tab) and Previous Window (with
    // Shift): the keys go to the next or previous job window, round.
    void ShowNextJobWindow(int step);
    void ShowJobWindow(QWidget* w);
    void mnuToolsOptionsContours_Click();
    void mnuOptionsCensusBlocks_Click();
    void mnuToolsContourCalc_Click();
    void mnuToolsTRough_Click();
    void mnuToolsDownloadDB_Click();
    void mnuPUMapBuildatCenter_Click();
    // The station table pop-up's "Add New Station..." (AM mode).
    void mnuPUGridAddNew_Click();
    void LabelOrMarker_Click(const QString& form, const QString& callerText, bool keepCaller);

    // --- Compatibility for start-up's tests ------------------------------------------
    QAction* mruItem(int index) const { return mnuFileMRU.at(static_cast<std::size_t>(index - 1)); }
    QAction* pgmModeButton() const { return toolAction(QStringLiteral("PgmMode")); }
    QString modeText() const;

    // Shows that a command's window is not part of the program yet.
    static void NotAvailable(const QString& what);

protected:
    void closeEvent(QCloseEvent* event) override;
    void changeEvent(QEvent* event) override;
    void dragEnterEvent(QDragEnterEvent* event) override;
    void dropEvent(QDropEvent* event) override;
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    // The close button's exit, once no processing run is under way.
    void ExitWhenIdle();
    int exitWaits_ = 0;
    bool ownsEndHook_ = false;
    void BuildMenus();
    // The menu bar a menu at a time, in its order, then the two pop-ups.
    void BuildFileMenu();
    void BuildEditMenu();
    void BuildDisplayMenu();
    void BuildPropagationMenu();
    void BuildManageMenu();
    void BuildToolsMenu();
    void BuildOptionsMenu();
    void BuildWindowMenu();
    void BuildHelpMenu();
    void BuildStationTablePopup();
    void BuildDrawingPopup();
    std::function<void()> KeyItem(const char* key);
    QAction* AddKeyItem(QMenu* menu, const QString& name, const QString& caption, const QString& shortcut,
                        const char* key);
    std::function<void()> FormItem(const char* form, const char* what, bool ignoreErrors = true);
    std::function<void()> RegisteredItem(const char* key, const char* what);
    QAction* AddRegisteredItem(QMenu* menu, const QString& name, const QString& caption, const QString& shortcut,
                               const char* key, const char* what);
    QAction* AddItem(QMenu* menu, const QString& name, const QString& caption, const QString& shortcut,
                     std::function<void()> handler);
    QMenu* AddMenu(QMenu* parent, const QString& name, const QString& caption);
    void SyncToolbar();
    // The stored layout onto the toolbar model as built (no actions touched).
    void ApplySavedToolbarLayout();
    void SyncButton(const QString& key);
    // The mode button's tip: its mode, and while it is grey, why.
    void ExplainModeButton();
    void ApplyCaption(const MenuCaptionChange& change);
    void ResetModeHiddenItems();
    bool OpenForm(const QString& formName, const QString& what, FormShow how = FormShow::Modeless,
                  bool ignoreErrors = true);
    void UnloadForm(const QString& formName);
    void UnloadAllBut(const QStringList& keep, bool visibleOnly);
    void MouseMode(const QString& key, int mode);
    bool JobMapLoaded() const;

    // A command of the table: its rule (what must hold before it runs, and
    // what enables its items and buttons), the error trap's line for it, its
    // handler, and whether a subsystem registered the handler. The main
    // window's own commands (frmMainCommands.cpp) start the table;
    // RegisterCommand adds to it.
    struct TableCommand {
        using Run = std::function<void(frmMain& form, const QString& key, const QString& param)>;
        std::optional<CommandRule> rule;
        int trapLine = 2;
        Run run;
        bool registered = false;
    };
    static std::map<QString, TableCommand> BuiltinCommands();
    static std::map<QString, TableCommand>& CommandTable();
    void OpenOrNewJob(const QString& key, const QString& param);
    void SearchDatabase(const QString& key, const QString& param);
    void OpenContourManager();
    void WhatIf();
    void PrintSetup();
    void SaveWindowPosition();
    void RegisterHooks();
    void Trap(const char* proc, int line);

    ToolbarModel toolbar_;
    QToolBar* Toolbar1 = nullptr;
    QActionGroup* modeGroup_ = nullptr;
    std::map<QString, QAction*> toolActions_;
    std::map<QString, QAction*> items_;
    std::map<QString, QMenu*> menus_;
    std::array<QAction*, 5> mnuFileMRU{};
    QMdiArea* mdi_ = nullptr;
    // The Window menu's watch of the focus (for its Next and Previous
    // Window), ended first as the window goes.
    QMetaObject::Connection windowKeysWatch_;
    QLabel* lblMode = nullptr;
    int align_ = 1;
};

// Installs the factory that makes frmMain the program's main window.
void InstallMainWindow();
// The frmMain behind the main-window interface, when it is loaded.
frmMain* MainForm();
