#pragma once
// Licensed microwave emissions of the 942-952 MHz studio-transmitter-link band
// on the 25 kHz segment grid: segment k (-79..320) is centred on
// 943.9875 + 0.025 k MHz and spans its centre +-0.0125 MHz; k 1..320 make up
// the 944-952 MHz band.
//
// An emission's bandwidth comes from the first four characters of its
// emission designator (47 CFR 2.201-2.202): digits with the unit letter
// H, K, M or G standing for the decimal point ("25K0" = 25.0 kHz,
// "1M00" = 1.00 MHz, "12K5" = 12.5 kHz). It covers a segment when the
// segment's centre lies within assigned frequency +- bandwidth / 2.

#include <QString>

#include <cstdint>
#include <memory>
#include <optional>
#include <vector>

class GeoCalc;
class Polygon;

namespace ModMicrowave {

inline constexpr int kFirstSegment = -79;
inline constexpr int kLastSegment = 320;

struct MWContrib_Type {
    std::int32_t SysID = 0;
    std::int16_t ClassWeight = 0;
    float Lo = 0;  // MHz
    float Hi = 0;  // MHz
};

// Centre of segment k in MHz, as stored (single precision).
float SegmentCentre(int k);

// The necessary bandwidth in MHz of a designator; nullopt when its first four
// characters carry no unit letter.
std::optional<float> DesignatorBandwidth_MHz(const QString& designator);

// The occupied band; both edges 0 when the designator has no bandwidth.
MWContrib_Type GetMWSegLoHi(double freq_mhz, const QString& designator);

// Centres of the segments the emission covers, ascending; the one-element
// list {0} when it covers none or has no bandwidth.
std::vector<float> GetMWSegments(double freq_mhz, const QString& designator);

// The keyhole about an STL path's TX end: a 202 km circle opened by a wedge
// 10 degrees wide (path bearing +-5) that reaches on to 606 km, as a polygon
// of 354 vertices in the plane of the centre (km; x west, y north), built and
// projected with the caller's GeoCalc (the study's own, spherical earth).
inline constexpr double kKeyholeRadius_km = 202.0;
inline constexpr double kKeyholeReach_km = 606.0;
std::shared_ptr<Polygon> MakeKeyhole(double centreLat, double centreLon, double pathBearing_deg, const GeoCalc& geo);
// True when the point lies inside the keyhole polygon (projected with geo).
bool InKeyhole(const Polygon& keyhole, double lat, double lon, const GeoCalc& geo);

}  // namespace ModMicrowave
