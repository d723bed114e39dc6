/*
 * Runs the microwave channel study end to end on small SQLite sources built in a temporary
 * directory. MakeMWChan900database turns a source into a study for one path, CombineOutFiles joins
 * two such studies, and WeighMW900 then fills the segment weights, the contributor table and the
 * channel list. The mailing list and map plan are read from that weighed study, so the tests call
 * WeighMW900 before them. The last test takes the same route over the shipped licence data.
 */
#include "app/inhouse/ModMicrowaveStudy.h"

#include "platform/db/Database.h"
#include "platform/tools/GeoCalc.h"
#include "tests/testmain/TextLines.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QTemporaryDir>
#include <gtest/gtest.h>

#include <cmath>
#include <map>
#include <stdexcept>

using namespace ModMicrowave;

namespace {

constexpr double kTxLat = 40.0, kTxLon = -100.0;
// Index 0 is the transmitter and index 1 the receiver, for latitude and longitude alike. With both
// on one meridian, a site's bearing from the transmitter is also its angle off the path.
const std::array<double, 2> kLat{kTxLat, 40.5};  // RX due north: path bearing 0
const std::array<double, 2> kLon{kTxLon, kTxLon};

// A licence placed by distance and bearing from the transmitter, so that a test can put it just
// inside or outside a limit.
struct Site {
    int system;
    double km, bearing;
    const char* status;  // nullptr: no HD row
};

// A ULS microwave source database with the tables the study reads, a table
// it must keep, and one location per site (location 1) plus, for system 1, a
// second location far away.
QString MakeSource(const QString& path, const std::vector<Site>& sites, bool latLonExtraFirst = false)
{
    db::Database d(path);
    // The two layouts hold the same columns in a different order. Code that copies LatLon rows by
    // position instead of by name would put values in the wrong columns for one of them.
    d.Exec(latLonExtraFirst
               ? QStringLiteral("CREATE TABLE LatLon (Extra TEXT, unique_system_identifier INTEGER, Lat REAL, "
                                "Lon REAL, location_number INTEGER)")
               : QStringLiteral("CREATE TABLE LatLon (unique_system_identifier INTEGER, Lat REAL, Lon REAL, "
                                "location_number INTEGER, Extra TEXT)"));
    for (const char* sql : {
             "CREATE TABLE HD (unique_system_identifier INTEGER, license_status TEXT, radio_service_code TEXT, "
             "call_sign TEXT, uls_file_number TEXT)",
             "CREATE TABLE LO (unique_system_identifier INTEGER, location_number INTEGER, location_type_code TEXT, "
             "location_class_code TEXT, lat_degrees REAL, lat_minutes REAL, lat_seconds REAL, lat_direction TEXT, "
             "long_degrees REAL, long_minutes REAL, long_seconds REAL, long_direction TEXT)",
             "CREATE TABLE AN (unique_system_identifier INTEGER, location_number INTEGER, antenna_number INTEGER, "
             "antenna_type_code TEXT, polarization_code TEXT, beamwidth REAL, azimuth REAL, "
             "height_to_center_raat REAL)",
             "CREATE TABLE BC (unique_system_identifier INTEGER, callsign TEXT, broadcast_callsign TEXT)",
             "CREATE TABLE EM (unique_system_identifier INTEGER, location_number INTEGER, frequency_assigned REAL, "
             "emission_code TEXT, digital_mod_rate REAL, digital_mod_type TEXT)",
             "CREATE TABLE EN (unique_system_identifier INTEGER, entity_type TEXT, entity_name TEXT, first_name TEXT, "
             "mi TEXT, last_name TEXT, Suffix TEXT, attention_line TEXT, po_box TEXT, street_address TEXT, "
             "City TEXT, State TEXT, zip_code TEXT)",
             "CREATE TABLE MW (unique_system_identifier INTEGER, pack TEXT)",
             "CREATE TABLE Notes (t TEXT)",
             "INSERT INTO Notes VALUES ('kept')",
         })
        d.Exec(QString::fromLatin1(sql));
    const GeoCalc geo(true);
    // Writes the same place twice, as decimal degrees in LatLon and as degrees, minutes and
    // seconds in LO. The LatLon insert names its columns, so it works with either layout of that
    // table.
    const auto addLocation = [&](int system, int number, double km, double bearing) {
        double lat = 0, lon = 0;
        geo.DestinationPoint(kTxLat, kTxLon, lat, lon, km, bearing);
        d.Execute(QStringLiteral("INSERT INTO LatLon (unique_system_identifier, Lat, Lon, location_number) "
                                 "VALUES (?1, ?2, ?3, ?4)"),
                  system, lat, lon, number);
        // Splits the absolute value: 40.5 gives 40 degrees, 30 minutes, 0 seconds. The sign is
        // lost here, and the LO insert writes fixed N and W, so sites must lie north of the
        // equator and west of Greenwich.
        const auto dms = [](double v, double& deg, double& min, double& sec) {
            v = std::abs(v);
            deg = std::floor(v);
            min = std::floor((v - deg) * 60);
            sec = ((v - deg) * 60 - min) * 60;
        };
        double ad, am, as, od, om, os;
        dms(lat, ad, am, as);
        dms(lon, od, om, os);
        d.Execute(QStringLiteral("INSERT INTO LO VALUES (?1, ?2, 'F', 'T', ?3, ?4, ?5, 'N', ?6, ?7, ?8, 'W')"), system,
                  number, ad, am, as, od, om, os);
    };
    // A site with a null status still gets its LatLon, LO and MW rows; the missing HD row is the
    // one difference, which lets a test see how the study treats a location without a licence
    // header.
    for (const Site& s : sites) {
        addLocation(s.system, 1, s.km, s.bearing);
        if (s.status)
            d.Execute(QStringLiteral("INSERT INTO HD VALUES (?1, ?2, 'CF', '', '')"), s.system,
                      QString::fromLatin1(s.status));
        d.Execute(QStringLiteral("INSERT INTO MW VALUES (?1, 'x')"), s.system);
    }
    // 700 km lies beyond the study's reach, so this location drops out of LatLon while location 1
    // of the same system stays.
    if (!sites.empty() && sites.front().system == 1)
        addLocation(1, 2, 700.0, 180.0);
    return path;
}

std::vector<Site> LicenceSites()
{
    // The statuses try upper and lower case, a trailing blank and an empty text, all of which are
    // kept, against C, which is not. Systems 3 and 4 are both at 300 km, on the path and 10
    // degrees off it, so they differ in the keyhole alone. Systems 7 and 8 bracket the reach:
    // 605.9 km is in, 606.5 km is out.
    return {{1, 30, 90, "A"},    {2, 100, 45, "l"},   {3, 300, 0, ""},    {4, 300, 10, "A "},
            {5, 50, 0, "C"},     {6, 50, 0, nullptr}, {7, 605.9, 0, "L"}, {8, 606.5, 0, "A"}};
}

class StlStudy : public ::testing::Test {
protected:
    QTemporaryDir dir;
    QString P(const char* name) const { return dir.filePath(QString::fromLatin1(name)); }
    // Creates its tables anew, so call it once per test: a second call would meet the tables
    // already in the same file.
    QString Licence() { return MakeSource(P("l_MW.db"), LicenceSites()); }
};

TEST_F(StlStudy, StudyKeepsLocationsWithinReachTaggedByKeyhole)
{
    MakeMWChan900database(kLat, kLon, Licence(), P("study.db"));
    db::Database d(P("study.db"), db::OpenMode::ReadOnly);
    // Keyed by system, so two kept locations of one system would share an entry. The distances are
    // checked for system 2, which has a single location.
    std::map<int, QString> keyhole;
    std::map<int, double> distance;
    db::Statement q = d.Prepare(QStringLiteral("SELECT unique_system_identifier, InKeyhole, distance FROM LatLon"));
    while (q.Step()) {
        keyhole[q.GetInt(0)] = q.GetText(1);
        distance[q.GetInt(0)] = q.GetDouble(2);
    }
    // 5 (status C), 6 (no HD row), 8 (606.5 km) and system 1's far location are left out.
    const std::map<int, QString> expected{{1, "Y"}, {2, "Y"}, {3, "Y"}, {4, "N"}, {7, "N"}};
    EXPECT_EQ(keyhole, expected);
    EXPECT_NEAR(distance[2], 100.0, 0.01);
    // The distance limit thins out LatLon but not LO_N: system 1 keeps both location rows,
    // although the second is 700 km away.
    EXPECT_EQ(d.QueryValue(QStringLiteral("SELECT COUNT(*) FROM LO_N WHERE unique_system_identifier = 1"))->toInt(), 2);
    // The licence tables the study works on carry the suffix _N and their old names are gone.
    // LatLon keeps its name, and a table the study does not use, Notes, comes through unchanged in
    // name.
    for (const char* t : {"AN_N", "BC_N", "EM_N", "EN_N", "HD_N", "LO_N", "MW_N", "Segments", "Info", "Contributer",
                          "Notes"})
        EXPECT_TRUE(d.TableExists(QLatin1String(t))) << t;
    for (const char* t : {"LatLon_N", "AN", "BC", "EM", "EN", "HD", "LO", "MW"})
        EXPECT_FALSE(d.TableExists(QLatin1String(t))) << t;
    // From 942.0125 to 951.9875 in steps of 0.025 there are 399 steps, so 400 segments, all at
    // weight 0 until WeighMW900 runs.
    EXPECT_EQ(d.QueryValue(QStringLiteral("SELECT COUNT(*) FROM Segments WHERE Weight = 0"))->toInt(), 400);
    EXPECT_NEAR(d.QueryValue(QStringLiteral("SELECT MIN(Frequency) FROM Segments"))->toDouble(), 942.0125, 1e-9);
    EXPECT_NEAR(d.QueryValue(QStringLiteral("SELECT MAX(Frequency) FROM Segments"))->toDouble(), 951.9875, 1e-9);
    // One row for each end of the path: T at location 1, R at location 2, both with azimuth 0 for
    // the path due north.
    EXPECT_EQ(d.QueryValue(QStringLiteral("SELECT group_concat(printf('%s%d:%g', AntType, location_number, Az), ' ') "
                                          "FROM Info"))->toString(),
              QStringLiteral("T1:0 R2:0"));
    EXPECT_EQ(d.Columns(QStringLiteral("Contributer")).size(), 19);
    // The study must leave no temporary file beside the result; hidden files are listed too, so
    // that one with a leading dot would be seen.
    EXPECT_EQ(QDir(dir.path()).entryList(QDir::Files | QDir::Hidden).filter(QStringLiteral(".tmp")).size(), 0);
}

TEST_F(StlStudy, ASourceWithoutLatLonFailsAndLeavesNoStudy)
{
    {
        // The inner block closes this database before the study opens the same file.
        db::Database d(P("bad.db"));
        d.Exec(QStringLiteral("CREATE TABLE HD (unique_system_identifier INTEGER, license_status TEXT)"));
    }
    // The message is checked as well as the type, since it has to name the missing table;
    // EXPECT_THROW would check the type alone.
    try {
        MakeMWChan900database(kLat, kLon, P("bad.db"), P("study.db"));
        FAIL() << "a source without LatLon made a study";
    } catch (const std::runtime_error& e) {
        EXPECT_NE(std::string(e.what()).find("LatLon"), std::string::npos) << e.what();
    }
    // Neither a half-made study.db nor a temporary file may stay behind after the failure.
    EXPECT_EQ(QDir(dir.path()).entryList(QDir::Files), QStringList{QStringLiteral("bad.db")});
}

// The two halves combined, the emissions weighed, the list and the addresses.
class StlRun : public StlStudy {
protected:
    void SetUp() override
    {
        MakeMWChan900database(kLat, kLon, Licence(), P("dest0.db"));
        // The application database orders LatLon's columns differently.
        MakeMWChan900database(kLat, kLon, MakeSource(P("a_MW.db"), {{9, 20, 200, "A"}}, true), P("dest1.db"));
        {
            // Plain text stands at the destination, so combining has to replace the file; opening
            // it as a database would fail.
            QFile old(P("dest.db"));
            ASSERT_TRUE(old.open(QIODevice::WriteOnly));
            old.write("an earlier study");
        }
        CombineOutFiles(P("dest0.db"), P("dest1.db"), P("dest.db"));
        db::Database d(P("dest.db"));
        // The rows go in after combining because the sources left AN, BC, EM and EN empty. They
        // use the _N names, and system 9 comes from the second half.
        for (const char* sql : {
                 // System 1 (30 km): two antennas, one emission: counted twice.
                 "INSERT INTO AN_N VALUES (1, 1, 1, 'T', 'H', 2.5, 90, 30), (1, 1, 2, 'T', 'V', 2.5, 91, 30), "
                 "(1, 2, 1, 'R', 'H', 2.5, 270, 30)",
                 "INSERT INTO BC_N VALUES (1, 'WPXX123', 'KAAA'), (2, NULL, ''), (3, 'O''BRIEN', ''), (9, '', '')",
                 "INSERT INTO EM_N VALUES (1, 1, 944.0375, '25K0F3E', 0, 'QAM'), (2, 1, 944.5, '12K5F3E', 0, ''), "
                 "(3, 1, 946.0, '400KF3E', 0, ''), (4, 1, 948.0, '25K0F3E', 0, ''), (9, 1, 943.5, '25K0F3E', 0, '')",
                 "INSERT INTO AN_N VALUES (2, 1, 1, 'T', 'H', 2, 0, 10), (3, 1, 1, 'T', 'H', 2, 999, 10), "
                 "(4, 1, 1, 'T', 'H', 2, 0, 10), (9, 1, 1, 'T', 'H', 2, 0, 10)",
                 "UPDATE HD_N SET call_sign = 'WPXX123' WHERE unique_system_identifier = 1",
                 "UPDATE HD_N SET uls_file_number = '0001234567' WHERE unique_system_identifier = 3",
                 "INSERT INTO EN_N VALUES (1, 'CL', 'Acme', 'Ann', '', 'Lee', '', '', '', '1 Main St', 'Omaha', 'NE', "
                 "'123'), (1, 'L', 'Acme Radio', 'Bob', 'Q', 'Ray', 'Jr', '', '', '1 Main St', 'Omaha', 'NE', "
                 "'681021234'), (3, 'O', '', 'Cy', '', 'Dee', '', '', 'P.O. BOX 12', '', 'Lincoln', 'NE', '68501')",
             })
            d.Exec(QString::fromLatin1(sql));
    }
};

TEST_F(StlRun, CombiningRenumbersTheSecondPathAndRemovesTheHalves)
{
    EXPECT_FALSE(QFileInfo::exists(P("dest0.db")));
    EXPECT_FALSE(QFileInfo::exists(P("dest1.db")));
    db::Database d(P("dest.db"), db::OpenMode::ReadOnly);
    // Both halves number their path ends 1 and 2. The second half's become 3 and 4, so that the
    // two paths stay apart in one Info table.
    EXPECT_EQ(d.QueryValue(QStringLiteral("SELECT group_concat(location_number || AntType, ' ') FROM "
                                          "(SELECT * FROM Info ORDER BY location_number)"))->toString(),
              QStringLiteral("1T 2R 3T 4R"));
    // Systems 1, 2, 3, 4 and 7 from the licence half and 9 from the application half. The 20 km
    // distance of system 9 also shows that its reordered LatLon columns were matched correctly.
    EXPECT_EQ(d.QueryValue(QStringLiteral("SELECT COUNT(*) FROM LatLon"))->toInt(), 6);
    EXPECT_NEAR(d.QueryValue(QStringLiteral("SELECT distance FROM LatLon WHERE unique_system_identifier = 9"))
                    ->toDouble(),
                20.0, 0.01);
}

TEST_F(StlRun, WeighingFollowsTheDistanceClassesAndSegmentRules)
{
    WeighMW900(P("dest.db"));
    db::Database d(P("dest.db"), db::OpenMode::ReadOnly);
    // Compares with a tolerance because the frequencies are stored as floating point. With
    // segments 0.025 apart, 1e-6 can match no more than one row.
    const auto weight = [&](double f) {
        return d.QueryValue(QStringLiteral("SELECT Weight FROM Segments WHERE abs(Frequency - ?1) < 1e-6"), f)
            ->toInt();
    };
    EXPECT_EQ(weight(944.0375), 2000);  // two antennas x one emission, within 60 km
    EXPECT_EQ(weight(944.4875), 0);     // 12.5 kHz at 944.5 covers no centre
    // 946.0 with 400 kHz spans 945.8 to 946.2, so the covered centres run from 945.8125 to
    // 946.1875. The segment at 945.7875 lies outside and stays at 0.
    EXPECT_EQ(weight(945.8125), 15);    // 400 kHz in the keyhole beyond 125 km
    EXPECT_EQ(weight(946.1875), 15);
    EXPECT_EQ(weight(945.7875), 0);
    EXPECT_EQ(weight(948.0125), 0);     // system 4: beyond 125 km outside the keyhole
    EXPECT_EQ(weight(943.4875), 1000);  // below the band, still weighed
    // System 1 gives 2 rows, one segment for each of two antennas; system 3 gives 16 segments;
    // system 9 gives 2, as 943.5 with 25 kHz has centres on both edges. System 2 covers no centre
    // and system 4 has no weight, so neither adds a row.
    EXPECT_EQ(d.QueryValue(QStringLiteral("SELECT COUNT(*) FROM Contributer"))->toInt(), 2 + 16 + 2);
    // The apostrophe has to survive being written to the table; pasted unescaped into an SQL
    // literal it would end the text early.
    EXPECT_EQ(d.QueryValue(QStringLiteral("SELECT Call FROM Contributer WHERE unique_system_identifier = 3 "
                                          "LIMIT 1"))->toString(),
              QStringLiteral("O'BRIEN"));

    const QStringList list = testutil::CrLfLines(P("dest.csv"));
    // The list starts at 944.0125, not at the grid's 942.0125: 319 steps of 0.025 up to 951.9875
    // make 320 lines. Line n stands for 944.0125 + 0.025 n, so index 19 is 944.4875.
    ASSERT_EQ(list.size(), 320);
    EXPECT_EQ(list.first(), QStringLiteral("944.0125"));
    EXPECT_EQ(list.last(), QStringLiteral("951.9875"));
    EXPECT_EQ(list[1], QStringLiteral("944.0375, 1 (1000), 1 (1000)"));
    // The list follows another rule than Segments. The 12.5 kHz emission at 944.5 covers no centre
    // and weighs nothing there, yet here it is shown on the nearest segment to either side, with
    // the 250 of a site 100 km away.
    EXPECT_EQ(list[19], QStringLiteral("944.4875, 2 (250)"));
    EXPECT_EQ(list[20], QStringLiteral("944.5125, 2 (250)"));
    int keyholeLines = 0;
    for (const QString& l : list)
        keyholeLines += l.endsWith(QStringLiteral("3 (15)")) ? 1 : 0;
    // The 16 segments that system 3 weighs on, plus one more at each end.
    EXPECT_EQ(keyholeLines, 18);  // nearest centres to the edges, 945.7875 to 946.2125
}

TEST_F(StlRun, MailingListTakesTheFirstCompleteAddressBySlot)
{
    WeighMW900(P("dest.db"));
    // Systems 1 and 3 are the ones given EN_N rows, so they are the ones with an address to print.
    MakeEntityList(P("dest.db"), P("mail.txt"), 945.0, 0.3);
    const QStringList blocks = testutil::CrLfLines(P("mail.txt"));
    ASSERT_EQ(blocks.size(), 20);  // systems 1 and 3, ten lines each
    // The CL row of system 1 was inserted first, but its zip code has three digits. The block
    // comes from the L row, whose nine digits are printed as 68102-1234.
    EXPECT_EQ(blocks[0], QStringLiteral("Bob Q Ray Jr"));
    EXPECT_EQ(blocks[1], QStringLiteral("Acme Radio"));
    EXPECT_EQ(blocks[2], QStringLiteral("1 Main St"));
    EXPECT_EQ(blocks[3], QStringLiteral("Omaha NE 68102-1234"));
    EXPECT_EQ(blocks[5], QStringLiteral("RE: WPXX123"));
    // System 3 has no entity name. Its block starts with an empty line instead, which keeps it at
    // ten lines with RE: on the sixth, as in the first block (indexes 5 and 15).
    EXPECT_EQ(blocks[10], QString());
    // The empty middle name and suffix still take their separating blanks, hence two blanks inside
    // the name and one at the end.
    EXPECT_EQ(blocks[11], QStringLiteral("Cy  Dee "));
    EXPECT_EQ(blocks[12], QStringLiteral("PO BOX  12"));
    // System 3 has a call sign in BC_N but none in HD_N, so the reference line falls back to the
    // ULS file number of HD_N.
    EXPECT_EQ(blocks[15], QStringLiteral("RE: ULS File No. 0001234567"));
    const QStringList tabbed = testutil::CrLfLines(P("mail.txt.csv"));
    // An empty line, then one line per system; four tabs make five fields.
    ASSERT_EQ(tabbed.size(), 3);
    EXPECT_EQ(tabbed[0], QString());
    EXPECT_EQ(tabbed[1].count(QLatin1Char('\t')), 4);
}

TEST_F(StlRun, MapPlanDrawsHopsDirectionsAndThePath)
{
    WeighMW900(P("dest.db"));
    // System 4 transmits on 948.0, but its weight was 0, so it is no contributor and is not found.
    EXPECT_EQ(ContributorsInBand(P("dest.db"), 948.0, 0.3), std::vector<std::int32_t>{});
    // A band of zero width still finds the segment at its centre, and system 1 is returned once
    // although it has two contributor rows.
    EXPECT_EQ(ContributorsInBand(P("dest.db"), 944.0375, 0.0), std::vector<std::int32_t>{1});
    // System 1: "T" at location 1, "R" at location 2: one green hop, then the cyan path.
    const FacilityDrawing one = PlanMWFacility(1, P("dest.db"), true);
    ASSERT_EQ(one.arrows.size(), 3u);
    EXPECT_EQ(one.arrows[0].color, kHopColor);
    EXPECT_EQ(one.arrows[1].color, kPathColor);
    // System 3 points its antenna at 999 degrees: toward the study's transmitter, 15 km, red.
    const FacilityDrawing three = PlanMWFacility(3, P("dest.db"), false);
    ASSERT_EQ(three.arrows.size(), 1u);
    EXPECT_EQ(three.arrows[0].color, kTowardTxColor);
    double km = 0, bearing = 0;
    GeoCalc::Instance().RangeBearing(three.arrows[0].lat0, three.arrows[0].lon1, three.arrows[0].lat1,
                                     three.arrows[0].lon0, km, bearing);
    // System 3 lies 300 km due north of the transmitter, so an arrow toward it runs south, at 180
    // degrees, for the fixed 15 km.
    EXPECT_NEAR(km, 15.0, 0.01);
    EXPECT_NEAR(bearing, 180.0, 0.5);
}

}  // namespace

namespace {

// The whole search on the shipped FCC licence data: a path from the North
// Mankato, Minnesota site of WHB686, whose 500 kHz emission at 951.5 MHz is
// within 60 km and so weighs 1000 on the segments it covers.
TEST(StlShippedData, APathAtWhb686FindsItsChannelTaken)
{
    const QString uls = QStringLiteral(ORBALYX_BUILT_DATA_DIR "/uls");
    ASSERT_TRUE(QFileInfo::exists(uls + QStringLiteral("/l_MW.db")));
    QTemporaryDir dir;
    const QString dest = dir.filePath(QStringLiteral("stl.db"));
    // Transmitter first, then receiver, in decimal degrees with west negative.
    const std::array<double, 2> lat{44.1722222, 44.1672222}, lon{-94.04, -94.0030556};
    MakeMWChan900database(lat, lon, uls + QStringLiteral("/l_MW.db"), dir.filePath(QStringLiteral("stl0.db")));
    MakeMWChan900database(lat, lon, uls + QStringLiteral("/a_MW.db"), dir.filePath(QStringLiteral("stl1.db")));
    CombineOutFiles(dir.filePath(QStringLiteral("stl0.db")), dir.filePath(QStringLiteral("stl1.db")), dest);
    WeighMW900(dest);
    db::Database d(dest, db::OpenMode::ReadOnly);
    // At least, not exactly, 1000: other licences in the shipped data may add to the same segment.
    // 951.4875 lies within the 951.25 to 951.75 that 500 kHz at 951.5 covers.
    EXPECT_GE(d.QueryValue(QStringLiteral("SELECT Weight FROM Segments WHERE abs(Frequency - 951.4875) < 1e-6"))
                  ->toInt(),
              1000);
    EXPECT_GT(d.QueryValue(QStringLiteral("SELECT COUNT(*) FROM Contributer WHERE unique_system_identifier = 979849 "
                                          "AND Contrib = 1000 AND EM_Code = '500KF8W'"))->toInt(),
              0);
    EXPECT_EQ(testutil::CrLfLines(ContributorListPath(dest)).size(), 320);
}

}  // namespace
