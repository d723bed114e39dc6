/*
 * Packs antenna patterns and their descriptions into the fixed-width binary records of the two
 * pattern files. The two file functions walk a map keyed by pattern number, so the records come
 * out in ascending order.
 */
#include "tools/stationdb/PatternFiles.h"

#include <algorithm>
#include <cmath>

namespace stationdb {

namespace {

void putInt32(QByteArray& out, std::int32_t v)
{
    const auto u = static_cast<std::uint32_t>(v);
    for (int i = 0; i < 4; ++i)
        out.append(static_cast<char>((u >> (8 * i)) & 0xFF));
}

void putFixedText(QByteArray& out, const QString& text, int width)
{
    // Latin-1 gives one byte a character, and the cut comes before the fill, so the blank count
    // below cannot go negative.
    QByteArray t = text.toLatin1().left(width);
    t.append(QByteArray(width - t.size(), ' '));
    out.append(t);
}

}  // namespace

QByteArray PatternRecord(std::int32_t number, const std::array<float, 360>& field)
{
    QByteArray out;
    out.reserve(454);
    putInt32(out, number);
    for (int g = 0; g < 90; ++g) {
        std::uint64_t v = 0;
        for (int k = 0; k < 4; ++k) {
            const double f = std::clamp(static_cast<double>(field[4 * g + k]), 0.0, 1.023);
            const auto q = static_cast<std::uint64_t>(std::nearbyint(f * 1000.0));   // half to even
            // The clamp holds q to 1023, which fits 10 bits, so no azimuth spills into its
            // neighbour's. Fields 1.0, 0.5, 0, 0 give 1000 + (500 << 10) = 513000, written E8 D3
            // 07 00 00.
            v |= q << (10 * k);
        }
        for (int b = 0; b < 5; ++b)
            out.append(static_cast<char>((v >> (8 * b)) & 0xFF));
    }
    return out;
}

QByteArray DescriptionRecord(std::int32_t number, const QString& make, const QString& model)
{
    QByteArray out;
    out.reserve(67);
    putInt32(out, number);
    putFixedText(out, make, 3);
    putFixedText(out, model, 60);
    return out;
}

QByteArray PatternFileBytes(const std::map<std::int32_t, Pattern>& patterns)
{
    QByteArray out;
    for (const auto& [number, p] : patterns)
        out.append(PatternRecord(number, p.field));
    return out;
}

QByteArray DescriptionFileBytes(const std::map<std::int32_t, Pattern>& patterns)
{
    QByteArray out;
    for (const auto& [number, p] : patterns)
        out.append(DescriptionRecord(number, p.make, p.model));
    return out;
}

}  // namespace stationdb
