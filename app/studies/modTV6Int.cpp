/*
 * Predicts where an FM station interferes with TV channel 6 or with another FM station, and writes
 * out the result. A Prepare function checks the inputs, reads the terrain, builds both contours
 * and reduces the study to a box of cells in a StudyPlan, or returns nothing when there is no area
 * to study. RunStudyGrid then compares the two fields cell by cell, sharing marks and totals
 * through StudyProgress so that another thread can show or cancel the run. FinishStudy turns the
 * finished grid into outline files, the analysis file and a text report.
 */
#include "app/studies/modTV6Int.h"

#include "app/core/IPopulationSource.h"
#include "app/core/Polygon.h"
#include "app/draw/modPolygonExchange.h"
#include "app/terrain/modPropagation.h"
#include "platform/tools/ShownName.h"
#include "platform/tools/GeoCalc.h"

#include <QFile>
#include <QFileInfo>
#include <QLocale>
#include "platform/tools/FileTools.h"
#include <QTextStream>

#include <algorithm>
#include <cmath>
#include <random>

using qvxFCCCurves02::FCC_Curve;
using qvxFCCCurves02::Model;

namespace {

// Stands for "the curves give no field here". It lies far below the dBu limits the grid tests, so
// such a point drops out there without a test of its own.
constexpr float kNoValue = -9999.0f;
constexpr float kGradeB = 47.0f;    // 47 CFR 73.525(e): Grade B of channel 6
constexpr float kGradeA = 68.0f;
constexpr float kFieldCap = 90.0f;  // the ratio table ends at 90 dBu
constexpr int kChanLow = 201, kChanHigh = 220;   // 47 CFR 73.525 covers these

// Halves go to the even neighbour in the default rounding mode: 2.5 gives 2, 3.5 gives 4.
int RoundEven(double v) { return static_cast<int>(std::nearbyint(v)); }

// The remainder keeps the sign of d, so -30 stays -30 until 360 is added to give 330. The result
// is 0 to 359, fit to index the 360-entry tables.
int Wrap360(int d)
{
    d %= 360;
    return d < 0 ? d + 360 : d;
}

}  // namespace

// Field in dBu at a point, interpolated between the two whole-degree azimuths around its bearing.
// Power is looked up by the angle relative to the rotated antenna, terrain by the true azimuth, so
// the two tables take different indexes. Radial_HAT must be filled beforehand. Returns kNoValue
// when neither azimuth yields a field.
float StationFieldAt(const FMContourInfo& st, double lat, double lon, std::int16_t chan, FCC_Curve curve,
                     Model& model, const GeoCalc& geo)
{
    double dist = 0, bearing = 0;
    // The longitudes go in crossed: the station's latitude comes first, followed by the point's
    // longitude. The other RangeBearing calls here keep the same order, so change them together or
    // not at all.
    geo.RangeBearing(st.Site.Lat(), lon, lat, st.Site.Lon(), dist, bearing);
    const int az = Wrap360(RoundEven(bearing));
    const int rot = Wrap360(st.ant_rot);
    double relB = bearing - rot;
    if (relB < 0)
        relB += 360;
    // A hair short of the full circle becomes a hair below 0, in line with rel, which is 0 there.
    if (relB > 359.9999)
        relB -= 360;
    const int rel = Wrap360(az - rot);
    auto erpAt = [&](int r) {
        const float f = st.APat[static_cast<std::size_t>(r)];
        // The pattern is relative field and power goes with its square: 0.5 at 100 kW gives 25 kW.
        return f * f * st.mERP;
    };
    const float erp1 = erpAt(rel);
    float frac = static_cast<float>(relB - rel);
    // frac is the signed offset from the nearest whole degree. At bearing 359.7 with no rotation,
    // az and rel are 0 and frac starts as 359.7; the wrap makes it -0.3, so the second azimuth
    // becomes 359 instead of 1.
    if (frac > 1)
        frac -= 360;
    int az2 = az;
    float erp2 = erp1;
    // Within 0.001 degree of a whole azimuth no neighbour is taken, and az2 and erp2 stay equal to
    // the first pair.
    if (frac > 0.001f) {
        az2 = Wrap360(az + 1);
        erp2 = erpAt(Wrap360(rel + 1));
    } else if (frac < -0.001f) {
        az2 = Wrap360(az - 1);
        erp2 = erpAt(Wrap360(rel - 1));
    }
    // Despite its name Radial_HAT is used as a ground elevation: an antenna at 500 m AMSL over 320
    // m of terrain has 180 m above average terrain.
    const float haat1 = st.Ant_AMSL - st.Radial_HAT[static_cast<std::size_t>(az)];
    const float haat2 = st.Ant_AMSL - st.Radial_HAT[static_cast<std::size_t>(az2)];
    const float d = static_cast<float>(dist);
    const float f1 = static_cast<float>(model.GetdBu(erp1, haat1, chan, d, curve));
    // The curves are read a second time only when the neighbour differs.
    const float f2 = az2 == az && erp2 == erp1 ? f1 : static_cast<float>(model.GetdBu(erp2, haat2, chan, d, curve));
    // A missing value must not enter the blend, since -9999 would swamp it; a single usable
    // azimuth stands alone. With both, 60 and 62 dBu at frac 0.25 give 60.5.
    const bool ok1 = f1 > kNoValue, ok2 = f2 > kNoValue;
    if (ok1 && ok2) {
        const float w = std::abs(frac);
        return (1 - w) * f1 + w * f2;
    }
    if (ok1)
        return f1;
    if (ok2)
        return f2;
    return kNoValue;
}

float GetTVdBu(const FMContourInfo& tv, double lat, double lon, Model& model, const GeoCalc& geo)
{
    return StationFieldAt(tv, lat, lon, 6, qvxFCCCurves02::F50_50, model, geo);
}

float GetFMdBu(const FMContourInfo& fm, double lat, double lon, bool f5050, Model& model, const GeoCalc& geo)
{
    // The grid asks for F(50,50) for the protected station's service and F(50,10) for the
    // interfering signal.
    return StationFieldAt(fm, lat, lon, fm.Chan, f5050 ? qvxFCCCurves02::F50_50 : qvxFCCCurves02::F50_10, model,
                          geo);
}

// Tells whether a cell lies in the directions where the receive antenna is credited with 6 dB; the
// caller marks a borderline cell only when this is false. From 68 dBu up these are two side
// sectors, 71 to 109 and 251 to 289 degrees off the reference; below that, everything within 110
// degrees either side of it. A cell 290 degrees off is inside at 50 dBu but outside at 70.
bool IsInZone(float tvField_dBu, double refBearing_deg, double bearing_deg)
{
    int d = RoundEven(bearing_deg - refBearing_deg);
    // One addition is enough as long as both bearings lie within 0 to 360.
    if (d < 0)
        d += 360;
    if (tvField_dBu >= kGradeA)
        return (d > 70 && d < 110) || (d > 250 && d < 290);
    return d <= 110 || d >= 250;
}

// ---- preparation ----

namespace {

// Gathers one station's data for the curve calculations. Terrain and contour distances are still
// open afterwards; DistToContour fills them. The rotation is rounded to a whole degree here, which
// lets StationFieldAt index the pattern directly.
FMContourInfo Record(double lat, double lon, float amsl, const std::array<float, 360>& pattern, float rot,
                     std::int32_t antennaId, float erp, int curve, float dBu, std::int16_t chan, std::int16_t tres)
{
    FMContourInfo r;
    r.Site = GeoPlace::Nad83(lat, lon);
    r.Ant_AMSL = amsl;
    r.APat = pattern;
    r.ant_rot = static_cast<std::int16_t>(Wrap360(RoundEven(rot)));
    r.ant = antennaId == 0 ? QStringLiteral("Omni") : QString::number(antennaId);
    r.mERP = erp;
    r.Curve = static_cast<std::int16_t>(curve);
    r.dBu = dBu;
    r.Chan = chan;
    r.numRads = 360;
    // Marks the terrain as not read yet. DistToContour must run with computeRadials set before a
    // height is taken from this record.
    r.Radial_HAT[0] = kRadialsNotComputed;
    r.Tres = tres;
    return r;
}

// Radial terrain (when asked) and the contour distance on every degree.
void DistToContour(FMContourInfo& r, bool computeRadials, const StudyInputs& in, const QString& who)
{
    // The height the curves are read from: one past the study's is refused by name.
    valuerange::Require(kStationAmsl_m, r.Ant_AMSL, who + QStringLiteral(": the antenna AMSL (m)"));
    // Without computeRadials the record has to carry the terrain of an earlier call, as the Grade
    // A copy in PrepareTV6Study does. A missing terrain source counts as a failed read.
    if (computeRadials) {
        if (!in.radials || !in.radials(r.Site.Lat(), r.Site.Lon(), r.Tres, std::span<float>(r.Radial_HAT)))
            throw StudyError(("The terrain around " + who + " could not be read; the study cannot be made.")
                                 .toStdString());
    }
    const std::array<float, 360> erp = ErpPerDegree(r);
    modPropagation::CalcDistToContour(erp, r.Curve, r.dBu, r.Chan, r.Ant_AMSL, r.Radial_HAT, r.Dist_to_Cont);
    // One bad radial would distort the contour and the study box drawn from it, so the whole study
    // is refused. The finite test is needed because a NaN passes the comparison with 0.
    for (float d : r.Dist_to_Cont)
        if (!std::isfinite(d) || d < 0)
            throw StudyError(("The contour of " + who + " could not be computed.").toStdString());
}

// Dist_to_Cont must be filled first. This call takes longitude before latitude, for the site and
// the origin alike.
Contour MakeContour(const FMContourInfo& r, const StudyInputs& in, const GeoCalc& geo)
{
    Contour c;
    c.Create(360, std::span<const float>(r.Dist_to_Cont), r.Site.Lon(), r.Site.Lat(), in.originLon, in.originLat, geo);
    return c;
}

// Edges in the local plane around the study origin. Because x grows westward, east is the smaller
// x and west the larger.
struct Box {
    float north, east, south, west;
};

Box RectOf(const IPolygon& p)
{
    Box b{};
    p.BoundingRect(b.north, b.east, b.south, b.west);
    return b;
}

// The box of every overlap piece together (x grows westward).
std::optional<Box> OverlapRect(const Contour& a, const Contour& b)
{
    std::vector<Polygon> pieces;
    a.IntersectionWithContour(b, pieces);
    std::optional<Box> box;
    for (const Polygon& p : pieces) {
        // Fewer than three points enclose no area. If no piece is left, the result is empty and
        // the caller reports that there is nothing to study.
        if (p.pointcount() < 3)
            continue;
        const Box r = RectOf(p);
        if (!box)
            box = r;
        else
            box = Box{std::max(box->north, r.north), std::min(box->east, r.east), std::min(box->south, r.south),
                      std::max(box->west, r.west)};
    }
    return box;
}

// Converts the local box to degrees and counts its cells. plan.cell_deg must already be set, since
// both counts depend on it.
void SetBox(StudyPlan& plan, const Box& b, const StudyInputs& in, const GeoCalc& geo)
{
    // The sign of x is turned because the box counts westward and LocalToLatLon is given eastward.
    // The first call yields the north-east corner, the second the south-west.
    geo.LocalToLatLon(in.originLat, in.originLon, b.north, -b.east, plan.North, plan.East);
    geo.LocalToLatLon(in.originLat, in.originLon, b.south, -b.west, plan.South, plan.West);
    const auto nx = GridCount(plan.East - plan.West, plan.cell_deg);
    const auto ny = GridCount(plan.North - plan.South, plan.cell_deg);
    // The cast widens the first factor before the multiplication, so a huge grid is caught by the
    // limit and cannot overflow the product.
    if (!nx || !ny || static_cast<std::int64_t>(*nx + 1) * (*ny + 1) > kMaxStudyCells)
        throw StudyError("The study area is too large for its resolution.");
    plan.nx = *nx;
    plan.ny = *ny;
}

// A station as a message names it: its call sign isolated from the words
// around it, or the words for it when it has none.
QString Name(const QString& id, const char* fallback)
{
    return id.trimmed().isEmpty() ? QString::fromLatin1(fallback) : ShownName(id.trimmed());
}

}  // namespace

std::optional<StudyPlan> PrepareTV6Study(const TV6Int_Type& study, int option, const StudyInputs& in,
                                         const GeoCalc& geo)
{
    const FMStudyStation_Type& fm = study.FM;
    const TV6Station_Type& tv = study.TV;
    if (fm.station_channel < kChanLow || fm.station_channel > kChanHigh)
        throw StudyError("The FM channel must be 201 to 220 (47 CFR 73.525); channel " +
                         std::to_string(fm.station_channel) + " cannot be studied against TV channel 6.");
    // Written as a negated comparison so that a NaN is refused along with 0 and negative powers.
    if (!(fm.ERP > 0) || !(tv.ERP > 0))
        throw StudyError("Both stations need an ERP above 0.");
    Model model;
    const float ratio47 = model.GetTV6ProtectedRatio(fm.station_channel, kGradeB);
    if (ratio47 <= kNoValue)
        throw StudyError("No protected ratio for this FM channel.");

    StudyPlan plan;
    plan.kind = StudyKind::TV6;
    plan.tv6 = study;
    plan.option = option;
    // The FM field that just interferes at the Grade B edge, used for the FM contour. With a ratio
    // of 12 dB it would be 47 + 12 = 59 dBu.
    plan.level_dBu = kGradeB + ratio47;
    plan.wanted = Record(tv.lat, tv.lon, tv.rcamsl, tv.Pattern, tv.ant_rotation, tv.antenna_id, tv.ERP,
                         qvxFCCCurves02::F50_50, kGradeB, 6, study.TRes);
    plan.unwanted = Record(fm.lat, fm.lon, fm.rcamsl, fm.Pattern, fm.ant_rotation, fm.antenna_id, fm.ERP,
                           qvxFCCCurves02::F50_10, plan.level_dBu, fm.station_channel, study.TRes);
    // Terrain is read once per station here; RunStudyGrid later reuses it from the plan for each
    // cell.
    DistToContour(plan.wanted, true, in, Name(tv.fac_callsign, "the TV station"));
    const Contour g47 = MakeContour(plan.wanted, in, geo);
    DistToContour(plan.unwanted, true, in, Name(fm.fac_callsign, "the FM station"));
    const Contour f = MakeContour(plan.unwanted, in, geo);
    plan.wantedContour = g47;
    plan.unwantedContour = f;

    std::vector<double> lats, lons;
    // 0 means the contours have nothing in common and there is no study. -1 takes the Grade B
    // contour as the one enclosed, -2 the FM contour, and the enclosed one then bounds the whole
    // area. Other results mean that the outlines cross.
    const int h = f.ContourCrossingPoints(g47, lats, lons, geo);
    std::optional<Box> box;
    if (h == 0)
        return std::nullopt;
    if (h == -1) {
        box = RectOf(g47);
    } else if (h == -2) {
        box = RectOf(f);
    } else {
        // The copy keeps the terrain already read, so only the distances are computed anew for 68
        // dBu. An FM contour wholly inside Grade A is studied in full, otherwise just its overlap
        // with Grade B.
        FMContourInfo gradeA = plan.wanted;
        gradeA.dBu = kGradeA;
        DistToContour(gradeA, false, in, Name(tv.fac_callsign, "the TV station"));
        const Contour g68 = MakeContour(gradeA, in, geo);
        lats.clear();
        lons.clear();
        if (f.ContourCrossingPoints(g68, lats, lons, geo) == -2)
            box = RectOf(f);
        else
            box = OverlapRect(f, g47);
    }
    if (!box)
        return std::nullopt;
    SetBox(plan, *box, in, geo);
    double dist = 0;
    // Bearing from the FM site towards the TV site. RunStudyGrid measures each cell's bearing from
    // the same FM site, so IsInZone compares like with like.
    geo.RangeBearing(fm.lat, tv.lon, tv.lat, fm.lon, dist, plan.refBearing);
    return plan;
}

std::optional<StudyPlan> PrepareFMDUStudy(const FMDUStudy_Type& study, float resolution_s, float ratio_dB,
                                          const StudyInputs& in, const GeoCalc& geo)
{
    // Checked first because the cell size, and with it the cell count, is derived from this value.
    valuerange::Require(kFMDUResolution_s, resolution_s, QStringLiteral("The study resolution (s)"));
    const FMStudyStation_Type& p = study.Protected;
    const FMStudyStation_Type& u = study.Interfering;
    if (!(p.ERP > 0) || !(u.ERP > 0))
        throw StudyError("Both stations need an ERP above 0.");
    if (!std::isfinite(study.ProtdBu) || !std::isfinite(ratio_dB))
        throw StudyError("The protected limit and the D/U ratio must be numbers.");
    valuerange::Require(kContourField_dBu, study.ProtdBu, QStringLiteral("The protected limit (dBu)"));
    valuerange::Require(kFMDURatio_dB, ratio_dB, QStringLiteral("The D/U ratio (dB)"));

    StudyPlan plan;
    plan.kind = StudyKind::FMDU;
    plan.du = study;
    plan.resolution_s = resolution_s;
    // Seconds of arc to degrees: 30 s gives 30 / 3600 = 0.00833.
    plan.cell_deg = resolution_s / 3600.0;
    plan.protected_dBu = study.ProtdBu;
    plan.ratio_dB = ratio_dB;
    // The weakest interfering field that matters, found at the edge of the protected contour: a 60
    // dBu limit with a 20 dB ratio gives 40 dBu.
    plan.level_dBu = study.ProtdBu - ratio_dB;
    plan.wanted = Record(p.lat, p.lon, p.rcamsl, p.Pattern, p.ant_rotation, p.antenna_id, p.ERP,
                         qvxFCCCurves02::F50_50, study.ProtdBu, p.station_channel, study.TRes);
    plan.unwanted = Record(u.lat, u.lon, u.rcamsl, u.Pattern, u.ant_rotation, u.antenna_id, u.ERP,
                           qvxFCCCurves02::F50_10, plan.level_dBu, u.station_channel, study.TRes);
    DistToContour(plan.wanted, true, in, Name(p.fac_callsign, "the protected station"));
    plan.wantedContour = MakeContour(plan.wanted, in, geo);
    DistToContour(plan.unwanted, true, in, Name(u.fac_callsign, "the interfering station"));
    plan.unwantedContour = MakeContour(plan.unwanted, in, geo);

    std::vector<double> lats, lons;
    // Same codes as in the TV study: -2 the interfering contour is enclosed, -1 the protected one,
    // 0 no contact. In the last case box stays empty and nothing is returned.
    const int h = plan.unwantedContour.ContourCrossingPoints(plan.wantedContour, lats, lons, geo);
    std::optional<Box> box;
    if (h == -2)
        box = RectOf(plan.unwantedContour);
    else if (h == -1)
        box = RectOf(plan.wantedContour);
    else if (h != 0)
        box = OverlapRect(plan.unwantedContour, plan.wantedContour);
    if (!box)
        return std::nullopt;
    SetBox(plan, *box, in, geo);
    return plan;
}

// ---- the grid ----

QString ProgressText(int nx, int ny, int row)
{
    // Measured against the full (nx + 1) by (ny + 1) grid, while the run covers fewer rows and
    // columns, so it ends below 100: a 99 by 99 plan shows 97.0% at its last row, 98.
    const double share = static_cast<double>(nx) * row / ((nx + 1.0) * (ny + 1.0));
    return QStringLiteral("Working...  ") + QString::number(share * 100.0, 'f', 1) + QStringLiteral("% Completed.");
}

// Walks the cells row by row from the south-west corner, testing the fields at each cell's own
// south-west corner. A cell that fails a test is skipped early, which saves the second field
// calculation. Marked cells add to the population, the area and the field range kept for the file.
// On cancel the totals gathered so far are returned with cancelled set.
GridResult RunStudyGrid(const StudyPlan& plan, const StudyInputs& in, StudyProgress& progress, const GeoCalc& geo)
{
    Model model;   // one curves object per run: the grid may run off the UI thread
    GridResult r;
    r.grid = StudyGrid(plan.nx, plan.ny);
    const double c = plan.cell_deg;
    const bool tv6 = plan.kind == StudyKind::TV6;
    // Bytes 0 and 1 of the file's block start at the range's far ends.
    r.highByte = tv6 ? static_cast<int>(kGradeB) : RoundEven(plan.protected_dBu);
    r.lowByte = tv6 ? static_cast<int>(kFieldCap) : RoundEven(plan.level_dBu);
    // Census counts belong to cells of populationCell_deg, so they are scaled by the ratio of the
    // cell areas. A study cell half as wide takes a quarter: 200 people become 50.
    const double popScale = (c * c) / (in.populationCell_deg * in.populationCell_deg);
    const std::int16_t fmChan = plan.unwanted.Chan;

    // Index 1 lies on the box's south or west edge, hence the j - 1 and i - 1 below. Index 0 and
    // the last index, ny or nx, are never written.
    for (int j = 1; j <= plan.ny - 1; ++j) {
        const double lat = plan.South + (j - 1) * c;
        // Cells narrow towards the poles, so the area is taken per row; it is the same along a
        // row.
        const double cellArea = CellArea_km2(lat, c, geo);
        for (int i = 1; i <= plan.nx - 1; ++i) {
            // Asked at every cell, so a cancel does not wait for the row to end. Relaxed order is
            // enough because the flag guards no other data.
            if (progress.cancel.load(std::memory_order_relaxed)) {
                r.cancelled = true;
                return r;
            }
            const double lon = plan.West + (i - 1) * c;
            float D = 0;
            bool mark = false;
            if (tv6) {
                D = GetTVdBu(plan.wanted, lat, lon, model, geo);
                if (D < kGradeB)
                    continue;
                const float U = GetFMdBu(plan.unwanted, lat, lon, false, model, geo);
                if (U < plan.level_dBu)
                    continue;
                if (D > kFieldCap)
                    D = kFieldCap;
                // T is the FM field that just interferes at this TV field. With D = 60 and a ratio
                // of 10 dB it is 70: from 76 the cell is marked outright, below 70 not at all.
                // Between them option 1 marks it, and otherwise the direction decides.
                const float T = D + model.GetTV6ProtectedRatio(fmChan, D);
                if (U >= T + 6.0f) {
                    mark = true;
                } else if (U >= T) {
                    if (plan.option == 1) {
                        mark = true;
                    } else {
                        double dist = 0, bp = 0;
                        geo.RangeBearing(plan.unwanted.Site.Lat(), lon, lat, plan.unwanted.Site.Lon(), dist, bp);
                        mark = !IsInZone(D, plan.refBearing, bp);
                    }
                }
            } else {
                D = GetFMdBu(plan.wanted, lat, lon, true, model, geo);
                // Negated so that a NaN is skipped as well.
                if (!(D >= plan.protected_dBu))
                    continue;
                const float U = GetFMdBu(plan.unwanted, lat, lon, false, model, geo);
                // Both limits must be reached. With 60 dBu protected and a 20 dB ratio, U = 45
                // passes the level of 40, but where D is 70 it would need 50, so that cell stays
                // unmarked.
                mark = U >= plan.level_dBu && U >= static_cast<float>(D - plan.ratio_dB);
            }
            if (!mark)
                continue;
            double people = 0;
            if (in.population) {
                // A census cell without a count adds nobody.
                const std::optional<double> v = in.population(lat, lon);
                if (v && *v > 0)
                    people = *v * popScale;
            }
            {
                // The lock covers only the list of marks, which TakeMarks may empty at the same
                // moment; the totals are atomics.
                const std::lock_guard<std::mutex> lock(progress.marksLock);
                progress.marks.push_back({lat, lon});
            }
            // Written even when nobody lives in the cell, since its area counts all the same.
            r.grid.at(i, j) = static_cast<float>(people);
            r.population += people;
            r.area_km2 += cellArea;
            progress.population.store(r.population, std::memory_order_relaxed);
            progress.area_km2.store(r.area_km2, std::memory_order_relaxed);
            // The range is widened to whole dBu around the marked cell's field: D = 55.4 gives 56
            // and 54.
            const int hi = static_cast<int>(std::floor(D + 1.0f));
            const int lo = static_cast<int>(std::floor(D - 1.0f));
            if (tv6) {
                // The range is held within 47 to 90 dBu: D = 90 gives 91, which is cut to 90, and
                // D = 47.3 gives 46, which is raised to 47.
                if (r.highByte < kFieldCap && hi > r.highByte)
                    r.highByte = std::min(hi, static_cast<int>(kFieldCap));
                if (r.lowByte > kGradeB && lo < r.lowByte)
                    r.lowByte = std::max(lo, static_cast<int>(kGradeB));
            } else {
                // Held to 0 to 255 because each end is stored as one byte.
                r.highByte = std::clamp(std::max(r.highByte, hi), 0, 255);
                r.lowByte = std::clamp(std::min(r.lowByte, lo), 0, 255);
            }
        }
        // Stored after the row is done, so a reader never counts a row still in work.
        progress.row.store(j, std::memory_order_relaxed);
    }
    return r;
}

// Hands over the marks made since the last call and leaves the list empty, so each mark is
// delivered once. Swapping keeps the lock short, which matters because the grid run needs it for
// every marked cell.
std::vector<std::array<double, 2>> TakeMarks(StudyProgress& progress)
{
    std::vector<std::array<double, 2>> taken;
    const std::lock_guard<std::mutex> lock(progress.marksLock);
    taken.swap(progress.marks);
    return taken;
}

// ---- outputs ----

QString PopText(double people)
{
    // Rounded to whole people and grouped the US way whatever the user's locale: 1234567.8 reads
    // 1,234,568.
    return QLocale(QLocale::English, QLocale::UnitedStates).toString(static_cast<qlonglong>(std::nearbyint(people)));
}

namespace {

// Thousands grouped, at least `minDec` and at most `maxDec` decimals.
QString Grouped(double v, int minDec, int maxDec)
{
    const QLocale en(QLocale::English, QLocale::UnitedStates);
    QString s = en.toString(v, 'f', maxDec);
    const int dot = s.indexOf(QLatin1Char('.'));
    if (dot >= 0) {
        // Only zeros after the decimal point are cut: with 1 to 2 decimals 1234.50 becomes 1,234.5
        // and 12.00 becomes 12.0.
        while (s.size() - dot - 1 > minDec && s.endsWith(QLatin1Char('0')))
            s.chop(1);
    }
    return s;
}

QString Fixed2(double v) { return QString::number(v, 'f', 2); }
// Six significant digits without trailing zeros: 1234.5678 reads 1234.57.
QString General(double v) { return QString::number(v); }
QString Coord(double deg) { return QString::fromStdString(GeoCalc::CoordText(deg)); }

// Builds the whole text first, one byte per character with CR LF line ends, then writes it in one
// go. A short write or a failed commit counts as a failure.
void WriteLines(const QString& path, const std::vector<QString>& lines)
{
    SaveFile out(path);
    if (!out.open(QIODevice::WriteOnly))
        throw StudyError(("The report " + path + " could not be written.").toStdString());
    QByteArray all;
    for (const QString& l : lines)
        all += l.toLatin1() + "\r\n";
    if (out.write(all) != all.size() || !out.commit())
        throw StudyError(("The report " + path + " could not be written.").toStdString());
}

}  // namespace

QString AreaText(double km2) { return Grouped(km2, 1, 2) + QStringLiteral(" km^2"); }

AnalysisFile MakeAnalysisFile(const StudyPlan& plan, const GridResult& result, const QString& path,
                              std::uint32_t seed)
{
    AnalysisFile f;
    const bool tv6 = plan.kind == StudyKind::TV6;
    f.head.CoName = "Orbalyx";
    f.head.Key1 = "(c) 2026";
    f.head.Key2 = "All rights reserved.";
    f.head.numRecs = 0;
    std::mt19937 gen(seed);
    std::uniform_int_distribution<int> byte(0, 255);
    for (auto& b : f.head.Block)
        b = static_cast<std::uint8_t>(byte(gen));
    // These must follow the random fill, which would otherwise overwrite them. They hold the top
    // and bottom of the field range and the option; byte 3 holds the resolution for a D/U study
    // and keeps its random value for a TV study.
    f.head.Block[0] = static_cast<std::uint8_t>(std::clamp(result.highByte, 0, 255));
    f.head.Block[1] = static_cast<std::uint8_t>(std::clamp(result.lowByte, 0, 255));
    f.head.Block[2] = static_cast<std::uint8_t>(tv6 ? std::clamp(plan.option, 0, 255) : 1);
    if (!tv6)
        f.head.Block[3] = static_cast<std::uint8_t>(std::clamp(RoundEven(plan.resolution_s), 0, 255));
    f.head.Filename = path.toLatin1().toStdString();
    f.head.Memo = AnalysisMemo(tv6 ? AnalysisKind::TV6 : AnalysisKind::FMDU, QDateTime::currentDateTime())
                      .toLatin1()
                      .toStdString();
    if (tv6) {
        f.tv = plan.tv6.TV;
        f.fm = plan.tv6.FM;
    } else {
        f.protectedSta = plan.du.Protected;
        f.interfering = plan.du.Interfering;
    }
    f.North = plan.North;
    f.South = plan.South;
    f.East = plan.East;
    f.West = plan.West;
    // The spread count from the grid, rounded to whole people. FinishStudy may report the census
    // count instead.
    f.PopCount = static_cast<std::int32_t>(std::nearbyint(result.population));
    f.AreaKm2 = static_cast<float>(result.area_km2);
    f.CellSize = plan.cell_deg;
    f.grid = result.grid;
    return f;
}

namespace {

// A traced polygon's people: the census points inside its outline by the one
// rule of every population count (Polygon::P1Total, the census blocks whose
// point lies inside or on the outline), not the spread grid's sum over the
// marked cells, so the report and a study of the exported outline agree.
// No census blocks (-1) reads 0.
std::int32_t CensusCount(Polygon& polygon)
{
    return std::max<std::int32_t>(0, polygon.P1Total());
}

}  // namespace

std::int32_t ZonePopulation(const TracedRegion& region)
{
    if (!region.polygon)
        return 0;
    // The people of the holes are those of the points the outline closes in
    // but the zone does not cover; an island inside a hole is a region of
    // its own and counted there.
    std::int32_t people = CensusCount(*region.polygon);
    // An outline with 500 people and holes with 120 and 30 leaves 350. The floor at 0 below keeps
    // a region from lowering the sum over all regions.
    for (const auto& h : region.holes)
        if (h)
            people -= CensusCount(*h);
    return std::max<std::int32_t>(0, people);
}

std::int32_t ZonePopulation(const std::vector<TracedRegion>& regions, std::int32_t spread)
{
    // The grid's spread count stands in only when there is no census source. With one, the census
    // sum is returned even if it is 0.
    if (!PopulationSource())
        return spread;
    std::int32_t sum = 0;
    for (const TracedRegion& r : regions)
        sum += ZonePopulation(r);
    return sum;
}

// One flat list for drawing, each outline followed by its holes. The polygons are shared with the
// regions, not copied, so a change to one shows in both.
std::vector<std::shared_ptr<Polygon>> ZoneRings(const std::vector<TracedRegion>& regions)
{
    std::vector<std::shared_ptr<Polygon>> rings;
    for (const TracedRegion& r : regions) {
        if (!r.polygon)
            continue;
        rings.push_back(r.polygon);
        for (const auto& h : r.holes)
            if (h)
                rings.push_back(h);
    }
    return rings;
}

std::vector<QString> TV6ReportLines(const StudyPlan& plan, const AnalysisFile& file,
                                    const std::vector<TracedRegion>& regions, const QDate& today, Model& model)
{
    const FMStudyStation_Type& fm = file.fm;
    const TV6Station_Type& tv = file.tv;
    std::vector<QString> l;
    l.push_back(QStringLiteral("TV-6 interference study performed ") + today.toString(QStringLiteral("MM/dd/yyyy")));
    l.push_back({});
    l.push_back(QStringLiteral("FM Station: ") + fm.fac_callsign);
    l.push_back(QStringLiteral("          : Channel ") + QString::number(fm.station_channel));
    l.push_back(QStringLiteral("          : Antenna Height ") + General(fm.rcamsl) + QStringLiteral(" meters AMSL"));
    l.push_back(QStringLiteral("          : Max ERP ") + General(fm.ERP) + QStringLiteral(" kW"));
    l.push_back(QStringLiteral("          : Latitude (NAD 83)  ") + Coord(fm.lat));
    l.push_back(QStringLiteral("          : Longitude (NAD 83) ") + Coord(fm.lon));
    l.push_back({});
    l.push_back(QStringLiteral("TV Station: ") + tv.fac_callsign);
    l.push_back(QStringLiteral("          : Antenna Height ") + General(tv.rcamsl) + QStringLiteral(" meters AMSL"));
    l.push_back(QStringLiteral("          : Max ERP ") + General(tv.ERP) + QStringLiteral(" kW"));
    l.push_back(QStringLiteral("          : Latitude (NAD 83)  ") + Coord(tv.lat));
    l.push_back(QStringLiteral("          : Longitude (NAD 83) ") + Coord(tv.lon));
    l.push_back({});
    l.push_back(QStringLiteral("Population and Area in Predicted Interference Zone:"));
    l.push_back(QStringLiteral("Census Block Data:"));
    int n = 0;
    for (const TracedRegion& r : regions) {
        if (!r.polygon)
            continue;
        // Counts only regions with an outline. FinishStudy numbers its files by the same rule, so
        // "Polygon 2" in the report is the file ending in _2; keep the loops in step.
        ++n;
        l.push_back(QStringLiteral("  Polygon ") + QString::number(n));
        l.push_back(QStringLiteral("      Pop Count = ") + QString::number(ZonePopulation(r)));
        l.push_back(QStringLiteral("      Interference Zone Area = ") + Grouped(r.area_km2, 1, 1) + QStringLiteral("km^2"));
        l.push_back({});
    }
    l.push_back({});
    l.push_back(QStringLiteral("Spread Data:"));
    // This is the grid's own count and area, beside the per-polygon census figures above, so the
    // two sums may differ.
    l.push_back(QStringLiteral("      Pop Count = ") + QString::number(file.PopCount));
    l.push_back(QStringLiteral("      Interference Zone Area = ") + Grouped(file.AreaKm2, 1, 1) + QStringLiteral("km^2"));
    l.push_back({});
    l.push_back(QStringLiteral("Options:"));
    l.push_back(QStringLiteral("   Apply 6dB Adjustment for Receive Antenna: ") +
                (file.head.Block[2] == 0 ? QStringLiteral("Yes") : QStringLiteral("No")));
    l.push_back({});
    const int hi = file.head.Block[0], lo = file.head.Block[1];
    l.push_back(QStringLiteral("Range of TV Station Contours: ") + Fixed2(lo) + QStringLiteral("dBu to ") + Fixed2(hi) +
                QStringLiteral("dBu"));
    l.push_back({});
    l.push_back(QStringLiteral("TV Protected        Desired To        FM Interfering"));
    l.push_back(QStringLiteral("Contour (dBu)     Undesired (dBu)      Contour (dBu)"));
    l.push_back(QStringLiteral("-------------     --------------      --------------"));
    for (int k = 0; k <= 10; ++k) {
        // Eleven rows in ten equal steps across the stored range: 50 to 60 dBu gives 50, 51 and so
        // on to 60. The last column, D + R, is the FM field that just interferes at D.
        const float D = static_cast<float>(lo) + static_cast<float>(k) * static_cast<float>(hi - lo) / 10.0f;
        const float R = model.GetTV6ProtectedRatio(plan.unwanted.Chan, D);
        l.push_back(QString(4, QLatin1Char(' ')) + Fixed2(D) + QString(R >= 0 ? 14 : 15, QLatin1Char(' ')) + Fixed2(R) +
                    QString(16, QLatin1Char(' ')) + Fixed2(D + R));
    }
    return l;
}

std::vector<QString> FMDUReportLines(const AnalysisFile& file, const std::vector<TracedRegion>& regions,
                                     const QDate& today)
{
    const FMStudyStation_Type& u = file.interfering;
    const FMStudyStation_Type& p = file.protectedSta;
    std::vector<QString> l;
    l.push_back(QStringLiteral("FM D/U Interference study performed ") + today.toString(QStringLiteral("MM/dd/yyyy")));
    l.push_back({});
    l.push_back(QStringLiteral("Interfering Station: ") + u.fac_callsign);
    l.push_back(QStringLiteral("          : Channel ") + QString::number(u.station_channel));
    // Writes the lines both stations share, so their blocks keep the same layout.
    auto site = [&](const FMStudyStation_Type& s) {
        l.push_back(QStringLiteral("          : Antenna Height ") + General(s.rcamsl) + QStringLiteral(" meters AMSL"));
        l.push_back(QStringLiteral("          : Max ERP ") + General(s.ERP) + QStringLiteral(" kW"));
        l.push_back(QStringLiteral("          : Latitude (NAD 83)  ") + Coord(s.lat));
        l.push_back(QStringLiteral("          : Longitude (NAD 83) ") + Coord(s.lon));
    };
    site(u);
    l.push_back({});
    l.push_back(QStringLiteral("Protected Station: ") + p.fac_callsign);
    site(p);
    l.push_back({});
    l.push_back(QStringLiteral("Population and Area in Predicted Interference Zone:"));
    l.push_back(QStringLiteral("Census Block Data:"));
    int n = 0;
    for (const TracedRegion& r : regions) {
        if (!r.polygon)
            continue;
        // Numbered as in the TV report and the outline files, skipping regions without an outline.
        ++n;
        l.push_back(QStringLiteral("  Polygon ") + QString::number(n));
        l.push_back(QStringLiteral("      Pop Count = ") + QString::number(ZonePopulation(r)));
        l.push_back(QStringLiteral("      Interference Zone Area = ") + Grouped(r.area_km2, 2, 2) + QStringLiteral("km^2"));
        l.push_back({});
    }
    l.push_back({});
    l.push_back(QStringLiteral("Range of Protected Station Contours: ") + Fixed2(file.head.Block[1]) +
                QStringLiteral("dBu to ") + Fixed2(file.head.Block[0]) + QStringLiteral("dBu"));
    l.push_back({});
    return l;
}

// Traces the marked cells, then writes the outline files, the analysis file and the report in that
// order. A failure throws at once: the later files are not written, while the earlier ones remain
// on disk. The cancelled flag of the result is not read here, so that decision is the caller's.
StudyOutputs FinishStudy(const StudyPlan& plan, const GridResult& result, const QString& path,
                         const StudyInputs& /*in*/, const GeoCalc& geo)
{
    StudyOutputs out;
    out.regions = TraceRegions(result.grid, plan.South, plan.West, plan.cell_deg, geo);
    const AnalysisFile file = MakeAnalysisFile(plan, result, path, std::random_device{}());
    // The census count inside the outlines when a source exists; file.PopCount keeps the spread
    // count and goes into the analysis file.
    out.popCount = ZonePopulation(out.regions, file.PopCount);
    out.area_km2 = file.AreaKm2;
    // Drops a .bin ending in either case, so study.bin leads to study_1.kml, study_1.geo and
    // study.txt.
    const QString base = path.endsWith(QLatin1String(".bin"), Qt::CaseInsensitive) ? path.chopped(4) : path;
    const bool tv6 = plan.kind == StudyKind::TV6;
    // The outlines carry the name of the station that causes the interference, in a D/U study the
    // interfering one.
    const FMStudyStation_Type& fm = tv6 ? plan.tv6.FM : plan.du.Interfering;
    int n = 0;
    for (const TracedRegion& r : out.regions) {
        if (!r.polygon)
            continue;
        ++n;
        const QString stem = base + QLatin1Char('_') + QString::number(n);
        // The .geo file is tried only after the .kml succeeded; either failure ends the run under
        // the common stem.
        if (!modPolygon::ExportPolyToKML(stem + QStringLiteral(".kml"), *r.polygon, r.holes, true, 255, fm.fac_callsign,
                                         fm.lat, fm.lon) ||
            !modPolygon::ExportPolyToGEO(stem + QStringLiteral(".geo"), *r.polygon, r.holes, true, fm.fac_callsign))
            throw StudyError(("The outline files " + stem + " could not be written.").toStdString());
    }
    try {
        WriteAnalysisFile(path, tv6 ? AnalysisKind::TV6 : AnalysisKind::FMDU, file);
    } catch (const std::exception& e) {
        // Rethrown as StudyError so that callers meet one error type for this step, with the text
        // kept.
        throw StudyError(e.what());
    }
    out.reportPath = base + QStringLiteral(".txt");
    if (tv6) {
        Model model;
        WriteLines(out.reportPath, TV6ReportLines(plan, file, out.regions, QDate::currentDate(), model));
    } else {
        WriteLines(out.reportPath, FMDUReportLines(file, out.regions, QDate::currentDate()));
    }
    return out;
}
