// Grid columns sized to their caption and their cells.
#include "platform/ui/windows/GridColumns.h"

#include <QFontMetrics>
#include <QHeaderView>
#include <QCoreApplication>
#include <QStandardItemModel>
#include <QTableView>
#include <QTableWidget>

#include <gtest/gtest.h>

namespace {

QTableWidget* Grid(QTableWidget& t, const QStringList& heads, const std::vector<QStringList>& rows)
{
    t.setColumnCount(static_cast<int>(heads.size()));
    t.setHorizontalHeaderLabels(heads);
    t.setRowCount(static_cast<int>(rows.size()));
    for (int r = 0; r < static_cast<int>(rows.size()); ++r)
        for (int c = 0; c < rows[static_cast<std::size_t>(r)].size(); ++c)
            t.setItem(r, c, new QTableWidgetItem(rows[static_cast<std::size_t>(r)][c]));
    for (int c = 0; c < t.columnCount(); ++c)
        t.setColumnWidth(c, 12);
    return &t;
}

}  // namespace

TEST(GridColumns, ColumnsWidenToTheirWidestTextAndNoFurther)
{
    QTableWidget t;
    // The caption is the widest text of column 0, a cell of column 1.
    Grid(t, {"Structure Reg #", "Call", "Hidden", "Gone", "Comments"},
         {{"1", "KNTK-FM", "x", "y", QString(400, QLatin1Char('W'))}, {"22", "WLED-TV", "x", "y", "short"}});
    t.setColumnHidden(2, true);
    t.setColumnWidth(3, 0);   // the older grids' way of hiding a column
    t.setColumnWidth(1, 12);
    gridcolumns::FitColumnsToContent(t, 200, 300);
    const QFontMetrics cells(t.font()), heads(t.horizontalHeader()->font());
    EXPECT_GT(t.columnWidth(0), heads.horizontalAdvance(QStringLiteral("Structure Reg #")));
    EXPECT_GT(t.columnWidth(1), cells.horizontalAdvance(QStringLiteral("KNTK-FM")));
    EXPECT_LT(t.columnWidth(1), heads.horizontalAdvance(QStringLiteral("Structure Reg #")));
    EXPECT_TRUE(t.isColumnHidden(2));   // hidden columns are left alone
    t.setColumnHidden(2, false);
    EXPECT_LT(t.columnWidth(2), heads.horizontalAdvance(QStringLiteral("Hidden")));
    EXPECT_EQ(t.columnWidth(3), 0);
    EXPECT_EQ(t.columnWidth(4), 300);  // capped
}

TEST(GridColumns, AWiderColumnKeepsItsWidthAndOnlySampledRowsCount)
{
    QTableWidget t;
    Grid(t, {"ID", "Owner"}, {{"1", "A"}, {"2", "B"}, {"3", QString(60, QLatin1Char('M'))}});
    t.setColumnWidth(0, 250);
    gridcolumns::FitColumnsToContent(t, 2, 400);
    EXPECT_EQ(t.columnWidth(0), 250);
    // The third row is beyond the sample: only "Owner", "A" and "B" count.
    EXPECT_LT(t.columnWidth(1), QFontMetrics(t.font()).horizontalAdvance(QString(60, QLatin1Char('M'))));
    EXPECT_EQ(gridcolumns::ContentWidth(t, 7), 0);   // no such column
}

// A search grid's ordering text gives its heading and direction; anything
// else is no ordering of a column.
TEST(GridSortMark, OrderingsAreReadAsTheGridsWriteThem)
{
    struct Case {
        const char* ordering;
        bool parsed;
        const char* heading;
        bool ascending;
    } cases[] = {
        {"[Call Sign] asc", true, "Call Sign", true}, {"[ERP (kW)] DESC", true, "ERP (kW)", false},
        {"", false, "", true},                        {"fac_callsign desc", false, "", true},
        {"[Channel]", false, "", true},               {"[City] sideways", false, "", true},
    };
    for (const Case& c : cases) {
        QString heading;
        bool ascending = true;
        EXPECT_EQ(gridcolumns::ParseOrdering(QString::fromLatin1(c.ordering), heading, ascending), c.parsed) << c.ordering;
        if (c.parsed) {
            EXPECT_EQ(heading, QString::fromLatin1(c.heading)) << c.ordering;
            EXPECT_EQ(ascending, c.ascending) << c.ordering;
        }
    }
}

// The mark stays on the sorted column when the header moves it on a click,
// and goes when the rows are no longer sorted by a column.
TEST(GridSortMark, TheMarkStaysWhereTheRowsAreSorted)
{
    QStandardItemModel model(3, 4);
    QTableView grid;
    grid.setModel(&model);
    QHeaderView& h = *grid.horizontalHeader();
    gridcolumns::MarkSortedColumn(h, 2, false);
    EXPECT_TRUE(h.isSortIndicatorShown());
    EXPECT_EQ(h.sortIndicatorSection(), 2);
    EXPECT_EQ(h.sortIndicatorOrder(), Qt::DescendingOrder);
    h.setSortIndicator(0, Qt::AscendingOrder);   // as a click on the first heading does
    QCoreApplication::processEvents();
    EXPECT_EQ(h.sortIndicatorSection(), 2);
    EXPECT_EQ(h.sortIndicatorOrder(), Qt::DescendingOrder);
    EXPECT_EQ(gridcolumns::SortedColumn(h), 2);
    gridcolumns::MarkSortedColumn(h, -1, true);
    EXPECT_FALSE(h.isSortIndicatorShown());
    EXPECT_EQ(gridcolumns::SortedColumn(h), -1);
}
