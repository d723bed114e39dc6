#pragma once
// Circles of any size on a drawing surface whose coordinate origin is at the
// map centre, and the small Min/Max comparisons the program uses everywhere.
//
// DrawCircle draws the outline as 126 chords (t = 0, 0.05, ... 6.25 rad) and
// skips every chord with both ends outside the window |x| < 2|ScaleWidth|,
// |y| < 2|ScaleHeight| about the origin, so a ring far larger than the map
// costs only the chords that can show. DrawFillCircle hands the surface's own
// circle method only discs under 4000 pixels in radius and fills larger ones
// with one vertical line per pixel column, clipped about the visible area.
// Both leave the surface's ForeColor, FillColor/FillStyle and DrawMode as set.

#include "app/core/VariantValue.h"
#include "platform/ui/DrawSurface.h"

#include <cstdint>

namespace modCircle {

void DrawCircle(DrawSurface& surface, double x, double y, double radius, std::int32_t colour);
// The same outline drawn chord by chord through the surface's Line: what
// DrawCircle draws wherever it cannot lay the ring down at once (printers,
// broken line styles), and the picture it must match on images.
void DrawCircleByChords(DrawSurface& surface, double x, double y, double radius, std::int32_t colour);
void DrawFillCircle(DrawSurface& surface, double x, double y, double radius, std::int32_t colour,
                    std::int32_t fillStyle);

// The smaller (larger) of a and b, b on a tie; then c when given and
// smaller (larger) still.
template <class T>
T Min(T a, T b)
{
    return a < b ? a : b;
}
template <class T>
T Min(T a, T b, T c)
{
    const T m = Min(a, b);
    return c < m ? c : m;
}
template <class T>
T Max(T a, T b)
{
    return a > b ? a : b;
}
template <class T>
T Max(T a, T b, T c)
{
    const T m = Max(a, b);
    return c > m ? c : m;
}

// The same over variant values (database fields): numbers compared by value
// whatever their kind, texts as texts, a number below any text; c left empty
// (or the empty text) is not taken. The result is the chosen value itself.
VariantValue Min(const VariantValue& a, const VariantValue& b, const VariantValue& c = VariantValue());
VariantValue Max(const VariantValue& a, const VariantValue& b, const VariantValue& c = VariantValue());

}  // namespace modCircle
