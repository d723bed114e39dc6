/*
 * Counts the people inside a contour with whatever population source is installed. CountCensus
 * builds the contour's shape around the given origin and uses it twice, for the spread grid and
 * for the block records, so either figure can be present without the other. CountCoverageCensus
 * repeats this for each standard level. P4FieldCodes fixes the category numbering that the
 * captions follow.
 */
#include "app/contours/reports/CensusCounts.h"

#include "app/contours/LocalContour.h"
#include "app/core/Contour.h"
#include "app/core/IPopulationSource.h"
#include "platform/geodata/RasterGrid.h"

#include <algorithm>

const std::array<QString, kP4Categories>& P4FieldCodes()
{
    static const std::array<QString, kP4Categories> codes = [] {
        std::array<QString, kP4Categories> c;
        int n = 0;
        c[n++] = QStringLiteral("TotalPop");
        c[n++] = QStringLiteral("HL");
        c[n++] = QStringLiteral("NHL");
        static const char races[] = "WBIAHO";
        // Every combination of `size` letters, in the order of the letters.
        const auto combinations = [&](int size) {
            std::vector<QString> out;
            std::vector<int> pick(static_cast<std::size_t>(size));
            for (int i = 0; i < size; ++i)
                pick[static_cast<std::size_t>(i)] = i;
            while (true) {
                QString s = QStringLiteral("NHL");
                for (int p : pick)
                    s += QLatin1Char(races[p]);
                out.push_back(s);
                // Finds the rightmost position not yet at its highest letter, 6 - size + k. With
                // size 2 the picks run from 0,1 to 0,5, then k falls to 0 and gives 1,2; after 4,5
                // no position is left and the loop ends.
                int k = size - 1;
                while (k >= 0 && pick[static_cast<std::size_t>(k)] == 6 - size + k)
                    --k;
                if (k < 0)
                    break;
                ++pick[static_cast<std::size_t>(k)];
                for (int j = k + 1; j < size; ++j)
                    pick[static_cast<std::size_t>(j)] = pick[static_cast<std::size_t>(j - 1)] + 1;
            }
            return out;
        };
        // n must end at exactly 73, since c[n++] is unchecked: 3 entries above, then 1+6 for one
        // race, 1+1+15 for two, and 1+20, 1+15, 1+6 and 1+1 for three to six. NHLPop2_6 is
        // therefore 10, NHLPop6 is 71 and the six-race code 72.
        for (int size = 1; size <= 6; ++size) {
            if (size == 2)
                c[n++] = QStringLiteral("NHLPop2_6");
            c[n++] = QStringLiteral("NHLPop%1").arg(size);
            for (const QString& s : combinations(size))
                c[n++] = s;
        }
        return c;
    }();
    return codes;
}

QString P4Caption(int index)
{
    const QString& code = P4FieldCodes()[static_cast<std::size_t>(index)];
    const auto source = PopulationSource();
    return source ? source->FieldCaption(code) : code;
}

CensusCounts CountCensus(const FMContourInfo& contour, double originLat, double originLon)
{
    CensusCounts out;
    const auto source = PopulationSource();
    if (!source)
        return out;
    ::Contour shape;
    shape.Create(contour.numRads, contour.Dist_to_Cont, contour.Site.Lon(), contour.Site.Lat(), originLon, originLat);
    if (const RasterGrid* grid = source->SpreadGrid(); grid && grid->IsOpen())
        out.spread = shape.CalcPop(*grid);
    // An empty list is a census without this table: not a count of nobody.
    const auto records = source->P4Data(shape.MyPolygon);
    if (!records || records->empty())
        return out;
    P4Sums sums{};
    for (const P4_Type& r : *records)
        for (int i = 0; i < kP4Categories; ++i)
            sums[static_cast<std::size_t>(i)] += r.Counts[static_cast<std::size_t>(i)];
    out.sums = sums;
    return out;
}

std::vector<CensusCounts> CountCoverageCensus(const FMContourInfo& edited, double originLat, double originLon)
{
    std::vector<CensusCounts> out;
    // The results keep the order 70, 60, 54, the same as the column titles of the coverage report.
    for (const float level : kCoverageLevels)
        out.push_back(CountCensus(LocalContourAtLevel(edited, level), originLat, originLon));
    return out;
}
