// What the program exports must read back in a GIS: the KML contour and the
// station-table CSV are opened with GDAL's own drivers and their names, units
// and positions checked against hand-worked values.
#include "app/export/ContourExports.h"
#include "app/export/StationTableExport.h"
#include "platform/tools/GeoCalc.h"

#include <QTemporaryDir>

#include <gtest/gtest.h>

#ifdef ORBALYX_HAVE_GDAL
#include <gdal.h>
#include <ogr_api.h>

#include <map>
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

}  // namespace

TEST(ExportsInGdal, KmlContourReadsWithItsNameAndPlace)
{
    QTemporaryDir dir;
    ASSERT_TRUE(dir.isValid());
    // Site N33.5 W87.2; 30 km on every bearing but 45 km due east, so a ring
    // mirrored east-west or with swapped axes is caught.
    contourexport::ContourShape c;
    c.id = QStringLiteral("KNTK");
    c.lat = 33.5;
    c.lon = -87.2;
    c.dist.fill(30.0f);
    c.dist[90] = 45.0f;
    c.color = 255;
    const QString path = dir.filePath(QStringLiteral("kntk.kml"));
    contourexport::ExportContourToKML(path, c, GeoCalc(false));
    const Dataset ds = OpenVector(path, "KML");
    ASSERT_TRUE(ds) << CPLGetLastErrorMsg();
    const auto features = AllFeatures(ds.get());
    const ReadFeature* ring = nullptr;
    const ReadFeature* site = nullptr;
    for (const auto& f : features) {
        if (f.type == wkbPolygon)
            ring = &f;
        if (f.type == wkbPoint)
            site = &f;
    }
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

#else

TEST(ExportsInGdal, NeedsGdal)
{
    GTEST_SKIP() << "GDAL is not installed: the read-back tests are not built";
}

#endif
