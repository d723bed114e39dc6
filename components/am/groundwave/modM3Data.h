// The ground-conductivity maps of 47 CFR 73.183(b): the M3 map ("M3DATA.BIN")
// and the Region 2 map ("R2DATA.BIN"), each a list of boundary segments with
// the conductivity on either side, and the two questions asked of them: which
// boundaries a great-circle path crosses, and the conductivity at a point.
//
// Map file (little-endian, no padding):
//
//   offset  size  content
//   ------  ----  ---------------------------------------------------------
//        0   466  common binary head (not read)
//      466  28 n  segments: int32 ObjNo; float lat1, lon1, lat2, lon2 (degrees,
//                 east positive); float val1, val2 (mS/m, the two sides)
//
// A map is parsed once and kept until its file changes (size or time).
#pragma once

#include <QByteArray>
#include <QString>

#include <cstdint>
#include <memory>
#include <optional>
#include <vector>

namespace qvxAMGWave {

// One boundary crossing along a radial: distance from the radial's start (km)
// and the conductivities on the boundary's two sides in the map's order.
// 16 bytes in the radial files: double Dist, float Val1, float Val2.
struct CondDelta_Type {
    double Dist = 0;
    float Val1 = 0;
    float Val2 = 0;
    bool operator==(const CondDelta_Type&) const = default;
};

struct SphSegment {
    std::int32_t ObjNo = 0;
    double lat1 = 0, lon1 = 0, lat2 = 0, lon2 = 0;
    float val1 = 0, val2 = 0;
};

enum class MapKind { M3, R2 };

inline constexpr int kMapHeadBytes = 466;
inline constexpr int kMapRecordBytes = 28;

class ConductivityMap {
public:
    // Parses map bytes; throws std::runtime_error naming `name` when the
    // length is not the head plus whole records, a coordinate is off the
    // globe or a conductivity is not above 0.
    static ConductivityMap Parse(const QByteArray& bytes, const QString& name, MapKind kind);
    // The map file of the kind in the folder (name compared without case), or
    // nullptr when the folder holds none. Parsed once per file version;
    // throws as Parse does.
    static std::shared_ptr<const ConductivityMap> FromFolder(const QString& folder, MapKind kind);
    static QString FileName(MapKind kind);
    // How many times a map file has been parsed (tests see the cache work).
    static long ParseCount();

    const std::vector<SphSegment>& Segments() const { return segments_; }

    // The crossings of the great-circle path from P1 to P2, element 0 all
    // zero, then in map order; only segments whose first end lies within
    // max(200, 1.1 D/2) km of the path's midpoint take part.
    std::vector<CondDelta_Type> ValuesBetweenPoints(double lat1, double lon1, double lat2, double lon2) const;
    // The conductivity at a point from the order of boundaries along up to 16
    // rays; nullopt when no ray settles it (outside the map).
    std::optional<float> ValueAtPoint(double lat, double lon) const;

private:
    MapKind kind_ = MapKind::M3;
    std::vector<SphSegment> segments_;
};

// The conductivity sections along one radial from the reference point, to
// `Range` km (default 2146) on the azimuth (rounded to a whole degree).
// Computes when an answer is read after an input changed. Throws when the map
// cannot be read.
class clsCondRadial {
public:
    void SetMap(std::shared_ptr<const ConductivityMap> map);
    void SetAzimuth(double deg) { Let(azimuth_, deg); }
    void SetRefLat(double deg) { Let(refLat_, deg); }
    void SetRefLon(double deg) { Let(refLon_, deg); }
    void SetRange(double km) { Let(range_, km); }
    double Azimuth() const { return azimuth_; }
    double Range() const { return range_; }

    // Conductivity at the reference point; nullopt when no ray settles it.
    std::optional<float> Sigma();
    int Count();
    // Element 0 all zero, then the crossings by ascending distance.
    std::vector<CondDelta_Type> DeltaCond();
    // How many times the answers were computed.
    int Computations() const { return computations_; }

private:
    void Let(double& field, double v);
    void Update();

    std::shared_ptr<const ConductivityMap> map_;
    bool upToDate_ = false;
    double azimuth_ = 0, refLat_ = 0, refLon_ = 0, range_ = 0;
    std::optional<float> sigma_;
    std::vector<CondDelta_Type> delta_{CondDelta_Type{}};
    int computations_ = 0;
};

}  // namespace qvxAMGWave
