/*
 * Draws three printed reports for a radio contour from one ContourReportData: the paged distance
 * table, the one-page polar antenna pattern and the one-page radial terrain report. Positions are
 * in twips with y growing downwards, and text flows through state kept on the DrawSurface: the
 * current font, CurrentX and CurrentY. Text is measured in whatever font is set, so a font has to
 * be chosen before a width or height is taken for it. The contour report first measures its
 * header, derives the table layout and page count from that, and only then prints. Each report
 * turns a standard exception into Abort and false, and otherwise returns the result of End.
 */
#include "app/contours/reports/ContourReports.h"

#include "app/core/modDegreesText.h"
#include "app/terrain/modPropagation.h"

#include <QLocale>
#include <QRegularExpression>
#include <QStringList>

#include <algorithm>
#include <cmath>
#include <exception>
#include <stdexcept>

namespace {

// Left margin of the text and tables in twips; the horizontal rules also stop this far from the
// right edge.
constexpr double kLeft = 700;
// Width of one Degs./km/miles column group. The cell offsets used in the header and rows (up to
// 1650) must leave room for their text inside it.
constexpr double kGroupWidth = 2500;
constexpr double kKmToMiles = 0.62137;

// Replaces the whole font rather than changing parts of it, so nothing carries over from the
// previous one.
void SetFont(DrawSurface& s, const char* family, int points, bool bold)
{
    QFont f(QString::fromLatin1(family));
    f.setPointSizeF(points);
    f.setBold(bold);
    s.Font = f;
}

// Sets only x; y comes from the line the surface is on. Passing false for newLine keeps the next
// cell on the same line, so the last cell of a row must leave it true.
void PrintAt(DrawSurface& s, double x, const QString& text, bool newLine = true)
{
    s.CurrentX = x;
    s.Print(text, newLine);
}

// Seven significant digits hide the tail of a float widened to double: 0.1f prints as "0.1", not
// "0.1000000015".
QString NumberText(double v) { return QString::number(v, 'g', 7); }

// Follows the default locale of the program, unlike FormatGrouped, so the look of the date varies
// between systems.
QString DateLine(const QDateTime& t)
{
    const QLocale l;
    return QStringLiteral("Date: ") + l.toString(t.date(), QLocale::ShortFormat) + QLatin1Char(' ') +
           l.toString(t.time(), QLocale::ShortFormat);
}

// A negative count is treated like a missing one, while a count of 0 is a real figure and prints
// as "0".
QString Population(const std::optional<long long>& p)
{
    return p && *p >= 0 ? FormatGrouped(static_cast<double>(*p), 0) : QStringLiteral("n/a");
}

// Group count of a page: with no minimum for the headings.
int GroupsAcross(double width) { return static_cast<int>(std::lround(width - 1400)) / static_cast<int>(kGroupWidth); }

// The height of the header the contour report prints, without printing it.
double MeasureContourHeader(ReportDocument& doc, const ContourReportData& d)
{
    // Works out the header height from line counts and font heights, since the page total must be
    // known before page 1 prints "Page 1 of N". A line added to PrintContourHeader has to be
    // counted here too. The surface's font is changed on the way, so callers set theirs again
    // afterwards.
    DrawSurface& s = doc.Page();
    double y = 1200;
    SetFont(s, "Times New Roman", 12, true);
    y += 2 * s.TextHeight(QStringLiteral("ABC"));
    SetFont(s, "Times New Roman", 10, false);
    const double h = s.TextHeight(QStringLiteral("ABC"));
    // The five fixed lines under the owner: job, coordinates, channel, signal level and ERP.
    y += 5 * h;
    // The wrap width must equal the one PrintContourHeader uses, or a long description would break
    // into a different number of lines than was counted.
    y += h * static_cast<double>(
                 WrapTextInColumn(s, QStringLiteral("Description: ") + d.description, doc.Width() - 4000 - kLeft).size());
    y += 2 * h;
    double right = 1200;
    for (int i = 0; i < 5 + (d.showSpreadPop ? 1 : 0) + (d.showBlockPop ? 1 : 0); ++i)
        right += h;
    // The left and right blocks both start at 1200, so the taller one decides where the table
    // heading goes.
    y = std::max(y, right) + 250;
    SetFont(s, "Times New Roman", 10, true);
    y += s.TextHeight(QStringLiteral("ABC"));
    SetFont(s, "Times New Roman", 10, false);
    y += 100 + h;
    return y + h / 3;
}

// Prints the heading blocks and column titles of one page and returns the y of the first table
// row. It leaves a 10 point Times font set, so the caller must choose the row font again.
double PrintContourHeader(ReportDocument& doc, const ContourReportData& d, int page, int pages)
{
    DrawSurface& s = doc.Page();
    const double W = doc.Width();
    SetFont(s, "Times New Roman", 14, true);
    // Taken while the 14 point title font is set; a third of it becomes the gap between the rule
    // and the first row.
    const double a = s.TextHeight(QStringLiteral("ABC"));
    const int groups = GroupsAcross(W);
    const QString title = QStringLiteral("Contour Report: %1 Radials").arg(d.numRadials);
    s.CurrentY = 400;
    PrintAt(s, (W - 700) / 2 - s.TextWidth(title) / 2, title);

    s.CurrentY = 1200;
    SetFont(s, "Times New Roman", 12, true);
    PrintAt(s, kLeft, d.owner);
    s.Print(QString());
    SetFont(s, "Times New Roman", 10, false);
    PrintAt(s, kLeft, QStringLiteral("Job: ") + d.jobFileName + QLatin1Char(':') + d.name);
    PrintAt(s, kLeft, ReportCoordinates(d.lat, d.lon, d.datum));
    PrintAt(s, kLeft, QStringLiteral("Channel: %1 Class: %2").arg(d.chan).arg(d.stationClass));
    PrintAt(s, kLeft, ReportSignalLine(d.dBu, d.curve));
    PrintAt(s, kLeft, ReportErpLine(d.erpKw, d.haatM));
    for (const QString& line :
         WrapTextInColumn(s, QStringLiteral("Description: ") + d.description, W - 4000 - kLeft))
        PrintAt(s, kLeft, line);
    s.Print(QString());
    PrintAt(s, kLeft, QStringLiteral("Rad Center: ") + FormatGrouped(d.amslM, 1) + QStringLiteral(" meters AMSL"));
    // Remembers where the left block ended before y goes back up to 1200 for the right block; the
    // larger of the two ends is used below.
    double e = s.CurrentY;

    s.CurrentY = 1200;
    const double rx = W - 4000;
    PrintAt(s, rx, QStringLiteral("Orbalyx Version ") + d.version);
    PrintAt(s, rx, DateLine(d.printed));
    PrintAt(s, rx, d.terrainName);
    if (d.showSpreadPop)
        PrintAt(s, rx, QStringLiteral("Pop in Contour: ") + Population(d.spreadPop));
    if (d.showBlockPop)
        PrintAt(s, rx, QStringLiteral("Census Blk Pop: ") + Population(d.blockPop));
    PrintAt(s, rx, QStringLiteral("Page %1 of %2").arg(page).arg(pages));
    e = std::max(e, s.CurrentY);

    s.CurrentY = e + 250;
    SetFont(s, "Times New Roman", 10, true);
    PrintAt(s, kLeft, QStringLiteral("Distance to Contour:"));
    SetFont(s, "Times New Roman", 10, false);
    const double y1 = s.CurrentY + 100;
    for (int k = 1; k <= groups; ++k) {
        const double gx = kLeft + (k - 1) * kGroupWidth;
        // The "(miles)" title ends the line, so y is put back for each group to keep the titles
        // level.
        s.CurrentY = y1;
        PrintAt(s, gx + 140, QStringLiteral("Degs."), false);
        PrintAt(s, gx + 950, QStringLiteral("km"), false);
        PrintAt(s, gx + 1650, QStringLiteral("(miles)"));
    }
    // GroupsAcross gives 0 on a narrow page, for example 3000 twips: 1600 / 2500. No titles are
    // printed then, and y must still be moved to where the rule is measured from.
    if (groups < 1)
        s.CurrentY = y1;
    s.Line(kLeft, s.CurrentY, W - kLeft, s.CurrentY);
    return s.CurrentY + a / 3;
}

}  // namespace

QString FormatDecimals(double v, int minDec, int maxDec)
{
    // Rounds to maxDec places first, then drops trailing zeros down to minDec. With 1 and 2,
    // 7.7815 gives "7.78" and 1 gives "1.00", then "1.0".
    QString s = QString::number(v, 'f', maxDec);
    if (s.contains(QLatin1Char('.'))) {
        int keep = static_cast<int>(s.size());
        const int point = static_cast<int>(s.indexOf(QLatin1Char('.')));
        while (keep > point + 1 + minDec && s[keep - 1] == QLatin1Char('0'))
            --keep;
        s.truncate(keep);
        // Only with minDec 0 can the point be left bare, as in "5." from "5.00".
        if (s.endsWith(QLatin1Char('.')))
            s.chop(1);
    }
    // A small negative value can round to zero and keep its sign; with no digit from 1 to 9 left,
    // the minus is dropped.
    if (s.startsWith(QLatin1Char('-')) && !s.contains(QRegularExpression(QStringLiteral("[1-9]"))))
        s.remove(0, 1);   // no "-0.0"
    return s;
}

QString FormatGrouped(double v, int decimals)
{
    QLocale c(QLocale::C);
    // Qt's C locale leaves out group separators by default; the default options bring them back,
    // so 1234.5 with one decimal prints as "1,234.5" whatever the system's locale.
    c.setNumberOptions(QLocale::DefaultNumberOptions);
    return c.toString(v, 'f', decimals);
}

QString FormatReportDistance(double km)
{
    // The finite test is needed as well, because a NaN fails the comparison with -999 and would be
    // printed as a number.
    if (km <= -999 || !std::isfinite(km))
        return QStringLiteral("n/a");
    return QString::number(km, 'f', 3);
}

QString ReportCoordinates(double lat, double lon, const QString& datum)
{
    return modMapping::LatDMS(lat) + QStringLiteral("  ") + modMapping::LonDMS(lon) + QLatin1Char(' ') + datum;
}

QString ReportSignalLine(float dBu, int curve)
{
    return QStringLiteral("Signal Level: ") + NumberText(dBu) + QStringLiteral("dBu(") +
           FormatDecimals(modPropagation::dB_to_mV(dBu), 1, 2) + QStringLiteral("mV/m) ") +
           (curve == 0 ? QStringLiteral("[50-50]") : curve == 2 ? QStringLiteral("[50-90]") : QStringLiteral("[50-10]"));
}

QString ReportErpLine(float erpKw, float haatM)
{
    // Power in dB above 1 kW: 6 kW gives 7.78 and 0.25 kW gives -6.02. The logarithm has no finite
    // value at 0 and is undefined below it, hence the guard.
    const QString dbk = erpKw > 0 ? FormatDecimals(10.0 * std::log10(erpKw), 1, 2) : QStringLiteral("n/a");
    return QStringLiteral("Max ERP: ") + (erpKw > 0 ? NumberText(erpKw) : QStringLiteral("n/a")) +
           QStringLiteral("kW(") + dbk + QStringLiteral("dBk) ") + QStringLiteral("    HAAT: ") +
           QString::number(haatM, 'f', 1) + QStringLiteral(" meters");
}

// Splits the radials into groups and rows by integer arithmetic. With a height of 15000, a header
// of 5000 and rows of 200, 9400 / 200 gives 47 rows; four groups hold 188 radials, so 360 radials
// need 2 pages. Whenever the table cannot be laid out, pages stays 0, which PrintContourReport
// takes as failure.
ContourTableLayout ContourReportLayout(double widthTwips, double heightTwips, double headerHeight, double rowHeight,
                                       int radials)
{
    ContourTableLayout l;
    // At least one group is laid out even on a page too narrow for GroupsAcross to count one.
    l.groups = std::max(1, GroupsAcross(widthTwips));
    const long row = std::lround(rowHeight);
    if (radials <= 0 || row <= 0)
        return l;
    // Keeps 600 twips free at the bottom. The division truncates towards zero, so the result is
    // negative only when the space falls short by a full row or more; a smaller shortfall gives 0,
    // which is raised to one row below.
    const long rows = std::lround(heightTwips - headerHeight - 600) / row;
    if (rows < 0) {
        l.rows = 0;   // the header leaves no room: nothing can be printed
        return l;
    }
    l.rows = static_cast<int>(std::max(1L, rows));
    const int perPage = l.groups * l.rows;
    // Rounds up, so a partly filled last page is counted.
    l.pages = (radials + perPage - 1) / perPage;
    return l;
}

bool PrintContourReport(ReportDocument& doc, const ContourReportData& d)
{
    try {
        // Checked before anything is drawn; the angular step below also divides by this count.
        if (d.numRadials <= 0)
            throw std::runtime_error("no radials");
        DrawSurface& s0 = doc.Page();
        // The rows are printed in this font, so the row height must be taken in it, before
        // MeasureContourHeader switches to Times.
        SetFont(s0, "Tahoma", 9, false);
        const double rowHeight = s0.TextHeight(QStringLiteral("012"));
        const double header = MeasureContourHeader(doc, d);
        const ContourTableLayout l = ContourReportLayout(doc.Width(), doc.Height(), header, rowHeight, d.numRadials);
        if (l.pages < 1)
            throw std::runtime_error("no room for a row");
        const float step = 360.0f / static_cast<float>(d.numRadials);
        // Runs on across groups and pages: each column continues where the one before stopped, and
        // the count is never reset.
        int i = 0;
        for (int p = 1; p <= l.pages; ++p) {
            const double y0 = PrintContourHeader(doc, d, p, l.pages);
            DrawSurface& s = doc.Page();
            SetFont(s, "Tahoma", 9, false);
            // Dividers stand between groups only, so a single group gets none.
            for (int k = 1; k < l.groups; ++k)
                s.Line(kLeft + k * kGroupWidth, y0, kLeft + k * kGroupWidth, doc.Height() - 700);
            for (int k = 1; k <= l.groups; ++k) {
                const double gx = kLeft + (k - 1) * kGroupWidth;
                s.CurrentY = y0;
                for (int r = 0; r < l.rows && i < d.numRadials; ++r, ++i) {
                    const float bearing = static_cast<float>(i) * step;
                    // Distances are stored per whole degree, so a fractional bearing takes the
                    // nearest: 7 radials step 51.43, and the second reads degree 51. With very
                    // many radials the last bearing can round up to 360, which the modulo brings
                    // back to 0.
                    const int deg = static_cast<int>(std::lround(bearing)) % 360;
                    const double km = d.dist[static_cast<std::size_t>(deg)];
                    // The same test as in FormatReportDistance, so km and miles show "n/a"
                    // together.
                    const bool known = km > -999 && std::isfinite(km);
                    PrintAt(s, gx + 140, QStringLiteral("%1").arg(deg, 3, 10, QLatin1Char('0')), false);
                    PrintAt(s, gx + 900, FormatReportDistance(km), false);
                    PrintAt(s, gx + 1600,
                            QLatin1Char('(') +
                                (known ? QString::number(km * kKmToMiles, 'f', 3) : QStringLiteral("n/a")) +
                                QLatin1Char(')'));
                }
            }
            // A new page is started only between pages, so the document does not end with a blank
            // one.
            if (p < l.pages)
                doc.NewPage();
        }
    } catch (const std::exception&) {
        doc.Abort();
        return false;
    }
    return doc.End();
}

// A square plot whose side is the shorter page dimension less 3000, with the value table below it.
// For 12240 by 15840: D is 9240, the centre (6060, 7212), R 4389 and the table starts at 12408. R
// is 95% of half the side, which keeps the outer ring off the frame.
PolarGeometry PolarReportGeometry(double widthTwips, double heightTwips)
{
    PolarGeometry g{};
    g.D = std::min(widthTwips, heightTwips) - 3000;
    g.top = 1.8 * 1440;
    g.left = 1440;
    g.bottom = g.top + g.D;
    g.right = g.left + g.D;
    g.cx = g.left + g.D / 2;
    g.cy = g.top + g.D / 2;
    g.R = 0.95 * g.D / 2;
    g.rightX = widthTwips - 4000;
    g.tableTop = g.bottom + 0.4 * 1440;
    return g;
}

double PatternRMS(const std::array<float, 360>& apat)
{
    double sum = 0;
    for (float f : apat)
        sum += static_cast<double>(f) * f;
    // A field of 1 in every direction gives exactly 1, so the result is relative to the pattern's
    // full field.
    return std::sqrt(sum / 360.0);
}

float RotatedField(const std::array<float, 360>& apat, int rotation, int bearing)
{
    // The remainder of a negative number is negative in C++, so 360 is added and the modulo taken
    // again, here and for the index. Rotation 90 and bearing 30 give -60, then 300: the field
    // stored at 300 degrees.
    const int rot = ((rotation % 360) + 360) % 360;
    return apat[static_cast<std::size_t>(((bearing - rot) % 360 + 360) % 360)];
}

bool PrintPolarReport(ReportDocument& doc, const ContourReportData& d)
{
    try {
        DrawSurface& s = doc.Page();
        // Pen widths are chosen for 96 dpi and scaled by a whole factor: 600 dpi gives 6, so
        // width(3) is 18. The factor stays at least 1 on coarse devices.
        const double w = std::max(1.0, std::round(s.LogicalDpiX() / 96.0));
        const auto width = [&](double k) { return static_cast<int>(std::nearbyint(k * w)); };
        // Read before a font is set here, so it is the height of the font the page came with; it
        // serves only for small gaps.
        const double h0 = s.TextHeight(QStringLiteral("ABC"));
        const PolarGeometry g = PolarReportGeometry(doc.Width(), doc.Height());
        // Colours hold red in the low byte, so 0xFF0000 is blue.
        constexpr std::int32_t black = 0, green = 0x00FF00, blue = 0xFF0000;
        s.DrawWidth = width(3);
        s.DrawStyle = vbSolid;
        s.FillStyle = vbFSTransparent;
        s.Line(g.left, g.top, g.right, g.top, black);
        s.Line(g.right, g.top, g.right, g.bottom, black);
        s.Line(g.right, g.bottom, g.left, g.bottom, black);
        s.Line(g.left, g.bottom, g.left, g.top, black);
        struct Ring {
            double field;
            int drawWidth;
            int style;
        };
        // Rings at fractions of full field. The 0.707 ring marks half power, 3 dB down, and keeps
        // a pen width of 1 whatever the resolution: in classic Visual Basic drawing, whose
        // constants are used here, dash styles show only at that width.
        for (const Ring r : {Ring{1.0, width(3), vbSolid}, Ring{0.8, width(1), vbSolid}, Ring{0.707, 1, vbDashDot},
                             Ring{0.6, width(3), vbSolid}, Ring{0.4, width(3), vbSolid}, Ring{0.2, width(3), vbSolid}}) {
            s.DrawWidth = r.drawWidth;
            s.DrawStyle = r.style;
            s.Circle(g.cx, g.cy, r.field * g.R, black);
        }
        s.DrawWidth = width(3);
        s.DrawStyle = vbSolid;
        // R times the sine of 45 degrees, so the diagonals end on the outer ring.
        const double u = g.R * std::sqrt(0.5);
        s.Line(g.cx - u, g.cy - u, g.cx + u, g.cy + u, black);
        s.Line(g.cx - u, g.cy + u, g.cx + u, g.cy - u, black);
        s.Line(g.cx, g.cy - g.R, g.cx, g.cy + g.R, black);
        s.Line(g.cx - g.R, g.cy, g.cx + g.R, g.cy, black);

        SetFont(s, "Times New Roman", 14, true);
        s.FontTransparent = true;
        const QString title = QStringLiteral("Antenna Pattern (Azimuth)");
        s.CurrentY = 720;
        PrintAt(s, g.cx - s.TextWidth(title) / 2, title);
        SetFont(s, "Tahoma", 9, false);
        s.CurrentY = g.cy + h0 / 2;
        // The number is parsed back from its label, so the text and its place on the axis cannot
        // disagree. These go right of the centre; 0.707 goes left, clear of 0.6 and 0.8.
        for (const char* label : {"0.8", "0.6", "0.4", "0.2"}) {
            const QString t = QString::fromLatin1(label);
            PrintAt(s, g.cx + t.toDouble() * g.R - s.TextWidth(t) / 2, t, false);
        }
        PrintAt(s, g.cx - 0.707 * g.R - s.TextWidth(QStringLiteral("0.707")) / 2, QStringLiteral("0.707"));

        s.DrawWidth = width(5);
        const int rot = ((d.rotation % 360) + 360) % 360;
        const double a = rot * M_PI / 180.0;
        // Bearings run clockwise from the top, so x takes the sine and y subtracts the cosine.
        s.Line(g.cx, g.cy, g.cx + g.R * std::sin(a), g.cy - g.R * std::cos(a), green);
        // Printed without a position on purpose: the text starts where the line just drawn leaves
        // the current point, at the tip of the rotation mark.
        s.Print(QStringLiteral("%1 deg").arg(rot));
        // Turns a true bearing into a page point; a field of 1 lands on the outer ring. The
        // pattern is already rotated by RotatedField, so the angle used here must not be rotated
        // again.
        const auto point = [&](int b) {
            const double f = RotatedField(d.apat, rot, b);
            const double rad = b * M_PI / 180.0;
            return QPointF(g.cx + f * g.R * std::sin(rad), g.cy - f * g.R * std::cos(rad));
        };
        for (int b = 0; b < 360; ++b) {
            // The modulo joins 359 back to 0 and closes the curve.
            const QPointF p1 = point(b), p2 = point((b + 1) % 360);
            s.Line(p1.x(), p1.y(), p2.x(), p2.y(), blue);
        }

        s.CurrentY = g.top - 0.8 * 1440;
        SetFont(s, "Tahoma", 12, true);
        PrintAt(s, g.left, d.owner);
        s.CurrentY += h0 / 2;
        SetFont(s, "Tahoma", 10, false);
        PrintAt(s, g.left, QStringLiteral("Job: ") + d.jobFileName);
        for (const QString& line :
             WrapTextInColumn(s, QStringLiteral("Description: ") + d.description, g.rightX - g.left))
            PrintAt(s, g.left, line);
        s.Print(QString());
        // The right block starts on its own height, independent of how many lines the description
        // took.
        s.CurrentY = g.top - 0.6 * 1440;
        PrintAt(s, g.rightX, QStringLiteral("Orbalyx Version ") + d.version);
        PrintAt(s, g.rightX, QStringLiteral("Pattern RMS = ") + QString::number(PatternRMS(d.apat), 'f', 3));
        PrintAt(s, g.rightX, DateLine(d.printed));

        SetFont(s, "Tahoma", 9, false);
        const double h1 = s.TextHeight(QStringLiteral("012"));
        s.DrawWidth = width(1);
        // Dividers and titles for table columns 2 to 6; the first column has no divider, and its
        // titles follow separately.
        for (int i = 1; i <= 5; ++i) {
            const double xi = g.left + 1656.0 * i;
            s.Line(xi - 288, g.tableTop, xi - 288, g.tableTop + 6 * h1);
            s.CurrentY = g.tableTop - 1.15 * h1;
            PrintAt(s, xi, QStringLiteral("Degree"), false);
            PrintAt(s, xi + 864, QStringLiteral("Field"));
        }
        s.CurrentY = g.tableTop - 1.1 * h1;
        PrintAt(s, g.left - 144, QStringLiteral("Degree"), false);
        PrintAt(s, g.left + 864, QStringLiteral("Field"));
        // Carried through six columns of six rows in steps of 10: the first column holds 0 to 50,
        // the last 300 to 350. These are true bearings, so the fields agree with the plotted
        // curve.
        int bearing = 0;
        for (int c = 1; c <= 6; ++c) {
            const double x0 = std::round(g.left + 1656.0 * (c - 1));
            s.CurrentY = g.tableTop;
            for (int r = 0; r < 6; ++r, bearing += 10) {
                PrintAt(s, x0 + 10, QStringLiteral("%1").arg(bearing, 3, 10, QLatin1Char('0')), false);
                PrintAt(s, x0 + 864, QString::number(RotatedField(d.apat, rot, bearing), 'f', 3));
            }
        }
    } catch (const std::exception&) {
        doc.Abort();
        return false;
    }
    return doc.End();
}

// Adds words to a line until the next one would exceed the width, measured in the current font, so
// the font must be set first. Empty text still returns one empty line, which takes up a line in
// the reports. Empty parts are kept, so double spaces inside a line survive.
QStringList WrapTextInColumn(const DrawSurface& s, const QString& text, double width)
{
    QStringList lines;
    QString line;
    for (const QString& word : text.split(QLatin1Char(' '), Qt::KeepEmptyParts)) {
        const QString tryLine = line.isEmpty() ? word : line + QLatin1Char(' ') + word;
        if (!line.isEmpty() && s.TextWidth(tryLine) > width) {
            lines << line;
            line = word;
        } else {
            line = tryLine;
        }
    }
    lines << line;
    return lines;
}

std::vector<RadialAverageRow> RadialAverageRows(const ContourReportData& d)
{
    std::vector<RadialAverageRow> rows;
    const int n = static_cast<int>(d.hatRadials.size());
    // HAAT of the row above, for rows without usable terrain; it is 0 if the very first row needs
    // it.
    double haat = 0;
    for (const int count : {8, 12, 72, 360}) {
        RadialAverageRow r;
        r.label = QStringLiteral("%1 Radials").arg(count);
        // Terrain is worked back from the contour's own HAAT so the row adds up: a centre at 300 m
        // with a HAAT of 100 m shows 200 m.
        if (count == n) {
            r.terrainM = d.amslM - d.haatM;
            r.haatM = d.haatM;
        } else {
            double sum = 0;
            // Each count divides 360 evenly, giving steps of 45, 30, 5 and 1, so exactly count
            // values are summed.
            const int step = 360 / count;
            for (int b = 0; b < 360; b += step)
                sum += d.radialHat[static_cast<std::size_t>(b)];
            r.terrainM = sum / count;
            r.haatM = r.terrainM > -500 ? d.amslM - r.terrainM : haat;
        }
        haat = r.haatM;
        rows.push_back(r);
    }
    return rows;
}

bool PrintRadialReport(ReportDocument& doc, const ContourReportData& d)
{
    constexpr double kFeet = 0.3048;
    try {
        const int n = static_cast<int>(d.hatRadials.size());
        // The terrain at bearing 0 stands for the whole per-degree array; the other entries are
        // not checked.
        if (n == 0 || d.radialHat[0] <= -999)
            throw std::runtime_error("nothing to print");
        DrawSurface& s = doc.Page();
        const double W = doc.Width();
        const double th = s.TextHeight(QStringLiteral("ABC"));
        const double c[4] = {2100, 4500, 6900, 9300};
        const auto metres = [](double m) { return FormatGrouped(m, 1); };
        // Converts metres to whole feet in brackets: 100 m gives "(328)".
        const auto feet = [&](double m) {
            return QLatin1Char('(') + FormatGrouped(std::round(m / kFeet), 0) + QLatin1Char(')');
        };

        SetFont(s, "Times New Roman", 14, true);
        const QString title = QStringLiteral("%1 Radial Average Terrain Report").arg(n);
        s.CurrentY = 800;
        PrintAt(s, (W - 700) / 2 - s.TextWidth(title) / 2, title);
        s.CurrentY = 1400;
        SetFont(s, "Times New Roman", 12, true);
        PrintAt(s, kLeft, d.owner);
        s.Print(QString());
        SetFont(s, "Times New Roman", 10, false);
        PrintAt(s, kLeft, QStringLiteral("Job: ") + d.jobFileName + QLatin1Char(':') + d.name);
        PrintAt(s, kLeft, ReportCoordinates(d.lat, d.lon, d.datum));
        PrintAt(s, kLeft, QStringLiteral("Channel: %1 Class: %2").arg(d.chan).arg(d.stationClass));
        for (const QString& line : WrapTextInColumn(s, QStringLiteral("Description: ") + d.description, W - 3000 - kLeft))
            PrintAt(s, kLeft, line);
        s.Print(QString());
        PrintAt(s, kLeft,
                QStringLiteral("Site Elevation: ") +
                    (d.siteHatM <= -999 ? QStringLiteral("n/a") : metres(d.siteHatM)) + QStringLiteral(" meters AMSL"),
                false);
        s.Print(QStringLiteral("    Rad Center: ") + metres(d.amslM) + QStringLiteral(" meters AMSL"));
        double e = s.CurrentY;
        s.CurrentY = 1200;
        PrintAt(s, W - 3000, QStringLiteral("Orbalyx Version ") + d.version);
        PrintAt(s, W - 3000, DateLine(d.printed));
        PrintAt(s, W - 3000, d.terrainName);
        s.Print(QString());
        e = std::max(e, s.CurrentY);

        s.CurrentY = e + 250;
        SetFont(s, "Times New Roman", 10, true);
        PrintAt(s, kLeft, QStringLiteral("Radial Details"));
        SetFont(s, "Times New Roman", 10, false);
        s.CurrentY += 100;
        // Headings are printed in the order average, maximum, minimum, antenna height, but placed
        // so that the columns read average, HAAT, minimum, maximum from left to right. The array
        // must stay in step with the order of values in the rows below. The line ends after the
        // last heading printed, not the rightmost one.
        const double order[4] = {c[0], c[3], c[2], c[1]};
        const char* first[4] = {"Average Height", "Max Height", "Min Height", "Antenna Height"};
        const char* second[4] = {"3.0 to 16.0 km", "AMSL", "AMSL", "HAAT"};
        PrintAt(s, kLeft, QStringLiteral("Bearing"), false);
        for (int k = 0; k < 4; ++k)
            PrintAt(s, order[k], QString::fromLatin1(first[k]), k == 3);
        PrintAt(s, kLeft, QStringLiteral("Degrees"), false);
        for (int k = 0; k < 4; ++k)
            PrintAt(s, order[k], QString::fromLatin1(second[k]), k == 3);
        PrintAt(s, kLeft, QStringLiteral("True"), false);
        for (int k = 0; k < 4; ++k)
            PrintAt(s, order[k], QStringLiteral("meters"), false);
        // The second pass over the same line; only its last cell ends it.
        for (int k = 0; k < 4; ++k)
            PrintAt(s, order[k] + 800, QStringLiteral("(feet)"), k == 3);
        s.Line(kLeft, s.CurrentY, W - kLeft, s.CurrentY);
        s.CurrentY += th / 3;
        SetFont(s, "Tahoma", 10, false);
        // Spacing in whole degrees, 45 for 8 radials and 30 for 12; bearings are derived from the
        // index, not stored with the radial.
        const int step = static_cast<int>(std::nearbyint(360.0 / n));
        for (int i = 0; i < n; ++i) {
            const ContourReportData::HatRadial& r = d.hatRadials[static_cast<std::size_t>(i)];
            PrintAt(s, kLeft, QStringLiteral("%1").arg(i * step, 3, 10, QLatin1Char('0')), false);
            if (r.valid) {
                // In left to right column order, matching c; the second is the antenna centre less
                // this radial's average terrain, its own HAAT.
                const double values[4] = {r.avgM, d.amslM - r.avgM, r.minM, r.maxM};
                for (int k = 0; k < 4; ++k) {
                    PrintAt(s, c[k], metres(values[k]), false);
                    PrintAt(s, c[k] + 800, feet(values[k]), false);
                }
            } else {
                for (int k = 0; k < 4; ++k)
                    PrintAt(s, c[k], QStringLiteral("0000  (0000)"), false);
            }
            // The cells above all stay on the line, so this ends the row, whether or not the
            // radial was valid.
            s.Print(QString());
            s.CurrentY += th / 4;
        }
        s.Line(kLeft, s.CurrentY, W - kLeft, s.CurrentY);
        s.CurrentY += th;

        // The averages, whatever terrain source the radials were computed on.
        SetFont(s, "Times New Roman", 10, true);
        PrintAt(s, kLeft, QStringLiteral("Average of -N- Radials"));
        // Label and figures use different fonts on one line, so both are set again for every row;
        // the final feet cell ends the line.
        for (const RadialAverageRow& row : RadialAverageRows(d)) {
            s.CurrentY += th / 4;
            SetFont(s, "Times New Roman", 10, false);
            PrintAt(s, kLeft, row.label, false);
            SetFont(s, "Tahoma", 10, false);
            PrintAt(s, c[0], metres(row.terrainM), false);
            PrintAt(s, c[0] + 800, feet(row.terrainM), false);
            PrintAt(s, c[1], metres(row.haatM), false);
            PrintAt(s, c[1] + 800, feet(row.haatM));
        }
    } catch (const std::exception&) {
        doc.Abort();
        return false;
    }
    return doc.End();
}
