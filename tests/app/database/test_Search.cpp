// The basic station search, its result tables, the results window's grid and
// details, sorting, the lookups by key, the AM details and the CSV export.
#include "DatabaseFixture.h"

#include "app/database/SearchForms.h"
#include "app/database/frmDispData.h"
#include "app/database/frmSrchBasic.h"
#include "app/database/modSrch.h"
#include "app/jobview/StationTableModel.h"
#include "app/jobview/windows/modStationGrid.h"
#include "platform/db/SqlText.h"
#include "tests/testmain/GrowthRatio.h"

#include <QApplication>
#include <QFile>
#include <QHeaderView>
#include <QMouseEvent>
#include <QLineEdit>
#include <QPushButton>
#include <QTableView>

namespace {

using Service = frmDispData::Service;

// Adds to the shared set-up a short way to compare a whole result by its call signs.
class SearchTest : public DatabaseTest {
protected:
    // Reads the call signs from the table model in row order, so a comparison checks the order of
    // the rows as well as which ones were found. Columns hidden in the grid make no difference.
    static QStringList Calls(frmDispData* w)
    {
        QStringList c;
        for (int r = 0; r < w->Adodc1->rowCount(); ++r)
            c << w->Adodc1->value(r, QStringLiteral("Callsign")).toString();
        return c;
    }
};

TEST_F(SearchTest, TextInputsAreBoundAndMatchLiterally)
{
    MakeFMMaster();
    // The first three inputs are call sign, owner and city, and the last is the channel. An empty
    // input sets no condition.
    struct Case {
        modSrch::SearchInputs in;
        QStringList calls;
    } cases[] = {
        {{"", "O'Brien", "", "", ""}, {"WAAA"}},   // an apostrophe is part of the text
        {{"", "100%", "", "", ""}, {"WBBB"}},      // "%" is no wildcard
        {{"", "[", "", "", ""}, {}},               // nor does "[" break the query
        {{"", "|", "", "", ""}, {}},
        {{"", "1_00", "", "", ""}, {}},            // nor "_"
        {{"wc", "", "", "", ""}, {"WCCC"}},        // the call sign anywhere, any case
        {{"", "", "", "", "221"}, {"WCCC"}},
    };
    // A case that expects no rows follows one that found some, so an FM search without a match
    // must also empty the window.
    for (const auto& c : cases) {
        frmDispData* w = SearchFM(c.in);
        EXPECT_EQ(Calls(w), c.calls) << c.in.owner.toStdString() << c.in.callSign.toStdString();
    }
    // None of the odd inputs may lead to a message box, not even those that find nothing.
    EXPECT_EQ(msg->asked().size(), 0u);
}

TEST_F(SearchTest, ChannelAloneFindsThatChannelAndReportsTheCount)
{
    MakeFMMaster();
    // Instance hands out the form the application shares, so the test sees the same state a user
    // would.
    frmSrchBasic* d = frmSrchBasic::Instance();
    d->tbxChan->setText("250");
    // A channel alone is enough to search by; the text boxes may all stay empty.
    EXPECT_TRUE(d->IsDataPresent());
    // The name comes from gFMDBPath, although the rows are read from the work database.
    EXPECT_EQ(d->statusText(), "Searching: 2024_Jan_01.fmd");   // the packed database in use
    // Button 2 runs the search; the result window can be looked up only after it.
    d->cmdButton_Click(2);
    frmDispData* w = frmDispData::Loaded(Service::FM);
    // Loaded can return null when no window is open, so the test stops here instead of
    // dereferencing it.
    ASSERT_NE(w, nullptr);
    EXPECT_EQ(Calls(w), (QStringList{"WAAA", "WBBB", "WDDD"}));
    EXPECT_EQ(w->statusText(2), "Found 3 Records");
    // A search that went through closes the form behind it.
    EXPECT_FALSE(d->isVisible());
}

TEST_F(SearchTest, ReopenedInAnotherModeStartsEmptyWithTheCallSignBoxReady)
{
    MakeFMMaster();
    Globals().gProgramMode = ModeFM;
    frmSrchBasic* d = frmSrchBasic::Instance();
    // PrepareForShow decides whether the old entries stay, so it has to run before each showing
    // and after the mode is set.
    d->PrepareForShow();
    d->CallSign->setText("KNTK");
    d->tbxChan->setText("229");
    d->hide();
    // Shown again in the same mode: what was typed stays.
    d->PrepareForShow();
    EXPECT_EQ(d->CallSign->text(), "KNTK");
    d->hide();
    // In TV mode (a TV database at hand) the FM call sign and channel go.
    Globals().gProgramMode = ModeTV;
    // The FM file stands in as the TV database. This is enough because no search is run here; the
    // form just needs a file that exists.
    DbState().gTVWorkDBPath = DbState().gFMWorkDBPath;
    d->PrepareForShow();
    d->show();
    EXPECT_TRUE(d->CallSign->text().isEmpty());
    EXPECT_TRUE(d->tbxChan->text().isEmpty());
    // QWidget::focusWidget gives the focus child remembered by this window, so the check does not
    // need the window to be the active one.
    EXPECT_EQ(d->focusWidget(), d->CallSign);
    d->hide();
    Globals().gProgramMode = ModeFM;
}

TEST_F(SearchTest, ChannelChecksByMode)
{
    // The check has three outcomes because it runs while the user types. "25" in FM mode may still
    // become 250, so it is neither counted nor refused, whereas "150" cannot become an FM channel
    // by adding digits. "7" is complete in TV mode, and an empty box is no error.
    struct Case {
        int mode;
        const char* text;
        modSrch::ChannelCheck want;
    } cases[] = {
        {ModeFM, "150", modSrch::ChannelCheck::Invalid},  {ModeFM, "25", modSrch::ChannelCheck::NotCounted},
        {ModeFM, "250", modSrch::ChannelCheck::Counts},   {ModeFM, "301", modSrch::ChannelCheck::Invalid},
        {ModeTV, "7", modSrch::ChannelCheck::Counts},     {ModeTV, "70", modSrch::ChannelCheck::Invalid},
        {ModeTV, "", modSrch::ChannelCheck::NotCounted},
    };
    for (const auto& c : cases)
        EXPECT_EQ(modSrch::CheckChannel(c.mode, c.text), c.want) << c.text;
}

TEST_F(SearchTest, InvalidChannelIsReportedAndRemoved)
{
    MakeFMMaster();
    frmSrchBasic* d = frmSrchBasic::Instance();
    // Setting the text runs the check at once, with no click needed.
    d->tbxChan->setText("150");
    // Asserted first because back() on an empty list is undefined.
    ASSERT_FALSE(msg->asked().empty());
    EXPECT_EQ(msg->asked().back().text, "Invalid channel number");
    EXPECT_TRUE(d->tbxChan->text().isEmpty());
    // The refused text is removed, and with no other entry there is nothing left to search by.
    EXPECT_FALSE(d->cmdButton[2]->isEnabled());
}

TEST_F(SearchTest, MissingDatabaseLeavesOnlyCancel)
{
    // The path names a file that was not created. It is set before the form is fetched, so the
    // form meets the missing database from the start.
    DbState().gFMWorkDBPath = path("none.fdb");
    frmSrchBasic* d = frmSrchBasic::Instance();
    // With a database at hand this entry would be enough to search by, so the disabled buttons
    // below are due to the missing file.
    d->CallSign->setText("W");
    EXPECT_EQ(d->statusText(), "No Current Database");
    EXPECT_FALSE(d->cmdButton[2]->isEnabled());
    EXPECT_FALSE(d->cmdButton[1]->isEnabled());
    EXPECT_TRUE(d->cmdButton[0]->isEnabled());
}

TEST_F(SearchTest, RowsShowCoordinatesAndChannelAsText)
{
    MakeFMMaster();
    frmDispData* w = SearchFM({"WAAA", "", "", "", ""});
    ASSERT_EQ(w->NumRecs, 1);
    // 40.5 degrees becomes 40:30:00.
    EXPECT_EQ(w->Adodc1->value(0, QStringLiteral("Latitude (NAD27)")).toString(), "N40:30:00");
    // The stored 75.25 is positive west and so gets a W; the degrees are padded to three digits.
    EXPECT_EQ(w->Adodc1->value(0, QStringLiteral("Longitude (NAD27)")).toString(), "W075:15:00");
    EXPECT_EQ(w->Adodc1->value(0, QStringLiteral("Channel")).toString(), "250 : 97.9 MHz");
    // The details pane shows the current record.
    EXPECT_EQ(w->detailValue("Callsign"), "WAAA");
    EXPECT_EQ(w->detailValue("Owner"), "O'Brien Media");
    // The key column is there and hidden.
    const int id = w->Adodc1->column("application_id");
    // The key has to be the last column. It stays in the model because the picked record is known
    // by it, and is merely hidden in the view.
    ASSERT_EQ(id, w->Adodc1->columnCount() - 1);
    EXPECT_TRUE(w->DataGrid1->isColumnHidden(id));
}

TEST_F(SearchTest, FormatChanFollowsTheFCCNumbering)
{
    // 47 CFR 73.201: channel 201 is 88.1 MHz, channel 300 is 107.9 MHz, 0.2 MHz apart.
    struct Case {
        // The frequency is 47.9 MHz plus 0.2 MHz per channel: 47.9 + 0.2 x 221 = 92.1. The
        // formatter does no range check, so channel 0 gives 47.9 MHz instead of an error.
        int ch;
        const char* text;
    } cases[] = {{201, "201 : 88.1 MHz"}, {221, "221 : 92.1 MHz"}, {300, "300 : 107.9 MHz"}, {0, "0 : 47.9 MHz"}};
    for (const auto& c : cases)
        EXPECT_EQ(modSrch::FormatChan(c.ch), c.text);
}

TEST_F(SearchTest, SortingKeepsThePickedRecord)
{
    MakeFMMaster();
    frmDispData* w = SearchFM({"W", "", "", "", ""});
    ASSERT_EQ(w->NumRecs, 4);
    // The row is looked up by call sign, so the test does not depend on the order before sorting.
    w->selectRow(Calls(w).indexOf("WCCC"));
    w->DataGrid1_MouseDown(Qt::LeftButton);   // picks the record
    // The pick is stored as an application id, not a row number; a row number would point at
    // another station after the sort.
    EXPECT_EQ(modPanelState::Panel().gSelAppID, 13);
    const int latCol = w->Adodc1->column("Latitude (NAD27)");
    // SortGrid is given a direction but no column, so the column to sort by has to be selected
    // first. This replaces the row selection, and the picked record must survive it.
    w->DataGrid1->selectColumn(latCol);
    w->SortGrid("desc");
    // From north to south: 42:15, 41:45, 40:30 and 39:00. WCCC ends in the last row, and the
    // current record and the details have to follow it there.
    EXPECT_EQ(Calls(w), (QStringList{"WDDD", "WBBB", "WAAA", "WCCC"}));
    EXPECT_EQ(w->currentApplicationId(), 13);
    EXPECT_EQ(w->detailValue("Callsign"), "WCCC");
}

TEST_F(SearchTest, OneRowResultOffersBuildThisJobForAPickedCellAndSortingForAPickedHeading)
{
    // In a one-row grid a picked cell is a whole column to the selection
    // model; only a heading the user pressed asks for the sort items.
    MakeFMMaster();
    frmDispData* w = SearchFM({"WAAA", "", "", "", ""});
    ASSERT_EQ(w->NumRecs, 1);
    // The window is shown so that the grid has a layout; the cell and heading positions used below
    // come from it.
    w->show();
    std::map<QString, stationgrid::ItemState> shown;
    // The popup shower is shared by the whole program. The one in place is kept here and put back
    // at the end, because the replacement refers to a local variable that is gone once the test
    // returns.
    const stationgrid::PopupShower kept = stationgrid::CurrentPopupShower();
    // Records the state of the menu items instead of opening a menu, which would wait for a
    // choice.
    stationgrid::SetPopupShower([&shown](const std::map<QString, stationgrid::ItemState>& s) { shown = s; });
    // Sends a full click, press and release. The release reports no button held any more, as a
    // real one does. The point is in the coordinates of the target widget.
    auto press = [](QWidget* target, QPoint at, Qt::MouseButton button) {
        QMouseEvent e(QEvent::MouseButtonPress, at, target->mapToGlobal(at), button, button, Qt::NoModifier);
        QApplication::sendEvent(target, &e);
        QMouseEvent r(QEvent::MouseButtonRelease, at, target->mapToGlobal(at), button, Qt::NoButton, Qt::NoModifier);
        QApplication::sendEvent(target, &r);
    };
    // An item that is absent from the menu, or whose visibility was not set, counts as not
    // visible.
    auto visible = [&shown](const char* item) {
        const auto it = shown.find(QString::fromLatin1(item));
        return it != shown.end() && it->second.visible.value_or(false);
    };
    const int callCol = w->Adodc1->column("Callsign");
    // visualRect gives viewport coordinates, so the clicks go to the viewport and not to the grid
    // itself.
    const QPoint cell = w->DataGrid1->visualRect(w->Adodc1->index(0, callCol)).center();

    press(w->DataGrid1->viewport(), cell, Qt::LeftButton);
    // This is the trap of a one-row grid: the selection model reports a full column though just a
    // cell was clicked, so the menu cannot be chosen from selectedColumns alone.
    ASSERT_FALSE(w->DataGrid1->selectionModel()->selectedColumns().isEmpty());   // the whole (one-row) column
    press(w->DataGrid1->viewport(), cell, Qt::RightButton);
    EXPECT_TRUE(visible("mnuPUGridBldJob"));
    EXPECT_FALSE(visible("mnuPUGridSortAsc"));

    QHeaderView* heading = w->DataGrid1->horizontalHeader();
    press(heading->viewport(), QPoint(heading->sectionViewportPosition(callCol) + 5, heading->height() / 2),
          Qt::LeftButton);
    // Without this the states recorded for the first menu could satisfy the checks of the second.
    shown.clear();
    // The same cell is clicked as before; only the heading pressed in between makes the menu
    // differ.
    press(w->DataGrid1->viewport(), cell, Qt::RightButton);
    EXPECT_TRUE(visible("mnuPUGridSortAsc"));
    EXPECT_FALSE(visible("mnuPUGridBldJob"));
    stationgrid::SetPopupShower(kept);
}

TEST_F(SearchTest, LookupByKeyShowsThatRecord)
{
    MakeFMMaster();
    // Shows the record without the search form: the key and the database path are all it takes.
    modSrch::FMSearchByKey(12, DbState().gFMWorkDBPath);
    frmDispData* w = frmDispData::Loaded(Service::FM);
    ASSERT_NE(w, nullptr);
    EXPECT_EQ(Calls(w), QStringList{"WBBB"});
    EXPECT_EQ(w->detailValue("Facility_ID"), "502");
    // An output argument, empty at first, so the path found in it below must have been written by
    // the lookup.
    QString p;
    EXPECT_EQ(modSrch::GetApplicationFID(12, p), "502");
    EXPECT_EQ(p, DbState().gFMWorkDBPath);   // the path used is handed back
    EXPECT_EQ(modSrch::GetApplicationStatus(12, p), "LIC");
    // An unknown id gives an empty text, not an error.
    EXPECT_EQ(modSrch::GetApplicationFID(99, p), "");
    // While the program is busy a lookup gives up early: it returns an empty text even for a known
    // id and leaves the path argument alone.
    Globals().gBusy = true;
    QString untouched;
    EXPECT_EQ(modSrch::GetApplicationFID(12, untouched), "");
    EXPECT_TRUE(untouched.isEmpty());
}

TEST_F(SearchTest, CsvHoldsEveryColumnQuotedWhereNeeded)
{
    MakeFMMaster();
    // This owner has a comma in the name, which forces quoting in the CSV line.
    frmDispData* w = SearchFM({"", "Plains", "", "", ""});
    const QString csv = path("out.csv");
    w->ExportDataToCSV(csv);
    QFile f(csv);
    ASSERT_TRUE(f.open(QIODevice::ReadOnly));
    // Splitting at the line feed leaves the carriage return on each line, so the expected endings
    // below include "\r".
    const QList<QByteArray> lines = f.readAll().split('\n');
    ASSERT_GE(lines.size(), 2);
    EXPECT_TRUE(lines[0].startsWith("Owner,Callsign,Channel,"));
    // The key column is exported although the grid hides it.
    EXPECT_TRUE(lines[0].endsWith(",application_id\r"));
    EXPECT_TRUE(lines[1].startsWith("\"Plains, Inc.\",WDDD,250 : 97.9 MHz,"));
    EXPECT_TRUE(lines[1].endsWith(",14\r"));
    // Cells: Null is one blank, the call-sign marks go, commas quote.
    EXPECT_EQ(modSrch::CsvCell(QVariant()), " ");
    // A mark is removed at the front only; the same character at the end stays.
    EXPECT_EQ(modSrch::CsvCell(QString(QChar(164)) + "KAAA" + QChar(164)), "KAAA" + QString(QChar(164)));
    EXPECT_EQ(modSrch::CsvCell(QString(QChar(187)) + "KBBB"), "KBBB");
    // A quote inside a cell is doubled and the whole cell is put in quotes, even when it has no
    // comma.
    EXPECT_EQ(modSrch::CsvCell(QString("say \"hi\"")), "\"say \"\"hi\"\"\"");
    EXPECT_EQ(modSrch::CsvCell(QString("Smith, \"Big\"")), "\"Smith, \"\"Big\"\"\"");
    // No rows: the header alone.
    w = SearchFM({"NOSUCH", "", "", "", ""});
    EXPECT_EQ(w->statusText(2), "Found 0 Records");
    w->ExportDataToCSV(csv);
    QFile g(csv);
    ASSERT_TRUE(g.open(QIODevice::ReadOnly));
    // A single line feed means the header line is finished and no blank or partial row follows it.
    EXPECT_EQ(g.readAll().count('\n'), 1);
    // A name under five characters writes nothing.
    w->ExportDataToCSV("a.c");
    EXPECT_FALSE(QFile::exists("a.c"));
}

// A TV master with the eight source tables, channel 7 held by two applications.
QString MakeTVMaster(const QString& file)
{
    db::Database d(file, db::OpenMode::ReadWriteCreate);
    d.Exec("CREATE TABLE application (application_id int, facility_id int, assoc_facility_id int, fac_callsign "
           "char(12), comm_city varchar(20), comm_state char(2), station_channel int, app_arn char(12))");
    d.Exec("CREATE TABLE tv_eng_data (application_id int, facility_id int, antenna_id int, elevation_antenna_id int, "
           "station_channel int, tv_dom_status char(6), biased_lat float, biased_long float, vsd_service char(2))");
    d.Exec("CREATE TABLE facility (facility_id int, comm_city varchar(20), comm_state char(2), fac_callsign char(12), "
           "fac_channel int)");
    d.Exec("CREATE TABLE supp_facility (parent_facility_id int, comm_city char(20), supp_callsign varchar(12))");
    d.Exec("CREATE TABLE fac_party (facility_id int, party_id int)");
    d.Exec("CREATE TABLE party (party_id int, party_name varchar(60), party_legal_name varchar(255))");
    d.Exec("CREATE TABLE tv_app_indicators (application_id int, rule_73_610_ind char(1))");
    d.Exec("CREATE TABLE gen_app_indicators (application_id int, edu_comm_flg char(1))");
    d.Exec("CREATE TABLE dtv_facility (facility_id int, dtv_channel int)");
    // The application and facility tables carry different cities and call signs for the same
    // station, APPTOWN against FACTOWN and KSEV against KSEV-TV. A column filled from the wrong
    // table therefore shows up.
    d.Exec("INSERT INTO application VALUES (71, 700, 0, 'KSEV', 'APPTOWN', 'NE', 7, 'BLCT-1')");
    d.Exec("INSERT INTO application VALUES (72, 701, 0, 'KSVN', 'OTHER', 'KS', 7, 'BLCT-2')");
    // No facility row exists for 702, so a search that demanded one would lose this application.
    d.Exec("INSERT INTO application VALUES (80, 702, 0, 'KEIT', 'X', 'KS', 8, 'BLCT-3')");
    d.Exec("INSERT INTO tv_eng_data VALUES (71, 700, 31, 41, 7, 'LIC', 131.0, 280.0, 'DT')");
    d.Exec("INSERT INTO facility VALUES (700, 'FACTOWN', 'NE', 'KSEV-TV', 7)");
    d.Exec("INSERT INTO facility VALUES (701, 'FAC2', 'KS', 'KSVN', 7)");
    d.Exec("INSERT INTO supp_facility VALUES (700, NULL, 'K07XX')");   // a Null city of a later source
    // Facility 700 is the only one with an owner here; for the others the owner columns have
    // nothing to draw on.
    d.Exec("INSERT INTO fac_party VALUES (700, 9)");
    d.Execute("INSERT INTO party VALUES (9, 'Owner Nine', ?1)", QString(80, QChar('L')));
    d.Exec("INSERT INTO tv_app_indicators VALUES (71, 'Y')");
    d.Exec("INSERT INTO gen_app_indicators VALUES (71, 'C')");
    d.Exec("INSERT INTO dtv_facility VALUES (700, 9)");
    return file;
}

TEST_F(SearchTest, TVSearchGivesOneRowPerApplicationWithEachColumnFromItsOwnTable)
{
    Globals().gProgramMode = ModeTV;
    const QString master = MakeTVMaster(path("tv.tdb"));
    // Get supplies the TV window without a search having run, unlike Loaded, which is checked for
    // null elsewhere.
    frmDispData* w = frmDispData::Get(Service::TV);
    w->NewSearch(master, modSrch::TVSearchQuery({"", "", "", "", "7"}), searchfields::TVColumnDefinition());
    // Applications 71 and 72 are on channel 7 and 80 is on 8. The count also shows that joining
    // the other tables neither repeats an application nor loses 72, which has no owner.
    ASSERT_EQ(w->NumRecs, 2);
    EXPECT_EQ(w->Adodc1->columnCount(), 92 + 6);
    // Query order is kept.
    EXPECT_EQ(w->Adodc1->value(0, QStringLiteral("Application ID")).toString(), "71");
    EXPECT_EQ(w->Adodc1->value(1, QStringLiteral("Application ID")).toString(), "72");
    EXPECT_EQ(w->Adodc1->value(0, QStringLiteral("Application City")).toString(), "APPTOWN");
    EXPECT_EQ(w->Adodc1->value(0, QStringLiteral("Fac City")).toString(), "FACTOWN");
    // The Null city comes out as an empty text.
    EXPECT_TRUE(w->Adodc1->value(0, QStringLiteral("Supp City")).toString().isEmpty());
    EXPECT_EQ(w->Adodc1->value(0, QStringLiteral("Application CallSign")).toString(), "KSEV");
    EXPECT_EQ(w->Adodc1->value(0, QStringLiteral("Fac CallSign")).toString(), "KSEV-TV");
    EXPECT_EQ(w->Adodc1->value(0, QStringLiteral("Elevation Antenna ID")).toString(), "41");
    EXPECT_EQ(w->Adodc1->value(0, QStringLiteral("Owner")).toString(), "Owner Nine");
    // The stored name has 80 letters; the column keeps the first 64.
    EXPECT_EQ(w->Adodc1->value(0, QStringLiteral("Legal Name")).toString().size(), 64);
    EXPECT_EQ(w->Adodc1->value(0, QStringLiteral("party_id")).toInt(), 9);
    // Application 72 has no owner, and a missing key reads as 0.
    EXPECT_EQ(w->Adodc1->value(1, QStringLiteral("party_id")).toInt(), 0);
    // Nothing found changes nothing.
    w->NewSearch(master, modSrch::TVSearchQuery({"NONE", "", "", "", ""}), QString());
    // The two rows of the search before are still shown, so a caller cannot tell an empty result
    // from the row count alone.
    EXPECT_EQ(w->NumRecs, 2);
    // Call signs compare in upper case on both sides.
    w->NewSearch(master, modSrch::TVSearchQuery({"ksv", "", "", "", ""}), QString());
    // "ksv" fits KSVN but not KSEV, where an E stands in between.
    EXPECT_EQ(w->NumRecs, 1);
    // Show Details of one application.
    modSrch::TVsearchByKey(71, master);
    ASSERT_EQ(w->NumRecs, 1);
    EXPECT_EQ(w->detailValue("Application CallSign"), "KSEV");
}

TEST_F(SearchTest, TVTextInputsAreBoundAndMatchLiterally)
{
    const QString master = MakeTVMaster(path("tv.tdb"));
    {
        // The inner block closes the writing connection before the file is opened read-only below.
        db::Database d(master, db::OpenMode::ReadWrite);
        d.Exec("INSERT INTO application VALUES (90, 703, 0, 'KNIN', 'X', 'KS', 9, 'BLCT-4')");
        // Gives applications 72, 80 and 90 an owner each, through their facilities 701, 702 and
        // 703.
        d.Exec("INSERT INTO fac_party VALUES (701, 10), (702, 11), (703, 12)");
        d.Execute("INSERT INTO party VALUES (10, ?1, NULL)", QString("O'Brien Media"));
        d.Execute("INSERT INTO party VALUES (11, ?1, NULL)", QString("100% Television"));
        // The counterpart of "100%": with wildcards let through, both "100%" and "1_00" would find
        // this owner and so application 90.
        d.Execute("INSERT INTO party VALUES (12, ?1, NULL)", QString("1000 Television"));
    }
    // "KS_V" read as a pattern would fit KSEV, and "APP%" would fit APPTOWN; as plain text neither
    // occurs in the data.
    struct Case {
        modSrch::SearchInputs in;
        std::vector<int> apps;
    } cases[] = {
        {{"", "O'Brien", "", "", ""}, {72}},   // an apostrophe is part of the text
        {{"", "100%", "", "", ""}, {80}},      // "%" is no wildcard
        {{"", "1_00", "", "", ""}, {}},        // nor "_"
        {{"", "[", "", "", ""}, {}},           // nor does "[" break the query
        {{"", "|", "", "", ""}, {}},
        {{"KS_V", "", "", "", ""}, {}},        // in a call sign neither
        {{"", "", "APP%", "", ""}, {}},        // nor in a city
        {{"ksv", "", "", "", ""}, {72}},
    };
    db::Database d(master, db::OpenMode::ReadOnly);
    for (const auto& c : cases) {
        SCOPED_TRACE(c.in.owner.toStdString() + c.in.callSign.toStdString() + c.in.city.toStdString());
        const modSrch::Query q = modSrch::TVSearchQuery(c.in);
        // The query is run directly, not through the window, because the window keeps its old rows
        // when nothing is found and many cases here expect nothing. Appending ORDER BY works as
        // long as the query has no ending of its own after the conditions.
        auto st = d.Prepare(q.sql + " ORDER BY application_id");
        // SQL parameters are numbered from 1, the vector from 0.
        for (std::size_t i = 0; i < q.params.size(); ++i)
            st.Bind(static_cast<int>(i) + 1, q.params[i]);
        std::vector<int> got;
        while (st.Step())
            got.push_back(st.GetInt(0));
        EXPECT_EQ(got, c.apps);
    }
}

// Runs of "*" and "?" typed into a box find what they find as typed, and a
// pasted run of thousands of "*" costs no more per row than one.
TEST_F(SearchTest, TVWildcardRunsFindWhatTheyReadAndCostAsOne)
{
    const QString master = MakeTVMaster(path("tv.tdb"));
    // Opened for writing because rows are added through this connection further down, after the
    // first round of searches.
    db::Database d(master, db::OpenMode::ReadWrite);
    d.Exec("INSERT INTO application VALUES (90, 703, 0, 'KNIN', 'X', 'KS', 9, 'BLCT-4')");
    // Runs a query with its parameters and returns the application ids in rising order, so two
    // queries can be compared by their results. The id must be the first column.
    auto found = [&d](const QString& sql, const std::vector<QVariant>& params) {
        auto st = d.Prepare(sql + " ORDER BY application_id");
        for (std::size_t i = 0; i < params.size(); ++i)
            st.Bind(static_cast<int>(i) + 1, params[i]);
        std::vector<int> got;
        while (st.Step())
            got.push_back(st.GetInt(0));
        return got;
    };
    struct Case {
        const char* typed;
        // In a run of wildcards each "?" becomes "_", and these are followed by one "%" if the run
        // holds a "*". So "**?*" in the first case shrinks to "_%". The search adds a "*" at both
        // ends, which joins the run there: "?*?S" is read as "*?*?S*" and gives "__%S%".
        const char* bound;   // the pattern the search binds
    } cases[] = {
        {"K**?*V", "%K_%V%"}, {"k*?*?*n", "%K__%N%"},     {"?*?S", "__%S%"}, {"**", "%"},
        {"?????????", "_________%"}, {"S?V", "%S_V%"}, {"N*?*?", "%N__%"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.typed);
        const modSrch::Query q = modSrch::TVSearchQuery({QString::fromLatin1(c.typed), "", "", "", ""});
        // A call sign alone must bind one parameter; the next line reads it.
        ASSERT_EQ(q.params.size(), 1u);
        EXPECT_EQ(q.params[0].toString(), QLatin1String(c.bound));
        // The same answer as the typed pattern taken literally, run by run.
        const QVariant literal = db::LikePattern("*" + QString::fromLatin1(c.typed).toUpper() + "*");
        // Compares rows, not just patterns: the shortened pattern must find what the unshortened
        // one finds when it is applied to the same column.
        EXPECT_EQ(found(q.sql, q.params),
                  found("SELECT application_id FROM application WHERE upper(fac_callsign) LIKE ?1" +
                            db::LikeEscapeClause(),
                        {literal}));
    }
    {
        // One transaction around the 2000 inserts, since otherwise each would be committed by
        // itself, which is far slower.
        db::Transaction tx(d);
        // These call signs start with W and hold no KSEV, so the timed search has to try the
        // pattern on 2000 rows that do not fit.
        for (int i = 1000; i < 3000; ++i)
            d.Execute("INSERT INTO application VALUES (?1, 0, 0, ?2, 'TOWN', 'KS', 30, 'BLCDT')", i,
                      QString("W%1").arg(i));
        tx.Commit();
    }
    auto search = [&](int stars) {
        const modSrch::Query q = modSrch::TVSearchQuery({QString(stars, '*') + "KSEV", "", "", "", ""});
        // The query is copied into the returned function because it is local to this one. Building
        // it happens outside the returned function, so the timing covers running the query and not
        // shortening the pattern.
        return [&found, q] { EXPECT_EQ(found(q.sql, q.params), std::vector<int>{71}); };
    };
    // The runs of 1 and 30000 stars come down to the same bound pattern, so the two searches
    // should take about the same time.
    EXPECT_LT(testsupport::TimeRatio(search(1), search(30000)), testsupport::kLinearGrowthBound);
}

// The job layout keeps the site as dLat/dLon (east positive); the FCC's
// tables as degrees, minutes, seconds and hemisphere letters.
TEST_F(SearchTest, AMDetailsGiveOneRowPerAntennaSystem)
{
    // Both layouts hold the same stations and must give the same rows, so one table of expected
    // values serves for both.
    for (const bool fccLayout : {false, true}) {
        SCOPED_TRACE(fccLayout);
        const QString file = path(fccLayout ? "fcc.amd" : "am.amd");
        {
            db::Database d(file, db::OpenMode::ReadWriteCreate);
            d.Exec("CREATE TABLE application (application_id int, facility_id int, app_arn char(12), file_prefix char(10), "
                   "app_type varchar(4), fac_callsign char(12), fac_frequency int)");
            d.Exec("CREATE TABLE facility (facility_id int, comm_city varchar(20), comm_state char(2), fac_callsign "
                   "varchar(12), fac_city varchar(20), fac_country char(2), fac_frequency int, fac_state char(2), "
                   "fac_status varchar(5))");
            d.Exec("CREATE TABLE party (party_id int, party_name varchar(60), party_city varchar(20), party_state char(2), "
                   "party_country char(2), party_legal_name varchar(255))");
            d.Exec("CREATE TABLE fac_party (facility_id int, party_id int)");
            d.Exec("CREATE TABLE am_eng_data (application_id int, facility_id int, station_class char(1), region_2_class "
                   "char(1), time_zone char(1), broadcast_schedule char(1), specified_hours varchar(25), feed_circ_type "
                   "varchar(25))");
            d.Exec("CREATE TABLE am_ant_sys (application_id int, ant_sys_id int, ant_mode varchar(4), aug_count int, "
                   "domestic_pattern char(1), bad_data_switch char(1), dLat float, dLon float, q_factor float, "
                   "q_factor_custom_ind char(1), dummy_data_switch char(1), hours_operation char(1), rms_theoretical float, "
                   "rms_standard float, rms_augmented float, am_dom_status char(1), ant_dir_ind char(1), grandfathered_ind "
                   "char(1), tower_count int, power float, specified_hrs_range varchar(25))");
            d.Exec("CREATE TABLE intl_tracking (application_id int, can_coord_status char(1), hours_operation char(1), "
                   "intl_class varchar(2), itu_coord_status char(1), mex_coord_status char(1), neg_allot_ind varchar(4), "
                   "notified_pattern char(1), notified_status char(1), region_2_status char(1), updating_agency "
                   "varchar(4), intl_status char(6))");
            d.Exec("CREATE TABLE amcmnts (application_id int, comment varchar(255))");
            // Applications 1 and 2 belong to the same facility, 50. Asking for application 1 below
            // also brings the antenna system of application 2.
            d.Exec("INSERT INTO application VALUES (1, 50, 'BL-1', 'BL', 'LIC', 'KAAM', 1000)");
            d.Exec("INSERT INTO application VALUES (2, 50, 'BP-2', 'BP', 'CP', 'KAAM', 1000)");
            d.Exec("INSERT INTO facility VALUES (50, 'OMAHA', 'NE', 'KAAM', 'OMAHA', 'US', 1000, 'NE', 'LIC')");
            d.Exec("INSERT INTO am_eng_data VALUES (1, 50, 'B', 'B', 'C', 'U', '', '')");
            d.Exec("INSERT INTO am_eng_data VALUES (2, 50, 'D', 'D', 'C', 'D', '', '')");
            // The status has blanks around it and is shown trimmed, as "L". The Q factor of -1 is
            // shown as "--".
            d.Exec("INSERT INTO am_ant_sys VALUES (1, 901, 'DAN', 0, 's', 'N', 41.25, -96.0, -1, 'N', 'N', 'n', 300, 310, "
                   "320, ' L ', 'Y', 'N', 3, 5, '')");
            d.Exec("INSERT INTO am_ant_sys VALUES (1, 902, 'ND', 2, 'A', 'N', 41.25, -96.0, 1234.5, 'N', 'N', 'D', 300, 310, "
                   "320, 'L', 'N', 'N', 1, 50, '')");
            // Neither the empty pattern nor the hours letter X is a known code; the row must still
            // appear, with fallback texts in those columns.
            d.Exec("INSERT INTO am_ant_sys VALUES (2, 903, 'DAHD', 0, '', 'N', 41.25, -96.5, 2.5, 'N', 'N', 'X', 300, 310, "
                   "320, 'L', 'Y', 'N', 2, 1, '')");
            // 300 characters against the 255 that are kept. Application 2 gets no comment, so its
            // row expects length 0.
            d.Execute("INSERT INTO amcmnts VALUES (1, ?1)", QString(300, QChar('c')));
            if (fccLayout) {
                // The same rows with the site in the FCC's columns instead.
                d.Exec("ALTER TABLE am_ant_sys ADD COLUMN lat_deg int");
                d.Exec("ALTER TABLE am_ant_sys ADD COLUMN lat_min int");
                d.Exec("ALTER TABLE am_ant_sys ADD COLUMN lat_sec float");
                d.Exec("ALTER TABLE am_ant_sys ADD COLUMN lat_dir char(1)");
                d.Exec("ALTER TABLE am_ant_sys ADD COLUMN lon_deg int");
                d.Exec("ALTER TABLE am_ant_sys ADD COLUMN lon_min int");
                d.Exec("ALTER TABLE am_ant_sys ADD COLUMN lon_sec float");
                d.Exec("ALTER TABLE am_ant_sys ADD COLUMN lon_dir char(1)");
                // Has to run before dLon is dropped, because the minutes are taken from it: -96.5
                // gives 96 degrees and 30 minutes. The sign moves into the letter W.
                d.Exec("UPDATE am_ant_sys SET lat_deg = 41, lat_min = 15, lat_sec = 0, lat_dir = 'N', lon_deg = 96, "
                       "lon_min = CASE WHEN dLon = -96.5 THEN 30 ELSE 0 END, lon_sec = 0, lon_dir = 'W'");
                d.Exec("ALTER TABLE am_ant_sys DROP COLUMN dLat");
                d.Exec("ALTER TABLE am_ant_sys DROP COLUMN dLon");
            }
        }
        // Called after the block above has closed its connection. The result is a table, tmpTbl,
        // written into the same file, and the path used is returned.
        const QString used = modSrch::FillAMDetails(1, file);
        EXPECT_EQ(used, file);
        db::Database d(file, db::OpenMode::ReadOnly);
        auto st = d.Prepare("SELECT [Ant Mode], [Domestic Pattern], [Op Hours], [Class], [RMS mV/m (Std)], "
                            "[RMS mV/m (Theo)], [Q Factor], [Freq kHz], [Aug Count], [Comments], [Domestic Status], "
                            "ant_sys_id, [Latitude (NAD27)], [Longitude (NAD27)] FROM tmpTbl");
        // The fields follow the order of the SELECT list, as the checks below read the columns by
        // number. The RMS value shown depends on the pattern: Standard shows 310.0 under Std, the
        // unknown one 300.0 under Theo, and Augmented neither. Just the augmented system shows its
        // count, 2.
        struct Row {
            const char *mode, *kind, *hours, *cls, *std, *theo, *q, *freq, *aug;
            int commentLength;
            const char* status;
            int ant;
            const char *lat, *lon;
        } want[] = {
            {"DA-N", "Standard", "Nighttime", "B", "310.0", "", "--", "1,000", "", 255, "L", 901, "N41:15:00", "W096:00:00"},
            {"ND", "Augmented", "Daytime", "B", "", "", "1,234.5", "1,000", "2", 255, "L", 902, "N41:15:00", "W096:00:00"},
            {"DAHD", "Unknown", "?? AS_RST!hours_operaton ??", "D", "", "300.0", "2.5", "1,000", "", 0, "L", 903,
             "N41:15:00", "W096:30:00"},
        };
        int n = 0;
        for (const Row& r : want) {
            // Stops at a missing row, since its columns could not be read.
            ASSERT_TRUE(st.Step());
            EXPECT_EQ(st.GetText(0), r.mode);
            EXPECT_EQ(st.GetText(1), r.kind);
            EXPECT_EQ(st.GetText(2), r.hours);
            EXPECT_EQ(st.GetText(3), r.cls);
            EXPECT_EQ(st.GetText(4), r.std);
            EXPECT_EQ(st.GetText(5), r.theo);
            EXPECT_EQ(st.GetText(6), r.q);
            EXPECT_EQ(st.GetText(7), r.freq);
            EXPECT_EQ(st.GetText(8), r.aug);
            EXPECT_EQ(st.GetText(9).size(), r.commentLength);
            EXPECT_EQ(st.GetText(10), r.status);
            EXPECT_EQ(st.GetInt(11), r.ant);
            EXPECT_EQ(st.GetText(12), r.lat);
            EXPECT_EQ(st.GetText(13), r.lon);
            ++n;
        }
        // A fourth row would mean that an antenna system was listed twice.
        EXPECT_FALSE(st.Step());
        EXPECT_EQ(n, 3);
    }
}

}  // namespace
