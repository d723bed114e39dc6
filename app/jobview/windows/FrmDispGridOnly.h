// FrmDispGridOnly: one table of the open job in a read-only grid: the station
// list of the job's service (kinds 1 FM, 2 AM, 5 TV) or, in an AM job, the
// towers (3) or augmentations (4) of the AM station in focus. The window keeps
// its columns at least 150 twips wide, records the current row in the panel's
// selection, offers the station-table pop-up on a right click and toggles a
// station's highlight mark on a double click.
#pragma once
#include <optional>

#include <QPointer>
#include <QString>
#include <QVariant>
#include <QWidget>

class QTableView;
class StationTableModel;

class FrmDispGridOnly : public QWidget {
    Q_OBJECT
public:
    enum Kind { FMTable = 1, AMTable = 2, AMTowerTable = 3, AMAugTable = 4, TVTable = 5 };

    explicit FrmDispGridOnly(int gridType, QWidget* parent = nullptr);
    ~FrmDispGridOnly() override;

    int GridType() const { return gridType_; }
    QString DataSource;
    bool isStationTable() const { return gridType_ == FMTable || gridType_ == AMTable || gridType_ == TVTable; }

    QTableView* DataGrid1 = nullptr;
    StationTableModel* Adodc1 = nullptr;

    // The current row (-1 when none) and its cells by column name (no case).
    int currentRow() const;
    void setCurrentRow(int row);
    QVariant cell(const QString& column) const;
    // The column whose header the user clicked (-1: none).
    int selectedColumn() const { return selectedColumn_; }
    void setSelectedColumn(int col) { selectedColumn_ = col; }

    // Column widths in twips.
    int columnWidthTwips(int col) const;
    void setColumnWidthTwips(int col, int twips);

    // SortGrid: the table sorted by the column whose header was clicked
    // ("asc" or "desc"); the main window's sort commands call it.
    Q_INVOKABLE void SortGrid(const QString& direction);
    // The header's sort mark on the column the rows are sorted by (none for
    // -1). A click on another header selects that column for the sort
    // commands and leaves the mark where the rows are sorted.
    void MarkSortedColumn(int column, bool ascending);

    // --- events -----------------------------------------------------------------
    void DataGrid1_ColResize(int col);
    void DataGrid1_SelChange();
    void FirstInit();
    void DataGrid1_DblClick();
    void DataGrid1_MouseDown(Qt::MouseButton button);
    void DataGrid1_MouseUp();

protected:
    void closeEvent(QCloseEvent* event) override;
    void resizeEvent(QResizeEvent* event) override;

private:
    void Form_Load();
    // Where the job's data keeps the station of the current row: the table,
    // its key column and the row's id; nothing for a row of no station table.
    struct StationKey {
        QString table, keyColumn;
        long id = 0;
    };
    std::optional<StationKey> StationKeyOfRow() const;
    // The current row's station has left the job's database since the table
    // was built (another window deleted or replaced it): said by name, and
    // the table rebuilt from the job's data. Every action on a row asks this
    // first.
    bool StationOfRowIsGone();
    int gridType_;
    int selectedColumn_ = -1;
    bool inResize_ = false;
    bool unloading_ = false;
};
