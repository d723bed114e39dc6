#include "app/coverage/modFIPS.h"

#include "app/core/FmZones.h"
#include "app/core/modGlobals.h"
#include "app/core/modSettings.h"
#include "app/coverage/modCensus.h"
#include "app/map/files/JobMapFiles.h"
#include "platform/db/Database.h"
#include "platform/tools/SettingsStore.h"

#include <QDir>
#include <QFile>
#include <QTemporaryDir>

#include <gtest/gtest.h>

#include <limits>

#include <sys/inotify.h>
#include <unistd.h>

namespace {

struct Chain {
    float number;
    std::vector<std::pair<float, float>> points;  // (lon, lat); the first is the origin
};

QByteArray ChainBytes(const std::vector<Chain>& chains)
{
    QByteArray b;
    JobMapFiles::AppendInt32(b, 0);
    for (const Chain& c : chains) {
        JobMapFiles::AppendFloat(b, c.number);
        for (auto [lon, lat] : c.points) {
            JobMapFiles::AppendFloat(b, lon);
            JobMapFiles::AppendFloat(b, lat);
        }
        JobMapFiles::AppendInt32(b, 0);
    }
    JobMapFiles::AppendInt32(b, 0);
    return b;
}

class FipsFixture : public ::testing::Test {
protected:
    void SetUp() override
    {
        names = dir.filePath(QStringLiteral("NCES_FIPS.mdb"));
        db::Database d(names);
        d.Exec(QStringLiteral("CREATE TABLE CountyPoly (Poly INTEGER, Name TEXT, CFIPS INTEGER, SFIPS INTEGER);"
                              "CREATE TABLE StatePoly (Poly INTEGER, Name TEXT, FIPS INTEGER);"
                              "INSERT INTO CountyPoly VALUES (53033, 'King', 33, 53);"
                              "INSERT INTO CountyPoly VALUES (99001, 'Nowhere', 1, 0);"
                              "INSERT INTO StatePoly VALUES (53, 'Washington', 53);"
                              "INSERT INTO StatePoly VALUES (6, 'California', 6);"));
    }
    QString Write(const QString& name, const QByteArray& bytes)
    {
        const QString p = dir.filePath(name);
        QFile f(p);
        f.open(QIODevice::WriteOnly);
        f.write(bytes);
        return p;
    }
    QTemporaryDir dir;
    QString names;
};

const std::vector<std::pair<float, float>> kSquare = {
    {-122.0f, 47.5f}, {-123.0f, 47.0f}, {-121.0f, 47.0f}, {-121.0f, 48.0f}, {-123.0f, 48.0f}};

// Counts the times a file is opened while it lives (the kernel's notices of
// opens of that file, read when asked). Closes are watched too: the kernel
// merges a notice with an identical one still unread before it, so opens
// only count one by one with the closes between them.
class OpenCounter {
public:
    explicit OpenCounter(const QString& file) : fd_(::inotify_init1(IN_NONBLOCK | IN_CLOEXEC))
    {
        ok_ = fd_ >= 0 && ::inotify_add_watch(fd_, QFile::encodeName(file).constData(), IN_OPEN | IN_CLOSE) >= 0;
    }
    ~OpenCounter()
    {
        if (fd_ >= 0)
            ::close(fd_);
    }
    bool ok() const { return ok_; }
    int Opens()
    {
        alignas(inotify_event) char buf[4096];
        for (;;) {
            const ssize_t n = ::read(fd_, buf, sizeof buf);
            if (n <= 0)
                break;
            for (ssize_t at = 0; at < n;) {
                const auto* e = reinterpret_cast<const inotify_event*>(buf + at);
                opens_ += (e->mask & IN_OPEN) ? 1 : 0;
                at += static_cast<ssize_t>(sizeof(inotify_event) + e->len);
            }
        }
        return opens_;
    }

private:
    int fd_;
    bool ok_ = false;
    int opens_ = 0;
};

}  // namespace

// An outline file of many chains opens the names database once, not once a
// chain (a job's county file holds hundreds).
TEST_F(FipsFixture, TheNamesDatabaseIsOpenedOnceForAFile)
{
    std::vector<Chain> chains;
    for (int i = 0; i < 40; ++i)
        chains.push_back({i % 3 == 0 ? 53033.0f : 99001.0f + static_cast<float>(i), kSquare});
    const QString path = Write(QStringLiteral("many.mco"), ChainBytes(chains));
    const QString states = Write(QStringLiteral("many.mst"), ChainBytes({{6.0f, kSquare}, {53.0f, kSquare}, {72.0f, kSquare},
                                                                        {53.0f, kSquare}, {6.0f, kSquare}}));
    OpenCounter counter(names);
    ASSERT_TRUE(counter.ok());
    ASSERT_EQ(counter.Opens(), 0);
    const auto list = modFIPS::MakeCountyPolyCollection(path, names);
    ASSERT_EQ(list.size(), 40u);
    EXPECT_EQ(list[3].poly.Description.toText(), "King, Washington");
    EXPECT_EQ(list[4].poly.Name.toText(), "00000");
    const int countyOpens = counter.Opens();
    EXPECT_GE(countyOpens, 1);
    EXPECT_LE(countyOpens, 2);
    const auto st = modFIPS::MakeStatePolyCollection(states, names);
    ASSERT_EQ(st.size(), 5u);
    EXPECT_EQ(st[3].poly.Description.toText(), "Washington");
    EXPECT_EQ(st[2].poly.Name.toText(), "00");
    EXPECT_LE(counter.Opens() - countyOpens, 2);
    // A file without chains does not open it.
    const int before = counter.Opens();
    EXPECT_TRUE(modFIPS::MakeCountyPolyCollection(Write(QStringLiteral("empty.mco"), ChainBytes({})), names).empty());
    EXPECT_EQ(counter.Opens(), before);
}

TEST_F(FipsFixture, CountyChainsKeepTheirWholeNumbers)
{
    const QString path = Write(QStringLiteral("job.mco"),
                               ChainBytes({{53033.0f, kSquare}, {99001.0f, kSquare}, {12345.0f, kSquare},
                                           {124.0f, kSquare}, {484.0f, kSquare}}));
    std::vector<std::int32_t> unnamed;
    const auto list = modFIPS::MakeCountyPolyCollection(path, names, &unnamed);
    ASSERT_EQ(list.size(), 5u);
    EXPECT_EQ(list[0].key, QStringLiteral("53033"));
    EXPECT_EQ(list[0].poly.Name.toText(), "53033");
    EXPECT_EQ(list[0].poly.Description.toText(), "King, Washington");
    // n points: the first is the origin, so n - 1 vertices.
    EXPECT_EQ(list[0].poly.pointcount(), 4);
    EXPECT_FLOAT_EQ(list[0].poly.ZeroLon(), -122.0f);
    // A county without a state: no state name.
    EXPECT_EQ(list[1].poly.Description.toText(), "Nowhere, ");
    // No row at all: named 00000, and reported; Canada's and Mexico's chains
    // are expected to have no name and are not.
    EXPECT_EQ(list[2].poly.Name.toText(), "00000");
    EXPECT_EQ(unnamed, std::vector<std::int32_t>{12345});
}

TEST_F(FipsFixture, StatesOfSeveralRingsAndThePointLookup)
{
    const std::vector<std::pair<float, float>> island = {{-122.5f, 47.4f}, {-122.6f, 47.3f}, {-122.4f, 47.3f},
                                                         {-122.5f, 47.5f}};
    const QString path = Write(QStringLiteral("job.mst"), ChainBytes({{6.0f, {{-120.f, 37.f}, {-121.f, 36.f}, {-119.f, 36.f}, {-120.f, 38.f}}},
                                                                      {53.0f, kSquare},
                                                                      {53.0f, island}}));
    std::vector<std::int32_t> unnamed;
    const auto list = modFIPS::MakeStatePolyCollection(path, names, &unnamed);
    ASSERT_EQ(list.size(), 3u);
    EXPECT_TRUE(unnamed.empty());
    EXPECT_EQ(list[0].poly.Name.toText(), "06");
    EXPECT_EQ(list[1].key, list[2].key);  // the second ring is kept
    EXPECT_EQ(list[2].poly.Description.toText(), "Washington");

    // Of the chains without a name only a US one is reported: Puerto Rico
    // (72) is, Canada (124) and Mexico (484) are not.
    const QString border = Write(QStringLiteral("border.mst"),
                                 ChainBytes({{124.0f, kSquare}, {72.0f, kSquare}, {484.0f, kSquare}, {124.0f, kSquare}}));
    EXPECT_EQ(modFIPS::MakeStatePolyCollection(border, names, &unnamed).size(), 4u);
    EXPECT_EQ(unnamed, std::vector<std::int32_t>{72});

    EXPECT_TRUE(modFIPS::MakeStatePolyCollection(dir.filePath(QStringLiteral("none.mst")), names).empty());
    // One chain that runs to the end of the file.
    QByteArray cut = ChainBytes({{53.0f, kSquare}});
    cut.chop(8);
    EXPECT_EQ(modFIPS::MakeStatePolyCollection(Write(QStringLiteral("cut.mst"), cut), names).size(), 1u);
    // A chain number that is not a whole number is a damaged file.
    EXPECT_THROW(modFIPS::MakeStatePolyCollection(Write(QStringLiteral("bad.mst"), ChainBytes({{std::numeric_limits<float>::quiet_NaN(), kSquare}})), names),
                 std::runtime_error);
}

// The shipped outlines and names, as a job cut around Seattle holds them.
TEST(FipsShipped, SeattleJob)
{
    const QString folder = JobMapFiles::NationalMapFolder();
    // The names database copied for this test alone: other tests running at the same time open
    // the shipped one too, and its opens would count here.
    QTemporaryDir own;
    const QString names = own.filePath(QStringLiteral("NCES_FIPS.mdb"));
    ASSERT_TRUE(QFile::copy(QDir(folder).filePath(QStringLiteral("NCES_FIPS.mdb")), names));
    OpenCounter counter(names);
    const auto counties = modFIPS::MakeCountyPolyCollection(QDir(folder).filePath(QStringLiteral("comapH.dat")), names);
    const auto states = modFIPS::MakeStatePolyCollection(QDir(folder).filePath(QStringLiteral("stmapH.dat")), names);
    // Hundreds of chains, the names database opened once for each file.
    EXPECT_GT(counties.size() + states.size(), 100u);
    if (counter.ok()) {
        EXPECT_LE(counter.Opens(), 4);
    }
    const modFIPS::OutlinePolygon* king = nullptr;
    for (const auto& c : counties)
        if (c.key == QStringLiteral("53033"))
            king = &c;
    ASSERT_NE(king, nullptr);
    EXPECT_EQ(king->poly.Name.toText(), "53033");
    EXPECT_EQ(king->poly.Description.toText(), "King, Washington");
    QString state;
    for (const auto& s : states)
        if (s.poly.ContainsPoint(-122.3f, 47.6f)) {
            state = QString::fromStdString(s.poly.Description.toText());
            break;
        }
    EXPECT_EQ(state, QStringLiteral("Washington"));
}

// The census points inside the shipped county outlines hold the counties'
// 2020 census populations (US Census Bureau: King County 2,269,675, Pierce
// County 921,130), within 0.5 % (points are block-group centres).
TEST(FipsShipped, CountyPopulations)
{
    ResetGlobals();
    modCensus::ResetForTesting();
    QTemporaryDir dir;
    SettingsStore store(dir.filePath(QStringLiteral("settings")));
    SetSettingsStoreForTesting(&store);
    store.SaveSetting(Globals().AppTitle, QStringLiteral("Files"), QStringLiteral("CensusIndex2010"),
                      QStringLiteral(ORBALYX_BUILT_DATA_DIR "/census/c2010geo.mdb"));
    store.SaveSetting(Globals().AppTitle, QStringLiteral("Folders"), QStringLiteral("CensusP1_2010"),
                      QStringLiteral(ORBALYX_BUILT_DATA_DIR "/census/P1_2010"));
    modCensus::ReInit();
    ASSERT_TRUE(gCensusAvailable);

    const QString folder = JobMapFiles::NationalMapFolder();
    const auto counties = modFIPS::MakeCountyPolyCollection(QDir(folder).filePath(QStringLiteral("comapH.dat")),
                                                            QDir(folder).filePath(QStringLiteral("NCES_FIPS.mdb")));
    modCensus::InstallCensus();
    auto population = [&](const QString& key) {
        std::int64_t sum = 0;
        for (const auto& c : counties)
            if (c.key == key) {
                Polygon ring = modFIPS::ToKmPlane(c.poly);
                if (const std::int32_t p = ring.P1Total(); p > 0)
                    sum += p;
            }
        return sum;
    };
    EXPECT_NEAR(static_cast<double>(population(QStringLiteral("53033"))), 2269675, 2269675 * 0.005);
    EXPECT_NEAR(static_cast<double>(population(QStringLiteral("53053"))), 921130, 921130 * 0.005);
    SetPopulationSource(nullptr);
    SetSettingsStoreForTesting(nullptr);
    modCensus::ResetForTesting();
}

// The FM zone of a site through the shipped national state outlines: the
// state lines that bound Zone I (the Ohio and Mississippi rivers) and the
// California line, each from both sides. The outlines are simplified to
// 1:10,000,000, so a site within a few kilometres of a river line may fall in
// the state across it; the cases keep clear of that.
TEST(FipsShipped, FmZonesAcrossStateLines)
{
    FmZones::SetStateAtHook(modFIPS::NationalStateFipsAt);
    const struct {
        const char* place;
        double lat, lon;
        FmZones::Zone zone;
    } cases[] = {
        {"Sioux Falls SD", 43.5446, -96.7311, FmZones::Zone::II},
        {"Chicago IL", 41.8781, -87.6298, FmZones::Zone::I},
        {"Los Angeles CA", 34.0522, -118.2437, FmZones::Zone::IA},
        {"Redding CA", 40.5865, -122.3917, FmZones::Zone::II},
        {"Barstow CA", 34.8958, -117.0173, FmZones::Zone::IA},
        {"Pahrump NV", 36.2083, -115.9839, FmZones::Zone::II},
        {"St. Louis MO", 38.6270, -90.1994, FmZones::Zone::II},
        {"East St. Louis IL", 38.6245, -90.1509, FmZones::Zone::I},
        {"Louisville KY", 38.2527, -85.7585, FmZones::Zone::II},
        {"New Albany IN", 38.2856, -85.8241, FmZones::Zone::I},
        {"Huntington WV", 38.4192, -82.4452, FmZones::Zone::I},
        {"Grayson KY", 38.3323, -82.9485, FmZones::Zone::II},
        {"Madison WI", 43.0731, -89.4012, FmZones::Zone::I},
        {"San Juan PR", 18.4655, -66.1057, FmZones::Zone::IA},
        {"Bangor ME", 44.8012, -68.7778, FmZones::Zone::I},
        // 1.4 km south of the Virginia leg as the Albers map draws it.
        {"37.19 N 78.02 W VA", 37.19, -78.02, FmZones::Zone::II},
    };
    for (const auto& c : cases)
        EXPECT_EQ(FmZones::ZoneAt(c.lat, c.lon), c.zone) << c.place;
    FmZones::SetStateAtHook({});
}
