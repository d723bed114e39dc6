/*
 * Tests the station table beside the map: how it is filled, sorted, sized and marked, and what its
 * popup and mouse actions write back. The fixture builds a job file whose stations stand both in
 * tempdisplay, which the table lists, and in fm_data, where hide and highlight marks are stored.
 * Tests create the table, set the range in the shared panel state, and then call NewGridData to
 * fill it. Because panel, globals and table live outside the test objects, setup and teardown
 * reset the grid, and some tests restore or overwrite what they changed.
 */
#include "JobviewFixture.h"

#include "app/jobs/JobHooks.h"
#include "app/jobs/JobSchema.h"
#include "app/jobview/FrmDispGridOnly.h"
#include "app/jobview/StationTableModel.h"
#include "app/jobview/modGridActions.h"
#include "app/jobview/modHitTests.h"
#include "app/jobview/modStationGrid.h"
#include "app/jobview/modStationQuery.h"
#include "app/jobview/MapLink.h"
#include "app/map/modMapState.h"
#include "app/core/windows/modUtilForm.h"
#include "platform/db/Database.h"

#include <QCoreApplication>
#include <QFontMetrics>
#include <QHeaderView>
#include <QTableView>

using modPanelState::Panel;

namespace {

// Both marks go in front of the stored call sign, so a hidden KAAA is kept as this character
// followed by KAAA. They are given by code point, which makes them independent of the source
// file's encoding.
const QString kHidden = QString(QChar(0xA4));
const QString kHighlight = QString(QChar(0xBB));

// Gives each test its own job path in a temporary folder, with the two marks set and no station
// table open.
class StationGridTest : public jvtest::JobviewTest {
protected:
    void SetUp() override
    {
        JobviewTest::SetUp();
        Globals().gHiddenMark = kHidden;
        Globals().gHighlightMark = kHighlight;
        Globals().gJobDBPath = tmp.filePath(QStringLiteral("job.tdb"));
        Globals().gJobFilePath = tmp.filePath(QStringLiteral("Fixture.fmj"));
        // The tables are reached through globals, so one left by an earlier test would otherwise
        // still be found here. Teardown does the same before the base class is taken down.
        stationgrid::ResetForTests();
        ResetJobFileState();
    }
    void TearDown() override
    {
        stationgrid::ResetForTests();
        JobviewTest::TearDown();
    }
    // Writes an FM job with four stations under the same application ids in both tables. The job
    // path must be set already, and the connection closes on return, before the grid opens the
    // file.
    void MakeFMJob()
    {
        Globals().gProgramMode = ModeFM;
        db::Database job(Globals().gJobDBPath);
        for (const TableDef& t : FMJobTables())
            job.Exec(t.CreateSql());
        job.Exec(modStationList::FMCreateSql(QStringLiteral("tempdisplay"), true));
        struct Row {
            int id;
            const char* call;
            double clearance;
            double haat;
            int bearing;
            const char* service;
            double lat;
            double lon;
        };
        // With a range of 30, KAAA and KCCC are listed. KBBB has a clearance of 40 and falls
        // outside, and WAMX is close enough but an AM row. The fractional heights and the bearing
        // of 7 exercise the number formats.
        const Row rows[] = {{1, "KAAA", 5.0, 150.6, 7, "FM", 30.0, -81.25},
                            {2, "KBBB", 40.0, 100.0, 90, "FM", 31.0, -81.0},
                            {3, "KCCC", 10.0, 99.4, 180, "FM", 29.0, -82.0},
                            {4, "WAMX", 1.0, 0.0, 45, "AM", 30.5, -81.5}};
        for (const Row& r : rows) {
            job.Execute(QStringLiteral("INSERT INTO tempdisplay (application_id, fac_callsign, target_clearance_207, "
                                       "haat_horiz_rc_mtr, target_bearing, service, lat, lon, target_distance, radius_207) "
                                       "VALUES (?, ?, ?, ?, ?, ?, ?, ?, 20, 15);"),
                        r.id, QString::fromLatin1(r.call), r.clearance, r.haat, r.bearing, QString::fromLatin1(r.service),
                        r.lat, r.lon);
            // Coordinates differ between the two tables: tempdisplay takes decimal degrees with
            // east positive, fm_data whole units of 1/14400 degree with west positive.
            job.Execute(QStringLiteral("INSERT INTO fm_data (application_id, fac_callsign, lat, lon, party_id) "
                                       "VALUES (?, ?, ?, ?, 1);"),
                        r.id, QString::fromLatin1(r.call), jobcoordsLat(r.lat), jobcoordsLon(r.lon));
        }
    }
    // For example, latitude 30.0 is stored as 432000 and longitude -81.25 as 1170000, the sign
    // turned by the second helper. Rounding keeps a product just under a whole number from losing
    // a unit.
    static qint64 jobcoordsLat(double lat) { return std::llround(lat * 14400.0); }
    static qint64 jobcoordsLon(double lonEast) { return std::llround(-lonEast * 14400.0); }

    // The range has to be set before NewGridData, which picks the rows by it. The returned table
    // is already filled.
    FrmDispGridOnly* FillFM()
    {
        FrmDispGridOnly* g = stationgrid::CreateStationTable(ModeFM, nullptr);
        Panel().MapRange = 30;
        stationgrid::NewGridData();
        return g;
    }
    // Rows move with each sort, so tests find them by application id. Gives -1 when the station is
    // not listed.
    int RowOf(FrmDispGridOnly* g, long appId)
    {
        for (int r = 0; r < g->Adodc1->rowCount(); ++r)
            if (g->Adodc1->value(r, QStringLiteral("application_id")).toLongLong() == appId)
                return r;
        return -1;
    }
    // Reads fm_data itself and not the table on screen, to prove that a mark reached the job file.
    // The result is dereferenced unchecked, so the station must exist.
    QString StoredCall(long appId)
    {
        db::Database job(Globals().gJobDBPath, db::OpenMode::ReadOnly);
        return job.QueryValue(QStringLiteral("SELECT fac_callsign FROM fm_data WHERE application_id = ?"),
                              static_cast<qint64>(appId))
            ->toString();
    }
};

TEST_F(StationGridTest, TableListsRowsInRangeWithFormatsAndKeepsTheStationInFocus)
{
    MakeFMJob();
    FrmDispGridOnly* g = FillFM();
    EXPECT_EQ(Panel().TotalRec, 2);   // KBBB beyond the range, WAMX an AM row
    EXPECT_EQ(g->Adodc1->columns().first(), QStringLiteral("Callsign"));
    EXPECT_EQ(g->Adodc1->columns().last(), QStringLiteral("application_id"));
    // The id column comes last and is hidden: it is there for looking up rows, not for the reader.
    EXPECT_TRUE(g->DataGrid1->isColumnHidden(g->Adodc1->columnCount() - 1));
    const int haat = g->Adodc1->column(QStringLiteral("HAAT"));
    const int bearing = g->Adodc1->column(QStringLiteral("Bearing"));
    const int row = RowOf(g, 1);
    // 150.6 is rounded to 151, and a bearing is padded to three digits, so 7 reads 007.
    EXPECT_EQ(g->Adodc1->data(g->Adodc1->index(row, haat)).toString(), QStringLiteral("151"));
    EXPECT_EQ(g->Adodc1->data(g->Adodc1->index(row, bearing)).toString(), QStringLiteral("007"));

    // The station in focus stays current after a refill.
    Panel().gSelAppID = 3;
    // A refill rebuilds the rows, so the current row must be found again from the selected id.
    // Both the row and the id are checked, since a refill that moved to the first row could change
    // either.
    stationgrid::NewGridData();
    EXPECT_EQ(g->currentRow(), RowOf(g, 3));
    EXPECT_EQ(Panel().gSelAppID, 3);

    // Display order: "Distance" first, then "Callsign", hidden columns after.
    auto& fields = stationtables::gMapDispFields();
    // Everything is switched off first, so the two fields enabled next are the only visible ones
    // and their order numbers alone decide the result.
    for (auto& f : fields)
        f.Disp = false;
    fields[17].Disp = true;
    fields[17].DispOrdr = 0;
    fields[0].Disp = true;
    fields[0].DispOrdr = 1;
    stationgrid::NewGridData();
    EXPECT_EQ(g->Adodc1->columns().at(0), QStringLiteral("Distance"));
    EXPECT_EQ(g->Adodc1->columns().at(1), QStringLiteral("Callsign"));
    EXPECT_FALSE(g->DataGrid1->isColumnHidden(0));
    // The first column after the two chosen ones: fields switched off stay in the model but are
    // not shown.
    EXPECT_TRUE(g->DataGrid1->isColumnHidden(2));
}

// The header marks the column the rows are sorted by: the mode's own order at
// first, then the user's sort; a click that only picks a column for the next
// sort leaves the mark where the rows are sorted.
TEST_F(StationGridTest, TheSortedColumnIsMarked)
{
    MakeFMJob();
    FrmDispGridOnly* g = FillFM();
    QHeaderView* h = g->DataGrid1->horizontalHeader();
    // The default order of an FM table is ascending by this clearance, so the mark is expected
    // here before the user has sorted anything.
    const int clearance = g->Adodc1->column(QStringLiteral("73 207 Clearance"));
    const int call = g->Adodc1->column(QStringLiteral("Callsign"));
    ASSERT_GE(clearance, 0);
    ASSERT_GE(call, 0);
    EXPECT_TRUE(h->isSortIndicatorShown());
    EXPECT_EQ(h->sortIndicatorSection(), clearance);
    EXPECT_EQ(h->sortIndicatorOrder(), Qt::AscendingOrder);

    g->setSelectedColumn(call);
    // SortGrid takes its column from the selection, so that has to be set first. Descending by
    // call sign puts KCCC above KAAA, the two stations in range.
    g->SortGrid(QStringLiteral("desc"));
    EXPECT_EQ(h->sortIndicatorSection(), call);
    EXPECT_EQ(h->sortIndicatorOrder(), Qt::DescendingOrder);
    EXPECT_EQ(g->Adodc1->value(0, QStringLiteral("Callsign")).toString().trimmed(), QStringLiteral("KCCC"));

    // The header moves its mark on a click; the rows did not move.
    h->setSortIndicator(clearance, Qt::AscendingOrder);
    // Lets queued events run before looking, so that a mark put back after the click has had its
    // chance to return to the sorted column.
    QCoreApplication::processEvents();
    EXPECT_EQ(h->sortIndicatorSection(), call);
    EXPECT_EQ(h->sortIndicatorOrder(), Qt::DescendingOrder);
    // Clears the order left by this test's sort, since it is held outside the table and later
    // fills would follow it.
    jobview::SetMapOrderBy(QString());
}

struct SortCase {
    int mode;
    const char* orderBy;
    const char* field;
    bool ascending;
};

// No fixture is needed, as the mode and the order text are passed in. An empty text falls back to
// the mode's own field, the direction is read in either letter case, and a field without one, such
// as comm_city, sorts ascending.
TEST(StationTableSort, TheOrderIsReadAsTheQueryUsesIt)
{
    const SortCase cases[] = {
        {ModeFM, "", "target_clearance_207", true},   {ModeTV, "", "D2A_clearance", true},
        {ModeAM, "", "target_distance", true},        {ModeFM, "fac_callsign desc", "fac_callsign", false},
        {ModeTV, "target_bearing ASC", "target_bearing", true}, {ModeAM, "comm_city", "comm_city", true},
    };
    for (const SortCase& c : cases) {
        stationquery::MapChoices map;
        map.Orderby = QString::fromLatin1(c.orderBy);
        const auto order = stationquery::TableSortOrder(c.mode, map);
        EXPECT_EQ(order.field, QString::fromLatin1(c.field)) << c.orderBy;
        EXPECT_EQ(order.ascending, c.ascending) << c.orderBy;
    }
}

TEST_F(StationGridTest, NarrowColumnsSpringBackAndWidthsSurviveARestart)
{
    MakeFMJob();
    FrmDispGridOnly* g = FillFM();
    const int col = g->Adodc1->column(QStringLiteral("City"));
    struct Case {
        int dragged;
        int kept;
    };
    // Widths are in twips, and 150 is the least a column keeps: 100 springs back to it, 150 stays,
    // and 1500 is left alone.
    for (const Case c : {Case{100, 150}, Case{150, 150}, Case{1500, 1500}}) {
        // The header works in whole pixels, so the conversion drops a fraction. That is why widths
        // are compared to within one pixel's worth of twips.
        g->DataGrid1->horizontalHeader()->resizeSection(col, static_cast<int>(c.dragged / modUtilForm::TwipsPerPixelX()));
        EXPECT_NEAR(g->columnWidthTwips(col), c.kept, modUtilForm::TwipsPerPixelX()) << c.dragged;
        // Entry 3 is the City column. The drag must reach this record as well as the screen,
        // because the record is what gets saved.
        EXPECT_NEAR(stationtables::gMapDispFields()[3].ColWidth, c.kept, modUtilForm::TwipsPerPixelX());
    }
    g->DataGrid1->horizontalHeader()->resizeSection(col, static_cast<int>(100 / modUtilForm::TwipsPerPixelX()));
    const int stored = stationtables::gMapDispFields()[3].ColWidth;
    // Shutdown saves, the next start loads.
    DisplayFieldTable t{QStringLiteral("gMapdisp"), QStringLiteral("gMapdispOrdr"), QStringLiteral("gMapColWidth"),
                        &stationtables::gMapDispFields()};
    SaveDisplayFields(t);
    // Wipes the widths in memory, so the value found after loading can only have come from the
    // saved settings.
    stationtables::ResetColumnTables();
    EXPECT_EQ(stationtables::gMapDispFields()[3].ColWidth, 0);
    LoadDisplayFields(t);
    EXPECT_EQ(stationtables::gMapDispFields()[3].ColWidth, stored);
    stationgrid::NewGridData();
    EXPECT_NEAR(g->columnWidthTwips(col), 150, modUtilForm::TwipsPerPixelX());
}

TEST_F(StationGridTest, AFreshProfileOpensEveryColumnAsWideAsItsCaption)
{
    MakeFMJob();
    FrmDispGridOnly* g = FillFM();
    g->show();
    const QHeaderView* header = g->DataGrid1->horizontalHeader();
    const QFontMetrics fm(header->font());
    for (const char* caption : {"Latitude (NAD83)", "Longitude (NAD83)", "73 207 Min Separation", "Callsign"}) {
        const int c = g->Adodc1->column(QString::fromLatin1(caption));
        ASSERT_GE(c, 0) << caption;
        // Strictly wider than the caption's text, so that the caption has some room around it in
        // the header's own font.
        EXPECT_GT(g->DataGrid1->columnWidth(c), fm.horizontalAdvance(QString::fromLatin1(caption))) << caption;
    }
    // A refill (a sort, a redraw) keeps them so.
    stationgrid::NewGridData();
    const int lat = g->Adodc1->column(QStringLiteral("Latitude (NAD83)"));
    EXPECT_GT(g->DataGrid1->columnWidth(lat), fm.horizontalAdvance(QStringLiteral("Latitude (NAD83)")));
}

TEST_F(StationGridTest, PopupOffersTheItemsOfEachMode)
{
    struct Case {
        int mode;
        const char* service;
        const char* call;
        long antSys;
        const char* item;
        // An empty optional means the state leaves that property alone, which differs from
        // switching it off. The comparison tells the three apart.
        std::optional<bool> visible;
        std::optional<bool> enabled;
    };
    const QString hiddenCall = kHidden + QStringLiteral("KAAA");
    // The AM pair tests the limit for deleting an edited station: 20000000 is enabled and 19999999
    // is not. In an FM job the item is not offered at all, even with an id of 25000000. Hiding
    // works for FM rows alone, so an AM row in an FM job shows the item greyed.
    const Case cases[] = {
        {ModeFM, "FM", "KAAA", 0, "mnuPUGridHide", true, true},
        {ModeFM, "FM", "KAAA", 0, "mnuPUGridunHide", true, false},
        {ModeFM, "AM", "WAMX", 0, "mnuPUGridHide", true, false},
        {ModeFM, "AM", "WAMX", 0, "mnuPUGridShowDetails", true, false},
        {ModeFM, "FM", "KAAA", 25000000, "mnuPUGridDeleteEdited", false, false},
        {ModeFM, "FM", "KAAA", 0, "mnuPUGridAddNew", false, std::nullopt},
        {ModeFM, "FM", "KAAA", 0, "mnuPUGridAddToFMDU", false, std::nullopt},
        {ModeFM, "FM", "KAAA", 0, "mnuPUGridSortAsc", false, std::nullopt},
        {ModeAM, "", "WAAA", 20000000, "mnuPUGridDeleteEdited", true, true},
        {ModeAM, "", "WAAA", 19999999, "mnuPUGridDeleteEdited", true, false},
        {ModeAM, "", "WAAA", 0, "mnuPUGridExternalList", false, std::nullopt},
        {ModeAM, "", "WAAA", 0, "mnuPUGridHide", true, false},
        {ModeTV, "DT", "WTVA", 0, "mnuPUGridDeleteEdited", true, false},
        {ModeTV, "DT", "WTVA", 0, "mnuPUGridHide", true, false},
        {ModeTV, "DT", "WTVA", 0, "mnuPUGridExternalList", true, std::nullopt},
    };
    for (const auto& c : cases) {
        stationgrid::PopupCase pc;
        pc.mode = c.mode;
        pc.service = QString::fromLatin1(c.service);
        pc.callsign = QString::fromLatin1(c.call);
        pc.selAntSysID = c.antSys;
        const auto states = stationgrid::PopupItemStates(pc);
        const auto it = states.find(QString::fromLatin1(c.item));
        ASSERT_NE(it, states.end()) << c.item;
        EXPECT_EQ(it->second.visible, c.visible) << c.mode << c.item;
        EXPECT_EQ(it->second.enabled, c.enabled) << c.mode << c.item;
    }
    stationgrid::PopupCase hidden;
    hidden.callsign = hiddenCall;
    hidden.service = QStringLiteral("FM");
    // The mark in front of the call sign is what enables unhiding; the plain KAAA above has the
    // item disabled.
    EXPECT_EQ(stationgrid::PopupItemStates(hidden).at(QStringLiteral("mnuPUGridunHide")).enabled, true);
    stationgrid::PopupCase column;
    column.columnSelected = true;
    const auto cs = stationgrid::PopupItemStates(column);
    // With a column selected, the two sort items are the whole menu: each other item must be
    // explicitly invisible, not merely left unset.
    for (const auto& [name, st] : cs)
        EXPECT_EQ(st.visible, name == QLatin1String("mnuPUGridSortAsc") || name == QLatin1String("mnuPUGridSortDesc"))
            << name.toStdString();
}

TEST_F(StationGridTest, RightClickRecordsTheRowAndRunsTheChosenItem)
{
    MakeFMJob();
    FrmDispGridOnly* g = FillFM();
    g->setCurrentRow(RowOf(g, 1));
    QString seenSource;
    // Stands in for the menu and picks Hide while it is open. The popup's source is noted at that
    // moment because it holds only as long as the menu does.
    stationgrid::SetPopupShower([&](const std::map<QString, stationgrid::ItemState>&) {
        seenSource = Panel().gPopupSource;
        gridactions::mnuPUGridHide_Click();
    });
    Panel().gPopupSource = QStringLiteral("before");
    g->DataGrid1_MouseDown(Qt::RightButton);
    // Names the form, the service of the clicked row and the place clicked. Afterwards the earlier
    // value is put back, which the next check proves.
    EXPECT_EQ(seenSource, QStringLiteral("frmDispJobMap:FM|Grid"));
    EXPECT_EQ(Panel().gPopupSource, QStringLiteral("before"));
    EXPECT_EQ(Panel().gCurAppID, 1);
    // The mark shows in the table at once; the test does no refill in between.
    EXPECT_EQ(g->cell(QStringLiteral("Callsign")).toString(), kHidden + QStringLiteral("KAAA"));
    EXPECT_TRUE(JobFiles().gJobChanged);
}

TEST_F(StationGridTest, DoubleClickTogglesTheHighlightMark)
{
    MakeFMJob();
    FrmDispGridOnly* g = FillFM();
    g->setCurrentRow(RowOf(g, 1));
    // The first double-click writes the mark in front of the call sign in the job file, the second
    // takes it off again, leaving the name exactly as it began.
    g->DataGrid1_DblClick();
    EXPECT_EQ(StoredCall(1), kHighlight + QStringLiteral("KAAA"));
    EXPECT_TRUE(JobFiles().gJobChanged);
    g->DataGrid1_DblClick();
    EXPECT_EQ(StoredCall(1), QStringLiteral("KAAA"));
}

TEST_F(StationGridTest, HiddenStationsAreNeverNamedOnHover)
{
    MakeFMJob();
    Panel().MapRange = 30;
    MapState().MouseReach = 2.0;
    // Points at KAAA's own position and returns the tooltip that results. The text carries a
    // leading blank when a station is named and is empty when none is.
    auto hover = [] {
        hittests::MouseNearStation(30.0, -81.25);
        return jobview::MapTooltip();
    };
    EXPECT_EQ(hover(), QStringLiteral(" KAAA"));
    Panel().gSelAppID = 1;
    gridactions::mnuPUGridHide_Click();
    // Hiding marks the name in fm_data, while hovering reads the station list. This copies the
    // name across, as the test does not rebuild the list.
    auto copyToList = [this] {
        db::Database job(Globals().gJobDBPath);
        job.Execute(QStringLiteral("UPDATE tempdisplay SET fac_callsign = ? WHERE application_id = 1"), StoredCall(1));
    };
    copyToList();
    EXPECT_EQ(hover(), QString());
    gridactions::mnuPUGridunHide_Click();
    copyToList();
    EXPECT_EQ(hover(), QStringLiteral(" KAAA"));
    // Hiding marks fm_data: outside FM jobs nothing is written.
    Globals().gProgramMode = ModeAM;
    // The station was unhidden just before, so an unmarked name here shows that the click had no
    // effect in AM mode.
    gridactions::mnuPUGridHide_Click();
    EXPECT_EQ(StoredCall(1), QStringLiteral("KAAA"));
}

TEST_F(StationGridTest, CenterMapHereUsesEachServicesTable)
{
    db::Database job(Globals().gJobDBPath);
    // Each table keeps positions in its own way. fm_data and am_data divide by 14400 with west
    // positive: 410400 is 28.5 and 1166400 is -81. The TV columns are shifted by 90 and 180
    // degrees: 118.5 is 28.5 and 98.75 is -81.25. am_ant_sys holds plain degrees.
    job.Exec(QStringLiteral("CREATE TABLE fm_data (application_id int, lat int, lon int);"
                            "CREATE TABLE am_data (application_id int, lat int, lon int);"
                            "CREATE TABLE tv6_data (application_id int, lat int, lon int);"
                            "CREATE TABLE tv_eng_data (application_id int, biased_lat float, biased_long float);"
                            "CREATE TABLE am_ant_sys (application_id int, dLat float, dLon float);"
                            "INSERT INTO fm_data VALUES (7, 432000, 1170000);"
                            "INSERT INTO am_data VALUES (7, 410400, 1166400);"
                            "INSERT INTO tv_eng_data VALUES (7, 118.5, 98.75);"
                            "INSERT INTO am_ant_sys VALUES (7, 28.5, -81.25);"));
    std::optional<std::pair<double, double>> moved;
    // Replaces the map's recentring, so the test sees the position asked for, or nothing if no
    // move was made.
    jobview::Map().recenter = [&](double lat, double lon) { moved = std::make_pair(lat, lon); };
    struct Case {
        int mode;
        const char* source;
        std::optional<std::pair<double, double>> centre;
    };
    // The same station id is used throughout, so the result depends on mode and source alone. An
    // AM row in an FM job is read from am_data, but in AM mode from am_ant_sys. An unknown service
    // or another form's popup moves nothing.
    const Case cases[] = {
        {ModeFM, "frmDispJobMap:FM|Grid", std::make_pair(30.0, -81.25)},
        {ModeFM, "frmDispJobMap:AM|Grid", std::make_pair(28.5, -81.0)},
        {ModeFM, "frmDispJobMap:XX|Grid", std::nullopt},
        {ModeFM, "frmOther|Grid", std::nullopt},
        {ModeTV, "frmDispJobMap:DT|Grid", std::make_pair(28.5, -81.25)},
        {ModeAM, "frmDispJobMap:AM|Grid", std::make_pair(28.5, -81.25)},
    };
    Panel().gSelAppID = 7;
    for (const auto& c : cases) {
        // Cleared for each case, or a move from the case before would hide one that is missing
        // now.
        moved.reset();
        Globals().gProgramMode = c.mode;
        Panel().gPopupSource = QString::fromLatin1(c.source);
        gridactions::mnuPUMapCenterHere_Click();
        // Must stop the test on a mismatch, because the expected centre is dereferenced below
        // whenever a move took place.
        ASSERT_EQ(moved.has_value(), c.centre.has_value()) << c.source;
        if (moved) {
            EXPECT_NEAR(moved->first, c.centre->first, 1e-9) << c.source;
            EXPECT_NEAR(moved->second, c.centre->second, 1e-9) << c.source;
        }
    }
}

TEST_F(StationGridTest, AnAMSelectionOpensTheTowerTableOnlyWhenAskedFor)
{
    Globals().gProgramMode = ModeAM;
    {
        db::Database job(Globals().gJobDBPath);
        job.Exec(modStationList::AMCreateSql(QStringLiteral("tempdisplay")));
        // The three ids 11, 12 and 13 differ, so taking the wrong one as the antenna system would
        // show. Its towers are inserted in reverse order, and a tower of system 99 is added that
        // must not be listed.
        job.Exec(QStringLiteral(
            "CREATE TABLE am_towers (ant_sys_id int, elec_hgt_deg float, field_ratio float, orientation_deg float, "
            "phasing_deg float, rad_hgt_deg float, spacing_deg float, topload_a float, topload_b float, topload_c "
            "float, topload_d float, tower_num int, tower_ref_switch char(1), topload_apparent_hgt float);"
            "CREATE TABLE am_augs (ant_sys_id int, aug_id int, azimuth_deg float, span_deg float, radiation_aug float);"
            "INSERT INTO tempdisplay (fac_callsign, ant_sys_id, facility_id, application_id, target_distance) "
            "VALUES ('WAAA', 11, 12, 13, 5.0);"
            "INSERT INTO am_towers (ant_sys_id, tower_num) VALUES (11, 2), (11, 1), (99, 1);"));
    }
    FrmDispGridOnly* g = stationgrid::CreateStationTable(ModeAM, nullptr);
    g->show();
    // The station at distance 5 is still listed and selected with a range of 0, as the check of
    // the selected antenna system below shows.
    Panel().MapRange = 0;
    // A fresh profile: filling the table at the job's open shows no tower table.
    stationgrid::NewGridData();
    EXPECT_TRUE(stationgrid::gAMTowerGrid().isNull());
    EXPECT_EQ(Panel().gSelAntSysID, 11);
    // The user ticks "Display Tower Grid.": the next fill shows it.
    Set("AMTowGrid", "Show", QStringLiteral("True"));
    stationgrid::NewGridData();
    FrmDispGridOnly* towers = stationgrid::gAMTowerGrid().data();
    // Stops here if the table was not opened, since the pointer is used straight away.
    ASSERT_NE(towers, nullptr);
    EXPECT_EQ(towers->Adodc1->columnCount(), 13);
    EXPECT_EQ(towers->Adodc1->rowCount(), 2);
    // Tower 1 comes first although it was inserted second, so the rows are ordered by tower
    // number.
    EXPECT_EQ(towers->Adodc1->value(0, QStringLiteral("Tower Number")).toInt(), 1);
    // No augmentations: that table stays hidden.
    ASSERT_NE(stationgrid::gAMAugGrid().data(), nullptr);
    // The table object exists even though it has no rows for this system, so the test looks at its
    // visibility and not at whether it was created.
    EXPECT_FALSE(stationgrid::gAMAugGrid()->isVisible());
    // Opening and filling the tower table must not disturb the station selection it was built
    // from.
    EXPECT_EQ(Panel().gSelAntSysID, 11);
}

}  // namespace
