// AM readers: conductivity maps.
#include "FuzzTarget.h"

#include "components/am/groundwave/modM3Data.h"

#include <QtEndian>

#include <cstring>

namespace {

void PutF(QByteArray& b, float v)
{
    std::uint32_t bits;
    std::memcpy(&bits, &v, 4);
    char raw[4];
    qToLittleEndian(bits, raw);
    b.append(raw, 4);
}

std::vector<QByteArray> MapSeeds()
{
    QByteArray b(466, '\0');
    for (int i = 0; i < 6; ++i) {
        char raw[4];
        qToLittleEndian<std::int32_t>(i, raw);
        b.append(raw, 4);
        const float lat = 39.5f + 0.25f * static_cast<float>(i);
        for (float v : {lat, -99.5f, lat + 0.25f, -99.5f, 8.0f, 15.0f})
            PutF(b, v);
    }
    return {QByteArray(466, '\0'), b};
}

}  // namespace

ORBALYX_FUZZ_TARGET({"am_conductivity_map",
                     [](const QByteArray& b) {
                         const auto m = qvxAMGWave::ConductivityMap::Parse(b, QStringLiteral("M3DATA.BIN"),
                                                                          qvxAMGWave::MapKind::M3);
                         (void)m.ValuesBetweenPoints(40, -100, 40, -99);
                         (void)m.ValueAtPoint(40, -100);
                     },
                     MapSeeds, 300});
