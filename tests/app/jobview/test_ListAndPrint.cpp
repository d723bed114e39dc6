/*
 * Drives the external station list and the grid printout from end to end, with dialogs and message
 * boxes answered by the fixture's fakes. The list test seeds a small job database, walks the
 * popup's add and save handlers in the order a user would, and compares the CSV byte for byte. The
 * print tests draw on an in-memory image and collect each text through the target's recorder, so
 * they check what was printed and where without a printer. Page counts come from the surface's
 * scale, which each print test sets before printing because the layout is measured against it.
 */
#include "tests/app/jobview/ListAndPrintFixture.h"

#include "app/jobs/JobSchema.h"
#include "app/jobview/modExternalList.h"
#include "app/jobview/modPrintGrid.h"
#include "platform/db/Database.h"
#include "platform/ui/Dialogs.h"
#include "platform/ui/DrawSurface.h"

#include <QFile>
#include <QFileInfo>
#include <QImage>

using modPanelState::Panel;

namespace {

using jvtest::ListAndPrintTest;

TEST_F(ListAndPrintTest, ExternalListGathersStationsAndSavesTheCsv)
{
    {
        // The braces close this connection before the list handlers run, so they work on a job
        // file with its tables and rows already in place.
        db::Database job(Globals().gJobDBPath);
        for (const TableDef& t : FMJobTables())
            job.Exec(t.CreateSql());
        job.Exec(modStationList::FMCreateSql(QStringLiteral("tempdisplay"), true));
        // The call sign and the file prefix carry trailing blanks on purpose: the CSV must show
        // them trimmed. Application 9 exists in am_data alone, which is what makes it an AM
        // station inside an FM job.
        job.Exec(QStringLiteral(
            "INSERT INTO tempdisplay (application_id, fac_callsign, station_channel, station_class, target_distance, "
            "radius_207, radius_215, comm_city, comm_state, fm_dom_status, facility_id) VALUES "
            "(5, 'KAAA ', 221, 'C3', 123.456, 115, 120, 'Orlando', 'FL', 'LIC', 777);"
            "INSERT INTO fm_data (application_id, app_arn, file_prefix, party_id) VALUES (5, 'BLH12345', 'BLH ', 1);"
            "INSERT INTO am_data (application_id) VALUES (9);"));
    }
    Panel().gSelAppID = 5;
    // The returned state says which menu items apply to this station. With station 5 not yet
    // listed and the list empty, adding is the one action offered.
    auto st = externallist::mnuPUGridExternalList_Click(5);
    EXPECT_TRUE(st.add);
    EXPECT_FALSE(st.remove || st.clear || st.save);
    externallist::mnuPUGridExternalListAdd_Click();
    st = externallist::mnuPUGridExternalList_Click(5);
    EXPECT_TRUE(st.remove && st.clear && st.save);
    EXPECT_FALSE(st.add);
    // The state depends on the station asked about, not just on the list having entries: 6 is not
    // listed, so it can be added but not removed, even though 5 is there.
    st = externallist::mnuPUGridExternalList_Click(6);
    EXPECT_TRUE(st.add && !st.remove);

    Panel().gSelAppID = 9;   // an AM station of the FM job
    externallist::mnuPUGridExternalListAdd_Click();
    ASSERT_FALSE(msg->asked().empty());
    EXPECT_EQ(msg->asked().back().text, QStringLiteral("This function not supported for AM stations"));
    // The refused AM station must leave the list as it was, with station 5 its single entry.
    EXPECT_EQ(externallist::List().size(), 1u);

    // Asked beside the job, named after it.
    Globals().gJobFilePath = tmp.filePath(QStringLiteral("Ocala.fmj"));
    const QString path = tmp.filePath(QStringLiteral("list.csv"));
    // Queued before the save, because the handler asks for the file name while it runs and takes
    // this path as the answer.
    dialogs->Queue(path);
    externallist::mnuPUGridExternalListSave_Click();
    ASSERT_FALSE(dialogs->asked().empty());
    EXPECT_EQ(dialogs->asked().back().initial, QFileInfo(tmp.filePath(QStringLiteral("Ocala.fmj"))).absolutePath());
    EXPECT_EQ(dialogs->asked().back().fileName, QStringLiteral("Ocala.csv"));
    QFile f(path);
    ASSERT_TRUE(f.open(QIODevice::ReadOnly));
    const QByteArray text = f.readAll();
    // Distances are rounded to two decimals after the subtraction: 123.456 gives 123.46, less the
    // 115 of radius_207 gives 8.456 and so 8.46, less the 120 of radius_215 gives 3.456 and so
    // 3.46. Lines end in CR LF, the last one too, and the comparison is on raw bytes, so a changed
    // line ending fails here.
    EXPECT_EQ(text, QByteArray("ID,City,St,Chan,CL,Stat,Prefix,ARN,FID,Dist,Min 207,Clear 207,Clear 215\r\n"
                               "KAAA,Orlando,FL,221,C3,LIC,BLH,BLH12345,777,123.46,115,8.46,3.46\r\n"));
    // A successful save empties the list, so the next station starts a new one.
    EXPECT_TRUE(externallist::List().empty());
}

TEST_F(ListAndPrintTest, TwelveRowsAtFiveAPagePrintThreePages)
{
    printgrid::Grid g;
    g.font = QFont(QStringLiteral("DejaVu Sans"), 8);
    // Each column gives its caption, width in twips, whether it is shown, and a number format. The
    // middle one is switched off to prove that its caption stays off the paper.
    g.columns = {{QStringLiteral("Callsign"), 1200, true, QString()},
                 {QStringLiteral("Hidden"), 900, false, QString()},
                 {QStringLiteral("Distance"), 1000, true, QStringLiteral("0.00")}};
    for (int i = 0; i < 12; ++i)
        g.rows.push_back({QStringLiteral("K%1").arg(i), QStringLiteral("x"), 3.14159 + i});
    printgrid::Header h;
    h.site = GeoPlace::Nad83(28.5, -81.25);
    h.datum = QStringLiteral("NAD-83");
    h.channel = 221;
    h.showLI = h.showCP = true;

    QImage image(1200, 1600, QImage::Format_RGB32);
    DrawSurface s(image);
    // The head is measured in this larger font and the rows below in the grid's own. Both heights
    // must be taken with the matching font set, or the page built from them would hold a different
    // number of rows.
    s.Font = QFont(QStringLiteral("MS Sans Serif"), 10);
    const double header = std::lround(s.TextHeight(QStringLiteral("ABC")) * 11);
    s.Font = g.font;
    const double row = std::lround(s.TextHeight(QStringLiteral("ABC")));
    // Leaves room for the margin, the eleven-line head and five and a half rows. The half row is
    // slack: rounding cannot push the fifth row off, and a sixth does not fit. Twelve rows then
    // split 5, 5 and 2.
    s.Scale(0, 0, 12000, 1400 + header + 5 * row + row / 2);

    std::vector<QString> printed;
    int newPages = 0;
    printgrid::Target t;
    t.surface = &s;
    t.recorder = [&](const QString& x) { printed.push_back(x); };
    // Called between pages and not before the first, hence two calls for three pages.
    t.newPage = [&] { ++newPages; };
    ASSERT_TRUE(printgrid::PrintDataGrid(t, g, h, false));
    std::vector<QString> pages;
    for (const auto& x : printed)
        if (x.startsWith(QLatin1String("Page ")))
            pages.push_back(x);
    EXPECT_EQ(pages, (std::vector<QString>{"Page 1 of 3", "Page 2 of 3", "Page 3 of 3"}));
    EXPECT_EQ(newPages, 2);
    // Decimal degrees print as degrees, minutes and seconds with the hemisphere in front: 28.5
    // becomes N28:30:00 and -81.25 becomes W081:15:00, the longitude padded to three digits.
    EXPECT_NE(std::find(printed.begin(), printed.end(), QStringLiteral("Lat: N28:30:00 Lon: W081:15:00 NAD-83")),
              printed.end());
    EXPECT_NE(std::find(printed.begin(), printed.end(), QStringLiteral("Status: Licensed, Construction Permit")),
              printed.end());
    // The first row's 3.14159 after the 0.00 format.
    EXPECT_NE(std::find(printed.begin(), printed.end(), QStringLiteral("3.14")), printed.end());
    EXPECT_EQ(std::find(printed.begin(), printed.end(), QStringLiteral("Hidden")), printed.end());
    // The last row, found on page three, shows that the short final page is printed as well.
    EXPECT_NE(std::find(printed.begin(), printed.end(), QStringLiteral("K11")), printed.end());

    // An empty grid prints nothing and succeeds.
    printed.clear();
    // With neither columns nor rows even the page head is left out, so the recorder must stay
    // silent.
    printgrid::Grid empty;
    EXPECT_TRUE(printgrid::PrintDataGrid(t, empty, h, false));
    EXPECT_TRUE(printed.empty());
}

namespace {

// Every text a one-page printout of the grid prints, in order.
std::vector<QString> PrintedOnOnePage(const printgrid::Grid& g, const printgrid::Header& h)
{
    // Large enough for the one-row, one-column grids its callers pass, so the head and the row
    // share a page.
    QImage image(1200, 1600, QImage::Format_RGB32);
    DrawSurface s(image);
    s.Scale(0, 0, 12000, 16000);
    std::vector<QString> printed;
    printgrid::Target t;
    t.surface = &s;
    t.recorder = [&](const QString& x) { printed.push_back(x); };
    t.newPage = [] {};
    // EXPECT rather than ASSERT, because ASSERT returns without a value and cannot be used in a
    // function that returns one. The texts gathered so far still reach the caller.
    EXPECT_TRUE(printgrid::PrintDataGrid(t, g, h, false));
    return printed;
}

}  // namespace

// An FM table's head names every relation the panel ticks, the translators
// and LPFMs the table lists too.
TEST_F(ListAndPrintTest, AnFmTablesHeadNamesTranslatorsAndLpfms)
{
    // The relations appear in a fixed order, joined by commas with no leading one when the first
    // is off, as in the second case, where LPFMs stands alone.
    struct Case {
        bool coChan, tv6, xlators, lpfms;
        const char* line;
    } cases[] = {
        {true, false, true, true, "Channels: Co-Channel, Translators, LPFMs"},
        {false, false, false, true, "Channels: LPFMs"},
        {false, true, true, false, "Channels: TV6, Translators"},
        {true, true, false, false, "Channels: Co-Channel, TV6"},
    };
    for (const Case& c : cases) {
        printgrid::Grid g;
        g.font = QFont(QStringLiteral("DejaVu Sans"), 8);
        g.columns = {{QStringLiteral("Callsign"), 1200, true, QString()}};
        g.rows.push_back({QStringLiteral("K203EZ")});
        printgrid::Header h;
        h.datum = QStringLiteral("NAD-83");
        h.showCoChan = c.coChan;
        h.showTV6 = c.tv6;
        h.showXlators = c.xlators;
        h.showLPFMs = c.lpfms;
        const std::vector<QString> printed = PrintedOnOnePage(g, h);
        // The whole line must match, so an extra or a missing relation fails as surely as a wrong
        // one.
        EXPECT_NE(std::find(printed.begin(), printed.end(), QString::fromLatin1(c.line)), printed.end()) << c.line;
    }
}

// A TV (or AM) table's head says its own channel line and the lists its
// panel ticks, never the FM words its FM flags would give.
TEST_F(ListAndPrintTest, ATvTablesHeadSaysItsOwnLists)
{
    printgrid::Grid g;
    g.font = QFont(QStringLiteral("DejaVu Sans"), 8);
    g.columns = {{QStringLiteral("Callsign"), 1200, true, QString()}};
    g.rows.push_back({QStringLiteral("WLED-TV")});
    printgrid::Header h;
    h.datum = QStringLiteral("NAD-83");
    // These flags would yield FM wording such as TV6 in the head. They are set so that the test
    // fails if ownLines does not take precedence over them.
    h.showLI = h.showVA = h.showIF = h.showTV6 = true;
    h.ownLines = true;
    h.channelLine = QStringLiteral("Channel: 29 Service: DT");
    h.statusText = QStringLiteral("LIC, OPER");
    h.relationText = QStringLiteral("Co-Channel, 4th Adjacent, 7th Adjacent");
    const std::vector<QString> printed = PrintedOnOnePage(g, h);
    for (const char* line : {"Channel: 29 Service: DT", "Status: LIC, OPER",
                             "Channels: Co-Channel, 4th Adjacent, 7th Adjacent"})
        EXPECT_NE(std::find(printed.begin(), printed.end(), QString::fromLatin1(line)), printed.end()) << line;
    // Substring checks over all printed texts, so the FM words are caught wherever they turn up,
    // not just on the head lines compared above.
    for (const auto& x : printed)
        EXPECT_FALSE(x.contains(QLatin1String("Vacant/Reserved")) || x.contains(QLatin1String("TV6"))) << x.toStdString();
}

// A table wider than the page: every column page starts with the call sign,
// the numeric heads carry their units, and no text reaches the next column.
TEST_F(ListAndPrintTest, WidePagesRepeatTheCallSignAndKeepColumnsApart)
{
    printgrid::Grid g;
    g.font = QFont(QStringLiteral("DejaVu Sans"), 8);
    // Against 3000 twips, Callsign and Owner take 2400 and ERP would make 3300. On the second page
    // 1100 + 900 + 900 is 2900, and Distance would make 3900, so it goes to a third.
    g.columns = {{QStringLiteral("Callsign"), 1100, true, QString()},
                 {QStringLiteral("Owner"), 1300, true, QString()},
                 {QStringLiteral("ERP"), 900, true, QString()},
                 {QStringLiteral("HAAT"), 900, true, QString()},
                 {QStringLiteral("Distance"), 1000, true, QString()}};
    g.rows = {{QStringLiteral("KNTK"), QStringLiteral("Kansas State University Board of Regents"), 6.0, 100.0, 0.5},
              {QStringLiteral("WUFT-FM"), QStringLiteral("University of Florida"), 100.0, 271.0, 245.25}};
    printgrid::Header h;
    h.datum = QStringLiteral("NAD-83");
    QImage image(1200, 1600, QImage::Format_RGB32);
    DrawSurface s(image);
    // 1400 twips of margin and 3000 for the columns: Callsign and Owner on
    // page 1; then Callsign with ERP and HAAT; then Callsign with Distance.
    s.Scale(0, 0, 1400 + 3000, 20000);
    struct Printed {
        QString text;
        double x;
    };
    std::vector<Printed> printed;
    printgrid::Target t;
    t.surface = &s;
    t.recorder = [&](const QString& x) { printed.push_back({x, s.CurrentX}); };
    ASSERT_TRUE(printgrid::PrintDataGrid(t, g, h, false));
    int pages = 0, callHeads = 0;
    for (const auto& p : printed) {
        // A comparison counts as 1 when true, so the sums are the numbers of matching texts.
        pages += p.text.startsWith(QLatin1String("Page "));
        callHeads += p.text == QLatin1String("Callsign");
    }
    EXPECT_EQ(pages, 3);
    EXPECT_EQ(callHeads, 3);   // on every page
    const auto count = [&](const QString& text) {
        return std::count_if(printed.begin(), printed.end(), [&](const Printed& p) { return p.text == text; });
    };
    // The one row of this station is spread over three column pages, and its call sign leads each
    // part.
    EXPECT_EQ(count(QStringLiteral("KNTK")), 3);
    EXPECT_EQ(count(QStringLiteral("ERP (kW)")), 1);
    EXPECT_EQ(count(QStringLiteral("HAAT (m)")), 1);
    EXPECT_EQ(count(QStringLiteral("Distance (km)")), 1);
    // The owner is cut a gap short of its column's 1300 twips.
    int owners = 0;
    for (const auto& p : printed) {
        if (p.text.startsWith(QLatin1String("Kansas State"))) {
            ++owners;
            // The text must be at most 1210 twips wide, which keeps a 90 twip gap before the next
            // column. The small addend absorbs floating-point error.
            EXPECT_LE(s.TextWidth(p.text), 1300 - 90 + 1e-6) << p.text.toStdString();
        }
    }
    // Guards the loop above, which would pass without checking anything if no such text had been
    // printed.
    EXPECT_EQ(owners, 1);
}

// Columns narrowed on the screen still print their heads with units and
// their texts whole, each column clear of the next.
TEST_F(ListAndPrintTest, NarrowScreenColumnsPrintWholeHeadsAndNames)
{
    printgrid::Grid g;
    g.font = QFont(QStringLiteral("DejaVu Sans"), 8);
    // The widths are far too small for these captions and cells, while the 16000 twips set below
    // leave room to widen all five columns on one page.
    g.columns = {{QStringLiteral("Callsign"), 500, true, QString()},
                 {QStringLiteral("City"), 400, true, QString()},
                 {QStringLiteral("ERP"), 300, true, QString()},
                 {QStringLiteral("Bearing"), 350, true, QString()},
                 {QStringLiteral("HAAT"), 250, true, QString()}};
    g.rows = {{QStringLiteral("KNTK"), QStringLiteral("BURLINGAME"), 6.0, 100.0, 92.0},
              {QStringLiteral("KZZZ"), QStringLiteral("ELK CITY"), 25.0, 287.5, 150.0}};
    printgrid::Header h;
    h.datum = QStringLiteral("NAD-83");
    QImage image(2400, 1600, QImage::Format_RGB32);
    DrawSurface s(image);
    s.Scale(0, 0, 1400 + 16000, 20000);
    struct Printed {
        QString text;
        double x;
    };
    std::vector<Printed> printed;
    printgrid::Target t;
    t.surface = &s;
    t.recorder = [&](const QString& x) { printed.push_back({x, s.CurrentX}); };
    ASSERT_TRUE(printgrid::PrintDataGrid(t, g, h, false));
    const auto find = [&](const QString& text) {
        return std::find_if(printed.begin(), printed.end(), [&](const Printed& p) { return p.text == text; });
    };
    for (const char* whole : {"ERP (kW)", "Bearing (deg)", "HAAT (m)", "BURLINGAME", "Callsign"})
        EXPECT_NE(find(QString::fromLatin1(whole)), printed.end()) << whole;
    // The recorder sees the pen after the text: a text starts its width
    // before that. The head row: each head starts clear of the one before.
    const auto start = [&](auto it) { return it->x - s.TextWidth(it->text); };
    const QStringList heads = {QStringLiteral("Callsign"), QStringLiteral("City"), QStringLiteral("ERP (kW)"),
                               QStringLiteral("Bearing (deg)"), QStringLiteral("HAAT (m)")};
    for (qsizetype i = 1; i < heads.size(); ++i) {
        // Both iterators are checked before use, since a head that was cut or left out would not
        // be found. The distance between two starts must be at least the width of the first text,
        // or the two would overlap.
        const auto a = find(heads[i - 1]), b = find(heads[i]);
        ASSERT_NE(a, printed.end());
        ASSERT_NE(b, printed.end());
        EXPECT_GE(start(b) - start(a), s.TextWidth(heads[i - 1])) << heads[i].toStdString();
    }
    // BURLINGAME ends before the ERP column starts.
    const auto city = find(QStringLiteral("BURLINGAME"));
    const auto erp = find(QStringLiteral("ERP (kW)"));
    EXPECT_GE(start(erp) - start(city), s.TextWidth(QStringLiteral("BURLINGAME")));
}

// The last column is widened to its cells like any other: a city narrowed on the screen, with a
// short head, prints its longest name whole, from its start to its end on the page.
TEST_F(ListAndPrintTest, TheLastColumnPrintsItsLongestCellWhole)
{
    printgrid::Grid g;
    g.font = QFont(QStringLiteral("DejaVu Sans"), 8);
    // City stands last here, with no following column to collide with, so its width has to come
    // from its own cells. Its longest name is in the second row, so measuring the first alone
    // would not do.
    g.columns = {{QStringLiteral("Callsign"), 500, true, QString()},
                 {QStringLiteral("ERP"), 300, true, QString()},
                 {QStringLiteral("City"), 400, true, QString()}};
    g.rows = {{QStringLiteral("KNTK"), 6.0, QStringLiteral("ELK CITY")},
              {QStringLiteral("KZZZ"), 25.0, QStringLiteral("BURLINGAME")}};
    printgrid::Header h;
    h.datum = QStringLiteral("NAD-83");
    QImage image(2400, 1600, QImage::Format_RGB32);
    DrawSurface s(image);
    s.Scale(0, 0, 1400 + 16000, 20000);
    QStringList printed;
    printgrid::Target t;
    t.surface = &s;
    t.recorder = [&](const QString& x) { printed << x; };
    ASSERT_TRUE(printgrid::PrintDataGrid(t, g, h, false));
    // Proves the case is a real one: if the name fitted in 400 twips, the next check would pass
    // without any widening.
    ASSERT_GT(s.TextWidth(QStringLiteral("BURLINGAME")), 400.0);  // wider than the screen column
    EXPECT_TRUE(printed.contains(QStringLiteral("BURLINGAME"))) << printed.join(QLatin1Char('|')).toStdString();
    EXPECT_TRUE(printed.contains(QStringLiteral("ELK CITY")));
}

}  // namespace
