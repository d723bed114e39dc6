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

namespace db {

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
            mix(a, b, load(p + i, 8));
        if (i < n)
            mix(a, b, load(p + i, n - i));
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
            .arg(finish(a_ ^ count), 16, 16, QLatin1Char('0'))
            .arg(finish(b_ + count), 16, 16, QLatin1Char('0'));
    }

private:
    static std::uint64_t load(const char* p, std::size_t n)
    {
        std::uint64_t w = 0;
        std::memcpy(&w, p, n);
        return w;
    }
    static void mix(std::uint64_t& a, std::uint64_t& b, std::uint64_t w)
    {
        a = std::rotl(a ^ w, 29) * 0xbf58476d1ce4e5b9ULL;
        b = std::rotl(b + w, 31) * 0x94d049bb133111ebULL;
    }
    static std::uint64_t finish(std::uint64_t x)
    {
        x ^= x >> 31;
        x *= 0x7fb5d329728ea185ULL;
        x ^= x >> 27;
        x *= 0x81dadef4bc2dd44dULL;
        return x ^ (x >> 33);
    }
    std::uint64_t a_ = 0x9e3779b97f4a7c15ULL;
    std::uint64_t b_ = 0x6a09e667f3bcc909ULL;
};

}  // namespace db
