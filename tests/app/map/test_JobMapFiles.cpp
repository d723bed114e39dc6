// Cutting a job's base-map files out of hand-made national sources.
#include "app/map/files/JobMapFiles.h"

#include "platform/db/Database.h"
#include "tests/app/map/MapTestSupport.h"
#include "platform/tools/GeoCalc.h"

#include <QDir>
#include <QFile>
#include <QTemporaryDir>

#include <gtest/gtest.h>

#include <cstring>
#include <limits>

using namespace JobMapFiles;

namespace {

// These small builders put the expected files together number by number, four bytes each, with the
// library's own append functions.
QByteArray I(std::int32_t v)
{
    QByteArray b;
    AppendInt32(b, v);
    return b;
}
QByteArray F(float v)
{
    QByteArray b;
    AppendFloat(b, v);
    return b;
}
// Longitude comes first, as in the map files, while the GeoCalc calls take latitude first.
QByteArray Pt(float lon, float lat) { return F(lon) + F(lat); }

// A missing file is recorded as a failure and read as empty, so a check for an empty file cannot
// pass on one that does not exist.
QByteArray ReadAll(const QString& path)
{
    QFile f(path);
    EXPECT_TRUE(f.open(QIODevice::ReadOnly)) << path.toStdString();
    return f.readAll();
}

void WriteAll(const QString& path, const QByteArray& bytes)
{
    QFile f(path);
    ASSERT_TRUE(f.open(QIODevice::WriteOnly));
    f.write(bytes);
}

// A point due north of the site at the given distance, as a single.
std::pair<float, float> NorthOf(double lat, double lon, double km)
{
    // The result is longitude first, ready for Pt. The casts to single move the point slightly, so
    // a caller testing close to a limit has to measure the distance again.
    double plat = 0, plon = 0;
    GeoCalc::Instance().LocalToLatLon(lat, lon, km, 0, plat, plon);
    return {static_cast<float>(plon), static_cast<float>(plat)};
}

// One row of a source table. The id is the county number, such as 31055, and seq orders the rows
// that make up one chain or place.
struct Row {
    qint64 id, code, seq;
    std::vector<std::pair<qint64, qint64>> points;  // up to ten (lon, lat) micro-degrees
};

// Builds a line or place source with one table per state. The int beside each row picks its table,
// and codeColumn is "chain" or "city" depending on which maker will read it.
void MakeVectorDb(const QString& path, const char* codeColumn, const std::vector<std::pair<int, Row>>& rows)
{
    db::Database d(path);
    QString cols = QStringLiteral("id INTEGER, %1 INTEGER, seq INTEGER").arg(QLatin1String(codeColumn));
    for (int k = 1; k <= 10; ++k)
        cols += QStringLiteral(", long%1 INTEGER, lat%1 INTEGER").arg(k);
    // Both tables are made even when there are no rows, so an empty source still has the tables a
    // query may ask for.
    for (const int state : {19, 31})
        d.Exec(QStringLiteral("CREATE TABLE data%1 (%2)").arg(state).arg(cols));
    for (const auto& [state, r] : rows) {
        QString sql = QStringLiteral("INSERT INTO data%1 VALUES (?1, ?2, ?3").arg(state);
        // Three values come first, so the twenty coordinates take ?4 to ?23: point k binds 4 + 2k
        // and 5 + 2k, and the last one 22 and 23.
        for (int k = 0; k < 20; ++k)
            sql += QStringLiteral(", ?%1").arg(k + 4);
        sql += QLatin1Char(')');
        db::Statement st = d.Prepare(sql);
        st.Bind(1, r.id).Bind(2, r.code).Bind(3, r.seq);
        for (int k = 0; k < 10; ++k) {
            // Unused slots are stored as 0, 0, which the makers treat as no point.
            const auto slot = k < static_cast<int>(r.points.size()) ? r.points[static_cast<std::size_t>(k)]
                                                                    : std::pair<qint64, qint64>{0, 0};
            st.Bind(4 + 2 * k, slot.first).Bind(5 + 2 * k, slot.second);
        }
        st.Execute();
    }
}

// Douglas County NE (31055) around Omaha and Pottawattamie County IA (19155)
// next to it; a far county in Nebraska (31157, Scotts Bluff) is never met.
void MakeFips(const QString& folder)
{
    db::Database d(QDir(folder).filePath(QStringLiteral("fips.mdb")));
    d.Exec(QStringLiteral("CREATE TABLE fipsloc (fips INTEGER, minlong INTEGER, maxlong INTEGER, minlat INTEGER, "
                          "maxlat INTEGER); CREATE TABLE places (fipsstco INTEGER, fipsplace INTEGER, placename TEXT, "
                          "statealpha TEXT, countyname TEXT)"));
    // The boxes are in micro-degrees: -96470000 is 96.47 degrees west.
    d.Execute(QStringLiteral("INSERT INTO fipsloc VALUES (31055, -96470000, -95870000, 41190000, 41400000)"));
    d.Execute(QStringLiteral("INSERT INTO fipsloc VALUES (19155, -96000000, -95150000, 41000000, 41510000)"));
    d.Execute(QStringLiteral("INSERT INTO fipsloc VALUES (31157, -104000000, -103400000, 41700000, 42000000)"));
    // Both places have number 7, so a lookup by place number without the county would mix them up.
    d.Execute(QStringLiteral("INSERT INTO places VALUES (31055, 7, 'Omaha', 'NE', 'Douglas')"));
    d.Execute(QStringLiteral("INSERT INTO places VALUES (19155, 7, 'Council Bluffs', 'IA', 'Pottawattamie')"));
}

constexpr double kLat = 41.25626, kLon = -95.94043;  // Omaha

class JobMapFilesTest : public maptest::MapTest {
protected:
    QTemporaryDir dir;
    QString P(const char* name) const { return dir.filePath(QLatin1String(name)); }
};

TEST_F(JobMapFilesTest, OutlineKeptByReferencePointDistanceRoundedToWholeKm)
{
    struct Case {
        double km;
        bool kept;
    };
    // The limit is 5000 km. 4999.4 rounds to 4999 and is kept; 5000.4 rounds to 5000 and is
    // dropped, so the limit itself is already outside.
    const Case cases[] = {{4999.4, true}, {5000.4, false}, {100.0, true}};
    QByteArray src = I(12345);  // head, skipped
    QByteArray expected;
    float id = 1;
    for (const Case& c : cases) {
        const auto [rlon, rlat] = NorthOf(kLat, kLon, c.km);
        // The single-precision reference point must still be on the right
        // side of the whole-km boundary.
        double n = 0, w = 0;
        const double d = GeoCalc::Instance().LatLonToKm(kLat, kLon, rlat, rlon, n, w);
        ASSERT_NEAR(d, c.km, 0.01);
        // A chain is its id, a reference point and then its points. Only the reference point
        // decides whether it is kept: the other two points lie near the site in every case.
        const QByteArray chain = F(id) + Pt(rlon, rlat) + Pt(-96.0f, 41.0f) + Pt(-96.5f, 41.5f);
        // The source has the zero mark after a chain, while the job file has it before one, so the
        // expected bytes are put together in a different order.
        src += chain + I(0);
        if (c.kept)
            expected += I(0) + chain;
        id += 1;
    }
    src += F(0);  // id 0 ends the data
    WriteAll(P("stmapH.dat"), src);
    // The makers take longitude before latitude, the reverse of the GeoCalc calls above.
    MakeJobMap(P("stmapH.dat"), P("job.mst"), kLon, kLat, 5000.0f);
    EXPECT_EQ(ReadAll(P("job.mst")), expected);

    // True says that each chain carries a reference point. It is not counted among the points, so
    // two remain. The ids 1 and 3 are copied unchanged, which makes the second kept chain number
    // 3.
    const auto chains = ReadChainFile(P("job.mst"), true);
    ASSERT_EQ(chains.size(), 2u);
    EXPECT_EQ(chains[1].id, 3.0f);
    ASSERT_EQ(chains[1].points.size(), 2u);
    EXPECT_EQ(chains[1].points[1].lat, 41.5f);
}

// A chain or place record holding NaN or an infinity (a damaged file) is left
// out whole, by the national source's cutter and by the job file readers; the
// chains around it are read as they stand.
TEST_F(JobMapFilesTest, ChainsWithNumbersThatAreNoNumbersAreLeftOut)
{
    const float nan = std::numeric_limits<float>::quiet_NaN();
    const float inf = std::numeric_limits<float>::infinity();
    const QByteArray good = F(31) + Pt(-96.0f, 41.3f) + Pt(-96.1f, 41.2f) + Pt(-95.9f, 41.4f);
    struct Case {
        const char* what;
        QByteArray bad;   // a chain from its id on
    };
    // The damage sits in a different number each time: the reference point, a point's longitude,
    // the last latitude and the id.
    const Case cases[] = {
        {"reference NaN", F(19) + Pt(nan, 41.3f) + Pt(-96.1f, 41.2f)},
        {"point infinite", F(19) + Pt(-96.0f, 41.3f) + Pt(-inf, 41.2f)},
        {"point NaN", F(19) + Pt(-96.0f, 41.3f) + Pt(-96.1f, 41.2f) + Pt(-96.2f, nan)},
        {"id infinite", F(inf) + Pt(-96.0f, 41.3f) + Pt(-96.1f, 41.2f)},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        WriteAll(P("comapH.dat"), I(0) + good + I(0) + c.bad + I(0) + good + I(0) + F(0));
        MakeJobMap(P("comapH.dat"), P("job.mco"), kLon, kLat, 100.0f);
        // The bad chain's mark goes with it; a mark left behind would put an empty chain between
        // the two good ones.
        EXPECT_EQ(ReadAll(P("job.mco")), I(0) + good + I(0) + good);

        // The same chains in the job file's layout, with the mark in front and no end record, so
        // the reader is tested without the cutter's help.
        WriteAll(P("hand.mco"), I(0) + good + I(0) + c.bad + I(0) + good);
        const auto chains = ReadChainFile(P("hand.mco"), true);
        ASSERT_EQ(chains.size(), 2u);
        for (const auto& ch : chains) {
            // Id 31 rules out the bad chain, and two points rule out its points having run on into
            // a neighbour.
            EXPECT_EQ(ch.id, 31.0f);
            EXPECT_EQ(ch.points.size(), 2u);
        }
    }

    QByteArray place = I(0) + I(31055) + I(7);
    place += QByteArray("Omaha").leftJustified(52, ' ') + "NE" + QByteArray("Douglas").leftJustified(22, ' ');
    // Two copies of the record differ only in the NaN longitude. Two zeros end the file.
    WriteAll(P("hand.mpl"), place + Pt(-96.0f, 41.3f) + place + Pt(nan, 41.3f) + I(0) + I(0));
    const auto places = ReadPlaceFile(P("hand.mpl"));
    ASSERT_EQ(places.size(), 1u);
    EXPECT_EQ(places[0].name, QStringLiteral("Omaha"));
}

TEST_F(JobMapFilesTest, MissingSourceWritesNothing)
{
    MakeJobMap(P("none.dat"), P("a.mst"), kLon, kLat, 100);
    MakeJobMap2(P("none.mdb"), P("a.mr1"), kLon, kLat, 100);
    MakePlaceMap(P("none.mdb"), P("a.mpl"), kLon, kLat, 100);
    for (const char* f : {"a.mst", "a.mr1", "a.mpl"})
        EXPECT_FALSE(QFile::exists(P(f))) << f;
}

TEST_F(JobMapFilesTest, LineFileChainsPerCountyAndEmptySlotsSkipped)
{
    // The line and place makers look up the counties near the site in fips.mdb, so it has to be in
    // the source folder.
    MakeFips(dir.path());
    // Chain 5 runs in both counties; its first row has points 7 to 10 empty.
    std::vector<std::pair<qint64, qint64>> six;
    for (int k = 0; k < 6; ++k)
        six.push_back({-96000000 - k * 1000, 41250000 + k * 1000});
    // A zero in either coordinate makes the slot empty, so two of these four points remain.
    std::vector<std::pair<qint64, qint64>> withHole = {{-95900000, 41300000}, {0, 41300001}, {-95900002, 0},
                                                       {-95900003, 41300003}};
    // The row with seq 2 is stored before the one with seq 1, so the right order can only come
    // from sorting. The last row's county lies far outside the 50 km and must not appear.
    MakeVectorDb(P("maprd1.mdb"), "chain",
                 {{31, {31055, 5, 2, withHole}}, {31, {31055, 5, 1, six}}, {19, {19155, 5, 1, {{-95800000, 41200000}}}},
                  {31, {31157, 5, 1, {{-103500000, 41800000}}}}});
    MakeJobMap2(P("maprd1.mdb"), P("job.mr1"), kLon, kLat, 50.0f);

    // The output numbers its chains 1, 2 and so on instead of keeping the source's 5. That number
    // occurs in both counties and gives one chain for each.
    QByteArray expected = I(0) + F(1.0f);
    for (const auto& [lon, lat] : six)
        expected += Pt(static_cast<float>(lon / 1e6), static_cast<float>(lat / 1e6));
    // Divided as double and then narrowed to single. The files are compared byte by byte, so
    // another way of rounding could fail the test.
    expected += Pt(-95.9f, 41.3f) + Pt(static_cast<float>(-95900003 / 1e6), static_cast<float>(41300003 / 1e6));
    expected += I(0) + F(2.0f) + Pt(-95.8f, 41.2f);
    EXPECT_EQ(ReadAll(P("job.mr1")), expected);

    // False, as line chains have no reference point: all 6 + 2 = 8 points count.
    const auto chains = ReadChainFile(P("job.mr1"), false);
    ASSERT_EQ(chains.size(), 2u);
    EXPECT_EQ(chains[0].points.size(), 8u);
    EXPECT_EQ(chains[1].id, 2.0f);
    // The job control panel's reader sees the same chains.
    const modJobLayers::Layer layer = modJobLayers::ReadLayer(ReadAll(P("job.mr1")), 4);
    // The file holds eleven pairs of numbers: mark and id, eight points, mark and id, one point.
    // The count takes in all eleven, but the points start after the first pair, so index 8 is the
    // second mark and index 9 the last point.
    EXPECT_EQ(layer.count, 11);
    EXPECT_EQ(layer.points[8].lon, 0.0f);  // the mark before chain 2
    EXPECT_EQ(layer.points[9].lat, 41.2f);
}

TEST_F(JobMapFilesTest, EmptySelectionGivesEmptyLineFileAndTerminatorOnlyPlaceFile)
{
    MakeFips(dir.path());
    MakeVectorDb(P("maprr.mdb"), "chain", {});
    MakeVectorDb(P("mappla.mdb"), "city", {});
    // A site in Florida meets none of the counties.
    MakeJobMap2(P("maprr.mdb"), P("job.mrr"), -81.0, 28.0, 100.0f);
    MakePlaceMap(P("mappla.mdb"), P("job.mpl"), -81.0, 28.0, 100.0f);
    // The file is made but holds nothing, whereas a place file without places still gets its two
    // closing zeros.
    EXPECT_EQ(ReadAll(P("job.mrr")).size(), 0);
    EXPECT_EQ(ReadAll(P("job.mpl")), I(0) + I(0));
    EXPECT_TRUE(ReadPlaceFile(P("job.mpl")).empty());
}

TEST_F(JobMapFilesTest, PlaceFileRecordLayout)
{
    MakeFips(dir.path());
    MakeVectorDb(P("mappla.mdb"), "city",
                 {{31, {31055, 7, 1, {{-96000000, 41250000}, {-95950000, 41250000}}}},
                  {31, {31055, 7, 2, {{-999000000, 41000000}, {-95950000, 41300000}}}},
                  {19, {19155, 7, 1, {{-95850000, 41260000}}}}});
    MakePlaceMap(P("mappla.mdb"), P("job.mpl"), kLon, kLat, 50.0f);
    // Pads with blanks to the field's width. The text must not be longer than that, or the count
    // of blanks would be negative.
    auto fixed = [](const char* text, int width) {
        QByteArray b(text);
        b.append(QByteArray(width - b.size(), ' '));
        return b;
    };
    // A record is a zero, the county and place numbers, then 52, 2 and 22 characters of text and
    // the points. Its length varies with the points, so the next zero marks where it ends.
    const QByteArray expected = I(0) + I(31055) + I(7) + fixed("Omaha", 52) + fixed("NE", 2) +
                                fixed("Douglas", 22) + Pt(-96.0f, 41.25f) + Pt(-95.95f, 41.25f) +
                                Pt(-999.0f, 41.0f) + Pt(-95.95f, 41.3f) + I(0) + I(19155) + I(7) +
                                fixed("Council Bluffs", 52) + fixed("IA", 2) + fixed("Pottawattamie", 22) +
                                Pt(-95.85f, 41.26f) + I(0) + I(0);
    EXPECT_EQ(ReadAll(P("job.mpl")), expected);

    const auto places = ReadPlaceFile(P("job.mpl"));
    ASSERT_EQ(places.size(), 2u);
    EXPECT_EQ(places[0].name, QStringLiteral("Omaha"));
    EXPECT_EQ(places[0].points.size(), 4u);
    EXPECT_EQ(places[1].countyName, QStringLiteral("Pottawattamie"));
}

TEST_F(JobMapFilesTest, PlaceMissingFromIndexLeavesNoTargetFile)
{
    MakeFips(dir.path());
    // City 99 is inside the area but has no entry in the places table. The maker gives up on the
    // whole file and leaves no partial one behind.
    MakeVectorDb(P("mappla.mdb"), "city", {{31, {31055, 99, 1, {{-96000000, 41250000}}}}});
    MakePlaceMap(P("mappla.mdb"), P("job.mpl"), kLon, kLat, 50.0f);
    EXPECT_FALSE(QFile::exists(P("job.mpl")));
    EXPECT_EQ(msg->asked().size(), 1u);  // reported through the trap
}

TEST(JobMapSiteBox, TouchingBoxesMeet)
{
    const SiteBox b = MakeSiteBox(kLon, kLat, 10.0f);
    struct Case {
        std::int64_t minlong, maxlong, minlat, maxlat;
        bool meets;
    };
    // Edges count as inside: a county starting exactly on lonMax meets the box, and one starting a
    // single micro-degree further on does not.
    const Case cases[] = {
        {b.lonMax, b.lonMax + 5, b.latMin, b.latMax, true},
        {b.lonMax + 1, b.lonMax + 5, b.latMin, b.latMax, false},
        {b.lonMin - 5, b.lonMin, b.latMin, b.latMax, true},
        {b.lonMin, b.lonMax, b.latMax + 1, b.latMax + 9, false},
    };
    for (const Case& c : cases)
        EXPECT_EQ(BoxMeets(b, c.minlong, c.maxlong, c.minlat, c.maxlat), c.meets);
    // 10 km is about 0.09 degree of latitude.
    EXPECT_NEAR((b.latMax - b.latMin) / 2e6, 10.0 / GeoCalc::Instance().KmPerDegLat(kLat), 1e-6);
}

TEST_F(JobMapFilesTest, BuildVectorMapsMakesOnlyChosenLayersAndRemovesOldFiles)
{
    MakeFips(dir.path());
    MakeVectorDb(P("maprd1.mdb"), "chain", {{31, {31055, 1, 1, {{-96000000, 41250000}}}}});
    // The reference point is about 255 km from the site, yet the outline is expected in the job
    // file, so the state layer is not held to the 125 km passed below.
    WriteAll(P("stmapH.dat"), I(0) + F(31) + Pt(-99.0f, 41.5f) + Pt(-96.0f, 41.0f) + I(0) + F(0));
    WriteAll(P("job.mr2"), "old");
    std::array<bool, kJobLayerCount> include{};
    // Three layers are chosen, but only the first two have a source in the folder.
    include[kLayerST] = include[kLayerR1] = include[kLayerR2] = true;
    BuildVectorMaps(dir.path(), P("job"), kLon, kLat, 125.0f, include);
    // A mark of 4 bytes, an id with its reference point of 12 and one point of 8.
    EXPECT_EQ(ReadAll(P("job.mst")).size(), 4 + 12 + 8);
    // No reference point here: mark and id take 8 bytes and the one point another 8.
    EXPECT_EQ(ReadAll(P("job.mr1")).size(), 8 + 8);
    EXPECT_FALSE(QFile::exists(P("job.mr2")));  // no source: the old file is gone, none made
    EXPECT_FALSE(QFile::exists(P("job.mco")));
}

}  // namespace
