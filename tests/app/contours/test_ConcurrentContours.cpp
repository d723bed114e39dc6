// The distances of a request computed on all cores give the very records the
// one-by-one computation gives, and a cancelled batch keeps nothing.
#include "ContourFixture.h"
#include "tests/app/terrain/TerrainFixture.h"

#include "app/contours/DistToContour.h"
#include "app/jobs/ConcurrentUnits.h"
#include "platform/geodata/TerrainReader.h"

#include <QDir>

#include <cstring>

using namespace ctest;

namespace {

class ConcurrentTest : public ContourTest {
protected:
    void SetUp() override
    {
        ContourTest::SetUp();
        // The program's own terrain services over a synthetic 3" reader:
        // hills everywhere south of 41 N, no terrain north of it.
        ContourTerrain t = ProgramTerrain();
        t.hatNRadsSilent = FlatTerrain().hatNRadsSilent;
        t.getAntPat = FlatTerrain().getAntPat;
        ContourEngine().terrain = t;
        modPropagation::ResetTerrainReaders();
        modPropagation::SetTerrainReader(2, std::make_shared<FunctionGrid>(3, 2, [](double lat, double lon) {
                                             if (lat > 41)
                                                 return std::optional<double>();
                                             return std::optional<double>(300 + 150 * std::sin(lat * 37) * std::cos(lon * 23) +
                                                                          40 * std::sin(lat * 211 + lon * 173));
                                         }));
        for (const int code : {1, 3, 7})
            modPropagation::SetTerrainReader(code, std::make_shared<FunctionGrid>(30, code, [](double, double) {
                                                 return std::optional<double>();
                                             }));
        Contour("Con_TRes", "2");
        Globals().gCacheFolder.clear();
    }
    void TearDown() override
    {
        modPropagation::ResetTerrainReaders();
        ContourTest::TearDown();
    }

    static FMContourInfo Record(double lat, double lon, float dBu, const char* adjacency = "Protected", int rule = 0)
    {
        FMContourInfo r;
        r.ID = MakeContourID(QStringLiteral("W%1").arg(lat * 100 + lon), 1);
        r.ant = QStringLiteral("Omni");
        r.mERP = 6;
        r.Chan = 250;
        r.dBu = dBu;
        r.Ant_AMSL = 450;
        r.Visible = -1;
        r.Site = GeoPlace::Nad83(lat, lon);
        r.numRads = 360;
        r.Tres = 2;
        r.Adjacency = QString::fromLatin1(adjacency);
        r.Station_Rule = static_cast<std::int16_t>(rule);
        r.StnClass = QStringLiteral("B");
        return r;
    }
    // Sites sharing radials (A: 0, 1; B: 2, 3, 9), one held with other
    // radials (10), a channel the curves refuse (4), a site without terrain
    // (6), a fixed-distance contour (7), a Mexican circle (8) and a smoothed
    // Mexican interfering contour (9).
    static std::vector<FMContourInfo> Request()
    {
        std::vector<FMContourInfo> r = {Record(40.0, -100.0, 60),
                                        Record(40.0, -100.0, 40, "Interfering"),
                                        Record(40.05, -100.1, 60),
                                        Record(40.05, -100.1, 54, "Interfering"),
                                        Record(40.1, -99.9, 60),
                                        Record(40.1, -99.9, 60),
                                        Record(41.5, -100.0, 60),
                                        Record(40.0, -100.0, 60),
                                        Record(40.2, -100.0, 60, "Protected", 45),
                                        Record(40.05, -100.1, 40, "Interfering", 45),
                                        Record(40.0, -100.0, 60)};
        r[4].Chan = 150;
        r[7].Visible = ContourVisible::kFixedShown;
        r[7].Dist_to_Cont.fill(12.5f);
        r[10].Radial_HAT.fill(7.0f);
        return r;
    }
    static void ExpectSameBytes(const std::vector<FMContourInfo>& a, const std::vector<FMContourInfo>& b,
                                const char* what)
    {
        ASSERT_EQ(a.size(), b.size());
        for (std::size_t i = 0; i < a.size(); ++i) {
            EXPECT_EQ(a[i].Visible, b[i].Visible) << what << " " << i;
            EXPECT_EQ(a[i].numRads, b[i].numRads) << what << " " << i;
            EXPECT_EQ(a[i].Tres, b[i].Tres) << what << " " << i;
            EXPECT_EQ(std::memcmp(a[i].Radial_HAT.data(), b[i].Radial_HAT.data(), sizeof a[i].Radial_HAT), 0)
                << what << " " << i;
            EXPECT_EQ(std::memcmp(a[i].Dist_to_Cont.data(), b[i].Dist_to_Cont.data(), sizeof a[i].Dist_to_Cont), 0)
                << what << " " << i;
        }
    }
};

TEST_F(ConcurrentTest, AllCoresGiveTheRecordsOfTheOneByOneComputation)
{
    struct Case {
        const char* what;
        const char* method;   // Con_CalcMeth: 1 FCC points, 0 slope grid
        bool cache;           // the concurrent run writes the cache the serial run then reads
    };
    const Case cases[] = {{"FCC", "1", false}, {"slope", "0", false}, {"FCC cached", "1", true}};
    for (const Case& c : cases) {
        Contour("Con_CalcMeth", c.method);
        const QString cache = tmp.filePath(QStringLiteral("cache-%1").arg(QString::fromLatin1(c.what)));
        Globals().gCacheFolder = c.cache ? cache : QString();
        if (c.cache)
            QDir().mkpath(cache);

        std::vector<FMContourInfo> concurrent = Request();
        {
            std::vector<FMContourInfo> probe = Request();
            ConcurrentContours units(probe, true);
            ASSERT_TRUE(units.Available()) << c.what;
            EXPECT_EQ(units.Units(), 5) << c.what << ": one unit per site and held radials";
        }
        ASSERT_TRUE(ProcessFMContours(concurrent, true)) << c.what;
        if (c.cache) {
            EXPECT_EQ(QDir(cache).entryList(QDir::Files).size(), 3) << "sites A, B and C, written once each";
        }

        std::vector<FMContourInfo> serial = Request();
        GCI_DistToContour(static_cast<int>(serial.size()), true, serial);
        ExpectSameBytes(concurrent, serial, c.what);

        // Not a trivial agreement: hills shape the contour, the failures are marked.
        EXPECT_EQ(concurrent[0].Visible, -1);
        EXPECT_NE(concurrent[0].Dist_to_Cont[0], concurrent[0].Dist_to_Cont[90]) << c.what;
        EXPECT_GT(concurrent[1].Dist_to_Cont[0], concurrent[0].Dist_to_Cont[0]) << c.what;
        EXPECT_EQ(concurrent[4].Visible, ContourVisible::kHatError) << c.what;
        EXPECT_EQ(concurrent[6].Visible, ContourVisible::kHatError) << c.what;
        EXPECT_FLOAT_EQ(concurrent[7].Dist_to_Cont[3], 12.5f);
        EXPECT_FLOAT_EQ(concurrent[8].Dist_to_Cont[200], 65.0f);
    }
    EXPECT_EQ(msg->asked().size(), 0u);
}

// On the shipped SRTM tile the contours of a request are the same, to the bit, computed
// cold (no radial cache) one by one and on all cores, and warm from the cache the cold run
// wrote; a site whose radials leave the tile fails every time.
TEST_F(ConcurrentTest, ShippedTerrainGivesTheSameContoursColdAndWarm)
{
    auto srtm = std::make_shared<TerrainReader2>();
    ASSERT_TRUE(srtm->Open(std::filesystem::path(ORBALYX_DATA_DIR) / "terrain", {}));
    modPropagation::SetTerrainReader(2, srtm);
    Contour("Con_CalcMeth", "1");
    auto request = [] {
        std::vector<FMContourInfo> r{Record(46.5, -121.5, 60), Record(46.5, -121.5, 40, "Interfering"),
                                     Record(46.62, -121.33, 60), Record(46.31, -121.97, 60)};
        for (FMContourInfo& x : r)
            x.Ant_AMSL = 1900;   // above the Cascades' ridges, so the heights shape the contour
        return r;
    };
    Globals().gCacheFolder.clear();
    std::vector<FMContourInfo> coldSerial = request();
    GCI_DistToContour(static_cast<int>(coldSerial.size()), true, coldSerial);

    const QString cache = tmp.filePath(QStringLiteral("cache-srtm"));
    QDir().mkpath(cache);
    Globals().gCacheFolder = cache;
    std::vector<FMContourInfo> coldConcurrent = request();
    ASSERT_TRUE(ProcessFMContours(coldConcurrent, true));
    EXPECT_EQ(QDir(cache).entryList(QDir::Files).size(), 2) << "the two sites on the tile";
    std::vector<FMContourInfo> warmSerial = request();
    GCI_DistToContour(static_cast<int>(warmSerial.size()), true, warmSerial);
    std::vector<FMContourInfo> warmConcurrent = request();
    ASSERT_TRUE(ProcessFMContours(warmConcurrent, true));

    ExpectSameBytes(coldConcurrent, coldSerial, "cold, all cores");
    ExpectSameBytes(warmSerial, coldSerial, "warm, one by one");
    ExpectSameBytes(warmConcurrent, coldSerial, "warm, all cores");
    EXPECT_EQ(coldSerial[0].Visible, -1);
    EXPECT_NE(coldSerial[0].Radial_HAT[10], coldSerial[0].Radial_HAT[200]) << "mountain terrain";
    EXPECT_NE(coldSerial[0].Dist_to_Cont[10], coldSerial[0].Dist_to_Cont[200]);
    EXPECT_EQ(coldSerial[3].Visible, ContourVisible::kHatError) << "radials beyond the tile";
}

TEST_F(ConcurrentTest, ACancelledBatchKeepsNothingAndIsNoError)
{
    // The display runs two of the five units, then the user cancels.
    int ran = 0;
    ContourDialogueHooks().runBatch = [&ran](const ContourBatch& b) {
        EXPECT_EQ(b.units, 5);
        for (int u = 1; u <= 2; ++u, ++ran)
            b.unit(u);
        b.cancelled = true;
        return false;
    };
    const std::vector<FMContourInfo> before = Request();
    std::vector<FMContourInfo> records = before;
    EXPECT_FALSE(ProcessFMContours(records, true));
    EXPECT_EQ(ran, 2);
    ExpectSameBytes(records, before, "cancelled");
    EXPECT_EQ(msg->asked().size(), 0u) << "a cancel reaches no error trap";
}

}  // namespace
