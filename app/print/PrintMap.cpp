/*
 * Prints the current job's map as one page: the map in a frame at the stored print scale, with a
 * title band above it in portrait or to its right in landscape. PrintMapWith collects the texts
 * and settings, has ComputePage work out the layout in kilometres and scales the printer surface
 * so that the map's centre is the origin. DrawPage then draws the layers in their order, clipped
 * to the frame, and adds the title block and the frame line. While this runs, the shared map state
 * holds the printer's symbol size in place of the screen's, so each way out has to put the saved
 * value back.
 */
#include "app/core/StoredFlags.h"
#include "app/print/PrintMap.h"

#include "app/allocation/modPanelState.h"
#include "app/underlays/Underlays.h"
#include "app/core/modDegreesText.h"
#include "app/core/modErrorTrap.h"
#include "app/core/modGlobals.h"
#include "app/core/modPrintDG.h"
#include "app/core/modPrintState.h"
#include "app/core/modUtils.h"
#include "app/coverage/modPropagation.h"
#include "app/map/MapSettings.h"
#include "app/map/StationOverlay.h"
#include "app/map/modLabelPlacement.h"
#include "app/map/modMapState.h"
#include "platform/db/Cursor.h"
#include "platform/db/Database.h"
#include "platform/tools/ColorRamp.h"
#include "platform/tools/GeoPlace.h"
#include "platform/ui/DrawSurface.h"
#include "platform/ui/MsgBox.h"

#include <QDateTime>
#include <QFileInfo>
#include <QLocale>
#include <QPrinter>

#include <cmath>
#include <memory>
#include <stdexcept>

namespace printmap {

using namespace modMapping;
using modPanelState::Panel;

namespace {

// Text measures along the page's axes: with x growing to the left and y
// upwards a width and a height come out negative, so adding a width moves
// right and adding a height moves down.
double SignedWidth(const DrawSurface& P, const QString& text)
{
    return P.ScaleWidth() < 0 ? -P.TextWidth(text) : P.TextWidth(text);
}

double SignedHeight(const DrawSurface& P, const QString& text)
{
    return P.ScaleHeight() < 0 ? -P.TextHeight(text) : P.TextHeight(text);
}

QString FileNamePart(const QString& path)
{
    // The later of the two separators counts, so paths written with either slash work. With no
    // separator both searches give -1, the cut is at 0 and the whole text comes back.
    const qsizetype cut = std::max(path.lastIndexOf(QLatin1Char('/')), path.lastIndexOf(QLatin1Char('\\')));
    return path.mid(cut + 1);
}

// A stored number rounded half to even: its whole text, or `def` (logged once) for one that is not.
double StoredWhole(const QString& section, const QString& key, double def)
{
    return std::nearbyint(MapSettings::Number(section, key, def));
}

std::int16_t Int16Setting(const QString& key, const QString& def)
{
    // The default arrives as text and is turned into a number here, because it only stands in when
    // the stored setting is not a number.
    const double v = StoredWhole(QStringLiteral("Colors"), key, def.toDouble());
    // The test comes before the cast, since converting a double outside the target's range is
    // undefined in C++. The exception leaves the title block and ends in the catch of
    // PrintMapWith, so a bad scale setting fails the print with a message.
    if (v < -32768 || v > 32767)
        throw std::overflow_error(("The colour scale setting " + key + " is outside -32768..32767.").toStdString());
    return static_cast<std::int16_t>(v);
}

// One line of the printed colour key: the name to show, and where its colour is stored. The
// default is used when the setting holds no number, and is packed as red + 256 green + 65536 blue,
// so 65535 is full red plus full green, which is yellow.
struct KeyEntry {
    const char* text;   // without its leading blanks
    const char* section;
    const char* key;
    std::int32_t def;
};

constexpr KeyEntry kClearance[] = {{"Short", "Colors", "cShort", 255},
                                   {"Close", "Colors", "cClose", 65535},
                                   {"Clear", "Colors", "cClear", 65280}};
// The order here is the order on paper. These entries replace the clearance ones when the map is
// not in ccRange mode; PrintKeyEntries prints one of the two tables, not both.
constexpr KeyEntry kRelations[] = {{"Co-Channel", "Colors", "coChan", 255},     {"1st Adj", "Colors", "c1Adj", 65535},
                                   {"2nd Adj", "Colors", "c2Adj", 65280},       {"3rd Adj", "Colors", "c34Adj", 16776960},
                                   {"IF", "Colors", "cIF", 16711680},           {"TV6", "Colors", "cTV6", 16711935}};
// The rows are in reading order, which is not the numeric order of the setting names: the first
// row takes Con_Color4 and the third Con_Color0. Moving a row must keep its text and key together.
constexpr KeyEntry kContours[] = {{"City Grade", "Contour", "Con_Color4", 65280},
                                  {"Protected", "Contour", "Con_Color3", 255},
                                  {"Co-Channel", "Contour", "Con_Color0", 65535},
                                  {"1st Adj", "Contour", "Con_Color1", 16776960},
                                  {"2nd/3rd Adj", "Contour", "Con_Color2", 16711935}};

std::int32_t EntryColor(const KeyEntry& e)
{
    return static_cast<std::int32_t>(StoredWhole(QString::fromLatin1(e.section), QString::fromLatin1(e.key), e.def));
}

}  // namespace

bool ReadableOnWhite(std::int32_t color)
{
    // Relative luminance (ITU-R BT.709 weights) of a colour stored as
    // red + 256 green + 65536 blue: yellow, light cyan and the like fade
    // into white paper.
    const double r = (color & 0xFF) / 255.0, g = ((color >> 8) & 0xFF) / 255.0, b = ((color >> 16) & 0xFF) / 255.0;
    // Yellow (65535) gives 0.2126 + 0.7152 = 0.9278 and cyan (16776960) gives 0.7874, so both are
    // refused; pure green (65280) gives 0.7152 and just passes. Raising the limit above 0.7874
    // would let cyan text onto white paper.
    return 0.2126 * r + 0.7152 * g + 0.0722 * b < 0.75;
}

namespace {

// Starts at the current y and leaves it below the last entry, which is where the coverage key or
// the underlay bar carries on. With no matching analysis bit it prints nothing and the position
// stays put.
void PrintKeyEntries(DrawSurface& P, const TitleInputs& in, double x, bool portrait)
{
    // Each entry: a swatch of its colour in the blanks before its name, and
    // the name in that colour, or in black where that colour would not show
    // on white paper.
    const auto print = [&](const KeyEntry* begin, const KeyEntry* end, int blanks) {
        const QString lead(blanks, QLatin1Char(' '));
        const double lineH = SignedHeight(P, QStringLiteral("ABC"));
        const double leadW = SignedWidth(P, lead);
        // The radius is held to 35 percent of the blank lead as well as a quarter of the line
        // height, so the circle stays clear of the name even with the two-blank lead. Both
        // measures can be negative on this page, hence the absolute values.
        const double radius = std::min(std::abs(lineH) / 4, std::abs(leadW) * 0.35);
        for (const KeyEntry* e = begin; e != end; ++e) {
            const std::int32_t color = EntryColor(*e);
            const double rowTop = P.CurrentY;
            P.ForeColor = 0;
            P.FillStyle = vbFSSolid;
            P.FillColor = color;
            P.Circle(x + leadW / 2, rowTop + lineH / 2, radius);
            P.FillStyle = vbFSTransparent;
            P.ForeColor = ReadableOnWhite(color) ? color : 0;
            P.CurrentX = x;
            // The position is set again after the circle, so the text starts at the top of its row
            // whatever the drawing of the swatch did to the current point.
            P.CurrentY = rowTop;
            P.Print(lead + QString::fromLatin1(e->text), true);
        }
    };
    // gAnalysisFlags is a bit set: a map with the 73.207 or 73.215 rings
    // and contours together (5, 6, 7) keys both, rather than neither.
    if ((in.analysis & 3) != 0) {
        if (in.ccRange)
            print(std::begin(kClearance), std::end(kClearance), portrait ? 3 : 2);
        else
            print(std::begin(kRelations), std::end(kRelations), portrait ? 3 : 2);
    }
    // Tested apart from the block above, not as an alternative to it: analysis 5 has bit 1 and bit
    // 4 set, so it prints the clearance or relation entries and then the contour entries.
    if ((in.analysis & 4) != 0)
        print(std::begin(kContours), std::end(kContours), 3);
}

// The coverage key below the key entries: one row per shown level with its
// colour swatch, and the people counted in each row's band. The count of a
// level that is off is carried down to the next shown level, so no one counted
// is lost from the printed total. The heading "Pop Count" stands on the "Key"
// line. Texts keep the colour the key entries left.
void PrintCoverageKey(DrawSurface& P, const CoverageKeyRows& key, double x0, double keyLineY, double titleLineH,
                      double halfLineH, bool portrait)
{
    // Kept because the heading is printed higher up, on the "Key" line, which moves the current y.
    // The rows start again from this value.
    const double rowsTopY = P.CurrentY;
    const double thirdH = titleLineH / 3;
    const auto levelText = [&key](int i) { return QString::number(key.levels[i]) + key.unit; };
    // The swatch column is placed from the width of the first level's text, so all rows line up.
    // Title line heights also serve as horizontal steps: on the printed page heights and widths
    // are both negative, so adding one moves right as well as down.
    const double swatchX = x0 + SignedWidth(P, levelText(0)) + titleLineH / 2;
    const double countX = swatchX + thirdH;
    const bool counts = key.population.has_value();

    P.CurrentX = countX;
    P.CurrentY = keyLineY;
    P.Print(QStringLiteral("Pop Count"), false);
    const auto row = [&](int i, std::int64_t count) {
        P.CurrentX = x0;
        const double rowTop = P.CurrentY;
        P.Print(levelText(i), false);
        P.FillStyle = vbFSSolid;
        P.FillColor = key.colors[i];
        // The centre of the swatch lies a third of a title line below the row's top in portrait
        // and half a text line below it in landscape. The portrait caller passes 0 for halfLineH
        // because it is not used there.
        const double cy = rowTop + (portrait ? thirdH : halfLineH);
        P.Circle(swatchX, cy, std::abs(titleLineH) / 4);
        P.CurrentX = countX;
        P.CurrentY = cy - thirdH;
        if (counts)
            P.Print(GroupedCount(count), false);
        // The empty text with a line end is what moves to the next row. The prints before it stay
        // on the line, so a row without counts advances just the same.
        P.Print(QString(), true);
    };
    P.CurrentY = rowsTopY;
    row(0, counts ? (*key.population)[0] : 0);
    std::int64_t sum = 0;
    for (int i = 1; i <= 6; ++i) {
        // With counts of 20, 30 and 40 for levels 1 to 3 and level 2 off, row 1 prints 20, the 30
        // stays in sum, and row 3 prints 70. The sum is cleared only after a row has been printed.
        if (counts)
            sum += (*key.population)[i];
        if (!key.off[i]) {
            row(i, sum);
            sum = 0;
        }
    }
    P.FillStyle = vbFSTransparent;
}

bool ShowsCoverageKey(const TitleInputs& in)
{
    // Coverage can be on the map as an analysis (bit 8) or as an underlay (bit 32), and either one
    // calls for the key. Other bits may be set too: analysis 9 still shows it.
    return (in.analysis & 8) != 0 || (in.underlay & 32) != 0;
}

// The underlay's colour bar: 640 lines from barLeft to rightMargin, one title
// line high, the minimum under its left end and the maximum at its right.
void PrintUnderlayBar(DrawSurface& P, const TitleInputs& in, double barLeft, double rightMargin, double titleLineH)
{
    const bool terrain = in.underlay == modPanelState::kUnderlayTerrain;
    const int minimum = terrain ? Int16Setting(QStringLiteral("gTerrMin"), QStringLiteral("0"))
                                : Int16Setting(QStringLiteral("gPopMin"), QStringLiteral("0"));
    const int maximum = terrain ? Int16Setting(QStringLiteral("gTerrMax"), QStringLiteral("9000"))
                                : Int16Setting(QStringLiteral("gPopMax"), QStringLiteral("20000"));
    std::unique_ptr<ColorRamp> ramp;
    if (terrain)
        ramp = std::make_unique<TerrainColorRamp>();
    else
        ramp = std::make_unique<PopulationColorRamp>();
    ramp->SetRange(minimum, maximum, 0xFFFFFF);
    const double top = P.CurrentY;
    const double range = double(maximum) - minimum;
    const double width = rightMargin - barLeft;
    for (int i = 1; i <= 640; ++i) {
        const auto value = static_cast<std::int32_t>(std::nearbyint(i * range / 640.0 + minimum));
        const double x = barLeft + width * i / 640.0;
        P.Line(x, top, x, top + titleLineH, ramp->ColorOf(value));
    }
    P.ForeColor = 0;
    P.CurrentX = barLeft;
    // A minimum of zero or more gets a blank where a minus sign would stand. The y is not set
    // here: both labels rely on where the last bar line left the current point. This print keeps
    // the line open so that the maximum lands on the same one.
    P.Print((minimum >= 0 ? QStringLiteral(" ") : QString()) + QString::number(minimum) + QLatin1Char(' '), false);
    const QString maxText = QString::number(maximum);
    P.CurrentX = rightMargin - SignedWidth(P, maxText);
    P.Print(maxText, true);
}

QString CoordinatesLine(const TitleInputs& in)
{
    GeoPlace site = in.site.Place();
    // The conversion is made before the text is built, so that the figures agree with the datum
    // name printed at the end of the line.
    if (DatumNamed(in.datum) == Datum::NAD27)
        site = site.ToNad27();
    return QStringLiteral("Lat: ") + LatDMS(site.Lat()) + QStringLiteral(" Lon: ") + LonDMS(site.Lon()) +
           QLatin1Char(' ') + in.datum;
}

void SetFont(DrawSurface& P, int points, bool bold)
{
    QFont f(QStringLiteral("Times New Roman"));
    f.setPointSizeF(points);
    f.setBold(bold);
    P.Font = f;
}

void PortraitTitleBlock(DrawSurface& P, const Page& pg, const TitleInputs& in)
{
    SetFont(P, 14, true);
    // Measured while the 14 point title font is set. The coverage key and the underlay bar are
    // sized from this height although they print in the 10 point font, so it must be taken before
    // the font changes.
    const double titleLineH = SignedHeight(P, QStringLiteral("ABC"));
    P.ForeColor = 0;
    const QString title = PortraitTitle(in.analysis, in.underlay);
    P.CurrentY = pg.pageTopY - pg.marginKm;
    // Centring works with signed values: from a left edge of 10 to a right edge of -10 with a text
    // width of -4, the start is 10 + (-20 + 4) / 2 = 2, and the text runs from 2 to -2.
    P.CurrentX = pg.pageLeftX + ((pg.pageRightX - pg.pageLeftX) - SignedWidth(P, title)) / 2;
    P.Print(title, true);
    // Both columns start at this y. The key column is printed first, then the y is set back here
    // for the job column; without that the job lines would begin below the key.
    const double belowTitleY = P.CurrentY;
    SetFont(P, 10, false);

    const double keyX = pg.pageRightX + 5 * pg.marginKm;
    const double jobX = pg.pageLeftX - pg.marginKm;
    const double rightMargin = pg.pageRightX + pg.marginKm;
    const auto at = [&P](double x, const QString& text) {
        P.CurrentX = x;
        P.Print(text, true);
    };
    P.CurrentY = belowTitleY;
    at(keyX, in.programLine);
    at(keyX, QStringLiteral("by Zorvane, Inc."));
    at(keyX, QStringLiteral("Date: ") + QLocale::system().toString(QDate::currentDate(), QLocale::ShortFormat)
                 + QLatin1Char(' ') + QLocale::system().toString(QTime::currentTime(), QLocale::ShortFormat));
    const double keyLineY = P.CurrentY;
    at(keyX, QStringLiteral("Key: "));
    PrintKeyEntries(P, in, keyX, true);
    if (ShowsCoverageKey(in))
        PrintCoverageKey(P, in.coverage, keyX, keyLineY, titleLineH, 0, true);
    if (in.underlay == modPanelState::kUnderlayTerrain || in.underlay == modPanelState::kUnderlayPopulation)
        PrintUnderlayBar(P, in, keyX, rightMargin, titleLineH);

    P.ForeColor = 0;
    P.CurrentY = belowTitleY;
    // The job column ends a margin short of the key column: a long line
    // (the status list above all) wraps instead of running into the key.
    // (The page's x may run either way: the gap is taken towards the job.)
    const double gap = std::abs(pg.marginKm);
    const double jobRightX = keyX > jobX ? keyX - gap : keyX + gap;
    const auto job = [&P, jobX, jobRightX](const QString& text) {
        P.CurrentX = jobX;
        if (text.isEmpty())
            P.Print(QString(), true);   // an empty line keeps its place
        else
            modPrintDG::WrapTextInColumn(P, jobX, jobRightX, text);
    };
    job(in.owner);
    job(QStringLiteral("Job: ") + FileNamePart(in.jobFile));
    job(QStringLiteral("Master Database: ") + FileNamePart(in.masterDb));
    job(CoordinatesLine(in));
    // The scale is a double that holds a whole number. Passed to QString::number as a double,
    // 1000000 would come out as 1e+06, so it is cast to an integer first.
    job(QStringLiteral("Scale: 1:") + QString::number(static_cast<qlonglong>(in.printScale)));
    job(in.channelLine);
    // The FM lists are built here from the flags, because the status order depends on the page
    // orientation. For TV and AM, GatherTitleInputs has already put finished texts in the inputs.
    job(QStringLiteral("Status: ") + (in.mode == ModeFM ? StatusList(in.status, true) : in.statusText));
    job(QStringLiteral("Channels: ") + (in.mode == ModeFM ? RelationList(in.relations) : in.relationText));
    job(in.rangeLine);
    job(QStringLiteral("Comments: ") + in.comments);
    job(QStringLiteral("Description: ") + in.description);
    P.Print(QString(), true);
}

void LandscapeTitleBlock(DrawSurface& P, const Page& pg, const TitleInputs& in)
{
    SetFont(P, 14, true);
    const double titleLineH = SignedHeight(P, QStringLiteral("ABC"));
    P.ForeColor = 0;
    // Works out at half a margin to the right of the map frame: pageLeftX is half the map width
    // plus one margin, and the full width and one and a half margins are taken off it.
    const double bandX = pg.pageLeftX - pg.mapWKm - 1.5 * pg.marginKm;
    const double rightMargin = pg.pageRightX + pg.marginKm;
    P.CurrentX = bandX;
    P.CurrentY = pg.pageTopY - pg.marginKm;
    P.Print(LandscapeTitle(in.analysis), true);
    const QString underlayLine = LandscapeUnderlayLine(in.underlay);
    if (!underlayLine.isEmpty()) {
        P.CurrentX = bandX;
        P.Print(underlayLine, true);
    }
    SetFont(P, 10, false);
    // Half a line of the 10 point font, so it has to be measured after SetFont. It is negative on
    // this page, which is why adding it to the y moves down.
    const double halfLineH = SignedHeight(P, QStringLiteral("ABC")) / 2;
    P.CurrentX = bandX;
    P.CurrentY += halfLineH;
    // Each item wraps within the band and is followed by half a line of space. Passing false
    // leaves the space out, which keeps the "by" line directly under the program name.
    const auto wrapped = [&](const QString& text, bool gap = true) {
        modPrintDG::WrapTextInColumn(P, bandX, rightMargin, text);
        if (gap)
            P.CurrentY += halfLineH;
    };
    wrapped(QStringLiteral("Date: ") + QLocale::system().toString(QDate::currentDate(), QLocale::ShortFormat)
            + QLatin1Char(' ') + QLocale::system().toString(QTime::currentTime(), QLocale::ShortFormat));
    wrapped(in.owner);
    wrapped(in.programLine, false);
    wrapped(QStringLiteral("  by Zorvane, Inc."));
    wrapped(QStringLiteral("Job: ") + FileNamePart(in.jobFile));
    wrapped(QStringLiteral("Master Database: ") + FileNamePart(in.masterDb));
    wrapped(CoordinatesLine(in));
    wrapped(QStringLiteral("Scale: 1:") + QString::number(static_cast<qlonglong>(in.printScale)));
    wrapped(in.channelLine);
    wrapped(QStringLiteral("Status: ") + (in.mode == ModeFM ? StatusList(in.status, false) : in.statusText));
    wrapped(QStringLiteral("Channels: ") + (in.mode == ModeFM ? RelationList(in.relations) : in.relationText));
    wrapped(in.rangeLine);
    wrapped(QStringLiteral("Comments: ") + in.comments);
    wrapped(QStringLiteral("Description: ") + in.description, false);
    P.Print(QString(), true);
    P.CurrentX = bandX;
    const double keyLineY = P.CurrentY;
    P.Print(QStringLiteral("Key:"), true);
    PrintKeyEntries(P, in, bandX, false);
    if (ShowsCoverageKey(in))
        PrintCoverageKey(P, in.coverage, bandX, keyLineY, titleLineH, halfLineH, false);
    if (in.underlay == modPanelState::kUnderlayTerrain || in.underlay == modPanelState::kUnderlayPopulation)
        PrintUnderlayBar(P, in, bandX, rightMargin, titleLineH);
}

}  // namespace

// Converts the printable area from twips to ground kilometres. The origin is the centre of the map
// frame, not of the paper; x falls to the right and y falls downwards. At a scale of 1:1000000, 10
// cm of frame covers 100 km.
Page ComputePage(double printableWTw, double printableHTw, bool portrait, double printScale)
{
    Page p;
    p.portrait = portrait;
    p.printableWTw = printableWTw;
    p.printableHTw = printableHTw;
    p.frameWTw = portrait ? printableWTw - 2 * kMarginTw : printableWTw - 2 * kMarginTw - kBandTw;
    p.frameHTw = portrait ? printableHTw - 2 * kMarginTw - kBandTw : printableHTw - 2 * kMarginTw;
    // Must come before the divisions below: margins and band can use up a small sheet, and a frame
    // width of zero would make kmPerTwip meaningless. PrintMapWith catches the exception and
    // reports a printing error.
    if (p.frameWTw <= 0 || p.frameHTw <= 0 || printScale <= 0)
        throw std::invalid_argument("The printable area is too small for the map.");
    p.mapWKm = p.frameWTw / kTwipsPerKm * printScale;
    p.mapHKm = p.frameHTw / kTwipsPerKm * printScale;
    p.kmPerTwip = p.mapWKm / p.frameWTw;
    p.marginKm = kMarginTw * p.kmPerTwip;
    p.pageLeftX = p.mapWKm / 2 + p.marginKm;
    // The title band lies above the map in portrait, so the page top moves up by the band as well
    // as the margin. In landscape the band is on the right; it needs no term here because
    // pageRightX is counted from the full printable width.
    p.pageTopY = portrait ? p.mapHKm / 2 + (kMarginTw + kBandTw) * p.kmPerTwip : p.mapHKm / 2 + p.marginKm;
    p.pageRightX = p.pageLeftX - printableWTw * p.kmPerTwip;
    p.pageBottomY = p.pageTopY - printableHTw * p.kmPerTwip;
    return p;
}

QString PrintedLevelUnit(const QString& storedUnit)
{
    if (storedUnit.compare(QStringLiteral("dBu"), Qt::CaseInsensitive) == 0)
        return QStringLiteral("dB(uV)");
    if (storedUnit.compare(QStringLiteral("dBm"), Qt::CaseInsensitive) == 0)
        return QStringLiteral("dB(mW)");
    return storedUnit;
}

QString GroupedCount(std::int64_t n)
{
    QString digits = QString::number(n < 0 ? -n : n);
    // Works from the right, so a comma already inserted does not shift the places still to come:
    // 1234567 becomes 1234,567 at i = 4, then 1,234,567 at i = 1. Numbers of three digits or fewer
    // skip the loop.
    for (int i = digits.size() - 3; i > 0; i -= 3)
        digits.insert(i, QLatin1Char(','));
    return n < 0 ? QLatin1Char('-') + digits : digits;
}

QString PortraitTitle(int analysisFlags, int underlaySel)
{
    QString t;
    // The switch matches the whole flag value, not single bits. A value of 8 takes the default and
    // is extended below, so with underlay 1 the title reads "Station Map & Coverage with Terrain".
    switch (analysisFlags) {
    case 1: t = QStringLiteral("73.207 Analysis"); break;
    case 2: t = QStringLiteral("73.215 Analysis"); break;
    case 4: t = QStringLiteral("Contour Analysis"); break;
    case 5: t = QStringLiteral("Contours & 207 Analysis"); break;
    case 6: t = QStringLiteral("Contours & 215 Analysis"); break;
    default: t = QStringLiteral("Station Map");
    }
    if (analysisFlags == 8)
        t += QStringLiteral(" & Coverage");
    else if (analysisFlags == 16)
        t += QStringLiteral(" & Best Server");
    switch (underlaySel) {
    case 1: t += QStringLiteral(" with Terrain"); break;
    case 2: t += QStringLiteral(" with Population"); break;
    case 32: t += QStringLiteral(" with Coverage"); break;
    case 8: t += QStringLiteral(" with user underlay"); break;
    default: break;
    }
    return t;
}

QString LandscapeTitle(int analysisFlags)
{
    switch (analysisFlags) {
    case 1: return QStringLiteral("73.207 Analysis");
    case 2: return QStringLiteral("73.215 Analysis");
    case 4: return QStringLiteral("Contour Analysis");
    default: return QStringLiteral("Station Map");
    }
}

QString LandscapeUnderlayLine(int underlaySel)
{
    // The two leading blanks indent the line under the title. An empty result tells the landscape
    // title block to print no line at all.
    return underlaySel == 1   ? QStringLiteral("  with Terrain")
           : underlaySel == 2 ? QStringLiteral("  with Population")
                              : QString();
}

QString StatusList(const std::array<bool, 7>& flags, bool portrait)
{
    static const char* const kTexts[7] = {"Licensed, ",        "Construction Permit, ", "Application, ", "Addition, ",
                                          "Vacant/Reserved, ", "Deleted, ",             "Temp Authority, "};
    // Both orders are indexes into the flags and texts, and differ only in where Temp Authority
    // stands. With flags 0, 3 and 6 set, portrait gives "Licensed, Addition, Temp Authority" and
    // landscape "Licensed, Temp Authority, Addition".
    static constexpr int kPortrait[7] = {0, 1, 2, 3, 6, 4, 5};
    static constexpr int kLandscape[7] = {0, 1, 2, 6, 3, 4, 5};
    QString s;
    for (int i : portrait ? kPortrait : kLandscape)
        if (flags[i])
            s += QString::fromLatin1(kTexts[i]);
    // Each text brings its own comma and blank, so the last two characters are cut off. With no
    // flag set there is nothing to cut and the result is empty.
    s.chop(s.isEmpty() ? 0 : 2);
    return s;
}

QString RelationList(const std::array<bool, 8>& flags)
{
    static const char* const kTexts[8] = {"Co-Channel, ", "1st Adj, ", "2nd Adj, ",   "3rd Adj, ",
                                          "IF, ",         "TV6, ",     "Translators, ", "LPFMs, "};
    QString s;
    for (int i = 0; i < 8; ++i)
        if (flags[i])
            s += QString::fromLatin1(kTexts[i]);
    s.chop(s.isEmpty() ? 0 : 2);
    return s;
}

QString PrintDatumOf(const QString& setting)
{
    // Goes through the datum type and back, so the page shows the program's own spelling of the
    // datum and not the raw text of the setting.
    return DatumText(DatumNamed(setting));
}

TitleInputs GatherTitleInputs(int mode)
{
    const auto& m = MapState();
    const auto& p = Panel();
    const auto& g = Globals();
    TitleInputs in;
    in.mode = mode;
    in.analysis = p.gAnalysisFlags;
    in.underlay = p.gUnderlaySel;
    in.printScale = StoredWhole(QStringLiteral("Map"), QStringLiteral("gMapPrintScale"), 1000000);
    in.datum = PrintDatumOf(storedflags::ReadText(storedflags::kDatumNAD83));
    in.ccRange = m.CCRange;
    in.site = m.Site();
    in.owner = g.ReportOwnerLine;
    in.programLine = g.AppTitle + QStringLiteral(" Version ") + g.gProgramVersion;
    in.jobFile = g.gJobFilePath;
    in.masterDb = m.SourceMasterDB;
    if (mode == ModeAM)
        in.channelLine = QStringLiteral("Frequency: ") + QString::number(m.JobFreq) + QStringLiteral(" Class: ") + m.JobClass;
    else if (mode == ModeTV)
        in.channelLine = QStringLiteral("Channel: ") + QString::number(JobChan()) + QStringLiteral(" Service: ") + m.JobClass;
    else
        in.channelLine = QStringLiteral("Channel: ") + QString::number(JobChan()) + QStringLiteral(" Class: ") + m.JobClass;
    in.rangeLine = QStringLiteral("Range: ") + QString::number(p.MapRange) + m.RangeCap;
    in.comments = m.JobComments;
    in.description = modPrintState::Print().gPrintDescription;
    // The order must match the texts in StatusList, which looks flags up by position. The same
    // holds for the next list and RelationList; swapping two members would print the wrong names
    // without any error.
    in.status = {p.gShowLI, p.gShowCP, p.gShowAP, p.gShowAD, p.gShowVA, p.gShowDE, p.gShowSTA};
    in.relations = {p.gShowCoChan, p.gShow1stAdj, p.gShow2ndAdj, p.gShow3rdAdj,
                    p.gShowIFreq,  p.gShowTV6,   p.gShowXlators, p.gShowLPFMs};
    if (mode == ModeTV || mode == ModeAM) {
        const modPanelState::TickedLists lists = modPanelState::TickedListsOf(p, mode);
        in.statusText = lists.status;
        in.relationText = lists.relations;
    }
    const auto& key = modPropagation::Key();
    in.coverage.levels = key.gCovKeyLevels;
    in.coverage.colors = key.gCovKeyColors;
    // Starts at 1 because the first level has no off switch in the key: PrintCoverageKey prints
    // row 0 regardless and checks only rows 1 to 6.
    for (int i = 1; i < 7; ++i)
        in.coverage.off[i] = key.gCovKeyDisable[i] != 0;
    in.coverage.unit = PrintedLevelUnit(key.gCovKeyUnits);
    in.coverage.population = key.gCovKeyPop;
    return in;
}

modRepaint::WalkTable PrintWalk(int mode)
{
    // A copy of the screen's table for this mode, so rows cleared below disappear from the printed
    // page alone. DrawPage skips a cleared row.
    modRepaint::WalkTable t = modRepaint::Table(modRepaint::MainWalkOfMode(mode));
    t.penResetPerPlace = true;
    // Layers that belong to the screen only. A TV map's 74.709 land-mobile
    // and offshore circles and its DA 09-1487 areas are the study the user
    // ticked, though: its page would misstate the map without them.
    t.rows[static_cast<std::size_t>(mlWhiteGray)].reset();
    if (mode != ModeTV)
        for (int id : {mlUrbanExclusion, mlLandMobile, mlOffshoreRadio})
            t.rows[static_cast<std::size_t>(id)].reset();
    return t;
}

bool DrawPage(DrawSurface& P, const Page& page, const TitleInputs& in, const modRepaint::WalkTable& walk,
              modRepaint::RepaintFrame& frame, const modMapping::DrawOrder& order, double screenSymbolKm)
{
    // The events let through between places may repaint the screen map: it
    // must see the screen's symbol size, not the printer's.
    const auto cancelled = [screenSymbolKm] {
        auto& m = MapState();
        const double printerSymbolKm = m.ScaleFudgeFactor;
        if (screenSymbolKm > 0)
            m.ScaleFudgeFactor = screenSymbolKm;
        const bool cancel = modPrintState::CancelRequested();
        m.ScaleFudgeFactor = printerSymbolKm;
        return cancel;
    };
    QPainter& painter = P.Painter();
    // The clip is the map frame itself, whatever its shape.
    const QRectF frameDevice(QPointF(P.ToPixelX(page.mapWKm / 2), P.ToPixelY(page.mapHKm / 2)),
                             QPointF(P.ToPixelX(-page.mapWKm / 2), P.ToPixelY(-page.mapHKm / 2)));
    painter.setClipRect(frameDevice.normalized());
    P.ForeColor = 0;
    P.DrawWidth = static_cast<int>(modUtils::GetLineWeight(P, 1));
    P.FillStyle = vbFSTransparent;
    P.FontTransparent = true;
    P.Font.setFamily(QStringLiteral("MS Sans Serif"));
    // The raster underlay lies under everything, the station fill under
    // every other layer.
    underlays::PaintUnderlay(frame.underlay, P, frame.W, frame.H, frame.S, frame.cntrLat, frame.cntrLon);
    // The station fill reads the job's rows, so it needs the cursor as well as the fill switch, an
    // FM map and one of the two spacing analyses.
    if (frame.T && frame.fillCircles && (frame.analysis & 3) != 0 && in.mode == ModeFM)
        MapOverlays::DrawStationFill(P, *frame.T, frame.W, frame.H);
    for (const std::int32_t id : order) {
        if (cancelled()) {
            painter.setClipping(false);
            return false;
        }
        if (walk.penResetPerPlace)
            maplabels::SetPBoxDefault(P);
        if (id < 0 || id >= kDrawPlaces)
            continue;
        // Without a job database there are no station rows to draw.
        if (!frame.T && (id == mlStationCallsigns || id == mlStationRings))
            continue;
        const auto& row = walk.rows[static_cast<std::size_t>(id)];
        // An empty row is a layer that does not belong to this walk. A row without a condition is
        // drawn whenever its place comes up; otherwise the condition decides from the frame.
        if (!row || (row->when && !row->when(frame)))
            continue;
        row->draw(frame);
    }
    // The title band lies outside the map frame, so the clip has to be lifted before the title
    // block or none of its text would show.
    painter.setClipping(false);
    if (page.portrait)
        PortraitTitleBlock(P, page, in);
    else
        LandscapeTitleBlock(P, page, in);
    P.FillStyle = vbFSTransparent;
    P.DrawWidth = static_cast<int>(modUtils::GetLineWeight(P, 3));
    // Drawn last so that no layer covers it, and without the clip, which would cut away the outer
    // half of the thick line.
    P.Line(page.mapWKm / 2, page.mapHKm / 2, -page.mapWKm / 2, -page.mapHKm / 2, 0, BoxMode::B);
    return true;
}

bool PrintMap(QPrinter& printer) { return PrintMapWith(printer, PrintWalk(Globals().gProgramMode)); }

bool PrintMapWith(QPrinter& printer, const modRepaint::WalkTable& walk)
{
    auto& m = MapState();
    const double savedFudge = m.ScaleFudgeFactor;
    // Declared outside the try so that the handler can still end the page. It stays null if the
    // failure came earlier, for instance from ComputePage.
    std::shared_ptr<DrawSurface> P;
    try {
        const int mode = Globals().gProgramMode;
        TitleInputs in = GatherTitleInputs(mode);
        Panel().ReduceRadii = storedflags::Read(storedflags::kReduceRadii);
        printer.setPageOrientation(modPrintState::Print().gPrintLandscape ? QPageLayout::Landscape
                                                                          : QPageLayout::Portrait);
        // The orientation is read back from the printer instead of taken from the request, because
        // a printer may not accept the change. The layout then fits the sheet that is really used.
        const bool portrait = printer.pageLayout().orientation() == QPageLayout::Portrait;
        const QRectF inches = printer.pageRect(QPrinter::Inch);
        const Page page = ComputePage(std::round(inches.width() * 1440), std::round(inches.height() * 1440), portrait,
                                      in.printScale);
        P = std::make_shared<DrawSurface>(printer, true);
        P->Name = QStringLiteral("Printer");
        P->Scale(page.pageLeftX, page.pageTopY, page.pageRightX, page.pageBottomY);
        // The width of one millimetre of paper in map kilometres: dpi / 25.4 pixels, put through
        // the page scale. At 1:1000000 it comes to about 1. The sign is dropped because x runs to
        // the left.
        const double mm = std::fabs(P->PixelsToScaleX(P->LogicalDpiX() / 25.4));
        m.ScaleFudgeFactor = mm > 0 ? mm : 1;

        modRepaint::RepaintFrame f;
        f.P = P;
        f.W = f.mainW = page.mapWKm;
        f.H = f.mainH = page.mapHKm;
        f.F = m.ScaleFudgeFactor;
        f.cntrLat = m.Centre().Lat();
        f.cntrLon = m.Centre().Lon();
        f.S = m.scaleDenominator;
        f.borders = true;   // paper shows every layer its own switch allows
        f.fillCircles = m.FillYes;
        f.allFM = m.AllFM;
        f.allTV = m.AllTV;
        f.analysis = in.analysis;
        f.underlay = in.underlay;
        f.mapRange = Panel().MapRange;
        f.fieldMeasSelected = mode != ModeTV
                              && Panel().rowSelected(modPanelState::PanelList::LbAnalysisA, Panel().gFieldMeasRow);
        f.r1 = MapSettings::LayerOn(QStringLiteral("gMapOptR1"), QStringLiteral("0"));
        f.r2 = MapSettings::LayerOn(QStringLiteral("gMapOptR2"), QStringLiteral("0"));
        f.rr = MapSettings::LayerOn(QStringLiteral("gMapOptRR"), QStringLiteral("0"));
        f.hy = MapSettings::LayerOn(QStringLiteral("gMapOptHY"), QStringLiteral("0"));

        std::unique_ptr<db::Cursor> rows;
        if (m.gJobDB) {
            // AM has no show-all mode, so it gets false and the setting below is not read for it.
            const bool showAll = mode == ModeTV ? m.AllTV : mode == ModeAM ? false : m.AllFM;
            const QString ckAffect =
                showAll ? MapSettings::Get(mode == ModeTV ? QStringLiteral("ShowAllTV") : QStringLiteral("ShowAllFM"),
                                           QStringLiteral("ckAffect"), QStringLiteral("1"))
                        : QString();
            rows = std::make_unique<db::Cursor>(
                *m.gJobDB, modRepaint::DisplayQuery(mode, showAll, ckAffect, f.mapRange, m.Orderby));
            // The frame only borrows the cursor; rows owns it and lives until the end of the try
            // block, past the DrawPage call. Without a job database the pointer is left unset and
            // DrawPage leaves out the station layers.
            f.T = rows.get();
        }
        // savedFudge goes along because the shared factor now holds the printer's value; DrawPage
        // switches back to the screen's value while it checks for a cancel.
        DrawPage(*P, page, in, walk, f, gDrawOrder(), savedFudge);
        P->End();
        m.ScaleFudgeFactor = savedFudge;
        return true;
    } catch (...) {
        // The page is ended before the error is reported, so the printer is not left with an open
        // page while the message box waits for the user.
        if (P)
            P->End();
        m.ScaleFudgeFactor = savedFudge;
        bool show = false;
        modErrorTrap::ErrTrap("frmDispJobMap:PrintMap:1", show, std::current_exception());
        MsgBox(QStringLiteral("Printing Error"));
        return false;
    }
}

}  // namespace printmap
