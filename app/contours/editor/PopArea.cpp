/*
 * Turns contour records into plane polygons and reads area, population and overlap off them. Each
 * measure starts from BuildContourShape; ContourPopCountText and MeasureOverlap then hand the
 * polygons to the block and spread counters, whose empty result means unknown, not zero people.
 * The other functions turn those figures and the record list into display text. Nothing is kept
 * here between calls, and the counters ask PopulationSource afresh each time.
 */
#include "app/contours/editor/PopArea.h"

#include "app/core/IPopulationSource.h"
#include "platform/geodata/RasterGrid.h"

#include <QLocale>

Contour BuildContourShape(const FMContourInfo& c, double originLat, double originLon)
{
    // Create takes longitude before latitude for both points, the reverse of this function's own
    // origin parameters; swapped doubles would still compile.
    Contour shape;
    shape.Create(c.numRads, c.Dist_to_Cont, c.Site.Lon(), c.Site.Lat(), originLon, originLat);
    return shape;
}

double ContourAreaKm2(const FMContourInfo& c) { return BuildContourShape(c, c.Site.Lat(), c.Site.Lon()).Area(); }

std::optional<long long> CensusBlockPopulation(Polygon& shape)
{
    if (!PopulationSource())
        return std::nullopt;
    const std::int32_t p = shape.P1Total();
    // A negative total stands for unknown and becomes nullopt; 0 is passed on as a count.
    if (p < 0)
        return std::nullopt;
    return p;
}

std::optional<long long> SpreadPopulation(const Polygon& shape)
{
    const auto source = PopulationSource();
    const RasterGrid* grid = source ? source->SpreadGrid() : nullptr;
    if (!grid || !grid->IsOpen())
        return std::nullopt;
    return shape.CalcPop(*grid);
}

QString PopCountText(bool spreadOn, std::optional<long long> spread, bool blocksOn, std::optional<long long> blocks,
                     const QString& joint)
{
    const QString s = spread ? FormatCount(*spread) : QStringLiteral("n/a");
    const QString b = QLatin1Char('[') + (blocks ? FormatCount(*blocks) : QStringLiteral("n/a")) + QLatin1Char(']');
    if (spreadOn && blocksOn)
        return s + joint + b;
    if (spreadOn)
        return s;
    if (blocksOn)
        return b;
    return QStringLiteral("n/a");
}

QString ContourPopCountText(const FMContourInfo& c, bool spreadOn, bool blocksOn)
{
    ::Contour shape = BuildContourShape(c, c.Site.Lat(), c.Site.Lon());
    return PopCountText(spreadOn, spreadOn ? SpreadPopulation(shape.MyPolygon) : std::nullopt, blocksOn,
                        blocksOn ? CensusBlockPopulation(shape.MyPolygon) : std::nullopt);
}

std::vector<OverlapChoice> OverlapChoices(const std::vector<FMContourInfo>& list, int editedIndex)
{
    std::vector<OverlapChoice> out;
    for (int i = 0; i < static_cast<int>(list.size()); ++i) {
        if (i == editedIndex)
            continue;
        QString name, key;
        SplitContourID(list[static_cast<std::size_t>(i)].ID, name, key);
        // The index is the one in the full list, not the position among the choices: with three
        // records and editedIndex 1, the choices carry 0 and 2.
        out.push_back({name.trimmed() + QStringLiteral(" - ") + list[static_cast<std::size_t>(i)].Adjacency, i});
    }
    return out;
}

OverlapFigures MeasureOverlap(const FMContourInfo& a, const FMContourInfo& b, double originLat, double originLon,
                              bool countBlocks, bool countSpread)
{
    const Contour ca = BuildContourShape(a, originLat, originLon);
    const Contour cb = BuildContourShape(b, originLat, originLon);
    std::vector<Polygon> pieces;
    OverlapFigures f;
    if (ca.IntersectionWithContour(cb, pieces) < 1 || pieces.empty())
        return f;
    f.overlap = true;
    PopulationSum people;
    // The spread total is all or nothing: one piece without a figure withholds it. The block total
    // is given once one piece is known: pieces of 100, unknown and 50 give blockPopulation 150 and
    // unknownPieces 1.
    bool spreadKnown = countSpread;
    long long spread = 0;
    for (Polygon& p : pieces) {
        f.areaKm2 += p.Area();
        if (countSpread) {
            const auto s = SpreadPopulation(p);
            spreadKnown = spreadKnown && s.has_value();
            spread += s.value_or(0);
        }
        if (countBlocks)
            people.Add(CensusBlockPopulation(p).value_or(-1));
    }
    // A piece whose blocks are unknown adds nobody and is counted as unknown.
    f.unknownPieces = people.unknownCount;
    if (spreadKnown)
        f.spreadPopulation = spread;
    if (countBlocks && people.unknownCount < static_cast<int>(pieces.size()))
        f.blockPopulation = people.total;
    return f;
}

QString FormatCount(long long v)
{
    QLocale c(QLocale::C);
    // The C locale omits group separators by default; resetting the options brings them back, so
    // 1234567 reads 1,234,567.
    c.setNumberOptions(QLocale::DefaultNumberOptions);
    return c.toString(v);
}

QString FormatAreaKm2(double km2)
{
    QLocale c(QLocale::C);
    c.setNumberOptions(QLocale::DefaultNumberOptions);
    return c.toString(km2, 'f', 1) + QStringLiteral(" km\u00B2");
}
