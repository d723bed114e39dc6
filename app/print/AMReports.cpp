/*
 * Prints two AM station pages, the polar plot of the horizontal field and the map of the tower
 * array. Both open a page in twips, derive one scale factor from the square plot area, draw the
 * graphic, add the shared title block and finish with a table below the plot. The station data
 * comes from State(), while the polar page takes its field values from a calculated pattern of 72
 * points, 5 degrees apart. Drawing relies on the surface's current position, font and pen, so the
 * order of calls matters. Exceptions end in Fail, and the print function returns false.
 */
#include "app/print/AMReports.h"

#include "app/am/modAM.h"
#include "app/core/StoredFlags.h"
#include "app/core/modDegreesText.h"
#include "app/core/modErrorTrap.h"
#include "app/core/modGlobals.h"
#include "app/core/modPrintDG.h"
#include "app/core/modPrintState.h"
#include "app/core/modSettings.h"
#include "app/core/modUtils.h"
#include "app/draw/modLineFile.h"
#include "app/print/modAM.h"
#include "platform/tools/GeoPlace.h"
#include "platform/tools/SettingsStore.h"
#include "platform/ui/DrawSurface.h"

#include <QDateTime>
#include <QFileInfo>
#include <QLocale>
#include <QPrinter>

#include <algorithm>
#include <cmath>
#include <memory>
#include <optional>
#include <stdexcept>

namespace modAM {

namespace {

// Colours are packed with red in the lowest byte and blue in the third: 16711680 is 0xFF0000.
constexpr std::int32_t kRed = 255;
constexpr std::int32_t kBlue = 16711680;
constexpr std::int32_t kBlack = 0;
constexpr double kDegToRad = 3.14159265358979323846 / 180.0;

// Builds the font anew, so bold or underline from an earlier call does not carry over. Text must
// be measured after this call, because TextWidth and TextHeight depend on the font in force.
void SetFont(DrawSurface& P, const char* name, double size, bool bold, bool underline = false)
{
    P.Font = QFont(QString::fromLatin1(name));
    P.Font.setPointSizeF(size);
    P.Font.setBold(bold);
    P.Font.setUnderline(underline);
}

void At(DrawSurface& P, double x, double y)
{
    P.CurrentX = x;
    P.CurrentY = y;
}

// An arrow from (x1, y1) to its head at (x2, y2).
void Arrow(DrawSurface& P, double x1, double y1, double x2, double y2, double headLength, std::int32_t color)
{
    // ArrowHead hands back the outer ends of the two barbs through its last four arguments; both
    // are then joined to the tip at (x2, y2).
    float ax = 0, ay = 0, bx = 0, by = 0;
    modMapping::ArrowHead(static_cast<float>(headLength), 15.0f, static_cast<float>(x1), static_cast<float>(y1),
                          static_cast<float>(x2), static_cast<float>(y2), ax, ay, bx, by);
    P.Line(x1, y1, x2, y2, color);
    P.Line(x2, y2, ax, ay, color);
    P.Line(x2, y2, bx, by, color);
}

// The page in twips with the origin at the printable area's top-left corner.
std::unique_ptr<DrawSurface> OpenPage(QPrinter& printer, double& W, double& H)
{
    // There are 1440 twips to the inch, so a printable width of 8 inches gives W = 11520. W and H
    // are set for the caller, who owns the returned surface and calls End() on it when the page is
    // complete.
    const QRectF inches = printer.pageRect(QPrinter::Inch);
    W = std::round(std::fabs(inches.width()) * 1440);
    H = std::round(std::fabs(inches.height()) * 1440);
    auto P = std::make_unique<DrawSurface>(printer, true);
    P->Name = QStringLiteral("Printer");
    P->Scale(0, 0, W, H);
    P->FontTransparent = true;
    return P;
}

// The right column of the title block: program, date and site coordinates.
void RightColumn(DrawSurface& P, double XR, double T, double lat, double lon)
{
    // Sets no font of its own: it prints in the 9 point face that LeftColumn leaves behind, so
    // LeftColumn has to run first. T is the top of the plot, and the column starts 0.8 inch above
    // it.
    At(P, XR, T - 1152);
    P.Print(Globals().AppTitle + QStringLiteral(" Version ") + Globals().gProgramVersion);
    P.CurrentX = XR;
    const QLocale locale;
    const QDateTime now = QDateTime::currentDateTime();
    P.Print(QStringLiteral("Date: ") + locale.toString(now.date(), QLocale::ShortFormat) + QLatin1Char(' ') +
            locale.toString(now.time(), QLocale::LongFormat));
    const QString datum = storedflags::ReadText(storedflags::kDatumNAD83);
    P.CurrentX = XR;
    P.Print(QStringLiteral("Site Coordinates (") + datum + QLatin1Char(')'));
    // The incoming coordinates are taken as NAD83 and shifted just when the stored datum is NAD27.
    // lat and lon are by-value parameters, so the shift affects the printed text and not the
    // station's data.
    if (DatumNamed(datum) == Datum::NAD27) {
        const GeoPlace p27 = GeoPlace::Nad83(lat, lon).ToNad27();
        lat = p27.Lat();
        lon = p27.Lon();
    }
    P.CurrentX = XR;
    P.Print(QStringLiteral("Lat: "), false);
    QString t = modMapping::fDDtoDMS(lat);
    // Keeping the last 8 characters drops the sign, which is printed as a word instead. Longitude
    // keeps 9, as its degrees can need three digits.
    P.Print(t.right(8) + (t.startsWith(QLatin1Char('-')) ? QStringLiteral(" South") : QStringLiteral(" North")));
    P.CurrentX = XR;
    P.Print(QStringLiteral("Lon: "), false);
    t = modMapping::fDDtoDMS(lon);
    P.Print(t.right(9) + (t.startsWith(QLatin1Char('-')) ? QStringLiteral(" West") : QStringLiteral(" East")));
}

// The left column up to the description: the owner line, then the given lines.
void LeftColumn(DrawSurface& P, double XL, double XR, double T, const QStringList& lines, bool emptyLineAfter)
{
    // The owner line starts one inch above the plot. Its height is measured while the 12 point
    // font is set, as the gap below it is a quarter of that line, and the smaller font follows.
    SetFont(P, "Times New Roman", 12, true);
    const double h12 = P.TextHeight(QStringLiteral("ABC"));
    At(P, XL, T - 1440);
    P.Print(Globals().ReportOwnerLine);
    P.CurrentY += 0.25 * h12;
    SetFont(P, "Times New Roman", 9, false);
    for (const QString& l : lines) {
        P.CurrentX = XL;
        P.Print(l);
    }
    modPrintDG::WrapTextInColumn(P, XL, XR,
                                 QStringLiteral("Description: ") + modPrintState::Print().gPrintDescription);
    if (emptyLineAfter)
        P.Print(QString());
}

QString JobName() { return QFileInfo(Globals().gJobFilePath).fileName(); }

// Call this from inside a catch block: std::current_exception() yields a null pointer when no
// exception is being handled.
void Fail(const char* procedure)
{
    bool show = true;
    modErrorTrap::ErrTrap(std::string("modAM:") + procedure + ":1", show, std::current_exception());
}

}  // namespace

// Finds the extremes and the root mean square of the 72 fields. With half the values at 300 and
// half at 100, erms is sqrt(50000), about 223.6. A pattern of zeros reports emax as 1, while emin
// and erms stay 0.
PolarStats PatternStats(const std::array<double, 72>& e)
{
    PolarStats s{-1.0, 100000.0, 0.0};
    double sum = 0;
    for (const double v : e) {
        s.emax = std::max(s.emax, v);
        s.emin = std::min(s.emin, v);
        sum += v * v;
    }
    s.erms = std::sqrt(sum / 72.0);
    if (s.emax == 0)
        s.emax = 1;
    return s;
}

// Raises the leading digit by one and turns the other digits into zeros: 347.6 rounds to 348 and
// gives 400, and 950 gives 1000. A round value also moves up, 300 to 400, so the result lies above
// emax. Negative input counts as 0 and gives 1.
int FullScale(double emax)
{
    const long long c = std::llround(std::nearbyint(emax));  // halves to the even neighbour
    const QString t = QString::number(std::max(0LL, c));
    const int first = t.left(1).toInt() + 1;
    return (QString::number(first) + QString(t.size() - 1, QLatin1Char('0'))).toInt();
}

// Chooses how many rings divide the full scale F and the field between them. For a positive F
// there are five to eight rings; otherwise it returns false and leaves both outputs untouched.
bool RingSteps(int F, int& rings, double& step)
{
    if (F <= 0)
        return false;
    const double steps[4] = {1, 2, 2.5, 5};
    // Steps beyond the full scale cannot give five rings.
    for (int j = 1; 10.0 * j <= F; ++j)
        for (const double s : steps) {
            // The first step that divides F into 5 to 8 equal parts wins. For F = 400, steps 10,
            // 20 and 25 give 40, 20 and 16 rings, too many, and 50 gives 8. For F = 500 the first
            // pass finds nothing and j = 2 gives 5 rings of 100.
            const float n = static_cast<float>(F / (10.0 * j * s));
            if (n > 4 && n < 9 && std::nearbyint(n) / n == 1.0f) {
                rings = static_cast<int>(std::lround(n));
                step = 10.0 * j * s;
                return true;
            }
        }
    // Scales no step of that series divides (40 and below, 90): five to
    // eight rings whose step is a multiple of 5, else of an eighth.
    for (const double unit : {5.0, 0.125})
        for (const int n : {5, 6, 7, 8}) {
            // For F = 90, five rings would be 18 apart, no multiple of 5, but six are 15 apart and
            // are taken. For F = 2 the finer unit applies, and eight rings of 0.25 are the first
            // to fit. The tolerance absorbs floating-point error in the division.
            const double d = static_cast<double>(F) / n / unit;
            if (std::fabs(d - std::nearbyint(d)) < 1e-9) {
                rings = n;
                step = static_cast<double>(F) / n;
                return true;
            }
        }
    rings = 5;
    step = F / 5.0;
    return true;
}

// Formats a number by a pattern: zeros before the point set the least number of whole digits, a
// comma asks for thousands groups, and the characters after the point set the decimals. "#,##0.0"
// turns 1234.56 into "1,234.6", and "000.0" turns 7.5 into "007.5". The separators are fixed and
// do not follow the locale.
QString Picture(double value, const QString& format)
{
    const int point = static_cast<int>(format.indexOf(QLatin1Char('.')));
    const int decimals = point < 0 ? 0 : static_cast<int>(format.size()) - point - 1;
    const QString whole = point < 0 ? format : format.left(point);
    const int minWhole = static_cast<int>(whole.count(QLatin1Char('0')));
    const bool grouped = whole.contains(QLatin1Char(','));
    QString text = QString::number(std::fabs(value), 'f', decimals);
    // The sign is decided on the rounded text, so -0.04 with one decimal prints as "0.0" and not
    // as "-0.0".
    const bool negative = value < 0 && text.toDouble() != 0.0;
    QString intPart = decimals > 0 ? text.left(text.indexOf(QLatin1Char('.'))) : text;
    const QString frac = decimals > 0 ? text.mid(text.indexOf(QLatin1Char('.'))) : QString();
    if (intPart == QLatin1String("0") && minWhole == 0)
        intPart.clear();
    while (intPart.size() < minWhole)
        intPart.prepend(QLatin1Char('0'));
    // Commas go in from the right, so an insertion does not shift the places still to be visited.
    if (grouped)
        for (int i = static_cast<int>(intPart.size()) - 3; i > 0; i -= 3)
            intPart.insert(i, QLatin1Char(','));
    return (negative ? QStringLiteral("-") : QString()) + intPart + frac;
}

// Draws the empty graph: box, rings, spokes and bearing labels, with 0 at the top and bearings
// running clockwise. ringCount includes the outer circle, so the loop adds ringCount - 1 inner
// ones. Pen width and font are left changed, so callers set their own before drawing on.
void DrawPolarGraph(DrawSurface& P, float radius, float boxSize, float boxTop, float boxLeft, int ringCount)
{
    constexpr std::int32_t kGrey = 0x808080, kLightGrey = 0xC0C0C0;
    const double cx = boxLeft + boxSize / 2.0, cy = boxTop + boxSize / 2.0;
    const long w = std::max(1L, modUtils::GetLineWeight(P, 1));
    P.DrawWidth = static_cast<int>(2 * w);
    P.DrawStyle = vbSolid;
    P.FillStyle = vbFSTransparent;
    P.Line(boxLeft, boxTop, boxLeft + boxSize, boxTop, kBlack);
    P.Line(boxLeft + boxSize, boxTop, boxLeft + boxSize, boxTop + boxSize, kBlack);
    P.Line(boxLeft + boxSize, boxTop + boxSize, boxLeft, boxTop + boxSize, kBlack);
    P.Line(boxLeft, boxTop + boxSize, boxLeft, boxTop, kBlack);
    P.Circle(cx, cy, radius, kBlack);
    P.DrawWidth = static_cast<int>(w);
    const int rings = std::max(1, ringCount);
    for (int i = 1; i < rings; ++i)
        P.Circle(cx, cy, static_cast<float>(static_cast<double>(i) / rings * radius), kBlack);

    SetFont(P, "Tahoma", 6, false);
    const double h = P.TextHeight(QStringLiteral("10"));
    const auto number = [](int v) { return QLatin1Char(' ') + QString::number(v); };
    for (int a = 10; a <= 80; a += 10) {
        // The angle is taken from the vertical and y grows down the page. For a = 30 the first
        // line runs from 330 at upper left to 150 at lower right, and its mirror image from 210 to
        // 30, so one pass labels four ends.
        const double r = a * kDegToRad, dx = radius * std::sin(r), dy = radius * std::cos(r);
        P.Line(cx - dx, cy - dy, cx + dx, cy + dy, kGrey);
        At(P, cx + dx, cy + dy - 0.5 * h * std::sin(r));
        P.Print(number(180 - a), false);
        // Labels on the left half start two text heights further left, so that they end near the
        // circle instead of running across it.
        At(P, cx - dx - 2 * h, cy - dy - h * std::cos(r));
        P.Print(number(360 - a), false);
        P.Line(cx - dx, cy + dy, cx + dx, cy - dy, kGrey);
        At(P, cx + dx, cy - dy - h * std::cos(r));
        P.Print(number(a), false);
        At(P, cx - dx - 2 * h, cy + dy - 0.5 * h * std::sin(r));
        P.Print(number(a + 180), false);
    }
    // The short spokes start at the first ring, keeping the centre clear.
    const double q = radius / rings;
    for (int a = 5; a <= 85; a += 10) {
        const double s = std::sin(a * kDegToRad), c = std::cos(a * kDegToRad);
        P.Line(cx + q * s, cy + q * c, cx + radius * s, cy + radius * c, kLightGrey);
        P.Line(cx - q * s, cy - q * c, cx - radius * s, cy - radius * c, kLightGrey);
        P.Line(cx + q * s, cy - q * c, cx + radius * s, cy - radius * c, kLightGrey);
        P.Line(cx - q * s, cy + q * c, cx - radius * s, cy + radius * c, kLightGrey);
    }
    SetFont(P, "Tahoma", 8, false);
    P.DrawWidth = static_cast<int>(2 * w);
    P.Line(cx, cy - radius, cx, cy + radius, kBlack);
    P.Line(cx - radius, cy, cx + radius, cy, kBlack);
    const double H = P.TextHeight(QStringLiteral("180"));
    At(P, cx - P.TextWidth(QStringLiteral("0")) / 2, cy - (H + radius));
    P.Print(QStringLiteral("0"), false);
    At(P, cx - P.TextWidth(QStringLiteral("180")) / 2, cy + radius);
    P.Print(QStringLiteral("180"), false);
    At(P, cx - (P.TextWidth(QStringLiteral("270")) + radius + 0.004 * boxSize), cy - H / 2);
    P.Print(QStringLiteral("270"), false);
    At(P, cx + radius + 0.0125 * boxSize, cy - H / 2);
    P.Print(QStringLiteral("90"), false);
}

// Tests for towers and nothing else; a print function may still fail later and return false.
bool AMReportReady()
{
    return !State().gAMTowers.empty();
}

bool PrintAMPolarReport(QPrinter& printer)
{
    AmPattern_Type pattern;
    // The pattern is calculated before the printer is touched, so a failure here is reported
    // without a page having been opened.
    try {
        AMState& st = State();
        // A non-directional system prints the same page: its standard pattern
        // is its circle.
        pattern = CalcAMField(st.gAMAntSys, st.gAMTowers, st.gAMAugs, st.gAMGWave);
    } catch (...) {
        Fail("PrintStdPolarReport");
        return false;
    }
    return PrintAMPolarReportOf(printer, pattern);
}

// Draws the given pattern, but takes coordinates, power and theoretical RMS from State(). The
// pattern must therefore belong to the station now loaded, or the plot and table would describe
// different systems.
bool PrintAMPolarReportOf(QPrinter& printer, const AmPattern_Type& pattern)
{
    try {
        AMState& st = State();
        const std::array<double, 72>& E = pattern.EO;
        const PolarStats stats = PatternStats(E);
        const int F = FullScale(stats.emax);
        int n = 0;
        double D = 0;
        // FullScale returns at least 1 here, so RingSteps succeeds and n is 5 or more, which the
        // divisions by n below depend on.
        RingSteps(F, n, D);

        double W = 0, Hp = 0;
        std::unique_ptr<DrawSurface> page = OpenPage(printer, W, Hp);
        DrawSurface& P = *page;
        const long w = std::max(1L, modUtils::GetLineWeight(P, 1));
        // The plot is a square cut from the shorter page side, less 3000 twips. On a printable
        // width of 11520, S is 8520 and R is 3834; the circle fills 90 percent of the box, which
        // leaves room for the bearing labels.
        const double S = std::min(P.ScaleWidth(), P.ScaleHeight()) - 3000;
        const double R = S * 0.9 / 2;
        const double T = P.ScaleTop() + 2592, L = P.ScaleLeft() + 1440, B = T + S;
        const double cx = L + S / 2, cy = T + S / 2;
        // Twips per mV/m: with R = 3834 and F = 400, a field of 100 lies about 959 twips from the
        // centre.
        const double k = R / F;
        DrawPolarGraph(P, static_cast<float>(R), static_cast<float>(S), static_cast<float>(T), static_cast<float>(L),
                       n);
        const double XL = P.ScaleLeft() + 1440, XR = P.ScaleWidth() - 4000;

        P.DrawStyle = vbDot;
        P.DrawWidth = static_cast<int>(w);
        P.Circle(cx, cy, stats.erms * k, kRed);
        P.DrawStyle = vbSolid;
        SetFont(P, "Tahoma", 8, false);
        At(P, L, B - P.TextHeight(QStringLiteral("Std")));
        P.Print(QStringLiteral("Std RMS  "), false);
        P.Print(Picture(stats.erms, QStringLiteral("#,##0.0")) + QStringLiteral(" mV/m"), false);
        // This is -20 degrees. With the cosine added to cy, the arrow meets the RMS circle at
        // lower left, bearing 200, on the side where its caption stands. It starts at the current
        // position, just behind the printed value.
        const double a = -3.14159265358979323846 / 9;
        Arrow(P, P.CurrentX, P.CurrentY, cx + stats.erms * k * std::sin(a), cy + stats.erms * k * std::cos(a), S / 35,
              kRed);

        // Value i belongs to bearing 5 * i, so i = 18 lies due right. The cosine is subtracted
        // because y grows downward. A scale of 10 gives the expanded curve.
        const auto point = [&](int i, double scale) {
            const double b = i * 5 * kDegToRad;
            return std::pair{cx + scale * k * E[static_cast<std::size_t>(i)] * std::sin(b),
                             cy - scale * k * E[static_cast<std::size_t>(i)] * std::cos(b)};
        };
        // The magnified curve appears just when the weakest field is below a tenth of the
        // strongest: with emax 350, a minimum of 20 qualifies and one of 40 does not.
        if (stats.emax / 10 > stats.emin) {
            P.DrawWidth = static_cast<int>(3 * w);
            auto prev = point(0, 10);
            std::optional<std::pair<double, double>> target;
            for (int i = 0; i < 72; ++i) {
                const int j = i == 0 ? 71 : i - 1;
                const auto q = point(i, 10);
                // Both ends of a segment must be weak. With emax 350 and F 400, the end point must
                // be below 38.9 and the start below 40, so strong lobes are left out of the
                // magnified curve.
                if (E[static_cast<std::size_t>(i)] < stats.emax / 9 && 10 * E[static_cast<std::size_t>(j)] < F) {
                    P.Line(prev.first, prev.second, q.first, q.second, kBlue);
                    target = prev;
                }
                prev = q;
            }
            // The loop begins with prev on point 0, so its first segment has no length. The real
            // one from point 71 back to point 0 is drawn here.
            if (E[0] < stats.emax / 9 && 10 * E[71] < F) {
                const auto q = point(0, 10);
                P.Line(prev.first, prev.second, q.first, q.second, kBlue);
            }
            SetFont(P, "Tahoma", 8, false);
            P.DrawWidth = static_cast<int>(w);
            At(P, L, T);
            const QString note = QStringLiteral("10-X Expanded Scale.");
            P.Print(note, false);
            // With no segment drawn there is nothing for the note to point at.
            if (target)
                Arrow(P, P.CurrentX, P.CurrentY + P.TextHeight(note), target->first, target->second, S / 35, kBlue);
            SetFont(P, "Tahoma", 6, false);
            const double h = P.TextHeight(QStringLiteral("123"));
            // These are the ring values of the expanded curve, a tenth of the normal ones and in
            // brackets below them. With F = 400 and n = 8 the seventh ring reads "(35.0mV/m)". The
            // width is measured before the unit is added, so the number and not the unit is
            // centred on the ring.
            QString s = QStringLiteral("(") + Picture(static_cast<double>(n - 1) / n * F / 10, QStringLiteral("##0.0"));
            At(P, cx + static_cast<double>(n - 1) / n * R - P.TextWidth(s) / 2, cy + 1.5 * h);
            P.Print(s + QStringLiteral("mV/m)"), false);
            for (int i = 1; i <= n - 2; ++i) {
                s = QStringLiteral("(") + Picture(static_cast<double>(i) / n * F / 10, QStringLiteral("##0.0")) +
                    QStringLiteral(")");
                At(P, cx + static_cast<double>(i) / n * R - P.TextWidth(s) / 2, cy + 1.5 * h);
                P.Print(s, false);
            }
        }
        P.DrawWidth = static_cast<int>(3 * w);
        P.DrawStyle = vbSolid;
        auto prev = point(0, 1);
        for (int i = 0; i < 72; ++i) {
            const auto q = point(i, 1);
            P.Line(prev.first, prev.second, q.first, q.second, kBlue);
            prev = q;
        }
        // Closes the curve from 355 degrees back to 0, which the loop leaves open.
        const auto first = point(0, 1);
        P.Line(prev.first, prev.second, first.first, first.second, kBlue);

        SetFont(P, "Tahoma", 6, false);
        const double h = P.TextHeight(QStringLiteral("123"));
        // The unit is printed once, at the last ring inside the outer circle; the loop then
        // numbers the rings further in. For F = 400 and n = 8 this gives 350mV/m here and 50 to
        // 300 below.
        QString s = Picture(static_cast<double>(n - 1) / n * F, QStringLiteral("0"));
        At(P, cx + static_cast<double>(n - 1) / n * R - P.TextWidth(s) / 2, cy + h / 2);
        P.Print(s + QStringLiteral("mV/m"), false);
        for (int i = 1; i <= n - 2; ++i) {
            s = Picture(static_cast<double>(i) / n * F, QStringLiteral("###0"));
            At(P, cx + static_cast<double>(i) / n * R - P.TextWidth(s) / 2, cy + h / 2);
            P.Print(s, false);
        }

        SetFont(P, "Times New Roman", 14, true);
        const QString title = QStringLiteral("Polar Plot of Horizontal Plane Radiation");
        At(P, cx - P.TextWidth(title) / 2, P.ScaleTop() + 720);
        P.Print(title);
        // The left column goes first because the right one prints in the font it leaves set.
        LeftColumn(P, XL, XR, T, {QStringLiteral("Job: ") + JobName()}, true);
        RightColumn(P, XR, T, st.gAMAntSys.dLat.ToDouble(), st.gAMAntSys.dLon.ToDouble());

        SetFont(P, "Tahoma", 10, false);
        const double th = P.TextHeight(QStringLiteral("012"));
        P.DrawWidth = static_cast<int>(w);
        const double Y0 = B + 576, XT = XL + 144;
        P.Line(cx, Y0, cx, Y0 + 3 * th);
        const double x1 = XT + 720, x2 = x1 + 1440, x3 = cx + 720, x4 = x3 + 1440;
        const double theo = st.gAMAntSys.rms_Theoretical.ToDouble();
        // A system without a theoretical RMS has no ratio to show.
        const QString ratio = theo != 0 ? Picture(pattern.Erss / theo, QStringLiteral("##0.000")) : QStringLiteral("--");
        // Each row holds two pairs of label and value, placed at x1 to x4. The last row has one
        // pair, and its empty strings keep the grid at four columns.
        const QString rows[4][4] = {
            {QStringLiteral("Power"), Picture(st.gAMAntSys.Power.ToDouble(), QStringLiteral("##0.00")) + " kW",
             QStringLiteral("'Q'"), Picture(pattern.Q0, QStringLiteral("##0.00"))},
            {QStringLiteral("Std RMS"), Picture(stats.erms, QStringLiteral("#,##0.0")) + " mV/m", QStringLiteral("'K'"),
             Picture(pattern.K, QStringLiteral("##0.00"))},
            {QStringLiteral("Theo RMS"), Picture(theo, QStringLiteral("#,##0.0")) + " mV/m",
             QStringLiteral("Erss/RMS"), ratio},
            {QStringLiteral("Theo Erss"), Picture(pattern.Erss, QStringLiteral("#,##0.0")) + " mV/m", QString(),
             QString()},
        };
        P.CurrentY = Y0;
        for (int r = 0; r < 4; ++r) {
            const double xs[4] = {x1, x2, x3, x4};
            const double y = P.CurrentY;
            for (int c = 0; c < 4; ++c) {
                At(P, xs[c], y);
                P.Print(rows[r][c], false);
            }
            P.CurrentY = y + th;
        }
        // The page is ended inside the try block, so an exception raised while finishing it also
        // leads to a false return.
        page->End();
        return true;
    } catch (...) {
        Fail("PrintStdPolarReport");
        return false;
    }
}

bool PrintAMArrayReport(QPrinter& printer)
{
    try {
        AMState& st = State();
        const TowerLayout_Type layout = LoadTowers(st.gAMTowers, st.gAMFac);
        // Without a tower there would be no extremes to dereference below. The throw goes to this
        // function's own catch block, so the caller gets false before a page is opened.
        if (layout.TowerCount < 1)
            throw std::runtime_error("The station has no towers to draw.");
        const double lambda = layout.Wavelength_m;
        const auto [xmin, xmax] = std::minmax_element(layout.X.begin(), layout.X.end());
        const auto [ymin, ymax] = std::minmax_element(layout.Y.begin(), layout.Y.end());
        const double Xmin = *xmin, Xmax = *xmax, Ymin = *ymin, Ymax = *ymax;
        // The added wavelength leaves half a wavelength beyond the outermost towers, so their
        // quarter-wave circles fit in the box. For towers 100 apart and a wavelength of 300, E is
        // 400. It also keeps the scale finite for a single tower, whose extent is 0.
        const double E = std::max(Ymax - Ymin, Xmax - Xmin) + lambda;

        double W = 0, Hp = 0;
        std::unique_ptr<DrawSurface> page = OpenPage(printer, W, Hp);
        DrawSurface& P = *page;
        const long w = std::max(1L, modUtils::GetLineWeight(P, 1));
        const double S = std::min(P.ScaleWidth(), P.ScaleHeight()) - 3600;
        const double k = S / E;
        const double L = P.ScaleLeft() + 1800, T = P.ScaleTop() + 2592, B = T + S, R = L + S;
        const double cx = L + S / 2, cy = T + S / 2;
        P.DrawWidth = static_cast<int>(2 * w);
        P.DrawStyle = vbSolid;
        P.FillStyle = vbFSTransparent;
        P.Line(L, T, R, T, kBlack);
        P.Line(R, T, R, B, kBlack);
        P.Line(R, B, L, B, kBlack);
        P.Line(L, B, L, T, kBlack);
        const double XL = P.ScaleLeft() + 1440, XR = P.ScaleWidth() - 4000, r = S / 100;

        SetFont(P, "Tahoma", 8, false);
        for (int i = 0; i < layout.TowerCount; ++i) {
            // The middle of the array's extent is placed at the centre of the box, not the first
            // tower or the origin. Y is subtracted below so that larger values lie higher on the
            // page.
            const double xi = cx + (layout.X[static_cast<std::size_t>(i)] - (Xmin + Xmax) / 2) * k;
            const double yi = cy - (layout.Y[static_cast<std::size_t>(i)] - (Ymin + Ymax) / 2) * k;
            const std::int32_t color = i == 0 ? kBlue : kBlack;
            P.DrawStyle = vbSolid;
            P.DrawWidth = static_cast<int>(2 * w);
            P.Circle(xi, yi, r, color);
            P.DrawStyle = vbDashDotDot;
            P.DrawWidth = 1;
            // A circle of a quarter wavelength, drawn to the same scale as the tower spacing; the
            // small solid one before it merely marks the position.
            P.Circle(xi, yi, lambda * k / 4, color);
            At(P, xi + r, yi + r);
            P.Print(QStringLiteral("#") + QString::number(i + 1));
        }

        SetFont(P, "Times New Roman", 14, true);
        const QString title = QStringLiteral("AM Tower Array Map");
        At(P, cx - P.TextWidth(title) / 2, P.ScaleTop() + 720);
        P.Print(title);
        LeftColumn(P, XL, XR, T,
                   {QStringLiteral("Station: ") + st.gAMFac.fac_callsign.ToText(), QStringLiteral("Job: ") + JobName()},
                   false);
        RightColumn(P, XR, T, st.gAMAntSys.dLat.ToDouble(), st.gAMAntSys.dLon.ToDouble());

        SetFont(P, "Tahoma", 9, false);
        const double H = P.TextHeight(QStringLiteral("012"));
        P.DrawWidth = static_cast<int>(w);
        // Columns are 0.67 inch apart, 964.8 twips, and pad is an eighth of that. y0 is the top of
        // the first data row; the two heading rows are placed upward from it.
        const double y0 = B + 576, C = 0.67 * 1440, pad = C / 8;
        const int n = static_cast<int>(st.gAMTowers.size());
        static const char* const head1[10] = {"Tower", "Spacing", "Bearing", "Phase", "Field",
                                              "Height", "Param", "Param", "Param", "Param"};
        static const char* const head2[10] = {"Number", "Degrees", "Degrees", "Degrees", "Ratio",
                                              "Degrees", "  A  ", "  B  ", "  C  ", "  D  "};
        At(P, XL, y0 - 2 * H);
        P.Print(QLatin1String(head1[0]), false);
        for (int j = 1; j <= 9; ++j) {
            P.Line(XL + j * C - 288, y0, XL + j * C - 288, y0 + n * H);
            At(P, XL + j * C - pad, y0 - 2 * H);
            P.Print(QLatin1String(head1[j]), false);
        }
        // The second heading row is underlined as the table's rule. The font has to be set again
        // afterwards, or the values would be underlined too.
        SetFont(P, "Tahoma", 9, false, true);
        for (int j = 0; j <= 9; ++j) {
            At(P, j == 0 ? XL : XL + j * C - pad, y0 - H);
            P.Print(QLatin1String(head2[j]), false);
        }
        SetFont(P, "Tahoma", 9, false);
        bool footnote = false;
        for (int i = 0; i < n; ++i) {
            const AmTower_Type& t = st.gAMTowers[static_cast<std::size_t>(i)];
            const double y = y0 + i * H;
            At(P, XL + pad, y);
            // A switch value of 1 puts a star behind the number and requests the footnote, which
            // is printed once however many towers carry it. Other numbers get a leading space.
            if (t.tower_ref_switch.ToDouble() == 1) {
                P.Print(QString::number(i + 1) + QLatin1Char('*'), false);
                footnote = true;
            } else {
                P.Print(QLatin1Char(' ') + QString::number(i + 1), false);
            }
            // The order must match columns 1 to 9 of head1 and head2, since values and headings
            // are paired by position alone. Column 4, the field ratio, gets three decimals and the
            // others one.
            const AmVariant* values[9] = {&t.spacing_deg, &t.orientation_deg, &t.phasing_deg,
                                          &t.field_ratio, &t.elec_hgt_deg,    &t.topload_a,
                                          &t.topload_b,   &t.topload_c,       &t.topload_d};
            for (int j = 1; j <= 9; ++j) {
                const QString s = Picture(values[j - 1]->ToDouble(),
                                          j == 4 ? QStringLiteral("0.000") : QStringLiteral("000.0"));
                // Values are right-aligned: the text ends at XL + (j + 0.5) * C, as four pads make
                // half a column. For j = 1 that is 1447.2 twips right of XL.
                At(P, XL + (j + 1) * C - 4 * pad - P.TextWidth(s), y);
                P.Print(s, false);
            }
        }
        if (footnote) {
            // Data rows end at y0 + n * H, so the note stands one empty row below them.
            At(P, XL + pad, y0 + (n + 1) * H);
            P.Print(QStringLiteral("*-Tower location is referenced to the previous tower"));
        }
        page->End();
        return true;
    } catch (...) {
        Fail("PrintAMArrayReport");
        return false;
    }
}

}  // namespace modAM
