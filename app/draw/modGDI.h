#pragma once
// Off-screen drawing: a memory surface of a given size in pixels, compatible
// with another surface (same pixel format and resolution), that the map's
// contour drawing paints into and then copies onto the map with one colour
// left transparent.

#include "platform/ui/DrawSurface.h"

#include <QImage>

#include <cstdint>
#include <memory>

namespace modGDI {

// The memory surface: the image and the drawing surface over it. The owner
// frees both by dropping the object (the surface first).
struct MemorySurface {
    QImage image;
    std::unique_ptr<DrawSurface> surface;
};

// Makes `out` a memory surface of width x height pixels in the pixel format
// and resolution of `like`'s device. False, with `out` empty, when the size
// is not positive or the image cannot be allocated.
bool CreateMemoryDC(const DrawSurface& like, int width, int height, MemorySurface& out);

// Copies the image onto the surface with its top-left corner at (x, y) in the
// surface's user scale, leaving out every pixel of the transparent colour
// (0x00BBGGRR). Drawn in copy mode whatever the surface's DrawMode.
void TransparentCopy(DrawSurface& target, double x, double y, const QImage& source, std::int32_t transparentColour);

}  // namespace modGDI
