// What a first-time user meets: every menu and toolbar command answers (runs,
// is disabled, or says it is not part of this program) in each mode with and without
// a job; the toolbar shows pictures; the hooks still unset are logged; and the
// main window's mends (master database, web page, window arrangement).
#include "app/core/AppFolders.h"
#include "app/core/modErrorTrap.h"
#include "app/core/modGlobals.h"
#include "app/core/modMainWindow.h"
#include "app/core/modSettings.h"
#include "app/core/modStartup.h"
#include "app/core/windows/modUtilForm.h"
#include "app/draw/DrawLayer.h"
#include "app/jobs/JobHooks.h"
#include "app/jobs/JobSchema.h"
#include "app/jobs/windows/frmProcessing.h"
#include "app/jobs/modAMStationFile.h"
#include "app/jobs/modDbState.h"
#include "app/shell/Registrations.h"
#include "app/shell/TitleArt.h"
#include "app/shell/ToolIcons.h"
#include "app/shell/frmAbout.h"
#include "app/shell/frmTechSupport.h"
#include "app/shell/frmSplash.h"
#include "app/shell/frmMain.h"
#include "tests/app/shell/FMJobFile.h"
#include "app/shell/modCommandStates.h"
#include "app/shell/modHookAudit.h"
#include "app/shell/modShellHooks.h"
#include "platform/db/Database.h"
#include "platform/tools/Archiver.h"
#include "platform/tools/ResourcePath.h"
#include "platform/tools/SettingsStore.h"
#include "platform/ui/Dialogs.h"
#include "platform/ui/MsgBox.h"
#include "tests/app/shell/ProgramTestState.h"

#include <QAction>
#include <QApplication>
#include <QCoreApplication>
#include <QDir>
#include <QRegularExpression>
#include <QFile>
#include <QImage>
#include <QLabel>
#include <QMdiArea>
#include <QMdiSubWindow>
#include <QMenu>
#include <QMenuBar>
#include <QPointer>
#include <QProcess>
#include <QTemporaryDir>
#include <QTimer>
#include <QToolBar>
#include <QToolButton>

#include <gtest/gtest.h>

#include <fstream>
#include <functional>
#include <set>
#include <sstream>

namespace {

// Fixture for the tests below. SetUp prepares the program state without building a window; a test
// then calls Main(mode) to get one and reads what happened through the scripted boxes and dialogs,
// the globals and ErrorLog(). At most one main window exists at a time, since the fixture holds it
// in a single pointer.
class FirstRunTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        // A fatal failure here makes gtest skip the test body, so no test runs with paths that
        // hang on a folder that was not created. TearDown still runs.
        ASSERT_TRUE(root.isValid());
        QDir r(root.path());
        // No mode yet: the first run chooses it.
        run = programtest::StartProgramTest(r, {"user", "work", "config", "jobs"}, 12000, ModeNone);
        modAMStationFile::ResetForTests();
        InstallShellHooks();
        auto& g = Globals();
        // The shipped data (the tip file among it) as the program finds it.
        g.gResourceFolder = QString::fromStdString(ResourceFolder().string());
        g.DatabaseFolder = r.filePath("db");
    }
    void TearDown() override
    {
        // The window goes first, while the hooks and the scripted services it was built with are
        // still in place. The DeferredDelete pass below then carries out pending deleteLater()
        // calls, which would otherwise wait for an event loop that the fixture does not run.
        main.reset();
        frmAbout::ResetForTests();   // the walk opened and closed the program's About window
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
        ResetShellHooks();
        ResetProcessingTasks();
        modHookAudit::ClearExpectations();
        programtest::EndProgramTest();
    }

    // Builds a fresh main window for one mode (0 is FM, 1 is AM, 2 is TV) and throws away the
    // previous one. A reference from an earlier call dangles after the next call or after
    // TearDown.
    frmMain& Main(int mode)
    {
        main.reset();
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
        // The mode is set before the constructor runs, so the window and its buttons are built for
        // it. My_Buttons comes last because it sets the state of buttons that must already exist.
        Globals().gProgramMode = mode;
        main = std::make_unique<frmMain>();
        main->initMainButtons();
        main->My_Buttons();
        return *main;
    }
    QString path(const QString& rel) const { return QDir(root.path()).filePath(rel); }
    // Reads the whole log file anew on each call. A file that does not exist yet gives an empty
    // string, so size() can serve as a baseline: the tests note it before an action, and
    // substr(baseline) is then what the action added.
    std::string ErrorLog() const
    {
        std::ifstream in(modErrorTrap::ErrorLogPath());
        std::stringstream ss;
        ss << in.rdbuf();
        return ss.str();
    }
    QString MakeFMJob(const QString& name) { return MakeFMJobFile(root.path(), name); }

    QTemporaryDir root;
    programtest::ProgramTestRun run;
    // These three are references into run, not copies. They must be declared after it, because
    // members are initialised in order of declaration, and they follow along when SetUp assigns a
    // new run.
    std::unique_ptr<SettingsStore>& store = run.store;
    std::shared_ptr<ScriptedMsgBoxService>& boxes = run.boxes;
    std::shared_ptr<ScriptedDialogService>& dialogs = run.dialogs;
    std::unique_ptr<frmMain> main;
};

// A command the walk can start: a menu item or a toolbar button, found again
// by name each time (a mode switch rebuilds the toolbar).
struct Command {
    // A menu item's object name, a toolbar button's key, or "menu:" followed by the key of an
    // entry in a button's drop-down. The walk looks at the prefix to decide how to start it.
    QString name;
    bool toolbar = false;
};

// Gathers the object names of the items a user could reach, going down into submenus. Separators,
// hidden items and items without a name are left out. Disabled items are kept, and the walk passes
// over them later, when it knows their state at that moment.
void CollectMenu(QMenu* m, QStringList& names)
{
    emit m->aboutToShow();   // the menu's own enabling, as when the user opens it
    for (QAction* a : m->actions()) {
        if (a->isSeparator() || !a->isVisible() || a->objectName().isEmpty())
            continue;
        // A submenu's own name is not collected, because choosing it only opens it. A disabled
        // submenu is not entered, since the user could not open it either.
        if (a->menu()) {
            if (a->isEnabled())
                CollectMenu(a->menu(), names);
            continue;
        }
        names << a->objectName();
    }
}

// What a command visibly did.
struct Effects {
    // The walk fills these in just before it starts a command and compares them with the state
    // afterwards. The two counts are positions in the scripted services' lists, so whatever lies
    // beyond them was asked by the command.
    std::size_t boxes = 0, dialogs = 0;
    int modal = 0;
    // Used only to tell whether a window was already there. The pointers are compared and not
    // followed, so a window that is deleted meanwhile does no harm.
    std::set<QWidget*> windows;
    int subWindows = 0;
    int mode = 0;
    QString jobDb;
};

}  // namespace

// --- Toolbar pictures --------------------------------------------------------------------

TEST_F(FirstRunTest, ToolbarShowsPicturesAndTheMouseModesFitAt1280)
{
    for (int mode : {0, 1, 2}) {
        frmMain& w = Main(mode);
        w.resize(1280, 800);
        w.show();
        // Qt lays out the toolbar while it handles events. Without this call the visibility and
        // geometry checks below would read values from before the resize.
        QCoreApplication::processEvents();
        auto* bar = w.findChild<QToolBar*>(QStringLiteral("Toolbar1"));
        ASSERT_NE(bar, nullptr);
        EXPECT_EQ(bar->toolButtonStyle(), Qt::ToolButtonIconOnly);
        int buttons = 0;
        for (QAction* a : bar->actions()) {
            if (a->isSeparator() || !a->isVisible())
                continue;
            ++buttons;
            // The action's object name is also the button's key in the toolbar model, which lets
            // the test hold what Qt shows against what the model says.
            const ToolButtonModel* b = w.toolbar().Find(a->objectName());
            ASSERT_NE(b, nullptr) << a->objectName().toStdString();
            EXPECT_TRUE(ToolIcons::HasGlyph(b->image)) << b->image.toStdString();
            EXPECT_FALSE(a->icon().isNull()) << a->objectName().toStdString();
            // The button says its tooltip's words (to screen readers), never
            // the internal image key, and shows only its picture.
            EXPECT_EQ(a->text(), b->tooltip) << a->objectName().toStdString();
            EXPECT_EQ(a->toolTip(), b->tooltip);
            auto* button = qobject_cast<QToolButton*>(bar->widgetForAction(a));
            ASSERT_NE(button, nullptr);
            EXPECT_EQ(button->toolButtonStyle(), Qt::ToolButtonIconOnly);
        }
        // Guards against an empty pass: with no visible actions the loop above would check nothing
        // and still succeed.
        EXPECT_GT(buttons, 15) << mode;
        // The mouse-mode group sits on the bar itself, not behind the overflow chevron.
        for (const char* key : {"MeasureMode", "CloseupMode", "DrawMode", "LabelMode", "EditMode"}) {
            QWidget* button = bar->widgetForAction(w.toolAction(QString::fromLatin1(key)));
            ASSERT_NE(button, nullptr) << key;
            // QToolBar hides the buttons that do not fit and offers them in its overflow menu, so
            // visibility tells whether a button stayed on the bar. The next check also keeps its
            // right edge within the bar's width.
            EXPECT_TRUE(button->isVisible()) << key << " mode " << mode;
            EXPECT_LE(button->geometry().right(), bar->width()) << key;
        }
        w.hide();
    }
    // Every image key a button can take has a picture of its own.
    for (const char* key : {"measuremode", "drawmode", "editmap", "labelmode", "closeupmode", "Contours", "Undo",
                            "Redo", "AutoScan", "NewJob", "Fields", "Find", "SearchDB", "SaveJob", "OpenJob",
                            "Close", "GPS", "FM", "AM", "TV", "Calc", "SortDesc", "SortAsc", "Print", "noCalls",
                            "Calls", "ColorSep", "ColorChan", "noBorders", "Borders", "NoAM", "Filled", "Circle"})
        EXPECT_TRUE(ToolIcons::HasGlyph(QString::fromLatin1(key))) << key;
}

TEST_F(FirstRunTest, ToolbarSaveIsEnabledOnlyAsFileSaveIs)
{
    frmMain& w = Main(0);
    EXPECT_FALSE(w.toolAction("SaveJob")->isEnabled());
    // RunItem below is given the key directly. Triggering the disabled action would prove nothing,
    // because QAction::trigger() does nothing on a disabled action.
    EXPECT_FALSE(w.menuItem("mnuFileSaveJob")->isEnabled());
    // A click that gets through anyway does not reach the error trap.
    w.RunItem("SaveJob");
    // "Attempt to Continue?" is the mark of the error trap's question. The test allows other
    // messages, or none at all.
    for (const auto& a : boxes->asked())
        EXPECT_FALSE(a.text.contains("Attempt to Continue?")) << a.text.toStdString();
}

// Every menu item and toolbar button of a command of the table is enabled as
// the command's rule says, with no job, with a job open and with its map in
// front; a few commands anchor what the rules themselves say. (Display >
// Close-Up and Manage > Contours keep a narrower condition of their own, the
// close-up map out of focus, which no state here brings.)
TEST_F(FirstRunTest, EveryCommandOfTheTableIsEnabledAsItsRuleSays)
{
    // JobOpen sets just the job's path; JobWithMap adds a visible map window that is the active
    // child. Many commands need the map and not merely the job, so the two are told apart.
    enum Situation { NoJob, JobOpen, JobWithMap };
    // Fixed expectations, independent of the rule table. Comparing an action with its rule would
    // also pass if the rule itself changed by mistake; these rows would then fail. For example,
    // mnuToolsCoverageManager is off in mode 1 in all three situations, and in mode 2 it is on
    // only with the map.
    struct Anchor {
        const char* item;    // a menu item, or "btn:" and a toolbar button
        int mode;
        bool noJob, jobOpen, jobWithMap;
    } anchors[] = {
        {"mnuFileOpenJob", 0, true, true, true},       {"mnuFileSaveJob", 0, false, false, true},
        {"mnuMapOptions", 0, false, true, true},       {"mnuEditJobSettings", 2, false, false, true},
        {"mnuDisplayUndoMove", 0, false, false, false}, {"mnuAutoScan", 0, false, false, true},
        {"mnuAutoScan", 2, false, false, false},        {"mnuToolsCoverageManager", 1, false, false, false},
        {"mnuToolsCoverageManager", 2, false, false, true}, {"btn:PgmMode", 1, true, false, false},
        {"btn:SaveJob", 2, false, false, true},         {"btn:Fill", 2, false, false, true},
    };
    for (int mode : {0, 1, 2}) {
        frmMain& w = Main(mode);
        w.show();
        for (Situation s : {NoJob, JobOpen, JobWithMap}) {
            const char* name = s == NoJob ? "no job" : s == JobOpen ? "job open" : "job with map";
            Globals().gJobDBPath = s == NoJob ? QString() : path("jobs/Rules.tdb");
            // Each situation starts from empty map hooks, so the answers given for a map in front
            // cannot carry over into a situation without one.
            JobMap() = JobMapHooks{};
            // Declared inside the loop so that the child window is deleted at the end of its
            // situation, while the main window still lives. The plain widget inside belongs to the
            // sub-window and goes with it.
            std::unique_ptr<QMdiSubWindow> map;
            if (s == JobWithMap) {
                JobMap().isLoaded = [] { return true; };
                JobMap().isVisible = [] { return true; };
                auto* view = new QWidget;
                view->setObjectName(QStringLiteral("frmDispJobMap"));
                map.reset(w.mdiArea()->addSubWindow(view));
                map->show();
                w.mdiArea()->setActiveSubWindow(map.get());
            }
            // My_Buttons applies the enabling and CurrentFacts then reads the facts for the same
            // state. Nothing may change in between, or the rules would be judged on other facts
            // than the actions were.
            w.My_Buttons();
            const EnableFacts facts = w.CurrentFacts();
            // Checks that the setup really brought about the situation it is named for. Otherwise
            // actions and rules could agree on the wrong state, and the comparison would say
            // nothing about the map.
            ASSERT_EQ(DeriveConditions(facts).jobViewShown, s == JobWithMap) << name;
            // The menu bar's items; the pop-ups' are set by the window that
            // opens them, for the row clicked.
            QList<QAction*> bar;
            // A std::function, because the lambda calls itself for submenus and needs a name it
            // can capture. Unlike CollectMenu it does not emit aboutToShow, so it sees the states
            // exactly as My_Buttons left them.
            std::function<void(QMenu*)> collect = [&](QMenu* m) {
                for (QAction* a : m->actions()) {
                    bar << a;
                    if (a->menu())
                        collect(a->menu());
                }
            };
            for (QAction* top : w.menuBar()->actions())
                if (top->menu())
                    collect(top->menu());
            int items = 0;
            for (QAction* a : bar) {
                // A hidden item cannot be chosen (Qt reads it as disabled too).
                const auto rule = frmMain::CommandRuleOf(a->property(kCommandKeyProperty).toString());
                if (!rule || !a->isVisible())
                    continue;
                ++items;
                EXPECT_EQ(a->isEnabled(), CommandRuleHolds(*rule, facts))
                    << a->objectName().toStdString() << ", mode " << mode << ", " << name;
            }
            // If the command key property were lost, no item would have a rule and the loop would
            // skip them all without a failure. This lower bound catches that.
            EXPECT_GT(items, 25) << "menu items that run a command of the table";
            for (const ToolButtonModel& b : w.toolbar().Buttons()) {
                // The tag names the command and so leads to the rule; the key names the button and
                // so leads to its action. Both are needed to compare the two.
                const auto rule = frmMain::CommandRuleOf(b.tag);
                if (b.kind == ToolButtonModel::Kind::Separator || !b.visible || !rule)
                    continue;
                ASSERT_NE(w.toolAction(b.key), nullptr) << b.key.toStdString();
                EXPECT_EQ(w.toolAction(b.key)->isEnabled(), CommandRuleHolds(*rule, facts))
                    << "button " << b.key.toStdString() << " (" << b.tag.toStdString() << "), mode " << mode
                    << ", " << name;
            }
            for (const Anchor& an : anchors) {
                if (an.mode != mode)
                    continue;
                const QString item = QString::fromLatin1(an.item);
                // "btn:SaveJob" becomes the toolbar key "SaveJob" by dropping the four characters
                // of the prefix; a name without the prefix is looked up among the menu items.
                QAction* a = item.startsWith("btn:") ? w.toolAction(item.mid(4)) : w.menuItem(item);
                ASSERT_NE(a, nullptr) << an.item;
                EXPECT_EQ(a->isEnabled(), s == NoJob ? an.noJob : s == JobOpen ? an.jobOpen : an.jobWithMap)
                    << an.item << ", mode " << mode << ", " << name;
            }
        }
        // The job path and the map hooks are globals that outlive this window. They are cleared
        // here so that the next mode's window is built without a job.
        Globals().gJobDBPath.clear();
        JobMap() = JobMapHooks{};
        w.hide();
    }
}

// --- Hooks still unset -------------------------------------------------------------------

TEST_F(FirstRunTest, StartupLogNamesTheOneHookLeftUnset)
{
    const QStringList names{"frmAlpha", "JobMap.isLoaded", "StartupStep.Tables", "ContourGroups.FM"};
    // Each name takes its turn as the one left unset while the other three count as registered, so
    // the report is shown to pick out the right one wherever it stands in the list.
    for (const QString& unsetOne : names) {
        modHookAudit::ClearExpectations();
        // Captured by value: the probe is called later, from LogUnsetHooks, when this loop's
        // variable is gone.
        for (const QString& n : names)
            modHookAudit::Expect(n, [n, unsetOne] { return n != unsetOne; });
        const std::size_t before = ErrorLog().size();
        const QString line = modHookAudit::LogUnsetHooks();
        EXPECT_EQ(line, "Hooks not registered at start-up: " + unsetOne);
        const std::string added = ErrorLog().substr(before);
        EXPECT_NE(added.find(line.toStdString()), std::string::npos);
        // Exactly one line break was added, so the report takes up one line of the log.
        EXPECT_EQ(std::count(added.begin(), added.end(), '\n'), 1);
    }
    // Everything registered: nothing is logged.
    modHookAudit::ClearExpectations();
    modHookAudit::Expect("a", [] { return true; });
    // A probe that throws counts as not registered instead of stopping the audit. The return after
    // the throw is never reached, but it gives the lambda its bool result type.
    modHookAudit::Expect("b", [] { throw std::runtime_error("x"); return true; });
    EXPECT_EQ(modHookAudit::UnsetHooks(), QStringList{"b"});
    modHookAudit::ClearExpectations();
    modHookAudit::Expect("a", [] { return true; });
    const std::size_t before = ErrorLog().size();
    EXPECT_TRUE(modHookAudit::LogUnsetHooks().isEmpty());
    EXPECT_EQ(ErrorLog().size(), before);
}

// --- The menu walk -------------------------------------------------------------------------

// Every command of the menus and the toolbar, in each mode, with no job and
// with a job open: disabled, or it runs (opens a window or dialog, asks or
// tells something, changes the mode or the job), or it says that it is not
// part of this program. None reaches the error trap and none does nothing.
TEST_F(FirstRunTest, EveryMenuAndToolbarCommandAnswers)
{
    const QString job = MakeFMJob("Walk");
    struct Situation {
        int mode;
        bool withJob;
    };
    // The job made above is an FM job, so the situation with a job is walked in mode 0.
    const Situation situations[] = {{0, false}, {1, false}, {2, false}, {0, true}};
    // Commands that end the program or leave the mode: run last, each from the
    // situation's own state.
    const QStringList last{"mnuFileNewJob", "mnuFileOpenJob", "NewJob", "OpenJob", "PgmMode", "mnuFileCloseJob",
                           "CloseJob"};
    for (const Situation& s : situations) {
        frmMain& w = Main(s.mode);
        // Puts the situation back before each command, because the one before may have closed the
        // job or changed the mode. The mode comes first, so that the job is opened in the mode
        // being walked. A failed ASSERT inside a lambda leaves only the lambda; the test itself
        // goes on.
        auto reopen = [&] {
            if (s.withJob && Globals().gJobDBPath.isEmpty()) {
                if (Globals().gProgramMode != s.mode)
                    ChangeModeTo(s.mode);
                w.RunItem("OpenJob", job);
                ASSERT_FALSE(Globals().gJobDBPath.isEmpty());
                w.My_Buttons();
            }
            if (!s.withJob && Globals().gProgramMode != s.mode)
                ChangeModeTo(s.mode);
        };
        reopen();
        QStringList menuNames, toolNames;
        for (QAction* top : w.menuBar()->actions())
            if (top->isVisible() && top->menu())
                CollectMenu(top->menu(), menuNames);
        menuNames.removeAll("mnuFileExit");   // ends the run; the exit tests cover it
        for (const ToolButtonModel& b : w.toolbar().Buttons()) {
            if (b.kind == ToolButtonModel::Kind::Separator || !b.visible)
                continue;
            toolNames << b.key;
            // Drop-down entries have no action the walk can look up by key. The prefix sends them
            // to Toolbar1_ButtonMenuClick instead.
            for (const auto& [itemKey, text] : b.menu)
                toolNames << QStringLiteral("menu:") + itemKey;
        }
        std::vector<Command> order;
        for (const QString& n : menuNames)
            if (!last.contains(n))
                order.push_back({n, false});
        for (const QString& n : toolNames)
            if (!last.contains(n))
                order.push_back({n, true});
        // Added whether or not this mode has them, since the lookup below skips a name it cannot
        // find. Names starting with "mnu" are menu items, the others toolbar keys: "mnuFileNewJob"
        // and "NewJob" are walked as two commands.
        for (const QString& n : last)
            order.push_back({n, !n.startsWith("mnu")});

        int ran = 0;
        for (const Command& c : order) {
            reopen();
            const QString situation = QStringLiteral("mode %1%2 %3")
                                          .arg(s.mode)
                                          .arg(s.withJob ? " with job" : "")
                                          .arg(c.name);
            QAction* a = nullptr;
            QString menuKey;
            if (!c.toolbar) {
                a = w.menuItem(c.name);
                if (!a)
                    continue;   // only in the other mode's menus
            } else if (c.name.startsWith("menu:")) {
                menuKey = c.name.mid(5);
                // The drop-down handler is called directly and so does not pass through an
                // action's enabled state. The walk checks the Calc button itself first, as a user
                // could not open the list of a disabled button.
                if (!w.toolAction("Calc") || !w.toolAction("Calc")->isEnabled())
                    continue;
            } else {
                a = w.toolAction(c.name);
                if (!a)
                    continue;
            }
            if (a && (!a->isEnabled() || !a->isVisible()))
                continue;   // disabled: an honest state
            // Taken after reopen(), so that a mode change or a job opened to restore the situation
            // is not counted as the command's own answer.
            Effects before;
            before.boxes = boxes->asked().size();
            before.dialogs = dialogs->asked().size();
            for (QWidget* t : QApplication::topLevelWidgets())
                if (t->isVisible())
                    before.windows.insert(t);
            before.subWindows = static_cast<int>(w.mdiArea()->subWindowList().size());
            before.mode = Globals().gProgramMode;
            before.jobDb = Globals().gJobDBPath;
            // A command that takes the keys to another window answers by that.
            const QWidget* activeBefore = QApplication::activeWindow();
            const QWidget* focusBefore = QApplication::focusWidget();
            const std::size_t logBefore = ErrorLog().size();

            // Windows shown modally are closed as soon as they are up.
            int modal = 0;
            // A modal window keeps its own event loop running inside trigger(), so the lines after
            // that call would not be reached until it closes. The timer fires within that inner
            // loop. It repeats, so several modal windows in a row are closed one after the other.
            QTimer closer;
            closer.setInterval(20);
            QObject::connect(&closer, &QTimer::timeout, [&] {
                if (QWidget* m = QApplication::activeModalWidget()) {
                    ++modal;
                    m->close();
                }
            });
            closer.start();
            if (!menuKey.isEmpty())
                w.Toolbar1_ButtonMenuClick(menuKey);
            else
                a->trigger();
            // Handles what the command posted for later, such as a window shown through a queued
            // call, before its effects are counted.
            QCoreApplication::processEvents();
            closer.stop();
            ++ran;

            bool opened = false;
            for (QWidget* t : QApplication::topLevelWidgets()) {
                // A menu that pops up is not an answer, and neither is the main window itself. New
                // windows are closed at once so that they are not in the way of the next command.
                if (t->isVisible() && !before.windows.count(t) && t != &w && !qobject_cast<QMenu*>(t)) {
                    opened = true;
                    t->close();
                }
            }
            // Looks just at the boxes this command brought up: with 3 before and 5 now, those at
            // index 3 and 4.
            for (const auto& q : std::vector<ScriptedMsgBoxService::Asked>(boxes->asked().begin() + static_cast<long>(before.boxes),
                                                                           boxes->asked().end()))
                EXPECT_FALSE(q.text.contains("Attempt to Continue?")) << situation.toStdString() << ": "
                                                                      << q.text.toStdString();
            // Any growth of the log fails the command, even if it also showed a message or opened
            // a window.
            EXPECT_EQ(ErrorLog().size(), logBefore) << situation.toStdString() << ": "
                                                    << ErrorLog().substr(logBefore);
            // One visible change is enough. Boxes and dialogs can only be added here, hence the
            // greater-than; child windows, mode and job are compared for any difference, because
            // closing something is an answer too.
            const bool answered = boxes->asked().size() > before.boxes || dialogs->asked().size() > before.dialogs ||
                                  modal > 0 || opened ||
                                  static_cast<int>(w.mdiArea()->subWindowList().size()) != before.subWindows ||
                                  Globals().gProgramMode != before.mode || Globals().gJobDBPath != before.jobDb ||
                                  QApplication::activeWindow() != activeBefore ||
                                  QApplication::focusWidget() != focusBefore;
            EXPECT_TRUE(answered) << situation.toStdString() << " did nothing";
        }
        EXPECT_GT(ran, 20) << s.mode;
        // The job path is global, so a job still open here would reach the window of the next
        // situation.
        if (!Globals().gJobDBPath.isEmpty())
            w.CloseJob(true);
    }
}

// --- Main window mends ------------------------------------------------------------------------

TEST_F(FirstRunTest, MasterDatabaseWithoutItsEditorChangesNothing)
{
    frmMain& w = Main(0);
    auto& g = Globals();
    // Three values that choosing another master database could change, each set to something
    // recognisable so that a change would show below.
    g.gFMDBPath = path("missing.fmd");
    g.DatabaseFolder = path("dbfolder");
    g.gDataFile = "old.fmd";
    // An answer is ready in case a file dialog is opened. The test expects it to stay unused: the
    // command must speak up before asking for a file.
    dialogs->Queue(path("elsewhere/new.fmd"));
    w.menuItem("mnuEditMasterdb")->trigger();
    ASSERT_EQ(boxes->asked().size(), 1u);
    EXPECT_EQ(boxes->asked()[0].text, "The master database editor is not part of this program.");
    EXPECT_TRUE(dialogs->asked().empty());
    EXPECT_EQ(g.DatabaseFolder, path("dbfolder"));
    EXPECT_EQ(g.gDataFile, "old.fmd");
    EXPECT_EQ(g.gFMDBPath, path("missing.fmd"));
}

TEST_F(FirstRunTest, WebpageSaysWhenTheBrowserCannotOpenIt)
{
    frmMain& w = Main(0);
    // No program handles this made-up scheme, so opening it fails and no real browser is started
    // by the test.
    store->SaveSetting(Globals().AppTitle, "Support", "WebPage", "no-such-scheme-zz://nowhere");
    w.menuItem("mnuHelpOnLine")->trigger();
    ASSERT_EQ(boxes->asked().size(), 1u);
    EXPECT_EQ(boxes->asked()[0].text, "Could not open no-such-scheme-zz://nowhere in the web browser.");
    EXPECT_EQ(w.menuItem("mnuHelpOnLine")->text(), "Orbalyx Webpage");
}

// The program ships no address of its maker: the About notices, the
// support window and Help's web page name only what the settings give, and
// say where none is set rather than naming a stand-in.
TEST_F(FirstRunTest, TheMakersAddressesAreThoseTheSettingsGiveAndNoneIsShipped)
{
    frmMain& w = Main(0);
    struct Case {
        const char* email;
        const char* web;
        const char* message;
    } cases[] = {
        {"", "", "For Technical assistance contact Zorvane."},
        {"help@radio.test", "", "For Technical assistance contact Zorvane\r\n  at help@radio.test."},
        {"", "https://radio.test/", "For Technical assistance contact Zorvane\r\n  at our website."},
        {"help@radio.test", "https://radio.test/", "For Technical assistance contact Zorvane\r\n  at help@radio.test or at our website."},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::string(c.email) + " / " + c.web);
        // Nothing set is no key at all, as in a fresh settings file.
        for (const auto& [key, value] : {std::pair{"SupportEmail", c.email}, std::pair{"WebPage", c.web}})
            if (*value)
                store->SaveSetting(Globals().AppTitle, "Support", key, value);
            else
                store->DeleteSetting(Globals().AppTitle, "Support", key);
        frmTechSupport support(nullptr);
        EXPECT_EQ(support.lblMainMessage->text(), QString::fromLatin1(c.message));
        // Compares the first character with the terminator, so an empty string counts as not set.
        // The button must be enabled exactly when there is a page to open.
        EXPECT_EQ(support.cmdvandrik->isEnabled(), *c.web != 0);
        frmAbout about(nullptr);
        about.ShowAbout();
        const QString notices = about.lblDisclaimer->text();
        EXPECT_FALSE(notices.contains(".example")) << notices.toStdString();
        EXPECT_EQ(notices.contains("help@"), *c.email != 0) << notices.toStdString();
        EXPECT_EQ(notices.contains("radio.test/"), *c.web != 0) << notices.toStdString();
        about.Unload();
    }
    // The last case left a web page set. It is removed, and the boxes are cleared, so that the one
    // message counted below comes from the menu command.
    store->DeleteSetting(Globals().AppTitle, "Support", "WebPage");
    boxes->Clear();
    w.menuItem("mnuHelpOnLine")->trigger();
    ASSERT_EQ(boxes->asked().size(), 1u);
    EXPECT_EQ(boxes->asked()[0].text, "No web page address is set for the program (the setting Support/WebPage).");
}

TEST_F(FirstRunTest, WindowMenuTilesAndCascadesTheChildWindows)
{
    frmMain& w = Main(0);
    w.resize(1000, 700);
    w.show();
    QMenu* windowMenu = w.menu("mnuWindow");
    // The arrange items are enabled when the menu is about to open. The signal is emitted by hand
    // here, and again once there are windows, because the earlier state stays until the next
    // opening.
    emit windowMenu->aboutToShow();
    EXPECT_FALSE(w.menuItem("mnuWindowArrange(1)")->isEnabled());   // nothing to arrange
    std::vector<QMdiSubWindow*> subs;
    for (int i = 0; i < 2; ++i) {
        subs.push_back(w.mdiArea()->addSubWindow(new QWidget));
        subs.back()->show();
    }
    emit windowMenu->aboutToShow();
    ASSERT_TRUE(w.menuItem("mnuWindowArrange(1)")->isEnabled());
    const QRect area = w.mdiArea()->viewport()->rect();
    w.menuItem("mnuWindowArrange(1)")->trigger();   // horizontal: one above the other
    EXPECT_EQ(subs[0]->geometry().width(), area.width());
    // QRect::bottom() is the last row inside the rectangle, top + height - 1. A window at top 0
    // with height 300 has bottom 299, so the next must start at 300: no gap and no overlap. The
    // same holds for right() below.
    EXPECT_EQ(subs[1]->geometry().top(), subs[0]->geometry().bottom() + 1);
    w.menuItem("mnuWindowArrange(2)")->trigger();   // vertical: side by side
    EXPECT_EQ(subs[0]->geometry().height(), area.height());
    EXPECT_EQ(subs[1]->geometry().left(), subs[0]->geometry().right() + 1);
    w.menuItem("mnuWindowArrange(0)")->trigger();   // cascade: offset one from the other
    EXPECT_NE(subs[0]->geometry().topLeft(), subs[1]->geometry().topLeft());

    // A station table is a tool window of its own over the work area: it
    // takes its share of the tiles (the third here), in the direction asked.
    QWidget table(&w, Qt::Tool);
    table.setObjectName("FrmDispGridOnly1");
    // A small odd rectangle that fits none of the tiles expected below, so matching values can
    // come only from the arrangement.
    table.setGeometry(5, 7, 90, 60);
    table.show();
    // The table is a top-level window and placed in screen coordinates, while the child windows
    // are placed relative to the viewport. The viewport's corner on the screen converts between
    // the two.
    const QPoint origin = w.mdiArea()->viewport()->mapToGlobal(QPoint(0, 0));
    w.menuItem("mnuWindowArrange(2)")->trigger();
    // Whole-number division: a width of 1000 gives 333, so the second child starts at 333 and the
    // table, which takes the last share, at 666 from the left edge of the area.
    const int third = area.width() / 3;
    EXPECT_EQ(subs[1]->geometry().left(), third);
    EXPECT_EQ(table.frameGeometry().left(), origin.x() + 2 * third);
    EXPECT_EQ(table.frameGeometry().top(), origin.y());
    EXPECT_EQ(table.frameGeometry().height(), area.height());
    w.menuItem("mnuWindowArrange(1)")->trigger();
    const int thirdH = area.height() / 3;
    EXPECT_EQ(table.frameGeometry().top(), origin.y() + 2 * thirdH);
    EXPECT_EQ(table.frameGeometry().left(), origin.x());
    EXPECT_EQ(table.frameGeometry().width(), area.width());
    table.hide();
    w.hide();
}

TEST_F(FirstRunTest, TipOfTheDayShipsRealTips)
{
    QFile f(QDir(Globals().gResourceFolder).filePath("TIPOFDAY.TXT"));
    ASSERT_TRUE(f.open(QIODevice::ReadOnly)) << f.fileName().toStdString();
    // One tip to a line, ended by carriage return and line feed. Empty parts are dropped, so a
    // line break at the end of the file does not count as a tip.
    const QStringList tips = QString::fromLatin1(f.readAll()).split("\r\n", Qt::SkipEmptyParts);
    EXPECT_GE(tips.size(), 10);
    for (const QString& t : tips)
        EXPECT_GT(t.size(), 40) << t.toStdString();
}

// --- The program's command line -------------------------------------------------------------

#ifdef ORBALYX_EXE
TEST_F(FirstRunTest, HelpPrintsTheArgumentsWithoutADisplay)
{
    QProcess p;
    // A copy of this process's environment, changed for the child alone. With xcb asked for and no
    // display named, creating the application's windows would fail, so the help has to be printed
    // before that point.
    QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
    env.remove("DISPLAY");
    env.remove("WAYLAND_DISPLAY");
    env.insert("QT_QPA_PLATFORM", "xcb");   // a display would be needed for anything but --help
    p.setProcessEnvironment(env);
    p.start(QStringLiteral(ORBALYX_EXE), {"--help"});
    ASSERT_TRUE(p.waitForFinished(10000));
    // Tells a crash apart from an ordinary exit; the exit code means something only after a normal
    // one.
    EXPECT_EQ(p.exitStatus(), QProcess::NormalExit);
    EXPECT_EQ(p.exitCode(), 0);
    const QString out = QString::fromLocal8Bit(p.readAllStandardOutput());
    EXPECT_TRUE(out.contains("START=FM|AM|TV")) << out.toStdString();
    EXPECT_TRUE(out.contains("job file")) << out.toStdString();
}
#endif

TEST(CommandLineTest, ModesHelpAndUnknownStartValues)
{
    // One command line and what must come of it. An unknown START value leaves mode 0 and is
    // handed back as typed: "START=XM" gives mode 0 and unknown "START=XM". The last two rows show
    // that START= wins over the job file's extension whichever comes first.
    struct Case {
        QStringList args;
        int mode;
        bool help;
        QString unknown;
    };
    const Case cases[] = {
        {{"START=AM"}, 1, false, ""},
        {{"start=tv"}, 2, false, ""},
        {{"START=FM"}, 0, false, ""},
        {{"--help"}, 0, true, ""},
        {{"-h", "START=TV"}, 2, true, ""},
        {{"START=XM"}, 0, false, "START=XM"},
        {{"START="}, 0, false, "START="},
        // A job file opens in its own service's mode unless START= says otherwise.
        {{"/jobs/Omaha.tvj"}, 2, false, ""},
        {{"/jobs/Lincoln.AMJ"}, 1, false, ""},
        {{"START=FM", "/jobs/Omaha.tvj"}, 0, false, ""},
        {{"/jobs/Omaha.tvj", "START=AM"}, 1, false, ""},
    };
    for (const Case& c : cases) {
        const CommandLine cl = ParseCommandLine(c.args);
        EXPECT_EQ(cl.mode, c.mode) << c.args.join(' ').toStdString();
        EXPECT_EQ(cl.help, c.help) << c.args.join(' ').toStdString();
        EXPECT_EQ(cl.unknownStart, c.unknown) << c.args.join(' ').toStdString();
    }
    EXPECT_TRUE(CommandLineHelp().contains("START=FM|AM|TV"));
    for (const char* ext : {".fmj", ".amj", ".tvj"})
        EXPECT_TRUE(CommandLineHelp().contains(QLatin1String(ext))) << ext;
    // Just the end of the path is compared, so a parser that turns it into a full path passes as
    // well.
    EXPECT_TRUE(ParseCommandLine({"/jobs/Omaha.tvj"}).jobFile.endsWith("Omaha.tvj"));
}

TEST_F(FirstRunTest, DamagedJobDatabaseSaysSoInPlainWords)
{
    frmMain& w = Main(0);
    const QString folder = path("damaged");
    QDir().mkpath(folder);
    const QString db = folder + "/Broken.tdb";
    {
        // The block closes the file when it ends, so the bytes are on disk before the archiver
        // reads them.
        QFile f(db);
        ASSERT_TRUE(f.open(QIODevice::WriteOnly));
        f.write(QByteArray(4096, 'x'));   // not an SQLite file
    }
    const QString job = path("jobs/Broken.fmj");
    // The job file itself is a proper archive. The opening therefore gets past the unpacking and
    // fails on the database inside, which is the case meant here.
    Archiver().Pack(job, {db});
    const std::size_t logBefore = ErrorLog().size();
    w.RunItem("OpenJob", job);
    QStringList texts;
    for (const auto& a : boxes->asked())
        texts << a.text;
    // The path is escaped because its dots and other signs would be read as pattern characters.
    // The line break after it requires that the message goes on with something more than the
    // file's name, and the count requires that it is shown once.
    EXPECT_EQ(texts.filter(QRegularExpression("^Invalid or Damaged Jobfile!\r\n" + QRegularExpression::escape(job) + "\r\n"))
                  .size(),
              1)
        << texts.join(" | ").toStdString();
    for (const QString& t : texts) {
        // "not a database" is part of SQLite's own error text, which belongs in the log and not in
        // front of the user.
        EXPECT_FALSE(t.contains("not a database", Qt::CaseInsensitive)) << t.toStdString();
        EXPECT_FALSE(t.contains("Attempt to Continue?")) << t.toStdString();
    }
    // A failed opening must leave no job path behind, because the path is what marks a job as
    // open.
    EXPECT_TRUE(Globals().gJobDBPath.isEmpty());
    EXPECT_GT(ErrorLog().size(), logBefore);   // the reason is logged
}

TEST_F(FirstRunTest, RegistrationsReachTheBuiltWindowsAndTheAuditSeesWhatIsMissing)
{
    ResetStartupForTesting();
    RegisterEverything();
    for (const char* form : {"frmWhatIf", "frmLPFMGrid", "frmLabel", "frmAMAnt", "frmEditContour", "frmContourUserDef",
                             "frmOptionsContour", "frmCalcERP", "frmExportData", "frmPrint", "frmOptionsMap",
                             "frmOptionsFields", "frmOptionsColor", "frmOptionsAMContour", "frmOptionsDB",
                             "frmSrchBasicAM", "frmTest", "frmRngBear", "frmEditDatabase", "frmWGask",
                             "frmSkyWaveTest", "frmRMSReport", "frmFM_DU", "frmTV6Int", "frmNIFList"})
        EXPECT_TRUE(frmMain::FormRegistered(QString::fromLatin1(form))) << form;
    // Registration alone does not show that a window can be built, so one of them is really opened
    // and unloaded again.
    ASSERT_TRUE(frmMain::OpenRegisteredForm(QStringLiteral("frmAMAnt")));
    EXPECT_TRUE(frmMain::FormLoaded(QStringLiteral("frmAMAnt")));
    frmMain::UnloadRegisteredForm(QStringLiteral("frmAMAnt"));
    EXPECT_TRUE(StartupStepNames().contains("CurvesClientApp"));
    EXPECT_TRUE(StartupStepNames().contains("InitMinSeps"));
    EXPECT_NE(DrawingFiles(), nullptr);
    const QStringList unset = modHookAudit::UnsetHooks();
    EXPECT_TRUE(modHookAudit::ExpectedNames().contains("frmWhatIf"));
    for (const char* set : {"frmWhatIf", "frmLPFMGrid", "frmLabel", "frmTest", "DrawingFiles", "StartupStep.ClientApp",
                            "StartupStep.SeparationTables", "StartupStep.Splash"})
        EXPECT_FALSE(unset.contains(QString::fromLatin1(set))) << set;
    EXPECT_FALSE(unset.contains("frmNIFList"));   // the AM NIF list window
    // Every window the audit names is one that nothing registered.
    for (const QString& name : unset) {
        // Names such as "StartupStep.Splash" are not windows and cannot be looked up as forms, so
        // only those starting with "frm" are held against the registry.
        if (name.startsWith(QLatin1String("frm"))) {
            EXPECT_FALSE(frmMain::FormRegistered(name)) << name.toStdString();
        }
    }
    // These registrations are shared by the whole process. They are emptied here so that what was
    // registered above does not reach a later test.
    SettingsStore::SetDamagedFileHandler({});
    SetMainWindowFactory({});
    ResetStartupForTesting();
}

TEST_F(FirstRunTest, SplashCreditsAndAboutShowTheTitlePictureAndWholeText)
{
    // The picture carries the name in light text on the dark field.
    const QImage art = TitleArt::TitlePicture(QSize(400, 120), "Orbalyx", "1.2.3").toImage();
    // Counts every second pixel in both directions: 200 by 60, or 12000 samples, for a picture of
    // 400 by 120. More than 100 light ones is under one percent, enough to show that there is
    // lettering, while the dark field must still outweigh it.
    int light = 0, dark = 0;
    for (int y = 0; y < art.height(); y += 2)
        for (int x = 0; x < art.width(); x += 2)
            (qGray(art.pixel(x, y)) > 200 ? light : dark) += 1;
    EXPECT_GT(light, 100);
    EXPECT_GT(dark, light);

    // For labels of one line: the text's natural width must fit, with one pixel of slack for
    // rounding, and the height must hold a line of the font. The wrapped notices at the end need
    // another measure.
    auto fits = [](QLabel* l) {
        return l->sizeHint().width() <= l->width() + 1 && l->height() >= l->fontMetrics().height();
    };
    // The mark decides which face frmSplash shows, the plain start-up picture or the credits, so
    // it is set before each window is constructed.
    Globals().gHiddenMark = "S";
    {
        frmSplash splash;
        ASSERT_FALSE(splash.picture()->pixmap().isNull());
        EXPECT_EQ(splash.picture()->size(), splash.size());
        for (QLabel* l : {splash.Label1, splash.Label2[0], splash.Label2[1]}) {
            EXPECT_TRUE(fits(l)) << l->text().toStdString();
            // A white box behind the text would cover the picture, so no label may bring one.
            EXPECT_FALSE(l->styleSheet().contains("background: white")) << l->text().toStdString();
        }
        splash.Unload();
    }
    Globals().gHiddenMark = QString(QChar(0xA4));
    {
        frmSplash credits;
        for (int i = 0; i <= 7; ++i) {
            QLabel* l = credits.credits[static_cast<std::size_t>(i)];
            EXPECT_TRUE(fits(l)) << l->text().toStdString();   // "Mapping" among them
            EXPECT_FALSE(l->styleSheet().contains("background: white")) << l->text().toStdString();
        }
        credits.Unload();
    }
    frmAbout about(nullptr);   // not the program's one window: its close-once state stays untouched
    about.ShowAbout();
    auto* banner = about.findChild<QLabel*>("Image3");
    ASSERT_NE(banner, nullptr);
    EXPECT_FALSE(banner->pixmap().isNull());
    EXPECT_TRUE(fits(about.lblTitle)) << about.lblTitle->text().toStdString();
    EXPECT_TRUE(fits(about.lblVersion)) << about.lblVersion->text().toStdString();
    EXPECT_EQ(about.windowTitle(), "About Orbalyx");
    // The wrapped notices (the map data's attribution last) are shown whole.
    QLabel* notices = about.lblDisclaimer;
    EXPECT_TRUE(notices->text().contains("GeoNames"));
    // heightForWidth() gives the height the wrapped text needs at the label's actual width; a
    // smaller label would cut off the last lines. The next check keeps the label inside the
    // window, whose last row is height() - 1.
    EXPECT_GE(notices->height(), notices->heightForWidth(notices->width()));
    EXPECT_LE(notices->geometry().bottom(), about.height() - 1);
    about.Unload();
}
