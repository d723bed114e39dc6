/*
 * Turns grids of received levels into coloured line segments, hatch marks, CSV text and contour
 * distances, and rates interference against a carrier. Levels are converted to field strength by
 * LevelToDbu before they are compared or classified, and where a no-value cell must still compete,
 * Usable first makes it a very weak level. The line makers differ in the box they scan and the
 * colour function they supply, while TraceSegments walks the cells and joins the runs for them.
 * The hatch, CSV and first-crossing code run their own loops. The tracers work from the key passed
 * in and do not read Key() or IntKey() themselves.
 */
#include "app/coverage/modPropagation.h"

#include "app/core/ValueRange.h"
#include "platform/itm/itm.h"
#include "platform/tools/GeoCalc.h"

#include <algorithm>
#include <utility>
#include <cmath>
#include <limits>

namespace modPropagation {

namespace {

// The frequency of a level the Longley-Rice model gave: one outside the
// model's range gave no level, so it is refused, never held to a bound.
double ModelFrequency(double f_MHz)
{
    // Throws std::out_of_range before the logarithm is taken, so a bad frequency surfaces at the
    // first cell converted; a grid without cells never gets that far.
    valuerange::Require(itm::kFrequency_MHz, f_MHz, QStringLiteral("The frequency (MHz)"));
    return f_MHz;
}

// Cells from first to last at the bin, both included (index-stepped).
int CellCount(double first, double last, double bin)
{
    // Written as a negated comparison so that a NaN bin also gives no cells. Callers rely on the
    // 0: their loops then do nothing.
    if (!(bin > 0) || last < first)
        return 0;
    // The small addition absorbs division error. A span of 0.3 at a bin of 0.1 may divide to
    // 2.9999999996, which floor alone would cut to 2 and so lose the last cell; with it the count
    // is 3 + 1 = 4.
    return static_cast<int>(std::floor((last - first) / bin + 1e-6)) + 1;
}

}  // namespace

// At 100 MHz the frequency term is 40, so -80 dB(mW) becomes -80 + 40 + 75.1 = 35.1 dB(uV/m).
// DbuToLevel is the exact inverse, so the constant must stay the same in both.
double LevelToDbu(double level_dBm, double f_MHz) { return level_dBm + 20.0 * std::log10(ModelFrequency(f_MHz)) + 75.1; }

double DbuToLevel(double field_dBu, double f_MHz) { return field_dBu - 20.0 * std::log10(ModelFrequency(f_MHz)) - 75.1; }

// 10 kW gives 116.92. An ERP of 0 gives minus infinity, not an error.
double FreeSpaceDbuAt1km(double erp_kW) { return 106.92 + 10.0 * std::log10(erp_kW); }

double ErpToEirp(double erp) { return erp * 1.64; }

// Built on the first call and kept until the program ends, so a reference taken from it stays
// valid. It is handed out writable, and a change is seen through each reference held.
CovKeyArrays& Key()
{
    static CovKeyArrays key;
    return key;
}

QString KeyUnitsText(int unitsCode) { return unitsCode == 0 ? QStringLiteral("dB(uV)") : QStringLiteral("dB(mW)"); }

// The band must be 0 to 6; it is used as an index without a check.
std::int16_t ShownLevel(const CovKeyArrays& key, int band)
{
    const auto k = static_cast<std::size_t>(band);
    return key.keyUnits == 0 ? key.gCovKeyLevels[k] : key.gKeyLevelsAsStored[k];
}

IntKeyValues& IntKey()
{
    static IntKeyValues key;
    return key;
}

// With the default rounding mode 2.5 becomes 2 and 3.5 becomes 4. The rounded level must fit 16
// bits.
std::int16_t KeyLevel(float level) { return static_cast<std::int16_t>(std::nearbyint(static_cast<double>(level))); }

// Searches from the weakest band upward and takes the first match. Both bounds are inclusive, so a
// shared bound goes to the weaker band: with L[1] = 70 and L[2] = 60, a field of exactly 70 is
// band 2 when that band is enabled. Reversing the loop would move such cells up a band.
std::optional<int> ClassifyLevel(const CovKeyArrays& key, double f)
{
    const auto& L = key.gCovKeyLevels;
    for (int k = 6; k >= 1; --k) {
        // An upper bound of 0 means a disabled band with a positive lower level matches nothing.
        // Its fields then fall through to nullopt and stay uncoloured; they are not passed to a
        // neighbouring band.
        const double upper = key.gCovKeyDisable[k] == 0 ? L[k - 1] : 0.0;
        if (L[k] <= f && f <= upper)
            return k;
    }
    if (f >= L[0])
        return 0;
    return std::nullopt;
}

// The replacement is low enough to lose against real levels: at 100 MHz it converts to -327.67 +
// 40 + 75.1 = -212.57 dB(uV/m). Code that must tell "no value" from "weak" has to test for a level
// above 327 before calling this.
double Usable(double level_dBm) { return level_dBm > 327 ? -327.67 : level_dBm; }

CellLayout LevelGrid::Cells() const
{
    // Taking the larger and smaller of each pair lets the borders come in either order. Rows are
    // counted from the north, so the last one may stop short of the south border: 41 to 40 at a
    // bin of 0.3 gives 4 rows, the last at 40.1.
    const Borders b = GetBorders();
    CellLayout c;
    c.bin = BinDegrees();
    c.north = std::max(b.North, b.South);
    c.west = std::min(b.West, b.East);
    c.rows = CellCount(std::min(b.North, b.South), c.north, c.bin);
    c.columns = CellCount(c.west, std::max(b.West, b.East), c.bin);
    return c;
}

// `bin` may be finer than the cells' own. The ends stay on the grid's first and last cells, and
// the number of steps between them is worked out again by CellCount at the new bin.
ScanBox SouthToNorthBox(const CellLayout& cells, double bin)
{
    ScanBox box;
    box.bin = bin;
    box.lonStart = cells.west;
    box.lonEnd = cells.East();
    box.latFirst = cells.South();
    box.latLast = cells.north;
    return box;
}

// Calls colourAt exactly once for each cell, column by column from the west. MakeIntLines adds up
// population inside its colour function, so a second call for a cell would count its people twice.
// With a bin of 0.1, cells from 40.0 coloured A, A, none, B give the segments A 40.0 to 40.2 and B
// 40.3 to 40.4.
std::vector<PropLine_Type> TraceSegments(const ScanBox& box, const ColourAt& colourAt, bool newScanAfterGap,
                                         const std::function<void(int, int)>& progress)
{
    std::vector<PropLine_Type> lines;
    const double b = box.bin;
    const int columns = CellCount(box.lonStart, box.lonEnd, b);
    // A box may run south to north (latFirst < latLast) or north to south.
    const double step = box.latLast >= box.latFirst ? b : -b;
    const int cells = CellCount(std::min(box.latFirst, box.latLast), std::max(box.latFirst, box.latLast), b);
    for (int c = 0; c < columns; ++c) {
        const double lon = box.lonStart + c * b;
        bool pending = true;
        bool isOpen = false;
        std::int32_t openColour = 0;
        // Works on the last element of `lines`, so it may be called only while a segment is open
        // and before the next one is pushed.
        auto close = [&](double lat) {
            lines.back().EndLat = lat;
            lines.back().EndLon = lon;
            isOpen = false;
        };
        for (int r = 0; r < cells; ++r) {
            const double lat = box.latFirst + r * step;
            const std::optional<std::int32_t> colour = colourAt(lat, lon);
            if (!colour) {
                if (isOpen) {
                    // Ends at the first uncoloured cell, not at the last coloured one, so a run of
                    // a single cell still has the length of one bin.
                    close(lat);
                    if (newScanAfterGap)
                        pending = true;
                }
                continue;
            }
            if (isOpen && openColour == *colour)
                continue;
            // The old run ends where the new one starts, which leaves no gap between two colours.
            // This must come before the push below, or the new segment would be closed instead.
            if (isOpen)
                close(lat);
            PropLine_Type seg;
            seg.Color = *colour;
            seg.StartLat = lat;
            seg.StartLon = lon;
            // The flag is cleared only when a segment is pushed, so uncoloured cells at the start
            // of a scan line do not use it up.
            seg.NewScan = pending;
            pending = false;
            lines.push_back(seg);
            isOpen = true;
            openColour = *colour;
        }
        // A run still open at the end of the line is closed one bin beyond the last cell, in the
        // direction of travel.
        if (isOpen)
            close(box.latFirst + cells * step);
        if (progress)
            progress(c + 1, columns);
    }
    return lines;
}

std::vector<PropLine_Type> MakeCovLines(const LevelGrid& grid, const CovKeyArrays& key, double keyFreq_MHz,
                                        const std::function<void(int, int)>& progress)
{
    const ScanBox box = SouthToNorthBox(grid.Cells(), grid.BinDegrees());
    return TraceSegments(
        box,
        [&](double lat, double lon) -> std::optional<std::int32_t> {
            const double f = LevelToDbu(Usable(grid.LevelAt(lat, lon)), keyFreq_MHz);
            if (const auto band = ClassifyLevel(key, f))
                return key.gCovKeyColors[*band];
            return std::nullopt;
        },
        false, progress);
}

// The member grids must be set and must outlive the call. For an empty list `binDeg` is left as it
// was.
std::vector<PropLine_Type> MakeCompositeCovLines(const std::vector<CompositeMember>& members, const CovKeyArrays& key,
                                                 double* binDeg)
{
    if (members.empty())
        return {};
    double bin = 90;
    // The union of the grids' own cells, stepped at the finest bin from its
    // south-west cell.
    double north = -90, south = 90, east = -180, west = 180;
    // Entry k belongs to members[k]; the colour function below relies on this shared order.
    std::vector<Borders> borders;
    for (const CompositeMember& m : members) {
        bin = std::min(bin, m.grid->BinDegrees());
        borders.push_back(m.grid->GetBorders());
        const CellLayout c = m.grid->Cells();
        north = std::max(north, c.north);
        south = std::min(south, c.South());
        east = std::max(east, c.East());
        west = std::min(west, c.west);
    }
    if (binDeg)
        *binDeg = bin;
    ScanBox box;
    box.bin = bin;
    box.lonStart = west;
    box.lonEnd = east;
    box.latFirst = south;
    box.latLast = north;
    return TraceSegments(box, [&](double lat, double lon) -> std::optional<std::int32_t> {
        // Stays empty when no grid contains the cell, which is then not coloured. A cell inside a
        // grid but without a value does take part, as a very weak field.
        std::optional<double> best;
        for (std::size_t k = 0; k < members.size(); ++k) {
            const Borders& b = borders[k];
            // A cell on a grid's border is not that grid's.
            if (!(b.South < lat && lat < b.North && b.West < lon && lon < b.East))
                continue;
            const double f = LevelToDbu(Usable(members[k].grid->LevelAt(lat, lon)), members[k].freq_MHz);
            if (!best || f > *best)
                best = f;
        }
        if (!best)
            return std::nullopt;
        if (const auto band = ClassifyLevel(key, *best))
            return key.gCovKeyColors[*band];
        return std::nullopt;
    });
}

namespace {

// The station with the strongest field (dBu, each at its own frequency) at a
// cell, the earlier one on a tie, and that field; members must not be empty.
// The running maximum starts from the first station's field, not from a
// number: a cell whose every field is weaker than any such number (a key that
// reaches below 0 dBu) still has its server.
template <typename Member>
std::pair<std::size_t, double> Strongest(const std::vector<Member>& members, double lat, double lon)
{
    std::size_t winner = 0;
    double best = 0;
    for (std::size_t k = 0; k < members.size(); ++k) {
        const double f = LevelToDbu(Usable(members[k].grid->LevelAt(lat, lon)), members[k].freq_MHz);
        // The first station is accepted whatever its field, and the strict comparison keeps the
        // earlier of two equals: fields of 48, 52.5 and 52.5 give winner 1.
        if (k == 0 || f > best) {
            best = f;
            winner = k;
        }
    }
    return {winner, best};
}

}  // namespace

// Each pass reads every station at every cell of its box, so the work grows with the square of the
// list's length. Passes step from their own grid's edges, so the cells of two overlapping boxes
// need not coincide.
std::vector<PropHatch_Type> MakeCompositeCovHatch(const std::vector<CompositeMember>& members, const CovKeyArrays& key,
                                                  double* binDeg,
                                                  const std::function<void(int, int, int)>& progress)
{
    double bin = 90;
    for (const CompositeMember& m : members)
        bin = std::min(bin, m.grid->BinDegrees());
    if (binDeg)
        *binDeg = members.empty() ? 0 : bin;
    std::vector<PropHatch_Type> out;
    for (std::size_t i = 0; i < members.size(); ++i) {
        const ScanBox box = SouthToNorthBox(members[i].grid->Cells(), bin);
        const int columns = CellCount(box.lonStart, box.lonEnd, bin);
        const int cells = CellCount(box.latFirst, box.latLast, bin);
        // Reported once with 0 done before the first column, so a pass is announced even when its
        // box has no columns.
        if (progress)
            progress(static_cast<int>(i) + 1, 0, columns);
        for (int c = 0; c < columns; ++c) {
            const double lon = box.lonStart + c * bin;
            for (int r = 0; r < cells; ++r) {
                const double lat = box.latLast - r * bin;
                const auto [winner, best] = Strongest(members, lat, lon);
                // The cell is left to the pass of the station that wins it; without this test
                // overlapping boxes would be marked repeatedly.
                if (winner != i)
                    continue;
                if (const auto band = ClassifyLevel(key, best))
                    out.push_back({key.gCovKeyColors[*band], lat, lon, 2, 1});
            }
            if (progress)
                progress(static_cast<int>(i) + 1, c + 1, columns);
        }
    }
    return out;
}

namespace {

// Swapping the ends is enough to turn the scan round: TraceSegments takes its direction from their
// order. A run then ends one bin south of its last cell.
ScanBox NorthToSouthBox(const CellLayout& cells, double bin)
{
    ScanBox box = SouthToNorthBox(cells, bin);
    std::swap(box.latFirst, box.latLast);
    return box;
}

}  // namespace

std::vector<PropLine_Type> MakeBstLines(const LevelGrid& grid, double freq_MHz, double threshold_dBu,
                                        std::int32_t colour)
{
    return TraceSegments(NorthToSouthBox(grid.Cells(), grid.BinDegrees()),
                         [&](double lat, double lon) -> std::optional<std::int32_t> {
                             // A field equal to the threshold is drawn.
                             if (LevelToDbu(Usable(grid.LevelAt(lat, lon)), freq_MHz) >= threshold_dBu)
                                 return colour;
                             return std::nullopt;
                         });
}

std::vector<PropLine_Type> MakeCompositeBstLines(const std::vector<BstMember>& members, double threshold_dBu,
                                                 double* binDeg)
{
    double bin = 90;
    for (const BstMember& m : members)
        bin = std::min(bin, m.grid->BinDegrees());
    if (binDeg)
        *binDeg = bin;
    std::vector<PropLine_Type> out;
    for (std::size_t i = 0; i < members.size(); ++i) {
        auto lines = TraceSegments(NorthToSouthBox(members[i].grid->Cells(), bin),
                                   [&](double lat, double lon) -> std::optional<std::int32_t> {
                                       const auto [winner, best] = Strongest(members, lat, lon);
                                       // A cell won by another station is a gap in this pass, so
                                       // it breaks the run just as a cell below the threshold
                                       // does.
                                       if (winner == i && best >= threshold_dBu)
                                           return members[i].colour;
                                       return std::nullopt;
                                   });
        out.insert(out.end(), lines.begin(), lines.end());
    }
    return out;
}

namespace {

// A fixed-decimals number without a leading zero before the point ("-.5000000",
// ".50"), right-aligned to the width.
QByteArray Fixed(double v, int decimals, int width)
{
    QByteArray t = QByteArray::number(v, 'f', decimals);
    // Only a lone zero before the point is dropped: "0.50" becomes ".50" and "-0.50" becomes
    // "-.50", while "10.50" is untouched. Text longer than the width is not cut by the
    // justification below.
    if (t.startsWith("0."))
        t.remove(0, 1);
    else if (t.startsWith("-0."))
        t.remove(1, 1);
    return t.rightJustified(width, ' ');
}

}  // namespace

QByteArray CoverageCsv(const LevelGrid& grid, double freq_MHz)
{
    QByteArray out;
    // One line a cell of the grid's own, by its counts from its own edges.
    const CellLayout g = grid.Cells();
    for (int c = 0; c < g.columns; ++c) {
        const double lon = g.west + c * g.bin;
        for (int r = 0; r < g.rows; ++r) {
            // Row 0 is the southernmost, yet its latitude is counted down from the north edge, the
            // one the cells are laid out from. With 3 rows, a north of 41 and a bin of 0.5, the
            // rows come out as 40, 40.5 and 41.
            const double lat = g.north - (g.rows - 1 - r) * g.bin;
            const double v = grid.LevelAt(lat, lon);
            out += Fixed(lon, 7, 12) + ',' + Fixed(lat, 7, 12) + ',';
            // The raw level is tested, without Usable, so that a missing value becomes ten blanks
            // and the columns keep their width.
            out += v > 327 ? QByteArray(10, ' ') : Fixed(LevelToDbu(v, freq_MHz), 2, 10);
            if (r == 0)
                out += ",K";
            out += "\r\n";
        }
    }
    return out;
}

std::array<float, 360> FirstCrossing(const LevelGrid& grid, double siteLat, double siteLon, double level_dBu,
                                     double freq_MHz)
{
    std::array<float, 360> dist{};
    const Borders b = grid.GetBorders();
    const GeoCalc& geo = GeoCalc::Instance();
    const double step = geo.KmPerDegreeLat(siteLat) * grid.BinDegrees() * 0.33;   // km: a third of a cell
    const double south = std::min(b.South, b.North), north = std::max(b.South, b.North);
    const double west = std::min(b.West, b.East), east = std::max(b.West, b.East);
    for (int a = 0; a < 360; ++a) {
        double d = 0;
        // The site itself is not tested; the first point is one step out. The walk ends at the
        // latest when it leaves the borders, where 328 stands for "no value", so the step must be
        // above 0. Multiplying k by the step avoids adding up rounding errors.
        for (int k = 1;; ++k) {
            d = k * step;
            double lat = 0, lon = 0;
            geo.DestinationPoint(siteLat, siteLon, lat, lon, d, a);
            const bool inside = lat > south && lat < north && lon > west && lon < east;
            const double g = inside ? grid.LevelAt(lat, lon) : 328.0;
            // A field equal to the level also stops the walk. The field is rounded to float first
            // because the contour's level comes in as a float. The test for no value stands first,
            // so 328 is never converted as if it were a level.
            if (g > 327 || !(static_cast<float>(LevelToDbu(g, freq_MHz)) > level_dBu)) {
                // Without a value the distance goes back to the last point that had one. With
                // steps of 0.5 km, stopping at the fourth gives 2.0 km for a crossing but 1.5 km
                // for the end of the grid; no value at the first step gives 0.
                if (g > 327)
                    d -= step;
                break;
            }
        }
        dist[static_cast<std::size_t>(a)] = static_cast<float>(d);
    }
    return dist;
}

FMContourInfo FirstCrossingContour(const LevelGrid& grid, const QString& stationId, double siteLat, double siteLon,
                                   float level_dBu, double freq_MHz, std::int32_t colour)
{
    FMContourInfo r;
    r.ID = MakeContourID(QStringLiteral("*") + stationId.trimmed(), kUserContourKey);
    r.Site = GeoPlace::Nad83(siteLat, siteLon);
    r.ant = QStringLiteral("User");
    r.Adjacency = QStringLiteral("User");
    r.StnClass = QStringLiteral("First Crossing");
    r.dBu = level_dBu;
    // Must equal the length of the array FirstCrossing returns, one distance for each whole
    // degree.
    r.numRads = 360;
    r.Color = colour;
    r.Visible = ContourVisible::kFixedShown;
    r.Station_Rule = -1;
    r.Dist_to_Cont = FirstCrossing(grid, siteLat, siteLon, level_dBu, freq_MHz);
    return r;
}

ChannelRelation RelationOf(double df_MHz)
{
    // The sign is dropped, so a station above or below the carrier rates alike. Narrowing to float
    // removes the tail a subtraction leaves, so a difference meant as 0.35 still meets the
    // inclusive bound. Thus 0.2 MHz is first, 0.4 second and 0.6 third adjacent, and 0.8 does not
    // interfere.
    const float df = static_cast<float>(std::abs(df_MHz));
    if (df < 0.15f)
        return ChannelRelation::CoChannel;
    if (df <= 0.35f)
        return ChannelRelation::FirstAdjacent;
    if (df <= 0.55f)
        return ChannelRelation::SecondAdjacent;
    if (df <= 0.75f)
        return ChannelRelation::ThirdAdjacent;
    return ChannelRelation::NotInterfering;
}

// Powers are added, not decibels: two levels of 30 give about 33. The empty list is answered
// separately because the logarithm of a zero sum would be minus infinity.
double PowerSum(const std::vector<double>& levels_dB)
{
    if (levels_dB.empty())
        return -999;
    double sum = 0;
    for (double x : levels_dB)
        sum += std::pow(10.0, x / 10.0);
    return 10.0 * std::log10(sum);
}

// With the ratios -20 and -12, a carrier 15 dB above the interference fails the first test (-5),
// passes the second (3) and is Moderate. Margins of exactly 20 and 12 fall to the worse class.
// coMod must be below coSev for Moderate to occur at all.
IntClass ClassifyInterference(double carrier, double interference, double coMod, double coSev)
{
    if (carrier - interference + coMod > 0)
        return IntClass::None;
    if (carrier - interference + coSev > 0)
        return IntClass::Moderate;
    return IntClass::Severe;
}

double CellPopulation(double count, double studyBin_deg, double popCell_deg)
{
    if (!(count > 0) || !(popCell_deg > 0))
        return 0;
    // The share is one of width and is squared for area: a study cell half as wide as the
    // population cell gets a quarter, so 200 people become 50.
    const double share = studyBin_deg / popCell_deg;
    return count * share * share;
}

IntResult MakeIntLines(const IntStation& carrier, const std::vector<IntStation>& others, const IntSettings& s,
                       const PopulationAt& population, double popCell_deg)
{
    IntResult result;
    double bin = carrier.grid->BinDegrees();
    for (const IntStation& o : others)
        bin = std::min(bin, o.grid->BinDegrees());
    const CellLayout cc = carrier.grid->Cells();
    // North to south within each column over the carrier's own cells, the
    // easternmost column and the southernmost row left out (they are its edges).
    ScanBox box;
    box.bin = bin;
    box.lonStart = cc.west;
    // The step taken off is the study's bin, which may be finer than the carrier's. A carrier grid
    // with one column leaves an end west of the start, and nothing is traced.
    box.lonEnd = cc.East() - bin;
    box.latFirst = cc.north;
    box.latLast = cc.South() + bin;

    result.lines = TraceSegments(
        box,
        [&](double lat, double lon) -> std::optional<std::int32_t> {
            // Read without Usable: a missing carrier value means unserved, and must not be rated
            // as a weak signal.
            const double raw = carrier.grid->LevelAt(lat, lon);
            if (raw > 327)
                return std::nullopt;   // no carrier value: not served
            const double C = LevelToDbu(raw, carrier.freq_MHz);
            if (!(C > s.minCarrier_dBu))
                return std::nullopt;
            std::vector<double> reduced;
            for (const IntStation& o : others) {
                const ChannelRelation rel = RelationOf(o.freq_MHz - carrier.freq_MHz);
                if (rel == ChannelRelation::NotInterfering)
                    continue;
                const double iso = rel == ChannelRelation::CoChannel ? 0.0
                                   : rel == ChannelRelation::FirstAdjacent ? s.isolation[0]
                                   : rel == ChannelRelation::SecondAdjacent ? s.isolation[1]
                                                                            : s.isolation[2];
                // An interferer without a value still joins the sum, as a negligible power. A
                // first adjacent station at 50 dB(uV/m) counts as 50 - 6 = 44 with the default
                // isolation.
                reduced.push_back(LevelToDbu(Usable(o.grid->LevelAt(lat, lon)), o.freq_MHz) - iso);
            }
            // With no interferer left this is -999, so the margin is huge and the cell rates None
            // under ordinary ratios.
            const double I = PowerSum(reduced);
            double pop = 0;
            // People are counted only for cells that passed the carrier tests above, so the three
            // totals cover the served cells and not the whole grid.
            if (population)
                pop = CellPopulation(population(lat, lon).value_or(0), bin, popCell_deg);
            switch (ClassifyInterference(C, I, s.coMod, s.coSev)) {
            case IntClass::None:
                result.popNone += pop;
                return s.noneColor;
            case IntClass::Moderate:
                result.popModerate += pop;
                return s.moderateColor;
            case IntClass::Severe:
                break;
            }
            result.popSevere += pop;
            return s.severeColor;
        },
        true);
    return result;
}

}  // namespace modPropagation
