// The user polygon's reports: search box, containment, summary, towers and
// the stations inside, on small databases built here.
#include "app/draw/modPolyReports.h"

#include "app/core/IPopulationSource.h"
#include "app/core/Polygon.h"
#include "app/core/modDegreesText.h"
#include "platform/db/Database.h"
#include "platform/tools/GeoCalc.h"

#include <QDir>
#include <QFile>
#include <QRegularExpression>
#include <QTemporaryDir>

#include "platform/tools/DatumShift.h"

#include "tests/integration/StoredPowerColumns.h"

#include <gtest/gtest.h>

#include <algorithm>

namespace {

// Runs the polygon reports on SQL databases built in a temporary folder and compares the text
// files they write line by line. The builders place sites around one origin so that each falls out
// at a different step: the search box, the polygon itself, the height limits or a missing joined
// row. Lines() reads a report back and checks its line ends, and the returned counters are
// compared beside the text. The population source is global state, so the fixture clears it after
// each test. The last test uses a shared off-centre shape, because the square used elsewhere looks
// the same with its axes swapped.
constexpr double kReportLat = 40.5, kReportLon = -90.25;  // "+040:30:00", "-090:15:00"

// A 10 km square about the origin (x westward, y northward).
Polygon Square(double lat = kReportLat, double lon = kReportLon)
{
    Polygon p;
    p.SetZeroLat(lat);
    p.SetZeroLon(lon);
    // The corners are given in order round the square and the first is not repeated at the end, so
    // the polygon has four points. With x westward, (-5, -5) is the south-east corner.
    for (auto [x, y] : {std::pair{-5.f, -5.f}, {5.f, -5.f}, {5.f, 5.f}, {-5.f, 5.f}})
        p.AddPoint(x, y);
    return p;
}

// Reads a report back as its lines. A file that cannot be opened gives one marker line, so a
// comparison fails with a readable text and cannot be mistaken for an empty report, which gives an
// empty list.
QStringList Lines(const QString& path)
{
    QFile f(path);
    if (!f.open(QIODevice::ReadOnly))
        return {QStringLiteral("<no file>")};
    QString text = QString::fromLatin1(f.readAll());
    // A line feed after anything but a carriage return fails here. EXPECT is used because ASSERT
    // returns without a value and does not compile in a function that returns a list.
    EXPECT_FALSE(text.contains(QRegularExpression(QStringLiteral("[^\r]\n"))));
    // One final CR LF is dropped, since it ends the last line and does not start another. A report
    // that ends in a blank line therefore still shows an empty last element.
    if (text.endsWith(QStringLiteral("\r\n")))
        text.chop(2);
    // Splitting an empty string gives a list with one empty string, so an empty file is answered
    // apart.
    return text.isEmpty() ? QStringList() : text.split(QStringLiteral("\r\n"));
}

// Readable failures: the lines joined.
std::string J(const QStringList& lines)
{
    return lines.join(QLatin1Char('\n')).toStdString();
}

// A population source with a fixed total and no block data. The total has seven digits so that the
// summary has to show its thousands separators, as 1,234,567.
class FixedPopulation : public IPopulationSource {
public:
    std::optional<std::vector<CensusBlock_Type>> CensusBlocks(const Polygon&) override { return std::nullopt; }
    std::optional<std::int32_t> P1Total(const Polygon&) override { return 1234567; }
    std::optional<std::vector<P4_Type>> P4Data(const Polygon&) override { return std::nullopt; }
    std::optional<std::vector<P4_Type>> P2Data(const Polygon&) override { return std::nullopt; }
};

class PolyReportsTest : public ::testing::Test {
protected:
    // The source set by a test is shared by the whole process; without this the next test would
    // still find the stub.
    void TearDown() override { SetPopulationSource(nullptr); }
    QString Path(const QString& name) const { return QDir(dir.path()).filePath(name); }
    // googletest builds a new fixture for each test, so databases and reports of one test are not
    // seen by the next; the folder is removed with the object.
    QTemporaryDir dir;
};

TEST_F(PolyReportsTest, SearchBoxIsTheRectangleOneKilometreWiderAndContainmentFollowsThePolygon)
{
    // The square reaches 5 km from its origin and the box 6 km. The square is the same with its
    // axes swapped or a sign flipped, so this test cannot notice such a mistake;
    // PolyReportsSelection at the end of the file can.
    const Polygon p = Square();
    const auto box = polyreports::PolySearchBox(p);
    EXPECT_GT(box.nwLat, box.seLat);
    EXPECT_LT(box.nwLon, box.seLon);  // west of the origin is the smaller longitude
    const GeoCalc& geo = GeoCalc::Instance();
    struct Case {
        double north_km, east_km;
        bool inBox, inside;
    };
    // Three groups of points: inside both, in the one-kilometre margin between polygon and box,
    // and beyond the box. At 5.9 km north and east a point is still in the box, at 6.2 km in
    // either direction it is not.
    const Case cases[] = {
        {0, 0, true, true},        {4.9, 4.9, true, true},    {-4.9, -4.9, true, true},
        {5.5, 0, true, false},     {0, -5.5, true, false},    {5.9, 5.9, true, false},
        {6.2, 0, false, false},    {0, 6.2, false, false},    {-6.2, -6.2, false, false},
    };
    for (const Case& c : cases) {
        double lat = 0, lon = 0;
        // The offsets go in as north, then east, while polygon points are given as west, then
        // north.
        geo.LocalToLatLon(kReportLat, kReportLon, c.north_km, c.east_km, lat, lon);
        // The box corners are named north-west and south-east; LatLow() to LonHigh() give them as
        // ordered bounds, and a point on a bound counts as in.
        const bool inBox = lat >= box.LatLow() && lat <= box.LatHigh() && lon >= box.LonLow() && lon <= box.LonHigh();
        EXPECT_EQ(inBox, c.inBox) << c.north_km << " N " << c.east_km << " E";
        EXPECT_EQ(polyreports::InsidePolygon(p, lat, lon), c.inside) << c.north_km << " N " << c.east_km << " E";
    }
    // A polygon without points has no rectangle, which is reported by the exception and not by an
    // empty box.
    EXPECT_THROW(polyreports::PolySearchBox(Polygon()), polyreports::NothingToReport);
}

TEST_F(PolyReportsTest, TextHelpers)
{
    // The columns carry no sign, so the hemisphere has to be told by a heading or a word.
    // Longitude degrees are padded to three digits, latitude degrees to two.
    EXPECT_EQ(polyreports::LatColumn(kReportLat), QStringLiteral("40:30:00"));
    EXPECT_EQ(polyreports::LonColumn(kReportLon), QStringLiteral("090:15:00"));
    struct Csv {
        const char* in;
        const char* out;
    };
    // A comma, a quote or a line break makes a field quoted, and a quote inside is doubled: Say
    // "hi" becomes "Say ""hi""". Plain and empty fields are written bare.
    for (const Csv& c : {Csv{"Smith, Jones", "\"Smith, Jones\""}, Csv{"Say \"hi\"", "\"Say \"\"hi\"\"\""},
                         Csv{"plain", "plain"}, Csv{"", ""}, Csv{"two\nlines", "\"two\nlines\""}})
        EXPECT_EQ(polyreports::CsvField(QString::fromLatin1(c.in)), QString::fromLatin1(c.out)) << c.in;
    // The origin on the equator or the meridian is not south or west of it.
    struct Hemi {
        double v;
        const char* lat;
        const char* lon;
    };
    for (const Hemi& h : {Hemi{0.0, "North", "East"}, Hemi{-0.1, "South", "West"}, Hemi{12.0, "North", "East"}}) {
        EXPECT_EQ(polyreports::LatHemisphere(h.v), QString::fromLatin1(h.lat)) << h.v;
        EXPECT_EQ(polyreports::LonHemisphere(h.v), QString::fromLatin1(h.lon)) << h.v;
    }
}

TEST_F(PolyReportsTest, SummaryListsPopulationAreaSegmentsAndTheBoxBounds)
{
    // Set before the report is printed, as PrintPolySummary takes no population argument; TearDown
    // clears it again.
    SetPopulationSource(std::make_shared<FixedPopulation>());
    Polygon p = Square();
    const QString out = Path(QStringLiteral("summary.txt"));
    polyreports::PrintPolySummary(out, p);
    // The expected bounds come from the same function that selects the sites, so the comparison
    // shows that the report prints that box. The check on the 40:33 text further down ties the box
    // to an independent figure: 6 km is about 6 / 111 = 0.054 degrees, or 3.2 minutes above 40:30.
    const auto box = polyreports::PolySearchBox(p);
    const QString pad(8, QLatin1Char(' '));
    // The last empty string stands for a blank line at the end of the report: Lines() takes off
    // one CR LF and the second leaves an empty element.
    const QStringList expected = {
        QStringLiteral("Polygon Summary"),
        QString(),
        QStringLiteral("Total Population  = 1,234,567"),
        // The 10 km plane square about 40.5 N on the WGS-84 ellipsoid its
        // 73.208 points lie on: 100.00 km² by hand.
        QStringLiteral("Polygon Area      = 100.0km^2"),
        QStringLiteral("Number of line segments = 3"),
        QString(),
        QStringLiteral("Boundarys of Polygon:"),
        pad + modMapping::fDDtoDMS(box.nwLat) + QStringLiteral(" North"),
        pad + modMapping::fDDtoDMS(box.seLat) + QStringLiteral(" South"),
        pad + modMapping::fDDtoDMS(box.seLon) + QStringLiteral(" East"),
        pad + modMapping::fDDtoDMS(box.nwLon) + QStringLiteral(" West"),
        QString(),
    };
    EXPECT_EQ(J(Lines(out)), J(expected));
    // 6 km north of 40.5 degrees is 40 deg 33 min and some seconds.
    EXPECT_TRUE(expected[7].startsWith(QStringLiteral("        +040:33:"))) << expected[7].toStdString();

    Polygon empty;
    const QString none = Path(QStringLiteral("none.txt"));
    // The exception has to come before the file is opened, or an empty summary would be left
    // behind, which the next check looks for.
    EXPECT_THROW(polyreports::PrintPolySummary(none, empty), polyreports::NothingToReport);
    EXPECT_FALSE(QFile::exists(none));
}

// Builds a structure table whose coordinates are in seconds of arc, east positive: 40.5 degrees is
// stored as 145800 and -90.25 as -324900.
QString MakeStructureDb(const QString& path)
{
    db::Database d(path);
    d.Exec(QStringLiteral("CREATE TABLE Structure (s_ID text, Lat double, Lon double, Height double, "
                          "Site_AMSL double, Type text)"));
    struct Row {
        const char* id;
        double lat, lon, height;
    };
    // One row passes and the others fail for one reason each. At 40.55 the second lies 0.05
    // degrees, about 5.5 km, north of the origin: past the polygon's edge at 5 km but within the
    // box at 6 km.
    const Row rows[] = {
        {"1000001", kReportLat, kReportLon, 150.5},     // inside
        {"1000002", 40.55, kReportLon, 100},      // in the box, north of the polygon
        {"1000003", kReportLat, kReportLon, 1200},      // above the height limit
        {"1000004", 41.5, kReportLon, 100},       // far away
    };
    for (const Row& r : rows)
        d.Execute(QStringLiteral("INSERT INTO Structure VALUES (?1, ?2, ?3, ?4, 200, 'TOWER')"), QString::fromLatin1(r.id),
                  r.lat * 3600, r.lon * 3600, r.height);
    return path;
}

TEST_F(PolyReportsTest, TowerReportListsOnlyStructuresInsideWithinTheHeightLimits)
{
    // The database is read by the later calls in this test too, which change the polygon or the
    // path but not the rows.
    const QString dbPath = MakeStructureDb(Path(QStringLiteral("asr.db")));
    const QStringList head = {
        QStringLiteral("Registered towers within Polygon"),
        QStringLiteral("  between 0-meters and 999-meters tall."),
        QString(),
        QStringLiteral("Registration  Latitude    Longitude   Height  Site  Structure"),
        QStringLiteral("  Number       North        West       AGL    AMSL     Type"),
        QStringLiteral("============  ========    =========   ======  ======  ====="),
    };
    const QString row = QStringLiteral("  1000001     40:30:00    090:15:00   150.5   200.0   TOWER");
    struct Case {
        double minHt, maxHt;  // given in either order
    };
    for (const Case& c : {Case{0, 999}, Case{999, 0}}) {
        // Both rounds write to the same path, so the second also shows that an earlier report is
        // replaced and not added to.
        const QString out = Path(QStringLiteral("towers.txt"));
        const auto r = polyreports::PrintASRInPoly(out, Square(), dbPath, c.minHt, c.maxHt);
        EXPECT_TRUE(r.written);
        // The two are 1000001 and 1000002. The 1200 m structure stands at the origin but is not
        // counted, so inBox holds rows that already passed the height limits.
        EXPECT_EQ(r.inBox, 2);
        EXPECT_EQ(r.inside, 1);
        EXPECT_EQ(J(Lines(out)), J(head + QStringList{row}));
    }

    // Structures in the box but none inside: the head alone.
    Polygon thin;
    // The triangle rises 0.5 km above an origin at 40.545. Structure 1000002 at 40.55 is about
    // 0.55 km up, just past the tip but within the box's extra kilometre; 1000001 is some 5 km to
    // the south and outside both.
    thin.SetZeroLat(40.545);
    thin.SetZeroLon(kReportLon + 0.005);
    for (auto [x, y] : {std::pair{0.f, 0.f}, {0.5f, 0.f}, {0.5f, 0.5f}})
        thin.AddPoint(x, y);
    const QString headOnly = Path(QStringLiteral("head.txt"));
    const auto h = polyreports::PrintASRInPoly(headOnly, thin, dbPath, 0, 999);
    EXPECT_TRUE(h.written);
    EXPECT_EQ(h.inside, 0);
    // Six lines are the title, the limits, the blank line and the three heading lines, with no row
    // after them.
    EXPECT_EQ(Lines(headOnly).size(), 6);

    // Nothing in the box: no file, an existing one untouched.
    const QString kept = Path(QStringLiteral("kept.txt"));
    {
        QFile f(kept);
        ASSERT_TRUE(f.open(QIODevice::WriteOnly));
        // Earlier content that has to survive the next two calls, one finding no structures and
        // one failing on its database.
        f.write("old");
    }
    // About ten degrees from the structures, so the query returns nothing. The result is told by
    // the written flag and not by an exception.
    const auto none = polyreports::PrintASRInPoly(kept, Square(30.0, -100.0), dbPath, 0, 999);
    EXPECT_FALSE(none.written);
    EXPECT_EQ(J(Lines(kept)), J(QStringList{QStringLiteral("old")}));
    EXPECT_THROW(polyreports::PrintASRInPoly(kept, Square(), Path(QStringLiteral("missing.db")), 0, 999),
                 std::runtime_error);
}

// Builds the FM tables with whole-number coordinates in 1/14400 degree, longitude positive west:
// the first site is stored as 583200 and 1299600. The sign has to be turned when a row is read.
QString MakeFmDb(const QString& path)
{
    db::Database d(path);
    d.Exec(QStringLiteral(
        "CREATE TABLE fm_data (app_arn text, file_prefix text, lat int, lon int, party_id int, comm_state text, "
        "fm_dom_status text, fac_callsign text, station_channel int, comm_city text, station_class text, "
        "application_id int, app_service text);"
        "CREATE TABLE party (party_id int, party_name text);"
        "INSERT INTO party VALUES (1, 'Smith, Jones'), (2, 'Other');"));
    struct Row {
        const char* call;
        double lat, lon;  // east positive
        int party;
    };
    // KDDD sits at the site's mirror east of Greenwich: a longitude read with
    // the wrong sign puts it inside.
    const Row rows[] = {{"KAAA ", kReportLat, kReportLon, 1},
                        {"KBBB", 40.55, kReportLon, 2},
                        {"KCCC", 41.5, kReportLon, 2},
                        {"KDDD", kReportLat, -kReportLon, 2}};
    int id = 1;
    // The number, the prefix and the first call sign are stored with stray blanks, so the report
    // has to trim them before it joins "BLH" and "20200101AAA" with a hyphen.
    for (const Row& r : rows)
        d.Execute(QStringLiteral("INSERT INTO fm_data VALUES (' 20200101AAA', 'BLH ', ?1, ?2, ?3, 'IL', 'LIC', ?4, "
                                 "250, 'Springfield', 'A', ?5, 'FM')"),
                  // fm_data keeps longitudes positive west, as the station database builder writes them.
                  static_cast<qint64>(std::llround(r.lat * 14400)), static_cast<qint64>(std::llround(-r.lon * 14400)),
                  r.party, QString::fromLatin1(r.call), id++);
    return path;
}

// Builds the AM tables. Unlike the FM table, sites are in decimal degrees with east positive. An
// antenna row leads by application_id to its engineering row, which leads by facility_id to the
// facility and its owner; the application table gives the file number and, for application 14,
// whose facility has the status APP, also the city, state, frequency and call sign.
QString MakeAmDb(const QString& path)
{
    db::Database d(path);
    d.Exec(QStringLiteral(
        "CREATE TABLE am_ant_sys (ant_mode text, application_id int, dLat double, dLon double, hours_operation text, "
        "am_dom_status text, ant_dir_ind text, power double);"
        "CREATE TABLE am_eng_data (station_class text, application_id int, facility_id int);"
        "CREATE TABLE facility (comm_city text, comm_state text, fac_frequency int, fac_callsign text, "
        "fac_country text, facility_id int, fac_status text);"
        "CREATE TABLE party (party_id int, party_name text);"
        "CREATE TABLE fac_party (facility_id int, party_id int);"
        "CREATE TABLE application (application_id int, comm_city text, comm_state text, fac_frequency int, "
        "fac_callsign text, file_prefix text, app_arn text);"
        "CREATE TABLE amcmnts (application_id int, comment text);"
        "INSERT INTO am_ant_sys VALUES ('DAD', 10, 40.5, -90.25, 'U', ' L ', 'D', 1.25),"
        " ('ND', 11, 40.51, -90.25, 'd', 'L', 'N', 5),"
        " ('DAN', 12, 40.5, -90.25, 'N', 'L', 'D', 1),"
        " ('ND', 13, 40.5, -90.25, 'U', 'L', 'N', 1),"
        " ('DA2', 14, 40.5, -90.25, 'U', 'L', 'D', 0.5),"
        " ('ND', 15, 41.5, -90.25, 'U', 'L', 'N', 1);"
        "INSERT INTO am_eng_data VALUES ('B', 10, 100), ('D', 11, 101), ('B', 12, 100), ('A', 14, 102);"
        "INSERT INTO facility VALUES ('Springfield', 'IL', 1000, 'WAAA', 'US', 100, 'LICEN'),"
        " ('Peoria', 'IL', 0, 'WBBB', 'US', 101, 'CP'), ('Oldtown', 'IL', 1500, 'WCCC', 'US', 102, 'APP');"
        "INSERT INTO party VALUES (7, 'Radio Co'), (8, 'Owner, Inc');"
        "INSERT INTO fac_party VALUES (100, 7), (102, 8);"
        "INSERT INTO application VALUES (10, 'AppCity', 'MO', 999, 'WXXX', 'BL', '123'),"
        " (14, 'NewTown', 'MO', 1510, 'WNEW', 'BP', '456');"));
    // The comment has 300 characters, longer than the 255 the report prints of it.
    d.Execute(QStringLiteral("INSERT INTO amcmnts VALUES (10, ?1)"), QString(300, QLatin1Char('c')));
    return path;
}

// A translator as the licence files record it (class "D", service FX) is
// listed as class DX, as the station table lists it.
TEST_F(PolyReportsTest, ATranslatorInsideIsListedAsClassDX)
{
    const QString fm = MakeFmDb(Path(QStringLiteral("fm.db")));
    {
        // The inner block ends the life of this database object before the export reads the file.
        db::Database d(fm);
        // The WHERE text keeps the trailing blank the row was stored with; without it no row would
        // match and the class would stay "A".
        d.Exec(QStringLiteral("UPDATE fm_data SET station_class = 'D', app_service = 'FX' WHERE fac_callsign = 'KAAA '"));
    }
    const QString out = Path(QStringLiteral("stations.csv"));
    const auto r = polyreports::ExportStationsInPoly(out, Square(), fm, MakeAmDb(Path(QStringLiteral("am.db"))));
    // An assertion, because the lines read below exist only when the station was listed.
    ASSERT_EQ(r.fmInside, 1);
    const QStringList lines = Lines(out);
    ASSERT_GE(lines.size(), 3);
    // Index 2 is the first station, after the section title and the column heading.
    EXPECT_TRUE(lines[2].contains(QStringLiteral(",Springfield,IL,250,DX,LIC,"))) << lines[2].toStdString();
}

TEST_F(PolyReportsTest, StationsInsideAreListedWithFmAndAmSections)
{
    const QString fm = MakeFmDb(Path(QStringLiteral("fm.db")));
    const QString am = MakeAmDb(Path(QStringLiteral("am.db")));
    const QString out = Path(QStringLiteral("stations.csv"));
    const auto r = polyreports::ExportStationsInPoly(out, Square(), fm, am);
    EXPECT_TRUE(r.fmSection);
    EXPECT_TRUE(r.amSection);
    EXPECT_EQ(r.fmInside, 1);
    // Applications 10, 11 and 14. Application 12 stands at the same site with night hours and
    // appears neither in the listing nor in amSkipped, and 15 is a degree to the north.
    EXPECT_EQ(r.amInside, 3);
    EXPECT_EQ(r.amSkipped, 1);  // application 13 has no engineering row
    // Both databases keep NAD 27; the report gives NAD 83 (the map's and
    // the station table's datum), named in the heads, FM and AM in one form.
    const auto site = [](double lat27, double lon27) {
        double lat83 = 0, lon83 = 0;
        // This call takes longitude before latitude, for the input as for the output, the reverse
        // of the lambda's own arguments.
        EXPECT_TRUE(nadcon::Nad27ToNad83(DatumShift::Instance(), lon27, lat27, lon83, lat83));
        // Illinois: NAD 83 lies a fraction of a second north and east of NAD 27.
        EXPECT_GT(lat83, lat27);
        // One second of arc bounds the shift. A larger difference would point to swapped arguments
        // or a wrong sign.
        EXPECT_NEAR(lat83 - lat27, 0.0, 1.0 / 3600);
        EXPECT_NEAR(lon83 - lon27, 0.0, 1.0 / 3600);
        return modMapping::LatDMS(lat83) + QLatin1Char(',') + modMapping::LonDMS(lon83);
    };
    const QString here = site(40.5, -90.25);
    // The expected text is made with the same conversion and formatting functions as the report,
    // so these two checks hold it against known digits. The longitude is compared to its tens of
    // minutes, because a small shift east can turn 15:00 into 14:59.
    ASSERT_TRUE(here.startsWith(QStringLiteral("N40:30:0"))) << here.toStdString();
    ASSERT_TRUE(here.contains(QStringLiteral(",W090:1"))) << here.toStdString();
    // The rows show where values come from: the first takes its city from the facility and not
    // from the application, the second has no application, owner or frequency and leaves those
    // fields blank, and the third takes its city and call sign from the application.
    const QStringList expected = {
        QStringLiteral("FM Stations within Polygon."),
        QStringLiteral("CallSign,ARN,Latitude (NAD83),Longitude (NAD83),City,St,Channel,Class,Status,Owner"),
        QStringLiteral("KAAA,BLH-20200101AAA,") + here + QStringLiteral(",Springfield,IL,250,A,LIC,\"Smith, Jones\""),
        QStringLiteral("AM Stations within Polygon."),
        QStringLiteral("AntMode,Lat (NAD83),Lon (NAD83),HoursOp,DomStat,DirAnt,Power kW,Class,ARN,City,St,Freq,"
                       "Callsign,Country,FacilityID,OwnerName,Comments"),
        QStringLiteral("DA-D,") + here + QStringLiteral(",Unlimited,L,D,1.25,B,BL-123,Springfield,IL,1000,WAAA,US,100,"
                       "Radio Co,") + QString(255, QLatin1Char('c')),
        QStringLiteral("ND,") + site(40.51, -90.25) + QStringLiteral(",Daytime,L,N,5.0,D,,Peoria,IL,,WBBB,US,101,,"),
        QStringLiteral("DA-2,") + here + QStringLiteral(",Unlimited,L,D,0.5,A,BP-456,NewTown,MO,1510,WNEW,US,102,"
                       "\"Owner, Inc\","),
    };
    EXPECT_EQ(J(Lines(out)), J(expected));
}

// A system power another program left negative or no number is printed as
// stored: never as a figure, nor as 0.
TEST_F(PolyReportsTest, AnAMPowerNoStudyCanUseIsPrintedAsStored)
{
    const QString fm = MakeFmDb(Path(QStringLiteral("fm.db")));
    const QString am = MakeAmDb(Path(QStringLiteral("am.db")));
    for (const integration::BadPower& bad : integration::BadPowers()) {
        // The database object is a temporary that ends with this statement, so the export on the
        // next lines opens the file on its own.
        db::Database(am).Execute(QStringLiteral("UPDATE am_ant_sys SET power = ?1 WHERE application_id = 10"), bad.value);
        const QString out = Path(QStringLiteral("stations.csv"));
        polyreports::ExportStationsInPoly(out, Square(), fm, am);
        const QStringList lines = Lines(out);
        // Found by its call sign and not by position, so the test does not depend on the order of
        // the rows.
        const auto waaa = std::find_if(lines.begin(), lines.end(), [](const QString& l) { return l.contains(QLatin1String(",WAAA,")); });
        ASSERT_NE(waaa, lines.end());
        // Field 6 counted from 0 is "Power kW". Splitting at commas works here because no quoted
        // field comes before it, and the quotes put round the value make an empty or blank text
        // visible in a failure.
        EXPECT_EQ("'" + waaa->split(QLatin1Char(','))[6].toStdString() + "'", bad.shown);
    }
}

// NGS's published NADCON example (Washington state): NAD 27 W120:04:00.97
// N46:03:56.26 is NAD 83 -120.0680908, 46.0654821, that is W120:04:05
// N46:03:56 in whole seconds; the report prints the NAD 83 figures for an FM
// and an AM site, never the database's NAD 27 ones. The shift there is about
// half a second south, so a NAD 27 latitude of 56.7 seconds prints as 57 and
// its NAD 83 one as 56: the latitude, not only the longitude, is shifted.
TEST_F(PolyReportsTest, SitesArePrintedInNad83)
{
    struct Case {
        const char* name;
        double lat27, lon27;
        const char* printed;  // NAD 83 in whole seconds
    };
    const Case cases[] = {
        {"NGS example", 46.0656290, -120.0669370, "N46:03:56,W120:04:05,"},
        {"latitude second moved", 46.0 + 3.0 / 60 + 56.7 / 3600, -120.0669370, "N46:03:56,W120:04:05,"},
    };
    // The number goes into the file names, since the tables are made with CREATE TABLE and would
    // already exist in a file used again.
    int n = 0;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const double lat27 = c.lat27, lon27 = c.lon27;
        const QString tag = QString::number(++n);
        const QString am = Path(QStringLiteral("wa_am") + tag + QStringLiteral(".db"));
        {
            db::Database d(am);
            d.Exec(QStringLiteral(
                "CREATE TABLE am_ant_sys (ant_mode text, application_id int, dLat double, dLon double, "
                "hours_operation text, am_dom_status text, ant_dir_ind text, power double);"
                "CREATE TABLE am_eng_data (station_class text, application_id int, facility_id int);"
                "CREATE TABLE facility (comm_city text, comm_state text, fac_frequency int, fac_callsign text, "
                "fac_country text, facility_id int, fac_status text);"
                "CREATE TABLE party (party_id int, party_name text);"
                "CREATE TABLE fac_party (facility_id int, party_id int);"
                "CREATE TABLE application (application_id int, comm_city text, comm_state text, fac_frequency int, "
                "fac_callsign text, file_prefix text, app_arn text);"
                "CREATE TABLE amcmnts (application_id int, comment text);"
                "INSERT INTO am_eng_data VALUES ('B', 20, 200);"
                "INSERT INTO facility VALUES ('Prosser', 'WA', 1450, 'KWWW', 'US', 200, 'LICEN');"));
            // The coordinates are bound as parameters, so the doubles arrive without being written
            // out as text first.
            d.Execute(QStringLiteral("INSERT INTO am_ant_sys VALUES ('ND', 20, ?1, ?2, 'U', 'L', 'N', 1)"), lat27, lon27);
        }
        const QString fm = Path(QStringLiteral("wa_fm") + tag + QStringLiteral(".db"));
        {
            db::Database d(fm);
            d.Exec(QStringLiteral(
                "CREATE TABLE fm_data (app_arn text, file_prefix text, lat int, lon int, party_id int, comm_state text, "
                "fm_dom_status text, fac_callsign text, station_channel int, comm_city text, station_class text, "
                "application_id int, app_service text);"
                "CREATE TABLE party (party_id int, party_name text);"
                "INSERT INTO party VALUES (1, 'Owner');"));
            // Whole 1/14400 degrees, longitude positive west.
            d.Execute(QStringLiteral("INSERT INTO fm_data VALUES ('1', 'BL', ?1, ?2, 1, 'WA', 'LIC', 'KFFF', 250, "
                                     "'Prosser', 'A', 1, 'FM')"),
                      static_cast<qint64>(std::llround(lat27 * 14400)), static_cast<qint64>(std::llround(-lon27 * 14400)));
        }
        const QString out = Path(QStringLiteral("wa") + tag + QStringLiteral(".csv"));
        // The polygon is centred on the NAD 27 position, so a shift of a few seconds leaves the
        // site well inside and the printed figures alone are tested.
        const auto r = polyreports::ExportStationsInPoly(out, Square(lat27, lon27), fm, am);
        EXPECT_EQ(r.fmInside, 1);
        EXPECT_EQ(r.amInside, 1);
        const QStringList lines = Lines(out);
        // Title, heading and one station for FM, then the same three for AM. The fixed indexes 2
        // and 5 below rest on this count.
        ASSERT_EQ(lines.size(), 6);
        const QString printed = QString::fromLatin1(c.printed);
        EXPECT_TRUE(lines[2].startsWith(QStringLiteral("KFFF,BL-1,") + printed)) << lines[2].toStdString();
        EXPECT_TRUE(lines[5].startsWith(QStringLiteral("ND,") + printed + QStringLiteral("Unlimited,")))
            << lines[5].toStdString();
    }
}

TEST_F(PolyReportsTest, SectionsFollowWhatTheBoxAndTheChosenDatabasesHold)
{
    const QString fm = MakeFmDb(Path(QStringLiteral("fm.db")));
    const QString am = MakeAmDb(Path(QStringLiteral("am.db")));
    struct Case {
        const char* name;
        Polygon poly;
        // A database that is not chosen is passed to the export as an empty path.
        bool useFm, useAm;
        QStringList lines;
    };
    const QString amHead = QStringLiteral(
        "AntMode,Lat (NAD83),Lon (NAD83),HoursOp,DomStat,DirAnt,Power kW,Class,ARN,City,St,Freq,Callsign,Country,"
        "FacilityID,OwnerName,Comments");
    const QString fmHead =
        QStringLiteral("CallSign,ARN,Latitude (NAD83),Longitude (NAD83),City,St,Channel,Class,Status,Owner");
    Polygon north;  // a small triangle about KBBB's box, none inside
    north.SetZeroLat(40.545);
    north.SetZeroLon(kReportLon + 0.005);
    for (auto [x, y] : {std::pair{0.f, 0.f}, {0.5f, 0.f}, {0.5f, 0.5f}})
        north.AddPoint(x, y);
    // The sections differ when nothing is near: FM writes its title and heading only if the box
    // holds rows, while AM writes them whenever its database is chosen. Without databases the file
    // is still made, but empty.
    const Case cases[] = {
        {"far away: no FM title, the AM head", Square(30.0, -100.0), true, true,
         {QStringLiteral("AM Stations within Polygon."), amHead}},
        {"FM rows in the box, none inside", north, true, false, {QStringLiteral("FM Stations within Polygon."), fmHead}},
        {"no database", Square(), false, false, {}},
    };
    for (const Case& c : cases) {
        const QString out = Path(QStringLiteral("s.csv"));
        // Removes the result of the case before, so that the existence check speaks for this run.
        QFile::remove(out);
        polyreports::ExportStationsInPoly(out, c.poly, c.useFm ? fm : QString(), c.useAm ? am : QString());
        EXPECT_TRUE(QFile::exists(out)) << c.name;
        EXPECT_EQ(Lines(out), c.lines) << c.name;
    }

    // A database that cannot be read ends the export with an error and no
    // half file.
    const QString out = Path(QStringLiteral("bad.csv"));
    // A path that is given but does not exist is an error, unlike the empty path above, which
    // leaves the section out.
    EXPECT_THROW(polyreports::ExportStationsInPoly(out, Square(), Path(QStringLiteral("nope.db")), QString()),
                 std::runtime_error);
    EXPECT_FALSE(QFile::exists(out));
}

}  // namespace

#include "tests/testmain/OffCentreShape.h"
#include "tests/platform/tools/NadconPair.h"

// The station and tower exports select by the one rule: a point that only
// swapped axes or a flipped sign would put inside stays out.
TEST(PolyReportsSelection, OnlyTheRightAxisOrderPutsAStationInside)
{
    // The shape and its points come from a header shared with other tests, so the rule is held
    // against the same table of expected answers.
    const Polygon p = offcentre::Shape();
    for (const auto& c : offcentre::kPoints)
        EXPECT_EQ(polyreports::InsidePolygon(p, c.lat, c.lon), c.inside) << c.name;
}
