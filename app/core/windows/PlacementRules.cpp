/*
 * Reckons window places by arithmetic on rectangles alone, with no widget touched and no state
 * kept between calls. Each rule hands its input back when there is nothing to mend or to mend it
 * by; the others choose an area or a free room and clamp the rectangle into it. FitToScreen builds
 * on FitOnScreen, and ClearOfMostCovers repeats ClearOfCovers with fewer covers. QRect's right()
 * and bottom() are the last pixels inside, hence the + 1 and - 1 at the edges.
 */
#include "app/core/windows/PlacementRules.h"

#include <algorithm>
#include <vector>

namespace modUtilForm {

QRect KeepOnScreen(const QRect& frame, const QList<QRect>& available)
{
    if (available.isEmpty() || !frame.isValid())
        return frame;
    constexpr int kTitleStrip = 24, kGrip = 100;
    const QRect strip(frame.topLeft(), QSize(frame.width(), std::min(frame.height(), kTitleStrip)));
    for (const QRect& a : available) {
        const QRect i = a.intersected(strip);
        // Each area is judged alone, so parts of the strip on two screens are not added up. A
        // frame 800 wide at x 1850 on an area 1920 wide shows 70 pixels, fewer than 100, and is
        // moved to x 1920 - 800 = 1120.
        if (i.isValid() && i.height() == strip.height() && i.width() >= std::min(frame.width(), kGrip))
            return frame;
    }
    const QRect* best = nullptr;
    long long bestArea = 0;
    for (const QRect& a : available) {
        const QRect i = a.intersected(frame);
        const long long area = i.isValid() ? static_cast<long long>(i.width()) * i.height() : 0;
        if (!best || area > bestArea) {
            best = &a;
            bestArea = area;
        }
    }
    const QRect& a = bestArea > 0 ? *best : available.first();
    // Right and bottom edges first, then left and top, so that a window
    // larger than the area keeps its title bar and top-left corner in view.
    int x = std::min(frame.x(), a.right() + 1 - frame.width());
    int y = std::min(frame.y(), a.bottom() + 1 - frame.height());
    x = std::max(x, a.x());
    y = std::max(y, a.y());
    return QRect(QPoint(x, y), frame.size());
}

QRect KeepClearOfBars(const QRect& frame, const QRect& bars)
{
    if (!bars.isValid() || !frame.intersects(bars))
        return frame;
    // No screen is known here, so the result may run past the foot of one; ClearOfBarsOnScreen
    // sees to that where the window may be made shorter.
    return frame.translated(0, bars.bottom() + 1 - frame.top());
}


QRect FitOnScreen(const QRect& frame, const QList<QRect>& available)
{
    if (available.isEmpty() || !frame.isValid())
        return frame;
    const QRect* best = &available.first();
    // Starting below zero lets the first area win even with no overlap; on a tie the earlier area
    // stays.
    long long bestArea = -1;
    for (const QRect& a : available) {
        const QRect i = a.intersected(frame);
        const long long area = i.isValid() ? static_cast<long long>(i.width()) * i.height() : 0;
        if (area > bestArea) {
            best = &a;
            bestArea = area;
        }
    }
    const QRect& a = *best;
    int x = std::min(frame.x(), a.right() + 1 - frame.width());
    int y = std::min(frame.y(), a.bottom() + 1 - frame.height());
    x = std::max(x, a.x());
    y = std::max(y, a.y());
    return QRect(QPoint(x, y), frame.size());
}

QRect FitToScreen(const QRect& frame, const QList<QRect>& available)
{
    if (available.isEmpty() || !frame.isValid())
        return frame;
    // The area it overlaps most, as FitOnScreen takes it.
    const QRect moved = FitOnScreen(frame, available);
    // FitOnScreen returns only a rectangle, so the area it chose is found again by the moved
    // corner. A frame of 2400 x 1200 at (100, 50) on a 1920 x 1040 area at the origin is cut to
    // 1920 x 1040 and ends at (0, 0).
    QRect area = available.first();
    for (const QRect& a : available)
        if (a.contains(moved.topLeft())) {
            area = a;
            break;
        }
    return FitOnScreen(QRect(frame.topLeft(), frame.size().boundedTo(area.size())), available);
}


QRect PlaceClearOf(const QRect& frame, const QRect& obstacle, const QRect& area)
{
    if (!frame.intersects(obstacle))
        return frame;
    const auto within = [&area](QRect r) {
        // The area's left edge is applied last, so a rectangle wider than the area starts at that
        // edge; the next line does the same for the top.
        r.moveLeft(std::max(area.left(), std::min(r.left(), area.right() + 1 - r.width())));
        r.moveTop(std::max(area.top(), std::min(r.top(), area.bottom() + 1 - r.height())));
        return r;
    };
    const auto covered = [&obstacle](const QRect& r) {
        const QRect i = r.intersected(obstacle);
        return i.isEmpty() ? 0LL : static_cast<long long>(i.width()) * i.height();
    };
    // Beside (left, right), then below and above, each kept within the area.
    QRect candidates[] = {frame, frame, frame, frame};
    candidates[0].moveRight(obstacle.left() - 1);
    candidates[1].moveLeft(obstacle.right() + 1);
    candidates[2].moveTop(obstacle.bottom() + 1);
    candidates[3].moveBottom(obstacle.top() - 1);
    QRect best = frame;
    long long bestCovered = covered(frame);
    int bestShift = 0;
    for (QRect c : candidates) {
        // Clamping can push a candidate back over the obstacle, so the cover is measured only
        // afterwards.
        c = within(c);
        const long long cov = covered(c);
        const int shift = (c.topLeft() - frame.topLeft()).manhattanLength();
        // The least covered place wins, then the shortest move. With an obstacle over x 500 to
        // 699, a frame 300 wide at x 480 would move 280 to the left or 220 to the right, so right
        // wins if both are clear.
        if (cov < bestCovered || (cov == bestCovered && shift < bestShift)) {
            best = c;
            bestCovered = cov;
            bestShift = shift;
        }
    }
    return best;
}

QRect ClearOfCovers(const QRect& outer, const QList<QRect>& covers, const QRect& area, const QSize& least)
{
    QList<QRect> over;
    for (const QRect& o : covers)
        if (o.intersects(area))
            over << o;
    const auto clear = [&over](const QRect& r) {
        return std::none_of(over.begin(), over.end(), [&r](const QRect& o) { return o.intersects(r); });
    };
    if (clear(outer))
        return outer;
    // The free rooms are bounded by the area's edges and the covers' edges.
    std::vector<int> lefts{area.left()}, rights{area.right()}, tops{area.top()}, bottoms{area.bottom()};
    // A cover over x 600 to 799 in an area of 0 to 999 adds the left edge 800 and the right edge
    // 599, giving the rooms 0 to 599 and 800 to 999.
    for (const QRect& o : over) {
        lefts.push_back(o.right() + 1);
        rights.push_back(o.left() - 1);
        tops.push_back(o.bottom() + 1);
        bottoms.push_back(o.top() - 1);
    }
    QRect best = outer;
    long long bestShown = -1;
    int bestShift = 0;
    // With n covers over the area there are n + 1 choices for each edge, so (n + 1)^4 rooms are
    // tried: 256 for three covers.
    for (int l : lefts)
        for (int r : rights)
            for (int t : tops)
                for (int b : bottoms) {
                    const QRect room = QRect(QPoint(l, t), QPoint(r, b)).intersected(area);
                    // Edges taken from different covers can enclose another cover, so size alone
                    // does not make a room free.
                    if (room.width() < least.width() || room.height() < least.height() || !clear(room))
                        continue;
                    QRect c(outer.topLeft(), outer.size().boundedTo(room.size()));
                    // The size was bounded to the room's just above, which keeps the clamp's lower
                    // limit from exceeding its upper one.
                    c.moveLeft(std::clamp(c.left(), room.left(), room.right() + 1 - c.width()));
                    c.moveTop(std::clamp(c.top(), room.top(), room.bottom() + 1 - c.height()));
                    const long long shown = static_cast<long long>(c.width()) * c.height();
                    const int shift = (c.topLeft() - outer.topLeft()).manhattanLength();
                    if (shown > bestShown || (shown == bestShown && shift < bestShift)) {
                        best = c;
                        bestShown = shown;
                        bestShift = shift;
                    }
                }
    return best;
}

QRect ClearOfMostCovers(const QRect& outer, const QList<QRect>& covers, const QList<QRect>& kept, const QRect& area,
                        const QSize& least)
{
    QList<QRect> yielding = covers;
    const auto size = [](const QRect& r) { return static_cast<long long>(r.width()) * r.height(); };
    // Smallest first, so that shortening the list from its end gives up the largest cover.
    std::stable_sort(yielding.begin(), yielding.end(), [&size](const QRect& a, const QRect& b) { return size(a) < size(b); });
    // The last round, n = 0, tries with the kept rectangles alone.
    for (qsizetype n = yielding.size(); n >= 0; --n) {
        const QList<QRect> use = kept + yielding.mid(0, n);
        const QRect placed = ClearOfCovers(outer, use, area, least);
        // ClearOfCovers returns the window unchanged when it finds no room, so its answer has to
        // be tested again here.
        if (std::none_of(use.begin(), use.end(), [&placed](const QRect& o) { return o.intersects(placed); }))
            return placed;
    }
    return outer;
}

}  // namespace modUtilForm
