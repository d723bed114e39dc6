/*
 * Predicts the field of one or two stations at census blocks and adds up the people reached at
 * each level. CheckStation turns the dialog's texts into a station and StudyBox gives the box
 * around the study circles; LRSpecialPopCount then walks the blocks it is given. For each block
 * Fields takes a path loss from LRPathLoss, or from a function supplied in its place, and turns it
 * into field strengths at both receive heights. ReportLines lays out the finished counts. No study
 * state is kept here between calls.
 */
#include "app/coverage/modLRPopStudy.h"

#include "platform/itm/itm.h"
#include "platform/tools/GeoCalc.h"

#include <algorithm>
#include <cmath>
#include <stdexcept>

namespace modLRPopStudy {

int ProfilePoints(double distance_km)
{
    // The cap is reached at 799 / 80 = 9.9875 km; a longer path keeps 800 points and its spacing
    // grows. Taking the minimum before the cast keeps a huge distance from overflowing the int.
    const double n = std::nearbyint(80.0 * distance_km + 1.0);
    return static_cast<int>(std::min(800.0, n));
}

// A 100 km path at the 800 point cap gives 100 / 799 x 1000 = 125.2 m. LRPathLoss refuses a
// spacing of 0.
double ProfileSpacing_m(double distance_km, int n)
{
    // n points span n - 1 gaps.
    return n > 1 ? distance_km / (n - 1) * 1000.0 : 0.0;
}

int PatternAzimuth(double bearing_deg)
{
    // Rounding can step outside the circle: 359.6 becomes 360 and then 0, and -90 becomes 270. At
    // most one turn is added or taken off, so the rounded bearing must lie in -360..719 for the
    // result to index a pattern.
    int a = static_cast<int>(std::nearbyint(bearing_deg));
    if (a < 0)
        a += 360;
    if (a > 359)
        a -= 360;
    return a;
}

double FieldFromLoss(double erp_kW, double relField, double f_MHz, double loss_dB)
{
    // Power follows the square of the relative field: 4 kW at F = 0.5 counts as 1 kW.
    const double p = relField * relField * erp_kW;
    // A zero in the pattern would send log10 to minus infinity; -9990 dB stands in for it, so the
    // field stays finite and very low.
    const float a = p > 0 ? static_cast<float>(10.0 * std::log10(p) + 106.92) : static_cast<float>(-9990 + 106.92);
    const float b = static_cast<float>(20.0 * std::log10(f_MHz) + 32.4);
    return static_cast<float>(a + b) - loss_dB;
}

std::optional<PathLosses> LRPathLoss(const StudyStation& tx, double rxLat, double rxLon, const ProfileFn& profile)
{
    PathLosses out;
    double dist = 0, bearing = 0;
    GeoCalc::Instance().RangeBearing(tx.lat, rxLon, rxLat, tx.lon, dist, bearing);
    out.distance_km = dist;
    out.bearing_deg = bearing;
    // A zero distance asks for one point only; the floor of 2 keeps both ends of the path in the
    // profile.
    const int n = std::max(2, ProfilePoints(dist));
    std::vector<float> h = profile(tx.lat, tx.lon, rxLat, rxLon, n);
    if (static_cast<int>(h.size()) != n)
        return std::nullopt;
    // The heights are changed in place before the model sees them: -9999 becomes 0 and the path
    // goes on, while -300, or -500 itself, ends it.
    for (float& v : h) {
        if (v < -500)
            v = 0;
        if (v < -100)
            return std::nullopt;   // a void the terrain data could not fill
    }
    // Coincident ends give a spacing of 0, which ends the path here; the negated test also stops a
    // NaN.
    const double spacing = ProfileSpacing_m(dist, n);
    if (!(spacing > 0))
        return std::nullopt;
    itm::Environment env;
    env.frequency_mhz = tx.freq_MHz;
    env.polarization = itm::Polarization::Horizontal;
    env.climate = itm::Climate::ContinentalTemperate;
    // The two runs differ only in receive height. If either is impossible the whole path is
    // dropped, as PathLosses cannot mark one height as missing.
    const auto r2 = itm::PointToPoint(h, spacing, tx.antHeight_m, 2.0, env, 0.0, 0.0);
    const auto r9 = itm::PointToPoint(h, spacing, tx.antHeight_m, 9.0, env, 0.0, 0.0);
    if (r2.warning == itm::kImpossible || r9.warning == itm::kImpossible)
        return std::nullopt;
    out.loss2_dB = static_cast<float>(r2.loss_db);
    out.loss9_dB = static_cast<float>(r9.loss_db);
    return out;
}

namespace {

// Field pair (2 m, 9 m) of a station at a block; a block at the site itself
// is served at every level.
std::optional<std::array<double, 2>> Fields(const StudyInputs& in, const StudyStation& st, const CensusBlock_Type& b)
{
    std::optional<PathLosses> l;
    // A supplied losses function answers alone: neither the terrain nor the one metre rule below
    // is used then.
    if (in.losses) {
        l = in.losses(st, b);
    } else {
        double dist = 0, bearing = 0;
        GeoCalc::Instance().RangeBearing(st.lat, b.Lon, b.Lat, st.lon, dist, bearing);
        // Closer than 1 m there is no path to model, and LRPathLoss could only reject it at zero
        // distance. The huge field passes every level at both heights.
        if (dist * 1000.0 < 1.0)
            return std::array<double, 2>{1e9, 1e9};
        l = LRPathLoss(st, b.Lat, b.Lon, in.profile);
    }
    if (!l)
        return std::nullopt;
    // The station's pattern is read at the whole degree nearest the path's bearing, and the same
    // value serves both heights.
    const double f = st.pattern[static_cast<std::size_t>(PatternAzimuth(l->bearing_deg))];
    return std::array<double, 2>{FieldFromLoss(st.erp_kW, f, st.freq_MHz, l->loss2_dB),
                                 FieldFromLoss(st.erp_kW, f, st.freq_MHz, l->loss9_dB)};
}

}  // namespace

StudyResult LRSpecialPopCount(const StudyInputs& in)
{
    if (in.blocks.empty())
        throw std::invalid_argument("The study area holds no census block.");
    StudyResult r;
    for (std::size_t i = 0; i < in.blocks.size(); ++i) {
        const CensusBlock_Type& b = in.blocks[i];
        const auto f1 = Fields(in, in.st1, b);
        std::optional<std::array<double, 2>> f2;
        if (in.st2)
            f2 = Fields(in, *in.st2, b);
        // With two stations both fields are needed. A block lacking either is left out of all
        // three tables, so the stations are compared over the same blocks.
        if (!f1 || (in.st2 && !f2)) {
            ++r.blocksSkipped;
        } else {
            ++r.blocksStudied;
            std::optional<int> pop;
            // The people are looked up only once a level is reached, and then kept for the block's
            // other levels and heights. Without a people function each block counts 0.
            auto people = [&] {
                if (!pop)
                    pop = in.people ? in.people(b) : 0;
                return *pop;
            };
            for (int h = 0; h < 2; ++h) {
                // Levels are cumulative: 62 dBu adds the block's people at 48, 54 and 60 but not
                // at 70. If the second station gives 55 dBu there, both share the block at 48 and
                // 54.
                for (std::size_t k = 0; k < kLevels.size(); ++k)
                    if ((*f1)[h] >= kLevels[k])
                        r.counts[0][k][h] += people();
                if (!f2)
                    continue;
                for (std::size_t k = 0; k < kLevels.size(); ++k) {
                    if ((*f2)[h] >= kLevels[k]) {
                        r.counts[1][k][h] += people();
                        if ((*f1)[h] >= kLevels[k])
                            r.counts[2][k][h] += people();
                    }
                }
            }
        }
        // Skipped blocks are reported too, so progress reaches the end; the counts passed are the
        // totals so far.
        if (in.afterBlock)
            in.afterBlock(i, in.blocks.size(), r.counts);
    }
    return r;
}

QStringList ReportLines(const QString& id1, const QString& id2, bool twoStations, const Counts& c)
{
    QStringList out;
    const QString rule(33, QLatin1Char('='));
    for (int h = 0; h < 2; ++h) {
        if (h == 1)
            out << QString();
        // One station is compared with nothing: its ID alone heads the block.
        out << rule << (twoStations ? id1 + QStringLiteral(" vs ") + id2 : id1)
            << (h == 0 ? QStringLiteral("2-meter receive height findings:")
                       : QStringLiteral("9-meter receive height findings:"))
            << QString();
        // Prints one line per level for the height of the current pass, such as "A 60 dBu = 1234
        // persons".
        auto block = [&](const QString& label, int station) {
            for (std::size_t k = 0; k < kLevels.size(); ++k)
                out << QStringLiteral("%1 %2 dBu = %3 persons").arg(label).arg(kLevels[k]).arg(c[station][k][h]);
        };
        block(id1, 0);
        if (twoStations) {
            out << QString();
            block(id2, 1);
            out << QString();
            block(QStringLiteral("BOTH"), 2);
        }
    }
    return out;
}

std::optional<double> NumberOf(const QString& text)
{
    const QString t = text.trimmed();
    if (t.isEmpty())
        return std::nullopt;
    bool ok = false;
    const double v = t.toDouble(&ok);   // C locale: a point, never the user's separator
    if (!ok || !std::isfinite(v))
        return std::nullopt;
    return v;
}

CheckedStation CheckStation(const StationEntries& e, const GroundFn& ground, const QString& which)
{
    auto need = [&which](const QString& text, const char* what) {
        const auto v = NumberOf(text);
        if (!v)
            throw std::invalid_argument(
                QStringLiteral("%1: the %2 \"%3\" is not a number.").arg(which, QLatin1String(what), text).toStdString());
        return *v;
    };
    if (e.id.trimmed().isEmpty())
        throw std::invalid_argument(QStringLiteral("%1: enter a station ID.").arg(which).toStdString());
    // A number the study does not take is refused by its entry, with the range.
    auto within = [&which](double v, const valuerange::Range& range, const char* what) {
        if (!valuerange::Holds(range, v))
            throw std::invalid_argument(QStringLiteral("%1: the %2 %3 is not %4.")
                                            .arg(which, QLatin1String(what), QString::number(v, 'g', 10),
                                                 valuerange::Wanted(range))
                                            .toStdString());
        return v;
    };
    CheckedStation c;
    c.radius_km = within(need(e.radius_km, "study radius"), kRadius_km, "study radius (km)");
    StudyStation& st = c.station;
    st.id = e.id;
    if (e.site) {
        const GeoPlace at = e.site->ToNad83();
        st.lat = within(at.Lat(), kLatitude_deg, "latitude (deg)");
        st.lon = within(at.Lon(), kLongitude_deg, "longitude (deg, east +)");
    } else {
        st.lat = within(need(e.lat, "latitude"), kLatitude_deg, "latitude (deg)");
        st.lon = within(need(e.lon, "longitude"), kLongitude_deg, "longitude (deg, east +)");
    }
    const double amsl = within(need(e.antHeightAmsl_m, "antenna height"), kAntennaAmsl_m, "antenna height (m AMSL)");
    st.erp_kW = within(need(e.erp_kW, "ERP"), kErp_kW, "ERP (kW)");
    st.freq_MHz = within(need(e.freq_MHz, "frequency"), itm::kFrequency_MHz, "frequency (MHz)");
    // An omnidirectional station ignores both pattern entries, so leftover text in them is not
    // checked.
    if (!e.omni && e.fromFile) {
        c.patternFile = e.patternFile.trimmed();
        if (c.patternFile.isEmpty())
            throw std::invalid_argument(QStringLiteral("%1: choose an antenna pattern file.").arg(which).toStdString());
    } else if (!e.omni) {
        // A fraction is rounded (half to even) to the number it is read as.
        const double n = std::nearbyint(need(e.patternNo, "antenna pattern number"));
        // The range test runs before the cast, so the value fits an int: 2.5 was rounded to 2 and
        // passes, 0.5 became 0 and is refused.
        c.patternNo = static_cast<int>(within(n, kPatternNumber, "FCC antenna pattern number"));
    }
    const float g = ground(st.lat, st.lon);
    // One comparison catches both no-data marks, before they could be subtracted as if they were
    // ground heights.
    if (g <= -9998)
        throw std::invalid_argument(
            QStringLiteral("%1: the chosen terrain has no elevation at the site.").arg(which).toStdString());
    // An antenna at 300 m above sea level over ground at 250 m stands 50 m high.
    st.antHeight_m = amsl - g;
    if (!(st.antHeight_m > 0))
        throw std::invalid_argument(QStringLiteral("%1: the antenna (%2 m above sea level) is not above the ground "
                                                   "(%3 m).")
                                        .arg(which)
                                        .arg(amsl)
                                        .arg(static_cast<double>(g))
                                        .toStdString());
    return c;
}

Box StudyBox(const CheckedStation& a, const std::optional<CheckedStation>& b)
{
    // Each edge comes from the point one radius away in that compass direction; of the two
    // coordinates returned only the one that sets the edge is kept.
    auto one = [](const CheckedStation& c) {
        const GeoCalc& geo = GeoCalc::Instance();
        Box box;
        double lat = 0, lon = 0;
        geo.DestinationPoint(c.station.lat, c.station.lon, lat, lon, c.radius_km, 0);
        box.north = lat;
        geo.DestinationPoint(c.station.lat, c.station.lon, lat, lon, c.radius_km, 180);
        box.south = lat;
        geo.DestinationPoint(c.station.lat, c.station.lon, lat, lon, c.radius_km, 90);
        box.east = lon;
        geo.DestinationPoint(c.station.lat, c.station.lon, lat, lon, c.radius_km, 270);
        box.west = lon;
        return box;
    };
    Box box = one(a);
    if (b) {
        const Box o = one(*b);
        // The joint box reaches the outermost edge on each side, so it also takes in ground
        // between the circles.
        box.north = std::max(box.north, o.north);
        box.south = std::min(box.south, o.south);
        box.east = std::max(box.east, o.east);
        box.west = std::min(box.west, o.west);
    }
    return box;
}

}  // namespace modLRPopStudy
