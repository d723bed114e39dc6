#pragma once
// Text layout on a drawing surface (printer or picture): column positions of
// a printed grid, a cell text cut to its column, and a text word-wrapped into
// a column. Positions and widths are in the surface's current user units;
// the routines never change its font, scale or colours. Text widths are
// compared by magnitude, so a scale running right to left works the same.

#include <QString>
#include <QStringList>

#include <functional>
#include <vector>

class DrawSurface;

namespace modPrintDG {

struct GridColumn {
    bool visible = true;
    double width = 0;   // the grid's width units
};

// Left edge of each column from the left edge of column 0; a hidden column
// takes no room. Throws std::overflow_error for an edge beyond 32767.
std::vector<int> ComputeColPos(const std::vector<GridColumn>& columns);

// The text cut at its end, one character at a time, until its width is at
// most `width`; "" when not even one character fits.
QString TrimTextToFit(const DrawSurface& target, QString text, double width);

// Prints the text between leftX and rightX, one line per carriage return and
// each piece wrapped at single spaces to the longest run of words narrower
// than the column; every line starts at leftX and is trimmed at both ends.
// A word wider than the column is cut into parts that fit (none lost). An
// empty text prints nothing.
void WrapTextInColumn(DrawSurface& target, double leftX, double rightX, const QString& text);

// The lines WrapTextInColumn prints, for a column of width w measured by
// `width` (its sign is ignored).
using TextMeasure = std::function<double(const QString&)>;
QStringList WrapLines(const TextMeasure& width, double w, const QString& text);

// The number of lines a text needs in the column by the counting rule used
// to reserve room before printing (it may break inside words); 0 when not
// even one character fits.
int DummyWrapTextInColumn(const DrawSurface& target, double leftX, double rightX, const QString& text);

}  // namespace modPrintDG
