#include "app/contours/editor/PopArea.h"

#include "app/core/IPopulationSource.h"

#include <QLocale>

Contour BuildContourShape(const FMContourInfo& c, double originLat, double originLon)
{
    Contour shape;
    shape.Create(c.numRads, c.Dist_to_Cont, c.Lon, c.Lat, originLon, originLat);
    return shape;
}

double ContourAreaKm2(const FMContourInfo& c) { return BuildContourShape(c, c.Lat, c.Lon).Area(); }

std::optional<long long> CensusBlockPopulation(Polygon& shape)
{
    if (!PopulationSource())
        return std::nullopt;
    const std::int32_t p = shape.P1Total();
    if (p < 0)
        return std::nullopt;
    return p;
}

std::vector<OverlapChoice> OverlapChoices(const std::vector<FMContourInfo>& list, int editedIndex)
{
    std::vector<OverlapChoice> out;
    for (int i = 0; i < static_cast<int>(list.size()); ++i) {
        if (i == editedIndex)
            continue;
        QString name, key;
        SplitContourID(list[static_cast<std::size_t>(i)].ID, name, key);
        out.push_back({name.trimmed() + QStringLiteral(" - ") + list[static_cast<std::size_t>(i)].Adjacency, i});
    }
    return out;
}

OverlapFigures MeasureOverlap(const FMContourInfo& a, const FMContourInfo& b, double originLat, double originLon,
                              bool countBlocks)
{
    const Contour ca = BuildContourShape(a, originLat, originLon);
    const Contour cb = BuildContourShape(b, originLat, originLon);
    std::vector<Polygon> pieces;
    OverlapFigures f;
    if (ca.IntersectionWithContour(cb, pieces) < 1 || pieces.empty())
        return f;
    f.overlap = true;
    PopulationSum people;
    for (Polygon& p : pieces) {
        f.areaKm2 += p.Area();
        if (countBlocks)
            people.Add(CensusBlockPopulation(p).value_or(-1));
    }
    // A piece whose blocks are unknown adds nobody and is counted as unknown.
    f.unknownPieces = people.unknownCount;
    if (countBlocks && people.unknownCount < static_cast<int>(pieces.size()))
        f.blockPopulation = people.total;
    return f;
}

QString FormatCount(long long v)
{
    QLocale c(QLocale::C);
    c.setNumberOptions(QLocale::DefaultNumberOptions);
    return c.toString(v);
}

QString FormatAreaKm2(double km2)
{
    QLocale c(QLocale::C);
    c.setNumberOptions(QLocale::DefaultNumberOptions);
    return c.toString(km2, 'f', 1) + QStringLiteral(" km\u00B2");
}
