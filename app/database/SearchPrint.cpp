/*
 * Draws a result grid or one record's fields as numbered pages on a DrawSurface, measuring in
 * twips. Both printers ask for the header's height first, work out from it how many lines fit on a
 * page, and so know the page count before the first header is drawn. Text passes through one
 * helper, so a recorder set on the target receives the same strings as the surface. A layout that
 * fails ends in a message box and false, while a grid page that fails is logged and the pages
 * after it are still printed.
 */
#include "app/database/SearchPrint.h"

#include "app/core/modErrorTrap.h"
#include "app/core/modGlobals.h"
#include "platform/ui/DrawSurface.h"
#include "platform/ui/MsgBox.h"

#include <QDateTime>
#include <QFileInfo>
#include <QLocale>

#include <cmath>
#include <stdexcept>

namespace searchprint {

namespace {

// Built on the first call and not at program start, because a QFont needs the application object
// to exist.
const QFont& HeaderFont()
{
    static const QFont f(QStringLiteral("MS Sans Serif"), 10);
    return f;
}

void Out(printgrid::Target& t, const QString& text, bool newLine)
{
    t.surface->Print(text, newLine);
    if (t.recorder)
        t.recorder(text);
}

// Call it only from inside a catch block: it reports the exception being handled, and elsewhere
// there is none to report.
void Trap(const char* procedure)
{
    bool show = true;
    modErrorTrap::ErrTrap(std::string("frmDispData:") + procedure + ":1", show, std::current_exception());
}

}  // namespace

// Leaves the header font set on the surface. PrintDataGrid must therefore set its own font
// afterwards, while PrintDetails measures its lines with the one left here.
int HeaderHeight(DrawSurface& s)
{
    s.Font = HeaderFont();
    return static_cast<int>(std::lround(5 * s.TextHeight(QStringLiteral("ABC"))));
}

void PrintHeader(printgrid::Target& t, const Header& h, int page, int pageCount)
{
    DrawSurface& s = *t.surface;
    s.Font = HeaderFont();
    const double left = 700;
    // The right block begins 3000 twips from the edge, which also bounds the description: on a
    // surface 12240 wide it starts at 9240 and leaves 8540 for the wrapped text.
    const double right = s.ScaleWidth() - 3000;
    const double top = 700;
    s.CurrentY = top;
    s.CurrentX = left;
    Out(t, QStringLiteral("Master Database: ") + QFileInfo(h.masterDatabase).fileName(), true);
    // The description word-wrapped between the two blocks.
    QString line;
    for (const QString& w : (QStringLiteral("Description: ") + h.description).split(QLatin1Char(' '))) {
        const QString candidate = line.isEmpty() ? w : line + QLatin1Char(' ') + w;
        // A line's first word is taken without a width test, so a word wider than the block gets a
        // line to itself and no empty line is printed before it.
        if (!line.isEmpty() && s.TextWidth(candidate) >= right - left) {
            s.CurrentX = left;
            Out(t, line.trimmed(), true);
            line = w;
        } else {
            line = candidate;
        }
    }
    s.CurrentX = left;
    Out(t, line.trimmed(), true);
    // Back up to the first line, so this block stands beside the description and not under it.
    s.CurrentY = top;
    const QDateTime now = QDateTime::currentDateTime();
    for (const QString& text :
         {Globals().AppTitle + QStringLiteral(" Version ") + h.version, QStringLiteral("  by Zorvane, Inc."),
          QStringLiteral("Page %1 of %2").arg(page).arg(pageCount),
          QStringLiteral("Date: ") + QLocale::system().toString(now.date(), QLocale::ShortFormat) + QLatin1Char(' ') +
              QLocale::system().toString(now.time(), QLocale::ShortFormat)}) {
        s.CurrentX = right;
        Out(t, text, true);
    }
    // The body starts on the sixth header line, whatever the description's length.
    s.CurrentY = top + HeaderHeight(s);
    s.CurrentX = left;
}

bool PrintDataGrid(printgrid::Target& t, const printgrid::Grid& screenGrid, const Header& h)
{
    const int n = static_cast<int>(screenGrid.rows.size());
    // An empty grid counts as printed: no page, no header and no message.
    if (n == 0)
        return true;
    bool allPages = true;
    try {
        DrawSurface& s = *t.surface;
        const int headerHeight = HeaderHeight(s);
        s.Font = screenGrid.font;
        // Heads and texts print whole, however narrow the screen's columns.
        const printgrid::Grid g = printgrid::FittedToText(s, screenGrid, s.ScaleWidth() - 1400, false);
        const int rowHeight = static_cast<int>(std::lround(s.TextHeight(QStringLiteral("ABC"))));
        const std::vector<int> pos = printgrid::ComputeColPos(g.columns);
        // Holds the last column of each band, with -1 before the first. With {-1, 3, 6}, band 1 is
        // columns 0 to 3 and band 2 columns 4 to 6.
        std::vector<int> breaks{-1};
        int across = 1;
        const int cols = static_cast<int>(g.columns.size());
        for (int c = 0; c < cols; ++c) {
            if ((s.ScaleWidth() - 1400) * across < pos[static_cast<std::size_t>(c)]) {
                breaks.push_back(c - 1);
                ++across;
            }
        }
        breaks.push_back(cols - 1);
        const int usable = static_cast<int>(std::lround(s.ScaleHeight() - 1400 - headerHeight));
        // Thrown to the outer catch, which shows the message; without it the next line could
        // divide by zero.
        if (rowHeight <= 0 || usable / rowHeight <= 0)
            throw std::runtime_error("Division by zero");
        const int rowsPerPage = usable / rowHeight;
        // Rounds up: 100 rows at 55 a page give (100 + 54) / 55 = 2 pages down.
        const int down = (n + rowsPerPage - 1) / rowsPerPage;
        const int pageCount = across * down;
        for (int d = 1; d <= down; ++d) {
            for (int a = 1; a <= across; ++a) {
                // Pages run across before down: with 3 bands, the first page of the second row of
                // pages is number 4.
                const int page = (d - 1) * across + a;
                // Caught page by page, so the page feed below still happens and later pages keep
                // their numbers.
                try {
                    const int startCol = breaks[static_cast<std::size_t>(a - 1)] + 1;
                    const int endCol = breaks[static_cast<std::size_t>(a)];
                    const int x0 = pos[static_cast<std::size_t>(startCol)];
                    PrintHeader(t, h, page, pageCount);
                    // PrintHeader left its own font set, and the trimming below measures with
                    // whatever font is current.
                    s.Font = g.font;
                    for (int c = startCol; c <= endCol; ++c) {
                        const auto& col = g.columns[static_cast<std::size_t>(c)];
                        if (!col.visible)
                            continue;
                        s.CurrentX = pos[static_cast<std::size_t>(c)] - x0 + 700;
                        Out(t, printgrid::TrimTextToFit(s, col.caption, std::nearbyint(col.widthTwips)), false);
                    }
                    Out(t, QString(), true);
                    const int endRow = std::min(d * rowsPerPage - 1, n - 1);
                    // With 55 rows a page and 100 rows, the second page prints rows 55 to 99.
                    for (int r = (d - 1) * rowsPerPage; r <= endRow; ++r) {
                        const auto& row = g.rows[static_cast<std::size_t>(r)];
                        for (int c = startCol; c <= endCol; ++c) {
                            const auto& col = g.columns[static_cast<std::size_t>(c)];
                            if (!col.visible)
                                continue;
                            s.CurrentX = pos[static_cast<std::size_t>(c)] - x0 + 700;
                            // A row with fewer cells than the grid has columns prints blanks for
                            // the rest.
                            const QVariant v = c < static_cast<int>(row.size()) ? row[static_cast<std::size_t>(c)] : QVariant();
                            Out(t, printgrid::TrimTextToFit(s, v.isNull() ? QString() : v.toString(),
                                                            std::nearbyint(col.widthTwips)),
                                false);
                        }
                        Out(t, QString(), true);
                    }
                } catch (...) {
                    Trap("PrintDataGridPage");
                    allPages = false;
                }
                if (page < pageCount && t.newPage)
                    t.newPage();
            }
        }
        return allPages;
    } catch (...) {
        MsgBox(QStringLiteral("Printing Error"), vbOKOnly);
        return false;
    }
}

// Unlike the grid, a failure on any page ends the whole print. An empty field list still prints
// one page with its header.
bool PrintDetails(printgrid::Target& t, const std::vector<std::pair<QString, QString>>& fields, double captionWidth,
                  const Header& h)
{
    try {
        DrawSurface& s = *t.surface;
        const int headerHeight = HeaderHeight(s);
        const double line = s.TextHeight(QStringLiteral("ABC"));
        const double foot = s.ScaleHeight() - 700;
        const double bodyTop = 700 + headerHeight;
        // At least one field a page, even when the header fills the sheet or the font has no
        // height, so the page count never divides by zero.
        const int perPage = line > 0 ? std::max(1, static_cast<int>((foot - bodyTop) / line)) : 1;
        const int pageCount = std::max(1, (static_cast<int>(fields.size()) + perPage - 1) / perPage);
        int page = 1;
        PrintHeader(t, h, page, pageCount);
        int onPage = 0;
        for (const auto& [caption, value] : fields) {
            // Tested before a field is printed, so a last page that is exactly full is not
            // followed by an empty one.
            if (onPage == perPage) {
                if (t.newPage)
                    t.newPage();
                PrintHeader(t, h, ++page, pageCount);
                onPage = 0;
            }
            s.CurrentX = 700;
            Out(t, caption, false);
            s.CurrentX = captionWidth + 1400;
            Out(t, value, true);
            ++onPage;
        }
        return true;
    } catch (...) {
        MsgBox(QStringLiteral("Printing Error"), vbOKOnly);
        return false;
    }
}

}  // namespace searchprint
