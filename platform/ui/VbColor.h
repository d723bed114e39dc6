#pragma once
// Colours as the drawing code stores them: a 32-bit value &H00BBGGRR (red in
// the low byte), the form of the classic RGB() function and of the settings
// and files. Conversion to and from QColor is done only here.

#include <QColor>

#include <cstdint>

constexpr std::int32_t RGB(int r, int g, int b)
{
    return static_cast<std::int32_t>((r & 0xFF) | ((g & 0xFF) << 8) | ((b & 0xFF) << 16));
}

constexpr int VbRed(std::int32_t color) { return color & 0xFF; }
constexpr int VbGreen(std::int32_t color) { return (color >> 8) & 0xFF; }
constexpr int VbBlue(std::int32_t color) { return (color >> 16) & 0xFF; }

inline QColor VbToQColor(std::int32_t color) { return QColor(VbRed(color), VbGreen(color), VbBlue(color)); }
inline std::int32_t QColorToVb(const QColor& c) { return RGB(c.red(), c.green(), c.blue()); }

inline constexpr std::int32_t vbBlack = 0x000000;
inline constexpr std::int32_t vbRed = 0x0000FF;
inline constexpr std::int32_t vbGreen = 0x00FF00;
inline constexpr std::int32_t vbYellow = 0x00FFFF;
inline constexpr std::int32_t vbBlue = 0xFF0000;
inline constexpr std::int32_t vbMagenta = 0xFF00FF;
inline constexpr std::int32_t vbCyan = 0xFFFF00;
inline constexpr std::int32_t vbWhite = 0xFFFFFF;
