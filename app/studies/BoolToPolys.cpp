#include "app/studies/BoolToPolys.h"

#include "app/core/Polygon.h"
#include "platform/tools/GeoCalc.h"

#include <array>
#include <stdexcept>

std::vector<std::int16_t> StudyGrid::Marks() const
{
    std::vector<std::int16_t> m(cells.size());
    for (std::size_t k = 0; k < cells.size(); ++k)
        m[k] = cells[k] > -1.0f ? std::int16_t{-1} : std::int16_t{0};
    return m;
}

double CellArea_km2(double lat_deg, double cell_deg, const GeoCalc& geo)
{
    // The cell as the outline of its four corners, on the earth of the
    // study's points, as every area is measured.
    const double s = lat_deg - cell_deg / 2, n = lat_deg + cell_deg / 2;
    return GeoCalc::OutlineArea_km2({{s, 0.0}, {s, cell_deg}, {n, cell_deg}, {n, 0.0}}, geo.SphericalEarth());
}

namespace {

// Moves counter-clockwise from east: i+, i+j+, j+, i-j+, i-, i-j-, j-, i+j-.
constexpr std::array<int, 8> kDi{1, 1, 0, -1, -1, -1, 0, 1};
constexpr std::array<int, 8> kDj{0, 1, 1, 1, 0, -1, -1, -1};
constexpr int kWest = 4;
// The largest outline a Polygon holds.
constexpr std::size_t kMaxOutline = 32767;
// Unmarked cells laid round the grid: the walk runs one cell outside a region
// and probes one further.
constexpr int kPad = 2;

struct Padded {
    int w = 0, h = 0;
    std::vector<std::int32_t> label;   // region number + 1, 0 unmarked

    bool Marked(int pi, int pj) const
    {
        if (pi < 0 || pj < 0 || pi >= w || pj >= h)
            return false;
        return label[static_cast<std::size_t>(pj) * static_cast<std::size_t>(w) + static_cast<std::size_t>(pi)] != 0;
    }
    std::int32_t Label(int pi, int pj) const
    {
        return label[static_cast<std::size_t>(pj) * static_cast<std::size_t>(w) + static_cast<std::size_t>(pi)];
    }
};

// Labels the 4-connected regions, numbering them in the order of their first
// cells; gathers each region's cells, population and area.
Padded Label(const StudyGrid& grid, double southLat, double cell_deg, const GeoCalc& geo,
             std::vector<TracedRegion>& regions)
{
    Padded p;
    p.w = grid.nx + 1 + 2 * kPad;
    p.h = grid.ny + 1 + 2 * kPad;
    p.label.assign(static_cast<std::size_t>(p.w) * static_cast<std::size_t>(p.h), 0);
    std::vector<double> rowArea(static_cast<std::size_t>(grid.ny + 1));
    for (int j = 0; j <= grid.ny; ++j)
        rowArea[static_cast<std::size_t>(j)] = CellArea_km2(southLat + (j - 1) * cell_deg, cell_deg, geo);

    std::vector<std::pair<int, int>> stack;
    for (int j = 0; j <= grid.ny; ++j) {
        for (int i = 0; i <= grid.nx; ++i) {
            if (!grid.Marked(i, j) || p.Label(i + kPad, j + kPad) != 0)
                continue;
            regions.emplace_back();
            TracedRegion& r = regions.back();
            const auto id = static_cast<std::int32_t>(regions.size());
            stack.assign(1, {i, j});
            p.label[static_cast<std::size_t>(j + kPad) * static_cast<std::size_t>(p.w) + static_cast<std::size_t>(i + kPad)] = id;
            while (!stack.empty()) {
                const auto [ci, cj] = stack.back();
                stack.pop_back();
                ++r.cellCount;
                const float v = grid.at(ci, cj);
                if (v > 0)
                    r.population += v;
                r.area_km2 += rowArea[static_cast<std::size_t>(cj)];
                constexpr std::array<int, 4> di{1, -1, 0, 0}, dj{0, 0, 1, -1};
                for (int k = 0; k < 4; ++k) {
                    const int ni = ci + di[static_cast<std::size_t>(k)], nj = cj + dj[static_cast<std::size_t>(k)];
                    if (ni < 0 || nj < 0 || ni > grid.nx || nj > grid.ny || !grid.Marked(ni, nj))
                        continue;
                    auto& l = p.label[static_cast<std::size_t>(nj + kPad) * static_cast<std::size_t>(p.w) +
                                      static_cast<std::size_t>(ni + kPad)];
                    if (l == 0) {
                        l = id;
                        stack.emplace_back(ni, nj);
                    }
                }
            }
        }
    }
    return p;
}

// The cells of the outline that starts at the unmarked (si, sj), whose east
// neighbour is the region's first cell. The walk stops when it is back at
// the start about to repeat its first move, so a start cell that touches the
// region from two sides does not cut the outline short.
std::vector<std::pair<int, int>> Walk(const Padded& p, int si, int sj)
{
    std::vector<std::pair<int, int>> cells{{si, sj}};
    int ci = si, cj = sj, key = kWest;
    int firstMove = -1;
    const std::size_t limit = 8 * static_cast<std::size_t>(p.w) * static_cast<std::size_t>(p.h) + 8;
    for (std::size_t step = 0; step < limit; ++step) {
        int move = -1;
        for (int k = 0; k < 8; ++k) {
            const int d = ((key + 3 - k) % 8 + 8) % 8;
            if (!p.Marked(ci + kDi[static_cast<std::size_t>(d)], cj + kDj[static_cast<std::size_t>(d)])) {
                move = d;
                break;
            }
        }
        if (move < 0)
            break;   // enclosed on all sides: nothing to walk
        if (ci == si && cj == sj) {
            if (firstMove < 0)
                firstMove = move;
            else if (move == firstMove)
                break;
        }
        ci += kDi[static_cast<std::size_t>(move)];
        cj += kDj[static_cast<std::size_t>(move)];
        key = move;
        if (ci < 0 || cj < 0 || ci >= p.w || cj >= p.h)
            throw std::runtime_error("outline left the grid");
        cells.emplace_back(ci, cj);
    }
    return cells;
}

// Drops the middle points of straight runs, for outlines too long to hold.
std::vector<std::pair<int, int>> Thin(const std::vector<std::pair<int, int>>& c)
{
    if (c.size() < 3)
        return c;
    std::vector<std::pair<int, int>> out{c.front()};
    for (std::size_t k = 1; k + 1 < c.size(); ++k) {
        const int ax = c[k].first - out.back().first, ay = c[k].second - out.back().second;
        const int bx = c[k + 1].first - c[k].first, by = c[k + 1].second - c[k].second;
        if (ax * by - ay * bx != 0 || ax * bx + ay * by < 0)
            out.push_back(c[k]);
    }
    out.push_back(c.back());
    return out;
}

// The unmarked cells of the padded grid in 8-connected pieces: 0 for the
// piece that holds the padding (the outside), 1, 2, ... for the others in the
// order of their first cells row by row.
std::vector<std::int32_t> Background(const Padded& p, std::int32_t& count)
{
    std::vector<std::int32_t> piece(p.label.size(), -1);
    count = 0;
    std::vector<std::pair<int, int>> stack;
    for (int pj = 0; pj < p.h; ++pj) {
        for (int pi = 0; pi < p.w; ++pi) {
            const std::size_t k = static_cast<std::size_t>(pj) * static_cast<std::size_t>(p.w) + static_cast<std::size_t>(pi);
            if (p.Marked(pi, pj) || piece[k] >= 0)
                continue;
            // The first unmarked cell is the padding's corner.
            const std::int32_t id = pi == 0 && pj == 0 ? 0 : ++count;
            piece[k] = id;
            stack.assign(1, {pi, pj});
            while (!stack.empty()) {
                const auto [ci, cj] = stack.back();
                stack.pop_back();
                for (std::size_t d = 0; d < 8; ++d) {
                    const int ni = ci + kDi[d], nj = cj + kDj[d];
                    if (ni < 0 || nj < 0 || ni >= p.w || nj >= p.h || p.Marked(ni, nj))
                        continue;
                    auto& q = piece[static_cast<std::size_t>(nj) * static_cast<std::size_t>(p.w) + static_cast<std::size_t>(ni)];
                    if (q < 0) {
                        q = id;
                        stack.emplace_back(ni, nj);
                    }
                }
            }
        }
    }
    return piece;
}

}  // namespace

std::vector<TracedRegion> TraceRegions(const StudyGrid& grid, double southLat, double westLon, double cell_deg,
                                       const GeoCalc& geo)
{
    std::vector<TracedRegion> regions;
    if (grid.nx < 0 || grid.ny < 0 || grid.cells.size() != grid.Index(grid.nx, grid.ny) + 1)
        return regions;
    const Padded p = Label(grid, southLat, cell_deg, geo, regions);
    const double dy = cell_deg * geo.KmPerDegLat(southLat);
    const double dx = cell_deg * geo.KmPerDegLon(southLat);

    const auto ring = [&](const std::vector<std::pair<int, int>>& walked) {
        std::vector<std::pair<int, int>> cells = walked;
        if (cells.size() > kMaxOutline)
            cells = Thin(cells);
        if (cells.size() > kMaxOutline)
            throw std::runtime_error("interference outline too long for one polygon");
        auto poly = std::make_shared<Polygon>();
        poly->Clear();
        poly->SetZeroLat(southLat);
        poly->SetZeroLon(westLon);
        for (const auto& [ci, cj] : cells) {
            const int i = ci - kPad, j = cj - kPad;
            poly->AddPoint(static_cast<float>(-(i - 1) * dx), static_cast<float>((j - 1) * dy));
        }
        return poly;
    };

    // The first cell of each region in row order has an unmarked west
    // neighbour: the outline starts there.
    std::vector<bool> done(regions.size(), false);
    for (int pj = 0; pj < p.h; ++pj) {
        for (int pi = 1; pi < p.w; ++pi) {
            const std::int32_t id = p.Label(pi, pj);
            if (id == 0 || done[static_cast<std::size_t>(id - 1)] || p.Marked(pi - 1, pj))
                continue;
            done[static_cast<std::size_t>(id - 1)] = true;
            regions[static_cast<std::size_t>(id - 1)].polygon = ring(Walk(p, pi - 1, pj));
        }
    }

    // A hole's first cell in row order has the region that closes it in
    // below it (the cells beside and below it are marked, or they would
    // belong to the hole); its ring starts there heading west, the region on
    // its left, as the outer walk keeps it.
    std::int32_t pieces = 0;
    const std::vector<std::int32_t> piece = Background(p, pieces);
    std::vector<bool> holeDone(static_cast<std::size_t>(pieces) + 1, false);
    holeDone[0] = true;
    for (int pj = 1; pj < p.h; ++pj) {
        for (int pi = 0; pi < p.w; ++pi) {
            const std::int32_t h = piece[static_cast<std::size_t>(pj) * static_cast<std::size_t>(p.w) + static_cast<std::size_t>(pi)];
            if (h < 0 || holeDone[static_cast<std::size_t>(h)])
                continue;
            holeDone[static_cast<std::size_t>(h)] = true;
            const std::int32_t id = p.Label(pi, pj - 1);
            if (id == 0)
                continue;
            std::vector<std::pair<int, int>> walked = Walk(p, pi, pj);
            // A single enclosed cell bounds no area.
            if (walked.size() < 3)
                continue;
            regions[static_cast<std::size_t>(id - 1)].holes.push_back(ring(walked));
        }
    }
    return regions;
}

std::vector<std::shared_ptr<Polygon>> BoolToPolys(const StudyGrid& grid, double southLat, double westLon,
                                                  double cell_deg, const GeoCalc& geo)
{
    std::vector<std::shared_ptr<Polygon>> out;
    for (auto& r : TraceRegions(grid, southLat, westLon, cell_deg, geo))
        out.push_back(std::move(r.polygon));
    return out;
}
