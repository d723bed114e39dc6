// Small topographic disks built in code: tiny JPEGs made with QImage, packed
// into ".tpq" files laid out as the map disks hold them.
#pragma once

#include "platform/tools/SettingsStore.h"

#include <QBuffer>
#include <QByteArray>
#include <QColor>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QImage>
#include <QtEndian>

#include <cstring>
#include <vector>

namespace topofixture {

// A 4 x 4 JPEG of one colour.
inline QByteArray Jpeg(QColor colour, int size = 4)
{
    QImage img(size, size, QImage::Format_RGB32);
    img.fill(colour);
    QByteArray bytes;
    QBuffer buf(&bytes);
    buf.open(QIODevice::WriteOnly);
    img.save(&buf, "JPG");
    return bytes;
}

// The JPEG with an APP1 segment right after its start holding another whole
// JPEG (a thumbnail), as cameras and map tools write them.
inline QByteArray JpegWithThumbnail(QColor colour)
{
    const QByteArray outer = Jpeg(colour, 8);
    const QByteArray thumb = Jpeg(Qt::white, 2);
    QByteArray app1("\xFF\xE1", 2);
    const int length = 2 + 6 + thumb.size();
    app1.append(static_cast<char>(length >> 8)).append(static_cast<char>(length & 0xFF));
    app1.append("Exif\0\0", 6).append(thumb);
    return outer.left(2) + app1 + outer.mid(2);
}

inline void PutDouble(QByteArray& out, double v)
{
    quint64 bits = 0;
    std::memcpy(&bits, &v, sizeof bits);
    char raw[8];
    qToLittleEndian(bits, raw);
    out.append(raw, 8);
}

// Header (4 unused bytes, west, north, east, south) and the images in order.
inline QByteArray Tpq(const std::vector<QByteArray>& images, double west = 0, double north = 0, double east = 0,
                      double south = 0)
{
    QByteArray out(4, '\0');
    for (double v : {west, north, east, south})
        PutDouble(out, v);
    out.append(QByteArray(12, '\x55'));  // bytes the reader does not use
    for (const QByteArray& i : images)
        out.append(i).append(QByteArray(3, '\0'));
    return out;
}

// n images of distinct colours; image `thumbAt` (0-based) carries a thumbnail.
inline std::vector<QByteArray> Images(int n, int thumbAt = -1)
{
    std::vector<QByteArray> out;
    for (int k = 0; k < n; ++k) {
        const QColor c = QColor::fromHsv((k * 37) % 360, 200, 200);
        out.push_back(k == thumbAt ? JpegWithThumbnail(c) : Jpeg(c));
    }
    return out;
}

inline void Write(const QString& path, const QByteArray& bytes)
{
    QDir().mkpath(QFileInfo(path).absolutePath());
    QFile f(path);
    f.open(QIODevice::WriteOnly);
    f.write(bytes);
}

inline void UseTopoFolder(const QString& folder)
{
    SettingsStore::instance().SaveSetting(QStringLiteral("Common"), QStringLiteral("Folders"),
                                          QStringLiteral("TOPOFolder"), folder);
}

}  // namespace topofixture
