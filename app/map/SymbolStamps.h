#pragma once
// The pixels a symbol drawing set, kept so that the same symbol on the next
// repaint lays them down again instead of drawing the shape anew.
//
// A map of thousands of station symbols is painted again and again at the
// same view (another layer switched, the window uncovered), and each tiny
// hatched disc costs the raster engine its whole path machinery (curves
// flattened, filled and stroked). On an image, unantialiased, in copy mode,
// such a disc sets some pixels to one opaque colour and leaves the rest
// alone, whatever lies below. (Call signs do not: their glyphs are blended
// with what lies below, so they are always written.)
//
// So a disc is drawn on the target as usual the first time it is seen; the
// second time it is drawn on a clear scratch image of the target's size and
// scale instead, and the pixels it set there are copied to the target and
// kept; from then on the kept pixels are laid down. A disc is known by every
// input it is drawn from (place, radius, colour, fill style) and the
// target's state (size, scale, line width and style, resolution): any change
// of that state forgets every kept disc. What the stamps cannot stand for (a
// drawing not opaque in one colour, a target that is no plain image or is
// clipped, transformed, antialiased or in another draw mode, a disc the
// surface would draw line by line) is always drawn.

#include <QHash>
#include <QImage>

#include <cstdint>
#include <functional>
#include <memory>
#include <vector>

class DrawSurface;

namespace MapOverlays {

class SymbolStamps {
public:
    SymbolStamps();
    ~SymbolStamps();
    SymbolStamps(const SymbolStamps&) = delete;
    SymbolStamps& operator=(const SymbolStamps&) = delete;

    // modCircle::DrawFillCircle(target, x, y, radius, colour, fillStyle).
    void FillCircle(DrawSurface& target, double x, double y, double radius, std::int32_t colour,
                    std::int32_t fillStyle);
private:
    struct Key {
        double x = 0, y = 0, r = 0;
        std::int32_t colour = 0, style = 0;
        bool operator==(const Key&) const = default;
    };
    friend std::size_t qHash(const Key& k, std::size_t seed);
    struct Stamp {
        int seen = 0;
        bool kept = false;   // pixels below stand for the call
        bool never = false;  // the call cannot be stood for
        QRgb ink = 0;
        std::vector<std::pair<int, int>> pixels;
        double afterX = 0, afterY = 0;  // the current point the call leaves
    };
    struct State {
        int w = 0, h = 0, dpiX = 0, dpiY = 0;
        double left = 0, top = 0, width = 0, height = 0, twips = 0;
        int drawWidth = 0, drawStyle = 0;
        bool operator==(const State&) const = default;
    };

    // The target's image when stamps can stand in for calls on it.
    QImage* Plain(DrawSurface& target);
    // The kept call, after the same call has been seen; null when it is to
    // be drawn on the target.
    Stamp* Find(DrawSurface& target, const Key& key, const std::function<void(DrawSurface&)>& draw,
                const QRect& window);
    static void LayDown(QImage& image, const Stamp& s);

    State state_;
    QHash<Key, Stamp> stamps_;
    QImage scratch_;
    std::unique_ptr<DrawSurface> scratchSurface_;
};

}  // namespace MapOverlays
