// Polygon::Draw, kept apart from the geometry so that code which only
// measures polygons does not pull in the drawing layer.
#include "app/core/Polygon.h"

#include "platform/ui/DrawSurface.h"

namespace {

// Restores the target's pen settings however Draw leaves.
class PenGuard {
public:
    explicit PenGuard(DrawSurface& s) : s_(s), width_(s.DrawWidth), style_(s.DrawStyle), mode_(s.DrawMode) {}
    ~PenGuard()
    {
        s_.DrawWidth = width_;
        s_.DrawStyle = style_;
        s_.DrawMode = mode_;
    }
    PenGuard(const PenGuard&) = delete;
    PenGuard& operator=(const PenGuard&) = delete;

private:
    DrawSurface& s_;
    int width_, style_, mode_;
};

// The "no reference point" value of refLat/refLon.
constexpr double kNoReference = 999.0;

}  // namespace

void Polygon::Draw(DrawSurface& target, std::int32_t color, double refLat, double refLon, bool refresh,
                   bool closed, OpenEdge openEdge, const GeoCalc& geo) const
{
    const std::size_t n = pts_.size();
    if (n == 0)
        return;
    double dx = 0.0, dy = 0.0;
    if (refLat != kNoReference && refLon != kNoReference) {
        double north = 0.0, west = 0.0;
        geo.LatLonToKm(refLat, refLon, zeroLat_, zeroLon_, north, west);
        dx = west;
        dy = north;
    }
    const auto X = [&](std::size_t i) { return pts_[i][0] / 1000.0 + dx; };
    const auto Y = [&](std::size_t i) { return pts_[i][1] / 1000.0 + dy; };

    PenGuard guard(target);
    const int weight = DrawWeight.toInt32();
    target.DrawWidth = weight > 0 ? weight : 1;
    for (std::size_t i = 1; i < n; ++i)
        target.Line(X(i - 1), Y(i - 1), X(i), Y(i), color);
    if (n > 2 || (n == 2 && closed)) {
        if (closed) {
            target.Line(X(n - 1), Y(n - 1), X(0), Y(0), color);
        } else if (openEdge == OpenEdge::Dotted) {
            target.DrawWidth = 1;
            target.DrawStyle = vbDot;
            target.Line(X(n - 1), Y(n - 1), X(0), Y(0), color);
        }
    }
    if (refresh)
        target.Refresh();
}
