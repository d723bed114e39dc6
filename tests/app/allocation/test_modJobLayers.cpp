#include "app/allocation/modJobLayers.h"
#include "app/jobs/JobSchema.h"
#include "platform/db/Database.h"

#include <QFile>
#include <QTemporaryDir>

#include <gtest/gtest.h>

#include <cstring>

namespace {

// Little-endian bytes of the layer layout, built by hand.
struct Bytes {
    QByteArray b;
    Bytes& i32(std::int32_t v)
    {
        for (int k = 0; k < 4; ++k)
            b.append(static_cast<char>((static_cast<std::uint32_t>(v) >> (8 * k)) & 0xFF));
        return *this;
    }
    Bytes& f32(float v)
    {
        std::uint32_t u = 0;
        std::memcpy(&u, &v, 4);
        return i32(static_cast<std::int32_t>(u));
    }
    Bytes& pt(float lon, float lat) { return f32(lon).f32(lat); }
};

using P = modJobLayers::LayerPoint;

std::vector<std::pair<float, float>> Columns(const modJobLayers::Layer& l)
{
    std::vector<std::pair<float, float>> out;
    for (int i = 0; i < l.count; ++i)
        out.emplace_back(l.points[static_cast<std::size_t>(i)].lon, l.points[static_cast<std::size_t>(i)].lat);
    return out;
}

TEST(JobLayers, OutlineAndLineFilesLoadEveryVertex)
{
    // Outline: separator, chain id, reference point, vertices.
    Bytes outline;
    outline.i32(0).f32(1).pt(-81.0f, 28.0f).pt(-81.1f, 28.1f).pt(-81.2f, 28.2f);
    outline.i32(0).f32(2).pt(-82.0f, 29.0f).pt(-82.1f, 29.1f);
    const auto o = modJobLayers::ReadLayer(outline.b, modJobLayers::HeadBytes(modJobLayers::States));
    EXPECT_EQ(Columns(o), (std::vector<std::pair<float, float>>{
                              {-81.1f, 28.1f}, {-81.2f, 28.2f}, {0.f, 2.f}, {-82.1f, 29.1f}, {0.f, 0.f}}));
    EXPECT_EQ(o.count, 5);

    // Line file: separator, chain number, then vertices from the first.
    Bytes line;
    line.i32(0).f32(1).pt(-80.0f, 27.0f).pt(-80.1f, 27.1f);
    line.i32(0).f32(2).pt(-80.5f, 27.5f);
    const auto l = modJobLayers::ReadLayer(line.b, modJobLayers::HeadBytes(modJobLayers::Roads1));
    EXPECT_EQ(Columns(l), (std::vector<std::pair<float, float>>{
                              {-80.0f, 27.0f}, {-80.1f, 27.1f}, {0.f, 2.f}, {-80.5f, 27.5f}, {0.f, 0.f}}));

    // An empty file: one (0, 0) column.
    const auto e = modJobLayers::ReadLayer(QByteArray(), 4);
    EXPECT_EQ(e.count, 1);
    EXPECT_TRUE(e.ok);
}

TEST(JobLayers, LoadMapArrayReadsTheJobFilesAndMarkers)
{
    QTemporaryDir dir;
    modJobLayers::ResetLayers();
    Bytes line;
    line.i32(0).f32(1).pt(-80.0f, 27.0f);
    QFile f(dir.filePath(QStringLiteral("Job1.mr1")));
    ASSERT_TRUE(f.open(QIODevice::WriteOnly));
    f.write(line.b);
    f.close();
    const QString dbPath = dir.filePath(QStringLiteral("job.tdb"));
    {
        db::Database d(dbPath);
        for (const TableDef& t : FMJobTables())
            if (t.name == QLatin1String("markers"))
                d.Exec(t.CreateSql());
        d.Execute(QStringLiteral("INSERT INTO markers (name, lat, lon, ShowDot, ShowRing, RingRadius) VALUES "
                                 "('Tower', 432000, -1170000, 1, 0, NULL), ('Hill', 0, 0, 0, 1, 5);"));
    }
    modJobLayers::LoadMapArray(dir.path(), dir.filePath(QStringLiteral("Job1.fmj")), dbPath);
    const auto& L = modJobLayers::Layers();
    EXPECT_TRUE(L.layers[modJobLayers::Roads1].ok);
    EXPECT_EQ(L.layers[modJobLayers::Roads1].count, 2);
    EXPECT_FALSE(L.layers[modJobLayers::States].ok);
    ASSERT_EQ(L.gMarkerCount, 2);
    EXPECT_FLOAT_EQ(L.gMarkers[1].lat, 30.0f);
    EXPECT_FLOAT_EQ(L.gMarkers[1].lon, -81.25f);
    EXPECT_EQ(L.gMarkers[1].RingRadius, 0);
    EXPECT_EQ(L.gMarkers[2].RingRadius, 5);
    EXPECT_TRUE(L.gMarkers[2].ShowRing);

    // No markers table: no markers, no message.
    modJobLayers::LoadMarkers(dir.filePath(QStringLiteral("missing.tdb")));
    EXPECT_EQ(modJobLayers::Layers().gMarkerCount, 0);
}

}  // namespace
