/*
 * Draws the toolbar pictures in code and serves them by key. Four tables, grouped by kind, pair
 * each key with a function that paints on the 32 by 32 grid, and Glyphs joins them into one map on
 * first use. Icon looks a key up there and has Draw run its function once for each pixel size,
 * with the painter scaled so that the same grid coordinates fit. The shared shapes leave their pen
 * and brush set on the painter, and some glyphs go on drawing with them, so the order of calls
 * within a glyph matters.
 */
#include "app/shell/ToolIcons.h"

#include <QPainter>
#include <QPainterPath>
#include <QPixmap>

#include <functional>
#include <map>

namespace ToolIcons {
namespace {

// Every glyph is drawn on a 32 x 32 design grid.
using Glyph = std::function<void(QPainter&)>;

const QColor kInk(40, 48, 64);
const QColor kBlue(40, 110, 200);
const QColor kRed(200, 50, 40);
const QColor kGreen(40, 150, 70);
const QColor kPaper(250, 250, 245);
const QColor kGold(220, 170, 40);

// Widths are in grid units and scale with the icon: the default 2.0 is one pixel wide at 16 by 16
// and three at 48 by 48.
QPen Pen(const QColor& c, double w = 2.0) { return QPen(c, w, Qt::SolidLine, Qt::RoundCap, Qt::RoundJoin); }

// The sheet's upper right corner is cut off from (20, 3) to (26, 9), and the two extra lines draw
// the fold inside it. The ink pen and paper brush stay set for the caller.
void Page(QPainter& p)
{
    QPainterPath path;
    path.moveTo(7, 3);
    path.lineTo(20, 3);
    path.lineTo(26, 9);
    path.lineTo(26, 29);
    path.lineTo(7, 29);
    path.closeSubpath();
    p.setPen(Pen(kInk, 1.5));
    p.setBrush(kPaper);
    p.drawPath(path);
    p.drawLine(QPointF(20, 3), QPointF(20, 9));
    p.drawLine(QPointF(20, 9), QPointF(26, 9));
}

// The step from (12, 8) to (14, 11) makes the tab. The ink pen stays set on return, and OpenJob
// draws its flap with it.
void Folder(QPainter& p)
{
    p.setPen(Pen(kInk, 1.5));
    p.setBrush(kGold);
    QPainterPath path;
    path.moveTo(3, 8);
    path.lineTo(12, 8);
    path.lineTo(14, 11);
    path.lineTo(29, 11);
    path.lineTo(29, 27);
    path.lineTo(3, 27);
    path.closeSubpath();
    p.drawPath(path);
}

// The size px is in grid units too, so 13 becomes 6.5 pixels on a 16 pixel icon. Without a
// rectangle the text is centred on the whole grid. The font and pen changed here stay on the
// painter.
void Text(QPainter& p, const QString& text, const QColor& c, int px, const QRectF& r = QRectF(0, 0, 32, 32))
{
    QFont f = p.font();
    f.setBold(true);
    f.setPixelSize(px);
    p.setFont(f);
    p.setPen(c);
    p.drawText(r, Qt::AlignCenter, text);
}

void Badge(QPainter& p, const QString& text, const QColor& fill)
{
    p.setPen(Pen(kInk, 1.5));
    p.setBrush(fill);
    p.drawRoundedRect(QRectF(2, 6, 28, 20), 5, 5);
    Text(p, text, Qt::white, 13);
}

// Call this last in a glyph, because the bar has to lie over what it crosses out.
void Strike(QPainter& p)
{
    p.setPen(Pen(kRed, 3));
    p.drawLine(QPointF(5, 27), QPointF(27, 5));
}

// The handle goes first so that the filled lens covers its inner end. It starts at 0.7 of the
// radius along both axes, about 0.99 r from the centre, which is right at the rim. For centre (13,
// 13) and radius 8 it runs from 18.6 to 28.2 on both axes, so a larger or more central lens could
// push the handle off the grid.
void Magnifier(QPainter& p, double cx, double cy, double r)
{
    p.setPen(Pen(kInk, 3));
    p.drawLine(QPointF(cx + r * 0.7, cy + r * 0.7), QPointF(cx + r * 1.9, cy + r * 1.9));
    p.setPen(Pen(kInk, 2));
    p.setBrush(QColor(200, 225, 250));
    p.drawEllipse(QPointF(cx, cy), r, r);
}

void Arrow(QPainter& p, bool redo)
{
    p.save();
    // Redo is undo mirrored: the shift followed by the negative scale sends x to 32 - x, so the
    // arrow's tip at x = 4 lands on 28. The save and restore around it keep the mirroring from
    // reaching later drawing.
    if (redo) {
        p.translate(32, 0);
        p.scale(-1, 1);
    }
    p.setPen(Pen(kBlue, 3));
    // The curve is an open path, and with a brush set Qt would fill the area between it and its
    // chord. The brush is set only afterwards, for the arrowhead.
    p.setBrush(Qt::NoBrush);
    QPainterPath path;
    path.moveTo(9, 12);
    path.cubicTo(20, 6, 30, 14, 24, 25);
    p.drawPath(path);
    p.setBrush(kBlue);
    p.setPen(Pen(kBlue, 1));
    p.drawPolygon(QPolygonF({QPointF(4, 12), QPointF(12, 6), QPointF(12, 18)}));
    p.restore();
}

// The cylinder is built by covering lines up, so the order matters. The lower ellipse's fill hides
// the box's bottom edge, the borderless box then hides the upper half of that ellipse, and the lid
// comes last to hide the box's top edge.
void Database(QPainter& p)
{
    p.setPen(Pen(kInk, 1.5));
    p.setBrush(QColor(120, 160, 210));
    p.drawRect(QRectF(6, 8, 20, 17));
    p.drawEllipse(QRectF(6, 20, 20, 8));
    p.setPen(Qt::NoPen);
    // Inset by 0.8 on both sides, just over half the 1.5 wide outline, so that this fill does not
    // paint over the side lines.
    p.drawRect(QRectF(6.8, 8, 18.4, 16));
    p.setPen(Pen(kInk, 1.5));
    p.drawLine(QPointF(6, 8), QPointF(6, 24));
    p.drawLine(QPointF(26, 8), QPointF(26, 24));
    p.setBrush(QColor(170, 200, 235));
    p.drawEllipse(QRectF(6, 4, 20, 8));
}

void Dots(QPainter& p, const QColor& a, const QColor& b, const QColor& c)
{
    p.setPen(Pen(kInk, 1));
    p.setBrush(a);
    p.drawEllipse(QPointF(10, 11), 6, 6);
    p.setBrush(b);
    p.drawEllipse(QPointF(22, 11), 6, 6);
    p.setBrush(c);
    p.drawEllipse(QPointF(16, 22), 6, 6);
}

void MapOutline(QPainter& p)
{
    p.setPen(Pen(kGreen, 2));
    p.setBrush(QColor(215, 235, 210));
    p.drawPolygon(QPolygonF({QPointF(4, 8), QPointF(14, 4), QPointF(27, 7), QPointF(28, 20), QPointF(20, 28),
                             QPointF(8, 26), QPointF(3, 17)}));
    // Pen makes solid lines only, so the dashed inner borders need a QPen of their own.
    p.setPen(QPen(kInk, 1, Qt::DashLine));
    p.drawLine(QPointF(15, 4), QPointF(16, 27));
    p.drawLine(QPointF(4, 16), QPointF(28, 15));
}

// The job's and the printer's commands, and the services shown.
std::map<QString, Glyph> JobGlyphs()
{
    // The strings here and in the three tables below are the keys callers pass to Icon. They are
    // matched exactly, letter case included.
    return {
        {"NewJob", [](QPainter& p) {
             Page(p);
             p.setPen(Pen(kGreen, 3));
             p.drawLine(QPointF(16, 14), QPointF(16, 24));
             p.drawLine(QPointF(11, 19), QPointF(21, 19));
         }},
        {"OpenJob", [](QPainter& p) {
             Folder(p);
             // Only the brush changes: the flap takes its outline from the pen Folder left, and
             // covers the folder's lower part so that it looks open.
             p.setBrush(QColor(245, 210, 110));
             p.drawPolygon(QPolygonF({QPointF(7, 15), QPointF(31, 15), QPointF(27, 27), QPointF(3, 27)}));
         }},
        {"Close", [](QPainter& p) {
             Folder(p);
             p.setPen(Pen(kRed, 3));
             p.drawLine(QPointF(11, 14), QPointF(21, 24));
             p.drawLine(QPointF(21, 14), QPointF(11, 24));
         }},
        {"SaveJob", [](QPainter& p) {
             p.setPen(Pen(kInk, 1.5));
             p.setBrush(kBlue);
             p.drawRoundedRect(QRectF(4, 4, 24, 24), 2, 2);
             p.setBrush(kPaper);
             p.drawRect(QRectF(9, 4, 14, 9));
             p.setBrush(QColor(220, 220, 220));
             p.drawRect(QRectF(8, 18, 16, 10));
         }},
        {"FM", [](QPainter& p) { Badge(p, "FM", kBlue); }},
        {"AM", [](QPainter& p) { Badge(p, "AM", QColor(180, 90, 30)); }},
        {"TV", [](QPainter& p) { Badge(p, "TV", QColor(120, 60, 160)); }},
        {"NoAM", [](QPainter& p) {
             Badge(p, "AM", QColor(180, 90, 30));
             Strike(p);
         }},
        {"Print", [](QPainter& p) {
             p.setPen(Pen(kInk, 1.5));
             p.setBrush(kPaper);
             p.drawRect(QRectF(9, 3, 14, 10));
             p.setBrush(QColor(150, 155, 165));
             p.drawRoundedRect(QRectF(3, 12, 26, 11), 2, 2);
             p.setBrush(kPaper);
             p.drawRect(QRectF(9, 19, 14, 10));
             p.drawLine(QPointF(12, 23), QPointF(20, 23));
             p.drawLine(QPointF(12, 26), QPointF(20, 26));
         }},
    };
}

// What the map shows: fills, circles, calls, colours, borders, scans and contours.
std::map<QString, Glyph> LayerGlyphs()
{
    return {
        {"Filled", [](QPainter& p) {
             p.setPen(Pen(kInk, 2));
             p.setBrush(kBlue);
             p.drawEllipse(QPointF(16, 16), 11, 11);
         }},
        {"Circle", [](QPainter& p) {
             p.setPen(Pen(kBlue, 3));
             p.setBrush(Qt::NoBrush);
             p.drawEllipse(QPointF(16, 16), 11, 11);
         }},
        {"Calls", [](QPainter& p) {
             p.setPen(Pen(kInk, 1.5));
             p.setBrush(kPaper);
             p.drawRoundedRect(QRectF(2, 9, 28, 14), 3, 3);
             Text(p, "W1X", kInk, 10);
         }},
        {"noCalls", [](QPainter& p) {
             p.setPen(Pen(kInk, 1.5));
             p.setBrush(kPaper);
             p.drawRoundedRect(QRectF(2, 9, 28, 14), 3, 3);
             Text(p, "W1X", kInk, 10);
             Strike(p);
         }},
        {"ColorSep", [](QPainter& p) { Dots(p, kGreen, kGold, kRed); }},
        {"ColorChan", [](QPainter& p) { Dots(p, kBlue, QColor(160, 60, 170), QColor(30, 170, 170)); }},
        {"Borders", [](QPainter& p) { MapOutline(p); }},
        {"noBorders", [](QPainter& p) {
             MapOutline(p);
             Strike(p);
         }},
        {"AutoScan", [](QPainter& p) {
             p.setPen(Qt::NoPen);
             p.setBrush(kGreen);
             // The remainder gives uneven bars without a list of heights: for i = 0 to 4 they are
             // 6, 13, 20, 10 and 17. Each top is 28 minus the height, so the bars share a base
             // line at y = 28.
             for (int i = 0; i < 5; ++i)
                 p.drawRect(QRectF(3 + i * 5, 28 - (6 + (i * 7) % 17), 3.5, 6 + (i * 7) % 17));
             // Drawn after the bars so that the lens lies over them; Magnifier sets its own pen,
             // so the NoPen above does not matter to it.
             Magnifier(p, 19, 12, 6);
         }},
        {"Contours", [](QPainter& p) {
             p.setBrush(Qt::NoBrush);
             p.setPen(Pen(kRed, 2));
             p.drawEllipse(QPointF(16, 16), 13, 11);
             p.setPen(Pen(kGold, 2));
             p.drawEllipse(QPointF(16, 16), 8.5, 7);
             p.setPen(Pen(kGreen, 2));
             p.drawEllipse(QPointF(16, 16), 4, 3.5);
         }},
    };
}

// The editing and the looking-up tools.
std::map<QString, Glyph> ToolGlyphs()
{
    return {
        {"Undo", [](QPainter& p) { Arrow(p, false); }},
        {"Redo", [](QPainter& p) { Arrow(p, true); }},
        {"Fields", [](QPainter& p) {
             p.setPen(Pen(kInk, 1.5));
             p.setBrush(kPaper);
             p.drawRect(QRectF(3, 5, 26, 22));
             p.setBrush(QColor(170, 200, 235));
             p.drawRect(QRectF(3, 5, 26, 6));
             // The column lines run through the header band, while the row lines below start under
             // it: the header ends at y = 11 and the rows at 16, 21.5 and 27.
             for (double x : {11.5, 20.5})
                 p.drawLine(QPointF(x, 5), QPointF(x, 27));
             for (double y : {16.0, 21.5})
                 p.drawLine(QPointF(3, y), QPointF(29, y));
         }},
        {"Find", [](QPainter& p) { Magnifier(p, 13, 13, 8); }},
        {"SearchDB", [](QPainter& p) { Database(p); }},
        {"GPS", [](QPainter& p) {
             p.setPen(Pen(kInk, 2));
             p.setBrush(Qt::NoBrush);
             p.drawEllipse(QPointF(16, 16), 10, 10);
             // Each of the four hairs crosses the ring, which lies 10 from the centre, and stops 7
             // from the centre, leaving a gap round the red dot.
             p.drawLine(QPointF(16, 2), QPointF(16, 9));
             p.drawLine(QPointF(16, 23), QPointF(16, 30));
             p.drawLine(QPointF(2, 16), QPointF(9, 16));
             p.drawLine(QPointF(23, 16), QPointF(30, 16));
             p.setBrush(kRed);
             p.setPen(Qt::NoPen);
             p.drawEllipse(QPointF(16, 16), 3, 3);
         }},
        {"Calc", [](QPainter& p) {
             p.setPen(Pen(kInk, 1.5));
             p.setBrush(QColor(200, 205, 215));
             p.drawRoundedRect(QRectF(6, 2, 20, 28), 3, 3);
             p.setBrush(QColor(210, 235, 210));
             p.drawRect(QRectF(9, 5, 14, 6));
             p.setBrush(kInk);
             // Three rows of three keys, 5 apart. The last key starts at (19.5, 24) and ends at
             // (22.5, 27), inside the case, which ends at (26, 30).
             for (int r = 0; r < 3; ++r)
                 for (int c = 0; c < 3; ++c)
                     p.drawRect(QRectF(9.5 + c * 5, 14 + r * 5, 3, 3));
         }},
        {"SortAsc", [](QPainter& p) {
             p.setPen(Pen(kInk, 2.5));
             p.drawLine(QPointF(16, 28), QPointF(16, 6));
             p.drawLine(QPointF(16, 5), QPointF(9, 13));
             p.drawLine(QPointF(16, 5), QPointF(23, 13));
         }},
        {"SortDesc", [](QPainter& p) {
             p.setPen(Pen(kInk, 2.5));
             p.drawLine(QPointF(16, 4), QPointF(16, 26));
             p.drawLine(QPointF(16, 27), QPointF(9, 19));
             p.drawLine(QPointF(16, 27), QPointF(23, 19));
         }},
    };
}

// The map's pointer modes.
std::map<QString, Glyph> ModeGlyphs()
{
    return {
        {"measuremode", [](QPainter& p) {
             // With the origin moved to the middle of the grid, the ruler is drawn level around
             // (0, 0) and the rotation tilts it about its own centre.
             p.save();
             p.translate(16, 16);
             p.rotate(-45);
             p.setPen(Pen(kInk, 1.5));
             p.setBrush(kGold);
             p.drawRect(QRectF(-14, -5, 28, 10));
             for (int i = -11; i <= 11; i += 4)
                 p.drawLine(QPointF(i, -5), QPointF(i, i % 8 == 1 ? 1 : -1));
             p.restore();
         }},
        {"closeupmode", [](QPainter& p) {
             Magnifier(p, 13, 13, 8);
             // The plus sign is centred on the lens, at (13, 13), and its arms of 4 stay inside
             // the radius of 8. Moving the lens means moving these lines too.
             p.setPen(Pen(kInk, 2));
             p.drawLine(QPointF(9, 13), QPointF(17, 13));
             p.drawLine(QPointF(13, 9), QPointF(13, 17));
         }},
        {"drawmode", [](QPainter& p) {
             // The pencil is drawn upright with its point at (0, 14). Qt turns clockwise for a
             // positive angle, so 45 degrees puts the point near (6, 26), at the lower left.
             p.save();
             p.translate(16, 16);
             p.rotate(45);
             p.setPen(Pen(kInk, 1.5));
             p.setBrush(kGold);
             p.drawRect(QRectF(-4, -14, 8, 21));
             p.setBrush(QColor(240, 200, 170));
             p.drawPolygon(QPolygonF({QPointF(-4, 7), QPointF(4, 7), QPointF(0, 14)}));
             p.restore();
         }},
        {"labelmode", [](QPainter& p) {
             p.setPen(Pen(kInk, 1.5));
             p.setBrush(QColor(255, 245, 180));
             p.drawPolygon(QPolygonF({QPointF(3, 9), QPointF(22, 9), QPointF(29, 16), QPointF(22, 23),
                                      QPointF(3, 23)}));
             // The letter is centred in the tag's straight part, x from 3 to 22, and not over the
             // pointed end, which would pull it to the right.
             Text(p, "A", kInk, 12, QRectF(3, 9, 19, 14));
         }},
        {"editmap", [](QPainter& p) {
             p.setPen(Pen(kInk, 2));
             p.drawLine(QPointF(16, 3), QPointF(16, 29));
             p.drawLine(QPointF(3, 16), QPointF(29, 16));
             p.setBrush(kInk);
             p.setPen(Pen(kInk, 1));
             p.drawPolygon(QPolygonF({QPointF(16, 2), QPointF(12, 7), QPointF(20, 7)}));
             p.drawPolygon(QPolygonF({QPointF(16, 30), QPointF(12, 25), QPointF(20, 25)}));
             p.drawPolygon(QPolygonF({QPointF(2, 16), QPointF(7, 12), QPointF(7, 20)}));
             p.drawPolygon(QPolygonF({QPointF(30, 16), QPointF(25, 12), QPointF(25, 20)}));
         }},
    };
}

// The table is built at the first call and kept until the program ends, so the reference returned
// stays valid, as do iterators into it.
const std::map<QString, Glyph>& Glyphs()
{
    // One table of every glyph, drawn up kind by kind.
    static const std::map<QString, Glyph> g = [] {
        std::map<QString, Glyph> all;
        // merge leaves out a key that is already present, so if two tables held the same key the
        // earlier one in this list would win. A new table has to be added here to be found.
        for (const auto table : {JobGlyphs, LayerGlyphs, ToolGlyphs, ModeGlyphs}) all.merge(table());
        return all;
    }();
    return g;
}

QPixmap Draw(const Glyph& glyph, int side)
{
    QPixmap pm(side, side);
    // A new pixmap's contents are undefined, so it must be cleared before painting; transparent
    // lets the button's background show round the glyph.
    pm.fill(Qt::transparent);
    QPainter p(&pm);
    p.setRenderHint(QPainter::Antialiasing);
    p.setRenderHint(QPainter::TextAntialiasing);
    // Maps the design grid to the pixmap: the factor is 0.5 for side 16 and 1.5 for side 48. It
    // has to come before the glyph is run.
    p.scale(side / 32.0, side / 32.0);
    glyph(p);
    return pm;
}

}  // namespace

// Icon returns a picture for unknown keys as well, so this is the way to tell whether a key has a
// glyph of its own.
bool HasGlyph(const QString& imageKey) { return Glyphs().count(imageKey) > 0; }

// The keys come in the map's order, by character code, so those with a capital first letter
// precede the lower case ones: "Undo" comes before "closeupmode".
QStringList Keys()
{
    QStringList keys;
    for (const auto& [key, glyph] : Glyphs())
        keys << key;
    return keys;
}

QIcon Icon(const QString& imageKey)
{
    const auto it = Glyphs().find(imageKey);
    // An unknown key, an empty one included, gets a plain grey rounded square, so a mistyped key
    // shows up as a blank tile and not as an error.
    const Glyph glyph = it != Glyphs().end() ? it->second : Glyph([](QPainter& p) {
        p.setPen(Pen(kInk, 1.5));
        p.setBrush(QColor(220, 220, 220));
        p.drawRoundedRect(QRectF(5, 5, 22, 22), 4, 4);
    });
    QIcon icon;
    // Each size is painted afresh and not scaled from one bitmap, which keeps the lines sharp. The
    // pixmaps are not kept between calls, so asking for the same key again draws all four again.
    for (int side : {16, 24, 32, 48})
        icon.addPixmap(Draw(glyph, side));
    return icon;
}

}  // namespace ToolIcons
