/*
 * Draws the job's map labels in three stages: each label is culled against the view, its box is
 * filled and framed, and its text is wrapped and printed line by line. ApplyFont has to run before
 * WrapInColumn, since the wrap measures with the font then set on the target. x grows west and y
 * north, so moving right or down on the screen means subtracting.
 */
#include "app/map/LabelOverlay.h"

#include "app/core/modErrorTrap.h"
#include "app/core/modUtils.h"
#include "app/draw/DrawLayer.h"
#include "app/draw/clsMapLabel.h"
#include "app/map/MapSettings.h"
#include "app/map/modLabelPlacement.h"
#include "platform/tools/GeoCalc.h"
#include "platform/ui/DrawSurface.h"

#include <QStringList>

#include <algorithm>
#include <cmath>
#include <exception>

namespace MapOverlays {
namespace {

// Splits the text at its own line breaks, then breaks each line between
// words so that no line is wider than the column (a single word wider than
// the column keeps a line of its own).
QStringList WrapInColumn(const DrawSurface& target, const QString& text, double column)
{
    QStringList out;
    QString normal = text;
    // Both Windows and bare carriage-return breaks become single line feeds; the pair goes first,
    // or each would count as two breaks.
    normal.replace(QLatin1String("\r\n"), QLatin1String("\n")).replace(QLatin1Char('\r'), QLatin1Char('\n'));
    for (const QString& paragraph : normal.split(QLatin1Char('\n'))) {
        QString line;
        for (const QString& word : paragraph.split(QLatin1Char(' '), Qt::SkipEmptyParts)) {
            const QString longer = line.isEmpty() ? word : line + QLatin1Char(' ') + word;
            // With a line already begun, a word that would pass the column starts the next one;
            // the isEmpty test keeps an overlong first word from leaving an empty line before it.
            if (!line.isEmpty() && target.TextWidth(longer) > column) {
                out << line;
                line = word;
            } else {
                line = longer;
            }
        }
        // Also runs for an empty paragraph, so a blank line in the text keeps its place as an
        // empty string.
        out << line;
    }
    return out;
}

void ApplyFont(DrawSurface& target, const StdFont& f)
{
    target.Font.setFamily(f.Name());
    // A size of zero or less keeps the size the target already has.
    if (f.Size() > 0)
        target.Font.setPointSizeF(f.Size());
    target.Font.setItalic(f.Italic());
    target.Font.setUnderline(f.Underline());
    target.Font.setStrikeOut(f.Strikethrough());
    // The stored weight is on the 100..900 scale that QFont uses too.
    target.Font.setWeight(static_cast<QFont::Weight>(std::clamp<int>(f.Weight(), 100, 900)));
}

}  // namespace

void DrawLabels(DrawSurface& target, double w, double h, double cntrLat, double cntrLon, bool ignoreFlag)
{
    try {
        if (!MapSettings::LayerOn(QStringLiteral("gMapOptLabels"), QStringLiteral("1")) && !ignoreFlag)
            return;
        maplabels::SetPBoxDefault(target);
        // Screen right is west-decreasing x, screen down is decreasing y.
        const double pxPerInchX = target.LogicalDpiX(), pxPerInchY = target.LogicalDpiY();
        const double margin = target.PixelsToScaleX(0.05 * pxPerInchX);
        for (const auto& entry : gMapLabels()) {
            if (!entry.item || !entry.item->Visible())
                continue;
            const clsMapLabel& label = *entry.item;
            double y = 0, x = 0;
            GeoCalc::Instance().LatLonToKm(cntrLat, cntrLon, label.YLat(), label.XLon(), y, x);
            // Written as a negated test so that a position that is not a number is skipped as
            // well.
            if (!(std::abs(x) < w / 1.9 && std::abs(y) < h / 1.9))
                continue;
            const std::int32_t text = MapSettings::PrintColor(target, label.ForeColor());
            target.ForeColor = text;
            ApplyFont(target, *label.Font());
            target.DrawStyle = 0;
            target.FillStyle = vbFSTransparent;
            target.DrawWidth = static_cast<int>(modUtils::GetLineWeight(target, 2));
            // Inches become pixels through the target's resolution and then user units: a 2 inch
            // box at 96 dpi spans 192 pixels.
            const double right = x - target.PixelsToScaleX(label.BoxWidth() * pxPerInchX);
            const double bottom = y - target.PixelsToScaleY(label.BoxHeight() * pxPerInchY);
            if (!label.Transparent()) {
                target.FillStyle = vbFSSolid;
                target.FillColor = label.BackColor();
                target.Line(x, y, right, bottom, label.BackColor(), BoxMode::BF);
                target.FillStyle = vbFSTransparent;
            }
            if (label.BorderColor() >= 0)
                target.Line(x, y, right, bottom, label.BorderColor(), BoxMode::B);
            target.ForeColor = text;
            target.FontTransparent = true;
            const double column = std::abs(right - x) - 2 * margin;
            target.CurrentY = y;
            for (const QString& line : WrapInColumn(target, label.Text(), column)) {
                target.CurrentX = x - margin;
                const double lineY = target.CurrentY;
                target.Print(line, false);
                // The next line is placed from the saved height, not from where Print leaves the
                // point; a blank line measures a space, to still take up height.
                target.CurrentY = lineY - target.TextHeight(line.isEmpty() ? QStringLiteral(" ") : line);
            }
        }
    } catch (...) {
        bool show = true;
        modErrorTrap::ErrTrap("frmDispJobMap:DrawLabels:0", show, std::current_exception());
    }
}

}  // namespace MapOverlays
