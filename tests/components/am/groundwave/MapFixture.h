// Hand-made conductivity maps for the tests.
#pragma once

#include <QByteArray>
#include <QtEndian>

#include <cstdint>
#include <cstring>
#include <vector>

namespace amtest {

struct Seg { std::int32_t obj; float lat1, lon1, lat2, lon2, val1, val2; };

inline void PutF(QByteArray& b, float v)
{
    std::uint32_t bits;
    std::memcpy(&bits, &v, 4);
    char raw[4];
    qToLittleEndian(bits, raw);
    b.append(raw, 4);
}

inline QByteArray MapBytes(const std::vector<Seg>& segs)
{
    QByteArray b(466, '\0');
    for (const Seg& s : segs) {
        char raw[4];
        qToLittleEndian(s.obj, raw);
        b.append(raw, 4);
        for (float v : {s.lat1, s.lon1, s.lat2, s.lon2, s.val1, s.val2})
            PutF(b, v);
    }
    return b;
}

// A north-south boundary at the longitude from 36 to 44 degrees north, in
// pieces of half a degree (maps keep their segments short).
inline void Meridian(std::vector<Seg>& out, std::int32_t obj, float lon, float west, float east, bool reversed = false)
{
    for (float lat = 36; lat < 44; lat += 0.5f) {
        if (reversed)
            out.push_back({obj, lat + 0.5f, lon, lat, lon, east, west});
        else
            out.push_back({obj, lat, lon, lat + 0.5f, lon, west, east});
    }
}

// Boundaries east of (40, -100): 8 mS/m | 15 mS/m at -99.5, 15 | 4 at -99
// (written with its sides the other way round), 4 | 30 at -98.5.
inline std::vector<Seg> Boundaries()
{
    std::vector<Seg> s;
    Meridian(s, 1, -99.5f, 8, 15);
    Meridian(s, 2, -99, 15, 4, true);
    Meridian(s, 3, -98.5f, 4, 30);
    return s;
}

}  // namespace amtest
