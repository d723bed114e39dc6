/*
 * Runs the AM station searches against a small database built for each test and, at the end,
 * against the shipped one. A search leaves its hits in the table tmpTbl of the station database
 * and returns their number; BuildDisplayTable then makes datadisptbl from the columns chosen for
 * display, and ExportCsv is called after both. Which columns are shown, in what order and how
 * wide, is held in one global list that the tests reset before use. Results are read back with SQL
 * through a second connection to the same file.
 */
#include "app/am/windows/AMSearch.h"

#include "platform/db/Database.h"
#include "platform/tools/GeoCalc.h"
#include "tests/testmain/AmStationDb.h"

#include <QSet>
#include <gtest/gtest.h>

#include <QFile>
#include <QTemporaryDir>

namespace {

// A small station database: each station is one facility, application,
// engineering row, owner and antenna system.
class AMSearchTest : public ::testing::Test {
protected:
    QTemporaryDir dir;
    QString path;
    // Stays open while the searches work on the same file by its path, so a test can add stations
    // before a search and read the result tables after it.
    std::unique_ptr<db::Database> d;

    void SetUp() override
    {
        // The column list is global, and changes made by an earlier test would otherwise alter the
        // columns seen here.
        amsrch::ResetAMDispFields();
        path = dir.filePath("am.db");
        d = std::make_unique<db::Database>(path, db::OpenMode::ReadWriteCreate);
        testutil::CreateAmStationTables(*d);
    }
    void TearDown() override { d.reset(); }

    // Station n at (lat, lon west), its owner and hours; the table keeps
    // west longitudes negative.
    void Station(int n, const QString& call, double lat, double lonWest, const QString& owner,
                 const QString& hours = QStringLiteral("U"), bool withEng = true)
    {
        // The ids are offset by table: system n, application 100 + n, facility 200 + n, party 300
        // + n. A join on the wrong key therefore finds nothing instead of matching by chance.
        // Several values are raw codes whose displayed form is checked later: 'DAN' reads DA-N,
        // 's' reads Standard, a Q factor of -1 reads "--" and zero augmentations read as blank.
        d->Execute("INSERT INTO am_ant_sys (ant_sys_id, application_id, ant_mode, aug_count, domestic_pattern, dLat, "
                   "dLon, q_factor, hours_operation, rms_theoretical, am_dom_status, tower_count, power) VALUES "
                   "(?1, ?2, 'DAN', 0, 's', ?3, ?4, -1, ?5, 305.5, ' L ', 2, 5)",
                   n, 100 + n, lat, -lonWest, hours);
        // City and frequency differ from those in the facility row, so a result tells which table
        // it came from: 1,110 in the frequency column is the facility's value, where the
        // application has 1000.
        d->Execute("INSERT INTO application (application_id, facility_id, fac_callsign, comm_city, comm_state, "
                   "fac_frequency, app_arn, file_prefix, app_type) VALUES (?1, ?2, ?3, 'APPCITY', 'NE', 1000, 'ARN', "
                   "'BL', 'L')",
                   100 + n, 200 + n, call);
        d->Execute("INSERT INTO facility (facility_id, fac_callsign, comm_city, comm_state, fac_city, fac_country, "
                   "fac_frequency, fac_state, fac_status) VALUES (?1, ?2, 'OMAHA', 'NE', 'OMAHA', 'US', 1110, 'NE', "
                   "'LICEN')",
                   200 + n, call);
        // Without this row a station is left out of the location search, which the KNOENG case
        // relies on.
        if (withEng)
            d->Execute(testutil::AmInsert("am_eng_data") + "(?1, ?2, 'B', 'B', 'C', 'U', '', '')", 100 + n, 200 + n);
        d->Execute(testutil::AmInsert("party") + "(?1, ?2, 'OMAHA', 'NE', 'US', ?2)", 300 + n, owner);
        // The station database names every party's role; the owner's is the licensee's.
        d->Execute("INSERT INTO fac_party (facility_id, party_id, party_type) VALUES (?1, ?2, 'LICEN')", 200 + n,
                   300 + n);
    }
    QStringList Column(const QString& caption, const QString& table = QStringLiteral("tmpTbl"))
    {
        QStringList out;
        // Captions such as "Ant Mode" contain blanks, so the name needs brackets. Sorting by
        // ant_sys_id returns the stations in the order of their numbers, whatever order the search
        // wrote them in.
        db::Statement st = d->Prepare("SELECT [" + caption + "] FROM " + table + " ORDER BY ant_sys_id");
        while (st.Step())
            out << st.GetValue(0).toString();
        return out;
    }
};

}  // namespace

TEST_F(AMSearchTest, LocationSearchKeepsTheCircleNotTheBox)
{
    const GeoCalc& geo = GeoCalc::Instance();
    const double lat = 41.0, lonWest = 96.0;
    double la = 0, lo = 0;
    // Inside at 24 km; in the box corner (35 km on 45 degrees) outside the circle.
    geo.DestinationPoint(lat, -lonWest, la, lo, 24, 200);
    // Station takes west longitude as a positive number, while the geodesy call works with west
    // negative, hence the change of sign.
    Station(1, "KIN", la, -lo, "A");
    // At 45 degrees, 33 km is about 23.3 km north and 23.3 km east. Both offsets fit a box of 25
    // km either way, but the distance itself is beyond the circle.
    geo.DestinationPoint(lat, -lonWest, la, lo, 33, 45);
    Station(2, "KCORNER", la, -lo, "B");
    geo.DestinationPoint(lat, -lonWest, la, lo, 10, 90);
    Station(3, "KNOENG", la, -lo, "C", QStringLiteral("U"), false);
    Station(4, "KFAR", lat + 2, lonWest, "D");

    // Only KIN is left: KNOENG is just 10 km away but has no engineering row, and KFAR is two
    // degrees, some 220 km, to the north.
    EXPECT_EQ(amsrch::SearchByLocation(path, 25, lat, lonWest), 1);
    EXPECT_EQ(Column("Callsign"), QStringList{"KIN"});
    // The rules of the row: licensed facility's own call sign, mode and pattern texts.
    EXPECT_EQ(Column("Ant Mode"), QStringList{"DA-N"});
    EXPECT_EQ(Column("Domestic Pattern"), QStringList{"Standard"});
    EXPECT_EQ(Column("Q Factor"), QStringList{"--"});
    EXPECT_EQ(Column("Aug Count"), QStringList{""});
    EXPECT_EQ(Column("Freq kHz"), QStringList{"1,110"});
    EXPECT_EQ(Column("Owner Name"), QStringList{"A"});

    // The wider circle takes in KCORNER at 33 km. KNOENG is still missing, so the count is 2 and
    // not 3.
    EXPECT_EQ(amsrch::SearchByLocation(path, 40, lat, lonWest), 2);
    EXPECT_EQ(amsrch::SearchByLocation(path, -1, lat, lonWest), 0);
}

TEST_F(AMSearchTest, TypedTextsMatchOnlyThemselves)
{
    Station(1, "KAAA", 41, 96, "O'Brien Radio");
    // If the percent sign acted as a wildcard, the search for "%" would match every owner; taken
    // literally it finds this one alone. The underscore in KD_D does the same for call signs.
    Station(2, "KBBB", 41.2, 96, "100% Radio");
    Station(3, "KCCC", 41.4, 96, "1000 Radio", QStringLiteral("D"));
    Station(4, "KD_D", 41.6, 96, "Other");
    Station(5, "KEEE", 41.8, 96, "Spelled Radio", QStringLiteral("DAY"));
    struct Case {
        amsrch::VariousCriteria c;
        QStringList calls;
    };
    auto owner = [](const char* o) {
        amsrch::VariousCriteria c;
        c.owner = QString::fromUtf8(o);
        return c;
    };
    auto call = [](const char* s) {
        amsrch::VariousCriteria c;
        c.callSign = QString::fromUtf8(s);
        return c;
    };
    // This case combines two criteria, and both must hold: four owners contain "radio", but only
    // KCCC ('D') and KEEE ('DAY') also operate by day. KAAA and KBBB have the hours 'U'.
    amsrch::VariousCriteria daytime = owner("radio");
    daytime.hours = {QStringLiteral("D")};
    const Case cases[] = {
        {owner(" o'brien "), {"KAAA"}},
        {owner("%"), {"KBBB"}},
        {owner("radio"), {"KAAA", "KBBB", "KCCC", "KEEE"}},
        {call("_"), {"KD_D"}},
        {daytime, {"KCCC", "KEEE"}},
    };
    for (const auto& c : cases) {
        // Each search replaces the hits of the one before, so the table shows the current case
        // alone.
        amsrch::SearchByVarious(path, c.c);
        EXPECT_EQ(Column("Callsign"), c.calls) << c.c.owner.toStdString() << c.c.callSign.toStdString();
    }
    // No criterion (a frequency outside the band is none): nothing runs.
    amsrch::VariousCriteria none;
    none.freq_kHz = 2001;
    // The result -1 means that no search ran, as distinct from 0 for one that found nothing. The
    // table still holds the hits of the last case, so the two checks below depend on the daytime
    // case staying last in the list.
    EXPECT_EQ(amsrch::SearchByVarious(path, none), -1);
    EXPECT_EQ(Column("Callsign"), (QStringList{"KCCC", "KEEE"}));
    EXPECT_EQ(Column("Op Hours"), (QStringList{"Daytime", "Daytime"}));
}

TEST_F(AMSearchTest, HoursFilterOfTheBasicSearch)
{
    // The hours arrive as a piece of SQL text and are reduced to their codes. The negated set,
    // which matches letters other than the six listed, becomes "?".
    EXPECT_EQ(amsrch::HoursCodesOf(" hours_operation LIKE 'D' OR hours_operation LIKE '[^CDRUPN]'"),
              (QStringList{"D", "?"}));
    EXPECT_TRUE(amsrch::HoursCodesOf("").isEmpty());
    // Text that goes beyond the known form is refused as a whole; the leading valid condition does
    // not rescue it.
    EXPECT_THROW(amsrch::HoursCodesOf(" hours_operation LIKE 'D'; DROP TABLE x"), std::runtime_error);
    EXPECT_EQ(amsrch::Undouble("O''Brien"), "O'Brien");
}

TEST_F(AMSearchTest, DisplayTableFollowsTheShownColumnsAndSorts)
{
    Station(1, "KBBB", 41, 96, "B");
    Station(2, "KAAA", 41.1, 96, "A");
    amsrch::SearchByLocation(path, 50, 41, 96);
    auto& f = amsrch::gAMDispFields();
    for (auto& e : f)
        e.Disp = false;
    // Fields are addressed by their fixed position in the list, while DispOrdr sets the order on
    // screen. Owner Name has the higher position but order 0, so it comes before Callsign.
    f[30].Disp = true;  // Callsign
    f[30].DispOrdr = 1;
    f[48].Disp = true;  // Owner Name
    f[48].DispOrdr = 0;
    EXPECT_EQ(amsrch::ShownCaptions(), (QStringList{"Owner Name", "Callsign"}));
    EXPECT_EQ(amsrch::BuildDisplayTable(path, "[Callsign] asc"), 2);
    // The three key columns follow the chosen ones even though none of them was switched on, so a
    // displayed row can still be traced to its station.
    EXPECT_EQ(d->Columns("datadisptbl"),
              (QStringList{"Owner Name", "Callsign", "facility_id", "application_id", "ant_sys_id"}));
    QStringList order;
    // The query has no ORDER BY, so it returns the rows as BuildDisplayTable stored them: KAAA,
    // added second, must come first.
    db::Statement st = d->Prepare("SELECT [Callsign] FROM datadisptbl");
    while (st.Step())
        order << st.GetValue(0).toString();
    EXPECT_EQ(order, (QStringList{"KAAA", "KBBB"}));
    // The sort text is checked before use, and anything after a valid column name makes the call
    // throw.
    EXPECT_THROW(amsrch::BuildDisplayTable(path, "[Callsign]; DROP TABLE tmpTbl"), std::runtime_error);
}

// Nothing saved yet: the grid leads with the columns that name the station
// (the table order put Ant Mode first and the call sign out of sight).
TEST_F(AMSearchTest, AFreshGridLeadsWithTheStation)
{
    LoadDisplayFields(amsrch::AMDisplayFieldTable());
    const QStringList shown = amsrch::ShownCaptions();
    ASSERT_EQ(shown.size(), 56);
    EXPECT_EQ(shown.mid(0, 4), (QStringList{"Callsign", "Freq kHz", "Class", "Domestic Status"}));
    // A set drops repeats, so 56 entries here mean that no caption is shown twice.
    EXPECT_EQ(QSet<QString>(shown.begin(), shown.end()).size(), 56);
    EXPECT_LT(shown.indexOf("Ant Mode"), shown.indexOf("Ant Sys ID"));
}

TEST_F(AMSearchTest, ShownColumnsOrderAndWidthsSurviveARestart)
{
    auto& f = amsrch::gAMDispFields();
    f[3].Disp = false;
    // Fields 0 and 5 exchange places. With a hidden column and a changed width, this gives each of
    // the three saved properties a value to carry over.
    f[5].DispOrdr = 0;
    f[0].DispOrdr = 5;
    f[30].ColWidth = 1777;
    const DisplayFieldTable table = amsrch::AMDisplayFieldTable();
    SaveDisplayFields(table);
    // This must be a copy: f refers to the global list, which the reset below overwrites.
    const auto saved = f;
    // Returning to the defaults stands in for a restart, so whatever matches afterwards came from
    // the saved settings.
    amsrch::ResetAMDispFields();
    LoadDisplayFields(table);
    for (std::size_t i = 0; i < saved.size(); ++i) {
        EXPECT_EQ(f[i].Disp, saved[i].Disp) << i;
        EXPECT_EQ(f[i].DispOrdr, saved[i].DispOrdr) << i;
        EXPECT_EQ(f[i].ColWidth, saved[i].ColWidth) << i;
    }
}

TEST_F(AMSearchTest, CsvOfAnOwnerWithACommaAndAQuoteReadsBack)
{
    // The comma forces the cell into quotes, and each inner quote has to be doubled, so the file
    // should hold "Smith, ""Big"" Radio".
    const QString owner = QStringLiteral("Smith, \"Big\" Radio");
    Station(1, "KAAA", 41, 96, owner);
    amsrch::SearchByLocation(path, 10, 41, 96);
    amsrch::BuildDisplayTable(path, QString());
    const QString csv = dir.filePath("out.csv");
    amsrch::ExportCsv(path, csv);
    QFile file(csv);
    ASSERT_TRUE(file.open(QIODevice::ReadOnly));
    const QStringList lines = QString::fromUtf8(file.readAll()).split('\n', Qt::SkipEmptyParts);
    ASSERT_EQ(lines.size(), 2);
    // Split the row by the CSV rules and find the owner cell.
    QStringList cells;
    QString cell;
    bool quoted = false;
    const QString row = lines[1];
    for (int i = 0; i < row.size(); ++i) {
        const QChar c = row[i];
        if (quoted) {
            // The doubled quote has to be tested before the single one, or the first of the pair
            // would end the cell. It adds one quote to the text, and the extra step of i skips its
            // partner.
            if (c == '"' && i + 1 < row.size() && row[i + 1] == '"') {
                cell += '"';
                ++i;
            } else if (c == '"') {
                quoted = false;
            } else {
                cell += c;
            }
        } else if (c == '"') {
            quoted = true;
        } else if (c == ',') {
            cells << cell;
            cell.clear();
        } else {
            cell += c;
        }
    }
    // No comma follows the last cell, so it has to be added after the loop.
    cells << cell;
    const QStringList head = lines[0].split(',');
    // The header is split at plain commas, which works as long as no caption contains one; equal
    // sizes confirm that the position of a caption is also the position of its cell.
    ASSERT_EQ(cells.size(), head.size());
    EXPECT_EQ(cells[head.indexOf("Owner Name")], owner);
    // A null value is written as one blank and not as an empty cell.
    EXPECT_EQ(amsrch::CsvCell(QVariant()), " ");
    EXPECT_EQ(amsrch::CsvCell(QStringLiteral("a\"b")), "\"a\"\"b\"");
}

TEST_F(AMSearchTest, AMissingColumnIsNamed)
{
    // The new table has the site columns but lacks application_id, which the search needs to reach
    // the other tables.
    d->Exec("DROP TABLE am_ant_sys; CREATE TABLE am_ant_sys (ant_sys_id int, dLat real, dLon real)");
    // The text of the error is checked because it must name both the table and the missing column.
    try {
        amsrch::SearchByLocation(path, 10, 41, 96);
        FAIL() << "no error";
    } catch (const std::runtime_error& e) {
        EXPECT_NE(std::string(e.what()).find("am_ant_sys has no column application_id"), std::string::npos)
            << e.what();
    }
}

TEST_F(AMSearchTest, ASiteInDegreesMinutesSecondsIsSearchedToo)
{
    // The CDBS layout: the site as degrees, minutes, seconds and hemisphere,
    // and fewer columns; what is missing reads as empty.
    Station(1, "KAAA", 0, 0, "A");
    // Dropping the table discards the antenna row that Station has just written, so its zero
    // coordinates do not matter. The facility, application and owner rows remain, and application
    // 101 links the new row to them.
    d->Exec("DROP TABLE am_ant_sys; CREATE TABLE am_ant_sys (ant_sys_id int, application_id int, ant_mode text, "
            "hours_operation text, lat_deg int, lat_dir text, lat_min int, lat_sec real, lon_deg int, lon_dir text, "
            "lon_min int, lon_sec real, power real, am_dom_status text, ant_dir_ind text);"
            "INSERT INTO am_ant_sys VALUES (1, 101, 'ND1', 'U', 41, 'N', 18, 55.0, 95, 'W', 59, 52.0, 5, 'L', 'N')");
    const double lat = 41 + 18 / 60.0 + 55 / 3600.0, lonWest = 95 + 59 / 60.0 + 52 / 3600.0;
    // One kilometre is about 32 seconds of latitude, so a conversion that lost the 55 seconds
    // would miss the station.
    EXPECT_EQ(amsrch::SearchByLocation(path, 1, lat, lonWest), 1);
    EXPECT_EQ(Column("Latitude (NAD27)"), QStringList{"N41:18:55"});
    EXPECT_EQ(Column("Longitude (NAD27)"), QStringList{"W095:59:52"});
    EXPECT_EQ(Column("Tower Count"), QStringList{""});
    amsrch::VariousCriteria c;
    c.callSign = QStringLiteral("kaaa");
    EXPECT_EQ(amsrch::SearchByVarious(path, c), 1);
}

#include "app/jobs/StationDbPacker.h"

TEST(AMSearchShipped, TwentyFiveKilometresAroundKXSP)
{
    // The shipped AM database: KXSP's day and night systems at
    // N41:18:55 W095:59:52; within 25 km lie 16 antenna systems of 8
    // stations; KMMQ, 34.9 km away, is not among them.
    amsrch::ResetAMDispFields();
    // The search writes its result table into the station database, so it needs an unpacked copy
    // of its own.
    QTemporaryDir dir;
    const QString unpacked = dir.filePath("shipped.sqlite");
    StationDbPacker::Unpack(QStringLiteral(ORBALYX_DATA_DIR "/Database/2025_Oct_29.amd"), unpacked);
    const double lat = 41 + 18 / 60.0 + 55 / 3600.0, lonWest = 95 + 59 / 60.0 + 52 / 3600.0;
    EXPECT_EQ(amsrch::SearchByLocation(unpacked, 25, lat, lonWest), 16);
    db::Database d(unpacked, db::OpenMode::ReadOnly);
    // A station with separate day and night systems counts once for its facility but twice among
    // the hits, which is how 16 systems come from 8 stations.
    EXPECT_EQ(d.QueryValue("SELECT COUNT(DISTINCT facility_id) FROM tmpTbl")->toInt(), 8);
    // Trimming matters for a count of zero: a call sign padded with blanks would otherwise fail to
    // match, and the check would pass although the station was there.
    EXPECT_EQ(d.QueryValue("SELECT COUNT(*) FROM tmpTbl WHERE trim([Callsign]) = 'KMMQ'")->toInt(), 0);
    EXPECT_EQ(d.QueryValue("SELECT COUNT(*) FROM tmpTbl WHERE trim([Callsign]) = 'KXSP'")->toInt(), 2);
}
