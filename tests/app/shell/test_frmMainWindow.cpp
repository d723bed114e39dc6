// The full main window driven headless: toolbar per mode and its button states,
// command enabling, the dispatcher, dropped files, docking, the drawing pop-up,
// the busy timer and the small help windows.
#include "app/core/AppFolders.h"
#include "app/core/modErrorTrap.h"
#include "app/core/modGlobals.h"
#include "app/core/modSettings.h"
#include "app/core/windows/modUtilForm.h"
#include "app/draw/DrawHost.h"
#include "app/draw/DrawLayer.h"
#include "app/draw/windows/frmEditPolygon.h"
#include "app/draw/windows/frmPolyMgr.h"
#include "app/draw/modPolygonGroups.h"
#include "app/jobs/JobHooks.h"
#include "app/jobs/JobSchema.h"
#include "app/jobs/windows/frmProcessing.h"
#include "app/jobs/modAMStationFile.h"
#include "app/jobs/modDbState.h"
#include "app/jobs/modJobFile.h"
#include "app/shell/frmAbout.h"
#include "app/shell/frmError.h"
#include "app/shell/frmMain.h"
#include "tests/testmain/GoneTogether.h"
#include "tests/app/shell/FMJobFile.h"
#include "app/shell/frmSplash.h"
#include "app/shell/frmTip.h"
#include "app/shell/ShellUi.h"
#include "app/shell/frmTopoInfo.h"
#include "app/shell/modCommandStates.h"
#include <QPageLayout>
#include <QPrinter>
#include "app/shell/ShellToolWindows.h"
#include "app/core/modPrintState.h"
#include "app/shell/modIniSection.h"
#include "app/shell/modMainFrame.h"
#include "app/shell/modShellHooks.h"
#include "app/shell/modToolbar.h"
#include "platform/db/Database.h"
#include "platform/tools/Archiver.h"
#include "platform/tools/FileTools.h"
#include "platform/tools/ProgramIcon.h"
#include "platform/tools/SettingsStore.h"
#include "platform/ui/Dialogs.h"
#include "platform/ui/MsgBox.h"
#include "tests/app/shell/ProgramTestState.h"
#include "tests/testmain/WidgetTree.h"

#include <QAction>
#include <QCloseEvent>
#include <QPointer>
#include <QApplication>
#include <QCoreApplication>
#include <QCheckBox>
#include <QTimer>
#include <QDir>
#include <QLabel>
#include <QMenu>
#include <QMenuBar>
#include <QMdiArea>
#include <QMdiSubWindow>
#include <QElapsedTimer>
#include <QPlainTextEdit>
#include <QTemporaryDir>

#include <gtest/gtest.h>

#include <cstring>
#include <functional>
#include <map>
#include <optional>
#include <stdexcept>
#include <string>
#include <vector>

namespace {
const QStringList kFMLayout{"|",        "NewJob",      "OpenJob",     "CloseJob", "SaveJob",   "|",        "PgmMode",
                            "|",        "Print",       "|",           "Fill",     "Calls",     "Colors",   "Borders",
                            "AM",       "AutoScan",    "Contours",    "UndoMove", "RedoMove",  "|",        "SelFields",
                            "SearchDB", "GPS",         "|",           "SrchBasic", "|",        "Calc",     "|",
                            "SortAsc",  "SortDesc",    "|",           "MeasureMode", "CloseupMode", "DrawMode",
                            "LabelMode", "EditMode",   "|"};
}

class MainWindowTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        ASSERT_TRUE(root.isValid());
        // A shutdown run by an earlier test must not end this test's modal runner.
        run = programtest::StartProgramTest(QDir(root.path()), {"user", "work", "config", "res", "jobs"}, 14400, 0);
        modAMStationFile::ResetForTests();
        InstallShellHooks();
        frmMain::gMapMouseMode() = 0;
    }
    void TearDown() override
    {
        main.reset();
        ResetShellHooks();
        ResetProcessingTasks();
        programtest::EndProgramTest();
    }

    frmMain& Main(int mode = 0)
    {
        Globals().gProgramMode = mode;
        main = std::make_unique<frmMain>();
        main->initMainButtons();
        return *main;
    }
    QString path(const QString& rel) const { return QDir(root.path()).filePath(rel); }
    QStringList shown() const
    {
        QStringList t;
        for (const auto& a : boxes->asked())
            t << a.text;
        return t;
    }
    QString MakeJobFile(const QString& name) { return MakeFMJobFile(root.path(), name); }

    QTemporaryDir root;
    programtest::ProgramTestRun run;
    std::unique_ptr<SettingsStore>& store = run.store;
    std::shared_ptr<ScriptedMsgBoxService>& boxes = run.boxes;
    std::shared_ptr<ScriptedDialogService>& dialogs = run.dialogs;
    std::unique_ptr<frmMain> main;
};

// --- Toolbar -------------------------------------------------------------------------

TEST(ToolbarModelTest, EachModeHoldsItsButtonsAndSeparators)
{
    struct Case {
        int mode;
        QStringList missing;
        int menuItems;
    };
    const Case cases[] = {
        {0, {}, 5},
        {2, {"AutoScan", "GPS"}, 4},
        {1, {"Fill", "AM", "AutoScan", "GPS", "Calc", "SortAsc", "SortDesc"}, 0},
    };
    for (const Case& c : cases) {
        ToolbarModel t;
        t.Build(c.mode);
        QStringList expected = kFMLayout;
        for (const QString& k : c.missing)
            expected.removeOne(k);
        if (c.mode == 1)
            expected.removeAt(expected.indexOf("|", expected.indexOf("SrchBasic") + 2));   // the one after "Calc"
        EXPECT_EQ(t.Layout(), expected) << c.mode;
        EXPECT_TRUE(t.Find("MeasureMode")->pressed);
        if (c.menuItems) {
            EXPECT_EQ(static_cast<int>(t.Find("Calc")->menu.size()), c.menuItems);
        }
        ToolbarModel again;
        again.Build(c.mode);
        again.Build(c.mode);
        EXPECT_EQ(again.Layout(), t.Layout());
    }
    ToolbarModel fm;
    fm.Build(0);
    EXPECT_EQ(kFMLayout.count("|"), 10);
    EXPECT_EQ(fm.Find("Fill")->tag, "FillCircles");
    EXPECT_EQ(fm.Find("Fill")->tooltip, "Fill Circles");
    EXPECT_FALSE(fm.Find("Fill")->enabled);
    EXPECT_EQ(fm.Find("Colors")->tag, "ClearColor");
    EXPECT_EQ(fm.Find("AM")->image, "NoAM");
    EXPECT_FALSE(fm.Find("SortAsc")->visible);
    EXPECT_EQ(fm.Find("CloseJob")->image, "Close");
}

TEST(ToolbarModelTest, SetButtonStateFollowsItsRules)
{
    ToolbarModel t;
    t.Build(0);
    // "Skip" changes the enabled flag only; 1 never changes it.
    t.SetButtonState("Calls", "Skip", EnabTrue, 0);
    EXPECT_TRUE(t.Find("Calls")->enabled);
    EXPECT_EQ(t.Find("Calls")->tag, "Calls");
    t.SetButtonState("Calls", "noCalls", EnabKeep, 0);
    EXPECT_TRUE(t.Find("Calls")->enabled);
    // A state in other letter case matches no row.
    t.SetButtonState("Calls", "calls", EnabFalse, 0);
    EXPECT_FALSE(t.Find("Calls")->enabled);
    EXPECT_EQ(t.Find("Calls")->tag, "Calls");
    // The AM pair: "noAM" shows the AM stations, so the button offers "AM".
    for (int i = 0; i < 2; ++i) {
        const auto c = t.SetButtonState("AM", "noAM", EnabTrue, 0);
        ASSERT_TRUE(c.has_value());
        EXPECT_EQ(c->menuItem, "mnuAM");
        EXPECT_EQ(c->caption, "Hide &AM Stations");
    }
    EXPECT_EQ(t.Find("AM")->tag, "AM");
    EXPECT_EQ(t.Find("AM")->image, "NoAM");
    EXPECT_EQ(t.Find("AM")->tooltip, "Hide AM Stations");
    t.SetButtonState("PgmMode", "PgmMode", EnabKeep, 2);
    EXPECT_EQ(t.Find("PgmMode")->image, "TV");
    EXPECT_EQ(t.Find("PgmMode")->tooltip, "TV Mode");
    EXPECT_EQ(t.Find("PgmMode")->tag, "PgmMode");
    // A key the toolbar lacks changes nothing.
    EXPECT_FALSE(t.SetButtonState("MapGrid", "Map", EnabTrue, 0).has_value());
}

TEST_F(MainWindowTest, TogglesRewriteButtonAndMenuCaptionAndTheMenuSendsTheirKeys)
{
    QStringList sent;
    JobMap().mainToolbarButtonClick = [&](const QString& k) { sent << k; };
    Globals().gProgramMode = 0;
    main = std::make_unique<frmMain>();
    frmMain& w = *main;
    // Before the first build the AM item's caption matches neither text.
    EXPECT_EQ(w.menuItem("mnuAM")->text(), "Show All &AM Stations");
    w.menuItem("mnuAM")->trigger();
    EXPECT_TRUE(sent.isEmpty());
    w.initMainButtons();   // the build shows the AM stations ("noAM")
    EXPECT_EQ(w.menuItem("mnuAM")->text(), "Hide &AM Stations");
    EXPECT_EQ(w.toolAction("AM")->data().toString(), "AM");
    w.menuItem("mnuAM")->trigger();   // "Hide &AM Stations" sends "AM"
    EXPECT_EQ(w.menuItem("mnuAM")->text(), "Show &AM Stations");
    w.menuItem("mnuAM")->trigger();   // "Show &AM Stations" sends "noAM"
    EXPECT_EQ(sent, (QStringList{"AM", "noAM"}));
    // The toolbar button too: each click sends the key its tag held, not the
    // one the toggle has just put in its place.
    w.Toolbar1_ButtonClick("AM");
    w.Toolbar1_ButtonClick("AM");
    EXPECT_EQ(sent, (QStringList{"AM", "noAM", "AM", "noAM"}));
    w.RunItem("noCalls");
    EXPECT_EQ(w.menuItem("mnuCalls")->text(), "Show Call&signs");
    w.menuItem("mnuCalls")->trigger();
    EXPECT_EQ(sent.last(), "Calls");

    // In AM mode there is no "Fill" button: the circles caption stays.
    frmMain& am = Main(1);
    const QString before = am.menuItem("mnuCircles")->text();
    am.RunItem("FillCircles");
    EXPECT_EQ(am.menuItem("mnuCircles")->text(), before);
    EXPECT_EQ(am.toolAction("Fill"), nullptr);
}

TEST_F(MainWindowTest, ClickToolbarPressesAndRunsOnlyButtonsOfThisMode)
{
    QStringList ran;
    frmMain::ReplaceCommandForTests("MeasureMode", [&](const QString&) { ran << "MeasureMode"; });
    frmMain::RegisterCommand("Fill", commandrules::kAnyState, [&](const QString&) { ran << "Fill"; });
    frmMain& w = Main(1);
    w.ClickToolbar("DrawMode");
    EXPECT_TRUE(w.toolbar().Find("DrawMode")->pressed);
    EXPECT_FALSE(w.toolbar().Find("MeasureMode")->pressed);
    w.ClickToolbar("MeasureMode");
    w.ClickToolbar("Fill");   // not on the AM toolbar
    EXPECT_EQ(ran, QStringList{"MeasureMode"});
    EXPECT_TRUE(w.toolAction("MeasureMode")->isChecked());
    // The calculator menu sends its item's key, the face its tag.
    frmMain& fm = Main(0);
    QStringList keys;
    frmMain::ReplaceCommandForTests("TRou", [&](const QString&) { keys << "TRou"; });
    frmMain::ReplaceCommandForTests("Calc", [&](const QString&) { keys << "Calc"; });
    fm.toolAction("Calc")->menu()->actions().at(3)->trigger();
    fm.toolAction("Calc")->trigger();
    EXPECT_EQ(keys, (QStringList{"TRou", "Calc"}));
}

// One table, one handler and one rule per key: a key the table holds already,
// the main window's own or one registered before, is refused by its name; a
// key only a subsystem registers runs under the rule it came with, and a
// handler standing in for a key of the main window's own under that key's.
TEST_F(MainWindowTest, AKeyHasOneHandlerAndOneRule)
{
    frmMain& w = Main(0);
    ASSERT_TRUE(Globals().gJobDBPath.isEmpty());
    QStringList ran;
    const auto record = [&ran](const char* key) {
        return [&ran, key](const QString&) { ran << QString::fromLatin1(key); };
    };
    for (const char* key : {"SaveJob", "RecenterMap", "PgmMode"})
        frmMain::ReplaceCommandForTests(key, record(key));
    frmMain::RegisterCommand("FieldImport", commandrules::kAnyState, record("FieldImport"));
    frmMain::RegisterCommand("FieldSelect", CommandRule{CommandState::JobOpen, CommandView::Any, kAllModes}, record("FieldSelect"));
    for (const char* key : {"SaveJob", "FieldImport"}) {
        try {
            frmMain::RegisterCommand(key, commandrules::kAnyState, record("again"));
            ADD_FAILURE() << key << " registered twice";
        } catch (const std::logic_error& e) {
            EXPECT_NE(std::string(e.what()).find(std::string("\"") + key + "\""), std::string::npos) << e.what();
        }
    }
    EXPECT_THROW(frmMain::ReplaceCommandForTests("NoSuchKey", record("none")), std::logic_error);
    EXPECT_TRUE(frmMain::CommandRegistered("SaveJob"));
    ASSERT_TRUE(frmMain::CommandRuleOf("SaveJob"));
    EXPECT_EQ(frmMain::CommandRuleOf("SaveJob")->state, CommandState::JobOpen);
    ASSERT_TRUE(frmMain::CommandRuleOf("FieldSelect"));
    EXPECT_EQ(frmMain::CommandRuleOf("FieldSelect")->state, CommandState::JobOpen);
    // No job open: saving, recentring and the field selection wait for a
    // job; the mode switch and the subsystem's key of any state run.
    for (const char* key : {"SaveJob", "RecenterMap", "PgmMode", "FieldImport", "FieldSelect"})
        w.RunItem(key);
    EXPECT_EQ(ran.join(QLatin1Char(',')).toStdString(), "PgmMode,FieldImport");
    EXPECT_TRUE(frmMain::CommandKeys().contains(QStringLiteral("FieldImport")));
    EXPECT_EQ(frmMain::CommandKeys().count(QStringLiteral("SaveJob")), 1);
    // Cleared, the table is the main window's own again.
    frmMain::ClearCommands();
    EXPECT_FALSE(frmMain::CommandRegistered("SaveJob"));
    EXPECT_TRUE(frmMain::CommandRuleOf("SaveJob"));
    EXPECT_FALSE(frmMain::CommandKeys().contains(QStringLiteral("FieldImport")));
}

TEST_F(MainWindowTest, DoubleClickTogglesTopAndBottomAndDropsDockByRegion)
{
    frmMain& w = Main(0);
    EXPECT_EQ(w.toolbarAlign(), 1);
    w.Toolbar1_DblClick();
    EXPECT_EQ(w.toolbarAlign(), 2);
    w.Toolbar1_DblClick();
    EXPECT_EQ(w.toolbarAlign(), 1);
    w.SetToolbarAlign(3);
    w.Toolbar1_DblClick();
    EXPECT_EQ(w.toolbarAlign(), 3);

    struct Case {
        long x, y;
        int align;
    };
    // Frame 9000 x 6000 twips: thresholds 3000/6000 across and 2000/4000 down.
    const Case cases[] = {{4500, 1000, 1}, {1000, 3000, 3}, {8000, 3000, 4}, {4500, 5000, 0},
                          {1000, 1000, -1}, {4500, 3000, -1}, {3000, 1000, -1}, {4500, 2000, -1}};
    for (const Case& c : cases)
        EXPECT_EQ(modMainFrame::DockAlignForDrop(9000, 6000, c.x, c.y), c.align) << c.x << "," << c.y;
}

TEST_F(MainWindowTest, CustomisedToolbarIsSavedUnderItsKeyAndEachBuildAppliesIt)
{
    frmMain& w = Main(0);
    w.CustomizeToolbar({"OpenJob", "SaveJob", "PgmMode"});
    const QString saved = Settings().GetSetting("Orbalyx", "ToolBar1", "ToolBar1", QString());
    EXPECT_TRUE(saved.startsWith("|,OpenJob,SaveJob,|,PgmMode,|,|,")) << saved.toStdString();
    EXPECT_FALSE(saved.contains("NewJob"));
    const QString hidden = Settings().GetSetting("Orbalyx", "ToolBar1", "Hidden", QString());
    EXPECT_TRUE(hidden.startsWith("NewJob,CloseJob,Print,Fill,")) << hidden.toStdString();
    EXPECT_FALSE(hidden.contains("SortAsc"));
    ASSERT_NE(w.toolAction("NewJob"), nullptr);
    EXPECT_FALSE(w.toolAction("NewJob")->isVisible());
    EXPECT_TRUE(w.toolAction("OpenJob")->isVisible());
    EXPECT_FALSE(w.toolAction("SortAsc")->isVisible());

    // Restoring the stored text on a full toolbar hides what the user left
    // out; the sort buttons stay hidden whatever the text says.
    ToolbarModel model;
    model.Build(0);
    model.RestoreLayout(saved + ",SortAsc");
    EXPECT_FALSE(model.Find("NewJob")->visible);
    EXPECT_TRUE(model.Find("SaveJob")->visible);
    EXPECT_FALSE(model.Find("SortAsc")->visible);
    EXPECT_EQ(model.Layout(), kFMLayout);   // separators and order stay

    // A rebuild of the mode's toolbar (a mode switch) keeps the user's choice.
    w.initMainButtons();
    EXPECT_FALSE(w.toolAction("NewJob")->isVisible());
    EXPECT_TRUE(w.toolAction("SaveJob")->isVisible());
}

TEST(ToolbarLayoutText, StoredLayoutsApplyToTheButtonsOfEachMode)
{
    struct Case {
        const char* what;
        int mode;
        QString text;
        std::optional<QString> hidden;
        QStringList hiddenAfter;   // of the buttons the user may hide
    };
    // As an AM toolbar with "Print" hidden saved it.
    const QString amText = "|,NewJob,OpenJob,CloseJob,SaveJob,|,PgmMode,|,|,Calls,Colors,Borders,Contours,UndoMove,"
                           "RedoMove,|,SelFields,SearchDB,|,SrchBasic,|,|,MeasureMode,CloseupMode,DrawMode,LabelMode,"
                           "EditMode,|";
    const Case cases[] = {
        {"nothing stored", 0, "", std::nullopt, {}},
        {"hidden list names FM buttons, built in TV", 2, "|,OpenJob", QString("Print,GPS,Fill"), {"Print", "Fill"}},
        {"a key of no toolbar in the list", 1, "|", QString("Bogus,Contours"), {"Contours"}},
        {"hidden list empty: all shown, even what the text leaves out", 0, "|,NewJob", QString(""), {}},
        // Written before the hidden list was kept: a mode's own buttons left
        // out may come from another mode's toolbar, so they stay.
        {"text only, from AM, built in FM", 0, amText, std::nullopt, {"Print"}},
        {"text only, naming one button, built in TV", 2, " ,|,,NewJob", std::nullopt,
         {"OpenJob", "CloseJob", "SaveJob", "PgmMode", "Print", "Calls", "Colors", "Borders", "Contours",
          "UndoMove", "RedoMove", "SelFields", "SearchDB", "SrchBasic", "MeasureMode", "CloseupMode", "DrawMode",
          "LabelMode", "EditMode"}},
    };
    for (const Case& c : cases) {
        ToolbarModel m;
        m.Build(c.mode);
        m.RestoreLayout(c.text, c.hidden);
        QStringList hiddenAfter;
        for (const ToolButtonModel& b : m.Buttons())
            if (b.kind != ToolButtonModel::Kind::Separator && !ToolbarModel::IsAlwaysHidden(b.key) && !b.visible)
                hiddenAfter << b.key;
        EXPECT_EQ(hiddenAfter.join(','), c.hiddenAfter.join(',')) << c.what;
        EXPECT_FALSE(m.Find("SortAsc") && m.Find("SortAsc")->visible) << c.what;
    }

    // Saving in AM keeps what was hidden in FM of the buttons AM lacks, and
    // drops what the user shows again.
    ToolbarModel am;
    am.Build(1);
    am.ShowOnly([&] {
        QStringList keys;
        for (const ToolButtonModel& b : am.Buttons())
            if (!b.key.isEmpty() && b.key != "Calls")
                keys << b.key;
        return keys;
    }());
    EXPECT_EQ(am.SaveHidden("GPS,Print,Fill"), "Calls,GPS,Fill");
}

TEST_F(MainWindowTest, StationTablePopupItemsCarryTheirCaptions)
{
    frmMain& w = Main(0);
    const std::pair<const char*, const char*> items[] = {{"mnuPUGridAddNew", "Add New Station..."},
                                                          {"mnuPUGridDeleteEdited", "Delete Edited Record"},
                                                          {"mnuPUGridAddToContourList", "Add to Contour List"},
                                                          {"mnuPUGridAddToPropQueue", "Add to Path Loss Queue"},
                                                          {"mnuPUGridAddToTV6", "Add to TV6 Analysis"},
                                                          {"mnuPUGridAddToFMDU", "Add to FM DU Analysis"}};
    for (const auto& [name, caption] : items) {
        ASSERT_NE(w.menuItem(name), nullptr) << name;
        EXPECT_EQ(w.menuItem(name)->text(), caption) << name;
    }
}

// The menu bar and the two pop-up menus as the window builds them: order,
// names, captions, shortcuts, states and wiring, held against the copy kept
// beside this test (the run's own folder named by a placeholder).
TEST_F(MainWindowTest, MenusStayAsBuilt)
{
    frmMain& w = Main(0);
    QString tree;
    for (const QAction* top : w.menuBar()->actions()) {
        tree += testutil::widgettree_detail::ActionLine(top) + QLatin1Char('\n');
        if (top->menu())
            tree += testutil::MenuTree(top->menu(), 1);
    }
    for (const char* popup : {"mnuPUGrid", "mnuPUDraw"}) {
        ASSERT_NE(w.menu(QString::fromLatin1(popup)), nullptr) << popup;
        tree += testutil::MenuTree(w.menu(QString::fromLatin1(popup)));
    }
    tree.replace(root.path(), QStringLiteral("<folder>"));
    EXPECT_EQ(tree.toStdString(),
              testutil::Golden(QStringLiteral(ORBALYX_TEST_DIR "/golden/frmMainMenus.txt"), tree).toStdString());
}

// --- Command enabling -------------------------------------------------------------------

namespace {
std::map<QString, bool> Enabled(const CommandStates& s)
{
    std::map<QString, bool> m;
    for (const auto& [k, v] : s.buttons)
        m["btn:" + k] = v;
    for (const auto& i : s.items)
        m[(i.prop == MenuItemState::Enabled ? "E:" : "V:") + i.item] = i.value;
    return m;
}
}  // namespace

// Each station table is the one form with its kind after the name (the FM,
// AM, tower and augmentation tables); a name that only begins alike is not.
TEST(CommandStatesTest, EveryStationTableIsTheStationTableForm)
{
    EnableFacts f;
    f.jobOpen = true;
    f.jobMapVisible = true;
    struct Case {
        const char* name;
        bool shown;
    } cases[] = {{"FrmDispGridOnly", true},  {"FrmDispGridOnly0", true}, {"FrmDispGridOnly3", true},
                 {"FrmDispGridOnlyX", false}, {"FrmDispGrid", false},    {"frmDispData", false}};
    for (const Case& c : cases) {
        f.activeForm = QString::fromLatin1(c.name);
        EXPECT_EQ(DeriveConditions(f).jobViewShown, c.shown) << c.name;
    }
}

// The windows whose activation takes the states again; a key or a tool
// palette coming forward leaves them.
TEST(CommandStatesTest, OnlyTheWindowsTheStatesReadTakeThemOnActivation)
{
    struct Case {
        const char* name;
        bool takes;
    } cases[] = {{"FrmDispGridOnly0", true}, {"frmDispJobControl", true}, {"frmDispJobMap", true},
                 {"frmContour", true},       {"frmDispZoom", true},       {"frmDispData", true},
                 {"frmTVDispData", true},    {"frmEditDatabase", true},   {"frmKeyCoverage", false},
                 {"frmDrawing", false},      {"frmPolyMgr", false},       {"", false}};
    for (const Case& c : cases)
        EXPECT_EQ(ActivationTakesStates(QString::fromLatin1(c.name)), c.takes) << c.name;
}

TEST(CommandStatesTest, JobViewFollowsTheMapAndItsStationTable)
{
    EnableFacts f;
    f.activeForm = "frmDispGridOnly";
    f.jobOpen = true;
    struct Case {
        bool mapVisible, mapMin, tableMin, shown;
    };
    for (const Case& c : {Case{true, false, false, true}, Case{true, true, false, true}, Case{true, true, true, false},
                          Case{false, false, false, false}}) {
        f.jobMapVisible = c.mapVisible;
        f.jobMapMinimized = c.mapMin;
        f.stationTableMinimized = c.tableMin;
        EXPECT_EQ(DeriveConditions(f).jobViewShown, c.shown);
        EXPECT_EQ(Enabled(ComputeCommandStates(f))["btn:CloseJob"], c.shown);
        // The toolbar's save follows File > Save.
        EXPECT_EQ(Enabled(ComputeCommandStates(f))["btn:SaveJob"], c.shown);
        EXPECT_EQ(Enabled(ComputeCommandStates(f))["E:mnuFileSaveJob"], c.shown);
    }
}

TEST(CommandStatesTest, NoWindowDisablesEveryJobCommand)
{
    EnableFacts f;
    auto m = Enabled(ComputeCommandStates(f));
    for (const char* k : {"btn:CloseJob", "btn:SaveJob", "btn:DrawMode", "btn:Contours", "E:mnuFileSaveJob", "E:mnuFileSaveAs",
                          "E:mnuFileRefresh", "E:mnuFileCloseJob", "E:mnuEditJobSettings", "E:mnuDisplayWhatIf",
                          "E:mnuToolsPolygonManager", "E:mnuMapOptions", "E:mnuEditMarkers"})
        EXPECT_FALSE(m[k]) << k;
    EXPECT_TRUE(m["E:mnuToolsFieldSetVal"]);
    EXPECT_TRUE(m["E:mnuToolsFieldImport"]);
    EXPECT_TRUE(m["E:mnuToolsOptionsGPS"]);   // the receiver works without a job
    f.localDbOpen = true;
    f.jobOpen = true;
    m = Enabled(ComputeCommandStates(f));
    EXPECT_TRUE(m["E:mnuEditMarkers"]);
    EXPECT_TRUE(m["E:mnuToolsPolygonManager"]);
    EXPECT_FALSE(m["E:mnuFileSaveJob"]);
}

TEST(CommandStatesTest, UndoRedoCloseUpLowPowerClassAndModeRules)
{
    EnableFacts f;
    f.activeForm = "frmDispJobMap";
    f.jobMapVisible = true;
    struct Q {
        int count, current;
        bool undo, redo;
    };
    for (const Q& q : {Q{3, 1, false, true}, Q{3, 3, true, false}, Q{0, 0, false, false}, Q{2, 2, true, false}}) {
        f.rdqCount = q.count;
        f.rdqCurrent = q.current;
        auto m = Enabled(ComputeCommandStates(f));
        EXPECT_EQ(m["btn:UndoMove"], q.undo);
        EXPECT_EQ(m["E:mnuDisplayRedoMove"], q.redo);
    }
    f.closeupLoadedVisible = true;
    f.caller = "frmDispZoom|Map";
    auto m = Enabled(ComputeCommandStates(f));
    EXPECT_FALSE(m["E:mnuInvertMap"]);
    EXPECT_TRUE(m["V:mnuPUViewZoomMapToClpBd"]);
    EXPECT_TRUE(m["btn:DrawMode"]);
    f.caller.clear();
    f.jobClass = "L1";
    m = Enabled(ComputeCommandStates(f));
    EXPECT_FALSE(m["V:mnuAutoScanContour"]);
    EXPECT_TRUE(m["E:mnuAutoScan"]);
    f.mode = 2;
    m = Enabled(ComputeCommandStates(f));
    EXPECT_TRUE(m["V:mnuAutoScan"]);
    EXPECT_FALSE(m["E:mnuAutoScan"]);
    f.mode = 1;
    const CommandStates s = ComputeCommandStates(f);
    for (const auto& [k, v] : s.buttons)
        EXPECT_TRUE(k != "Fill" && k != "AM" && k != "AutoScan") << k.toStdString();
    m = Enabled(s);
    EXPECT_FALSE(m["V:mnuManagePropagation"]);
    EXPECT_FALSE(m["V:mnuAutoScan"]);
    // The grid's contour-list command follows its caller even without job view.
    EnableFacts g;
    g.caller = "frmDispJobMap:AMinFMContour|Grid";
    EXPECT_TRUE(Enabled(ComputeCommandStates(g))["E:mnuPUGridAddToContourList"]);
}

// Windows that serve one service only are off in the modes they do not
// serve; the contour options have a TV layout and stay on in TV mode.
TEST(CommandStatesTest, EachModeGetsOnlyTheWindowsThatServeIt)
{
    EnableFacts f;
    f.activeForm = "frmDispJobMap";
    f.jobMapVisible = true;
    f.jobOpen = true;
    struct Case {
        int mode;
        bool whatIf, masterDb, contourOptions;
    } cases[] = {{0, true, true, true}, {2, false, false, true}, {1, true, true, true}};
    for (const Case& c : cases) {
        f.mode = c.mode;
        auto m = Enabled(ComputeCommandStates(f));
        EXPECT_EQ(m["E:mnuDisplayWhatIf"], c.whatIf) << c.mode;
        EXPECT_EQ(m["E:mnuPUGridWhatIf"], c.whatIf) << c.mode;
        EXPECT_EQ(m["E:mnuEditMasterdb"], c.masterDb) << c.mode;
        EXPECT_EQ(m["E:mnuToolsOptionsContours"], c.contourOptions) << c.mode;
    }
}

// Print Setup prints nothing: it keeps the printer and orientation for the
// Print dialog and says so.
TEST(PrintSetup, KeepsThePrinterAndOrientationAndSaysSo)
{
    modPrintState::ResetForTests();
    struct Case {
        QPageLayout::Orientation orientation;
        bool landscape;
        const char* text;
    } cases[] = {{QPageLayout::Landscape, true, "Kept for printing: PDF File, landscape."},
                 {QPageLayout::Portrait, false, "Kept for printing: PDF File, portrait."}};
    for (const Case& c : cases) {
        QPrinter printer;
        printer.setOutputFormat(QPrinter::PdfFormat);
        printer.setPageOrientation(c.orientation);
        const QString told = shelltools::KeepPrintSetup(printer);
        EXPECT_TRUE(told.startsWith(QString::fromLatin1(c.text))) << told.toStdString();
        EXPECT_TRUE(told.contains("Nothing was printed"));
        EXPECT_EQ(modPrintState::Print().currentPrinter, "PDF File");
        EXPECT_EQ(modPrintState::Print().gPrintLandscape, c.landscape);
    }
    modPrintState::ResetForTests();
}

// The job's commands follow the window the user is back in: a child window
// closed (the station details) or a station table activated takes the states
// again, without a click on the map's title bar.
TEST_F(MainWindowTest, JobCommandsComeBackWhenTheUserIsBackInAJobWindow)
{
    frmMain& w = Main(0);
    w.resize(900, 700);
    w.show();
    Globals().gJobDBPath = path("jobs/job.tdb");
    JobMap().isVisible = [] { return true; };
    JobMap().isMinimized = [] { return false; };
    auto named = [](const char* name) {
        auto* x = new QWidget;
        x->setObjectName(QString::fromLatin1(name));
        return x;
    };
    QMdiSubWindow* map = w.mdiArea()->addSubWindow(named("frmDispJobMap"));
    map->show();
    auto jobCommands = [&w] {
        return w.menuItem("mnuPUGridAddToContourList")->isEnabled() && w.menuItem("mnuPUGridAddToPropQueue")->isEnabled() &&
               w.toolAction("CloseJob")->isEnabled() && w.toolAction("Contours")->isEnabled();
    };
    // Events as the program's own loop runs them, deferred deletes included.
    auto settle = [] {
        for (int i = 0; i < 5; ++i) {
            QCoreApplication::processEvents();
            QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
        }
    };
    struct Case {
        const char* how;
        std::function<void(QMdiSubWindow*)> away;   // the details window goes
    } cases[] = {
        {"closed", [](QMdiSubWindow* sub) { sub->close(); }},
        // As the results window does on its close: its form hides, its frame goes later.
        {"hidden, frame deleted later",
         [](QMdiSubWindow* sub) {
             sub->widget()->hide();
             sub->deleteLater();
         }},
    };
    for (const Case& c : cases) {
        w.mdiArea()->setActiveSubWindow(map);
        settle();
        w.My_Buttons();
        ASSERT_TRUE(jobCommands()) << c.how;
        QMdiSubWindow* details = w.mdiArea()->addSubWindow(named("frmDispData"));
        details->setAttribute(Qt::WA_DeleteOnClose);
        details->show();
        w.mdiArea()->setActiveSubWindow(details);
        settle();
        EXPECT_FALSE(jobCommands()) << c.how;   // the search results are what is active
        c.away(details);
        settle();
        EXPECT_TRUE(jobCommands()) << c.how;
    }

    // A station table outside the area: its activation takes the states again.
    QWidget table(&w, Qt::Tool);
    table.setObjectName(QStringLiteral("FrmDispGridOnly"));
    table.resize(300, 200);
    QMdiSubWindow* details = w.mdiArea()->addSubWindow(named("frmDispData"));
    details->show();
    w.mdiArea()->setActiveSubWindow(details);
    settle();
    ASSERT_FALSE(jobCommands());
    table.show();
    table.activateWindow();
    QElapsedTimer waited;
    waited.start();
    while (!(QApplication::activeWindow() == &table && jobCommands()) && waited.elapsed() < 5000)
        QCoreApplication::processEvents(QEventLoop::AllEvents, 20);
    EXPECT_TRUE(QApplication::activeWindow() == &table && jobCommands())
        << "active: " << (QApplication::activeWindow() ? QApplication::activeWindow()->objectName().toStdString() : "none");
    JobMap() = JobMapHooks{};
}

TEST_F(MainWindowTest, WithNoJobOpenTheWindowDisablesJobCommands)
{
    frmMain& w = Main(0);
    w.My_Buttons();
    for (const char* item : {"mnuFileSaveJob", "mnuFileSaveAs", "mnuFileCloseJob", "mnuFileRefresh", "mnuDisplayWhatIf"})
        EXPECT_FALSE(w.menuItem(item)->isEnabled()) << item;
    for (const char* key : {"CloseJob", "Contours", "DrawMode", "UndoMove"})
        EXPECT_FALSE(w.toolAction(key)->isEnabled()) << key;
    EXPECT_TRUE(w.toolAction("OpenJob")->isEnabled());
    EXPECT_TRUE(w.toolAction("PgmMode")->isEnabled());
    // Markers follow the unpacked local database, not the packed file.
    Globals().gLocalDBPath = path("LocalFMData.fmd");
    w.My_Buttons();
    EXPECT_FALSE(w.menuItem("mnuEditMarkers")->isEnabled());
    Globals().gLocalWorkDBPath = path("work/local.fdb");
    w.My_Buttons();
    EXPECT_TRUE(w.menuItem("mnuEditMarkers")->isEnabled());
}

// --- The dispatcher ---------------------------------------------------------------------

TEST_F(MainWindowTest, WhileBusyEveryKeyIsRefused)
{
    int runs = 0;
    frmMain& w = Main(0);
    for (const char* key : {"OpenJob", "Bye", "SaveJob", "PgmMode", "Contours", "Coverage", "Print"})
        frmMain::ReplaceCommandForTests(key, [&](const QString&) { ++runs; });
    Globals().gBusy = true;
    for (const char* key : {"OpenJob", "Bye", "SaveJob", "PgmMode", "Contours", "Coverage", "Print", "SearchDB"})
        w.RunItem(key);
    w.mnuFileMRU_Click(1);
    EXPECT_EQ(runs, 0);
    EXPECT_FALSE(Globals().gShuttingDown);
    EXPECT_EQ(Globals().gProgramMode, 0);
    EXPECT_TRUE(shown().isEmpty());
}

TEST_F(MainWindowTest, UnknownKeysDoNothingAndRefusalsShowTheirTexts)
{
    frmMain& w = Main(0);
    w.RunItem("openjob");
    w.RunItem("NoSuchCommand");
    EXPECT_TRUE(shown().isEmpty());
    EXPECT_TRUE(dialogs->asked().empty());

    w.RunItem("Contours");   // FM job without antenna data
    ASSERT_EQ(shown().size(), 1);
    EXPECT_EQ(shown()[0], "This Vandrik Job does not support Contours.");
    EXPECT_EQ(boxes->asked()[0].title, "Job Error");
    EXPECT_EQ(boxes->asked()[0].buttons, vbOKOnly + vbCritical);

    for (int mode : {1, 2}) {
        frmMain& other = Main(mode);
        DbState().gJobHasAntennaData = true;
        other.RunItem("Coverage");
        EXPECT_EQ(shown().last(), "This Vandrik Job does not support Coverage.");
    }
    // A window whose subsystem is not built answers that it is not available.
    frmMain& fm = Main(0);
    fm.RunItem("EditMarkers");
    EXPECT_EQ(shown().last(), "The marker editor is not part of this program.");
}

TEST_F(MainWindowTest, OpenJobRunsInTheRunnerAndClosingAChangedJobCanBeCancelled)
{
    frmMain& w = Main(0);
    const QString job = MakeJobFile("Alpha");
    w.RunItem("OpenJob", job);
    EXPECT_TRUE(shown().isEmpty()) << shown().join(" | ").toStdString();
    EXPECT_EQ(Globals().gJobFilePath, job);
    EXPECT_TRUE(Globals().gJobDBPath.endsWith("/Alpha.tdb"));
    EXPECT_FALSE(frmProcessing::IsLoaded());
    EXPECT_TRUE(Globals().gProcessingTask.isEmpty());

    // The job changed: opening another asks, and Cancel keeps the first one.
    SetJobChanged();
    const QString second = MakeJobFile("Beta");
    boxes->QueueAnswer(vbCancel);
    w.RunItem("OpenJob", second);
    ASSERT_FALSE(shown().isEmpty());
    EXPECT_EQ(shown().last(), "Save changes to Alpha?");
    EXPECT_EQ(Globals().gJobFilePath, job);
    // "PgmMode" does nothing while a job is open.
    w.RunItem("PgmMode");
    EXPECT_EQ(Globals().gProgramMode, 0);
    // No drops the changes and opens the second job.
    boxes->QueueAnswer(vbNo);
    w.RunItem("OpenJob", second);
    EXPECT_EQ(Globals().gJobFilePath, second);
    // A cancelled open dialog leaves the open job open, changed and unasked.
    SetJobChanged();
    const std::size_t asked = boxes->asked().size();
    dialogs->QueueCancel();
    w.RunItem("OpenJob");
    EXPECT_EQ(dialogs->asked().back().title, "Open Job DataBase");
    EXPECT_EQ(dialogs->asked().back().filter, "JobFile (*.fmj)|*.fmj");
    EXPECT_EQ(Globals().gJobFilePath, second);
    EXPECT_TRUE(Globals().gJobDBPath.endsWith("/Beta.tdb"));
    EXPECT_EQ(boxes->asked().size(), asked) << shown().join(" | ").toStdString();
    EXPECT_TRUE(modJobFile::JobHasUnsavedChanges());
    // A picked file closes the open job first, with its question.
    dialogs->Queue(job);
    boxes->QueueAnswer(vbNo);
    w.RunItem("OpenJob");
    EXPECT_EQ(shown().last(), "Save changes to Beta?");
    EXPECT_EQ(Globals().gJobFilePath, job);
    EXPECT_TRUE(Globals().gJobDBPath.endsWith("/Alpha.tdb"));
}

TEST_F(MainWindowTest, DroppedFilesOpenJobsOrSayTheyAreNotValid)
{
    frmMain& w = Main(0);
    QStringList databases;
    frmMain::ReplaceCommandForTests("SearchDB", [&](const QString& p) { databases << p; });
    w.DropFiles({path("x.tvj"), path("y.tvd")});
    EXPECT_EQ(shown(), (QStringList{"x.tvj is not a valid Job or Database.", "y.tvd is not a valid Job or Database."}));
    EXPECT_EQ(boxes->asked()[0].buttons, vbOKOnly + vbInformation);

    const QString job = MakeJobFile("Gamma");
    w.DropFiles({job});
    EXPECT_EQ(Globals().gJobFilePath, job);
    // With a job open a dropped job is ignored; a database still switches the mode.
    const QString other = MakeJobFile("Delta");
    w.DropFiles({other});
    EXPECT_EQ(Globals().gJobFilePath, job);
    w.DropFiles({path("night.AMD")});
    EXPECT_EQ(databases, QStringList{path("night.AMD")});
}

TEST_F(MainWindowTest, MainWindowReopensAtItsSavedPosition)
{
    modUtilForm::SaveScrnPosn("frmMain", 600, 900, 9000, 6000);
    {
        frmMain& w = Main(0);
        EXPECT_EQ(w.geometry(), QRect(60, 40, 600, 400));
    }
    modUtilForm::SaveScrnPosn("frmMain", 300, 450, -1, -1);
    frmMain& w = Main(0);
    EXPECT_EQ(w.geometry().topLeft(), QPoint(30, 20));
    EXPECT_EQ(w.geometry().size(), QSize(ShellUi::PxX(15360), ShellUi::PxY(10080)));
}

TEST_F(MainWindowTest, BusyTimerWaitsForTheRunnerToEnd)
{
    frmMain& w = Main(0);
    Globals().gBusy = true;
    bool heldDuringRun = false;
    RegisterProcessingTask("Probe", [&](frmProcessing& r) {
        r.ZlibTool1_Progress(99);
        w.Timer1_Timer();   // the runner is still up: the flag stays
        heldDuringRun = Globals().gBusy;
    });
    Globals().gProcessingTask = "Probe";
    frmProcessing runner;
    runner.RunModal();
    EXPECT_TRUE(heldDuringRun);
    w.Timer1->start();
    w.Timer1_Timer();
    EXPECT_FALSE(Globals().gBusy);
    EXPECT_FALSE(w.Timer1->isActive());
}

// --- Drawing pop-up -----------------------------------------------------------------------

TEST_F(MainWindowTest, LineEditsFromThePopupMarkTheJobChanged)
{
    frmMain& w = Main(0);
    auto lines = std::make_shared<ArrowCollection>();
    for (const char* k : {"1", "2"}) {
        auto a = std::make_shared<clsArrow>();
        a->SetKey(k);
        a->SetYStartLat(40);
        a->SetYEndLat(41);
        a->SetXStartLon(75);
        a->SetXEndLon(76);
        lines->Add(a, k);
    }
    gUserLines() = lines;
    gJobKeyCounter() = 10;
    auto edit = std::make_shared<ArrowCollection>();
    auto copy = std::make_shared<clsArrow>(*lines->Item("1"));
    copy->SetYEndLat(42);   // moved during the edit
    edit->Add(copy, "1");
    gEditLines() = edit;

    w.mnuPUDrawChangeToCurrent_Click();
    EXPECT_TRUE(JobFiles().gJobChanged);
    EXPECT_EQ(gEditLines(), nullptr);
    ASSERT_EQ(gUserLines()->Count(), 2);
    EXPECT_EQ(gUserLines()->KeyAt(1), "2");
    EXPECT_DOUBLE_EQ(gUserLines()->Item(2)->YEndLat(), 42.0);
    EXPECT_NE(gUserLines()->KeyAt(2), "1");

    JobFiles().gJobChanged = false;
    gEditLines() = std::make_shared<ArrowCollection>();
    gEditLines()->Add(std::make_shared<clsArrow>(*gUserLines()->Item(1)), gUserLines()->KeyAt(1));
    w.mnuPUDrawDelete_Click();
    EXPECT_TRUE(JobFiles().gJobChanged);
    EXPECT_EQ(gUserLines()->Count(), 1);

    // Show All Lines touches no data the job keeps: no mark.
    JobFiles().gJobChanged = false;
    gUserLines()->Item(1)->SetVisible(false);
    w.mnuPUDrawShowAll_Click();
    EXPECT_TRUE(gUserLines()->Item(1)->Visible());
    EXPECT_FALSE(JobFiles().gJobChanged);
}

// --- Launchers, ini reader and help windows -------------------------------------------------

TEST(MainFrameRules, AutoScanWindowFollowsChannelAndClass)
{
    EXPECT_EQ(modMainFrame::AutoScanWindowFor(220, "A"), "frmAutoScanContour");
    EXPECT_EQ(modMainFrame::AutoScanWindowFor(221, "A"), "frmAutoScan");
    EXPECT_EQ(modMainFrame::AutoScanWindowFor(280, "DX"), "frmAutoScanContourTranslator");
    EXPECT_EQ(modMainFrame::AutoScanWindowFor(201, "DX"), "frmAutoScanContourTranslator");
}

TEST_F(MainWindowTest, IniSectionReaderFindsKeysAfterTheHeader)
{
    const QString ini = path("t.ini");
    FileTools::WriteFileAtomic(ini, "key=outside\r\n[Main]\r\n  Name = value with blanks \r\nEmpty=\r\n[Other]\r\nLater=x\r\n");
    struct Case {
        QString section, key, value;
    };
    const Case cases[] = {{"Main", "Name", " value with blanks "}, {"[Main]", " Name ", " value with blanks "},
                          {"Main", "Empty", ""},                      {"Main", "Later", "x"},
                          {"main", "Name", ""},                       {"Main", "key", ""},
                          {"Missing", "Later", ""}};
    for (const Case& c : cases) {
        QString section = c.section;
        EXPECT_EQ(modIniSection::GetParm(ini, section, c.key), c.value) << c.section.toStdString() << "/" << c.key.toStdString();
    }
    QString s = "Main";
    EXPECT_EQ(modIniSection::GetParm(path("none.ini"), s, "Name"), QString());
    QString b = "[x";
    modIniSection::MakeBlockName(b);
    EXPECT_EQ(b, "[x]");
}

TEST_F(MainWindowTest, TipWindowShowsOnlyWhenAskedOrSetAndReadsEveryLine)
{
    FileTools::WriteFileAtomic(path("res/TIPOFDAY.TXT"), "first\r\n\r\nthird\rfourth\n");
    {
        frmTip tip;
        EXPECT_FALSE(tip.Form_Load());   // setting absent: no tip at start-up
    }
    Globals().gCallingForm = "frmMain";
    {
        frmTip tip;
        ASSERT_TRUE(tip.Form_Load());
        EXPECT_EQ(tip.TipList, (QStringList{"first", "", "third", "fourth"}));
        EXPECT_FALSE(tip.chkLoadTipsAtStartup->isChecked());
        tip.chkLoadTipsAtStartup->click();
        EXPECT_EQ(store->GetSetting(Globals().AppTitle, "Settings", "Show Tips at Startup"), "1");
        for (int i = 0; i < 20; ++i) {
            tip.DoNextTip();
            EXPECT_GE(tip.CurrentTipIndex, 1);
            EXPECT_LE(tip.CurrentTipIndex, 4);
        }
    }
    Globals().gCallingForm.clear();
    frmTip tip;
    EXPECT_TRUE(tip.Form_Load());   // ticked: shows at start-up
    QFile::remove(path("res/TIPOFDAY.TXT"));
    frmTip none;
    EXPECT_FALSE(none.Form_Load());
}

TEST_F(MainWindowTest, AboutClosesOnceThenOnlyHidesAndTheDispatcherUnloadsIt)
{
    frmMain& w = Main(0);
    frmAbout& about = frmAbout::Instance();
    about.ShowAbout();
    EXPECT_TRUE(about.loaded());
    EXPECT_EQ(about.windowTitle(), "About Orbalyx");
    about.timeout();
    EXPECT_FALSE(about.loaded());
    EXPECT_TRUE(about.AboutClosedOnce());
    about.ShowAbout();
    about.timeout();
    EXPECT_TRUE(about.loaded());   // the second close only hides
    EXPECT_FALSE(about.isVisible());
    w.RunItem("NoSuchCommand");
    EXPECT_FALSE(about.loaded());
}

TEST_F(MainWindowTest, ErrorWindowAndTopoInformation)
{
    frmError e;
    e.show();
    e.AddText("first");
    EXPECT_EQ(e.Text(), "\r\n\r\nfirst");
    e.AddText("");
    EXPECT_EQ(e.Text(), "");
    e.resize(10, 10);
    EXPECT_GE(ShellUi::TwipsX(e.width()), 2500);

    frmTopoInfo t;
    EXPECT_EQ(t.windowTitle(), "Topographic Map File Information");
    EXPECT_TRUE(t.lblInfo->text().startsWith("MAP2-Files contain 2,000,000:1 scale National Atlas Series Maps."));
    EXPECT_TRUE(t.lblQuadLayout->isHidden());
    t.optHelp_Click(4);
    EXPECT_TRUE(t.lblInfo->isHidden());
    EXPECT_FALSE(t.lblQuadLayout->isHidden());
    t.optHelp_Click(3);
    EXPECT_FALSE(t.lblInfo->isHidden());
    EXPECT_TRUE(t.lblQuadLayout->isHidden());
    EXPECT_EQ(frmTopoInfo::QuadName(0, 0), "A1");
    EXPECT_EQ(frmTopoInfo::QuadName(7, 7), "H8");
    EXPECT_EQ(frmTopoInfo::OffsetText(7.5), "07'-30\"");
    EXPECT_EQ(frmTopoInfo::InfoText(2).size(), 13);
}

// --- Acceptance: the job life cycle through the window ----------------------------------------

TEST_F(MainWindowTest, ChangedJobSavedOnCloseReopensWithLabelsLinesPolygonsAndContours)
{
    // The contour engine is not part of the program yet: a store of named
    // record lists stands in for it, registered as the engine will be.
    std::vector<std::pair<QString, QStringList>> groups;
    QString current;
    ContourGroupStore cs;
    cs.clear = [&] { groups.clear(); };
    cs.readFile = [&](const QString& p, const QString& n) { groups.emplace_back(n, FileTools::FileToArray(p)); };
    cs.addEmptyGroup = [&](const QString& n) { groups.emplace_back(n, QStringList()); };
    cs.groupNames = [&] {
        QStringList n;
        for (auto& g : groups)
            n << g.first;
        return n;
    };
    cs.writeGroup = [&](const QString& n, const QString& p) {
        for (auto& g : groups)
            if (g.first == n)
                FileTools::WriteFileAtomic(p, g.second.join('\n').toUtf8());
    };
    cs.currentGroup = [&] { return current; };
    cs.selectGroup = [&](const QString& n) { current = n; };
    SetContourGroupStore(0, cs);

    frmMain& w = Main(0);
    const QString job = MakeJobFile("Alpha");
    w.RunItem("OpenJob", job);
    ASSERT_TRUE(Globals().gJobDBPath.endsWith("/Alpha.tdb"));
    ASSERT_EQ(gPolyGroups().Count(), 2);   // "Group 1" and "Deleted"

    auto label = std::make_shared<clsMapLabel>();
    label->SetKey(QStringLiteral("k1"));
    label->SetText(QStringLiteral("Tower site"));
    label->SetXLon(75.5);
    gMapLabels().Add(label, "k1");
    auto line = std::make_shared<clsArrow>();
    line->SetKey("k2");
    line->SetYStartLat(40);
    line->SetYEndLat(41);
    gUserLines()->Add(line, "k2");
    auto poly = std::make_shared<Polygon>();
    poly->Name = VariantValue(std::string("Zone A"));
    poly->SetZeroLat(40);
    poly->SetZeroLon(75);
    poly->AddPoint(0, 0);
    poly->AddPoint(10, 0);
    poly->AddPoint(10, 10);
    modPolygon::AddPolygonSite(poly, "Study Area");
    groups.insert(groups.begin(), {"KAAA 60 dBu", {"r1", "r2"}});
    ASSERT_TRUE(JobFiles().gJobChanged);   // the polygon marked the job

    // Closing asks; Yes saves to the job's own file, with no Save As dialog.
    boxes->QueueAnswer(vbYes);
    w.RunItem("CloseJob");
    EXPECT_EQ(shown().value(0), "Save changes to Alpha?");
    EXPECT_TRUE(shown().contains("Job Saved."));
    EXPECT_TRUE(dialogs->asked().empty());
    EXPECT_TRUE(Globals().gJobDBPath.isEmpty());

    w.RunItem("OpenJob", job);
    ASSERT_TRUE(Globals().gJobDBPath.endsWith("/Alpha.tdb"));
    ASSERT_EQ(gMapLabels().Count(), 1);
    EXPECT_EQ(gMapLabels().Item(1)->Text(), "Tower site");
    ASSERT_TRUE(gUserLines());
    ASSERT_EQ(gUserLines()->Count(), 1);
    EXPECT_DOUBLE_EQ(gUserLines()->Item(1)->YEndLat(), 41.0);
    auto study = modPolygon::FindPolyGroup("Study Area");
    ASSERT_TRUE(study);
    ASSERT_EQ(study->Polygons.size(), 1u);
    EXPECT_EQ(study->Polygons[0]->Name.toText(), "Zone A");
    ASSERT_GE(groups.size(), 2u);
    EXPECT_EQ(groups[1].first, "KAAA 60 dBu");   // after Group_1.ctr in name order
    EXPECT_EQ(groups[1].second, (QStringList{"r1", "r2"}));
    EXPECT_FALSE(JobFiles().gJobChanged);
}

// A KML placemark whose name no polygon file can hold is taken with its name
// cut and the cut told; the job then saves and reopens with every polygon.
// A polygon whose text the save cannot write fails the save by name, and the
// job file on disk stays byte for byte what it was.
TEST_F(MainWindowTest, APolygonTextTooLongIsCutAtImportAndFailsASaveWithoutTouchingTheFile)
{
    frmMain& w = Main(0);
    const QString job = MakeJobFile("Kans");
    w.RunItem("OpenJob", job);
    ASSERT_TRUE(Globals().gJobDBPath.endsWith("/Kans.tdb"));
    DrawHost().mapCentre = [] { return std::optional<GeoPlace>(GeoPlace::Nad83(38.4, -96.2)); };

    // Eight placemarks near Emporia, the third with a 200,000-character name.
    QString kml = "<?xml version=\"1.0\"?><kml xmlns=\"http://www.opengis.net/kml/2.2\"><Document>";
    const QString longName(200000, QLatin1Char('Q'));
    for (int i = 0; i < 8; ++i) {
        const double lon = -96.3 + 0.05 * i, lat = 38.35 + 0.01 * i;
        kml += QString("<Placemark><name>%1</name><Polygon><outerBoundaryIs><LinearRing><coordinates>"
                       "%2,%3,0 %4,%3,0 %4,%5,0 %2,%3,0</coordinates></LinearRing></outerBoundaryIs></Polygon>"
                       "</Placemark>")
                   .arg(i == 2 ? longName : QString("Zone %1").arg(i))
                   .arg(lon, 0, 'f', 3)
                   .arg(lat, 0, 'f', 3)
                   .arg(lon + 0.03, 0, 'f', 3)
                   .arg(lat + 0.02, 0, 'f', 3);
    }
    kml += "</Document></kml>";
    const QString kmlPath = path("zones.kml");
    FileTools::WriteFileAtomic(kmlPath, kml.toUtf8());

    auto* manager = new frmPolyMgr;
    ASSERT_TRUE(manager->Form_Load(true));
    dialogs->Queue(kmlPath);
    manager->cmdAddNew_Click();
    auto user = modPolygon::FindPolyGroup("User");
    ASSERT_TRUE(user);
    ASSERT_EQ(user->Polygons.size(), 8u);
    EXPECT_EQ(QString::fromStdString(user->Polygons[2]->Name.toText()).size(), 32767);
    EXPECT_TRUE(shown().join("\n").contains("200000 characters long")) << shown().join("\n").toStdString();
    EXPECT_TRUE(shown().join("\n").contains("at most 32767")) << shown().join("\n").toStdString();

    boxes->QueueAnswer(vbOK);   // "Replace ...?"
    w.RunItem("SaveJob");
    EXPECT_TRUE(shown().contains("Job Saved.")) << shown().join("\n").toStdString();
    const QByteArray saved = FileTools::ReadFile(job);

    // A description pasted into the polygon's details that no record holds.
    auto* details = new frmEditPolygon;
    details->Update(user->Polygons[5]);
    details->tbxDes->setPlainText(QString(40000, QLatin1Char('d')));
    details->cmdApply_Click();
    details->close();
    const auto before = boxes->asked().size();
    boxes->QueueAnswer(vbOK);
    w.RunItem("SaveJob");
    QStringList after;
    for (auto i = before; i < boxes->asked().size(); ++i)
        after << boxes->asked()[i].text;
    const QString failure = after.filter("Save Failed!").value(0);
    EXPECT_TRUE(failure.contains(QStringLiteral("\"\u2068User\u2069\""))) << after.join("\n").toStdString();
    EXPECT_TRUE(failure.contains(QStringLiteral("polygon 6 \"\u2068Zone 5\u2069\": its description is 40000 characters long")))
        << failure.toStdString();
    EXPECT_FALSE(after.contains("Job Saved."));
    EXPECT_FALSE(after.join("\n").contains("Attempt to Continue?"));
    EXPECT_EQ(FileTools::ReadFile(job), saved);
    manager->close();

    ASSERT_EQ(modJobFile::CloseJob(true), 1);
    w.RunItem("OpenJob", job);
    user = modPolygon::FindPolyGroup("User");
    ASSERT_TRUE(user);
    ASSERT_EQ(user->Polygons.size(), 8u);
    EXPECT_EQ(QString::fromStdString(user->Polygons[2]->Name.toText()), longName.left(32767));
    EXPECT_EQ(QString::fromStdString(user->Polygons[7]->Name.toText()), "Zone 7");
    EXPECT_TRUE(QString::fromStdString(user->Polygons[5]->Description.toText()).isEmpty());
    ResetDrawHost();
}

TEST_F(MainWindowTest, ClosingTheMainWindowAsksAboutTheJobThenCleansTheCache)
{
    int cleans = 0;
    SetCacheCleaner([&] { ++cleans; });
    frmMain& w = Main(0);
    w.RunItem("OpenJob", MakeJobFile("Echo"));
    SetJobChanged();
    boxes->QueueAnswer(vbCancel);
    EXPECT_FALSE(w.MDIForm_QueryUnload());
    EXPECT_FALSE(Globals().gJobDBPath.isEmpty());
    EXPECT_EQ(cleans, 0);
    boxes->QueueAnswer(vbNo);
    EXPECT_TRUE(w.MDIForm_QueryUnload());
    EXPECT_TRUE(Globals().gJobDBPath.isEmpty());
    EXPECT_EQ(cleans, 1);
    EXPECT_FALSE(frmProcessing::IsLoaded());
}

TEST_F(MainWindowTest, SplashFaceFollowsTheMarkAndHandsOverToTheTip)
{
    int tips = 0;
    frmSplash::SetAfterSplash([&] { ++tips; });
    Globals().gHiddenMark = "S";
    {
        frmSplash splash;
        EXPECT_FALSE(splash.CreditsMode());
        EXPECT_TRUE(splash.Timer1->isActive());
        EXPECT_EQ(splash.Timer1->interval(), 5000);
        EXPECT_TRUE(splash.Label1->text().startsWith("Version "));
        splash.Unload();
        EXPECT_EQ(tips, 1);
    }
    // Closed from outside while shown (the window manager, the program's
    // end): it goes, once, and the tip follows as after its own timer.
    {
        frmSplash splash;
        splash.show();
        QCoreApplication::processEvents();
        EXPECT_TRUE(splash.close());
        EXPECT_FALSE(splash.isVisible());
        EXPECT_FALSE(splash.Timer1->isActive());
        EXPECT_EQ(tips, 2);
        splash.Unload();
        EXPECT_EQ(tips, 2);
    }
    Globals().gHiddenMark = QString(QChar(0xA4));
    {
        frmSplash credits;
        EXPECT_TRUE(credits.CreditsMode());
        EXPECT_FALSE(credits.Timer1->isActive());   // the credits never close by themselves
        EXPECT_EQ(credits.credits[0]->text(), "The Orbalyx Team:");
        credits.Unload();
        EXPECT_EQ(tips, 2);
    }
    // With the runner up, the splash brings it forward and no tip opens.
    Globals().gHiddenMark = "S";
    RegisterProcessingTask("Splash", [&](frmProcessing&) {
        frmSplash splash;
        splash.Unload();
    });
    Globals().gProcessingTask = "Splash";
    frmProcessing::Shared().RunModal();
    EXPECT_EQ(tips, 2);
    frmSplash::SetAfterSplash({});
}

TEST_F(MainWindowTest, AMStationCommandsReadTheDefaultFileAndRefuseASecondEditor)
{
    frmMain& w = Main(1);
    modAMStationFile::SetAMstaActive(true);
    w.RunItem("WhatIf");
    w.mnuPUGridAddNew_Click();
    EXPECT_EQ(shown(), (QStringList{"AM Editor is already active.", "AM Editor is already active."}));
    modAMStationFile::SetAMstaActive(false);

    // The default station file is read without a dialog when it exists.
    AmFacility_Type fac;
    AmAntSys_Type sta;
    sta.aug_count = AmVariant::FromInt16(0);
    sta.tower_count = AmVariant::FromInt16(0);
    FileTools::WriteFileAtomic(path("res/Default.amsd"), modAMStationFile::EncodeStation(fac, sta, {}, {}, "x"));
    w.mnuPUGridAddNew_Click();
    EXPECT_TRUE(dialogs->asked().empty());
    EXPECT_EQ(shown().size(), 2);
    // Outside AM mode the command does nothing at all.
    frmMain& fm = Main(0);
    QFile::remove(path("res/Default.amsd"));
    fm.mnuPUGridAddNew_Click();
    EXPECT_TRUE(dialogs->asked().empty());
}

TEST_F(MainWindowTest, LabelCommandsOpenTheLabelToolWithTheirCallerAndPutItBack)
{
    frmMain& w = Main(0);
    QString seenCaller;
    FormEntry probe;
    bool loaded = false;
    probe.open = [&](FormShow) {
        seenCaller = Globals().gCallingForm;
        loaded = true;
    };
    probe.isLoaded = [&] { return loaded; };
    probe.unload = [&] { loaded = false; };
    frmMain::RegisterForm("frmLabel", probe);
    Globals().gCallingForm = "frmDispJobMap";
    w.menuItem("mnuEditLabels")->trigger();
    EXPECT_EQ(seenCaller, "EditLabel");
    EXPECT_EQ(Globals().gCallingForm, "frmDispJobMap");
    // Measure mode unloads the label tool.
    w.RunItem("MeasureMode");
    EXPECT_FALSE(loaded);
    w.RunItem("LabelMode");
    EXPECT_TRUE(loaded);
    EXPECT_EQ(frmMain::gMapMouseMode(), 1);
    Globals().gBusy = true;
    loaded = false;
    w.menuItem("mnuPULabel")->trigger();
    EXPECT_FALSE(loaded);
}

// The windows carry the program's own icon (not the platform's default, Qt's
// logo on MDI children): the main window, an MDI child and a dialog of its own.
TEST_F(MainWindowTest, WindowsCarryTheProgramsIcon)
{
    const QIcon before = QApplication::windowIcon();
    QApplication::setWindowIcon(QIcon());
    const QIcon shipped = ProgramIcon();
    ASSERT_FALSE(shipped.isNull());
    // The shipped renderings of the mark: the field's night blue at the
    // centre top, the corner transparent (its rounded edge).
    const QImage image = shipped.pixmap(QSize(128, 128)).toImage();
    ASSERT_EQ(image.size(), QSize(128, 128));
    EXPECT_EQ(image.pixelColor(20, 8).name(), QStringLiteral("#10204a"));
    EXPECT_EQ(image.pixelColor(0, 0).alpha(), 0);
    EXPECT_FALSE(shipped.pixmap(QSize(48, 48)).isNull());

    ASSERT_TRUE(InstallProgramIcon());
    frmMain& w = Main(0);
    auto* child = new QWidget;
    child->setWindowTitle(QStringLiteral("Child"));
    QMdiSubWindow* sub = w.mdiArea()->addSubWindow(child);
    frmAbout about(&w);
    for (const QWidget* win : {static_cast<const QWidget*>(&w), static_cast<const QWidget*>(sub),
                               static_cast<const QWidget*>(child), static_cast<const QWidget*>(&about)}) {
        EXPECT_FALSE(win->windowIcon().isNull()) << win->metaObject()->className();
        EXPECT_EQ(win->windowIcon().cacheKey(), QApplication::windowIcon().cacheKey())
            << win->metaObject()->className();
    }
    // Once: an icon already set stays.
    const qint64 key = QApplication::windowIcon().cacheKey();
    EXPECT_TRUE(InstallProgramIcon());
    EXPECT_EQ(QApplication::windowIcon().cacheKey(), key);
    QApplication::setWindowIcon(before);
}

// --- Windows that close together -------------------------------------------------


// The main window's sweeps of every window (the one of the mode button with
// no job open and the one of its cycle, which the shutdown runs, and those of
// a job's open and a job's close) meet an editor whose companions go with it:
// whichever of them is closed first, the sweep closes the rest of the
// program's windows without a look at one gone, and none is left open.
TEST_F(MainWindowTest, TheWindowSweepsCloseWindowsThatGoTogetherWithoutALookAtOnesGone)
{
    frmMain& w = Main(ModeAM);
    w.show();
    const struct {
        const char* road;
        std::function<void()> sweep;
    } roads[] = {
        {"the mode button", [&] { w.pgmModeButton()->trigger(); }},
        {"a job's open", [] { JobWindows().unloadForOpen(); }},
        {"a job's close", [] { JobWindows().unloadVisible(); }},
    };
    for (const auto& r : roads) {
        SCOPED_TRACE(r.road);
        std::vector<QPointer<QWidget>> editor;
        for (const char* title : {"Create an AM Station:", "Tower Table", "Tower Map", "Pattern", "Augmentations"}) {
            auto* c = new testmain::GoesWithOthers(&w, editor);
            c->setWindowTitle(QString::fromLatin1(title));
            c->show();
        }
        QPointer<QWidget> other = new QWidget(&w, Qt::Tool);
        other->show();
        QCoreApplication::processEvents();
        r.sweep();
        for (const QPointer<QWidget>& c : editor)
            EXPECT_FALSE(c && c->isVisible()) << c->windowTitle().toStdString() << " left open";
        EXPECT_FALSE(other && other->isVisible()) << "a window beside the editor left open";
        for (const QPointer<QWidget>& c : editor)
            delete c.data();
        delete other.data();
    }
}

// Every item of the Manage and Tools menus, their submenus' too, has its
// access key, none taken twice in one menu: many of them could be reached
// only with the mouse.
TEST_F(MainWindowTest, ManageAndToolsItemsHaveTheirOwnAccessKeys)
{
    frmMain& w = Main(0);
    const std::function<void(const QMenu*)> walk = [&](const QMenu* menu) {
        std::map<QChar, QString> taken;
        for (const QAction* a : menu->actions()) {
            if (a->isSeparator() || !a->isVisible())
                continue;
            QString text = a->text();
            text.replace(QLatin1String("&&"), QString());
            const qsizetype amp = text.indexOf(QLatin1Char('&'));
            EXPECT_TRUE(amp >= 0 && amp + 1 < text.size())
                << menu->objectName().toStdString() << ": \"" << a->text().toStdString() << "\" has no access key";
            if (amp >= 0 && amp + 1 < text.size()) {
                const QChar key = text.at(amp + 1).toLower();
                EXPECT_FALSE(taken.count(key)) << menu->objectName().toStdString() << ": \"" << a->text().toStdString()
                                               << "\" and \"" << taken[key].toStdString() << "\" share a key";
                taken[key] = a->text();
            }
            if (a->menu())
                walk(a->menu());
        }
    };
    for (const char* name : {"mnuManage", "mnuTools"}) {
        SCOPED_TRACE(name);
        const QMenu* m = w.menu(QString::fromLatin1(name));
        ASSERT_NE(m, nullptr);
        walk(m);
    }
}
