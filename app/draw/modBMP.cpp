/*
 * Splits colour values into bytes and uses them to recolour a bitmap held whole in memory, which
 * is written out only once every row is done.
 */
#include "app/draw/modBMP.h"

#include "platform/tools/FileTools.h"

#include <QFile>

#include <cstring>

namespace modBMP {

void GetRGB(std::int32_t colour, std::uint8_t& red, std::uint8_t& green, std::uint8_t& blue)
{
    const auto v = static_cast<std::uint32_t>(colour);
    // For example, 0x00FF8000 gives red 0, green 128 and blue 255.
    red = static_cast<std::uint8_t>(v & 0xFF);
    green = static_cast<std::uint8_t>((v >> 8) & 0xFF);
    blue = static_cast<std::uint8_t>((v >> 16) & 0xFF);
}

bool ReplaceColorInBMP(const QString& source, const QString& target, std::int32_t find, std::int32_t put)
{
    if (!QFile::exists(source))
        return false;
    try {
        std::uint8_t fr = 0, fg = 0, fb = 0, pr = 0, pg = 0, pb = 0;
        GetRGB(find, fr, fg, fb);
        GetRGB(put, pr, pg, pb);

        const QByteArray in = FileTools::ReadFile(source);
        constexpr qsizetype kHeaders = 14 + 40;
        if (in.size() < kHeaders)
            return false;
        std::int32_t width = 0, height = 0;
        std::memcpy(&width, in.constData() + 18, 4);
        std::memcpy(&height, in.constData() + 22, 4);
        // A top-down bitmap (negative height) gets its headers only.
        const qint64 rows = height > 0 ? height : 0;
        const qint64 w = width > 0 ? width : 0;
        // Adding w mod 4 rounds a row up to a multiple of four bytes: a width of 5 gives 15 + 1 =
        // 16, and a width of 2 gives 6 + 2 = 8.
        const qint64 rowLength = 3 * w + w % 4;
        // The loops below do no bounds checks of their own, so a file shorter than its header
        // promises must be turned away here.
        if (in.size() < kHeaders + rows * rowLength)
            return false;

        QByteArray out = in.left(kHeaders + rows * rowLength);
        char* px = out.data() + kHeaders;
        for (qint64 row = 0; row < rows; ++row) {
            char* p = px + row * rowLength;
            for (qint64 x = 0; x < w; ++x, p += 3) {
                auto* b = reinterpret_cast<std::uint8_t*>(p);
                // Pixels are stored blue first, hence the reversed order. All three bytes must
                // match; near shades stay as they are.
                if (b[0] == fb && b[1] == fg && b[2] == fr) {
                    b[0] = pb;
                    b[1] = pg;
                    b[2] = pr;
                }
            }
        }
        FileTools::WriteFileAtomic(target, out);
        return true;
    } catch (const std::exception&) {
        // The copy reports nothing: the caller prints the original instead.
        return false;
    }
}

}  // namespace modBMP
