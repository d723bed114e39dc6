#pragma once
// Colours the repaint tests give their layers, and pixel counts of them.

#include "platform/ui/VbColor.h"

#include <QImage>

#include <cstdint>

namespace repainttest {

constexpr std::int32_t kRed = 255;          // &H0000FF
constexpr std::int32_t kBlue = 16711680;    // &HFF0000
constexpr std::int32_t kGreen = 65280;
constexpr std::int32_t kYellow = 65535;

// A classic colour as the image's 0xRRGGBB.
inline QRgb Rgb(std::int32_t vb) { return VbToQColor(vb).rgb() & 0xFFFFFF; }

inline int Count(const QImage& im, QRgb c)
{
    int n = 0;
    for (int y = 0; y < im.height(); ++y)
        for (int x = 0; x < im.width(); ++x)
            n += (im.pixel(x, y) & 0xFFFFFF) == c;
    return n;
}

}  // namespace repainttest
