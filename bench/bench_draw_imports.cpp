// The polygon import of Manage > Polygons... > Add New on a KML of many
// placemarks: reading the file (its outlines, their line numbers, the name
// and crossing checks) and adding every polygon to "User" at once. The cost
// per placemark should stay the same from ten thousand to a hundred thousand.
#include "app/draw/DrawLayer.h"
#include "app/draw/modPolygonExchange.h"
#include "app/draw/modPolygonGroups.h"

#include <QFile>
#include <QTemporaryDir>

#include <benchmark/benchmark.h>

namespace {

QString WriteKml(const QTemporaryDir& dir, int count)
{
    QByteArray kml = "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n<kml xmlns=\"http://www.opengis.net/kml/2.2\">\n"
                     "<Document>\n";
    for (int k = 0; k < count; ++k) {
        const double lon = -75.9 + (k % 300) * 0.004, lat = 40.1 + (k / 300) * 0.003;
        kml += "<Placemark><name>Tract " + QByteArray::number(k + 1) +
               "</name><Polygon><outerBoundaryIs><LinearRing><coordinates>\n";
        for (const auto& [x, y] : {std::pair{lon, lat}, {lon + 0.001, lat + 0.0002}, {lon + 0.0008, lat + 0.0012},
                                   {lon, lat + 0.001}, {lon, lat}})
            kml += QByteArray::number(x, 'f', 6) + ',' + QByteArray::number(y, 'f', 6) + ",0\n";
        kml += "</coordinates></LinearRing></outerBoundaryIs></Polygon></Placemark>\n";
    }
    kml += "</Document>\n</kml>\n";
    const QString path = dir.filePath(QStringLiteral("many.kml"));
    QFile f(path);
    if (f.open(QIODevice::WriteOnly))
        f.write(kml);
    return path;
}

void BM_KmlImportIntoUser(benchmark::State& state)
{
    const int count = static_cast<int>(state.range(0));
    QTemporaryDir dir;
    const QString path = WriteKml(dir, count);
    for (auto _ : state) {
        ResetDrawLayer();
        std::int32_t colour = 255, weight = 1;
        const modPolygon::PolygonImport got = modPolygon::ImportPolysFromKML(path, colour, weight, 40.5, -75.25);
        benchmark::DoNotOptimize(modPolygon::AddPolygonsToGroup(got.polygons, QStringLiteral("User")));
    }
    state.SetItemsProcessed(state.iterations() * count);
}
BENCHMARK(BM_KmlImportIntoUser)->Arg(10000)->Arg(20000)->Arg(100000)->Unit(benchmark::kMillisecond);

}  // namespace
