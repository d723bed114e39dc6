#pragma once
// Column widths that fit what a grid shows. Every grid of the program opens
// with its columns at least as wide as their caption and the text of their
// cells, so no call sign, caption or value is cut off; a column the user has
// made wider keeps its width.

class QHeaderView;
class QString;
class QTableView;

namespace gridcolumns {

// The width in pixels a column needs for its caption and the text of its
// first `sampleRows` rows, with the style's cell and header padding, at most
// `maxWidthPx` (a long comment column must not push the others off screen).
int ContentWidth(const QTableView& grid, int column, int sampleRows = 200, int maxWidthPx = 360);

// Widens every shown column narrower than its ContentWidth to it (a column of
// width 0 counts as hidden).
void FitColumnsToContent(QTableView& grid, int sampleRows = 200, int maxWidthPx = 360);

// The header's sort mark on the column the rows are sorted by (none for
// -1). The grids sort by their own commands, not by a header click; the mark
// the header moves to a clicked section goes back to the sorted column.
void MarkSortedColumn(QHeaderView& header, int column, bool ascending);
// The heading and direction of a search grid's ordering "[heading] asc" or
// "[heading] desc"; false for any other text (no ordering: the grid's own).
bool ParseOrdering(const QString& ordering, QString& heading, bool& ascending);
// The column the mark stands on (-1 none).
int SortedColumn(const QHeaderView& header);

}  // namespace gridcolumns
