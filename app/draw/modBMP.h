#pragma once
// Colour bytes and the black-to-white copy of 24-bit bitmap files that the
// map prints raster underlays with.
//
// Bitmap files handled (Windows BMP, little-endian):
//
//   offset  size                 content
//        0     2                 "BM"
//        2     4                 file size
//        6     4                 reserved
//       10     4                 offset of the pixel data
//       14    40                 information header: width (signed 32-bit at
//                                file offset 18), height (file offset 22)
//       54    height x rowLength pixel rows, 3 x width bytes (blue, green,
//                                red per pixel) + width mod 4 padding bytes
//
// The copy takes the rows to follow the 54 header bytes and to be 24-bit,
// bottom-up; other bitmaps are outside what it handles.

#include <QString>

#include <cstdint>

namespace modBMP {

// Red is bits 0..7 of the colour, green 8..15, blue 16..23; bits 24..31 are
// ignored, so a negative value splits like its lowest three bytes.
void GetRGB(std::int32_t colour, std::uint8_t& red, std::uint8_t& green, std::uint8_t& blue);

// Copies the bitmap, replacing every pixel of exactly `find` by `put`; the
// headers and padding bytes are copied unchanged and nothing after the last
// row is copied. A missing source does nothing. The target is written whole
// to a temporary name and renamed, so a failed copy (unreadable or short
// source, unwritable target) leaves no partial target. Returns true when the
// target was written.
bool ReplaceColorInBMP(const QString& source, const QString& target, std::int32_t find, std::int32_t put);

}  // namespace modBMP
