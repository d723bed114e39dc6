#include "app/shell/frmMain.h"

#include "app/core/windows/modDesktop.h"
#include "app/core/modErrorTrap.h"
#include "app/core/modGlobals.h"
#include "app/core/modMRU.h"
#include "app/core/modMainWindow.h"
#include "app/core/modSettings.h"
#include "app/core/modStartup.h"
#include "app/core/windows/DecimalCommaGuard.h"
#include "app/core/windows/modUtilForm.h"
#include "app/core/modUtils.h"
#include "app/draw/DrawHost.h"
#include "app/draw/DrawLayer.h"
#include "app/draw/ProcessingProgress.h"
#include "app/draw/modArrows.h"
#include "app/jobs/JobHooks.h"
#include "app/jobs/windows/frmProcessing.h"
#include "app/jobs/modAMStationFile.h"
#include "app/jobs/modDbState.h"
#include "app/jobs/modJobFile.h"
#include "app/map/modMapState.h"
#include "app/shell/ShellToolWindows.h"
#include "app/shell/ShellUi.h"
#include "app/shell/ToolIcons.h"
#include "app/shell/frmAbout.h"
#include "app/shell/frmTechSupport.h"
#include "app/shell/frmTip.h"
#include "app/shell/modCommandStates.h"
#include "app/shell/modIniSection.h"
#include "app/shell/MenuKeysOverFrames.h"
#include "app/shell/modMainFrame.h"
#include "app/shell/modShellHooks.h"
#include "platform/tools/FileTools.h"
#include "platform/tools/SettingsStore.h"
#include "platform/ui/MsgBox.h"
#include "platform/ui/windows/QtMsgBoxService.h"

#include <algorithm>
#include <functional>
#include <memory>
#include <stdexcept>
#include <string>
#include <vector>

#include <QAction>
#include <QActionGroup>
#include <QApplication>
#include <QCloseEvent>
#include <QDialog>
#include <QDialogButtonBox>
#include <QDir>
#include <QDragEnterEvent>
#include <QDropEvent>
#include <QLabel>
#include <QListWidget>
#include <QMdiArea>
#include <QMdiSubWindow>
#include <QMenuBar>
#include <QMimeData>
#include <QPointer>
#include <QStatusBar>
#include <QTimer>
#include <QWindow>
#include <QToolBar>
#include <QToolButton>
#include <QVBoxLayout>

namespace {

// Closes each top-level window `closes` picks. A window's close may delete
// others at once (the AM station editor takes its tower table, tower map,
// pattern and augmentations with it), so each window is looked at only while
// it still stands.
void CloseTopLevelWindows(const std::function<bool(QWidget*)>& closes)
{
    std::vector<QPointer<QWidget>> windows;
    for (QWidget* w : QApplication::topLevelWidgets())
        windows.emplace_back(w);
    for (const QPointer<QWidget>& w : windows)
        if (w && closes(w))
            w->close();
}

// A window of the program gone (a dialog or tool window closed while no
// other window took the focus, as the window manager may leave it) leaves
// the commands and tool buttons as that window had them: they are taken
// again once it has gone.
class StatesAfterWindowGone final : public QObject {
public:
    explicit StatesAfterWindowGone(frmMain* main) : QObject(main), main_(main) {}

protected:
    bool eventFilter(QObject* o, QEvent* e) override
    {
        if (e->type() == QEvent::Hide && o->isWidgetType() && o != main_) {
            const auto* w = static_cast<QWidget*>(o);
            const Qt::WindowType type = w->windowType();
            if (w->isWindow() && type != Qt::Popup && type != Qt::ToolTip && type != Qt::SplashScreen)
                QTimer::singleShot(0, main_, [main = main_] { main->My_Buttons(); });
        }
        return false;
    }

private:
    frmMain* main_;
};

std::map<QString, FormEntry>& Forms()
{
    static std::map<QString, FormEntry> f;
    return f;
}

QPointer<frmMain>& TheForm()
{
    static QPointer<frmMain> f;
    return f;
}

JobMapHooks gJobMap;
// The map's mouse mode lives with the map state, which the map window reads.
int& gMouseMode = MapState().gMapMouseMode;
// The window whose callbacks the lower layers hold (the newest one).
frmMain* gHookOwner = nullptr;

// The window owned through the main-window interface; deleted through the
// event loop because shutdown may run inside one of its own handlers.
class MainWindowAdapter final : public MainWindowInterface {
public:
    MainWindowAdapter() : form_(new frmMain) { TheForm() = form_; }
    ~MainWindowAdapter() override
    {
        if (!form_)
            return;
        // An unloaded window is no longer the main form, even while its
        // deletion waits for the event loop: closing it then must not run the
        // shutdown a second time, whose modal steps would delete it mid-close.
        if (TheForm().data() == form_)
            TheForm() = nullptr;
        form_->hide();
        form_->deleteLater();
    }
    void initMainButtons() override { if (form_) form_->initMainButtons(); }
    void SetButtonState(const QString& key, const QString& tag, int value) override
    {
        if (form_)
            form_->SetButtonState(key, tag, value);
    }
    void My_Buttons() override { if (form_) form_->My_Buttons(); }
    void ShowMRU(const QStringList& paths) override { if (form_) form_->ShowMRU(paths); }
    void RunItem(const QString& key, const QString& param) override { if (form_) form_->RunItem(key, param); }
    void UnloadAllWindows() override
    {
        CloseTopLevelWindows([this](QWidget* w) { return w != form_ && w->isVisible() && !qobject_cast<frmMain*>(w); });
        if (form_ && form_->mdiArea())
            form_->mdiArea()->closeAllSubWindows();
    }
    void ShowMain() override { if (form_) form_->show(); }
    void CloseMain() override
    {
        if (form_)
            form_->hide();
    }

private:
    QPointer<frmMain> form_;
};

// The runner as the drawing layer's progress target.
class RunnerProgress final : public ProcessingProgress {
public:
    explicit RunnerProgress(frmProcessing& r) : r_(r) {}
    void SetProgress(int value) override { r_.SetProgress(value); }
    void SetStage(const QString& text) override { r_.SetDoing(text); }
    void Yield() override { r_.Pump(); }

private:
    frmProcessing& r_;
};

}  // namespace

JobMapHooks& JobMap() { return gJobMap; }
int& frmMain::gMapMouseMode() { return gMouseMode; }

std::map<QString, frmMain::TableCommand>& frmMain::CommandTable()
{
    static std::map<QString, TableCommand> table = BuiltinCommands();
    return table;
}

void frmMain::RegisterCommand(const QString& key, CommandRule rule, Command command)
{
    const auto [it, added] = CommandTable().try_emplace(key);
    if (!added)
        throw std::logic_error("The command key \"" + key.toStdString() + "\" is registered twice.");
    TableCommand& c = it->second;
    c.rule = rule;
    c.trapLine = 2;
    c.run = [command = std::move(command)](frmMain&, const QString&, const QString& param) { command(param); };
    c.registered = true;
}

void frmMain::ReplaceCommandForTests(const QString& key, Command command)
{
    const auto it = CommandTable().find(key);
    if (it == CommandTable().end())
        throw std::logic_error("The command key \"" + key.toStdString() + "\" is not in the table.");
    it->second.trapLine = 2;
    it->second.run = [command = std::move(command)](frmMain&, const QString&, const QString& param) {
        command(param);
    };
    it->second.registered = true;
}
// The table as the main window alone makes it.
void frmMain::ClearCommands() { CommandTable() = BuiltinCommands(); }
bool frmMain::CommandRegistered(const QString& key)
{
    const auto it = CommandTable().find(key);
    return it != CommandTable().end() && it->second.registered;
}
void frmMain::RegisterForm(const QString& formName, FormEntry entry) { Forms()[formName] = std::move(entry); }
void frmMain::ClearForms() { Forms().clear(); }
bool frmMain::FormRegistered(const QString& formName)
{
    const auto it = Forms().find(formName);
    return it != Forms().end() && bool(it->second.open);
}

bool frmMain::OpenRegisteredForm(const QString& formName)
{
    const auto it = Forms().find(formName);
    if (it == Forms().end() || !it->second.open)
        return false;
    it->second.open(FormShow::Modeless);
    return true;
}

void frmMain::UnloadRegisteredForm(const QString& formName)
{
    if (const auto it = Forms().find(formName); it != Forms().end() && it->second.unload)
        it->second.unload();
}

bool frmMain::FormLoaded(const QString& formName)
{
    if (const auto it = Forms().find(formName); it != Forms().end() && it->second.isLoaded)
        return it->second.isLoaded();
    return modUtilForm::IsFormLoaded(formName.toStdString());
}

void frmMain::NotAvailable(const QString& what)
{
    MsgBox(what + QStringLiteral(" is not part of this program."), vbOKOnly + vbInformation);
}

void frmMain::Trap(const char* proc, int line)
{
    bool show = true;
    modErrorTrap::ErrTrap(std::string("frmMain:") + proc + ":" + std::to_string(line), show, std::current_exception());
}

// --- Construction -----------------------------------------------------------------

frmMain::frmMain(QWidget* parent) : QMainWindow(parent)
{
    setObjectName(QStringLiteral("frmMain"));
    setWindowTitle(QStringLiteral("MDIForm1"));
    setAcceptDrops(true);
    mdi_ = new QMdiArea(this);
    mdi_->setObjectName(QStringLiteral("MDIClient"));
    setCentralWidget(mdi_);
    mdi_->viewport()->installEventFilter(this);
    menukeys::KeepMenuKeysOverFrames(*this, *mdi_);
    connect(mdi_, &QMdiArea::subWindowActivated, this, [this](QMdiSubWindow* sub) {
        My_Buttons();
        // A child closed or rebuilt leaves no active child for a moment and
        // goes some events later: the states are taken again once it has gone.
        if (!sub)
            QTimer::singleShot(0, this, [this] { My_Buttons(); });
    });
    // The windows whose activation the command states read, the station
    // tables outside the area among them, take the states again when one of
    // them becomes the active window, once the change has settled; so does
    // the main window when the user is back in it (or no window is active
    // once a dialog has gone): else the map's commands stayed off, as that
    // other window had left them, until some other change.
    qApp->installEventFilter(new StatesAfterWindowGone(this));
    connect(qApp, &QGuiApplication::focusWindowChanged, this, [this] {
        QTimer::singleShot(0, this, [this] {
            const QWidget* active = QApplication::activeWindow();
            if (!active || active == this || ActivationTakesStates(active->objectName()))
                My_Buttons();
        });
    });

    Toolbar1 = new QToolBar(QStringLiteral("Toolbar1"), this);
    Toolbar1->setObjectName(QStringLiteral("Toolbar1"));
    addToolBar(Qt::TopToolBarArea, Toolbar1);
    Toolbar1->installEventFilter(this);
    Toolbar1->setToolButtonStyle(Qt::ToolButtonIconOnly);
    Toolbar1->setIconSize(QSize(24, 24));
    modeGroup_ = new QActionGroup(this);
    modeGroup_->setExclusive(true);

    lblMode = new QLabel(this);
    statusBar()->addPermanentWidget(lblMode);

    Timer1 = new QTimer(this);
    Timer1->setInterval(500);
    connect(Timer1, &QTimer::timeout, this, &frmMain::Timer1_Timer);

    BuildMenus();
    modUtilForm::SetMainWindow(this);
    decimalcomma::InstallGuard();

    // Load.
    int line = 1;
    try {
        modUtilForm::UpdateFormList("frmMain", "load");
        line = 2;
        long top = 0, left = 0, width = 0, height = 0;
        modUtilForm::GetScrnPosn("frmMain", top, left, width, height);
        const bool sizeStored = width != -1 && height != -1;
        if (!sizeStored) {
            long sw = 0, sh = 0;
            modUtilForm::ScreenSizeTwips(sw, sh);
            width = static_cast<long>(std::lround(sw * 0.8));
            height = static_cast<long>(std::lround(sh * 0.7));
        }
        line = 3;
        resize(ShellUi::PxX(width), ShellUi::PxY(height));
        modUtilForm::RestoreFormPosn(this, "frmMain", sizeStored);
        line = 4;
        JobFiles().SaveInProgress = false;
        line = 5;
        setWindowTitle(Globals().AppTitle);
        line = 8;
        menuItem("mnuHelpOnLine")->setText(Globals().AppTitle + QStringLiteral(" Webpage"));
        menuItem("mnuHelpAbout")->setText(QStringLiteral("&About ") + Globals().AppTitle);
        line = 9;
        // The docking edge is not stored: the toolbar starts at the top.
        SetToolbarAlign(1);
        // The saved layout is not applied here: the toolbar has no buttons
        // until the first mode switch builds them, and each build applies it.
    } catch (...) {
        bool show = true;
        modErrorTrap::ErrTrap("Form; frmMain: MDIForm_Load Line:" + std::to_string(line), show,
                              std::current_exception());
    }
    RegisterHooks();
}

frmMain::~frmMain()
{
    QObject::disconnect(windowKeysWatch_);
    // The base class closes the MDI children after this body has run; their
    // activation signals must not reach a half-destroyed window.
    if (mdi_)
        disconnect(mdi_, nullptr, this, nullptr);
    // Child windows closed by the base class (the contour manager) ask for
    // the main window on their way out: they must not find this one.
    if (TheForm().data() == this)
        TheForm() = nullptr;
    if (modUtilForm::MainWindow() == this)
        modUtilForm::SetMainWindow(nullptr);
    // Nothing may call into a window that is gone; a newer window's
    // callbacks stay.
    if (gHookOwner != this)
        return;
    gHookOwner = nullptr;
    if (ownsEndHook_)
        modErrorTrap::SetEndProgramHook({});
    JobWindows() = JobWindowHooks{};
    SetBusyTimerStarter({});
    SetDatabaseChangedHook({});
    SetUnpackRunner({});
    DrawHost().clickToolbar = nullptr;
    DrawHost().runProcessingTask = nullptr;
}

void frmMain::RegisterHooks()
{
    gHookOwner = this;
    JobWindowHooks& w = JobWindows();
    w.showMain = [this] {
        show();
        raise();
    };
    w.myButtons = [this] { My_Buttons(); };
    w.unloadForOpen = [this] { UnloadAllBut({QStringLiteral("frmProcessing")}, false); };
    w.unloadVisible = [this] {
        QStringList keep{QStringLiteral("frmProcessing")};
        if (modErrorTrap::IsActive(2))
            keep << QStringLiteral("frmNewJob");
        UnloadAllBut(keep, true);
    };
    w.unloadForms = [this](const QStringList& names) {
        for (const QString& n : names)
            if (FormLoaded(n))
                UnloadForm(n);
    };
    w.unloadMap = [this] {
        if (FormLoaded(QStringLiteral("frmDispJobMap")))
            UnloadForm(QStringLiteral("frmDispJobMap"));
    };
    w.loadJobWindows = [](int mode) {
        if (gJobMap.loadJobWindows)
            gJobMap.loadJobWindows(mode);
    };
    w.releaseAmEditor = [] {
        if (modAMStationFile::AMEditor().closeEditor)
            modAMStationFile::AMEditor().closeEditor();
        modAMStationFile::SetAMstaActive(false);
    };
    SetBusyTimerStarter([this] { Timer1->start(); });
    SetDatabaseChangedHook([this] { My_Buttons(); });
    SetUnpackRunner([](const QString& task) { RunSharedProcessingTask(task); });
    // The trap's last save before it ends the program: the job is not
    // reopened, so the window whose handler failed is not unloaded under it.
    modErrorTrap::SetSaveJobHook([] { modJobFile::SaveAsJob(false); });
    // "No" to the trap's "Attempt to Continue?" ends the program as File >
    // Exit does (a changed job is offered for saving, the server this program
    // started is stopped, settings and recent jobs are kept), once the
    // procedure that failed has finished. A test's own hook stays.
    if (!modErrorTrap::HasEndProgramHook()) {
        modErrorTrap::SetEndProgramHook([](int exitCode) {
            QTimer::singleShot(0, qApp, [exitCode] {
                frmMain* m = MainForm();
                if (!m) {
                    QCoreApplication::exit(exitCode);
                    return;
                }
                if (m->ExitProgram())
                    QCoreApplication::exit(exitCode);
            });
        });
        ownsEndHook_ = true;
    }
    SetSaveJobSilently([] { return modJobFile::SaveJob(true); });
    DrawHost().clickToolbar = [this](const QString& key) { ClickToolbar(key); };
    DrawHost().mapMouseMode = [] { return gMouseMode; };
    DrawHost().callerTag = [] { return Globals().gCallingForm; };
    DrawHost().runProcessingTask = [](const QString& task,
                                      const std::function<void(ProcessingProgress&)>& body) {
        const QString name = QStringLiteral("Draw:") + task;
        RegisterProcessingTask(name, [body](frmProcessing& r) {
            RunnerProgress p(r);
            body(p);
        });
        Globals().gProcessingTask = name;
        frmProcessing runner(modUtilForm::MainWindow());
        runner.RunModal();
        Globals().gProcessingTask.clear();
        RegisterProcessingTask(name, {});
    };
}

// --- Forms ------------------------------------------------------------------------

bool frmMain::OpenForm(const QString& formName, const QString& what, FormShow how, bool ignoreErrors)
{
    const auto it = Forms().find(formName);
    if (it == Forms().end() || !it->second.open) {
        NotAvailable(what);
        return false;
    }
    try {
        it->second.open(how);
        if (how == FormShow::Modal)
            show();
        return true;
    } catch (...) {
        if (!ignoreErrors)
            throw;
        return false;
    }
}

void frmMain::UnloadForm(const QString& formName)
{
    if (const auto it = Forms().find(formName); it != Forms().end() && it->second.unload) {
        it->second.unload();
        return;
    }
    for (QMdiSubWindow* s : mdi_->subWindowList())
        if (s->widget() && s->widget()->objectName() == formName)
            s->close();
    CloseTopLevelWindows([&](QWidget* w) { return w != this && w->objectName() == formName && w->isVisible(); });
}

void frmMain::UnloadAllBut(const QStringList& keep, bool visibleOnly)
{
    for (auto& [name, entry] : Forms()) {
        if (keep.contains(name) || !entry.unload)
            continue;
        try {
            const bool loaded = entry.isLoaded ? entry.isLoaded() : true;
            const bool visible = entry.isVisible ? entry.isVisible() : loaded;
            if (loaded && (!visibleOnly || visible))
                entry.unload();
        } catch (...) {
        }
    }
    for (QMdiSubWindow* s : mdi_->subWindowList())
        if (!(s->widget() && keep.contains(s->widget()->objectName())) && (!visibleOnly || s->isVisible()))
            s->close();
    CloseTopLevelWindows([&](QWidget* w) {
        return w != this && !keep.contains(w->objectName()) && !qobject_cast<QMenu*>(w) && w->isVisible() &&
               w->objectName() != QLatin1String("frmProcessing");
    });
}

bool frmMain::JobMapLoaded() const { return FormLoaded(QStringLiteral("frmDispJobMap")) || (gJobMap.isLoaded && gJobMap.isLoaded()); }

// --- The dispatcher -----------------------------------------------------------------

void frmMain::MouseMode(const QString& key, int mode)
{
    if (gMouseMode == 3) {
        if (gJobMap.drawPickPoints)
            gJobMap.drawPickPoints(true);
        if (mode == 0)
            modArrows::CancelLineEdit();
    }
    if (mode == 3 && gJobMap.setEditPointer)
        gJobMap.setEditPointer(true);
    gMouseMode = mode;
    const QStringList unload = mode == 1   ? QStringList{"frmDrawing", "frmDispZoom"}
                               : mode == 4 ? QStringList{"frmDrawing", "frmLabel"}
                                           : QStringList{"frmDrawing", "frmLabel", "frmDispZoom"};
    for (const QString& f : unload)
        if (FormLoaded(f))
            UnloadForm(f);
    if (mode == 0) {
        if (gJobMap.setEditPointer)
            gJobMap.setEditPointer(false);
    } else if (mode == 1) {
        OpenForm("frmLabel", "The label tool");
        if (gJobMap.drawPickPoints)
            gJobMap.drawPickPoints(false);
    } else if (mode == 2) {
        OpenForm("frmDrawing", "The drawing tool");
    } else if (mode == 3) {
        if (gJobMap.drawPickPoints)
            gJobMap.drawPickPoints(true);
    } else if (mode == 4) {
        OpenForm("frmDispZoom", "The close-up map");
        if (gJobMap.initCloseUpMap)
            gJobMap.initCloseUpMap();
    }
    (void)key;
}

void frmMain::RunItem(const QString& ItemPicked, const QString& OptParm)
{
    if (Globals().gBusy)
        return;
    int line = 1;
    try {
        if (frmAbout::InstanceExists() && frmAbout::Instance().loaded())
            frmAbout::Instance().Unload();
        line = 2;
        const auto& table = CommandTable();
        const auto c = table.find(ItemPicked);
        // Any other key does nothing.
        if (c == table.end())
            return;
        line = c->second.trapLine;
        const std::optional<CommandRule>& rule = c->second.rule;
        if (rule && !CommandStateHolds(rule->state, !Globals().gJobDBPath.isEmpty(), JobMapLoaded()))
            return;
        // Copies: callers pass a toolbar button's own tag, which a display
        // toggle switches to the other key of its pair before the map is
        // told; a handler may register commands as it runs.
        const QString key = ItemPicked;
        const TableCommand::Run run = c->second.run;
        // A box the command asks is this window's, whichever window is active.
        const ScopedPromptSpeaker speaker(this);
        run(*this, key, OptParm);
    } catch (...) {
        Trap("RunItem", line);
    }
}

// --- Toolbar ------------------------------------------------------------------------

void frmMain::initMainButtons()
{
    int line = 1;
    try {
        toolbar_.Build(Globals().gProgramMode, [this](const MenuCaptionChange& c) { ApplyCaption(c); });
        line = 2;
        // The layout the user customised applies to the buttons of this mode
        // as each build lays them out: at start-up and after every mode switch.
        ApplySavedToolbarLayout();
        SyncToolbar();
        ResetModeHiddenItems();
        lblMode->setText(modeText());
    } catch (...) {
        bool show = true;
        modErrorTrap::ErrTrap("Form; frmMain: initMainButtons Line:" + std::to_string(line), show,
                              std::current_exception());
    }
}

void frmMain::ResetModeHiddenItems()
{
    // The items AM mode hides come back in FM and TV mode (their design-time state).
    if (Globals().gProgramMode == ModeAM)
        return;
    for (const char* item : {"mnuEditMasterdb", "mnuCircles", "mnuAM", "mnuFM", "mnuBar9", "mnuPUGridAddToTV6",
                             "mnuPUGridAddToFMDU", "mnuPUGridAddToPropQueue", "mnuToolsMaxERP", "mnuToolsContourCalc",
                             "mnuToolsTRough", "mnuAutoScan", "mnuAutoScanContour"})
        if (QAction* a = menuItem(item))
            a->setVisible(true);
}

void frmMain::SyncToolbar()
{
    Toolbar1->clear();
    for (auto& [key, action] : toolActions_) {
        modeGroup_->removeAction(action);
        action->deleteLater();
    }
    toolActions_.clear();
    for (const ToolButtonModel& b : toolbar_.Buttons()) {
        if (b.kind == ToolButtonModel::Kind::Separator) {
            Toolbar1->addSeparator();
            continue;
        }
        auto* a = new QAction(this);
        a->setObjectName(b.key);
        const QString key = b.key;
        if (b.kind == ToolButtonModel::Kind::Group) {
            a->setCheckable(true);
            modeGroup_->addAction(a);
        }
        if (b.kind == ToolButtonModel::Kind::DropDown) {
            auto* m = new QMenu(this);
            for (const auto& [itemKey, text] : b.menu) {
                QAction* item = m->addAction(text);
                item->setObjectName(itemKey);
                const QString ik = itemKey;
                connect(item, &QAction::triggered, this, [this, ik] { Toolbar1_ButtonMenuClick(ik); });
            }
            a->setMenu(m);
        }
        connect(a, &QAction::triggered, this, [this, key] { Toolbar1_ButtonClick(key); });
        Toolbar1->addAction(a);
        if (b.kind == ToolButtonModel::Kind::DropDown)
            if (auto* tb = qobject_cast<QToolButton*>(Toolbar1->widgetForAction(a)))
                tb->setPopupMode(QToolButton::MenuButtonPopup);
        toolActions_[key] = a;
        SyncButton(key);
    }
}

void frmMain::SyncButton(const QString& key)
{
    const ToolButtonModel* b = toolbar_.Find(key);
    QAction* a = toolAction(key);
    if (!b || !a)
        return;
    a->setIcon(ToolIcons::Icon(b->image));
    a->setText(b->tooltip);   // read by screen readers; the button shows the picture only
    a->setToolTip(b->tooltip);
    a->setData(b->tag);
    a->setEnabled(b->enabled);
    a->setVisible(b->visible);
    if (a->isCheckable())
        a->setChecked(b->pressed);
    if (key == QLatin1String("PgmMode"))
        ExplainModeButton();
}

void frmMain::ExplainModeButton()
{
    QAction* a = toolAction(QStringLiteral("PgmMode"));
    const ToolButtonModel* b = toolbar_.Find(QStringLiteral("PgmMode"));
    if (!a || !b)
        return;
    // A grey button does nothing when pressed: its tip (a grey button still
    // shows one) and the status bar as the pointer rests on it say what to
    // do first, as the Help's roads that begin with the mode button say.
    QString tip = b->tooltip;
    if (!a->isEnabled())
        tip += CommandRuleHolds(*CommandRuleOf(QStringLiteral("PgmMode")), CurrentFacts())
                   ? QStringLiteral(": the mode changes once the work in progress has ended")
                   : QStringLiteral(": close the job first (File > Close Job), then press to change the mode");
    a->setToolTip(tip);
    a->setStatusTip(tip);
}

QAction* frmMain::toolAction(const QString& key) const
{
    const auto it = toolActions_.find(key);
    return it == toolActions_.end() ? nullptr : it->second;
}

void frmMain::ApplyCaption(const MenuCaptionChange& change)
{
    if (QAction* a = menuItem(change.menuItem))
        a->setText(change.caption);
}

void frmMain::SetButtonState(const QString& Key, const QString& Tag, int enab)
{
    try {
        if (const auto c = toolbar_.SetButtonState(Key, Tag, enab, Globals().gProgramMode))
            ApplyCaption(*c);
        SyncButton(Key);
        if (Key == QLatin1String("PgmMode"))
            lblMode->setText(modeText());
    } catch (...) {
        Trap("SetButtonState", 1);
    }
}

void frmMain::ClickToolbar(const QString& key)
{
    if (!toolbar_.Find(key))
        return;
    try {
        toolbar_.Press(key);
        for (const ToolButtonModel& b : toolbar_.Buttons())
            if (b.kind == ToolButtonModel::Kind::Group)
                SyncButton(b.key);
        RunItem(key);
    } catch (...) {
    }
}

void frmMain::Toolbar1_ButtonClick(const QString& key)
{
    try {
        const ToolButtonModel* b = toolbar_.Find(key);
        if (!b)
            return;
        if (b->kind == ToolButtonModel::Kind::Group)
            toolbar_.Press(key);
        RunItem(b->tag);
    } catch (...) {
        Trap("Toolbar1_ButtonClick", 1);
    }
}

void frmMain::Toolbar1_ButtonMenuClick(const QString& itemKey) { RunItem(itemKey); }

void frmMain::SetToolbarAlign(int align)
{
    align_ = align;
    const Qt::ToolBarArea area = align == 2   ? Qt::BottomToolBarArea
                                 : align == 3 ? Qt::LeftToolBarArea
                                 : align == 4 ? Qt::RightToolBarArea
                                              : Qt::TopToolBarArea;   // 0 (none) keeps the top
    addToolBar(area, Toolbar1);
}

void frmMain::Toolbar1_DblClick()
{
    try {
        const int next = modMainFrame::ToggleDock(align_);
        if (next != align_)
            SetToolbarAlign(next);
    } catch (...) {
        Trap("Toolbar1_DblClick", 1);
    }
}

namespace {
const QString kToolbarKey = QStringLiteral("Orbalyx");
const QString kToolbarSubkey = QStringLiteral("ToolBar1");
const QString kToolbarValue = QStringLiteral("ToolBar1");
const QString kToolbarHiddenValue = QStringLiteral("Hidden");
}  // namespace

void frmMain::Toolbar1_Change()
{
    try {
        auto& settings = Settings();
        const QString before = settings.GetSetting(kToolbarKey, kToolbarSubkey, kToolbarHiddenValue, QString());
        settings.SaveSetting(kToolbarKey, kToolbarSubkey, kToolbarValue, toolbar_.SaveLayout());
        settings.SaveSetting(kToolbarKey, kToolbarSubkey, kToolbarHiddenValue, toolbar_.SaveHidden(before));
    } catch (...) {
        Trap("Toolbar1_Change", 1);
    }
}

void frmMain::ApplySavedToolbarLayout()
{
    const auto& settings = Settings();
    std::optional<QString> hidden;
    if (settings.HasSetting(kToolbarKey, kToolbarSubkey, kToolbarHiddenValue))
        hidden = settings.GetSetting(kToolbarKey, kToolbarSubkey, kToolbarHiddenValue, QString());
    toolbar_.RestoreLayout(settings.GetSetting(kToolbarKey, kToolbarSubkey, kToolbarValue, QString()), hidden);
}

void frmMain::CustomizeToolbar(const QStringList& shownKeys)
{
    toolbar_.ShowOnly(shownKeys);
    for (const ToolButtonModel& b : toolbar_.Buttons())
        SyncButton(b.key);
    Toolbar1_Change();
}

void frmMain::mnuOptionsToolbar_Click()
{
    if (Globals().gBusy)
        return;
    QDialog dialog(this);
    dialog.setObjectName(QStringLiteral("frmCustomizeToolbar"));
    dialog.setWindowTitle(QStringLiteral("Customize Toolbar"));
    auto* list = new QListWidget(&dialog);
    for (const ToolButtonModel& b : toolbar_.Buttons()) {
        if (b.kind == ToolButtonModel::Kind::Separator || ToolbarModel::IsAlwaysHidden(b.key))
            continue;
        auto* item = new QListWidgetItem(b.tooltip.isEmpty() ? b.key : b.tooltip, list);
        item->setData(Qt::UserRole, b.key);
        item->setFlags(item->flags() | Qt::ItemIsUserCheckable);
        item->setCheckState(b.visible ? Qt::Checked : Qt::Unchecked);
    }
    auto* buttons = new QDialogButtonBox(QDialogButtonBox::Ok | QDialogButtonBox::Cancel, &dialog);
    connect(buttons, &QDialogButtonBox::accepted, &dialog, &QDialog::accept);
    connect(buttons, &QDialogButtonBox::rejected, &dialog, &QDialog::reject);
    auto* layout = new QVBoxLayout(&dialog);
    layout->addWidget(list);
    layout->addWidget(buttons);
    if (dialog.exec() != QDialog::Accepted)
        return;
    QStringList shown;
    for (int i = 0; i < list->count(); ++i)
        if (list->item(i)->checkState() == Qt::Checked)
            shown << list->item(i)->data(Qt::UserRole).toString();
    CustomizeToolbar(shown);
}

// --- Command states -------------------------------------------------------------------

QMdiSubWindow* frmMain::ActiveChildWindow() const
{
    const auto shown = [](const QMdiSubWindow* sub) {
        return sub && sub->isVisible() && sub->widget() && !sub->widget()->isHidden();
    };
    if (QMdiSubWindow* sub = mdi_->activeSubWindow(); shown(sub))
        return sub;
    // The active child has closed (or is being rebuilt) and the area has
    // activated none: as the user sees it, the topmost child shown is the
    // active one, a restored child before a minimised one.
    const QList<QMdiSubWindow*> stack = mdi_->subWindowList(QMdiArea::StackingOrder);
    for (bool minimisedToo : {false, true})
        for (auto it = stack.crbegin(); it != stack.crend(); ++it)
            if (shown(*it) && (minimisedToo || !(*it)->isMinimized()))
                return *it;
    return nullptr;
}

EnableFacts frmMain::CurrentFacts() const
{
    auto& g = Globals();
    EnableFacts f;
    f.mode = g.gProgramMode;
    f.tv6AnalyserLoaded = FormLoaded(QStringLiteral("frmTV6Int"));
    // The unpacked local database: the packed file is there from the first run on.
    f.localDbOpen = !g.gLocalWorkDBPath.isEmpty();
    f.jobOpen = !g.gJobDBPath.isEmpty();
    f.jobMapLoaded = JobMapLoaded();
    QWidget* active = QApplication::activeWindow();
    // A pop-up menu, or a window already hidden on its way out, is no
    // active form: the states follow the child window the user is back in.
    if (active && (active->windowType() == Qt::Popup || !active->isVisible()))
        active = nullptr;
    if (!active || active == this) {
        QMdiSubWindow* sub = ActiveChildWindow();
        if (sub && sub->widget()) {
            f.activeForm = sub->widget()->objectName();
            f.activeVisibleNotMinimized = sub->isVisible() && !sub->isMinimized();
        }
    } else {
        f.activeForm = active->objectName();
        f.activeVisibleNotMinimized = active->isVisible() && !active->isMinimized();
    }
    f.jobMapVisible = gJobMap.isVisible && gJobMap.isVisible();
    f.jobMapMinimized = gJobMap.isMinimized && gJobMap.isMinimized();
    f.stationTableMinimized = gJobMap.stationTableMinimized && gJobMap.stationTableMinimized(f.mode);
    f.closeupLoadedVisible = FormLoaded(QStringLiteral("frmDispZoom"));
    f.caller = g.gCallingForm;
    f.rdqCount = gJobMap.rdqCount ? gJobMap.rdqCount() : 0;
    f.rdqCurrent = gJobMap.rdqCurrent ? gJobMap.rdqCurrent() : 0;
    f.jobClass = gJobMap.jobClass ? gJobMap.jobClass() : QString();
    f.profileOpen = gJobMap.profileOpen && gJobMap.profileOpen();
    return f;
}

void frmMain::My_Buttons()
{
    int line = 1;
    try {
        auto& g = Globals();
        line = 3;
        const EnableFacts f = CurrentFacts();
        const CommandStates s = ComputeCommandStates(f);
        for (const auto& [key, enabled] : s.buttons)
            SetButtonState(key, QStringLiteral("Skip"), enabled ? EnabTrue : EnabFalse);
        for (const MenuItemState& item : s.items) {
            if (QAction* a = menuItem(item.item)) {
                if (item.prop == MenuItemState::Enabled)
                    a->setEnabled(item.value);
                else
                    a->setVisible(item.value);
            }
        }
        // The mode command acts only with no job open, and not while busy.
        if (QAction* a = toolAction(QStringLiteral("PgmMode"))) {
            a->setEnabled(CommandRuleHolds(*CommandRuleOf(QStringLiteral("PgmMode")), f) && !g.gBusy);
            ExplainModeButton();
        }
    } catch (...) {
        Trap("My_Buttons", line);
    }
}

void frmMain::ShowMRU(const QStringList& paths)
{
    for (int i = 0; i < 5; ++i) {
        QAction* a = mnuFileMRU[static_cast<std::size_t>(i)];
        const QString path = paths.value(i);
        a->setText(MRUCaption(i + 1, path));
        a->setData(path);
        a->setVisible(!path.isEmpty());
    }
}

QString frmMain::modeText() const { return ModeName(Globals().gProgramMode) + QStringLiteral(" Mode"); }

// --- Job operations --------------------------------------------------------------------

void frmMain::OpenJob(QString& path) { modJobFile::OpenJob(path); }
void frmMain::OpenTVJob(QString& path) { modJobFile::OpenTVJob(path); }
void frmMain::OpenAMJob(QString& path) { modJobFile::OpenAMJob(path); }
QString frmMain::OpenJobDialog() { return modJobFile::OpenJobDialog(); }
bool frmMain::SaveJob(bool silent)
{
    const ScopedPromptSpeaker speaker(this);
    return modJobFile::SaveJob(silent);
}

void frmMain::QuickSave()
{
    const ScopedPromptSpeaker speaker(this);
    modJobFile::QuickSave();
}
bool frmMain::SaveAsJob() { return modJobFile::SaveAsJob(); }
QString frmMain::SaveJobDialog(const QString& fileName) { return modJobFile::SaveJobDialog(fileName); }
bool frmMain::UpdateInfoTable(const QString& path) { return modJobFile::UpdateInfoTable(path); }
int frmMain::CloseJob(bool silent) { return modJobFile::CloseJob(silent); }
void frmMain::RefreshJob() { modJobFile::RefreshJob(); }
bool frmMain::IsV300Job(const QString& path) { return modJobFile::IsV300Job(path); }

// --- Dialog launchers --------------------------------------------------------------------

void frmMain::AutoScan()
{
    if (Globals().gBusy)
        return;
    const int chan = gJobMap.jobChan ? gJobMap.jobChan() : 0;
    const QString cls = gJobMap.jobClass ? gJobMap.jobClass() : QString();
    if (modMainFrame::AutoScanWindowFor(chan, cls) != QLatin1String("frmAutoScan")) {
        AutoScanContour();
        return;
    }
    OpenForm("frmAutoScan", "The AutoScan window");
}

void frmMain::AutoScanContour()
{
    if (Globals().gBusy)
        return;
    const QString cls = gJobMap.jobClass ? gJobMap.jobClass() : QString();
    OpenForm(cls == QLatin1String("DX") ? "frmAutoScanContourTranslator" : "frmAutoScanContour",
             "The contour AutoScan window");
}

void frmMain::dbOptions()
{
    if (!Globals().gBusy)
        OpenForm("frmOptionsDB", "The database options");
}

void frmMain::fieldOptions()
{
    if (Globals().gBusy)
        return;
    QMdiSubWindow* sub = mdi_->activeSubWindow();
    Globals().gCallingForm = sub && sub->widget() ? sub->widget()->objectName() : QStringLiteral("frmMain");
    OpenForm("frmOptionsFields", "The display-field options");
}

void frmMain::MapOptions()
{
    if (!Globals().gBusy)
        OpenForm("frmOptionsMap", "The map options");
}

QString frmMain::GetParm(const QString& path, QString& section, const QString& key)
{
    return modIniSection::GetParm(path, section, key);
}

// --- Frame events ---------------------------------------------------------------------------

void frmMain::MDIForm_Activate()
{
    My_Buttons();
    // An AM job hides the contour calculator (its toolbar has no Calculators
    // either): shown here as well, it came and went with every activation.
    if (QAction* a = menuItem("mnuToolsContourCalc"))
        a->setVisible(Globals().gProgramMode != ModeAM);
}

void frmMain::MDIForm_DblClick()
{
    try {
        if (!FormLoaded("frmTest"))
            OpenForm("frmTest", "The in-house tools");
        OpenForm(Globals().gProgramMode == ModeAM ? "frmNIFList" : "frmLRPopStudy",
                 Globals().gProgramMode == ModeAM ? "The AM NIF list" : "The Longley-Rice population study");
    } catch (...) {
        Trap("MDIForm_DblClick", 1);
    }
}

void frmMain::MDIForm_MouseDown(Qt::MouseButton button, const QPoint& at)
{
    if (button == Qt::RightButton)
        if (QMenu* f = menu("mnuFile"))
            f->popup(at);
}

void frmMain::MDIForm_DragDrop(const QPoint& dropTwips)
{
    const int align = modMainFrame::DockAlignForDrop(ShellUi::TwipsX(width()), ShellUi::TwipsY(height()),
                                                     dropTwips.x(), dropTwips.y());
    if (align >= 0)
        SetToolbarAlign(align);
}

void frmMain::DropFiles(const QStringList& paths)
{
    try {
        const bool jobWasOpen = !Globals().gJobDBPath.isEmpty();
        for (const QString& p : paths) {
            switch (modMainFrame::ActionForDroppedFile(p)) {
            case modMainFrame::DropAction::OpenAMJob:
                if (!jobWasOpen) {
                    ChangeModeTo(ModeAM);
                    RunItem(QStringLiteral("OpenJob"), p);
                }
                break;
            case modMainFrame::DropAction::OpenFMJob:
                if (!jobWasOpen) {
                    ChangeModeTo(ModeFM);
                    RunItem(QStringLiteral("OpenJob"), p);
                }
                break;
            case modMainFrame::DropAction::SelectAMDatabase:
                ChangeModeTo(ModeAM);
                RunItem(QStringLiteral("SearchDB"), p);
                break;
            case modMainFrame::DropAction::SelectFMDatabase:
                ChangeModeTo(ModeFM);
                RunItem(QStringLiteral("SearchDB"), p);
                break;
            case modMainFrame::DropAction::NotValid:
                MsgBox(modMainFrame::NotValidMessage(p), vbOKOnly + vbInformation);
                break;
            }
        }
    } catch (...) {
        Trap("MDIForm_OLEDragDrop", 1);
    }
}

bool frmMain::ExitProgram(ExitAsk ask)
{
    if (Globals().gShuttingDown)
        return false;
    // Closing the job runs event loops of its own, in which this window may
    // be unloaded and deleted (its deletion waits for an event loop): what
    // is left of the exit is then not this window's to do.
    const QPointer<frmMain> self(this);
    if (ask == ExitAsk::SaveChangedJob) {
        if (!MDIForm_QueryUnload())
            return false;
    } else {
        try {
            CloseJob(true);
        } catch (...) {
            Trap("ExitProgram", 1);
        }
    }
    if (!self)
        return Globals().gShuttingDown;
    MDIForm_Unload();
    return Globals().gShuttingDown;
}

bool frmMain::MDIForm_QueryUnload()
{
    try {
        if (CloseJob(false) == 2)
            return false;
        auto& g = Globals();
        g.gProcessingTask = QStringLiteral("CleanCache");
        frmProcessing& r = frmProcessing::Shared();
        if (r.loaded())
            r.Unload();
        r.SetDoing(QStringLiteral("Clearing Cache"));
        r.RunModal();
        g.gProcessingTask.clear();
    } catch (...) {
        Trap("MDIForm_QueryUnload", 1);
    }
    return true;
}

void frmMain::SaveWindowPosition()
{
    modUtilForm::SaveFormPosn(this, "frmMain", true);
}

void frmMain::MDIForm_Unload()
{
    try {
        SaveWindowPosition();
        modUtilForm::UpdateFormList("frmMain", "unload");
        if (!Globals().gShuttingDown)
            ShutDownProgram();
    } catch (...) {
        Trap("MDIForm_Unload", 1);
    }
}

void frmMain::Timer1_Timer()
{
    // The busy flag of an unpack is released once the runner has gone; a
    // percentage left over from an earlier unpack must not release it early.
    if (frmProcessing::IsLoaded())
        return;
    Globals().gBusy = false;
    Timer1->stop();
}

void frmMain::closeEvent(QCloseEvent* event)
{
    if (Globals().gShuttingDown || MainForm() != this) {
        event->accept();
        return;
    }
    // The window stays until the shutdown has run; a refused shutdown (GPS
    // tracking) or a cancelled save leaves it open. The close button is File >
    // Exit: the same path, whatever windows were opened before. While a
    // processing run is under way (its own event loop runs) the close waits
    // for its end rather than being dropped; the busy flag alone is not a
    // reason, as it can outlive the run that set it.
    event->ignore();
    exitWaits_ = 0;
    ExitWhenIdle();
}

void frmMain::ExitWhenIdle()
{
    if (Globals().gShuttingDown || MainForm() != this)
        return;
    // A run ends within seconds; a runner counted as loaded for longer is
    // one whose end was never counted, and must not hold the close for ever.
    constexpr int kMaxWaits = 50;   // 200 ms each
    if (frmProcessing::IsLoaded() && exitWaits_ < kMaxWaits) {
        ++exitWaits_;
        QTimer::singleShot(200, this, &frmMain::ExitWhenIdle);
        return;
    }
    ExitProgram();
}

void frmMain::changeEvent(QEvent* event)
{
    QMainWindow::changeEvent(event);
    if (event->type() == QEvent::ActivationChange && isActiveWindow())
        MDIForm_Activate();
}

void frmMain::dragEnterEvent(QDragEnterEvent* event)
{
    if (event->mimeData()->hasUrls())
        event->acceptProposedAction();
}

void frmMain::dropEvent(QDropEvent* event)
{
    QStringList paths;
    for (const QUrl& u : event->mimeData()->urls())
        if (u.isLocalFile())
            paths << u.toLocalFile();
    if (paths.isEmpty())
        return;   // no file list
    event->acceptProposedAction();
    DropFiles(paths);
}

bool frmMain::eventFilter(QObject* watched, QEvent* event)
{
    if (watched == mdi_->viewport()) {
        if (event->type() == QEvent::MouseButtonDblClick) {
            MDIForm_DblClick();
            return true;
        }
        if (event->type() == QEvent::MouseButtonPress) {
            auto* me = static_cast<QMouseEvent*>(event);
            MDIForm_MouseDown(me->button(), me->globalPosition().toPoint());
        }
        // A child window gone (a closed results or details window deleted
        // later) may leave the area with no active child and no signal of it.
        if (event->type() == QEvent::ChildRemoved)
            QTimer::singleShot(0, this, [this] { My_Buttons(); });
    } else if (watched == Toolbar1 && event->type() == QEvent::MouseButtonDblClick) {
        Toolbar1_DblClick();
        return true;
    }
    return QMainWindow::eventFilter(watched, event);
}

// --- Installation ---------------------------------------------------------------------------------

void InstallMainWindow()
{
    SetMainWindowFactory([] { return std::make_unique<MainWindowAdapter>(); });
}

frmMain* MainForm() { return TheForm().data(); }
