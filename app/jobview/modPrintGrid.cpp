/*
 * Prints a station table as a sheet of pages, working across the column pages of one band of rows
 * before moving down to the next band. PrintDataGrid widens the columns to their texts, works out
 * the column breaks and rows per page, then has PrintDataGridPage draw the header, column heads
 * and rows for every page. Measuring and drawing share one DrawSurface, whose current font and
 * position are state that steps depend on: the font must be set before widths or heights are
 * taken. Texts go through one helper, so a recorder receives what the surface prints, in the same
 * order.
 */
#include "app/jobview/modPrintGrid.h"

#include "app/core/modColumnUnits.h"
#include "app/core/modDegreesText.h"
#include "app/core/modErrorTrap.h"
#include "app/core/modGlobals.h"
#include "app/core/modLookupTables.h"
#include "app/jobview/modStationTables.h"
#include "platform/tools/GeoPlace.h"
#include "platform/ui/DrawSurface.h"
#include "platform/ui/MsgBox.h"

#include <QCoreApplication>
#include <QDateTime>
#include <QFileInfo>
#include <QLocale>

#include <algorithm>
#include <cmath>

namespace printgrid {

namespace {

// The blank left between one column's text and the next column (1/16 inch).
constexpr double kColumnGapTwips = 90;

// Must be called from inside a catch block, because std::current_exception() is null anywhere
// else.
void Trap(const char* procedure)
{
    bool ask = false;
    modErrorTrap::ErrTrap(std::string("frmDispJobControl:") + procedure + ":1", ask, std::current_exception());
}

// Also used with an empty text to end a line, so the recorder receives empty strings too, for
// instance one after each table row.
void Out(Target& t, const QString& text, bool newLine)
{
    t.surface->Print(text, newLine);
    if (t.recorder)
        t.recorder(text);
}

// Word-wraps the text between the two edges, each line from the left edge.
void WrapTextInColumn(Target& t, const QString& text, double left, double right)
{
    DrawSurface& s = *t.surface;
    const double width = right - left;
    QString line;
    const QStringList words = text.split(QLatin1Char(' '));
    for (const QString& w : words) {
        const QString candidate = line.isEmpty() ? w : line + QLatin1Char(' ') + w;
        // The test for an empty line lets a word wider than the column stand alone and overrun,
        // instead of printing a blank line before it.
        if (!line.isEmpty() && s.TextWidth(candidate) > width) {
            s.CurrentX = left;
            Out(t, line, true);
            line = w;
        } else {
            line = candidate;
        }
    }
    s.CurrentX = left;
    Out(t, line, true);
}

// Every item carries its own trailing ", " and the last one is chopped off: Licensed and
// Application switched on give "Licensed, Application". With nothing switched on the text stays
// empty and nothing is chopped.
QString Joined(std::initializer_list<std::pair<bool, const char*>> items)
{
    QString s;
    for (const auto& [on, text] : items)
        if (on)
            s += QString::fromLatin1(text);
    if (!s.isEmpty())
        s.chop(2);
    return s;
}

// Draws two blocks from the same top edge, page, date and version at the right, then the job's
// lines at the left. Exceptions stop here, so the page's rows can still follow a header that
// failed.
void PrintHeader(Target& t, const Header& h, int page, int lastPage)
{
    try {
        DrawSurface& s = *t.surface;
        const double leftX = s.ScaleLeft() + 700;
        const double rightX = s.ScaleWidth() - 3000;
        const double topY = s.ScaleTop() + 700;
        s.Font = QFont(QStringLiteral("MS Sans Serif"), 10);
        s.ForeColor = 0;
        const QString datum = DatumText(DatumNamed(h.datum));
        s.CurrentY = topY;
        for (const QString& line :
             {QStringLiteral("Page %1 of %2").arg(page).arg(lastPage),
              QStringLiteral("Date: ") + QLocale::system().toString(QDate::currentDate(), QLocale::ShortFormat) +
                  QLatin1Char(' ') + QLocale::system().toString(QTime::currentTime(), QLocale::ShortFormat),
              Globals().AppTitle + QStringLiteral(" Version ") + Globals().gProgramVersion}) {
            s.CurrentX = rightX;
            Out(t, line, true);
        }
        // Goes back up to the top so the left block starts beside the right one, not below it.
        s.CurrentY = topY;
        // The place is held in NAD 83 and is converted when the header names NAD 27, so the
        // printed figures match the datum printed after them.
        GeoPlace site = h.site.Place();
        if (DatumNamed(datum) == Datum::NAD27)
            site = site.ToNad27();
        const double lat = site.Lat(), lon = site.Lon();
        const QString status = Joined({{h.showLI, "Licensed, "},
                                       {h.showCP, "Construction Permit, "},
                                       {h.showAP, "Application, "},
                                       {h.showSTA, "Temp Authority, "},
                                       {h.showAD, "Addition, "},
                                       {h.showVA, "Vacant/Reserved, "},
                                       {h.showDE, "Deleted, "}});
        const QString channels = Joined({{h.showCoChan, "Co-Channel, "},
                                         {h.show1st, "1st Adj, "},
                                         {h.show2nd, "2nd Adj, "},
                                         {h.show3rd, "3rd Adj, "},
                                         {h.showIF, "IF, "},
                                         {h.showTV6, "TV6, "},
                                         {h.showXlators, "Translators, "},
                                         {h.showLPFMs, "LPFMs, "}});
        QString className = FMClassName(h.classNumber);
        // Class -1 stands for no class and prints as a blank, replacing whatever name the lookup
        // gave.
        if (h.classNumber == -1)
            className = QStringLiteral(" ");
        for (const QString& line : {h.ownerLine, QStringLiteral("Job: ") + QFileInfo(h.jobFile).fileName(),
                                    QStringLiteral("Master Database: ") + QFileInfo(h.masterDb).fileName(),
                                    SiteLine(lat, lon, datum),
                                    h.ownLines ? h.channelLine
                                               : QStringLiteral("Channel: ") + QString::number(h.channel) +
                                                     QStringLiteral(" Class: ") + className,
                                    QStringLiteral("Status: ") + (h.ownLines ? h.statusText : status),
                                    QStringLiteral("Channels: ") + (h.ownLines ? h.relationText : channels),
                                    QStringLiteral("Range: ") + QString::number(h.mapRange) + QStringLiteral(" km")}) {
            s.CurrentX = leftX;
            Out(t, line, true);
        }
        WrapTextInColumn(t, QStringLiteral("Comments: ") + h.comments, leftX, rightX);
        WrapTextInColumn(t, QStringLiteral("Description: ") + h.description, leftX, rightX);
        s.CurrentX = leftX;
        Out(t, QString(), true);
    } catch (...) {
        Trap("PrintHeader");
    }
}

// The columns one page prints, left to right: the key column (the call
// sign) first on every page after the first, then the page's own columns.
std::vector<int> PageColumns(const Grid& g, int keyCol, int startCol, int endCol)
{
    std::vector<int> cols;
    // On the first page the key column lies within the page's own range and the loop adds it. The
    // comparison keeps it from appearing twice there.
    if (keyCol >= 0 && keyCol < startCol)
        cols.push_back(keyCol);
    for (int c = startCol; c <= endCol; ++c)
        if (g.columns[static_cast<std::size_t>(c)].visible)
            cols.push_back(c);
    return cols;
}

// FittedToText measures with this same function, so the widths it finds belong to the texts that
// are later printed.
QString CellText(const Column& col, const QVariant& v)
{
    return v.isNull() ? QString() : col.format.isEmpty() ? v.toString() : stationtables::FormatCell(col.format, v);
}

void PrintDataGridPage(Target& t, const Grid& g, int keyCol, int startRow, int endRow, int startCol, int endCol,
                       int page, int lastPage, const Header& h)
{
    try {
        DrawSurface& s = *t.surface;
        PrintHeader(t, h, page, lastPage);
        // PrintHeader leaves its own font on the surface, so the grid's font has to be set again
        // after it.
        s.Font = g.font;
        const std::vector<int> cols = PageColumns(g, keyCol, startCol, endCol);
        std::vector<double> xs;
        double x = 700;
        for (int c : cols) {
            xs.push_back(x);
            x += g.columns[static_cast<std::size_t>(c)].widthTwips;
        }
        // Each text ends a gap short of the next column, so a long owner
        // name is cut before it, not run into it.
        const auto fitted = [&s](const QString& text, const Column& col) {
            // A column of 1000 twips leaves 910 for its text. One narrower than the gap gets width
            // 0 rather than a negative one.
            return TrimTextToFit(s, text, std::max(0.0, std::nearbyint(col.widthTwips) - kColumnGapTwips));
        };
        for (std::size_t i = 0; i < cols.size(); ++i) {
            const Column& col = g.columns[static_cast<std::size_t>(cols[i])];
            s.CurrentX = xs[i];
            Out(t, fitted(columnunits::WithUnit(col.caption), col), false);
        }
        // The cells are printed without a line end, which keeps them on one line; this moves down
        // to the next.
        Out(t, QString(), true);
        for (int r = startRow; r <= endRow; ++r) {
            const auto& row = g.rows[static_cast<std::size_t>(r)];
            for (std::size_t i = 0; i < cols.size(); ++i) {
                const int c = cols[i];
                const Column& col = g.columns[static_cast<std::size_t>(c)];
                s.CurrentX = xs[i];
                // A row may hold fewer cells than there are columns; the missing ones print as
                // empty text.
                const QVariant v = c < static_cast<int>(row.size()) ? row[static_cast<std::size_t>(c)] : QVariant();
                Out(t, fitted(CellText(col, v), col), false);
            }
            Out(t, QString(), true);
        }
    } catch (...) {
        Trap("PrintDataGridPage");
    }
    // Stands outside the try block so that a page whose drawing failed and was trapped is still
    // followed by a page change.
    if (t.newPage)
        t.newPage();
}

}  // namespace

// A hidden column gets the position of the column after it: widths 1000, 500 (hidden) and 800 give
// 0, 1000 and 1000.
std::vector<int> ComputeColPos(const std::vector<Column>& columns)
{
    std::vector<int> pos(columns.size(), 0);
    int x = 0;
    for (std::size_t c = 0; c < columns.size(); ++c) {
        pos[c] = x;
        if (columns[c].visible)
            x += static_cast<int>(std::lround(columns[c].widthTwips));
    }
    return pos;
}

// Drops one character at a time and measures again, so the result depends on the surface's current
// font. It ends at an empty text when not even one character fits.
QString TrimTextToFit(const DrawSurface& s, const QString& text, double width)
{
    QString t = text;
    while (!t.isEmpty() && s.TextWidth(t) > width)
        t.chop(1);
    return t;
}

// The datum is only a label here. The caller must pass coordinates already converted to it, as
// PrintHeader does.
QString SiteLine(double lat, double lon, const QString& datum)
{
    return QStringLiteral("Lat: ") + modMapping::LatDMS(lat) + QStringLiteral(" Lon: ") +
           modMapping::LonDMS(lon) + QLatin1Char(' ') + datum;
}

// Works on a copy and only ever widens. With a page width of 10000 a text needing 6000 widens a
// 1200 column to the limit of 5000, while a column already at 5600 keeps its width.
Grid FittedToText(const DrawSurface& s, const Grid& g, double pageWidth, bool unitsInHeads)
{
    Grid fitted = g;
    const double widest = std::max(pageWidth / 2, 0.0);
    for (std::size_t c = 0; c < fitted.columns.size(); ++c) {
        Column& col = fitted.columns[c];
        if (!col.visible)
            continue;
        double need = s.TextWidth(unitsInHeads ? columnunits::WithUnit(col.caption) : col.caption);
        for (const auto& row : g.rows)
            if (c < row.size())
                need = std::max(need, s.TextWidth(CellText(col, row[c])));
        // A text 500.3 wide gives 501 + 90 + 1 = 592, which leaves 502 once the gap is taken off
        // again in printing, so rounding does not cut its last character.
        col.widthTwips = std::max(col.widthTwips, std::min(std::ceil(need) + kColumnGapTwips + 1, widest));
    }
    return fitted;
}

// An empty grid returns before the surface is touched. Failures while measuring or changing pages
// reach the catch here and give false; those inside a page's drawing are trapped by
// PrintDataGridPage.
bool PrintDataGrid(Target& t, const Grid& screenGrid, const Header& h, bool)
{
    if (screenGrid.rows.empty())
        return true;
    bool started = false;
    try {
        DrawSurface& s = *t.surface;
        started = true;
        s.Font = QFont(QStringLiteral("MS Sans Serif"), 10);
        // Measured in the header's font, hence before the grid's font is set: eight job lines, one
        // each for comments and description, and the closing blank line make eleven.
        const int headerHeight = static_cast<int>(std::lround(s.TextHeight(QStringLiteral("ABC")) * 11));
        s.Font = screenGrid.font;
        const Grid g = FittedToText(s, screenGrid, s.ScaleWidth() - 1400, true);
        const int rowHeight = static_cast<int>(std::lround(s.TextHeight(QStringLiteral("ABC"))));
        // Column pages across: each page after the first repeats the key
        // column (the first visible one, the call sign) at its left, so every
        // page names its stations; a page ends before the column that would
        // not fit whole.
        const int n = static_cast<int>(g.columns.size());
        int keyCol = -1;
        for (int c = 0; c < n && keyCol < 0; ++c)
            if (g.columns[static_cast<std::size_t>(c)].visible)
                keyCol = c;
        const double keyWidth = keyCol >= 0 ? g.columns[static_cast<std::size_t>(keyCol)].widthTwips : 0.0;
        const double pageWidth = s.ScaleWidth() - 1400;
        // Holds the last column of each column page after a leading -1, so page v runs from
        // ends[v-1] + 1 to ends[v]. Seven columns broken before column 4 give -1, 3, 6: columns 0
        // to 3, then 4 to 6.
        std::vector<int> ends{-1};
        int colPages = 1;
        double used = 0;
        bool pageHasColumn = false;
        for (int c = 0; c < n; ++c) {
            const Column& col = g.columns[static_cast<std::size_t>(c)];
            if (!col.visible)
                continue;
            // With a page width of 10000 and 9000 used, a 1500 column starts a new page, where a
            // 2000 key column brings the use to 3500. The flag lets a column too wide for a page
            // go on one anyway, without an empty page before it.
            if (pageHasColumn && used + col.widthTwips > pageWidth) {
                ends.push_back(c - 1);
                ++colPages;
                used = keyWidth;
                pageHasColumn = false;
            }
            used += col.widthTwips;
            pageHasColumn = true;
        }
        ends.push_back(n - 1);
        const int usable = static_cast<int>(std::lround(s.ScaleHeight() - 1400 - headerHeight));
        // Integer division by zero raises no C++ exception, so one is thrown here to reach the
        // catch below. This also covers a page too short for a single row, which would make
        // rowsPerPage 0.
        if (rowHeight <= 0 || usable / rowHeight <= 0)
            throw ErrObject(11, "Division by zero", "PrintDataGrid");
        const int rowsPerPage = usable / rowHeight;
        const int rowCount = static_cast<int>(g.rows.size());
        // Rounds up so a part-filled band gets its page: 45 rows at 20 a page make 64 / 20 = 3
        // bands, the last holding rows 40 to 44.
        const int bands = (rowCount + rowsPerPage - 1) / rowsPerPage;
        for (int a = 1; a <= bands; ++a) {
            for (int v = 1; v <= colPages; ++v) {
                // Lets a pending cancel click be handled before cancelled is asked. Event handlers
                // run here cannot alter the rows being printed, since g is a copy.
                QCoreApplication::processEvents();
                // Leaves the inner loop only; the next band asks again, so cancelled has to go on
                // answering true.
                if (t.cancelled && t.cancelled())
                    break;
                const int lastRow = std::min(a * rowsPerPage - 1, rowCount - 1);
                const int firstRow = (a - 1) * rowsPerPage;
                const int firstCol = ends[static_cast<std::size_t>(v - 1)] + 1;
                const int lastCol = ends[static_cast<std::size_t>(v)];
                // The last page needs no page after it.
                const bool last = a == bands && v == colPages;
                // The page change is removed from a copy, leaving the caller's Target as it was;
                // both still point to the same surface.
                Target pageTarget = t;
                if (last)
                    pageTarget.newPage = nullptr;
                // Pages are numbered across, then down: with two column pages and three bands, the
                // second band starts at page 3 of 6.
                PrintDataGridPage(pageTarget, g, keyCol, firstRow, lastRow, firstCol, lastCol, (a - 1) * colPages + v,
                                  colPages * bands, h);
            }
        }
        return true;
    } catch (...) {
        (void)started;
        MsgBox(QStringLiteral("Printing Error"), vbOKOnly);
        return false;
    }
}

}  // namespace printgrid
