#include "app/core/AppFolders.h"
#include "tests/testmain/SystemWords.h"
#include "app/core/modErrorTrap.h"
#include "app/core/windows/modUtilForm.h"
#include "platform/tools/FileTools.h"
#include "platform/tools/XmlStore.h"
#include "platform/ui/MsgBox.h"
#include "tests/testmain/FailingCalls.h"
#include "tests/testmain/DiskFaults.h"
#include "tests/testmain/KilledWriter.h"
#include "tests/testmain/SmallDisk.h"

#include <QApplication>
#include <QCheckBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QFontMetrics>
#include <QPushButton>
#include <QRadioButton>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QMdiArea>
#include <QMdiSubWindow>
#include <QScreen>
#include <QStyle>
#include <QTabBar>
#include <QTabWidget>
#include <QTemporaryDir>
#include <QVBoxLayout>
#include <QWidget>

#include <gtest/gtest.h>

#include <cmath>
#include <csignal>
#include <optional>
#include <sys/resource.h>

namespace {

class UtilFormTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        ASSERT_TRUE(dir.isValid());
        AppFolders::SetUserFolderOverride(dir.path().toStdString());
        modUtilForm::ResetForTests();
        modErrorTrap::ResetForTests();
        modErrorTrap::SetEndProgramHook([](int) {});
    }
    void TearDown() override
    {
        modUtilForm::ResetForTests();
        modErrorTrap::ResetForTests();
        AppFolders::ResetOverrides();
    }

    QTemporaryDir dir;
    std::shared_ptr<ScriptedMsgBoxService> boxes = std::make_shared<ScriptedMsgBoxService>();
    ScopedMsgBoxService scope{boxes};
};

}  // namespace

TEST_F(UtilFormTest, DefaultPositionIsThreeQuartersOfTheScreenCentred)
{
    modUtilForm::SetScreenSizeTwipsOverride(19200, 14400);  // 1280 x 960 pixels at 15 twips per pixel
    long top = 0, left = 0, width = 0, height = 0;
    modUtilForm::GetScrnPosn("frmMain", top, left, width, height);
    EXPECT_EQ(width, 14400);
    EXPECT_EQ(height, 10800);
    EXPECT_EQ(left, 2400);  // one eighth of the screen width
    EXPECT_EQ(top, 1800);
    EXPECT_TRUE(boxes->asked().empty());
}

TEST_F(UtilFormTest, PositionsRoundTripInLeftTopWidthHeightOrder)
{
    struct Case {
        const char* form;
        long top, left, width, height;
    };
    const Case cases[] = {
        {"frmMain", 300, 120, 9000, 6000},
        {"frmAbout", 450, 900, -1, -1},  // a window that keeps its design size
        {"frm Dialog 2", 0, 0, 15, 15},
    };
    for (const auto& c : cases)
        modUtilForm::SaveScrnPosn(c.form, c.top, c.left, c.width, c.height);
    for (const auto& c : cases) {
        long top = 7, left = 7, width = 7, height = 7;
        modUtilForm::GetScrnPosn(c.form, top, left, width, height);
        EXPECT_EQ(top, c.top) << c.form;
        EXPECT_EQ(left, c.left) << c.form;
        EXPECT_EQ(width, c.width) << c.form;
        EXPECT_EQ(height, c.height) << c.form;
    }
    XmlStore store(dir.filePath("FormPosn.xml"));
    EXPECT_EQ(store.GetValue("Data/frmMain/L-T-W-H"), QStringLiteral("120,300,9000,6000"));
    EXPECT_EQ(store.GetValue("Data/frmAbout/L-T-W-H"), QStringLiteral("900,450,-1,-1"));
}

TEST_F(UtilFormTest, StoredValuesAreTrimmedAndRounded)
{
    XmlStore store;
    store.SetValue("Data/frmX/L-T-W-H", " 100 , 200.6,3000.4 ,4000 ");
    store.Save(dir.filePath("FormPosn.xml"));
    long top = 0, left = 0, width = 0, height = 0;
    modUtilForm::GetScrnPosn("frmX", top, left, width, height);
    EXPECT_EQ(left, 100);
    EXPECT_EQ(top, 201);
    EXPECT_EQ(width, 3000);
    EXPECT_EQ(height, 4000);
}

TEST_F(UtilFormTest, APlaceWithAFieldThatIsNoNumberIsNotTaken)
{
    // A hand-edited file: a field with units after its number, or none, is no place of the
    // window's (it was taken for the number it begins with, "120px" as 120): the window opens
    // where it opens with nothing stored, and nothing is said.
    modUtilForm::SetScreenSizeTwipsOverride(19200, 14400);
    struct Case {
        const char* stored;
        std::vector<long> ltwh;
    };
    const std::vector<long> unplaced{2400, 1800, 14400, 10800};
    const Case cases[] = {
        {"120px,80 twips,abc,-1", unplaced}, {"12abc,80,900,700", unplaced}, {"120,2OOO,900,700", unplaced},
        {"120,80,900,0x10", unplaced},       {"120,80,1e-400,700", unplaced}, {"120,80,,700", unplaced},
        {"+95, \t95,900,700", {95, 95, 900, 700}},
    };
    for (const Case& c : cases) {
        XmlStore store;
        store.SetValue("Data/frmX/L-T-W-H", c.stored);
        store.Save(dir.filePath("FormPosn.xml"));
        long top = 5, left = 5, width = 5, height = 5;
        modUtilForm::GetScrnPosn("frmX", top, left, width, height);
        EXPECT_EQ(std::vector<long>({left, top, width, height}), c.ltwh) << c.stored;
    }
    EXPECT_TRUE(boxes->asked().empty());
}

TEST_F(UtilFormTest, MalformedValueGoesToTheTrapAndKeepsTheOutputs)
{
    XmlStore store;
    store.SetValue("Data/frmX/L-T-W-H", "10,abc,30");
    store.Save(dir.filePath("FormPosn.xml"));
    boxes->QueueAnswer(vbYes);
    long top = 1, left = 2, width = 3, height = 4;
    modUtilForm::GetScrnPosn("frmX", top, left, width, height);
    EXPECT_EQ(std::vector<long>({top, left, width, height}), std::vector<long>({1, 2, 3, 4}));
    ASSERT_EQ(boxes->asked().size(), 1u);
    EXPECT_TRUE(boxes->asked()[0].text.contains("modUtilForm:GetScrnPosn:"));
}

TEST_F(UtilFormTest, CorruptPositionFileIsNotOverwritten)
{
    QFile f(dir.filePath("FormPosn.xml"));
    ASSERT_TRUE(f.open(QIODevice::WriteOnly));
    f.write("<not xml");
    f.close();
    boxes->QueueAnswer(vbYes);
    modUtilForm::SaveScrnPosn("frmMain", 1, 2, 3, 4);
    EXPECT_EQ(boxes->asked().size(), 1u);
    ASSERT_TRUE(f.open(QIODevice::ReadOnly));
    EXPECT_EQ(f.readAll(), QByteArray("<not xml"));
}

TEST_F(UtilFormTest, FormListLoadUnloadAndLookup)
{
    struct Step {
        const char* name;
        const char* action;
        std::vector<std::string> after;
    };
    const Step steps[] = {
        {"frmMain", "load", {"frmMain"}},
        {"frmProcessing", "Load", {"frmMain", "frmProcessing"}},
        {"frmMain", "LOAD", {"frmMain", "frmProcessing", "frmMain"}},
        {"frmMain", "UnLoad", {"frmProcessing", "frmMain"}},  // first equal entry
        {"frmMissing", "unload", {"frmProcessing", "frmMain"}},
        {"frmOther", "show", {"frmProcessing", "frmMain"}},  // other actions do nothing
    };
    for (const auto& s : steps) {
        modUtilForm::UpdateFormList(s.name, s.action);
        EXPECT_EQ(modUtilForm::FormList(), s.after) << s.name << " " << s.action;
    }
    EXPECT_TRUE(modUtilForm::IsFormLoaded("frmProcessing"));
    EXPECT_FALSE(modUtilForm::IsFormLoaded("frmprocessing"));  // case-sensitive
    EXPECT_FALSE(modUtilForm::IsFormLoaded("frmOther"));
}

TEST_F(UtilFormTest, LiveWindowCountsAsLoaded)
{
    EXPECT_FALSE(modUtilForm::IsFormLoaded("frmDispJobMap"));
    {
        QWidget w;
        w.setObjectName("frmDispJobMap");
        EXPECT_TRUE(modUtilForm::IsFormLoaded("frmDispJobMap"));
        EXPECT_TRUE(modUtilForm::IsFormLoaded(&w));
        QWidget child(&w);
        child.setObjectName("cmdOK");
        EXPECT_FALSE(modUtilForm::IsFormLoaded("cmdOK"));  // a control, not a window
    }
    EXPECT_FALSE(modUtilForm::IsFormLoaded("frmDispJobMap"));
    EXPECT_FALSE(modUtilForm::IsFormLoaded(static_cast<const QWidget*>(nullptr)));
}

TEST_F(UtilFormTest, PlaceFormCentresOverTheMainWindow)
{
    QWidget main;
    main.resize(800, 600);
    main.move(100, 50);
    modUtilForm::SetMainWindow(&main);
    QWidget form;
    form.resize(200, 100);
    modUtilForm::PlaceForm(&form);
    const QPoint origin = main.frameGeometry().topLeft();
    EXPECT_EQ(form.pos(), origin + QPoint(300, 165));  // (600 / 2, 500 * 0.33)
    QWidget big;
    big.resize(1000, 900);
    modUtilForm::PlaceForm(&big);
    EXPECT_EQ(big.pos(), origin);  // never above or left of the main window
}

TEST_F(UtilFormTest, WindowsOffScreenArePulledBackOntoAScreen)
{
    const QList<QRect> one{QRect(0, 0, 1280, 800)};
    const QList<QRect> two{QRect(0, 0, 1280, 800), QRect(1280, 0, 1024, 768)};
    struct Case {
        const char* what;
        QList<QRect> screens;
        QRect frame;
        QPoint expected;
    };
    const Case cases[] = {
        {"inside", one, QRect(100, 60, 400, 300), QPoint(100, 60)},
        {"partly beyond the right edge, title reachable", one, QRect(1100, 60, 400, 300), QPoint(1100, 60)},
        {"partly below the bottom", one, QRect(100, 700, 400, 300), QPoint(100, 700)},
        {"title bar above the screen", one, QRect(100, -20, 400, 300), QPoint(100, 0)},
        {"title bar left of the screen", one, QRect(-350, 60, 400, 300), QPoint(0, 60)},
        {"on a screen no longer there", one, QRect(2000, 100, 400, 300), QPoint(880, 100)},
        {"far below every screen", one, QRect(100, 5000, 400, 300), QPoint(100, 500)},
        {"larger than the screen", one, QRect(-50, -50, 1500, 900), QPoint(0, 0)},
        {"on the second screen", two, QRect(1500, 100, 400, 300), QPoint(1500, 100)},
        {"above the second screen", two, QRect(1500, -200, 400, 300), QPoint(1500, 0)},
        {"no screen known", {}, QRect(-900, -900, 40, 30), QPoint(-900, -900)},
    };
    for (const Case& c : cases) {
        const QRect placed = modUtilForm::KeepOnScreen(c.frame, c.screens);
        EXPECT_EQ(placed.topLeft(), c.expected) << c.what;
        EXPECT_EQ(placed.size(), c.frame.size()) << c.what;
    }
}

// A key window is wholly on a screen, not just reachable: moved left or up
// by exactly what sticks out, never resized. Worked by hand: a 250 x 300
// frame at x 1100 on a 1280-wide screen sticks out by 1100 + 250 - 1280 = 70.
TEST_F(UtilFormTest, FitOnScreenMovesAWindowWhollyOntoItsScreen)
{
    const QList<QRect> one{QRect(0, 0, 1280, 800)};
    const QList<QRect> two{QRect(0, 0, 1280, 800), QRect(1280, 40, 1024, 768)};
    struct Case {
        const char* what;
        QList<QRect> screens;
        QRect frame;
        QPoint expected;
    };
    const Case cases[] = {
        {"inside", one, QRect(100, 60, 250, 300), QPoint(100, 60)},
        {"off the right edge by 70", one, QRect(1100, 60, 250, 300), QPoint(1030, 60)},
        {"off the bottom by 37", one, QRect(100, 537, 250, 300), QPoint(100, 500)},
        {"off the right and the bottom", one, QRect(1200, 700, 250, 300), QPoint(1030, 500)},
        {"left of and above the screen", one, QRect(-30, -12, 250, 300), QPoint(0, 0)},
        {"larger than the screen: top-left kept", one, QRect(500, 300, 1500, 900), QPoint(0, 0)},
        {"mostly on the second screen, off its right", two, QRect(2200, 100, 250, 300), QPoint(2054, 100)},
        {"mostly on the second screen, above its top", two, QRect(1600, 10, 250, 300), QPoint(1600, 40)},
        {"no screen known", {}, QRect(-900, -900, 40, 30), QPoint(-900, -900)},
    };
    for (const Case& c : cases) {
        const QRect placed = modUtilForm::FitOnScreen(c.frame, c.screens);
        EXPECT_EQ(placed.topLeft(), c.expected) << c.what;
        EXPECT_EQ(placed.size(), c.frame.size()) << c.what;
    }
}

// A window that a tool window would cover moves beside it on the side with
// room, within its area. Worked by hand: a 360-wide frame at x 500 beside a
// table from x 600 goes to 600 - 360 = 240; with the table at the left edge
// (to x 299) it goes to 300.
TEST_F(UtilFormTest, PlaceClearOfMovesAWindowFromUnderAToolWindow)
{
    const QRect area(0, 0, 1000, 700);
    struct Case {
        const char* what;
        QRect frame, obstacle, area;
        QPoint expected;
    };
    const Case cases[] = {
        {"clear already: stays", QRect(50, 50, 300, 200), QRect(600, 100, 400, 400), area, QPoint(50, 50)},
        {"table at the right: left of it", QRect(500, 150, 360, 300), QRect(600, 100, 400, 400), area, QPoint(240, 150)},
        {"table at the left: right of it", QRect(200, 150, 360, 300), QRect(0, 100, 300, 400), area, QPoint(300, 150)},
        {"table across the top: below it", QRect(100, 50, 300, 200), QRect(0, 0, 1000, 120), area, QPoint(100, 120)},
        {"no room anywhere: left where it was", QRect(50, 25, 400, 350), QRect(100, 50, 300, 300),
         QRect(0, 0, 500, 400), QPoint(50, 25)},
    };
    for (const Case& c : cases) {
        const QRect placed = modUtilForm::PlaceClearOf(c.frame, c.obstacle, c.area);
        EXPECT_EQ(placed.topLeft(), c.expected) << c.what;
        EXPECT_EQ(placed.size(), c.frame.size()) << c.what;
    }
}

// A job's window out from under the panel and the table kept above it, worked
// by hand on a 1024 x 768 screen: the panel down the left edge (448 wide from
// y 76), the table along the bottom right of it.
TEST_F(UtilFormTest, ClearOfCoversTakesTheFreeRoomThatShowsMost)
{
    const QRect screen(0, 0, 1024, 768);
    const QRect panel(0, 76, 448, 692);
    const QRect table(448, 538, 567, 217);
    struct Case {
        const char* what;
        QRect outer;
        QList<QRect> covers;
        QSize least;
        QRect expected;
    };
    const Case cases[] = {
        {"clear already: stays", QRect(460, 90, 300, 200), {panel, table}, QSize(100, 100), QRect(460, 90, 300, 200)},
        {"a table saved under the panel: right of it", QRect(310, 538, 567, 217), {panel}, QSize(200, 80),
         QRect(448, 538, 567, 217)},
        {"a map wider than the room: cut to it, above the table", QRect(311, 78, 620, 445), {panel, table},
         QSize(300, 200), QRect(448, 78, 576, 445)},
        {"no room holds its least size: left where it was", QRect(311, 78, 620, 445), {panel, table},
         QSize(600, 200), QRect(311, 78, 620, 445)},
    };
    for (const Case& c : cases)
        EXPECT_EQ(modUtilForm::ClearOfCovers(c.outer, c.covers, screen, c.least), c.expected) << c.what;
}

// A manager opened on an 800 x 600 screen, worked by hand: the menus down to
// y 59, Job Control down the left (445 wide), the station table at the
// bottom right (from 451, 420). No room right of the panel is 413 wide, so
// the panel, the largest, is given up and the manager goes above the table:
// of that room (800 x 360 from y 60) and the one left of the table (451 x
// 540), the first shows more of it (602 x 360 against 451 x 475).
TEST_F(UtilFormTest, ClearOfMostCoversGivesUpTheLargestCoverFirst)
{
    const QRect screen(0, 0, 800, 600);
    const QList<QRect> bars{QRect(0, 0, 800, 60)};
    const QRect panel(0, 60, 445, 540);
    const QRect table(451, 420, 343, 175);
    const QRect manager(100, 78, 602, 475);
    struct Case {
        const char* what;
        QRect outer;
        QList<QRect> covers;
        QSize least;
        QRect expected;
    };
    const Case cases[] = {
        {"no room clear of both: the panel given up", manager, {table, panel}, QSize(413, 240), QRect(100, 60, 602, 360)},
        {"the same, listed the other way", manager, {panel, table}, QSize(413, 240), QRect(100, 60, 602, 360)},
        {"room clear of both: as ClearOfCovers", QRect(311, 78, 620, 445), {panel, QRect(448, 538, 567, 62)},
         QSize(300, 200), QRect(445, 78, 355, 445)},
        {"the menus are never given up: left where it was", manager, {panel, table}, QSize(413, 560), manager},
    };
    for (const Case& c : cases)
        EXPECT_EQ(modUtilForm::ClearOfMostCovers(c.outer, c.covers, bars, screen, c.least), c.expected) << c.what;
}

// A window is cut to the screen it lies on most, then moved wholly onto it.
// Worked by hand: 3200 x 1900 at (200, 100) on a 1280 x 800 screen is cut to
// 1280 x 800 and moved to its corner; 1500 x 300 at (1200, 90) over two
// screens lies mostly on the second (1024 wide from 1280) and is cut to 1024.
TEST_F(UtilFormTest, FitToScreenCutsAWindowToItsScreen)
{
    const QList<QRect> one{QRect(0, 0, 1280, 800)};
    const QList<QRect> two{QRect(0, 0, 1280, 800), QRect(1280, 40, 1024, 768)};
    struct Case {
        const char* what;
        QList<QRect> screens;
        QRect frame;
        QRect expected;
    };
    const Case cases[] = {
        {"inside", one, QRect(100, 60, 250, 300), QRect(100, 60, 250, 300)},
        {"from a screen twice as large", one, QRect(200, 100, 3200, 1900), QRect(0, 0, 1280, 800)},
        {"taller only", one, QRect(300, 50, 402, 844), QRect(300, 0, 402, 800)},
        {"wider only, off the right", one, QRect(900, 70, 1318, 500), QRect(0, 70, 1280, 500)},
        {"mostly on the second screen", two, QRect(1200, 90, 1500, 300), QRect(1280, 90, 1024, 300)},
        {"on the second, taller than it", two, QRect(1500, 100, 400, 900), QRect(1500, 40, 400, 768)},
        {"no screen known", {}, QRect(-900, -900, 4000, 3000), QRect(-900, -900, 4000, 3000)},
    };
    for (const Case& c : cases)
        EXPECT_EQ(modUtilForm::FitToScreen(c.frame, c.screens), c.expected) << c.what;
}

TEST_F(UtilFormTest, APlaceSavedOnALargerScreenIsFittedToThisOne)
{
    // The screen the program is told of: 1024 x 768 at 15 twips a pixel.
    modUtilForm::SetScreenSizeTwipsOverride(15360, 11520);
    const QRect screen(0, 0, 1024, 768);
    // Saved on a screen twice as large: a corner inside this one, a size larger than it.
    modUtilForm::SaveScrnPosn("frmProbe", modUtilForm::TwipsY(screen.top() + 70),
                              modUtilForm::TwipsX(screen.left() + 130), modUtilForm::TwipsX(screen.width() * 2),
                              modUtilForm::TwipsY(screen.height() * 2 - 100));
    QWidget w;
    modUtilForm::RestoreFormPosn(&w, "frmProbe", true);
    w.show();
    QCoreApplication::processEvents();
    // Here no window manager frames it: its own rectangle is the one fitted.
    EXPECT_EQ(w.size(), screen.size());
    EXPECT_EQ(w.pos(), screen.topLeft());
    // One that fits keeps its size and its corner.
    modUtilForm::SaveScrnPosn("frmProbe", modUtilForm::TwipsY(screen.top() + 70),
                              modUtilForm::TwipsX(screen.left() + 130), modUtilForm::TwipsX(300),
                              modUtilForm::TwipsY(200));
    QWidget small;
    modUtilForm::RestoreFormPosn(&small, "frmProbe", true);
    small.show();
    QCoreApplication::processEvents();
    EXPECT_EQ(small.pos(), screen.topLeft() + QPoint(130, 70));
    EXPECT_EQ(small.size(), QSize(300, 200));
    modUtilForm::SetScreenSizeTwipsOverride(0, 0);
}

// Captions placed by hand are widened to their text as far as their window
// has room; those a layout places, wrapped ones and ones that fit are left.
TEST_F(UtilFormTest, CutCaptionsPlacedByHandAreWidenedWithinTheirWindow)
{
    QWidget w;
    w.resize(400, 200);
    auto* tips = new QCheckBox(QStringLiteral("&Show Tips at Startup"), &w);
    tips->setGeometry(8, 150, 60, 20);
    auto* edge = new QRadioButton(QStringLiteral("Puerto Rican and Virgin Islands"), &w);
    edge->setGeometry(330, 10, 40, 20);
    auto* bins = new QLabel(QStringLiteral("Number of Bins 43172"), &w);
    bins->setGeometry(20, 40, 30, 20);
    auto* wrapped = new QLabel(QStringLiteral("A note that wraps over several lines"), &w);
    wrapped->setWordWrap(true);
    wrapped->setGeometry(20, 70, 50, 60);
    auto* fits = new QLabel(QStringLiteral("OK"), &w);
    fits->setGeometry(200, 40, 150, 20);
    QWidget panel(&w);
    panel.setGeometry(0, 0, 400, 30);
    auto* layout = new QHBoxLayout(&panel);
    auto* managed = new QLabel(QStringLiteral("Placed by a layout"));
    layout->addWidget(managed);

    EXPECT_EQ(modUtilForm::WidenCutTexts(&w), 3);
    EXPECT_EQ(tips->width(), tips->sizeHint().width());
    EXPECT_EQ(tips->pos(), QPoint(8, 150));
    EXPECT_EQ(bins->width(), bins->sizeHint().width());
    EXPECT_EQ(edge->width(), 70);   // 400 - 330: as far as the window goes
    EXPECT_EQ(wrapped->width(), 50);
    EXPECT_EQ(fits->width(), 150);
    EXPECT_EQ(modUtilForm::WidenCutTexts(&w), 0);   // once is enough
    EXPECT_EQ(modUtilForm::WidenCutTexts(nullptr), 0);

    // A tab strip in a layout, too narrow for its four tabs: every tab shown
    // whole, and the window's layout asks for the room.
    QWidget tabbed;
    auto* lay = new QVBoxLayout(&tabbed);
    auto* tabs = new QTabWidget;
    for (const char* t : {"Domestic", "Mexican", "Canadian", "Puerto Rican"})
        tabs->addTab(new QWidget, QString::fromLatin1(t));
    lay->addWidget(tabs);
    tabbed.resize(120, 100);
    tabbed.show();
    QCoreApplication::processEvents();
    int wanted = 0;
    for (int i = 0; i < tabs->count(); ++i)
        wanted += tabs->tabBar()->tabRect(i).width();
    ASSERT_GT(wanted, tabs->tabBar()->width());
    EXPECT_EQ(modUtilForm::WidenCutTexts(&tabbed), 1);
    QCoreApplication::processEvents();
    EXPECT_FALSE(tabs->tabBar()->usesScrollButtons());
    EXPECT_GE(tabbed.minimumSizeHint().width(), wanted);

    // A wrapped note in a layout, in a window narrower and lower than its
    // text needs: the note gets the height of its lines, and the window
    // grows to hold it.
    QWidget noted;
    auto* col = new QVBoxLayout(&noted);
    auto* note = new QLabel(QStringLiteral("The census data that ships holds total population only: the other "
                                           "groups count no one until tables with those columns are installed."));
    note->setWordWrap(true);
    col->addWidget(note);
    auto* below = new QCheckBox(QStringLiteral("Below the note"));
    col->addWidget(below);
    noted.resize(160, 40);
    noted.show();
    QCoreApplication::processEvents();
    ASSERT_GT(note->heightForWidth(note->width()), note->height());
    EXPECT_EQ(modUtilForm::WidenCutTexts(&noted), 1);
    QCoreApplication::processEvents();
    EXPECT_LE(note->heightForWidth(note->width()), note->height());
    EXPECT_GE(below->y(), note->geometry().bottom());
    EXPECT_EQ(modUtilForm::WidenCutTexts(&noted), 0);
}

// A push button placed by hand gets the width its caption needs; a window
// of a layout gets the width its title needs in the window manager's bar,
// one of a fixed size keeps it.
TEST_F(UtilFormTest, CutButtonCaptionsAndTitlesAreWidened)
{
    QWidget w;
    w.resize(400, 200);
    auto* move = new QPushButton(QStringLiteral("Move to &Bottom"), &w);
    move->setGeometry(250, 10, 40, 30);
    auto* ok = new QPushButton(QStringLiteral("OK"), &w);
    ok->setGeometry(20, 10, 80, 30);
    EXPECT_EQ(modUtilForm::WidenCutTexts(&w), 1);
    EXPECT_GE(move->width(), move->fontMetrics().horizontalAdvance(QStringLiteral("Move to Bottom")));
    EXPECT_EQ(ok->width(), 80);

    QFont bold = QApplication::font();
    bold.setBold(true);
    const QString title = QStringLiteral("D/U Ratio Interference Calculator:");
    QWidget laidOut;
    laidOut.setWindowTitle(title);
    (new QVBoxLayout(&laidOut))->addWidget(new QLabel(QStringLiteral("ID:")));
    laidOut.resize(120, 80);
    EXPECT_EQ(modUtilForm::WidenCutTexts(&laidOut), 1);
    EXPECT_GE(laidOut.minimumWidth(), QFontMetrics(bold).horizontalAdvance(title) + 100);
    QWidget fixed;
    fixed.setWindowTitle(title);
    (new QVBoxLayout(&fixed))->addWidget(new QLabel(QStringLiteral("ID:")));
    fixed.setFixedSize(120, 80);
    EXPECT_EQ(modUtilForm::WidenCutTexts(&fixed), 0);
    EXPECT_EQ(fixed.width(), 120);
}

TEST_F(UtilFormTest, WindowsOverTheMainMenusMoveDownBelowThem)
{
    // The main window's title, menus and toolbars: 1280 wide, 0 to 89 down.
    const QRect bars(QPoint(0, 0), QPoint(1279, 89));
    struct Case {
        const char* what;
        QRect frame;
        QPoint expected;
    };
    const Case cases[] = {
        {"below the bars", QRect(30, 120, 300, 500), QPoint(30, 120)},
        {"just below", QRect(0, 90, 300, 500), QPoint(0, 90)},
        {"title bar over the menus", QRect(1, 60, 300, 500), QPoint(1, 90)},
        {"wholly above the screen's top", QRect(-3, -20, 300, 500), QPoint(-3, 90)},
        {"beside the main window", QRect(1300, 10, 200, 200), QPoint(1300, 10)},
    };
    for (const Case& c : cases) {
        const QRect placed = modUtilForm::KeepClearOfBars(c.frame, bars);
        EXPECT_EQ(placed.topLeft(), c.expected) << c.what;
        EXPECT_EQ(placed.size(), c.frame.size()) << c.what;
    }
    // No main window shown: nothing to keep clear of.
    EXPECT_EQ(modUtilForm::KeepClearOfBars(QRect(5, 5, 50, 50), QRect()), QRect(5, 5, 50, 50));
}

TEST_F(UtilFormTest, WindowClosedAndOpenedTenTimesIsWhereItWas)
{
    const QRect screen = modUtilForm::AvailableScreenAreas().value(0, QRect(0, 0, 800, 600));
    const QPoint corner = screen.topLeft() + QPoint(123, 77);
    const QSize size(260, 170);
    {
        QWidget first;
        first.resize(size);
        first.move(corner);
        first.show();
        QCoreApplication::processEvents();
        ASSERT_EQ(first.frameGeometry().topLeft(), corner);
        modUtilForm::SaveFormPosn(&first, "frmProbe", true);
    }
    for (int i = 0; i < 10; ++i) {
        QWidget w;
        w.resize(50, 50);
        modUtilForm::RestoreFormPosn(&w, "frmProbe", true);
        w.show();
        QCoreApplication::processEvents();
        EXPECT_EQ(w.frameGeometry().topLeft(), corner) << "open " << i + 1;
        EXPECT_EQ(w.size(), size) << "open " << i + 1;
        modUtilForm::SaveFormPosn(&w, "frmProbe", true);
    }
    // A window that keeps its own size stores -1 for it.
    QWidget fixed;
    modUtilForm::SaveFormPosn(&fixed, "frmFixed", false);
    XmlStore store(QString::fromStdString((AppFolders::UserFolder() / modUtilForm::kFormPosnFile).string()));
    EXPECT_TRUE(store.GetValue("Data/frmFixed/L-T-W-H").endsWith(",-1,-1"));
    EXPECT_TRUE(boxes->asked().empty());
}

TEST_F(UtilFormTest, RestoredWindowIsOnScreenAndAtLeastAsLargeAsItsContent)
{
    const QRect screen = modUtilForm::AvailableScreenAreas().value(0, QRect(0, 0, 800, 600));
    // Saved far above and left of every screen, and smaller than its content.
    modUtilForm::SaveScrnPosn("frmProbe", modUtilForm::TwipsY(screen.top() - 3000),
                              modUtilForm::TwipsX(screen.left() - 3000), modUtilForm::TwipsX(40),
                              modUtilForm::TwipsY(30));
    QWidget w;
    auto* layout = new QVBoxLayout(&w);
    auto* content = new QWidget;
    content->setMinimumSize(300, 200);
    layout->addWidget(content);
    modUtilForm::RestoreFormPosn(&w, "frmProbe", true);
    EXPECT_GE(w.width(), w.minimumSizeHint().width());
    EXPECT_GE(w.height(), w.minimumSizeHint().height());
    EXPECT_TRUE(screen.contains(w.frameGeometry().topLeft())) << w.frameGeometry().x() << "," << w.frameGeometry().y();

    // An MDI child is placed within its area, by its frame.
    QMdiArea area;
    area.resize(600, 400);
    area.show();
    QWidget* child = new QWidget;
    QMdiSubWindow* sub = area.addSubWindow(child);
    sub->resize(200, 150);
    modUtilForm::SaveScrnPosn("frmChild", modUtilForm::TwipsY(900), modUtilForm::TwipsX(900), -1, -1);
    modUtilForm::RestoreFormPosn(child, "frmChild", false);
    const QSize inside = sub->parentWidget()->size();
    EXPECT_EQ(sub->pos(), QPoint(inside.width() - 200, inside.height() - 150));   // pulled back into the area
    sub->move(30, 40);
    modUtilForm::SaveFormPosn(child, "frmChild", true);
    sub->move(0, 0);
    modUtilForm::RestoreFormPosn(child, "frmChild", true);
    EXPECT_EQ(sub->pos(), QPoint(30, 40));
    EXPECT_EQ(sub->size(), QSize(200, 150));
}

TEST_F(UtilFormTest, TwipsAndTitleHeight)
{
    const double dpiY = QGuiApplication::primaryScreen()->logicalDotsPerInchY();
    EXPECT_DOUBLE_EQ(modUtilForm::TwipsPerPixelY() * dpiY, 1440.0);
    if (dpiY == 96) {
        EXPECT_DOUBLE_EQ(modUtilForm::TwipsPerPixelY(), 15.0);
    }
    const int caption = QApplication::style()->pixelMetric(QStyle::PM_TitleBarHeight);
    if (caption > 0) {
        EXPECT_EQ(modUtilForm::WindowTitleHeight(), std::lround(caption * modUtilForm::TwipsPerPixelY() + 120));
    }
    EXPECT_GT(modUtilForm::WindowTitleHeight(), 120);
}

TEST_F(UtilFormTest, RecentFoldersRoundTripTrimmed)
{
    EXPECT_EQ(modUtilForm::GetMRUFolder("frmMain/OpenJob"), "");
    modUtilForm::SaveMRUFolder("frmMain/OpenJob", "  /home/eng/jobs  ");
    modUtilForm::SaveMRUFolder("frmExport/Kml", "/tmp/kml");
    EXPECT_EQ(modUtilForm::GetMRUFolder("frmMain/OpenJob"), "/home/eng/jobs");
    EXPECT_EQ(modUtilForm::GetMRUFolder("frmExport/Kml"), "/tmp/kml");
    modUtilForm::SaveMRUFolder("frmExport/Kml", "");  // an empty folder is stored too
    EXPECT_EQ(modUtilForm::GetMRUFolder("frmExport/Kml"), "");
    XmlStore store(dir.filePath("MRUFolders.xml"));
    EXPECT_TRUE(store.Exists("Data/frmExport/Kml"));
    EXPECT_TRUE(boxes->asked().empty());
}

// The folder last chosen or a window's place cannot be remembered on a full
// disk (a real small tmpfs as the user folder), past the file-size limit
// (a real RLIMIT_FSIZE on this process, SIGXFSZ ignored as the program does),
// in a user folder remounted read-only, or through an I/O error at the sync
// (strace's fault injection into this process): the file stays whole, the log
// says why, and no message of a program fault interrupts what the user was
// doing (the write the user asked for says its own reason). A read-only user
// folder takes no log line either: that alone is said.
TEST_F(UtilFormTest, ARecentFolderThatCannotBeRememberedLeavesTheFileWholeAndNoFaultMessage)
{
    enum What { Folder, Place };
    struct Case {
        What file;
        DiskFault fault;
        int reason;
        std::string what;
    };
    std::vector<Case> cases;
    for (const What kind : {Folder, Place})
        for (const DiskFaultCase& f : kDiskFaults)
            cases.push_back({kind, f.fault, f.reason, (kind == Folder ? "a folder, " : "a window's place, ") + std::string(f.what)});
    int n = 0;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        SmallDisk disk(dir.filePath(QString("small%1").arg(++n)), 1024 * 1024);
        if (!disk.mounted())
            GTEST_SKIP() << "no tmpfs can be mounted here (needs root)";
        AppFolders::SetUserFolderOverride(disk.folder().toStdString());
        const QString file = disk.folder() + (c.file == Folder ? "/MRUFolders.xml" : "/FormPosn.xml");
        if (c.file == Folder)
            modUtilForm::SaveMRUFolder("frmMain/OpenJob", "/home/eng/jobs");
        else
            modUtilForm::SaveScrnPosn("frmMain", 40, 30, 800, 600);
        QFile before(file);
        ASSERT_TRUE(before.open(QIODevice::ReadOnly));
        const QByteArray old = before.readAll();
        before.close();
        boxes->Clear();
        // A full disk leaves room for a line of the log, not for a folder
        // name this long; the size limit lies past the log as it is and a
        // line more, short of a name this long.
        DiskFaultOn on(disk, c.fault, {64 * 1024, 64 * 1024, "fsync,fdatasync"});
        ASSERT_NE(on.laid(), DiskFaultOn::Failed);
        if (on.laid() == DiskFaultOn::NoStrace)
            GTEST_SKIP() << "strace cannot trace this process here";
        if (c.file == Folder)
            modUtilForm::SaveMRUFolder("frmExport/Kml", "/" + std::string(200 * 1024, 'k'));
        else
            modUtilForm::SaveScrnPosn("frm" + std::string(200 * 1024, 'p'), 10, 20, 300, 200);
        ASSERT_TRUE(on.Lift());
        QFile after(file);
        ASSERT_TRUE(after.open(QIODevice::ReadOnly));
        EXPECT_TRUE(after.readAll() == old);
        EXPECT_EQ(QDir(disk.folder()).entryList(QDir::Files | QDir::Hidden).filter(c.file == Folder ? "MRU" : "FormPosn"),
                  QStringList{QFileInfo(file).fileName()});
        QStringList said;
        for (const auto& a : boxes->asked())
            said << a.text;
        QFile log(QString::fromStdString(modErrorTrap::ErrorLogPath().string()));
        if (c.fault == DiskFault::ReadOnly) {
            EXPECT_EQ(said, QStringList{"Unable to write to Error Log!"});
            EXPECT_FALSE(log.exists());
        } else {
            EXPECT_TRUE(said.isEmpty()) << said.first().toStdString();
            ASSERT_TRUE(log.open(QIODevice::ReadOnly));
            const QString logged = QString::fromUtf8(log.readAll());
            EXPECT_TRUE(logged.contains(SystemWords(c.reason)) && logged.contains(file)) << logged.toStdString();
        }
        if (c.file == Folder) {
            EXPECT_EQ(modUtilForm::GetMRUFolder("frmMain/OpenJob"), "/home/eng/jobs");
        }
    }
}

// The folder last chosen or a window's place remembered by a program killed
// (SIGKILL) in the middle of the write, held by strace at the rename that
// would put the file in place: the file is the one before, whole, and what
// the killed write left beside it goes at the next write, which is whole.
TEST_F(UtilFormTest, ARecentFolderWhoseWriterIsKilledLeavesTheFileWholeAndItsTemporaryGoes)
{
    enum What { Folder, Place };
    const struct {
        const char* what;
        What file;
    } cases[] = {{"a folder", Folder}, {"a window's place", Place}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        const QString file = dir.filePath(c.file == Folder ? "MRUFolders.xml" : "FormPosn.xml");
        const auto remember = [&](int n) {
            if (c.file == Folder)
                modUtilForm::SaveMRUFolder("frmExport/Kml", "/home/eng/kml" + std::to_string(n));
            else
                modUtilForm::SaveScrnPosn("frmMain", 40 + n, 30, 800, 600);
        };
        remember(1);
        const QByteArray old = FileTools::ReadFile(file);
        const KilledWrite killed = KillWriterAtItsRename(file, [&] { remember(2); });
        if (killed == KilledWrite::NoTrace)
            GTEST_SKIP() << "strace cannot trace a process here";
        ASSERT_EQ(killed, KilledWrite::Killed) << "the write never came to put the file in place";
        EXPECT_TRUE(FileTools::ReadFile(file) == old);
        EXPECT_EQ(FileTools::TemporariesOf(file).size(), 1);
        remember(3);
        EXPECT_TRUE(FileTools::TemporariesOf(file).isEmpty()) << FileTools::TemporariesOf(file).join(' ').toStdString();
        if (c.file == Folder) {
            EXPECT_EQ(modUtilForm::GetMRUFolder("frmExport/Kml"), "/home/eng/kml3");
        } else {
            long top = 0, left = 0, width = 0, height = 0;
            modUtilForm::GetScrnPosn("frmMain", top, left, width, height);
            EXPECT_EQ(top, 43);
        }
        EXPECT_TRUE(boxes->asked().empty());
    }
}

// The folder last chosen or a window's place remembered while another writer
// replaces the file (renames a whole file of its own over it, or rewrites it
// in place) as the write is held by strace at the rename of its finished
// file: the write renames a whole file in place, so the last rename wins: the
// file is afterwards this write's whole, nothing of the other file in it,
// nothing left beside it and nothing said.
TEST_F(UtilFormTest, ARecentFolderWhoseFileAnotherWriterReplacesMeanwhileLeavesOneWholeFile)
{
    enum What { Folder, Place };
    const struct {
        const char* what;
        What file;
        const char* holds;   // a piece of this write
    } cases[] = {{"a folder", Folder, "/home/eng/kml2"}, {"a window's place", Place, "42"}};
    // Longer than either file, so that a rewrite in place left under this
    // write would show as its tail.
    const QByteArray theirs = QByteArray("<!-- another program's file under this name -->\n").repeated(200);
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        const QString file = dir.filePath(c.file == Folder ? "MRUFolders.xml" : "FormPosn.xml");
        const auto remember = [&](int n) {
            if (c.file == Folder)
                modUtilForm::SaveMRUFolder("frmExport/Kml", "/home/eng/kml" + std::to_string(n));
            else
                modUtilForm::SaveScrnPosn("frmMain", 40 + n, 30, 800, 600);
        };
        for (const OtherWriter& o : kOtherWriters) {
            SCOPED_TRACE(o.what);
            remember(1);
            const ReplacedWrite w = ReplaceTargetAtItsRename(
                file,
                [&] {
                    boxes->Clear();
                    remember(2);
                    if (!boxes->asked().empty())
                        ::_exit(1);
                },
                [&] { ASSERT_TRUE(ReplaceAsAnotherProgram(o, file, dir.filePath("other-writer.part"), theirs)); });
            if (!w.traced)
                GTEST_SKIP() << "strace cannot trace a process here";
            ASSERT_TRUE(w.replaced) << "the write never came to put the file in place";
            EXPECT_TRUE(w.ended) << "the write ended otherwise, or said something";
            const QByteArray after = FileTools::ReadFile(file);
            EXPECT_TRUE(after.contains(c.holds)) << after.toStdString();
            EXPECT_FALSE(after.contains("another program's file")) << after.toStdString();
            EXPECT_TRUE(after.trimmed().endsWith('>')) << after.toStdString();
            EXPECT_TRUE(FileTools::TemporariesOf(file).isEmpty()) << FileTools::TemporariesOf(file).join(' ').toStdString();
            EXPECT_FALSE(QFile::exists(dir.filePath("other-writer.part")));
            // Whole: as the write alone writes it.
            remember(2);
            EXPECT_TRUE(FileTools::ReadFile(file) == after) << after.toStdString();
        }
    }
}

#include "app/core/windows/frmMessage.h"

#include <QLabel>

TEST_F(UtilFormTest, MessageWindowShowsWithoutWaitingAndStaysListed)
{
    frmMessage& w = frmMessage::Instance();
    w.lbMessage->setText("Unpacking the FM database...");
    w.Show();  // returns at once
    EXPECT_TRUE(w.isVisible());
    EXPECT_EQ(w.Message(), QStringLiteral("Unpacking the FM database..."));
    EXPECT_TRUE(modUtilForm::IsFormLoaded("frmMessage"));
    EXPECT_EQ(&frmMessage::Instance(), &w);
    w.close();
    EXPECT_FALSE(w.isVisible());
    EXPECT_EQ(std::count(modUtilForm::FormList().begin(), modUtilForm::FormList().end(), "frmMessage"), 0);
}
