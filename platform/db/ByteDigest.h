// A fast digest of bytes, to tell whether what a table was made from (or the
// table itself) is what it was: two independent 64-bit lanes over the bytes,
// eight at a time, given as 32 hexadecimal digits. Not a cryptographic hash:
// it guards against change, not against a forger.
#pragma once

#include <QByteArray>
#include <QString>

#include <bit>
#include <cstddef>
#include <cstdint>
#include <cstring>
#include <utility>

namespace db {

// What both digests below share: a word of up to eight bytes (the rest zero),
// and the last mix of a lane.
namespace digestwords {

inline std::uint64_t load(const char* p, std::size_t n)
{
    std::uint64_t w = 0;
    std::memcpy(&w, p, n);
    return w;
}

inline std::uint64_t finish(std::uint64_t x)
{
    x ^= x >> 31;
    x *= 0x7fb5d329728ea185ULL;
    x ^= x >> 27;
    x *= 0x81dadef4bc2dd44dULL;
    return x ^ (x >> 33);
}

}  // namespace digestwords

class ByteDigest {
public:
    void Add(const void* bytes, std::size_t n)
    {
        const auto* p = static_cast<const char*>(bytes);
        // The lanes are worked on in registers (the bytes could be the
        // digest's own, as far as the compiler knows).
        std::uint64_t a = a_, b = b_;
        std::size_t i = 0;
        for (; i + 8 <= n; i += 8)
            mix(a, b, digestwords::load(p + i, 8));
        if (i < n)
            mix(a, b, digestwords::load(p + i, n - i));
        mix(a, b, n);
        a_ = a;
        b_ = b;
    }
    template <class T>
    void AddValue(const T& v)
    {
        Add(&v, sizeof v);
    }
    void AddText(const QString& text)
    {
        const QByteArray b = text.toUtf8();
        Add(b.constData(), static_cast<std::size_t>(b.size()));
    }
    // `count`: a number folded in last (the rows digested, say).
    QString Hex(std::uint64_t count) const
    {
        return QStringLiteral("%1%2")
            .arg(digestwords::finish(a_ ^ count), 16, 16, QLatin1Char('0'))
            .arg(digestwords::finish(b_ + count), 16, 16, QLatin1Char('0'));
    }

private:
    static void mix(std::uint64_t& a, std::uint64_t& b, std::uint64_t w)
    {
        a = std::rotl(a ^ w, 29) * 0xbf58476d1ce4e5b9ULL;
        b = std::rotl(b + w, 31) * 0x94d049bb133111ebULL;
    }
    std::uint64_t a_ = 0x9e3779b97f4a7c15ULL;
    std::uint64_t b_ = 0x6a09e667f3bcc909ULL;
};

// The same kind of digest for many short pieces (the records of a table,
// say) at the speed of the bytes: four lanes side by side, 32 bytes a step,
// so that no lane waits on another's multiply. Its own digest (not
// ByteDigest's of the same bytes), given as 32 hexadecimal digits.
class WideDigest {
public:
    void Add(const void* bytes, std::size_t n)
    {
        const auto* p = static_cast<const char*>(bytes);
        std::uint64_t l0 = lanes_[0], l1 = lanes_[1], l2 = lanes_[2], l3 = lanes_[3];
        std::size_t i = 0;
        for (; i + 32 <= n; i += 32) {
            l0 = mix(l0, digestwords::load(p + i, 8), kMultipliers[0]);
            l1 = mix(l1, digestwords::load(p + i + 8, 8), kMultipliers[1]);
            l2 = mix(l2, digestwords::load(p + i + 16, 8), kMultipliers[2]);
            l3 = mix(l3, digestwords::load(p + i + 24, 8), kMultipliers[3]);
        }
        // The last words (at most three) and bytes, lane by lane; the size
        // last.
        const auto word = [&] {
            const std::uint64_t w = digestwords::load(p + i, n - i < 8 ? n - i : 8);
            i += 8;
            return w;
        };
        if (i < n)
            l0 = mix(l0, word(), kMultipliers[0]);
        if (i < n)
            l1 = mix(l1, word(), kMultipliers[1]);
        if (i < n)
            l2 = mix(l2, word(), kMultipliers[2]);
        if (i < n)
            l3 = mix(l3, word(), kMultipliers[3]);
        l3 = mix(l3, n, kMultipliers[3]);
        lanes_[0] = l0;
        lanes_[1] = l1;
        lanes_[2] = l2;
        lanes_[3] = l3;
    }
    QString Hex(std::uint64_t count) const
    {
        const auto [a, b] = Halves(count);
        return QStringLiteral("%1%2").arg(a, 16, 16, QLatin1Char('0')).arg(b, 16, 16, QLatin1Char('0'));
    }
    // The same digest folded to one 64-bit word, for files that keep it as a number.
    std::uint64_t Word(std::uint64_t count) const
    {
        const auto [a, b] = Halves(count);
        return a ^ b;
    }

private:
    std::pair<std::uint64_t, std::uint64_t> Halves(std::uint64_t count) const
    {
        return {digestwords::finish(lanes_[0] ^ std::rotl(lanes_[2], 17) ^ count),
                digestwords::finish(lanes_[1] + std::rotl(lanes_[3], 23) + count)};
    }
    static constexpr std::uint64_t kMultipliers[4] = {0xbf58476d1ce4e5b9ULL, 0x94d049bb133111ebULL,
                                                      0xd6e8feb86659fd93ULL, 0xa0761d6478bd642fULL};
    static std::uint64_t mix(std::uint64_t lane, std::uint64_t w, std::uint64_t multiplier)
    {
        return std::rotl(lane ^ w, 29) * multiplier;
    }
    std::uint64_t lanes_[4] = {0x9e3779b97f4a7c15ULL, 0x6a09e667f3bcc909ULL, 0xbb67ae8584caa73bULL,
                               0x3c6ef372fe94f82bULL};
};

}  // namespace db
