#include "app/map/modLabelPlacement.h"

#include "app/core/modErrorTrap.h"
#include "app/core/modGlobals.h"
#include "app/core/modSettings.h"
#include "app/core/modUtils.h"
#include "platform/tools/SettingsStore.h"
#include "platform/ui/DrawSurface.h"

#include <QRegularExpression>

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <memory>
#include <optional>
#include <vector>

namespace maplabels {

namespace {

struct Box {
    double x1, y1, x2, y2;
};

// A number that changes whenever something a text's extent depends on
// changes: the surface, its font, its scale or its size. Stamps are never
// reused, so a stored extent is taken only when it was measured under the
// very same state.
std::uint64_t MeasuringStamp(const DrawSurface& s)
{
    struct State {
        const DrawSurface* surface = nullptr;
        QFont font;
        double scaleWidth = 0, scaleHeight = 0;
        int pixelWidth = 0, pixelHeight = 0;
        std::uint64_t stamp = 0;
    };
    static State last;
    // The font is compared whole (QFont's equality covers every property its
    // text form holds), without building that text at each test.
    if (last.stamp == 0 || last.surface != &s || !(last.font == s.Font) || last.scaleWidth != s.ScaleWidth() ||
        last.scaleHeight != s.ScaleHeight() || last.pixelWidth != s.PixelWidth() ||
        last.pixelHeight != s.PixelHeight())
        last = {&s, s.Font, s.ScaleWidth(), s.ScaleHeight(), s.PixelWidth(), s.PixelHeight(), last.stamp + 1};
    return last.stamp;
}

Box Measure(const clsLabelOverlap& label, double p, std::uint64_t stamp)
{
    const DrawSurface& s = *label.PBox();
    clsLabelOverlap::Extent& e = label.MeasuredExtent();
    if (e.stamp != stamp)
        e = {stamp, MapTextWidth(s, label.Text()), MapTextHeight(s, label.Text())};
    const double w = e.width;
    const double h = e.height;
    const double x1 = label.x1() + (1.0 - p) * w / 2.0;
    const double y1 = label.y1() + (1.0 - p) * h / 2.0;
    return {x1, y1, x1 + p * w, y1 + p * h};
}

// True when the boxes lie clearly apart along x or y, so that no corner of
// either lies between the other's sides and no corners coincide. The margin
// stands for the rounding of Between's midpoint form, so a pair it would call
// touching is always tested in full.
bool ClearlyApart(const Box& a, const Box& b)
{
    auto apart = [](double a1, double a2, double b1, double b2) {
        const double aLo = std::min(a1, a2), aHi = std::max(a1, a2);
        const double bLo = std::min(b1, b2), bHi = std::max(b1, b2);
        const double margin = 1e-9 * (1.0 + std::abs(aLo) + std::abs(aHi) + std::abs(bLo) + std::abs(bHi));
        return aHi < bLo - margin || bHi < aLo - margin;
    };
    return apart(a.x1, a.x2, b.x1, b.x2) || apart(a.y1, a.y2, b.y1, b.y2);
}

// The boxes of the texts placed on one surface, filed in a grid of cells
// about one text in size, so that a new text is tested against its
// neighbours rather than against every text on the map. A box is filed in
// every cell its extent (widened by more than ClearlyApart's margin) touches,
// so any two boxes that are not clearly apart share a cell. Boxes that are not
// finite or span very many cells are kept apart and always tested.
//
// The index follows gPlacedLabels: it holds weak references to the records it
// filed, in order, and is used only while the list still begins with those
// very records (texts are appended as they are written); the records added
// since are filed then, and any other change (a list cleared, a surface
// forgotten, another font or scale, another permitted overlap) files the
// surface's texts afresh.
struct PlacedIndex {
    const DrawSurface* surface = nullptr;
    double p = 0;
    std::uint64_t stamp = 0;
    // Every record of the list seen, in order: its address and a weak
    // reference that tells whether it still lives.
    std::vector<const clsLabelOverlap*> filedAt;
    std::vector<std::weak_ptr<clsLabelOverlap>> filed;
    std::vector<Box> boxes;                             // boxes of this surface's records
    std::vector<std::size_t> everywhere;
    double cellW = 0, cellH = 0;
    // The cells: an open-addressed table of cell keys, each with the head of
    // its chain of filed boxes in `links`. Both keep their room when the
    // index is filed afresh, as it is at every repaint.
    struct Link {
        std::size_t box;
        std::uint32_t next;  // place in links + 1; 0 ends the chain
    };
    struct Slot {
        std::uint64_t key = 0;
        std::uint32_t head = 0;  // 0: an empty slot
    };
    std::vector<Link> links;
    std::vector<Slot> cellSlots = std::vector<Slot>(1024);
    std::size_t usedSlots = 0;
    mutable std::vector<std::size_t> near;
    mutable std::vector<std::uint32_t> seen;  // per box, the query that last met it
    mutable std::uint32_t query = 0;

    static constexpr double kMaxCellsPerBox = 64;

    struct Span {
        std::int64_t i0, i1, j0, j1;
    };
    std::optional<Span> SpanOf(const Box& b) const
    {
        const double xLo = std::min(b.x1, b.x2), xHi = std::max(b.x1, b.x2);
        const double yLo = std::min(b.y1, b.y2), yHi = std::max(b.y1, b.y2);
        if (!std::isfinite(xLo) || !std::isfinite(xHi) || !std::isfinite(yLo) || !std::isfinite(yHi))
            return std::nullopt;
        const double mx = 1e-7 * (1.0 + std::max(std::abs(xLo), std::abs(xHi)));
        const double my = 1e-7 * (1.0 + std::max(std::abs(yLo), std::abs(yHi)));
        const double i0 = std::floor((xLo - mx) / cellW), i1 = std::floor((xHi + mx) / cellW);
        const double j0 = std::floor((yLo - my) / cellH), j1 = std::floor((yHi + my) / cellH);
        if ((i1 - i0 + 1) * (j1 - j0 + 1) > kMaxCellsPerBox || std::abs(i0) > 1e9 || std::abs(i1) > 1e9 ||
            std::abs(j0) > 1e9 || std::abs(j1) > 1e9)
            return std::nullopt;
        return Span{static_cast<std::int64_t>(i0), static_cast<std::int64_t>(i1), static_cast<std::int64_t>(j0),
                    static_cast<std::int64_t>(j1)};
    }
    static std::uint64_t Key(std::int64_t i, std::int64_t j)
    {
        return (static_cast<std::uint64_t>(i) << 32) ^ (static_cast<std::uint64_t>(j) & 0xffffffffu);
    }
    std::size_t SlotOf(std::uint64_t key) const
    {
        const std::size_t mask = cellSlots.size() - 1;
        std::size_t at = static_cast<std::size_t>((key * 0x9E3779B97F4A7C15ull) >> 20) & mask;
        while (cellSlots[at].head != 0 && cellSlots[at].key != key)
            at = (at + 1) & mask;
        return at;
    }
    void AddToCell(std::uint64_t key, std::size_t box)
    {
        if (2 * (usedSlots + 1) > cellSlots.size()) {
            std::vector<Slot> old(cellSlots.size() * 2);
            old.swap(cellSlots);
            for (const Slot& o : old)
                if (o.head != 0)
                    cellSlots[SlotOf(o.key)] = o;
        }
        Slot& slot = cellSlots[SlotOf(key)];
        if (slot.head == 0) {
            slot.key = key;
            ++usedSlots;
        }
        links.push_back({box, slot.head});
        slot.head = static_cast<std::uint32_t>(links.size());
    }
    // Empty, its room kept.
    void Reset(const DrawSurface* s, double permitted, std::uint64_t measuringStamp)
    {
        surface = s;
        p = permitted;
        stamp = measuringStamp;
        filedAt.clear();
        filed.clear();
        boxes.clear();
        everywhere.clear();
        cellW = cellH = 0;
        links.clear();
        if (usedSlots != 0)
            std::fill(cellSlots.begin(), cellSlots.end(), Slot{});
        usedSlots = 0;
        seen.clear();
        query = 0;
    }
    void File(const Box& b)
    {
        const std::size_t k = boxes.size();
        if (cellW == 0) {  // the first box sets the cell size
            const double w = std::abs(b.x2 - b.x1), h = std::abs(b.y2 - b.y1);
            cellW = std::isfinite(w) && w > 0 ? w : 1.0;
            cellH = std::isfinite(h) && h > 0 ? h : 1.0;
        }
        boxes.push_back(b);
        seen.push_back(0);
        const auto span = SpanOf(b);
        if (!span) {
            everywhere.push_back(k);
            return;
        }
        for (std::int64_t i = span->i0; i <= span->i1; ++i)
            for (std::int64_t j = span->j0; j <= span->j1; ++j)
                AddToCell(Key(i, j), k);
    }
    // The boxes filed in the cells the candidate touches, each once; every box
    // when the candidate itself cannot be placed in the grid.
    const std::vector<std::size_t>& Near(const Box& a) const
    {
        near.clear();
        if (boxes.empty())
            return near;
        const auto span = SpanOf(a);
        if (!span) {
            for (std::size_t k = 0; k < boxes.size(); ++k)
                near.push_back(k);
            return near;
        }
        ++query;
        for (std::int64_t i = span->i0; i <= span->i1; ++i)
            for (std::int64_t j = span->j0; j <= span->j1; ++j) {
                for (std::uint32_t l = cellSlots[SlotOf(Key(i, j))].head; l != 0; l = links[l - 1].next) {
                    const std::size_t k = links[l - 1].box;
                    if (seen[k] != query) {
                        seen[k] = query;
                        near.push_back(k);
                    }
                }
            }
        return near;
    }
};

bool CornerInside(const Box& a, const Box& b);
bool ClearlyApart(const Box& a, const Box& b);

const PlacedIndex& IndexOfPlaced(const DrawSurface* surface, double p, std::uint64_t stamp)
{
    static PlacedIndex index;
    const auto& list = gPlacedLabels();
    bool valid = index.surface == surface && index.p == p && index.stamp == stamp && list.size() >= index.filed.size();
    // Texts are only appended, and a text forgotten is taken out of the list
    // (erased, or the list cleared or rebuilt): either the list is now shorter
    // than what was filed, or every record after the one taken out moves down,
    // so the last filed place holds another record. Checking the first and the
    // last filed places thus tells a list that only grew, at a constant cost
    // per test instead of one that grows with the texts placed (which made a
    // layer of n labels quadratic). A record still alive at the same address
    // is the same record.
    auto same = [&](std::size_t k) {
        const clsLabelOverlap* at = index.filedAt[k];
        return list[k].get() == at && (!at || !index.filed[k].expired());
    };
    if (valid && !index.filed.empty())
        valid = same(0) && same(index.filed.size() - 1);
    if (!valid)
        index.Reset(surface, p, stamp);
    for (std::size_t k = index.filed.size(); k < list.size(); ++k) {
        const auto& placed = list[k];
        index.filedAt.push_back(placed.get());
        index.filed.push_back(placed);
        if (placed && placed->PBox().get() == surface)
            index.File(Measure(*placed, p, stamp));
    }
    return index;
}

bool CornerInside(const Box& a, const Box& b)
{
    return (Between(a.x1, b.x1, b.x2) || Between(a.x2, b.x1, b.x2)) &&
           (Between(a.y1, b.y1, b.y2) || Between(a.y2, b.y1, b.y2));
}

}  // namespace

double MapTextWidth(const DrawSurface& t, const QString& text)
{
    return t.ScaleWidth() < 0 ? -t.TextWidth(text) : t.TextWidth(text);
}

double MapTextHeight(const DrawSurface& t, const QString& text)
{
    return t.ScaleHeight() < 0 ? -t.TextHeight(text) : t.TextHeight(text);
}

std::vector<std::shared_ptr<clsLabelOverlap>>& gPlacedLabels()
{
    static std::vector<std::shared_ptr<clsLabelOverlap>> labels;
    return labels;
}

bool Between(double x, double a, double b)
{
    const double mid = (a + b) / 2.0;
    const double half = std::abs(b - a) / 2.0;
    return mid - half < x && x < mid + half;
}

void SetPBoxDefault(DrawSurface& target)
{
    QFont font(QStringLiteral("Tahoma"));
    font.setPointSizeF(9);
    font.setWeight(QFont::Normal);
    font.setBold(false);
    font.setItalic(false);
    font.setUnderline(false);
    font.setStrikeOut(false);
    target.ForeColor = 0;
    target.DrawMode = vbCopyPen;
    target.DrawStyle = vbSolid;
    target.DrawWidth = static_cast<int>(modUtils::GetLineWeight(target, 1));
    target.FillColor = 0;
    target.FillStyle = vbFSTransparent;
    target.Font = font;
    target.FontTransparent = true;
}

void ClearAllLabels(const QString& targetName)
{
    auto& list = gPlacedLabels();
    std::vector<std::shared_ptr<clsLabelOverlap>> kept;
    kept.reserve(list.size());
    for (const auto& l : list) {
        const auto& box = l ? l->PBox() : nullptr;
        if (!box || box->IsPrinter() || box->Name == targetName)
            continue;
        kept.push_back(l);
    }
    list = std::move(kept);
}

double PermittedOverlap()
{
    const QString text =
        Settings().GetSetting(Globals().AppTitle, QStringLiteral("Map"), QStringLiteral("PermLabelOverlap"), 1);
    static const QRegularExpression lead(QStringLiteral(R"(^\s*([-+]?(\d+\.?\d*|\.\d+)([eE][-+]?\d+)?))"));
    const auto m = lead.match(text);
    return m.hasMatch() ? static_cast<double>(m.captured(1).toFloat()) : 0.0;
}

bool DoesLabelOverlap(const clsLabelOverlap& candidate) { return DoesLabelOverlap(candidate, PermittedOverlap()); }

bool DoesLabelOverlap(const clsLabelOverlap& candidate, double p)
{
    try {
        if (p <= 0 || !candidate.PBox())
            return false;
        const std::uint64_t stamp = MeasuringStamp(*candidate.PBox());
        const Box a = Measure(candidate, p, stamp);
        const PlacedIndex& index = IndexOfPlaced(candidate.PBox().get(), p, stamp);
        auto overlaps = [&a](const Box& b) {
            if (ClearlyApart(a, b))
                return false;
            if (CornerInside(a, b) || CornerInside(b, a))
                return true;
            return (b.x1 == a.x1 && b.y1 == a.y1) || (b.x2 == a.x2 && b.y2 == a.y2);
        };
        for (std::size_t k : index.Near(a))
            if (overlaps(index.boxes[k]))
                return true;
        for (std::size_t k : index.everywhere)
            if (overlaps(index.boxes[k]))
                return true;
        return false;
    } catch (const std::exception& e) {
        bool show = true;
        modErrorTrap::ErrTrap("frmDispJobMap:DoesLabelOverlap:1", show, e);
        return false;
    }
}

}  // namespace maplabels
