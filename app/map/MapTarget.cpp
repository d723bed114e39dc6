#include "app/map/MapTarget.h"

#include "app/core/modUtils.h"
#include "app/map/MapSettings.h"
#include "platform/tools/GeoCalc.h"
#include "platform/ui/DrawSurface.h"

#include <algorithm>

namespace MapTarget {

void SetPBoxDefault(DrawSurface& t)
{
    QFont font(QStringLiteral("Tahoma"));
    font.setPointSizeF(9);
    font.setWeight(QFont::Normal);
    t.Font = font;
    t.ForeColor = 0;
    t.DrawMode = vbCopyPen;
    t.DrawStyle = vbSolid;
    t.DrawWidth = static_cast<int>(modUtils::GetLineWeight(t, 1));
    t.FillColor = 0;
    t.FillStyle = vbFSTransparent;
    t.FontTransparent = true;
}

double MapTextWidth(const DrawSurface& t, const QString& text)
{
    return t.ScaleWidth() < 0 ? -t.TextWidth(text) : t.TextWidth(text);
}

double MapTextHeight(const DrawSurface& t, const QString& text)
{
    // Lines advance downward: negative when y grows upward.
    return t.ScaleHeight() < 0 ? -t.TextHeight(text) : t.TextHeight(text);
}

std::vector<std::shared_ptr<clsLabelOverlap>>& gPlacedLabels()
{
    static std::vector<std::shared_ptr<clsLabelOverlap>> labels;
    return labels;
}

void ClearAllLabels(const QString& targetName)
{
    auto& v = gPlacedLabels();
    v.erase(std::remove_if(v.begin(), v.end(),
                           [&](const auto& r) {
                               return !r->PBox() || r->PBox()->IsPrinter() || r->PBox()->Name == targetName;
                           }),
            v.end());
}

namespace {

struct Box {
    double left, top, right, bottom;
};

Box BoxOf(const DrawSurface& t, const QString& text, double x1, double y1, double p)
{
    const double w = MapTextWidth(t, text);
    const double h = MapTextHeight(t, text);
    Box b;
    b.left = x1 + (1 - p) * w / 2;
    b.top = y1 + (1 - p) * h / 2;
    b.right = b.left + p * w;
    b.bottom = b.top + p * h;
    return b;
}

bool Between(double v, double a, double b) { return (v > a && v < b) || (v > b && v < a); }

bool Inside(double x, double y, const Box& b) { return Between(x, b.left, b.right) && Between(y, b.top, b.bottom); }

bool CornerInside(const Box& a, const Box& b)
{
    return Inside(a.left, a.top, b) || Inside(a.right, a.top, b) || Inside(a.left, a.bottom, b) ||
           Inside(a.right, a.bottom, b);
}

}  // namespace

bool DoesLabelOverlap(const clsLabelOverlap& label)
{
    const double p =
        MapSettings::LeadingNumber(MapSettings::Get(QStringLiteral("Map"), QStringLiteral("PermLabelOverlap"), QStringLiteral("1")));
    if (p <= 0 || !label.PBox())
        return false;
    const DrawSurface& t = *label.PBox();
    const Box mine = BoxOf(t, label.Text(), label.x1(), label.y1(), p);
    for (const auto& r : gPlacedLabels()) {
        if (r->PBox().get() != &t)
            continue;
        const Box other = BoxOf(*r->PBox(), r->Text(), r->x1(), r->y1(), p);
        if (CornerInside(mine, other) || CornerInside(other, mine) ||
            (mine.left == other.left && mine.top == other.top) ||
            (mine.right == other.right && mine.bottom == other.bottom))
            return true;
    }
    return false;
}

std::shared_ptr<clsLabelOverlap> MakeLabel(const std::shared_ptr<DrawSurface>& target, const QString& text, double x1,
                                           double y1)
{
    auto r = std::make_shared<clsLabelOverlap>();
    r->SetPBox(target);
    r->SetText(text);
    r->Setx1(static_cast<float>(x1));
    r->Sety1(static_cast<float>(y1));
    return r;
}

Bounds GetBounds(double mapWidth, double mapHeight, double cntrLat, double cntrLon)
{
    const GeoCalc& g = GeoCalc::Instance();
    const double kLat = g.KmPerDegLat(cntrLat);
    const double kLon = g.KmPerDegLon(cntrLat);
    Bounds b;
    b.north = cntrLat + (mapHeight / 2) / kLat;
    b.south = cntrLat - (mapHeight / 2) / kLat;
    b.east = cntrLon + (mapWidth / 2) / kLon;
    b.west = cntrLon - (mapWidth / 2) / kLon;
    return b;
}

}  // namespace MapTarget
