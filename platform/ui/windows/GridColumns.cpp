/*
 * Measures and widens table columns, and holds a header's sort mark on the column the program
 * named. Widths come from the model's captions and a sample of its rows. The sort state lives in
 * two dynamic properties on the header itself: MarkSortedColumn writes them, while Apply,
 * SortedColumn and the signal handler read them, so the state lasts exactly as long as the header.
 * ParseOrdering stands apart and touches no widget.
 */
#include "platform/ui/windows/GridColumns.h"

#include <QAbstractItemModel>
#include <QFont>
#include <QFontMetrics>
#include <QHeaderView>
#include <QStyle>
#include <QSignalBlocker>
#include <QString>
#include <QTableView>
#include <QTimer>

#include <algorithm>

namespace gridcolumns {

int ContentWidth(const QTableView& grid, int column, int sampleRows, int maxWidthPx)
{
    const QAbstractItemModel* model = grid.model();
    if (!model || column < 0 || column >= model->columnCount())
        return 0;
    const QStyle* style = grid.style();
    // A cell's text sits inside the focus frame's margins on both sides, and
    // a caption beside the header's margins and its sort mark.
    const int cellPad = 2 * (style->pixelMetric(QStyle::PM_FocusFrameHMargin, nullptr, &grid) + 1) + 6;
    const QHeaderView* header = grid.horizontalHeader();
    const int headerPad = 2 * style->pixelMetric(QStyle::PM_HeaderMargin, nullptr, header) +
                          style->pixelMetric(QStyle::PM_HeaderMarkSize, nullptr, header) + 6;

    const QFontMetrics headerFont(header->font());
    int width = headerFont.horizontalAdvance(model->headerData(column, Qt::Horizontal, Qt::DisplayRole).toString()) +
                headerPad;
    const QFontMetrics cellFont(grid.font());
    // A negative sample counts as zero, which leaves the caption alone to set the width; a sample
    // of 200 on a model of 50 rows measures 50.
    const int rows = std::min(model->rowCount(), std::max(0, sampleRows));
    // Ends as soon as the limit is reached, since the result is cut to it anyway: with a limit of
    // 360, a row needing 400 stops the loop and 360 is returned.
    for (int r = 0; r < rows && width < maxWidthPx; ++r) {
        const QModelIndex at = model->index(r, column);
        const QString text = model->data(at, Qt::DisplayRole).toString();
        // A cell in its own font (the bold current record) is measured in it.
        const QVariant own = model->data(at, Qt::FontRole);
        const int advance = own.isValid() ? QFontMetrics(own.value<QFont>()).horizontalAdvance(text)
                                          : cellFont.horizontalAdvance(text);
        width = std::max(width, advance + cellPad);
    }
    return std::min(width, maxWidthPx);
}

void FitColumnsToContent(QTableView& grid, int sampleRows, int maxWidthPx)
{
    const QAbstractItemModel* model = grid.model();
    if (!model)
        return;
    for (int c = 0; c < model->columnCount(); ++c) {
        // A column of no width is hidden the way the older grids hide one.
        if (grid.isColumnHidden(c) || grid.columnWidth(c) == 0)
            continue;
        const int need = ContentWidth(grid, c, sampleRows, maxWidthPx);
        // Only ever widens: a column at 120 that needs 90 stays at 120, one at 60 goes to 90.
        if (grid.columnWidth(c) < need)
            grid.setColumnWidth(c, need);
    }
}

namespace {

constexpr char kSortedColumn[] = "orbalyxSortedColumn";
constexpr char kSortedAscending[] = "orbalyxSortedAscending";

void Apply(QHeaderView& header)
{
    const int column = header.property(kSortedColumn).toInt();
    const bool ascending = header.property(kSortedAscending).toBool();
    // Moving the mark emits sortIndicatorChanged, which would reach the handler in
    // MarkSortedColumn and anything else that sorts on it; blocked, only the mark changes.
    const QSignalBlocker quiet(&header);
    header.setSortIndicatorShown(column >= 0);
    if (column >= 0)
        header.setSortIndicator(column, ascending ? Qt::AscendingOrder : Qt::DescendingOrder);
}

}  // namespace

void MarkSortedColumn(QHeaderView& header, int column, bool ascending)
{
    // The property also records that the handler is connected, so it must be read before it is
    // written below. Read afterwards it would be valid even on the first call, and the handler
    // would never be connected.
    const bool watched = header.property(kSortedColumn).isValid();
    header.setProperty(kSortedColumn, column);
    header.setProperty(kSortedAscending, ascending);
    Apply(header);
    if (watched)
        return;
    QObject::connect(&header, &QHeaderView::sortIndicatorChanged, &header, [h = &header](int col, Qt::SortOrder order) {
        const int column = h->property(kSortedColumn).toInt();
        const bool ascending = h->property(kSortedAscending).toBool();
        // With column 2 ascending, a click that moves the mark to 4 differs, so Apply returns it
        // to 2. That waits for the event loop, after the header has finished with the click; with
        // h as context the call is dropped if the header is destroyed first.
        if (col != column || order != (ascending ? Qt::AscendingOrder : Qt::DescendingOrder))
            QTimer::singleShot(0, h, [h] { Apply(*h); });
    });
}

bool ParseOrdering(const QString& ordering, QString& heading, bool& ascending)
{
    const QString t = ordering.trimmed();
    // The last bracket ends the heading, so brackets inside it survive: "[Freq [MHz]] desc" has
    // close at 11 and yields "Freq [MHz]".
    const qsizetype close = t.lastIndexOf(QLatin1Char(']'));
    if (!t.startsWith(QLatin1Char('[')) || close < 1)
        return false;
    const QString direction = t.mid(close + 1).trimmed();
    if (direction.compare(QLatin1String("asc"), Qt::CaseInsensitive) == 0)
        ascending = true;
    else if (direction.compare(QLatin1String("desc"), Qt::CaseInsensitive) == 0)
        ascending = false;
    else
        return false;
    // Both outputs are written only once the text is known to be good; on false the caller's
    // values are untouched.
    heading = t.mid(1, close - 1);
    return true;
}

int SortedColumn(const QHeaderView& header)
{
    const QVariant v = header.property(kSortedColumn);
    // A header never marked has no property, and toInt would turn that into 0, a real column.
    return v.isValid() ? v.toInt() : -1;
}

}  // namespace gridcolumns
