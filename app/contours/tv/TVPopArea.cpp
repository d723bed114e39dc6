/*
 * Measures a TV contour by first turning it into the FM record that the shared shape, area and
 * census code takes. The area, the counts and the overlap all start from AsShapeRecord, so a field
 * changed there changes each of them. The block figure has two sources: the shared count of the
 * whole population, or, with the all-population flag off, a sum over the chosen P4 categories.
 */
#include "app/contours/tv/TVPopArea.h"

#include "app/core/StoredFlags.h"

#include "app/contours/tv/TVEditor.h"
#include "app/core/IPopulationSource.h"
#include "app/core/modGlobals.h"
#include "app/core/modSettings.h"
#include "platform/tools/SettingsStore.h"

#include <cmath>

namespace tvpop {

bool AllBlockPopulation()
{
    return storedflags::Read(storedflags::kCensusAllPopulation);
}

std::vector<int> SelectedCategories()
{
    // Each flag's key is the category's index written as text, so a set flag with key "10" adds 10
    // to the list.
    std::vector<int> chosen;
    for (const storedflags::Flag& g : storedflags::kCensusGroups)
        if (storedflags::Read(g))
            chosen.push_back(QString::fromLatin1(g.key).toInt());
    return chosen;
}

std::optional<long long> SelectedCategoryPopulation(const Polygon& shape)
{
    const auto source = PopulationSource();
    if (!source)
        return std::nullopt;
    const std::optional<std::vector<P4_Type>> records = source->P4Data(shape);
    if (!records)
        return std::nullopt;
    // From here on the answer is a number: with no category chosen the sum is 0, while nullopt is
    // kept for figures that could not be had.
    const std::vector<int> chosen = SelectedCategories();
    long long sum = 0;
    for (const P4_Type& p : *records)
        for (int index : chosen)
            sum += p.Counts[static_cast<std::size_t>(index)];
    return sum;
}

FMContourInfo AsShapeRecord(const TVContourInfo& r)
{
    // The antenna editor's record (its zone left out) with the contour's distances and heights.
    FMContourInfo c = tvedit::ForAntennaEditor(r);
    c.Station_Rule = FMContourInfo{}.Station_Rule;
    c.Dist_to_Cont = r.Dist_to_Cont;
    c.Site_HAT = tvedit::AverageTerrain(r);
    c.Ant_HAAT = tvedit::Haat(r);
    return c;
}

double AreaKm2(const TVContourInfo& r) { return ContourAreaKm2(AsShapeRecord(r)); }

QString PopCountText(const TVContourInfo& r, bool spreadOn, bool blocksOn)
{
    if (!blocksOn || AllBlockPopulation())
        return ContourPopCountText(AsShapeRecord(r), spreadOn, blocksOn);
    // A sum of chosen categories, marked apart from the whole population.
    ::Contour shape = BuildContourShape(AsShapeRecord(r), r.Site.Lat(), r.Site.Lon());
    // Only the block figure is limited to the chosen categories. A spread of 900 with 250 chosen
    // people reads "900 - **[250]**", and an unknown figure reads "n/a" in its place.
    const std::optional<long long> spread = spreadOn ? SpreadPopulation(shape.MyPolygon) : std::nullopt;
    const std::optional<long long> chosen = SelectedCategoryPopulation(shape.MyPolygon);
    const QString b = QStringLiteral("**[") + (chosen ? FormatCount(*chosen) : QStringLiteral("n/a")) +
                      QStringLiteral("]**");
    if (spreadOn)
        return (spread ? FormatCount(*spread) : QStringLiteral("n/a")) + QStringLiteral(" - ") + b;
    return b;
}

std::vector<Choice> OverlapChoices(const std::vector<TVContourInfo>& list, const QString& editedId)
{
    std::vector<Choice> out;
    for (std::size_t i = 0; i < list.size(); ++i) {
        if (list[i].ID == editedId)
            continue;
        // The index is the position in the full list, not in the result: with the second of three
        // records being edited, the entries carry 0 and 2.
        out.push_back({ContourName(list[i].ID).trimmed() + QStringLiteral(" - Channel: ") + QString::number(list[i].Chan),
                       static_cast<int>(i)});
    }
    return out;
}

OverlapFigures Overlap(const TVContourInfo& edited, const TVContourInfo& other, bool countBlocks, bool countSpread)
{
    return MeasureOverlap(AsShapeRecord(edited), AsShapeRecord(other), edited.Site.Lat(), edited.Site.Lon(), countBlocks,
                          countSpread);
}

}  // namespace tvpop
