// A census built in code for the population reports: blocks at points with
// their P4 counts, a spread grid of people at points, plain captions.
#pragma once

#include "app/core/IPopulationSource.h"
#include "app/core/Polygon.h"
#include "platform/geodata/RasterGrid.h"

#include <cmath>
#include <map>

namespace fakecensus {

// People at points, each counted in the 0.01-degree cell that holds it.
class PointGrid final : public RasterGrid {
public:
    struct Person {
        double lat, lon, count;
    };
    // Tests fill this list directly, and ValueAt reads it anew on each call.
    std::vector<Person> people;
    bool Open(const std::filesystem::path&, const std::filesystem::path&) override { return true; }
    bool IsOpen() const override { return true; }
    std::optional<double> ValueAt(double lat, double lon) const override
    {
        // Two points share a cell when both floors agree: latitudes 40.013 and 40.018 both give
        // 4001. Floor, unlike truncation, also keeps cells apart on either side of zero. People in
        // the same cell add up, and an empty cell gives 0, not a missing value.
        double v = 0;
        for (const Person& p : people)
            if (std::floor(p.lat / kCell) == std::floor(lat / kCell) &&
                std::floor(p.lon / kCell) == std::floor(lon / kCell))
                v += p.count;
        return v;
    }
    double CellSize_deg() const override { return kCell; }
    // The bounds are fixed and do not follow the people, and ValueAt does not check them.
    GeoBounds Bounds() const override { return {30, -90, 50, -60}; }
    static constexpr double kCell = 0.01;
};

class BlockCensus final : public IPopulationSource {
public:
    struct Block {
        double lat, lon;
        P4_Type counts;
    };
    std::vector<Block> blocks;
    PointGrid grid;
    bool withGrid = true;
    bool withP4 = true;   // false: a census without the P4 table
    std::map<QString, QString> captions;

    std::optional<std::vector<CensusBlock_Type>> CensusBlocks(const Polygon& poly) override
    {
        std::vector<CensusBlock_Type> all;
        for (std::size_t i = 0; i < blocks.size(); ++i) {
            CensusBlock_Type b{};
            // The record number is the block's position plus 1. P1Total and P4Data subtract 1
            // again to find the block's counts, so blocks must not be reordered in between.
            b.RecNo = static_cast<std::int32_t>(i + 1);
            b.Lat = blocks[i].lat;
            b.Lon = blocks[i].lon;
            all.push_back(b);
        }
        auto inside = poly.BlocksInside(all);
        if (inside.empty())
            return std::nullopt;
        return inside;
    }
    std::optional<std::int32_t> P1Total(const Polygon& poly) override
    {
        const auto in = CensusBlocks(poly);
        if (!in)
            return std::nullopt;
        // The sum is kept in 32 bits because single counts are stored in 16.
        std::int32_t sum = 0;
        for (const auto& b : *in)
            sum += blocks[static_cast<std::size_t>(b.RecNo - 1)].counts.Counts[0];
        return sum;
    }
    std::optional<std::vector<P4_Type>> P4Data(const Polygon& poly) override
    {
        // A missing table is an empty list, while an area without blocks is no value, so a caller
        // can tell the two apart.
        if (!withP4)
            return std::vector<P4_Type>{};
        const auto in = CensusBlocks(poly);
        if (!in)
            return std::nullopt;
        std::vector<P4_Type> out;
        for (const auto& b : *in)
            out.push_back(blocks[static_cast<std::size_t>(b.RecNo - 1)].counts);
        return out;
    }
    std::optional<std::vector<P4_Type>> P2Data(const Polygon&) override { return std::nullopt; }
    // The grid belongs to the census, so the pointer is valid only as long as this object lives.
    const RasterGrid* SpreadGrid() override { return withGrid ? &grid : nullptr; }
    QString FieldCaption(const QString& code) override
    {
        const auto it = captions.find(code);
        // A code without a caption is shown as the code itself.
        return it == captions.end() ? code : it->second;
    }
    QString DataTitle() override { return QStringLiteral("Data from the 2020 US Census Redistricting Files"); }
};

// Counts by category index.
inline P4_Type Counts(std::initializer_list<std::pair<int, int>> values)
{
    P4_Type r;
    // Each pair is a category index and its count. A count must fit in 16 bits, at most 32767, and
    // a repeated index keeps the last value.
    for (const auto& [i, v] : values)
        r.Counts[static_cast<std::size_t>(i)] = static_cast<std::int16_t>(v);
    return r;
}

// The point `km` north of (lat, lon) on the sphere of the program's geometry.
inline double NorthOf(double lat, double km) { return lat + km / 111.195; }

}  // namespace fakecensus
