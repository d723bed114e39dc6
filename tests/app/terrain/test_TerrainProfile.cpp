// The terrain profile between two points: the shipped Mount Washington tile,
// bulge and Fresnel figures against the handbook formulas, voids kept as
// gaps, refused requests, the CSV files, and the window behind ProfileTool.
#include "TerrainFixture.h"

#include "app/core/modBinDB.h"
#include "app/terrain/TerrainProfile.h"
#include "app/terrain/frmProfile.h"
#include "platform/tools/ProfileTool.h"

#include <QApplication>
#include <QLineEdit>
#include <QLocale>
#include <QPdfWriter>

using namespace terrainprofile;

namespace {

// Littleton, New Hampshire, and the summit of Mount Washington (NAD-83).
constexpr double kLittletonLat = 44.3062, kLittletonLon = -71.7701;
constexpr double kSummitLat = 44.2706, kSummitLon = -71.3033;

// The post of a 3" SRTM tile nearest a point, read straight from the file:
// 1201 x 1201 big-endian 16-bit heights, row 0 along the north edge.
std::optional<int> TilePost(const QByteArray& tile, int tileLat, int tileLon, double lat, double lon)
{
    const int row = static_cast<int>(std::lround((tileLat + 1 - lat) * 1200));
    const int col = static_cast<int>(std::lround((lon - tileLon) * 1200));
    if (row < 0 || row > 1200 || col < 0 || col > 1200)
        return std::nullopt;
    const auto at = static_cast<qsizetype>(row * 1201 + col) * 2;
    const auto v = static_cast<std::int16_t>((static_cast<unsigned char>(tile[at]) << 8) | static_cast<unsigned char>(tile[at + 1]));
    if (v == -32768)
        return std::nullopt;
    return v;
}

QByteArray ShippedTile()
{
    QFile f(QStringLiteral(ORBALYX_DATA_DIR "/terrain/N44W072.hgt"));
    return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
}

class ProfileTest : public TerrainTest {
protected:
    Options Opts(double freq = 950)
    {
        Options o;
        o.freq_MHz = freq;
        o.terrainCode = 2;
        return o;
    }
    // The CSV rows split into fields, without the head.
    static std::vector<QStringList> Rows(const QByteArray& csv)
    {
        std::vector<QStringList> out;
        const QStringList lines = QString::fromUtf8(csv).split(QStringLiteral("\r\n"), Qt::SkipEmptyParts);
        for (int i = 1; i < lines.size(); ++i)
            out.push_back(lines[i].split(QLatin1Char(',')));
        return out;
    }
};

TEST_F(ProfileTest, LittletonToMountWashingtonOnTheShippedTile)
{
    const QByteArray tile = ShippedTile();
    ASSERT_EQ(tile.size(), 1201 * 1201 * 2);
    Settings().SaveSetting(kCommonApp, QStringLiteral("Folders"), QStringLiteral("USGSTerFolder"),
                           QStringLiteral(ORBALYX_DATA_DIR "/terrain"));
    modPropagation::SetTerrainReader(2, nullptr);
    const Options o = Opts();
    const Built b = Build(kLittletonLat, kLittletonLon, kSummitLat, kSummitLon, o);
    ASSERT_TRUE(b.profile) << b.error.toStdString();
    const Profile& p = *b.profile;
    EXPECT_NEAR(p.distance_km, 37.4, 0.6);
    EXPECT_NEAR(p.bearing_deg, 96.4, 1.5);   // a little south of east
    EXPECT_EQ(p.gaps, 0);

    // The summit end reads the tile's own post (the 3" source interpolates
    // between the posts around it, so within a few metres).
    const auto summit = TilePost(tile, 44, -72, kSummitLat, kSummitLon);
    ASSERT_TRUE(summit);
    EXPECT_GT(*summit, 1850);
    EXPECT_NEAR(p.heights.back(), *summit, 12.0);
    EXPECT_NEAR(p.heights.front(), *TilePost(tile, 44, -72, kLittletonLat, kLittletonLon), 12.0);
    EXPECT_NEAR(*std::max_element(p.heights.begin(), p.heights.end()), p.heights.back(), 15.0);   // the summit tops the path

    // Line of sight as the tile says: the same test made on the raw posts.
    double worst = 1e9;
    const int n = 400;
    const double hA = *TilePost(tile, 44, -72, kLittletonLat, kLittletonLon) + o.heightA_m;
    const double hB = *summit + o.heightB_m;
    for (int i = 1; i < n; ++i) {
        const double t = static_cast<double>(i) / n;
        const auto h = TilePost(tile, 44, -72, kLittletonLat + t * (kSummitLat - kLittletonLat),
                                kLittletonLon + t * (kSummitLon - kLittletonLon));
        ASSERT_TRUE(h);
        const double d1 = t * p.distance_km, d2 = p.distance_km - d1;
        const double bulge = d1 * d2 / (12.74 * o.kFactor);
        worst = std::min(worst, hA + (hB - hA) * t - (*h + bulge));
    }
    ASSERT_GT(std::fabs(worst), 5.0) << "the raw posts leave the verdict too close to call";
    EXPECT_EQ(p.sightKnown, true);
    EXPECT_EQ(p.sightClear, worst > 0) << "clearance on the raw posts " << worst << " m";

    // The loss is the model's own over the same heights.
    ASSERT_TRUE(p.itm);
    itm::Environment env = o.env;
    env.frequency_mhz = o.freq_MHz;
    const itm::Result direct = itm::PointToPoint(p.heights, p.spacing_km * 1000.0, o.heightA_m, o.heightB_m, env, 0.0, 0.0);
    EXPECT_DOUBLE_EQ(p.itm->loss_db, direct.loss_db);
    EXPECT_EQ(p.itm->warning, direct.warning);
    EXPECT_GT(p.itm->loss_db, 110.0);   // at least about free space over 37 km at 950 MHz
}

TEST_F(ProfileTest, BulgeAndFresnelFollowTheHandbookFormulas)
{
    // Flat ground at 200 m on a path to the north-east, off the cardinal
    // directions; figures at 30 % of the way.
    Install(2, 3, [](double, double) { return std::optional<double>(200); });
    struct Case {
        double k, freq_MHz;
    };
    for (const Case c : {Case{4.0 / 3.0, 950}, Case{1.0, 100}, Case{0.7, 2400}}) {
        Options o = Opts(c.freq_MHz);
        o.kFactor = c.k;
        const Built b = Build(40.0, -105.0, 40.25, -104.7, o, [](double, double) { return 200.0f; }, 0.09);
        ASSERT_TRUE(b.profile) << b.error.toStdString();
        const Profile& p = *b.profile;
        const auto i = static_cast<std::size_t>(std::lround(0.3 * (p.heights.size() - 1)));
        const double d1 = p.DistanceAt(i), d2 = p.distance_km - d1;
        // Earth bulge h = d1 d2 / (12.74 k) m with km; first Fresnel zone
        // r = 17.32 sqrt(d1 d2 / (f_GHz D)) m (radio-relay handbooks).
        EXPECT_NEAR(p.bulge_m[i], d1 * d2 / (12.74 * c.k), 0.02 * p.bulge_m[i]) << c.k;
        EXPECT_NEAR(p.fresnel_m[i], 17.32 * std::sqrt(d1 * d2 / (c.freq_MHz / 1000.0 * p.distance_km)), 0.01 * p.fresnel_m[i]);
        EXPECT_EQ(p.bulge_m.front(), 0.0);
        EXPECT_NEAR(p.bulge_m.back(), 0.0, 1e-9);
    }
}

TEST_F(ProfileTest, ARidgeBlocksTheSightWhereItStands)
{
    // A ridge a third of the way from A; its height decides.
    struct Case {
        double ridge_m;
        bool clear;
    };
    for (const Case c : {Case{150, true}, Case{420, false}}) {
        const double latA = 43.1, lonA = -89.6, latB = 43.3, lonB = -89.1;
        const HeightFn fn = [&](double lat, double lon) {
            const double t = ((lat - latA) / (latB - latA) + (lon - lonA) / (lonB - lonA)) / 2;
            return static_cast<float>(std::fabs(t - 1.0 / 3) < 0.02 ? c.ridge_m : 100.0);
        };
        Options o = Opts();
        o.heightA_m = 150;   // masts tall enough to clear the bulge of flat ground
        o.heightB_m = 120;
        const Built b = Build(latA, lonA, latB, lonB, o, fn, 0.09);
        ASSERT_TRUE(b.profile);
        EXPECT_EQ(b.profile->sightClear, c.clear) << c.ridge_m;
        if (!c.clear) {
            EXPECT_NEAR(b.profile->worstAt_km / b.profile->distance_km, 1.0 / 3, 0.03);
        }
    }
}

TEST_F(ProfileTest, VoidsStayGapsAndAreBridgedOnlyForTheModel)
{
    const HeightFn fn = [](double lat, double) {
        return lat > 40.10 && lat < 40.12 ? modPropagation::kVoidCell : static_cast<float>(300 + 1000 * (lat - 40));
    };
    const Built b = Build(40.0, -100.0, 40.3, -99.9, Opts(), fn, 0.09);
    ASSERT_TRUE(b.profile);
    const Profile& p = *b.profile;
    EXPECT_GT(p.gaps, 5);
    int zeros = 0;
    for (const float h : p.heights)
        zeros += h == 0.0f;
    EXPECT_EQ(zeros, 0);   // a void is never 0 m
    ASSERT_TRUE(p.itm);
    EXPECT_TRUE(p.itmNote.contains(QStringLiteral("bridged")));
    QString note;
    const auto h = ItmHeights(p, note);
    ASSERT_TRUE(h);
    for (std::size_t i = 0; i < h->size(); ++i)
        EXPECT_GT((*h)[i], 299.0f) << i;
    // In the file a gap is an empty elevation.
    int empty = 0;
    for (const QStringList& r : Rows(ProfileCsv(p)))
        empty += r[3].isEmpty();
    EXPECT_EQ(empty, p.gaps);

    // Missing data (not a void) gives the profile but no loss.
    const HeightFn missing = [](double lat, double) {
        return lat > 40.2 ? modPropagation::kNoData : 250.0f;
    };
    const Built m = Build(40.0, -100.0, 40.3, -99.9, Opts(), missing, 0.09);
    ASSERT_TRUE(m.profile);
    EXPECT_FALSE(m.profile->itm);
    EXPECT_FALSE(m.profile->sightKnown);
    EXPECT_TRUE(m.profile->itmNote.contains(QStringLiteral("no data")));
}

TEST_F(ProfileTest, RequestsTheProfileCannotServeAreRefusedByName)
{
    struct Case {
        double latB, lonB, freq;
        bool terrain;
        const char* says;
    };
    const Case cases[] = {
        {44.3062, -71.7701, 950, true, "same place"},
        {44.5, -71.2, 10, true, "outside the Longley-Rice model's range"},
        {44.5, -71.2, 25000, true, "outside the Longley-Rice model's range"},
        {44.5, -71.2, 950, false, "No terrain data"},
    };
    for (const Case& c : cases) {
        const HeightFn fn = [&c](double, double) { return c.terrain ? 500.0f : modPropagation::kNoData; };
        const Built b = Build(44.3062, -71.7701, c.latB, c.lonB, Opts(c.freq), fn, 0.09);
        EXPECT_FALSE(b.profile) << c.says;
        EXPECT_TRUE(b.error.contains(QString::fromLatin1(c.says))) << b.error.toStdString();
    }
    // Off every tile on the program's source: the tiles to install are named.
    const Built off = Build(44.3062, -71.7701, 44.5, -71.2, Opts());
    ASSERT_FALSE(off.profile);
    EXPECT_TRUE(off.error.contains(QStringLiteral("N44W072.hgt"))) << off.error.toStdString();
}

TEST_F(ProfileTest, CsvReadsBackToTheHeightsWithPointDecimalsInAnyLocale)
{
    const QLocale before;
    QLocale::setDefault(QLocale(QLocale::German, QLocale::Germany));
    const HeightFn fn = [](double lat, double lon) { return static_cast<float>(123.4 + 700 * (lat - 45) + 90 * (lon + 93)); };
    const Built b = Build(45.0, -93.0, 45.05, -92.93, Opts(), fn, 0.09);
    ASSERT_TRUE(b.profile);
    const Profile& p = *b.profile;
    const QString path = this->path(QStringLiteral("profile.csv"));
    ASSERT_TRUE(WriteCsv(path, ProfileCsv(p)).isEmpty());
    QFile f(path);
    ASSERT_TRUE(f.open(QIODevice::ReadOnly));
    const auto rows = Rows(f.readAll());
    ASSERT_EQ(rows.size(), p.heights.size());
    for (std::size_t i = 0; i < rows.size(); ++i) {
        ASSERT_EQ(rows[i].size(), 8);
        bool ok = false;
        EXPECT_NEAR(QLocale::c().toDouble(rows[i][3], &ok), p.heights[i], 0.051);
        EXPECT_TRUE(ok) << rows[i][3].toStdString();
        EXPECT_NEAR(QLocale::c().toDouble(rows[i][0]), p.DistanceAt(i), 1e-4);
    }
    // The loss array ends with the loss of the whole path.
    const auto itmRows = Rows(ItmArrayCsv(p, Opts()));
    ASSERT_EQ(itmRows.size(), p.heights.size());
    EXPECT_TRUE(itmRows.front()[2].isEmpty());
    EXPECT_NEAR(QLocale::c().toDouble(itmRows.back()[2]), p.itm->loss_db, 0.005);
    QLocale::setDefault(before);
}

TEST_F(ProfileTest, AnUnwritableCsvPathIsToldAndLeavesNoFile)
{
    // A file where the folder should be: no permission trick, so it holds
    // for every user, root included.
    const QString folder = path(QStringLiteral("w"));
    QDir().mkpath(folder);
    QFile blocker(folder + QStringLiteral("/blocker"));
    ASSERT_TRUE(blocker.open(QIODevice::WriteOnly));
    blocker.close();
    const QString target = folder + QStringLiteral("/blocker/profile.csv");
    const QString message = WriteCsv(target, QByteArray("x\r\n"));
    EXPECT_TRUE(message.contains(target)) << message.toStdString();
    EXPECT_EQ(QDir(folder).entryList(QDir::Files | QDir::Hidden | QDir::Dirs | QDir::NoDotAndDotDot),
              QStringList{QStringLiteral("blocker")});
    EXPECT_FALSE(WriteCsv(QString(), QByteArray("x")).isEmpty());
}

TEST_F(ProfileTest, TheToolOpensPrintsExportsAndCloses)
{
    Install(2, 3, [](double lat, double) { return std::optional<double>(100 + 2000 * (lat - 41)); });
    store->SaveSetting(Globals().AppTitle, QStringLiteral("Profile"), QStringLiteral("Prf_TRes"), QStringLiteral("2"));
    InstallProfileTool();
    std::unique_ptr<ProfileTool> tool = ProfileTool::Create();
    ASSERT_TRUE(tool);
    EXPECT_FALSE(tool->ProfileShown());
    tool->SetShowOptionsButton(false);
    tool->SetDatum(0);
    tool->DrawProfile({41.0, -88.0, -1.0f}, {41.1, -87.85, -1.0f});
    ASSERT_TRUE(tool->ProfileShown());
    frmProfile* w = frmProfile::Instance(false);
    ASSERT_TRUE(w);
    EXPECT_FALSE(w->cmdOptions->isVisibleTo(w));
    EXPECT_TRUE(w->lblA->text().contains(QStringLiteral("NAD-27")));
    EXPECT_TRUE(w->lblLoss->text().contains(QStringLiteral("dB")));
    // The read-out follows the mouse: a third of the way along, the height
    // of the point there.
    const terrainprofile::Profile& shown = *w->Profile();
    const std::size_t third = shown.heights.size() / 3;
    w->Picture1_MouseMove(shown.DistanceAt(third));
    EXPECT_TRUE(w->lblCursor->text().contains(QStringLiteral("%1 km from A").arg(shown.DistanceAt(third), 0, 'f', 2)))
        << w->lblCursor->text().toStdString();
    EXPECT_TRUE(w->lblCursor->text().contains(QStringLiteral("%1 m AMSL").arg(shown.heights[third], 0, 'f', 1)));

    // A second request the tool cannot serve leaves the open profile as it was.
    const double before = w->Profile()->distance_km;
    msg->QueueAnswer(vbOK);
    tool->DrawProfile({41.0, -88.0, -1.0f}, {41.0, -88.0, -1.0f});
    ASSERT_FALSE(msg->asked().empty());
    EXPECT_TRUE(msg->asked().back().text.contains(QStringLiteral("same place")));
    EXPECT_DOUBLE_EQ(w->Profile()->distance_km, before);

    const QString csv = path(QStringLiteral("p.csv"));
    EXPECT_TRUE(tool->ExportProfile(csv, ProfileTool::Export::Profile).isEmpty());
    EXPECT_TRUE(QFileInfo::exists(csv));
    EXPECT_TRUE(tool->ExportProfile(path(QStringLiteral("i.csv")), ProfileTool::Export::ItmArray).isEmpty());
    EXPECT_TRUE(tool->ExportProfile(QString(), ProfileTool::Export::Profile).isEmpty());   // cancelled: nothing

    QPdfWriter pdf(path(QStringLiteral("p.pdf")));
    EXPECT_TRUE(tool->PrintProfile(pdf));

    // The options: a frequency out of the model's range is refused, a good
    // one stored and drawn again.
    frmProfileOptions::ModalDriverForTesting() = [this](frmProfileOptions& d) {
        d.txtFreq->setText(QStringLiteral("5"));
        msg->QueueAnswer(vbOK);
        d.cmdOK_Click();
        EXPECT_TRUE(msg->asked().back().text.contains(QStringLiteral("5 MHz")));
        d.txtFreq->setText(QStringLiteral("450"));
        d.cmdOK_Click();
    };
    tool->ShowOptions();
    frmProfileOptions::ModalDriverForTesting() = nullptr;
    EXPECT_DOUBLE_EQ(ReadOptions().freq_MHz, 450.0);
    EXPECT_DOUBLE_EQ(w->Options().freq_MHz, 450.0);

    tool->Close();
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    EXPECT_FALSE(tool->ProfileShown());
    EXPECT_FALSE(tool->PrintProfile(pdf));
    ProfileTool::SetFactory({});
}

}  // namespace

#include "app/terrain/frmTRough.h"

// Delta h after 47 CFR 73.684(f): the elevation exceeded at 10 % of the
// points less the one exceeded at 90 %.
TEST(TerrainRoughness, DeltaHIsTheInterdecileRange)
{
    std::vector<float> ramp;
    for (int i = 1; i <= 101; ++i)
        ramp.push_back(static_cast<float>(10 * i));   // 10 .. 1010 m
    EXPECT_NEAR(*terrainroughness::DeltaH(ramp), 800.0, 1e-3);   // 910 - 110
    // Gaps take no part; a reversed radial gives the same figure.
    std::vector<float> withGaps(ramp.rbegin(), ramp.rend());
    withGaps.insert(withGaps.begin() + 7, 5, -9998.0f);
    EXPECT_NEAR(*terrainroughness::DeltaH(withGaps), 800.0, 1e-3);
    EXPECT_FALSE(terrainroughness::DeltaH(std::vector<float>(9, 100.0f)));
    EXPECT_NEAR(*terrainroughness::DeltaH(std::vector<float>(40, 250.0f)), 0.0, 1e-9);
}

// A long profile reads the terrain source's definition (its datum) once, not once per point.
TEST_F(ProfileTest, ALongProfileReadsTheSourceDefinitionOnce)
{
    Settings().SaveSetting(kCommonApp, QStringLiteral("Folders"), QStringLiteral("USGSTerFolder"),
                           QStringLiteral(ORBALYX_DATA_DIR "/terrain"));
    modPropagation::SetTerrainReader(2, nullptr);
    const long before = modBinDB::DefnFileReads();
    const Built b = Build(kLittletonLat, kLittletonLon, kSummitLat, kSummitLon, Opts());
    ASSERT_TRUE(b.profile) << b.error.toStdString();
    ASSERT_GT(b.profile->heights.size(), 100u);
    EXPECT_LE(modBinDB::DefnFileReads() - before, 2);
}
