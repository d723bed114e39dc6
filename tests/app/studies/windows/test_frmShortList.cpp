/*
 * Drives the shorts-list window without a user: each test writes a small station database in a
 * temporary folder, opens the window on a list of entries and compares grid cells, tick marks and
 * the returned list. Message boxes and file dialogs are answered by scripted services, and station
 * editing and map moves are caught by the study hooks, so a test queues its answers or sets its
 * hooks before the call that uses them. Row numbers passed to the window's own methods start at 1,
 * while calls on the Qt grid start at 0.
 */
#include "app/studies/windows/frmShortList.h"

#include "../ShortListFixture.h"
#include "app/core/modGlobals.h"
#include "app/core/modLookupTables.h"
#include "app/core/modSettings.h"
#include "app/studies/ListFiles.h"
#include "app/studies/StudyHooks.h"
#include "platform/tools/GeoCalc.h"
#include "platform/tools/SettingsStore.h"
#include "platform/ui/Dialogs.h"
#include "platform/ui/MsgBox.h"

#include <QFileInfo>
#include <QMenu>
#include <QTableWidget>
#include <QTemporaryDir>

#include <gtest/gtest.h>

#include <memory>

namespace {

using namespace shortfix;

// Sets just the key and the mark; the entry's remaining fields keep their defaults.
ShortsListEntry Fm(int key, bool use)
{
    ShortsListEntry e;
    e.Key = key;
    e.Use = use;
    return e;
}

// Owns the settings store, the scripted services and the folder they work in, and installs them in
// global state for the length of one test.
class ShortListWindow : public ::testing::Test {
protected:
    void SetUp() override
    {
        // A failed ASSERT ends SetUp and gtest then skips the test body, so nothing is written to
        // a folder that was not created.
        ASSERT_TRUE(tmp.isValid());
        ResetGlobals();
        ResetStudyHooks();
        InitClasses();
        Globals().gProgramMode = ModeFM;
        store = std::make_unique<SettingsStore>(tmp.filePath(QStringLiteral("settings")));
        // Only a raw pointer is handed over; the fixture keeps ownership, which is why TearDown
        // withdraws it before the store member is destroyed.
        SetSettingsStoreForTesting(store.get());
        msg = std::make_shared<ScriptedMsgBoxService>();
        // The fixture keeps its own share of the service, so tests can queue answers and read what
        // was asked while the scoped object has it installed.
        scopedMsg = std::make_unique<ScopedMsgBoxService>(msg);
        dialogs = std::make_shared<ScriptedDialogService>();
        scopedDialogs = std::make_unique<ScopedDialogService>(dialogs);
        db = tmp.filePath(QStringLiteral("job.tdb"));
        // The columns begin with key, call sign, channel, latitude and longitude. The expected
        // cells place the job at 40.0, -100.0 on channel 250: station 1 is co-channel, 251 is
        // first adjacent and 303, 53 channels up, is an IF relation.
        MakeFmJob(db, {{1, "WAAA", 250, 40.5, -100.0, 6.0, 6.0, 6.0},
                       {2, "WBBB", 251, 40.0, -99.5, 3.0, 3.0, 3.0},
                       {3, "WCCC", 303, 39.5, -100.0, 1.0, 1.0, 1.0},
                       {4, "WDDD", 247, 39.9, -100.0, 1.0, 1.0, 1.0}});
    }
    void TearDown() override
    {
        scopedDialogs.reset();
        scopedMsg.reset();
        SetSettingsStoreForTesting(nullptr);
        ResetStudyHooks();
    }
    // Reads db at the time of the call, so a test that needs another job must assign db first.
    std::unique_ptr<frmShortList> Open(const ShortsList& list, int mode = ModeFM)
    {
        return std::make_unique<frmShortList>(list, Context(db, mode));
    }
    // Takes a row from 1 but a column from 0. The item is dereferenced unchecked, so the cell must
    // exist.
    static QString Cell(const frmShortList& w, int row, int col) { return w.Grid()->item(row - 1, col)->text(); }
    // The station key travels as user data on the row's first cell, apart from any text shown.
    static int RowKey(const frmShortList& w, int row) { return w.Grid()->item(row - 1, 0)->data(Qt::UserRole).toInt(); }

    // Declared first and so destroyed last, after the store whose settings live in this folder.
    QTemporaryDir tmp;
    QString db;
    std::unique_ptr<SettingsStore> store;
    std::shared_ptr<ScriptedMsgBoxService> msg;
    std::unique_ptr<ScopedMsgBoxService> scopedMsg;
    std::shared_ptr<ScriptedDialogService> dialogs;
    std::unique_ptr<ScopedDialogService> scopedDialogs;
};

TEST_F(ShortListWindow, RowsDropEmptyKeysAndOkHandsBackTheMarks)
{
    // The entry with key 0 sits second, so grid row 2 must be station 2: the rows close up over
    // the dropped entry.
    auto w = Open({Fm(1, true), Fm(0, true), Fm(2, true), Fm(3, true)});
    EXPECT_EQ(w->windowTitle(), QStringLiteral("Contour Shorts List:"));
    ASSERT_EQ(w->Grid()->rowCount(), 3);
    ASSERT_EQ(w->Entries().size(), 3u);
    EXPECT_EQ(w->Grid()->horizontalHeaderItem(6)->text(), QStringLiteral("ERP"));
    EXPECT_EQ(Cell(*w, 1, 1), QStringLiteral("WAAA"));
    EXPECT_EQ(Cell(*w, 1, 5), QStringLiteral("Co-Chan"));
    EXPECT_EQ(Cell(*w, 2, 5), QStringLiteral("1st Adj"));
    EXPECT_EQ(Cell(*w, 3, 5), QStringLiteral("IF"));
    // Half a degree of latitude at about 111 km per degree.
    EXPECT_EQ(Cell(*w, 1, 2), QStringLiteral("55.5"));
    EXPECT_NEAR(Cell(*w, 2, 3).toDouble(), 90.0, 0.5);   // due east of the job
    EXPECT_EQ(RowKey(*w, 3), 3);
    // A close without OK or Cancel reads as a cancel but keeps the list.
    ASSERT_EQ(w->Result().size(), 4u);
    // The cancel sign is the -1 in the first entry alone; the list still has its four entries,
    // including the one with key 0.
    EXPECT_EQ(w->Result()[0].Key, -1);

    w->ToggleRow(2);
    EXPECT_FALSE(frmShortList::IsTicked(w->Grid(), 2));
    EXPECT_TRUE(frmShortList::IsTicked(w->Grid(), 1));
    w->cmdOK_Click();
    const ShortsList& r = w->Result();
    // After OK the list has the three shown entries, without the one with key 0.
    ASSERT_EQ(r.size(), 3u);
    EXPECT_EQ(r[0].Key, 1);
    EXPECT_EQ(r[1].Key, 2);
    EXPECT_FALSE(r[1].Use);
    EXPECT_TRUE(r[2].Use);
}

// A station's call sign shows in the list as names do: its control and format
// characters by code, isolated where it needs it.
TEST_F(ShortListWindow, CallSignsShowAsTheyAre)
{
    // First strong isolate and pop directional isolate: they keep the direction of the enclosed
    // text from reordering what stands around it.
    const QString fsi(QChar(0x2068)), pdi(QChar(0x2069));
    struct Case {
        int key;
        QString call, cell;
    };
    // Must stay in key order 1 to 4, because the check below indexes by key minus 1. The Hebrew
    // name has no character to spell out but is isolated for its direction; the plain name stays
    // bare.
    const Case cases[] = {
        {1, QStringLiteral("W\u202EAAA"), fsi + QStringLiteral("W<U+202E>AAA") + pdi},
        {2, QStringLiteral("\u05E7\u05D5\u05DC"), fsi + QStringLiteral("\u05E7\u05D5\u05DC") + pdi},
        {3, QStringLiteral("WC\tCC"), fsi + QStringLiteral("WC<U+0009>CC") + pdi},
        {4, QStringLiteral("WDDD"), QStringLiteral("WDDD")},
    };
    {
        // The inner block ends the writing connection before the window opens and reads the
        // changed names.
        db::Database d(db, db::OpenMode::ReadWrite);
        for (const Case& c : cases)
            d.Execute(QStringLiteral("UPDATE fm_data SET fac_callsign = ?1 WHERE application_id = ?2"), c.call, c.key);
    }
    auto w = Open({Fm(1, true), Fm(2, true), Fm(3, true), Fm(4, true)});
    ASSERT_EQ(w->Grid()->rowCount(), 4);
    // The expected text is found through the row's key, so the check does not depend on the order
    // of the rows.
    for (int row = 1; row <= 4; ++row)
        EXPECT_EQ(Cell(*w, row, 1), cases[RowKey(*w, row) - 1].cell) << row;
}

TEST_F(ShortListWindow, CancelHandsBackOneClearedEntry)
{
    ShortsList ten;
    // Keys run 1, 2, 3, 4, 1, 2 and so on, so the list also holds duplicates.
    for (int i = 0; i < 10; ++i)
        ten.push_back(Fm(1 + i % 4, true));
    auto w = Open(ten);
    w->cmdCancel_Click();
    // Unlike a plain close, which keeps the list's length, Cancel shrinks ten entries to one.
    ASSERT_EQ(w->Result().size(), 1u);
    EXPECT_EQ(w->Result()[0].Key, -1);
    EXPECT_EQ(w->Result()[0].AltKey, -1);
    EXPECT_FALSE(w->Result()[0].Use);
}

TEST_F(ShortListWindow, EmptyListsAndPlaceholders)
{
    // All keys 0: nothing shown, the list kept.
    auto w = Open({Fm(0, true), Fm(0, false)});
    EXPECT_EQ(w->Grid()->rowCount(), 0);
    // With no row to show, even the key 0 entries stay, whereas a list with real stations loses
    // them.
    EXPECT_EQ(w->Entries().size(), 2u);
    // The "no station" entry shows one row with only its mark; editing it does nothing.
    int edits = 0;
    // Returns the key unchanged and counts calls, so a count of 0 proves the editor was never
    // asked for.
    StudyHooks().editFMStation = [&](std::int32_t k) { ++edits; return k; };
    // Key -1 is not treated like key 0: it gets a row.
    auto none = Open({Fm(-1, false)});
    ASSERT_EQ(none->Grid()->rowCount(), 1);
    EXPECT_EQ(Cell(*none, 1, 1), QString());
    none->SetCurRow(1);
    none->mnuEditRecord_Click();
    EXPECT_EQ(edits, 0);
    none->cmdOK_Click();
    EXPECT_EQ(none->Result()[0].Key, -1);
}

TEST_F(ShortListWindow, ToggleSelectionFlipsEachRowOnItsOwn)
{
    auto w = Open({Fm(1, true), Fm(2, true), Fm(3, false), Fm(4, true)});
    w->SetCurRow(2);
    // The range is top, left, bottom, right, from 0 and inclusive, so 1 to 3 means grid rows 2 to
    // 4.
    w->Grid()->setRangeSelected(QTableWidgetSelectionRange(1, 0, 3, 10), true);
    w->mnuToggleSelection_Click();
    // From true, true, false, true: row 1 is outside the range, and the other three each invert
    // instead of taking one common value.
    const bool expected[] = {true, false, true, false};
    for (int i = 0; i < 4; ++i) {
        // The entry and the tick are held separately, so both must have changed.
        EXPECT_EQ(w->Entries()[static_cast<std::size_t>(i)].Use, expected[i]) << i;
        EXPECT_EQ(frmShortList::IsTicked(w->Grid(), i + 1), expected[i]) << i;
    }
    QList<QAction*> items;
    // Hidden actions are passed over, since the menu also holds items the user does not see.
    for (QAction* a : w->PopUp()->actions())
        if (a->isVisible())
            items << a;
    ASSERT_EQ(items.size(), 3);
    EXPECT_EQ(items[0]->text(), QStringLiteral("Edit Station Record"));
    EXPECT_EQ(items[1]->text(), QStringLiteral("Toggle Record Selection"));
    EXPECT_EQ(items[2]->text(), QStringLiteral("Center Map Here"));
}

// A right press inside a dragged range keeps the range: Toggle then flips
// every row of it, not only the one pressed.
TEST_F(ShortListWindow, ARightPressInADraggedRangeTogglesTheWholeRange)
{
    auto w = Open({Fm(1, true), Fm(2, true), Fm(3, false), Fm(4, true), Fm(5, false)});
    // Has to come before the range: making a cell current can replace the selection.
    w->Grid()->setCurrentCell(1, 0);
    w->Grid()->setRangeSelected(QTableWidgetSelectionRange(1, 0, 3, 10), true);   // rows 2..4
    // The press and the menu request the view sends for a right click on row 3.
    emit w->Grid()->cellPressed(2, 1);
    // The rectangle is in viewport coordinates, the same ones the grid's context menu signal
    // carries.
    const QRect cell = w->Grid()->visualItemRect(w->Grid()->item(2, 1));
    emit w->Grid()->customContextMenuRequested(cell.center());
    // Reached only because the menu opens without blocking; a menu run modally would hold the emit
    // above until it closed.
    w->PopUp()->hide();
    EXPECT_EQ(w->CurRow(), 3);
    // Triggering the action tests its connection too, which calling the click method directly
    // would not.
    w->mnuToggleSelection->trigger();
    const bool expected[] = {true, false, true, false, false};
    for (int i = 0; i < 5; ++i)
        EXPECT_EQ(frmShortList::IsTicked(w->Grid(), i + 1), expected[i]) << i;
}

// The pop-up's items act on the row last pressed: Toggle over rows 2 to 4
// (true, false, true) flips each; Center moves the map to that station and
// later rows measure from there; the hidden Remove item leaves every row.
TEST_F(ShortListWindow, PopUpItemsActOnThePressedRow)
{
    auto w = Open({Fm(1, true), Fm(2, true), Fm(3, false), Fm(4, true)});
    w->SetCurRow(4);
    w->Grid()->setRangeSelected(QTableWidgetSelectionRange(1, 0, 3, 10), true);   // rows 2..4, pressed at the end
    w->mnuToggleSelection->trigger();
    const bool flipped[] = {true, false, true, false};
    for (int i = 0; i < 4; ++i)
        EXPECT_EQ(frmShortList::IsTicked(w->Grid(), i + 1), flipped[i]) << i;

    w->mnuRemoveRecord->trigger();
    EXPECT_EQ(w->Grid()->rowCount(), 4);
    EXPECT_EQ(w->Entries().size(), 4u);

    // Collecting each call, and not just the last, lets the size check prove the map moved exactly
    // once.
    std::vector<std::pair<double, double>> centres;
    StudyHooks().recenterMap = [&](double a, double b) { centres.emplace_back(a, b); };
    w->SetCurRow(2);
    w->mnuCenterMapHere->trigger();
    ASSERT_EQ(centres.size(), 1u);
    EXPECT_DOUBLE_EQ(centres[0].first, 40.0);   // WBBB, not the job's centre
    EXPECT_DOUBLE_EQ(centres[0].second, -99.5);
    // WCCC lies 0.5 degree of latitude south and 0.5 degree west of WBBB.
    w->ReplaceGridRow(3, 3, false);
    // About 55.5 km south and 42.7 km west (0.5 degree times 111 km times the cosine of 39.75
    // degrees) give 70 km, at 180 + 37.6 degrees.
    EXPECT_NEAR(Cell(*w, 3, 2).toDouble(), 70.1, 0.3);
    EXPECT_NEAR(Cell(*w, 3, 3).toDouble(), 217.6, 0.5);

    int edits = 0;
    // Answers 1 for station 3, as if the edit had been saved under another key. Row 1 already
    // holds key 1, so this also shows that a duplicate is accepted.
    StudyHooks().editFMStation = [&](std::int32_t k) { ++edits; return k == 3 ? 1 : k; };
    w->SetCurRow(3);
    w->mnuEditRecord->trigger();
    EXPECT_EQ(edits, 1);
    EXPECT_EQ(w->Entries()[2].Key, 1);
    EXPECT_EQ(Cell(*w, 3, 1), QStringLiteral("WAAA"));
}

TEST_F(ShortListWindow, EditWritesBackTheSavedKeyAndCentreMovesTheMap)
{
    auto w = Open({Fm(1, true), Fm(2, false)});
    // The value returned is the key the row takes over: 2 goes in, 4 comes back.
    StudyHooks().editFMStation = [](std::int32_t k) { return k == 2 ? 4 : k; };
    w->SetCurRow(2);
    w->mnuEditRecord_Click();
    EXPECT_EQ(w->Entries()[1].Key, 4);
    EXPECT_EQ(RowKey(*w, 2), 4);
    EXPECT_EQ(Cell(*w, 2, 1), QStringLiteral("WDDD"));
    // The new station inherits the row's mark, which was off.
    EXPECT_FALSE(frmShortList::IsTicked(w->Grid(), 2));
    EXPECT_EQ(w->Grid()->rowCount(), 2);

    double lat = 0, lon = 0;
    StudyHooks().recenterMap = [&](double a, double b) { lat = a; lon = b; };
    w->SetCurRow(1);
    w->mnuCenterMapHere_Click();
    EXPECT_DOUBLE_EQ(lat, 40.5);
    EXPECT_DOUBLE_EQ(lon, -100.0);
    // Rows built from now on measure from the new centre.
    w->ReplaceGridRow(1, 1, true);
    // Station 1 is now the centre itself, so its distance falls from 55.5 to zero.
    EXPECT_EQ(Cell(*w, 1, 2), QStringLiteral("0.0"));
}

TEST_F(ShortListWindow, AMEditHandsTheStationOverOrSaysItIsMissing)
{
    // An AM entry is identified by AltKey and Aux, which match the 10 and 1000 of the database row
    // below; Key is left alone.
    ShortsListEntry a;
    a.AltKey = 10;
    a.Aux = 1000;
    a.Use = true;
    db = tmp.filePath(QStringLiteral("am.tdb"));
    MakeAmJob(db, {{10, 100, 1000, "KAAA", 840, 40.0, -100.0, 5, "L", "B", nullptr, nullptr}});
    auto w = Open({a}, ModeAM);
    EXPECT_EQ(Cell(*w, 1, 5), QStringLiteral("1st Adj"));
    std::int32_t ant = 0, fac = 0;
    StudyHooks().editAMStation = [&](std::int32_t s, std::int32_t f) { ant = s; fac = f; };
    w->EditRec(10);
    EXPECT_EQ(ant, 10);
    EXPECT_EQ(fac, 1000);
    // Queued before the call, because the box is answered while EditRec is still running.
    msg->QueueAnswer(vbOK);
    w->EditRec(11);
    // A count of one also shows that the successful edit of station 10 raised no message.
    ASSERT_EQ(msg->asked().size(), 1u);
    EXPECT_EQ(msg->asked()[0].text, QStringLiteral("Record not found in the current job!"));
    EXPECT_EQ(w->Grid()->horizontalHeaderItem(9)->text(), QStringLiteral("Facility ID"));
}

TEST_F(ShortListWindow, SaveAsThenLoadRoundTrips)
{
    auto w = Open({Fm(1, true), Fm(2, false), Fm(3, true)});
    const QString path = tmp.filePath(QStringLiteral("list.fmsb"));
    dialogs->Queue(path);
    w->cmdSave_Click();
    // Pins the size of a saved three-entry list, so a change to the file layout shows up here.
    EXPECT_EQ(QFileInfo(path).size(), 520);

    // Starts with a station that is not in the file: three rows afterwards mean that loading
    // replaces the list and does not add to it.
    auto other = Open({Fm(4, true)});
    dialogs->Queue(path);
    other->cmdLoad_Click();
    ASSERT_EQ(other->Grid()->rowCount(), 3);
    EXPECT_EQ(Cell(*other, 3, 1), QStringLiteral("WCCC"));
    EXPECT_FALSE(other->Entries()[1].Use);
    // A cancelled dialog changes nothing.
    dialogs->QueueCancel();
    other->cmdLoad_Click();
    EXPECT_EQ(other->Grid()->rowCount(), 3);
}

TEST_F(ShortListWindow, ColumnWidthsAreKeptPerMode)
{
    {
        auto w = Open({Fm(1, true)});
        w->Grid()->setColumnWidth(1, 200);
        w->cmdOK_Click();
    }
    // The question mark is the default for a missing setting, so getting anything else proves a
    // value was stored.
    const QString fm = Settings().GetSetting(Globals().AppTitle, QStringLiteral("Contour"), QStringLiteral("CWfSL0"),
                                             QStringLiteral("?"));
    EXPECT_NE(fm, QStringLiteral("?"));
    auto again = Open({Fm(1, true)});
    EXPECT_EQ(again->Grid()->columnWidth(1), 200);
    // Same job and same list, so only the mode can account for the different width.
    auto am = Open({Fm(1, true)}, ModeAM);
    EXPECT_NE(am->Grid()->columnWidth(1), 200);
}

}  // namespace

// The Azimuth column says how its bearings are reckoned, in either earth model.
TEST_F(ShortListWindow, TheAzimuthHeaderNamesItsBearingMethod)
{
    // The earth model belongs to a shared instance that outlives the test, so it is put back at
    // the end. The checks in the loop are EXPECTs, which let a failing run still reach that line.
    const bool kept = GeoCalc::Instance().SphericalEarth();
    for (bool sphere : {false, true}) {
        // Set before the window opens, since each pass reads the tip of a newly built header.
        GeoCalc::Instance().SetSphericalEarth(sphere);
        auto w = Open({::Fm(1, true), ::Fm(2, true)});
        const QString tip = w->Grid()->horizontalHeaderItem(3)->toolTip();
        EXPECT_EQ(w->Grid()->horizontalHeaderItem(3)->text(), QStringLiteral("Azimuth"));
        // Comparing with the flag checks both ways: each model's wording must appear under its own
        // model and be absent under the other.
        EXPECT_EQ(tip.contains(QStringLiteral("73.208")), !sphere) << tip.toStdString();
        EXPECT_EQ(tip.contains(QStringLiteral("great circle")), sphere) << tip.toStdString();
    }
    GeoCalc::Instance().SetSphericalEarth(kept);
}
