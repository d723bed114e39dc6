// A flat SRTM 3" tile: 1201 x 1201 big-endian posts, every one at the same
// height, for the roads whose figures the ground must not move.
#pragma once

#include <QByteArray>
#include <QFile>
#include <QString>

#include <gtest/gtest.h>

#include <cstdint>

namespace flattile {

inline void Write(const QString& file, std::int16_t metres)
{
    QByteArray post(2, '\0');
    post[0] = static_cast<char>((metres >> 8) & 0xFF);
    post[1] = static_cast<char>(metres & 0xFF);
    QFile f(file);
    ASSERT_TRUE(f.open(QIODevice::WriteOnly));
    const QByteArray row = post.repeated(1201);
    for (int r = 0; r < 1201; ++r)
        ASSERT_EQ(f.write(row), row.size());
}

}  // namespace flattile
