/*
 * Turns contour records into line segments and text on a kilometre plane, and solves for the
 * distances and relative fields a pattern must meet. Rescale has to run before InView is useful,
 * because a fresh frame has zero width and height. Drawing goes from bearing and distance to plane
 * coordinates, while the mouse functions go back from a position to bearing and distance. Bearings
 * are reduced to whole degrees 0 to 359 before they index a pattern or a distance table.
 */
#include "app/antenna/modAntMap.h"

#include "app/contours/manager/ContourManager.h"
#include "app/terrain/modPropagation.h"
#include "components/curves/Model.h"
#include "platform/tools/GeoCalc.h"

#include <cmath>
#include <limits>

namespace antmap {

QString MapScaleOfSlider(int value)
{
    return contourmgr::VbFormat(double(value) * kScalePerStep, QStringLiteral("#,###,###"));
}

double ScaleValue(const QString& mapScale)
{
    QString t = mapScale.trimmed();
    t.remove(QLatin1Char(','));
    bool ok = false;
    const double v = t.toDouble(&ok);
    return ok && std::isfinite(v) ? v : 0.0;
}

void MapFrame::Rescale(const QString& mapScale, double widthTwips, double heightTwips)
{
    const double scale = ScaleValue(mapScale);
    // At 900,000 a view 5670 twips wide shows 900000 * 5670 / 56700000 = 90 km, and one millimetre
    // of it covers about 0.9 km.
    widthKm = scale * widthTwips / kTwipsPerKm;
    heightKm = scale * heightTwips / kTwipsPerKm;
    // One millimetre is 1440 / 25.4 twips of the view.
    const double mmTwips = 1440.0 / 25.4;
    kmPerMM = widthTwips > 0 ? std::abs(widthKm * mmTwips / widthTwips) : 0.0;
    // A scale of 0 or an empty view would leave a zero dot radius and a zero hover tolerance.
    if (kmPerMM == 0 || !std::isfinite(kmPerMM))
        kmPerMM = 1;
}

void MapFrame::Project(double lat, double lon, double& x, double& y) const
{
    // LatLonToKm fills the north offset first, hence y before x.
    GeoCalc::Instance().LatLonToKm(centerLat, centerLon, lat, lon, y, x);
}

bool MapFrame::InView(double x, double y) const
{
    return std::abs(x) <= widthKm / 2 && std::abs(y) <= heightKm / 2;
}

bool HiddenCode(std::int16_t visible)
{
    switch (visible) {
    case 0: case -10: case -11: case -12: case -13001: case -999:
        return true;
    default:
        return false;
    }
}

Outline ContourOutline(const FMContourInfo& rec, const MapFrame& frame)
{
    Outline out;
    QString name, key;
    SplitContourID(rec.ID, name, key);
    const GeoCalc& geo = GeoCalc::Instance();
    if (name.startsWith(QLatin1Char('*')) && !HiddenCode(rec.Visible)) {
        double x = 0, y = 0;
        frame.Project(float(rec.Site.Lat()), float(rec.Site.Lon()), x, y);
        if (frame.InView(x, y)) {
            out.dot = std::array<double, 2>{x, y};
            out.dotRadiusKm = frame.kmPerMM / 2;
        }
    }
    // An asterisk at the end of the name widens the line; one at the start asks for the dot. The
    // two are independent.
    out.lineWidth = name.endsWith(QLatin1Char('*')) ? 3 : 1;
    if (rec.numRads <= 0)
        return out;
    auto point = [&](int b, double& x, double& y) {
        double lat = 0, lon = 0;
        geo.DestinationPoint(rec.Site.Lat(), rec.Site.Lon(), lat, lon, rec.Dist_to_Cont[std::size_t(b)], b);
        frame.Project(lat, lon, x, y);
    };
    auto add = [&](double x1, double y1, double x2, double y2) {
        if (frame.InView(x1, y1) || frame.InView(x2, y2))
            out.segments.push_back({x1, y1, x2, y2});
    };
    double fx = 0, fy = 0;
    point(0, fx, fy);
    double px = fx, py = fy;
    // With 8 radials s is 45 and the loop visits 1, 46, 91 up to 316. More than 360 radials would
    // divide to 0 and the loop would never advance, so s is at least 1.
    const int s = std::max(1, 360 / rec.numRads);
    for (int b = 1; b <= 359; b += s) {
        double x = 0, y = 0;
        point(b, x, y);
        add(px, py, x, y);
        px = x;
        py = y;
    }
    // Closes the outline from the last bearing visited back to bearing 0.
    add(px, py, fx, fy);
    return out;
}

ReadOut MouseReadOut(const MapFrame& frame, double x, double y, double siteLat, double siteLon,
                     std::span<const float, 360> field, int rotation)
{
    ReadOut r;
    const GeoCalc& geo = GeoCalc::Instance();
    double range = 0, bearing = 0;
    // The plane's x grows westward, so it is negated to give an east offset.
    GeoCalc::OffsetToRangeBearing(y, -x, range, bearing);
    geo.DestinationPoint(frame.centerLat, frame.centerLon, r.mouseLat, r.mouseLon, range, bearing);
    double d = 0, b = 0;
    // Latitudes go in as site then mouse, longitudes as mouse then site. NearContourTip uses the
    // same crossed order, so the two calls must stay alike.
    geo.RangeBearing(float(siteLat), r.mouseLon, r.mouseLat, float(siteLon), d, b);
    int az = int(std::nearbyint(b));
    // A bearing of 359.6 rounds to 360 and must wrap to 0 before it is shown or used as an index.
    az = ((az % 360) + 360) % 360;
    r.az = az;
    // The antenna is turned clockwise by the rotation: the true bearing az
    // carries the field of antenna azimuth az - rotation.
    const int antAz = (((az - rotation) % 360) + 360) % 360;
    const double f = field[std::size_t(antAz)];
    r.azText = QStringLiteral("%1").arg(az, 3, 10, QLatin1Char('0'));
    r.fieldText = contourmgr::VbFormat(f, QStringLiteral("0.000"));
    r.dBText = f > 0 ? contourmgr::VbFormat(20 * std::log10(f), QStringLiteral("##0.0")) : QString();
    return r;
}

QString NearContourTip(std::span<const FMContourInfo> contours, double lat, double lon, double kmPerMM)
{
    const double tolerance = std::abs(kmPerMM) / 2;
    const GeoCalc& geo = GeoCalc::Instance();
    QString best;
    double bestE = std::numeric_limits<double>::infinity();
    for (const FMContourInfo& c : contours) {
        if (HiddenCode(c.Visible) || c.numRads <= 0)
            continue;
        double d = 0, b = 0;
        geo.RangeBearing(float(c.Site.Lat()), lon, lat, float(c.Site.Lon()), d, b);
        // Distances are held per degree whatever the radial count, so the
        // edge is looked up on the nearest whole degree.
        int r = int(std::nearbyint(b));
        if (r > 359 || r < 0)
            r = 0;
        // The error is measured along the radial from the contour's own site, not at right angles
        // to the edge.
        const float e = float(std::abs(d - c.Dist_to_Cont[std::size_t(r)]));
        // Strictly less, so a later record at the same distance does not replace the earlier one.
        if (e < tolerance && e < bestE) {
            QString name, key;
            SplitContourID(c.ID, name, key);
            best = (name + QStringLiteral(": ") + c.Adjacency).trimmed();
            bestE = e;
        }
    }
    return best;
}

std::array<float, 360> LoadedPattern(const std::array<float, 360>& apat)
{
    std::array<float, 360> p = apat;
    // The negated comparison also catches NaN, which a plain test for 0 or less would let through.
    for (float& v : p)
        if (!(v > 0.0f))
            v = 0.001f;
    return p;
}

void GetDistToContourInfo(FMContourInfo& rec)
{
    if (rec.numRads <= 7)
        return;
    std::array<float, 360> erp{};
    const int rot = rec.ant_rot;
    for (int i = 0; i < 360; ++i) {
        if (rec.ant == QLatin1String("Omni")) {
            erp[std::size_t(i)] = rec.mERP;
        } else {
            // Same turn as in MouseReadOut: with a rotation of 30, true bearing 10 takes pattern
            // azimuth 340.
            const float f = rec.APat[std::size_t((((i - rot) % 360) + 360) % 360)];
            // Power goes with the square of the field: a relative field of 0.5 leaves a quarter of
            // mERP.
            erp[std::size_t(i)] = f * f * rec.mERP;
        }
    }
    modPropagation::CalcDistToContour(erp, rec.Curve, rec.dBu, rec.Chan, rec.Ant_AMSL, rec.Radial_HAT,
                                      rec.Dist_to_Cont);
}

namespace {

// Tests the point t km from rec's site. The other contour's polygon must be in the plane about
// zeroLat, zeroLon, or the answer is meaningless.
bool InsideAt(int bearing, const FMContourInfo& rec, const Contour& other, double t, double zeroLat, double zeroLon)
{
    const GeoCalc& geo = GeoCalc::Instance();
    double lat = 0, lon = 0;
    geo.DestinationPoint(rec.Site.Lat(), rec.Site.Lon(), lat, lon, t, bearing);
    double y = 0, x = 0;
    geo.LatLonToKm(zeroLat, zeroLon, lat, lon, y, x);
    return other.ContainsPoint(float(x), float(y));
}

}  // namespace

double GetDistToOverlap(int bearing, const FMContourInfo& rec, const Contour& other, double clearBy,
                        double zeroLat, double zeroLon)
{
    double d = rec.Dist_to_Cont[std::size_t(((bearing % 360) + 360) % 360)];
    if (!InsideAt(bearing, rec, other, d + clearBy, zeroLat, zeroLon))
        return d;
    // Starts at half the distance with quarter steps, so the search covers nearly 0 to the full
    // distance. From 80 km it tries 40, then 20 or 60, and ends after 12 halvings. It relies on
    // the radial crossing the other edge once; if every tested point is inside, the result runs
    // down towards 0.
    d /= 2;
    double step = d / 2;
    while (step > 0.005) {
        if (InsideAt(bearing, rec, other, d + clearBy, zeroLat, zeroLon))
            d -= step;
        else
            d += step;
        step /= 2;
    }
    return d;
}

double GetDistToUnderlap(int bearing, const FMContourInfo& rec, const Contour& other, double clearBy,
                         double zeroLat, double zeroLon)
{
    double d = rec.Dist_to_Cont[std::size_t(((bearing % 360) + 360) % 360)];
    if (InsideAt(bearing, rec, other, d - clearBy, zeroLat, zeroLon))
        return d;
    // Same search with the directions exchanged: an inside point moves the end outward, an outside
    // point pulls it in.
    d /= 2;
    double step = d / 2;
    while (step > 0.005) {
        if (InsideAt(bearing, rec, other, d - clearBy, zeroLat, zeroLon))
            d += step;
        else
            d -= step;
        step /= 2;
    }
    return d;
}

float NeededField(const FMContourInfo& rec, int bearing, double d, bool floorAtMin, float minGain)
{
    const std::size_t i = std::size_t(((bearing % 360) + 360) % 360);
    // The height handed to the curves is the antenna's elevation less the radial's entry, so
    // Radial_HAT acts as a ground elevation here.
    const double e = modPropagation::Curves().GetdBu(rec.mERP, rec.Ant_AMSL - rec.Radial_HAT[i], rec.Chan, float(d),
                                                     static_cast<qvxFCCCurves02::FCC_Curve>(rec.Curve));
    // A target of 60 dBu where full power gives 66 needs -6 dB, a field of about 0.5. Where full
    // power falls short the result exceeds 1; no upper cap is applied.
    float g = float(rec.dBu - e);
    if (floorAtMin && g < minGain)
        g = minGain;
    return float(std::pow(10.0, double(g) / 20.0));
}

}  // namespace antmap
