// What the program exports must read back in a GIS: the KML contour and the
// station-table CSV are opened with GDAL's own drivers and their names, units
// and positions checked against hand-worked values.
#include "app/contours/ContourFile.h"
#include "app/export/ContourExports.h"
#include "app/export/StationTableExport.h"
#include "platform/tools/GeoCalc.h"

#include <QTemporaryDir>

#include <gtest/gtest.h>

#ifdef ORBALYX_HAVE_GDAL
#include <gdal.h>
#include <ogr_api.h>

#include <cmath>
#include <map>
#include <utility>
#include <memory>
#include <string>
#include <vector>

namespace {

struct DatasetCloser {
    void operator()(void* ds) const { GDALClose(ds); }
};
using Dataset = std::unique_ptr<void, DatasetCloser>;
struct FeatureDestroyer {
    void operator()(OGRFeatureH f) const { OGR_F_Destroy(f); }
};
using Feature = std::unique_ptr<std::remove_pointer_t<OGRFeatureH>, FeatureDestroyer>;

Dataset OpenVector(const QString& path, const char* driver, const std::vector<const char*>& options = {})
{
    GDALAllRegister();
    const char* drivers[] = {driver, nullptr};
    std::vector<const char*> opts = options;
    opts.push_back(nullptr);
    return Dataset(GDALOpenEx(path.toUtf8().constData(), GDAL_OF_VECTOR | GDAL_OF_READONLY, drivers, opts.data(),
                              nullptr));
}

struct ReadFeature {
    std::map<std::string, std::string> fields;
    OGRwkbGeometryType type = wkbUnknown;
    OGREnvelope envelope{};
    double x = 0, y = 0;  // the first point
    int points = 0;       // of the outer ring or the point
};

std::vector<ReadFeature> AllFeatures(void* ds)
{
    std::vector<ReadFeature> out;
    for (int l = 0; l < GDALDatasetGetLayerCount(ds); ++l) {
        OGRLayerH layer = GDALDatasetGetLayer(ds, l);
        OGR_L_ResetReading(layer);
        while (Feature f{OGR_L_GetNextFeature(layer)}) {
            ReadFeature r;
            OGRFeatureDefnH defn = OGR_L_GetLayerDefn(layer);
            for (int i = 0; i < OGR_FD_GetFieldCount(defn); ++i)
                r.fields[OGR_Fld_GetNameRef(OGR_FD_GetFieldDefn(defn, i))] = OGR_F_GetFieldAsString(f.get(), i);
            if (OGRGeometryH g = OGR_F_GetGeometryRef(f.get())) {
                r.type = wkbFlatten(OGR_G_GetGeometryType(g));
                OGR_G_GetEnvelope(g, &r.envelope);
                OGRGeometryH ring = r.type == wkbPolygon ? OGR_G_GetGeometryRef(g, 0) : g;
                r.points = OGR_G_GetPointCount(ring);
                r.x = OGR_G_GetX(ring, 0);
                r.y = OGR_G_GetY(ring, 0);
            }
            out.push_back(std::move(r));
        }
    }
    return out;
}

// The contour's ring and its site of the features a contour KML gives.
std::pair<const ReadFeature*, const ReadFeature*> RingAndSite(const std::vector<ReadFeature>& features)
{
    const ReadFeature* ring = nullptr;
    const ReadFeature* site = nullptr;
    for (const auto& f : features) {
        if (f.type == wkbPolygon)
            ring = &f;
        if (f.type == wkbPoint)
            site = &f;
    }
    return {ring, site};
}

}  // namespace

TEST(ExportsInGdal, KmlContourReadsWithItsNameAndPlace)
{
    QTemporaryDir dir;
    ASSERT_TRUE(dir.isValid());
    // Site N33.5 W87.2; 30 km on every bearing but 45 km due east, so a ring
    // mirrored east-west or with swapped axes is caught.
    contourexport::ContourShape c;
    c.id = QStringLiteral("KNTK");
    c.site = GeoPlace::Nad83(33.5, -87.2);
    c.dist.fill(30.0f);
    c.dist[90] = 45.0f;
    c.color = 255;
    const QString path = dir.filePath(QStringLiteral("kntk.kml"));
    contourexport::ExportContourToKML(path, c, GeoCalc(false));
    const Dataset ds = OpenVector(path, "KML");
    ASSERT_TRUE(ds) << CPLGetLastErrorMsg();
    const auto features = AllFeatures(ds.get());
    const auto [ring, site] = RingAndSite(features);
    ASSERT_NE(ring, nullptr);
    ASSERT_NE(site, nullptr);
    EXPECT_EQ(ring->fields.at("Name"), "KNTK");
    EXPECT_EQ(site->fields.at("Name"), "KNTK");
    EXPECT_NEAR(site->x, -87.2, 1e-9);
    EXPECT_NEAR(site->y, 33.5, 1e-9);
    EXPECT_GE(ring->points, 361);
    // Hand-worked: 1 degree of latitude 111.0 km, of longitude at 33.5 N
    // 111.3 x cos 33.5 = 92.8 km: north edge 33.5 + 30 / 111.0 = 33.770,
    // east edge -87.2 + 45 / 92.8 = -86.715, west edge -87.2 - 30 / 92.8 =
    // -87.523.
    EXPECT_NEAR(ring->envelope.MaxY, 33.770, 0.003);
    EXPECT_NEAR(ring->envelope.MaxX, -86.715, 0.004);
    EXPECT_NEAR(ring->envelope.MinX, -87.523, 0.004);
    EXPECT_NEAR(ring->envelope.MinY, 33.230, 0.003);
}

TEST(ExportsInGdal, StationTableCsvReadsWithUnitsAndDecimalPositions)
{
    QTemporaryDir dir;
    ASSERT_TRUE(dir.isValid());
    stationexport::StationTable t;
    t.columns = {QStringLiteral("Callsign"), QStringLiteral("Latitude (NAD83)"), QStringLiteral("Longitude (NAD83)"),
                 QStringLiteral("ERP"),      QStringLiteral("HAAT"),             QStringLiteral("Distance"),
                 QStringLiteral("Q"),        QStringLiteral("Owner")};
    t.rows = {
        // ERP as the single-precision value the database kept, read into a double.
        {QStringLiteral("KNTK"), QStringLiteral("N40:34:58"), QStringLiteral("W96:37:16"),
         static_cast<double>(71.1f), 150.0, 12.5, -9999.0, QStringLiteral("Kansas State, Inc.")},
        {QStringLiteral("WUFT-FM"), QStringLiteral("N29:41:14.5"), QStringLiteral("W82:21:27.2"), 100.0, 271.5,
         QVariant(), 1.25, QStringLiteral("Board of Trustees")},
    };
    const QString path = dir.filePath(QStringLiteral("stations.csv"));
    ASSERT_TRUE(stationexport::ExportJobToCSV(path, t));
    const Dataset ds = OpenVector(path, "CSV",
                                  {"X_POSSIBLE_NAMES=Longitude NAD83 (decimal degrees)", "Y_POSSIBLE_NAMES=Latitude NAD83 (decimal degrees)",
                                   "KEEP_GEOM_COLUMNS=YES"});
    ASSERT_TRUE(ds) << CPLGetLastErrorMsg();
    const auto rows = AllFeatures(ds.get());
    ASSERT_EQ(rows.size(), 2u);
    const auto& k = rows[0].fields;
    EXPECT_EQ(k.at("Callsign"), "KNTK");
    EXPECT_EQ(k.at("ERP (kW)"), "71.1");  // no single-precision noise
    EXPECT_EQ(k.at("HAAT (m)"), "150");
    EXPECT_EQ(k.at("Distance (km)"), "12.5");
    EXPECT_EQ(QString::fromStdString(k.at("Q")).trimmed(), QString());  // unknown: empty, not -9999
    EXPECT_EQ(k.at("Owner"), "Kansas State, Inc.");
    EXPECT_EQ(k.at("Latitude (NAD83)"), "N40:34:58");
    // N 40 34 58 = 40 + 34/60 + 58/3600 = 40.582778; W 96 37 16 = -96.621111;
    // whole seconds keep four decimals.
    EXPECT_EQ(k.at("Latitude NAD83 (decimal degrees)"), "40.5828");
    EXPECT_EQ(k.at("Longitude NAD83 (decimal degrees)"), "-96.6211");
    EXPECT_NEAR(rows[0].x, -96.6211, 1e-9);
    EXPECT_NEAR(rows[0].y, 40.5828, 1e-9);
    // N 29 41 14.5 = 29.687361; W 82 21 27.2 = -82.357556: tenths of a second
    // keep five decimals.
    EXPECT_NEAR(rows[1].x, -82.35756, 1e-9);
    EXPECT_NEAR(rows[1].y, 29.68736, 1e-9);
    EXPECT_EQ(rows[1].fields.at("HAAT (m)"), "271.5");
    EXPECT_EQ(rows[1].fields.at("Q"), "1.25");
}

// The TV and AM contours take their own roads into the one KML writer (a TV
// record's ring; an AM record through its contour file and the FM record that
// stands for it): each must land where its station is, not mirrored.
TEST(ExportsInGdal, TvAndAmContoursReadBackWhereTheirStationsAre)
{
    QTemporaryDir dir;
    ASSERT_TRUE(dir.isValid());
    struct Case {
        const char* name;
        double lat, lon;
        int longBearing;   // the one bearing at 50 km; 20 km on the others
    };
    // WLED-TV's and KFOR's neighbourhoods, long arms to the north-east and
    // south-west so that a flipped sign of either axis moves an edge.
    const Case tv{"WLEDTV", 44.3528, -71.7369, 45};
    const Case am{"KFOR", 40.7561, -96.6083, 225};
    std::array<float, 360> dist{};
    dist.fill(20.0f);
    dist[static_cast<std::size_t>(tv.longBearing)] = 50.0f;
    contourexport::ContourShape tvShape =
        contourexport::FromTV(QStringLiteral("WLEDTV"), GeoPlace::Nad83(tv.lat, tv.lon), dist, 255, 0);
    AMContourInfo rec;
    rec.ID = QStringLiteral("KFOR");
    rec.Freq = 1240;
    rec.mVm = 2.0f;
    rec.Site = GeoPlace::Nad83(am.lat, am.lon);
    rec.numRads = 360;
    rec.Visible = -1;
    rec.Dist_to_Cont.fill(20.0);
    rec.Dist_to_Cont[static_cast<std::size_t>(am.longBearing)] = 50.0;
    const auto decoded =
        DecodeAMContourFile(AMContourFileBytes({rec}, dir.filePath(QStringLiteral("kfor.xfr")), true));
    ASSERT_TRUE(decoded && decoded->size() == 1);
    const contourexport::ContourShape amShape = contourexport::FromFM(ReadAMCFile(decoded->front()));
    for (const auto& [c, shape] : {std::pair{tv, tvShape}, std::pair{am, amShape}}) {
        SCOPED_TRACE(c.name);
        const QString path = dir.filePath(QString::fromLatin1(c.name) + QStringLiteral(".kml"));
        contourexport::ExportContourToKML(path, shape, GeoCalc(false));
        const Dataset ds = OpenVector(path, "KML");
        ASSERT_TRUE(ds) << CPLGetLastErrorMsg();
        const auto features = AllFeatures(ds.get());
        const auto [ring, site] = RingAndSite(features);
        ASSERT_NE(ring, nullptr);
        ASSERT_NE(site, nullptr);
        EXPECT_NEAR(site->x, c.lon, 1e-6);
        EXPECT_NEAR(site->y, c.lat, 1e-6);
        // Hand-worked on the flat earth: 1 degree of latitude 111.0 km, of
        // longitude 111.3 cos(lat) km; the 50 km arm at 45 or 225 degrees
        // reaches 50 cos 45 = 35.36 km on each axis, beyond the 20 km circle.
        const double kmLat = 111.0, kmLon = 111.3 * std::cos(c.lat * M_PI / 180.0);
        const double arm = 50.0 * std::cos(M_PI / 4);
        const double north = c.longBearing == 45 ? arm : 20.0, south = c.longBearing == 45 ? 20.0 : arm;
        const double east = c.longBearing == 45 ? arm : 20.0, west = c.longBearing == 45 ? 20.0 : arm;
        EXPECT_NEAR(ring->envelope.MaxY, c.lat + north / kmLat, 0.004);
        EXPECT_NEAR(ring->envelope.MinY, c.lat - south / kmLat, 0.004);
        EXPECT_NEAR(ring->envelope.MaxX, c.lon + east / kmLon, 0.005);
        EXPECT_NEAR(ring->envelope.MinX, c.lon - west / kmLon, 0.005);
    }
}

#else

TEST(ExportsInGdal, NeedsGdal)
{
    GTEST_SKIP() << "GDAL is not installed: the read-back tests are not built";
}

#endif
