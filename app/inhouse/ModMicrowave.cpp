/*
 * Turns an emission designator and a frequency into an occupied band and the 25 kHz segments whose
 * centres lie in it, and builds the keyhole polygon that tells which distant stations count. The
 * bandwidth read from the designator feeds the band edges, and these feed the segment search. The
 * code keeps no state, and the geodesy is handed in by the caller.
 */
#include "app/inhouse/ModMicrowave.h"

#include "app/core/Polygon.h"
#include "platform/tools/GeoCalc.h"

namespace ModMicrowave {

float SegmentCentre(int k) { return static_cast<float>(943.9875 + 0.025 * k); }

// The unit letter becomes the decimal point and sets the power of ten relative to MHz: "12K5"
// gives "12.5" and -3, so 0.0125.
std::optional<float> DesignatorBandwidth_MHz(const QString& designator)
{
    const QString four = designator.trimmed().left(4);
    QString number;
    int exponent = -9;  // no unit letter seen
    for (const QChar c : four) {
        switch (c.toUpper().unicode()) {
        case 'H': number += QLatin1Char('.'); exponent = -6; break;
        case 'K': number += QLatin1Char('.'); exponent = -3; break;
        case 'M': number += QLatin1Char('.'); exponent = 0; break;
        case 'G': number += QLatin1Char('.'); exponent = 3; break;
        default: number += c; break;
        }
    }
    if (exponent == -9)
        return std::nullopt;
    // The decimal number at the start: digits and at most one point.
    QString lead;
    bool point = false;
    for (const QChar c : number) {
        if (c.isDigit() && c.unicode() < 128)
            lead += c;
        else if (c == QLatin1Char('.') && !point) {
            point = true;
            lead += c;
        } else
            break;
    }
    // With a unit letter but no digit, as in "K", only "." is left; that yields a bandwidth of 0,
    // not nullopt.
    bool ok = false;
    double v = lead.toDouble(&ok);
    if (!ok)
        v = 0;
    double scale = 1;
    for (int e = exponent; e < 0; ++e)
        scale /= 10;
    for (int e = 0; e < exponent; ++e)
        scale *= 10;
    return static_cast<float>(v * scale);
}

MWContrib_Type GetMWSegLoHi(double freq_mhz, const QString& designator)
{
    MWContrib_Type r;
    const auto bw = DesignatorBandwidth_MHz(designator);
    if (!bw)
        return r;
    r.Lo = static_cast<float>(freq_mhz - static_cast<double>(*bw) / 2.0);
    r.Hi = static_cast<float>(static_cast<double>(*bw) / 2.0 + freq_mhz);
    return r;
}

// Example: 950.0125 MHz with "25K0" occupies 950.0 to 950.025 and yields the one centre 950.0125,
// k = 241.
std::vector<float> GetMWSegments(double freq_mhz, const QString& designator)
{
    std::vector<float> out;
    if (DesignatorBandwidth_MHz(designator)) {
        const MWContrib_Type band = GetMWSegLoHi(freq_mhz, designator);
        for (int k = kFirstSegment; k <= kLastSegment; ++k) {
            const float c = SegmentCentre(k);
            if (band.Lo <= c && c <= band.Hi)
                out.push_back(c);
            if (c > band.Hi)
                break;
        }
    }
    if (out.empty())
        out.push_back(0.0f);
    return out;
}

// For a path bearing of 90 the circle runs clockwise from 95 in 350 one-degree steps to 85,
// leaving the wedge open.
std::shared_ptr<Polygon> MakeKeyhole(double centreLat, double centreLon, double pathBearing_deg, const GeoCalc& geo)
{
    double b0 = pathBearing_deg + 5.0;
    if (b0 > 359.0)
        b0 -= 360.0;
    std::vector<std::pair<double, double>> latLon;  // 354 vertices
    const auto at = [&](double dist_km, double bearing) {
        double lat = 0, lon = 0;
        geo.DestinationPoint(centreLat, centreLon, lat, lon, dist_km, bearing);
        latLon.emplace_back(static_cast<float>(lat), static_cast<float>(lon));
    };
    double b = b0;
    for (int k = 1; k <= 351; ++k) {
        at(kKeyholeRadius_km, b);
        // No step follows the last circle vertex, so b still holds path bearing - 5 for the
        // wedge's first outer corner.
        if (k < 351) {
            b += 1.0;
            if (b >= 360.0)
                b -= 360.0;
        }
    }
    at(kKeyholeReach_km, b);   // out along path bearing - 5
    at(kKeyholeReach_km, b0);  // across to path bearing + 5
    at(kKeyholeRadius_km, b0); // back to the first vertex: closed explicitly
    auto p = std::make_shared<Polygon>();
    p->SetZeroLat(centreLat);
    p->SetZeroLon(centreLon);
    for (const auto& [lat, lon] : latLon) {
        double north = 0, west = 0;
        geo.LatLonToKm(centreLat, centreLon, lat, lon, north, west);
        p->AddPoint(static_cast<float>(west), static_cast<float>(north));
    }
    return p;
}

bool InKeyhole(const Polygon& keyhole, double lat, double lon, const GeoCalc& geo)
{
    return keyhole.ContainsLatLon(lat, lon, geo);
}

}  // namespace ModMicrowave
