/*
 * Builds a pattern database in memory and writes it to disk for tests to read. Database puts down
 * the header from Head, then one fixed-size entry per antenna, then the points of all antennas as
 * plain floats in the same order. Put and Padded supply the numbers and the fixed-width text from
 * which these parts are made. Numbers are copied in the byte order of the machine running the
 * test.
 */
#pragma once
// Pattern databases built byte by byte in the tests, independent of the
// component's own writer.
#include <QByteArray>
#include <QFile>
#include <QString>

#include <cstdint>
#include <cstring>
#include <string>
#include <vector>

namespace antfixture {

template <typename T>
inline void Put(QByteArray& b, T v)
{
    char c[sizeof(T)];
    std::memcpy(c, &v, sizeof(T));
    b.append(c, sizeof(T));
}

// Longer text is cut to the width and shorter text filled with blanks, so the fields after it keep
// their offsets.
inline QByteArray Padded(const std::string& s, int width)
{
    QByteArray b = QByteArray::fromStdString(s).left(width);
    return b + QByteArray(width - b.size(), ' ');
}

struct Antenna {
    Antenna(std::int32_t i, std::vector<std::vector<float>> p, std::string mk = {}, std::string md = {},
            std::string sv = {}, std::string cm = {}, bool st = false)
        : id(i), points(std::move(p)), make(std::move(mk)), model(std::move(md)), service(std::move(sv)),
          comment(std::move(cm)), standard(st)
    {
    }
    std::int32_t id = 0;
    std::vector<std::vector<float>> points;  // {az, field} or {az, depression, field}
    std::string make, model, service, comment;
    bool standard = false;
};

inline QByteArray Head(std::int32_t n)
{
    QByteArray b = Padded("test banner", 80);
    Put<double>(b, 46000.5);
    Put<std::int32_t>(b, n);
    Put<std::int32_t>(b, 0);
    Put<std::int32_t>(b, 0);
    return b;
}

// Antennas in the order given (the caller sorts them by id).
inline QByteArray Database(const std::vector<Antenna>& ants)
{
    QByteArray b = Head(std::int32_t(ants.size()));
    std::int32_t first = 0;
    for (const Antenna& a : ants) {
        Put<std::int32_t>(b, a.id);
        Put<std::int32_t>(b, std::int32_t(a.points.size()));
        Put<std::int32_t>(b, first);
        b += Padded(a.make, 3) + Padded(a.model, 60) + Padded(a.service, 2);
        Put<std::int16_t>(b, a.standard ? -1 : 0);
        b += Padded(a.comment, 255);
        // Counted in points, not floats or bytes: after antennas of 3 and 2 points the next one
        // starts at 5.
        first += std::int32_t(a.points.size());
    }
    for (const Antenna& a : ants)
        for (const auto& p : a.points)
            for (float v : p)
                Put<float>(b, v);
    return b;
}

inline QString Write(const QString& path, const QByteArray& bytes)
{
    QFile f(path);
    f.open(QIODevice::WriteOnly | QIODevice::Truncate);
    f.write(bytes);
    return path;
}

}  // namespace antfixture
