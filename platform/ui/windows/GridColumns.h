#pragma once
// Column widths that fit what a grid shows. Every grid of the program opens
// with its columns at least as wide as their caption and the text of their
// cells, so no call sign, caption or value is cut off; a column the user has
// made wider keeps its width.

class QTableView;

namespace gridcolumns {

// The width in pixels a column needs for its caption and the text of its
// first `sampleRows` rows, with the style's cell and header padding, at most
// `maxWidthPx` (a long comment column must not push the others off screen).
int ContentWidth(const QTableView& grid, int column, int sampleRows = 200, int maxWidthPx = 360);

// Widens every shown column narrower than its ContentWidth to it (a column of
// width 0 counts as hidden).
void FitColumnsToContent(QTableView& grid, int sampleRows = 200, int maxWidthPx = 360);

}  // namespace gridcolumns
