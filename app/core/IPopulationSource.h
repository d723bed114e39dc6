#pragma once
// IPopulationSource: where Polygon gets its census figures (P1 totals, P4/P2
// records, the blocks inside). The census work installs one program-wide
// source at start-up; until then every polygon reports "no blocks".
//
// A source answers std::nullopt when the census blocks inside the outline
// cannot be determined (no block inside, block data missing). For a census
// choice that has no such table it answers a value: 0 for P1, an empty list
// for P4/P2.

#include <QString>

#include <cstdint>
#include <memory>
#include <optional>
#include <vector>

#include "app/core/CensusTypes.h"

class Polygon;
class RasterGrid;

class IPopulationSource {
public:
    virtual ~IPopulationSource() = default;

    // Blocks whose point lies inside the polygon, ascending RecNo.
    virtual std::optional<std::vector<CensusBlock_Type>> CensusBlocks(const Polygon& poly) = 0;
    // Total census (P1) population of the blocks inside.
    virtual std::optional<std::int32_t> P1Total(const Polygon& poly) = 0;
    // One P4 record per block inside (2000: P4; 2010: P2 or P4 per the
    // "18 and older" setting).
    virtual std::optional<std::vector<P4_Type>> P4Data(const Polygon& poly) = 0;
    // 2010 all-ages records; an empty list for another census.
    virtual std::optional<std::vector<P4_Type>> P2Data(const Polygon& poly) = 0;

    // The population spread grid of the census in use (each census point's
    // count in its cell); nullptr when there is none.
    virtual const RasterGrid* SpreadGrid() { return nullptr; }
    // The census caption of a field code ("NHLA" -> "Asian, not Hispanic or
    // Latino").
    virtual QString FieldCaption(const QString& code) { (void)code; return QStringLiteral("not available"); }
    // What the census data in use is ("Data from the 2020 US Census
    // Redistricting Files"); captions take their year from it.
    virtual QString DataTitle() { return QStringLiteral("not available"); }
};

// The census year a data title names ("Data from the 2020 US Census
// Redistricting Files" gives "2020"); `fallback` when it names none. The
// 2010-layout set ships with 2020 counts, so a choice or a key shows the
// year of its data, not of its layout.
inline QString CensusYearOf(const QString& dataTitle, const QString& fallback)
{
    static const QString kFrom = QStringLiteral("Data from the ");
    if (dataTitle.startsWith(kFrom) && dataTitle.size() >= kFrom.size() + 5 &&
        dataTitle.at(kFrom.size() + 4) == QLatin1Char(' ')) {
        const QString year = dataTitle.mid(kFrom.size(), 4);
        bool ok = false;
        const int y = year.toInt(&ok);
        if (ok && y >= 1900 && y <= 2100)
            return year;
    }
    return fallback;
}

// The census data set in use: 2 the 2010-layout set (2010 or 2020 counts),
// any other value the 2000 set. Set when the census settings are read.
extern std::int32_t gCurrentCensus;
// True while the index of the census set in use has been accepted.
extern bool gCensusAvailable;

// The program-wide source (nullptr: none installed). Set once by start-up;
// tests set and clear it.
void SetPopulationSource(std::shared_ptr<IPopulationSource> source);
std::shared_ptr<IPopulationSource> PopulationSource();

// P1Total's answer when the blocks inside cannot be determined.
inline constexpr std::int32_t kNoCensusBlocks = -1;

// A sum of population figures in which "no blocks" (-1, or any negative
// value) counts as 0 instead of taking one person off the total.
struct PopulationSum {
    std::int64_t total = 0;   // people, negatives left out
    int unknownCount = 0;     // how many figures were "no blocks"

    void Add(std::int64_t figure)
    {
        if (figure < 0)
            ++unknownCount;
        else
            total += figure;
    }
};

// Sum of P1 figures (e.g. P1Total of several polygons) that leaves out the
// negative "no blocks" answers.
template <typename Range>
PopulationSum SumPopulation(const Range& figures)
{
    PopulationSum s;
    for (const auto& f : figures)
        s.Add(static_cast<std::int64_t>(f));
    return s;
}
