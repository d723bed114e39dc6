/*
 * Runs the station grid against real job database files and checks what it lists, what it records
 * in shared state and what it writes back. A case builds a job, creates the table for a mode, sets
 * Panel().MapRange and calls NewGridData, in that order, because the fill takes no arguments and
 * works from that state. Results are then read from the model (Adodc1), the view (DataGrid1),
 * Panel() and the job file. Globals(), Panel(), JobFiles() and the column tables outlive a single
 * grid, so the fixture resets state around each case, and cases that loop over modes reset it
 * again per round.
 */
#include "tests/app/jobview/StationJobFixture.h"

#include "app/jobview/windows/FrmDispGridOnly.h"
#include "app/jobview/StationTableModel.h"
#include "app/jobview/windows/modStationGrid.h"
#include "app/jobview/MapLink.h"
#include "app/jobview/modGridActions.h"
#include "app/map/modMapState.h"
#include "app/core/windows/modUtilForm.h"
#include "platform/ui/windows/DesktopInput.h"

#include <QApplication>
#include <QContextMenuEvent>
#include <QCoreApplication>
#include <QFile>
#include <QFontMetrics>
#include <QHeaderView>
#include <QTableView>

using modPanelState::Panel;

namespace {

class StationGridTest : public jvtest::StationJobTest {
protected:
    void SetUp() override
    {
        // The base class goes first, so the resets below work on the state it has prepared.
        StationJobTest::SetUp();
        // Tables left by an earlier case go before the job's state is reset.
        stationgrid::ResetForTests();
        ResetJobFileState();
    }
    void TearDown() override
    {
        // Reverse order of SetUp: the grid's tables go while what the base class set up still
        // stands.
        stationgrid::ResetForTests();
        StationJobTest::TearDown();
    }
    // Gives a filled FM table. MakeFMJob must have run before, since the fill reads the job.
    // NewGridData isn't told which table to fill; it finds the one CreateStationTable has just
    // made, so the two calls can't be swapped. Callers use the pointer but don't delete it:
    // ResetForTests clears the tables away.
    FrmDispGridOnly* FillFM()
    {
        FrmDispGridOnly* g = stationgrid::CreateStationTable(ModeFM, nullptr);
        // Has to be set before the fill. The range of 30 is what keeps KBBB out of the list.
        Panel().MapRange = 30;
        stationgrid::NewGridData();
        return g;
    }
    // Finds a row by its application_id, as row numbers change with the sort order and with each
    // refill. The column is hidden in the view but still readable in the model. Gives the first
    // match, or -1 when the station isn't listed, so a caller that needs a real row must check.
    int RowOf(FrmDispGridOnly* g, long appId)
    {
        for (int r = 0; r < g->Adodc1->rowCount(); ++r)
            if (g->Adodc1->value(r, QStringLiteral("application_id")).toLongLong() == appId)
                return r;
        return -1;
    }
};

TEST_F(StationGridTest, TableListsRowsInRangeWithFormatsAndKeepsTheStationInFocus)
{
    MakeFMJob();
    FrmDispGridOnly* g = FillFM();
    EXPECT_EQ(Panel().TotalRec, 2);   // KBBB beyond the range, WAMX an AM row
    EXPECT_EQ(g->Adodc1->columns().first(), QStringLiteral("Callsign"));
    EXPECT_EQ(g->Adodc1->columns().last(), QStringLiteral("application_id"));
    // The last column is application_id, the key RowOf relies on: it stays in the model and is
    // hidden in the view alone.
    EXPECT_TRUE(g->DataGrid1->isColumnHidden(g->Adodc1->columnCount() - 1));
    const int haat = g->Adodc1->column(QStringLiteral("HAAT"));
    const int bearing = g->Adodc1->column(QStringLiteral("Bearing"));
    const int row = RowOf(g, 1);
    // The text comes from data(), the formatted side of the model: the height as a whole number,
    // the bearing padded to three digits, so 7 degrees reads "007".
    EXPECT_EQ(g->Adodc1->data(g->Adodc1->index(row, haat)).toString(), QStringLiteral("151"));
    EXPECT_EQ(g->Adodc1->data(g->Adodc1->index(row, bearing)).toString(), QStringLiteral("007"));

    // The station in focus stays current after a refill.
    Panel().gSelAppID = 3;
    stationgrid::NewGridData();
    // The row is looked up again after the fill, because the station may stand at another row
    // number than before.
    EXPECT_EQ(g->currentRow(), RowOf(g, 3));
    EXPECT_EQ(Panel().gSelAppID, 3);

    // Display order: "Distance" first, then "Callsign", hidden columns after.
    auto& fields = stationtables::gMapDispFields();
    // With every field switched off first, the two switched on below are the only ones left to
    // show.
    for (auto& f : fields)
        f.Disp = false;
    // The index into the field table and the place on screen are separate: entry 17 is "Distance"
    // and goes to place 0, entry 0 is "Callsign" and goes to place 1.
    fields[17].Disp = true;
    fields[17].DispOrdr = 0;
    fields[0].Disp = true;
    fields[0].DispOrdr = 1;
    stationgrid::NewGridData();
    EXPECT_EQ(g->Adodc1->columns().at(0), QStringLiteral("Distance"));
    EXPECT_EQ(g->Adodc1->columns().at(1), QStringLiteral("Callsign"));
    EXPECT_FALSE(g->DataGrid1->isColumnHidden(0));
    // Column 2 is the first one after the two shown fields. It exists in the model, so its values
    // can still be read, but the view hides it.
    EXPECT_TRUE(g->DataGrid1->isColumnHidden(2));
}

// A name the station database brings shows in its cell as it is: its control
// and format characters by code, isolated when it holds one or a right-to-left
// letter, the blanks of a fixed-width field gone. A cell of codes (the status)
// and the value the table keeps are as read.
TEST_F(StationGridTest, NamesFromTheStationDatabaseShowAsTheyAre)
{
    // Unicode's first strong isolate and pop directional isolate. Text between the two can't
    // change the reading direction of the text around it.
    const QString fsi(QChar(0x2068)), pdi(QChar(0x2069));
    // One stored value and the text its cell must show. The column name is used to write the
    // value, the caption to find it again in the grid.
    struct Case {
        int mode;
        const char* column;    // of tempdisplay
        const char* caption;   // of the grid
        QString stored;
        QString shown;
    };
    // Worked through for the first row: the two trailing blanks go, U+202E becomes "<U+202E>", the
    // tab becomes "<U+0009>", and the isolates are put around the result. O'Brien Media loses its
    // blanks but gets no isolates, having nothing special in it. The trailing CR and LF of the TV
    // owner don't count as blanks and are shown by code. The status keeps its U+202E untouched.
    const Case cases[] = {
        {ModeFM, "comm_city", "City", QStringLiteral("Spring\u202Efield\tA  "),
         fsi + QStringLiteral("Spring<U+202E>field<U+0009>A") + pdi},
        {ModeFM, "fac_callsign", "Callsign", QStringLiteral("\u05E7\u05D5\u05DC-FM"),
         fsi + QStringLiteral("\u05E7\u05D5\u05DC-FM") + pdi},
        {ModeFM, "fm_dom_status", "Status", QStringLiteral("LIC\u202E"), QStringLiteral("LIC\u202E")},
        {ModeFM, "party_name", "Owner", QStringLiteral("O'Brien Media   "), QStringLiteral("O'Brien Media")},
        {ModeTV, "party_name", "Owner", QStringLiteral("Acme\u200B TV\r\n"),
         fsi + QStringLiteral("Acme<U+200B> TV<U+000D><U+000A>") + pdi},
        {ModeTV, "comm_state", "State", QStringLiteral("N\u202DY"), fsi + QStringLiteral("N<U+202D>Y") + pdi},
        {ModeAM, "comm_city", "City Served", QStringLiteral("\u202Etxt.exe"),
         fsi + QStringLiteral("<U+202E>txt.exe") + pdi},
        {ModeAM, "fac_callsign", "Callsign", QStringLiteral("WAAA\u0085   "), fsi + QStringLiteral("WAAA<U+0085>") + pdi},
    };
    for (const Case& c : cases) {
        // The table of the previous round goes before its job file is deleted and the mode
        // changes. On the first round there may be no file yet; the result of remove is ignored.
        stationgrid::ResetForTests();
        QFile::remove(Globals().gJobDBPath);
        Globals().gProgramMode = c.mode;
        {
            // The inner block destroys this connection before the grid fills itself from the same
            // file.
            db::Database job(Globals().gJobDBPath);
            job.Exec(c.mode == ModeAM   ? modStationList::AMCreateSql(QStringLiteral("tempdisplay"))
                     : c.mode == ModeTV ? modStationList::TVCreateSql(QStringLiteral("tempdisplay"))
                                        : modStationList::FMCreateSql(QStringLiteral("tempdisplay"), true));
            // A distance of 1 lies well within the range of 30 set below, so the row is listed.
            job.Exec(QStringLiteral("INSERT INTO tempdisplay (application_id, target_distance) VALUES (7, 1);"));
            if (c.mode == ModeTV)
                job.Exec(QStringLiteral("UPDATE tempdisplay SET D2A_clearance = 1;"));
            // The FM list leaves out AM stations, as WAMX shows in the case above, so the row
            // needs its service as well as a clearance.
            if (c.mode == ModeFM)
                job.Exec(QStringLiteral("UPDATE tempdisplay SET target_clearance_207 = 1, service = 'FM';"));
            // A column name can't be a bound parameter, so it is put into the text; it comes from
            // the literals above. The value is bound, so the quote in O'Brien and the control
            // characters reach the database unchanged.
            job.Execute(QStringLiteral("UPDATE tempdisplay SET %1 = ?;").arg(QLatin1String(c.column)), c.stored);
        }
        FrmDispGridOnly* g = stationgrid::CreateStationTable(c.mode, nullptr);
        Panel().MapRange = 30;
        stationgrid::NewGridData();
        const int col = g->Adodc1->column(QLatin1String(c.caption));
        // Stops the test here if the caption isn't found, because col is used as an index below.
        ASSERT_GE(col, 0) << c.caption;
        ASSERT_EQ(g->Adodc1->rowCount(), 1) << c.mode << c.caption;
        EXPECT_EQ(g->Adodc1->data(g->Adodc1->index(0, col)).toString(), c.shown) << c.mode << c.caption;
        // value() gives the stored text, trailing blanks included, where data() gave the display
        // form. Code that looks up or writes back a name needs the first.
        EXPECT_EQ(g->Adodc1->value(0, col).toString(), c.stored) << c.mode << c.caption;
    }
}

// The header marks the column the rows are sorted by: the mode's own order at
// first, then the user's sort; a click that only picks a column for the next
// sort leaves the mark where the rows are sorted.
TEST_F(StationGridTest, TheSortedColumnIsMarked)
{
    MakeFMJob();
    FrmDispGridOnly* g = FillFM();
    QHeaderView* h = g->DataGrid1->horizontalHeader();
    // The fresh FM list is sorted by this column, ascending, which the three checks of the header
    // below confirm.
    const int clearance = g->Adodc1->column(QStringLiteral("73 207 Clearance"));
    const int call = g->Adodc1->column(QStringLiteral("Callsign"));
    ASSERT_GE(clearance, 0);
    ASSERT_GE(call, 0);
    EXPECT_TRUE(h->isSortIndicatorShown());
    EXPECT_EQ(h->sortIndicatorSection(), clearance);
    EXPECT_EQ(h->sortIndicatorOrder(), Qt::AscendingOrder);

    // SortGrid is given a direction but no column, so the column must be selected first.
    g->setSelectedColumn(call);
    g->SortGrid(QStringLiteral("desc"));
    EXPECT_EQ(h->sortIndicatorSection(), call);
    EXPECT_EQ(h->sortIndicatorOrder(), Qt::DescendingOrder);
    // KAAA and KCCC are the two stations in range, so a descending sort puts KCCC on top. This
    // checks that the rows moved, not just the mark.
    EXPECT_EQ(g->Adodc1->value(0, QStringLiteral("Callsign")).toString().trimmed(), QStringLiteral("KCCC"));

    // The header moves its mark on a click; the rows did not move.
    h->setSortIndicator(clearance, Qt::AscendingOrder);
    // Lets posted events run before the mark is read, so the check sees the header in its settled
    // state.
    QCoreApplication::processEvents();
    EXPECT_EQ(h->sortIndicatorSection(), call);
    EXPECT_EQ(h->sortIndicatorOrder(), Qt::DescendingOrder);
    jobview::SetMapOrderBy(QString());
}

TEST_F(StationGridTest, NarrowColumnsSpringBackAndWidthsSurviveARestart)
{
    MakeFMJob();
    FrmDispGridOnly* g = FillFM();
    const int col = g->Adodc1->column(QStringLiteral("City"));
    // Widths in twips: what the user drags to, and what the grid keeps.
    struct Case {
        int dragged;
        int kept;
    };
    // Below, at and above the lower limit of 150: 100 springs back to 150, 150 stays, 1500 stays.
    for (const Case c : {Case{100, 150}, Case{150, 150}, Case{1500, 1500}}) {
        // The header counts in pixels, so twips are divided and cut to whole pixels. At 15 twips
        // to the pixel, 100 becomes 6 pixels, or 90 twips. That rounding is why the checks allow a
        // difference of one pixel.
        g->DataGrid1->horizontalHeader()->resizeSection(col, static_cast<int>(c.dragged / modUtilForm::TwipsPerPixelX()));
        EXPECT_NEAR(g->columnWidthTwips(col), c.kept, modUtilForm::TwipsPerPixelX()) << c.dragged;
        // Entry 3 is the City field. The kept width, not the dragged one, goes into the field
        // table at once, without a refill.
        EXPECT_NEAR(stationtables::gMapDispFields()[3].ColWidth, c.kept, modUtilForm::TwipsPerPixelX());
    }
    g->DataGrid1->horizontalHeader()->resizeSection(col, static_cast<int>(100 / modUtilForm::TwipsPerPixelX()));
    // Read before the reset below wipes it, to compare with what comes back from the saved
    // settings.
    const int stored = stationtables::gMapDispFields()[3].ColWidth;
    // Shutdown saves, the next start loads.
    DisplayFieldTable t{QStringLiteral("gMapdisp"), QStringLiteral("gMapdispOrdr"), QStringLiteral("gMapColWidth"),
                        &stationtables::gMapDispFields()};
    SaveDisplayFields(t);
    // Sets the widths to 0, so a load that did nothing couldn't pass the comparison. The
    // descriptor t holds a pointer to the live field table, so the load fills that same table
    // again.
    stationtables::ResetColumnTables();
    EXPECT_EQ(stationtables::gMapDispFields()[3].ColWidth, 0);
    LoadDisplayFields(t);
    EXPECT_EQ(stationtables::gMapDispFields()[3].ColWidth, stored);
    // Loading changes the field table; the fill then applies its widths to the view.
    stationgrid::NewGridData();
    EXPECT_NEAR(g->columnWidthTwips(col), 150, modUtilForm::TwipsPerPixelX());
}

TEST_F(StationGridTest, AFreshProfileOpensEveryColumnAsWideAsItsCaption)
{
    MakeFMJob();
    FrmDispGridOnly* g = FillFM();
    g->show();
    const QHeaderView* header = g->DataGrid1->horizontalHeader();
    // Measures with the header's own font, so caption and column width are both in pixels. The
    // strict comparison demands some room beyond the bare text.
    const QFontMetrics fm(header->font());
    for (const char* caption : {"Latitude (NAD83)", "Longitude (NAD83)", "73 207 Min Separation", "Callsign"}) {
        const int c = g->Adodc1->column(QString::fromLatin1(caption));
        ASSERT_GE(c, 0) << caption;
        EXPECT_GT(g->DataGrid1->columnWidth(c), fm.horizontalAdvance(QString::fromLatin1(caption))) << caption;
    }
    // A refill (a sort, a redraw) keeps them so.
    stationgrid::NewGridData();
    const int lat = g->Adodc1->column(QStringLiteral("Latitude (NAD83)"));
    EXPECT_GT(g->DataGrid1->columnWidth(lat), fm.horizontalAdvance(QStringLiteral("Latitude (NAD83)")));
}

// PopupItemStates works out the menu from the PopupCase alone, so no job or table is needed here.
TEST_F(StationGridTest, PopupOffersTheItemsOfEachMode)
{
    struct Case {
        int mode;
        const char* service;
        const char* call;
        long antSys;
        const char* item;
        // An empty optional is an expected result, not a wildcard: the item's state must then be
        // left unset.
        std::optional<bool> visible;
        std::optional<bool> enabled;
    };
    // A hidden station is marked by a prefix on its call sign, and the menu reads the mark from
    // there.
    const QString hiddenCall = kHidden + QStringLiteral("KAAA");
    // The antenna system number decides whether an edited AM record can be deleted: 20000000
    // enables the item, 19999999 leaves it visible but disabled. In FM the item is hidden, even at
    // 25000000.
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
    // The same item is disabled for plain KAAA in the table above; the prefix alone turns it on.
    EXPECT_EQ(stationgrid::PopupItemStates(hidden).at(QStringLiteral("mnuPUGridunHide")).enabled, true);
    stationgrid::PopupCase column;
    column.columnSelected = true;
    const auto cs = stationgrid::PopupItemStates(column);
    // Goes over all items returned, so one that stays visible beside the two sort items while a
    // column is selected fails the test.
    for (const auto& [name, st] : cs)
        EXPECT_EQ(st.visible, name == QLatin1String("mnuPUGridSortAsc") || name == QLatin1String("mnuPUGridSortDesc"))
            << name.toStdString();
}

TEST_F(StationGridTest, RightClickRecordsTheRowAndRunsTheChosenItem)
{
    MakeFMJob();
    FrmDispGridOnly* g = FillFM();
    // DataGrid1_MouseDown is given a button but no position, so the row it acts on is the current
    // one.
    g->setCurrentRow(RowOf(g, 1));
    QString seenSource;
    // Stands in for the real menu and runs during the mouse handler, which makes it the place to
    // see gPopupSource as a chosen item sees it. It holds seenSource by reference and must not be
    // called after this test ends.
    stationgrid::SetPopupShower([&](const std::map<QString, stationgrid::ItemState>&) {
        seenSource = Panel().gPopupSource;
        gridactions::mnuPUGridHide_Click();
    });
    // A recognisable value, to show that the handler puts the old source back once the pop-up is
    // done.
    Panel().gPopupSource = QStringLiteral("before");
    g->DataGrid1_MouseDown(Qt::RightButton);
    EXPECT_EQ(seenSource, QStringLiteral("frmDispJobMap:FM|Grid"));
    EXPECT_EQ(Panel().gPopupSource, QStringLiteral("before"));
    EXPECT_EQ(Panel().gCurAppID, 1);
    EXPECT_EQ(g->cell(QStringLiteral("Callsign")).toString(), kHidden + QStringLiteral("KAAA"));
    EXPECT_TRUE(JobFiles().gJobChanged);
}

// The pop-up by the keyboard: the context-menu key (as the window system
// hands it to the focused table) and Shift+F10 open it for the current row,
// at that row, as a right click on the row does.
TEST_F(StationGridTest, TheContextMenuKeyOpensThePopUpOfTheCurrentRow)
{
    InstallDesktopInput(qobject_cast<QApplication*>(QCoreApplication::instance()));
    MakeFMJob();
    FrmDispGridOnly* g = FillFM();
    g->show();
    g->activateWindow();
    // Lets the show and activation events through; without an active window the focus check below
    // can't succeed.
    QCoreApplication::processEvents();
    for (const bool shiftF10 : {false, true}) {
        SCOPED_TRACE(shiftF10);
        const int row = RowOf(g, 3);
        ASSERT_GE(row, 0);
        // Moves away and back, so the row is really changed on the second round too, where it
        // would already be current.
        g->setCurrentRow(RowOf(g, 1));
        g->setCurrentRow(row);
        g->DataGrid1->setFocus();
        ASSERT_EQ(QApplication::focusWidget(), g->DataGrid1);
        // A count rather than a flag, so a key press that opened the pop-up twice would fail.
        int shown = 0;
        QPoint at;
        stationgrid::SetPopupShower([&](const std::map<QString, stationgrid::ItemState>&) {
            ++shown;
            at = PopupPosition();
        });
        if (shiftF10) {
            QKeyEvent key(QEvent::KeyPress, Qt::Key_F10, Qt::ShiftModifier);
            QApplication::sendEvent(g->DataGrid1, &key);
        } else {
            // The event carries the middle of the table, not the row. The position check below
            // therefore fails if the pop-up just takes the event's position.
            const QPoint middle = g->DataGrid1->rect().center();
            QContextMenuEvent menu(QContextMenuEvent::Keyboard, middle, g->DataGrid1->mapToGlobal(middle));
            QApplication::sendEvent(g->DataGrid1, &menu);
        }
        EXPECT_EQ(shown, 1);
        EXPECT_EQ(Panel().gCurAppID, 3);
        EXPECT_EQ(g->currentRow(), row);
        // visualRect is in viewport coordinates, so the viewport does the mapping to the screen;
        // the table itself also includes the headers and would be off by their size.
        const QRect cell = g->DataGrid1->visualRect(g->DataGrid1->currentIndex());
        EXPECT_TRUE(QRect(g->DataGrid1->viewport()->mapToGlobal(cell.topLeft()), cell.size()).contains(at))
            << at.x() << "," << at.y();
    }
}

// The mark is a prefix within the stored call sign, so the second double click must give back
// exactly the original text.
TEST_F(StationGridTest, DoubleClickTogglesTheHighlightMark)
{
    MakeFMJob();
    FrmDispGridOnly* g = FillFM();
    g->setCurrentRow(RowOf(g, 1));
    g->DataGrid1_DblClick();
    EXPECT_EQ(StoredCall(1), kHighlight + QStringLiteral("KAAA"));
    EXPECT_TRUE(JobFiles().gJobChanged);
    g->DataGrid1_DblClick();
    EXPECT_EQ(StoredCall(1), QStringLiteral("KAAA"));
}

// The double click in a TV and an AM job: the mark lands on the call sign
// the station list shows (the facility's, where the job has the facility),
// and the job counts as changed, as in FM; a second double click takes it
// away. The TV row's application carries another call sign, as the FCC's
// tables often do after a call sign change.
TEST_F(StationGridTest, DoubleClickHighlightsTheShownCallSignAndMarksTheJobInEveryService)
{
    struct Case {
        int mode;
        const char* extraTable;
    };
    // The TV job gets an application table with a call sign of its own, to show which one is
    // marked. In the AM job am_towers is created and left empty.
    const Case cases[] = {{ModeTV, "application (application_id int, fac_callsign char(12))"},
                          {ModeAM, "am_towers (ant_sys_id int, tower_num int)"}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.mode);
        stationgrid::ResetForTests();
        // Clears the job's state between rounds, so that gJobChanged must be set by this round's
        // double click.
        ResetJobFileState();
        QFile::remove(Globals().gJobDBPath);
        Globals().gProgramMode = c.mode;
        {
            db::Database job(Globals().gJobDBPath);
            job.Exec(c.mode == ModeTV ? modStationList::TVCreateSql(QStringLiteral("tempdisplay"))
                                      : modStationList::AMCreateSql(QStringLiteral("tempdisplay")));
            // One text with several statements. Facility 12 is the link between the listed row and
            // the call sign that gets the mark; 13 is the application.
            job.Exec(QStringLiteral("CREATE TABLE facility (facility_id int, fac_callsign char(12));"
                                    "CREATE TABLE ") + QString::fromLatin1(c.extraTable) + QStringLiteral(";"
                                    "INSERT INTO facility VALUES (12, 'WXYZ');"
                                    "INSERT INTO tempdisplay (fac_callsign, facility_id, application_id, target_distance) "
                                    "VALUES ('WXYZ', 12, 13, 5.0);"));
            // Listed by its clearance in TV.
            if (c.mode == ModeTV)
                job.Exec(QStringLiteral("UPDATE tempdisplay SET D2A_clearance = -3.5;"));
            if (c.mode == ModeTV)
                job.Exec(QStringLiteral("INSERT INTO application VALUES (13, 'WXYZ-LD');"));
        }
        FrmDispGridOnly* g = stationgrid::CreateStationTable(c.mode, nullptr);
        // A range of 0 sets no limit here: the row at distance 5.0 is still listed.
        Panel().MapRange = 0;
        stationgrid::NewGridData();
        ASSERT_EQ(g->Adodc1->rowCount(), 1);
        g->setCurrentRow(0);
        // Opens a new read-only connection at each call, so it sees what has reached the file. The
        // result is dereferenced unchecked, which holds as long as facility 12 exists.
        const auto facilityCall = [] {
            db::Database job(Globals().gJobDBPath, db::OpenMode::ReadOnly);
            return job.QueryValue(QStringLiteral("SELECT fac_callsign FROM facility WHERE facility_id = 12"))->toString();
        };
        g->DataGrid1_DblClick();
        EXPECT_EQ(facilityCall(), kHighlight + QStringLiteral("WXYZ"));
        EXPECT_TRUE(JobFiles().gJobChanged);
        g->DataGrid1_DblClick();
        EXPECT_EQ(facilityCall(), QStringLiteral("WXYZ"));
        stationgrid::ResetForTests();
    }
}

TEST_F(StationGridTest, AnAMSelectionOpensTheTowerTableOnlyWhenAskedFor)
{
    Globals().gProgramMode = ModeAM;
    {
        db::Database job(Globals().gJobDBPath);
        job.Exec(modStationList::AMCreateSql(QStringLiteral("tempdisplay")));
        // The towers of system 11 are inserted as 2, then 1, and one tower belongs to system 99,
        // so the checks below cover both the order and the filter. am_augs stays empty.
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
    Panel().MapRange = 0;
    // A fresh profile: filling the table at the job's open shows no tower table.
    stationgrid::NewGridData();
    EXPECT_TRUE(stationgrid::gAMTowerGrid().isNull());
    // The selection is recorded even while no tower table is shown.
    EXPECT_EQ(Panel().gSelAntSysID, 11);
    // The user ticks "Display Tower Grid.": the next fill shows it.
    Set("AMTowGrid", "Show", QStringLiteral("True"));
    stationgrid::NewGridData();
    FrmDispGridOnly* towers = stationgrid::gAMTowerGrid().data();
    ASSERT_NE(towers, nullptr);
    // One column fewer than the 14 of am_towers.
    EXPECT_EQ(towers->Adodc1->columnCount(), 13);
    // Towers 1 and 2 of system 11; the tower of system 99 is left out. The next check finds tower
    // 1 first although it was inserted second.
    EXPECT_EQ(towers->Adodc1->rowCount(), 2);
    EXPECT_EQ(towers->Adodc1->value(0, QStringLiteral("Tower Number")).toInt(), 1);
    // No augmentations: that table stays hidden.
    ASSERT_NE(stationgrid::gAMAugGrid().data(), nullptr);
    EXPECT_FALSE(stationgrid::gAMAugGrid()->isVisible());
    // Filling the two extra tables must leave the station's own selection alone.
    EXPECT_EQ(Panel().gSelAntSysID, 11);
}

}  // namespace
