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
        QString font;
        double scaleWidth = 0, scaleHeight = 0;
        int pixelWidth = 0, pixelHeight = 0;
        std::uint64_t stamp = 0;
    };
    static State last;
    const QString font = s.Font.toString();
    if (last.stamp == 0 || last.surface != &s || last.font != font || last.scaleWidth != s.ScaleWidth() ||
        last.scaleHeight != s.ScaleHeight() || last.pixelWidth != s.PixelWidth() ||
        last.pixelHeight != s.PixelHeight())
        last = {&s, font, s.ScaleWidth(), s.ScaleHeight(), s.PixelWidth(), s.PixelHeight(), last.stamp + 1};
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
        for (const auto& placed : gPlacedLabels()) {
            if (!placed || placed->PBox() != candidate.PBox())
                continue;
            const Box b = Measure(*placed, p, stamp);
            if (ClearlyApart(a, b))
                continue;
            if (CornerInside(a, b) || CornerInside(b, a))
                return true;
            if ((b.x1 == a.x1 && b.y1 == a.y1) || (b.x2 == a.x2 && b.y2 == a.y2))
                return true;
        }
        return false;
    } catch (const std::exception& e) {
        bool show = true;
        modErrorTrap::ErrTrap("frmDispJobMap:DoesLabelOverlap:1", show, e);
        return false;
    }
}

}  // namespace maplabels
