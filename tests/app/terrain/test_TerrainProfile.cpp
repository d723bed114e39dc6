// The terrain profile between two points: the shipped Mount Washington tile,
// bulge and Fresnel figures against the handbook formulas, voids kept as
// gaps, refused requests, the CSV files, and the window behind ProfileTool.
#include "TerrainFixture.h"

#include "app/core/modBinDB.h"
#include "app/terrain/TerrainProfile.h"
#include "app/terrain/windows/frmProfile.h"
#include "app/options/frmFolders.h"
#include "platform/geodata/TerrainReader.h"
#include "platform/itm/itm.h"
#include "platform/tools/ProfileTool.h"
#include "tests/testmain/VoidRowTile.h"

#include <QApplication>
#include <QComboBox>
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

// An asymmetric path south-east across the Missouri valley, neither along a
// meridian nor a parallel. Figures worked by hand on a sphere of 6371.0088 km
// (haversine distance, initial great-circle course):
//   A 41.20 N 96.10 W, B 41.05 N 95.72 W: D = 35.9344 km, A -> B 117.531 deg,
//   B -> A 297.781 deg; the mid-point 41.125156 N 95.909783 W.
// Posts every 0.5 km give 73 points, the 37th (index 36) exactly mid-path.
// Ground 350 m at A (mast 30 m), 330 m at B (mast 10 m), 300 m elsewhere, so
// the line of sight is 360 m at mid-path. There, for k = 4/3 and the code's
// earth radius 6370.997 km, the bulge is h = d1 d2 / (2 k a) = 19.0014 m and
// the first Fresnel radius at 950 MHz r = 17.32 sqrt(d1 d2 / (f D)) = 53.26 m
// (d in km, f in GHz). A ridge there 3 m under or over the bulged line.
struct ValleyPath {
    static constexpr double latA = 41.20, lonA = -96.10, latB = 41.05, lonB = -95.72;
    static constexpr double midLat = 41.125156, midLon = -95.909783;
    static constexpr double distance_km = 35.9344, bulgeMid_m = 19.0014, fresnelMid_m = 53.26;
    static HeightFn Terrain(double ridge_m)
    {
        return [ridge_m](double lat, double lon) {
            if (std::fabs(lat - latA) < 1e-9 && std::fabs(lon - lonA) < 1e-9)
                return 350.0f;
            if (std::fabs(lat - latB) < 1e-9 && std::fabs(lon - lonB) < 1e-9)
                return 330.0f;
            if (std::fabs(lat - midLat) < 2e-5 && std::fabs(lon - midLon) < 2e-5)
                return static_cast<float>(ridge_m);
            return 300.0f;
        };
    }
};

TEST_F(ProfileTest, DistanceBearingsBulgeAndFresnelOfAnAsymmetricPathMatchTheHandFigures)
{
    const Built b = Build(ValleyPath::latA, ValleyPath::lonA, ValleyPath::latB, ValleyPath::lonB, Opts(),
                          ValleyPath::Terrain(300), 0.5);
    ASSERT_TRUE(b.profile) << b.error.toStdString();
    const Profile& p = *b.profile;
    EXPECT_NEAR(p.distance_km, ValleyPath::distance_km, 0.001);
    EXPECT_NEAR(p.bearing_deg, 117.531, 0.002);
    EXPECT_NEAR(p.backBearing_deg, 297.781, 0.002);
    ASSERT_EQ(p.heights.size(), 73u);
    EXPECT_NEAR(p.lats[36], ValleyPath::midLat, 1e-6);
    EXPECT_NEAR(p.lons[36], ValleyPath::midLon, 1e-6);
    EXPECT_NEAR(p.bulge_m[36], ValleyPath::bulgeMid_m, 0.001);
    EXPECT_NEAR(p.fresnel_m[36], ValleyPath::fresnelMid_m, 0.02);
    EXPECT_NEAR(p.sight_m[36], 360.0, 1e-6);
}

TEST_F(ProfileTest, ARidgeAFewMetresFromTheBulgedLineDecidesTheSight)
{
    struct Case {
        double clearance_m;   // of the ridge below the line, bulge taken off
        bool clear;
    };
    for (const Case c : {Case{3.0, true}, Case{-3.0, false}}) {
        const double ridge = 360.0 - ValleyPath::bulgeMid_m - c.clearance_m;
        const Built b = Build(ValleyPath::latA, ValleyPath::lonA, ValleyPath::latB, ValleyPath::lonB, Opts(),
                              ValleyPath::Terrain(ridge), 0.5);
        ASSERT_TRUE(b.profile) << b.error.toStdString();
        const Profile& p = *b.profile;
        ASSERT_NEAR(p.heights[36], ridge, 0.001) << "the ridge must sit on the mid-path post";
        EXPECT_EQ(p.sightClear, c.clear) << c.clearance_m;
        EXPECT_NEAR(p.worstAt_km, ValleyPath::distance_km / 2, 0.001);
        EXPECT_NEAR(p.worstClearance, c.clearance_m / ValleyPath::fresnelMid_m, 0.0005);
        const auto rows = Rows(ProfileCsv(p));
        ASSERT_EQ(rows.size(), 73u);
        EXPECT_EQ(rows[36][7], QString::number(c.clearance_m, 'f', 1));
    }
}

TEST_F(ProfileTest, EveryCsvColumnHoldsItsOwnFigure)
{
    // Ridge 3 m under the bulged line at mid-path (337.9986 m, written 338.0).
    const Built b = Build(ValleyPath::latA, ValleyPath::lonA, ValleyPath::latB, ValleyPath::lonB, Opts(),
                          ValleyPath::Terrain(360.0 - ValleyPath::bulgeMid_m - 3.0), 0.5);
    ASSERT_TRUE(b.profile);
    const auto rows = Rows(ProfileCsv(*b.profile));
    ASSERT_EQ(rows.size(), 73u);
    const QStringList head = QString::fromUtf8(ProfileCsv(*b.profile)).section(QStringLiteral("\r\n"), 0, 0).split(QLatin1Char(','));
    EXPECT_EQ(head, (QStringList{QStringLiteral("Distance (km)"), QStringLiteral("Latitude"), QStringLiteral("Longitude"),
                                 QStringLiteral("Elevation (m)"), QStringLiteral("Earth Bulge (m)"),
                                 QStringLiteral("Line of Sight (m)"), QStringLiteral("Fresnel Radius (m)"),
                                 QStringLiteral("Clearance (m)")}));
    struct Case {
        std::size_t row;
        QStringList fields;
    };
    const Case cases[] = {
        // A: no bulge, no Fresnel zone, clearance = the mast.
        {0, {"0.0000", "41.200000", "-96.100000", "350.0", "0.00", "380.0", "0.00", "30.0"}},
        {36, {"17.9672", "41.125156", "-95.909783", "338.0", "19.00", "360.0", "53.26", "3.0"}},
        {72, {"35.9344", "41.050000", "-95.720000", "330.0", "0.00", "340.0", "0.00", "10.0"}},
    };
    for (const Case& c : cases) {
        ASSERT_EQ(rows[c.row].size(), 8);
        for (int k = 0; k < 8; ++k) {
            if (k == 6) {
                // The handbook's 17.32 rounds sqrt(c / 1 GHz) = 17.3145: 0.03 %.
                EXPECT_NEAR(QLocale::c().toDouble(rows[c.row][k]), QLocale::c().toDouble(c.fields[k]), 0.03)
                    << "row " << c.row;
                continue;
            }
            EXPECT_EQ(rows[c.row][k].toStdString(), c.fields[k].toStdString()) << "row " << c.row << " column " << k;
        }
    }
}

// A profile over a tile with a void row (tests/testmain/VoidRowTile.h), from 10 km north of
// it to a point 0.9 of a post beside it: that point's nine nodes hold the void, so it is a
// void (a gap of the profile, no loss computed to it), not the height of the post beside
// it standing in; a point 2.6 posts north, whose nodes are all 700 m, is 700 m.
TEST_F(ProfileTest, AnEndLeaningOnAVoidPostIsAVoid)
{
    using namespace voidrowtile;
    voidrowtile::Write(path("voidrow").toStdString());
    auto tile = std::make_shared<TerrainReader2>();
    ASSERT_TRUE(tile->Open(path("voidrow").toStdString(), {}));
    modPropagation::SetTerrainReader(2, tile);
    const double latA = kVoidLat + 10.0 / 111.0, lonB = kBandLon + 0.3 * kStep_deg;
    const Built beside = Build(latA, kBandLon, kVoidLat + 0.9 * kStep_deg, lonB, Opts());
    ASSERT_TRUE(beside.profile) << beside.error.toStdString();
    EXPECT_NEAR(beside.profile->heights.front(), kNorth_m, 1e-3);
    EXPECT_EQ(beside.profile->heights.back(), modPropagation::kVoidCell);
    QString note;
    EXPECT_FALSE(ItmHeights(*beside.profile, note));
    EXPECT_TRUE(note.contains(QStringLiteral("marks point B void"))) << note.toStdString();
    const Built clear = Build(latA, kBandLon, kVoidLat + 2.6 * kStep_deg, lonB, Opts());
    ASSERT_TRUE(clear.profile) << clear.error.toStdString();
    EXPECT_NEAR(clear.profile->heights.back(), kNorth_m, 1e-3);
}

TEST_F(ProfileTest, AVoidRunIsBridgedFromPostToPostExactly)
{
    constexpr float V = modPropagation::kVoidCell, N = modPropagation::kNoData;
    struct Case {
        std::vector<float> heights;
        std::vector<float> bridged;   // empty: no heights for the model
        const char* note;
    };
    const Case cases[] = {
        // Four voids between 210 and 260: steps of 50 / 5 = 10 m.
        {{200, 210, V, V, V, V, 260, 250}, {200, 210, 220, 230, 240, 250, 260, 250}, "4 void point(s) bridged"},
        // One void between 100 and 130, and two between 130 and 100 (downhill).
        {{90, 100, V, 130, V, V, 100}, {90, 100, 115, 130, 120, 110, 100}, "3 void point(s) bridged"},
        {{V, V, 300, 310}, {}, "marks point A void"},
        {{300, 310, V}, {}, "marks point B void"},
        {{300, N, 310}, {}, "no data"},
        {{300, 305, 310}, {300, 305, 310}, ""},
    };
    for (const Case& c : cases) {
        Profile p;
        p.heights = c.heights;
        p.spacing_km = 0.25;
        p.distance_km = 0.25 * static_cast<double>(c.heights.size() - 1);
        QString note;
        const auto h = ItmHeights(p, note);
        EXPECT_TRUE(note.contains(QString::fromLatin1(c.note))) << note.toStdString();
        if (c.bridged.empty()) {
            EXPECT_FALSE(h) << c.note;
            continue;
        }
        ASSERT_TRUE(h) << note.toStdString();
        ASSERT_EQ(h->size(), c.bridged.size());
        for (std::size_t i = 0; i < h->size(); ++i)
            EXPECT_NEAR((*h)[i], c.bridged[i], 1e-4) << c.note << " post " << i;
    }

    // The model runs over the bridged heights, not over the marks.
    Profile p;
    p.heights = {200, 210, V, V, V, V, 260, 250};
    p.spacing_km = 0.25;
    p.distance_km = 1.75;
    p.sightKnown = true;
    const Options o = Opts();
    Analyse(p, o);
    ASSERT_TRUE(p.itm);
    itm::Environment env = o.env;
    env.frequency_mhz = o.freq_MHz;
    const std::vector<float> hand{200, 210, 220, 230, 240, 250, 260, 250};
    const itm::Result direct = itm::PointToPoint(hand, 250.0, o.heightA_m, o.heightB_m, env, 0.0, 0.0);
    EXPECT_DOUBLE_EQ(p.itm->loss_db, direct.loss_db);
    EXPECT_EQ(p.gaps, 4);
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

// The Longley-Rice parameters the profile shares with the coverage requests,
// read from the settings as stored: one the model gives no loss for is refused
// by name before any lookup, and the ends of the model's ranges are taken.
TEST_F(ProfileTest, ARefractivityOrGroundTheModelRefusesIsNamed)
{
    // Each end and each text from the model's own ranges: a copy of a range
    // kept by the profile would show where the model's range moves.
    const auto& ns = itm::kRefractivity_N;
    const auto& eps = itm::kPermittivity;
    const auto& sigma = itm::kConductivity_S_m;
    struct Case {
        double n0, epsilon, sigma;
        QString says;   // empty: taken
    };
    const Case cases[] = {
        {ns.least - 0.5, 15, 0.005,
         QStringLiteral("The surface refractivity %1 N-units lies outside the Longley-Rice model's range of %2 to %3.")
             .arg(ns.least - 0.5)
             .arg(ns.least)
             .arg(ns.most)},
        {ns.most + 0.5, 15, 0.005, QStringLiteral("The surface refractivity %1 N-units").arg(ns.most + 0.5)},
        {301, eps.least * 0.8, 0.005,
         QStringLiteral("The ground's relative permittivity %1 lies below the Longley-Rice model's least of %2.")
             .arg(eps.least * 0.8)
             .arg(eps.least)},
        {301, 15, sigma.least,
         QStringLiteral("The ground conductivity %1 S/m is not above the Longley-Rice model's least of %2 S/m.")
             .arg(sigma.least)
             .arg(sigma.least)},
        {ns.least, eps.least, sigma.least + 1e-6, {}},
        {ns.most, 81, 5, {}},
    };
    int calls = 0;
    const HeightFn fn = [&calls](double, double) {
        ++calls;
        return 500.0f;
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::to_string(c.n0) + " " + std::to_string(c.epsilon) + " " + std::to_string(c.sigma));
        Options o = Opts();
        o.env.refractivity_n = c.n0;
        o.env.permittivity = c.epsilon;
        o.env.conductivity_s_m = c.sigma;
        calls = 0;
        const Built b = Build(44.3, -71.77, 44.5, -71.2, o, fn, 0.09);
        if (c.says.isEmpty()) {
            EXPECT_TRUE(b.profile) << b.error.toStdString();
            continue;
        }
        EXPECT_FALSE(b.profile);
        EXPECT_TRUE(b.error.startsWith(c.says)) << b.error.toStdString() << " / " << c.says.toStdString();
        EXPECT_EQ(calls, 0);
    }
}

// A k factor or an antenna height outside the profile's own is refused
// before any lookup, a height by the end it stands at; the bounds are taken.
TEST_F(ProfileTest, AKFactorOrAnAntennaHeightOutsideTheProfilesIsRefusedByItsEnd)
{
    struct Case {
        double k, heightA, heightB;
        const char* says;   // nullptr: taken
    };
    const double nan = std::numeric_limits<double>::quiet_NaN();
    const Case cases[] = {
        {100.5, 30, 10, "The k factor 100.5 is not usable: enter a value from 0.1 to 100."},
        {nan, 30, 10, "The k factor nan is not usable"},
        {4.0 / 3.0, 3000.5, 10, "The antenna height at A, 3000.5 m, must lie between 0.5 and 3000 m above ground."},
        {4.0 / 3.0, 30, 0.4, "The antenna height at B, 0.4 m, must lie between 0.5 and 3000 m above ground."},
        {4.0 / 3.0, 30, nan, "The antenna height at B, nan m,"},
        {0.1, 0.5, 3000, nullptr},
        {100, 3000, 0.5, nullptr},
    };
    int calls = 0;
    const HeightFn fn = [&calls](double, double) {
        ++calls;
        return 500.0f;
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::to_string(c.k) + " " + std::to_string(c.heightA) + " " + std::to_string(c.heightB));
        Options o = Opts();
        o.kFactor = c.k;
        o.heightA_m = c.heightA;
        o.heightB_m = c.heightB;
        calls = 0;
        const Built b = Build(44.3, -71.77, 44.5, -71.2, o, fn, 0.09);
        if (!c.says) {
            EXPECT_TRUE(b.profile) << b.error.toStdString();
            continue;
        }
        EXPECT_FALSE(b.profile);
        EXPECT_TRUE(b.error.startsWith(QString::fromLatin1(c.says))) << b.error.toStdString();
        EXPECT_EQ(calls, 0);
    }
}

TEST_F(ProfileTest, APositionOffTheEarthIsRefusedByNameBeforeAnyLookup)
{
    struct Case {
        double latA, lonA, latB, lonB;
        const char* says;
    };
    const double nan = std::numeric_limits<double>::quiet_NaN();
    const Case cases[] = {
        {1e19, -71.77, 44.5, -71.2, "Point A: the latitude 1e+19 lies outside -90 to 90 degrees."},
        {1e11, -71.77, 44.5, -71.2, "Point A: the latitude 1e+11 lies outside -90 to 90 degrees."},
        {44.3, -71.77, -90.5, -71.2, "Point B: the latitude -90.5 lies outside"},
        {44.3, 181.0, 44.5, -71.2, "Point A: the longitude 181 lies outside -180 to 180 degrees."},
        {44.3, -71.77, 44.5, nan, "Point B: the longitude nan lies outside"},
    };
    int calls = 0;
    const HeightFn fn = [&calls](double, double) {
        ++calls;
        return 500.0f;
    };
    for (const Case& c : cases) {
        const Built b = Build(c.latA, c.lonA, c.latB, c.lonB, Opts(), fn, 0.09);
        EXPECT_FALSE(b.profile) << c.says;
        EXPECT_TRUE(b.error.startsWith(QString::fromLatin1(c.says))) << b.error.toStdString() << " / " << c.says;
        // The program's own terrain source refuses it the same way.
        const Built own = Build(c.latA, c.lonA, c.latB, c.lonB, Opts());
        EXPECT_TRUE(own.error.startsWith(QString::fromLatin1(c.says))) << own.error.toStdString();
    }
    EXPECT_EQ(calls, 0);
    // The lookups below the entry points answer "no data", never a number.
    Install(2, 3, [](double, double) { return std::optional<double>(250); });
    for (const double lat : {1e19, 1e11, -1e11, 91.0, nan})
        EXPECT_EQ(modPropagation::GetAMSL(lat, -99.0, 2), modPropagation::kNoData) << lat;
    EXPECT_EQ(modPropagation::GetAMSL(40.0, 1e19, 2), modPropagation::kNoData);
    EXPECT_NEAR(modPropagation::GetAMSL(40.0, -99.0, 2), 250.0f, 0.5f);
    EXPECT_TRUE(modPropagation::SrtmTileName(1e19, -99.0).isEmpty());
    EXPECT_EQ(modPropagation::SrtmTileName(40.5, -99.5), QStringLiteral("N40W100.hgt"));
}

TEST_F(ProfileTest, ProfileSettingsOutOfAnyIntegerFallBackToTheirDefaults)
{
    ResetSettingRangeLog();
    struct Case {
        const char* section;
        const char* key;
        const char* stored;
    };
    const Case cases[] = {
        {"Profile", "Prf_TRes", "1e308"},
        {"Profile", "Prf_TRes", "-1e308"},
        {"ITM", "iRadioClimate", "2147483648"},
        {"ITM", "iRadioClimate", "9"},
    };
    for (const Case& c : cases) {
        store->SaveSetting(Globals().AppTitle, QString::fromLatin1(c.section), QString::fromLatin1(c.key),
                           QString::fromLatin1(c.stored));
        const Options o = ReadOptions();
        EXPECT_EQ(o.terrainCode, 0) << c.stored;
        EXPECT_EQ(static_cast<int>(o.env.climate), 5) << c.stored;
        store->SaveSetting(Globals().AppTitle, QString::fromLatin1(c.section), QString::fromLatin1(c.key),
                           QString::fromLatin1(std::string_view(c.key) == "Prf_TRes" ? "0" : "5"));
    }
    // Stored in range, the value itself.
    store->SaveSetting(Globals().AppTitle, QStringLiteral("ITM"), QStringLiteral("iRadioClimate"), QStringLiteral("6"));
    store->SaveSetting(Globals().AppTitle, QStringLiteral("Profile"), QStringLiteral("Prf_TRes"), QStringLiteral("9"));
    EXPECT_EQ(static_cast<int>(ReadOptions().env.climate), 6);
    EXPECT_EQ(ReadOptions().terrainCode, 9);
    // A code the options window offers no entry for is the default it shows.
    store->SaveSetting(Globals().AppTitle, QStringLiteral("Profile"), QStringLiteral("Prf_TRes"), QStringLiteral("8"));
    EXPECT_EQ(ReadOptions().terrainCode, 0);
    // Each damaged setting named once in the error log, however often read.
    QFile log(QString::fromStdString(modErrorTrap::ErrorLogPath().string()));
    ASSERT_TRUE(log.open(QIODevice::ReadOnly));
    const QString text = QString::fromUtf8(log.readAll());
    EXPECT_EQ(text.count(QStringLiteral("[Profile] Prf_TRes = ")), 1) << text.toStdString();
    EXPECT_EQ(text.count(QStringLiteral("[ITM] iRadioClimate = ")), 1) << text.toStdString();
    EXPECT_TRUE(text.contains(QStringLiteral("\"1e308\""))) << text.toStdString();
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
    tool->SetDatum(Datum::NAD27);
    tool->DrawProfile(GeoPlace::Nad83(41.0, -88.0), GeoPlace::Nad83(41.1, -87.85));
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
    tool->DrawProfile(GeoPlace::Nad83(41.0, -88.0), GeoPlace::Nad83(41.0, -88.0));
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
        EXPECT_TRUE(msg->asked().back().text.contains(QStringLiteral("Frequency (MHz) \"5\"")));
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

// Options > "Profiler Options", OK after a slip in one box: each box refused
// by its own caption, the window left open and nothing stored; the ends of
// each box's range taken as typed.
// The terrain, polarization and climate the profile takes are those its
// options windows show, whatever text the settings hold.
TEST_F(ProfileTest, TheTerrainAndModelChoicesShownAreTheOnesTheProfileTakes)
{
    struct Case {
        const char* terrain;
        const char* polarization;
        const char* climate;
    };
    for (const Case& c : {Case{"2", "1", "6"}, Case{"8", "0", "3"}, Case{"4", "2", "7.0"}, Case{"9.0", "-1", "0"},
                          Case{"abc", "1.0", "x"}}) {
        SCOPED_TRACE(std::string(c.terrain) + " / " + c.polarization + " / " + c.climate);
        store->SaveSetting(Globals().AppTitle, QStringLiteral("Profile"), QStringLiteral("Prf_TRes"), QString::fromLatin1(c.terrain));
        store->SaveSetting(Globals().AppTitle, QStringLiteral("ITM"), QStringLiteral("iHor"), QString::fromLatin1(c.polarization));
        store->SaveSetting(Globals().AppTitle, QStringLiteral("ITM"), QStringLiteral("iRadioClimate"), QString::fromLatin1(c.climate));
        const Options o = ReadOptions();
        frmProfileOptions profile(nullptr);
        EXPECT_EQ(profile.cboTerrain->currentData().toInt(), o.terrainCode);
        frmItmOptions itm(nullptr);
        EXPECT_EQ(itm.cboPolarization->currentIndex() == 1, o.env.polarization == itm::Polarization::Vertical);
        EXPECT_EQ(itm.cboClimate->currentIndex() + 1, static_cast<int>(o.env.climate));
    }
}

TEST_F(ProfileTest, EachOptionBoxRefusesABadNumberByItsOwnCaption)
{
    using Box = QLineEdit* frmProfileOptions::*;
    struct Case {
        Box box;
        std::string text;
        const char* caption;   // nullptr: taken
        double Options::*field;
        double kept;
    };
    // The frequency's ends are the model's own.
    const auto& mhz = itm::kFrequency_MHz;
    const auto shown = [](double v) { return QString::number(v).toStdString(); };
    const Case cases[] = {
        {&frmProfileOptions::txtFreq, "-5", "Frequency (MHz)", &Options::freq_MHz, 0},
        {&frmProfileOptions::txtFreq, "", "Frequency (MHz)", &Options::freq_MHz, 0},
        {&frmProfileOptions::txtFreq, shown(mhz.least - 0.1), "Frequency (MHz)", &Options::freq_MHz, 0},
        {&frmProfileOptions::txtFreq, shown(mhz.least), nullptr, &Options::freq_MHz, mhz.least},
        {&frmProfileOptions::txtFreq, shown(mhz.most), nullptr, &Options::freq_MHz, mhz.most},
        {&frmProfileOptions::txtFreq, shown(mhz.most + 1), "Frequency (MHz)", &Options::freq_MHz, 0},
        {&frmProfileOptions::txtK, "0", "Effective earth radius factor k", &Options::kFactor, 0},
        {&frmProfileOptions::txtK, "nan", "Effective earth radius factor k", &Options::kFactor, 0},
        {&frmProfileOptions::txtK, "100", nullptr, &Options::kFactor, 100},
        {&frmProfileOptions::txtHeightA, "1e309", "Antenna height at A (m above ground)", &Options::heightA_m, 0},
        {&frmProfileOptions::txtHeightA, "0.5", nullptr, &Options::heightA_m, 0.5},
        {&frmProfileOptions::txtHeightB, "99999999", "Antenna height at B (m above ground)", &Options::heightB_m, 0},
        {&frmProfileOptions::txtHeightB, "3000", nullptr, &Options::heightB_m, 3000},
        // Just past the profile's own k and heights.
        {&frmProfileOptions::txtK, "100.5", "Effective earth radius factor k", &Options::kFactor, 0},
        {&frmProfileOptions::txtHeightA, "3000.5", "Antenna height at A (m above ground)", &Options::heightA_m, 0},
        {&frmProfileOptions::txtHeightB, "0.4", "Antenna height at B (m above ground)", &Options::heightB_m, 0},
    };
    SaveOptions(ReadOptions());   // the k factor as the store keeps it
    const Options start = ReadOptions();
    for (const Case& c : cases) {
        SCOPED_TRACE(c.text + " in " + (c.caption ? c.caption : "a box taking it"));
        SaveOptions(start);
        frmProfileOptions d;
        d.show();
        (d.*c.box)->setText(QString::fromStdString(c.text));
        const std::size_t told = msg->asked().size();
        msg->QueueAnswer(vbOK);
        d.cmdOK->click();
        const Options after = ReadOptions();
        if (c.caption) {
            ASSERT_EQ(msg->asked().size(), told + 1);
            const QString said = msg->asked().back().text;
            EXPECT_TRUE(said.contains(QString::fromLatin1(c.caption))) << said.toStdString();
            EXPECT_TRUE(d.isVisible());
            EXPECT_DOUBLE_EQ(after.*c.field, start.*c.field);   // nothing stored
        } else {
            EXPECT_EQ(msg->asked().size(), told);
            EXPECT_FALSE(d.isVisible());
            EXPECT_DOUBLE_EQ(after.*c.field, c.kept);
        }
        msg->Clear();
    }
}

}  // namespace

#include "app/terrain/windows/frmTRough.h"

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

#include "app/terrain/TypedNumber.h"

// A typed "nan" or "inf" is no number: it would pass every range test made
// with < and > and reach the terrain readers as a position.
TEST(TypedNumbers, OnlyFiniteNumbersAreNumbers)
{
    struct Case {
        const char* text;
        std::optional<double> value;
    };
    const Case cases[] = {{"41.25", 41.25}, {" -96.5 ", -96.5}, {"nan", std::nullopt}, {"inf", std::nullopt},
                          {"-inf", std::nullopt}, {"1e400", std::nullopt}, {"abc", std::nullopt}};
    for (const Case& c : cases)
        EXPECT_EQ(TypedNumber(QString::fromLatin1(c.text)), c.value) << c.text;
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
