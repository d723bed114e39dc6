/*
 * Runs the batch that writes one CSV sheet per station of a NIF list, and checks which stations it
 * passes over, how it names the files and when it stops. Each run looks the station up in a small
 * database built by the fixture, hands its position and frequency to a calculation callback and
 * writes what that returns. The tests supply the callback themselves, so the sheet's contents are
 * known and the calls can be counted.
 */
#include "app/studies/NIFDoAll.h"

#include "platform/db/Database.h"

#include <QDir>
#include <QFile>
#include <QTemporaryDir>

#include <gtest/gtest.h>

namespace {

// The facility number is tied to the antenna number, so station 1 finds antenna row 1 and facility
// row 1001 in the fixture's tables.
AmNifStation_Type Station(const char* call, std::int32_t id, std::int16_t freq, const char* cls, const char* country,
                          double field1)
{
    AmNifStation_Type s;
    s.Call = QString::fromLatin1(call);
    s.Ant_ID = id;
    s.Fac_ID = 1000 + id;
    s.Freq_kHz = freq;
    s.Class = QString::fromLatin1(cls);
    s.Country = QString::fromLatin1(country);
    s.Field1 = field1;
    s.Include = true;
    return s;
}

TEST(NIFDoAll, WhichStationsAreSkipped)
{
    struct Case {
        std::int16_t freq;
        const char* cls;
        const char* country;
        double field1;
        bool skipped;
    };
    // Two separate rules are covered. The local-channel rule needs frequency, class and country
    // together, so the rows that change just one of them are kept; the 500 mV/m keeps the field
    // rule out of it. The last row fails the channel rule by its country and is still skipped for
    // its field of 100.
    const Case cases[] = {
        {1340, "C", "US", 500, true},    // US local channel, class C
        {1230, "C", "US", 500, true},  {1240, "C", "US", 500, true}, {1400, "C", "US", 500, true},
        {1450, "C", "US", 500, true},  {1490, "C", "US", 500, true},
        {1340, "B", "US", 500, false},   // another class on a local channel
        {1340, "C", "MX", 500, false},   // another country
        {1350, "C", "US", 500, false},   // not a local channel
        {830, "A", "US", 140.9, true},   // below 141 mV/m at 1 km
        {830, "A", "US", 141, false},    // exactly 141 is computed
        {1340, "C", "MX", 100, true},
    };
    for (const Case& c : cases)
        EXPECT_EQ(NIFDoAllSkips(Station("W", 1, c.freq, c.cls, c.country, c.field1)), c.skipped)
            << c.freq << ' ' << c.cls << ' ' << c.country << ' ' << c.field1;
}

class NIFDoAllRun : public ::testing::Test {
protected:
    void SetUp() override
    {
        ASSERT_TRUE(tmp.isValid());
        dbPath = tmp.filePath(QStringLiteral("am.db"));
        db::Database d(dbPath);
        d.Exec(QStringLiteral("CREATE TABLE am_ant_sys (ant_sys_id INTEGER, dLat REAL, dLon REAL);"
                              "CREATE TABLE facility (facility_id INTEGER, fac_callsign TEXT, fac_frequency REAL);"));
        // Each antenna gets its own position, so a mixed-up lookup shows: id 1 lies at 31, -91 and
        // id 5 at 35, -95.
        for (int id = 1; id <= 5; ++id)
            d.Execute(QStringLiteral("INSERT INTO am_ant_sys VALUES (?1, ?2, ?3)"), id, 30.0 + id, -90.0 - id);
        // The blanks around the call sign must not reach the file name, which is expected as
        // WAAA_2.csv.
        d.Execute(QStringLiteral("INSERT INTO facility VALUES (1001, ' WAAA ', 830)"));
        d.Execute(QStringLiteral("INSERT INTO facility VALUES (1002, 'WBBB', 1340)"));
        d.Execute(QStringLiteral("INSERT INTO facility VALUES (1003, 'WAAA', 1000)"));
        d.Execute(QStringLiteral("INSERT INTO facility VALUES (1004, '   ', 1100)"));
        // 5 has an antenna system but no facility row.
    }
    QTemporaryDir tmp;
    QString dbPath;
};

TEST_F(NIFDoAllRun, WritesOneNumberedSheetPerKeptStationAndNeverOverwrites)
{
    // Station 2 is a US class C on 1340 kHz and is skipped, and 5 is the one counted as missing.
    // Station 6 has no database rows either, but its field of 140.9 rules it out first, so the
    // missing count stays at 1.
    const AmNifStationList list = {
        Station("WAAA", 1, 830, "B", "US", 300),  Station("WBBB", 2, 1340, "C", "US", 300),
        Station("WAAA", 3, 1000, "B", "US", 300), Station("", 4, 1100, "B", "US", 300),
        Station("WEEE", 5, 1200, "B", "US", 300), Station("WFFF", 6, 1200, "B", "US", 140.9)};
    // WAAA_1.csv is already taken, so the two WAAA stations get numbers 2 and 3. The blank call
    // sign has its own series, starting at NoCall_1.
    QFile existing(QDir(tmp.path()).filePath(QStringLiteral("WAAA_1.csv")));
    ASSERT_TRUE(existing.open(QIODevice::WriteOnly));
    existing.write("keep");
    existing.close();

    std::vector<NIFStationSite> asked;
    const NIFSiteCalc calc = [&](double lat, double lon, double freq) {
        asked.push_back({lat, lon, freq, {}});
        NIFSiteResult r;
        r.stations = {Station("KZZZ", 9, static_cast<std::int16_t>(freq), "B", "US", 200)};
        r.sums = {1.5, 2, 3.25};
        return r;
    };
    const NIFDoAllOutcome out = NIFMakeAll(tmp.path(), list, dbPath, calc);
    const QDir dir(tmp.path());
    EXPECT_EQ(out.written, (QStringList{dir.filePath(QStringLiteral("WAAA_2.csv")),
                                        dir.filePath(QStringLiteral("WAAA_3.csv")),
                                        dir.filePath(QStringLiteral("NoCall_1.csv"))}));
    EXPECT_EQ(out.missing, 1);
    EXPECT_FALSE(out.cancelled);
    ASSERT_EQ(asked.size(), 3u);
    EXPECT_DOUBLE_EQ(asked[0].lat, 31);
    EXPECT_DOUBLE_EQ(asked[0].lon, -91);
    EXPECT_DOUBLE_EQ(asked[0].freq, 830);
    // The second call is for station 3, as station 2 never reaches the calculation.
    EXPECT_DOUBLE_EQ(asked[1].freq, 1000);

    QFile kept(existing.fileName());
    ASSERT_TRUE(kept.open(QIODevice::ReadOnly));
    EXPECT_EQ(kept.readAll(), QByteArray("keep"));

    QFile sheet(out.written[0]);
    ASSERT_TRUE(sheet.open(QIODevice::ReadOnly));
    // Latin-1 reads the degree sign as the single byte B0; decoding as UTF-8 would not give that
    // character back.
    const QStringList lines = QString::fromLatin1(sheet.readAll()).split(QStringLiteral("\r\n"));
    ASSERT_GE(lines.size(), 10);
    EXPECT_EQ(lines[0], QStringLiteral("Latitude (NAD 27): 31%1 00' 00\" N").arg(QChar(0x00B0)));
    EXPECT_EQ(lines[1], QStringLiteral("Lonitude (NAD 27): 91%1 00' 00\" W").arg(QChar(0x00B0)));
    EXPECT_EQ(lines[2], QStringLiteral("Frequency: 830kHz"));
    EXPECT_EQ(lines[3], QString());
    EXPECT_EQ(lines[4], QString());
    EXPECT_EQ(lines[5], QStringLiteral("RSS50 = 1.5mV/m"));
    EXPECT_EQ(lines[6], QStringLiteral("RSS25 = 2.mV/m"));
    EXPECT_EQ(lines[7], QStringLiteral("RSS00 = 3.25mV/m"));
    EXPECT_EQ(lines[8], NIFSheetHeader());
    EXPECT_TRUE(lines[9].startsWith(QStringLiteral(",KZZZ,")));
}

TEST_F(NIFDoAllRun, EmptySiteListWritesNothingAndCancelStops)
{
    const AmNifStationList list = {Station("WAAA", 1, 830, "B", "US", 300), Station("WAAA", 3, 1000, "B", "US", 300)};
    int calls = 0;
    const NIFSiteCalc none = [&](double, double, double) {
        ++calls;
        return NIFSiteResult{};
    };
    // A result without stations gives no file but does not end the run: the callback is still
    // called for the second station. The cancel callback may be left out.
    EXPECT_TRUE(NIFMakeAll(tmp.path(), list, dbPath, none).written.isEmpty());
    EXPECT_EQ(calls, 2);

    int asked = 0;
    const NIFSiteCalc one = [&](double, double, double) {
        NIFSiteResult r;
        r.stations = {Station("KZZZ", 9, 830, "B", "US", 200)};
        return r;
    };
    // The first question gets false (1 > 1) and the second true, so exactly one sheet is written.
    // This holds only while the run asks no more than once before finishing its first sheet.
    const NIFDoAllOutcome out = NIFMakeAll(tmp.path(), list, dbPath, one, [&] { return ++asked > 1; });
    EXPECT_TRUE(out.cancelled);
    EXPECT_EQ(out.written.size(), 1);
}

TEST_F(NIFDoAllRun, MissingDatabaseThrows)
{
    const NIFSiteCalc calc = [](double, double, double) { return NIFSiteResult{}; };
    // The calculation here cannot throw, so the exception has to come from the absent database,
    // which is an error and not a list of missing stations.
    EXPECT_ANY_THROW(NIFMakeAll(tmp.path(), {Station("WAAA", 1, 830, "B", "US", 300)},
                                tmp.filePath(QStringLiteral("none.db")), calc));
}

}  // namespace
