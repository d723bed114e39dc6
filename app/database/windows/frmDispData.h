// The FM and TV search results windows (frmDispData, frmTVDispData): a
// details pane with every shown field of the current record above a grid of
// all found records, divided by a splitter, and a status bar ("Searching ...",
// "Found N Records"). One instance per service; the searches fill it through
// NewSearch, and closing it releases it so the next search starts fresh.
#pragma once

#include "app/database/modSrch.h"

#include <QPointer>
#include <QWidget>

#include <functional>
#include <memory>

class QLabel;
class QPrinter;
class QScrollArea;
class QSplitter;
class QStatusBar;
class QTableView;
class StationTableModel;

// What the results windows need of the main window, set at registration.
struct ResultsHost {
    // Puts a new results window into the main window (an MDI child).
    std::function<void(QWidget*)> addWindow;
    // This window's grid is the target of "SortAsc"/"SortDesc".
    std::function<void(QWidget*)> setSortTarget;
    // The window is the main window's active child.
    std::function<bool(QWidget*)> isActiveChild;
    // "Show Details" of the map window's station table is over.
    std::function<void()> detailsClosed;
};
ResultsHost& ResultsWindows();

class frmDispData : public QWidget {
    Q_OBJECT
public:
    enum class Service { FM, TV };

    // The window of a service, created (hidden, loaded) on first use.
    static frmDispData* Get(Service service);
    // The window when one is loaded, else nullptr.
    static frmDispData* Loaded(Service service);
    static QString NameOf(Service service);

    explicit frmDispData(Service service, QWidget* parent = nullptr);
    ~frmDispData() override;

    Service service() const { return service_; }

    // Fills the result table of the database and shows it (FM: the column
    // definition of tmpTbl; TV: tmpTVDisplay, the definition is not used).
    void NewSearch(const QString& dbPath, const modSrch::Query& query, const QString& columnDefinition);
    // Rebuilds datadisptbl and the grid ("" or "[Caption] asc|desc").
    void requeryGrid(const QString& ordering);
    Q_INVOKABLE void SortGrid(const QString& direction);
    void ExportDataToCSV(const QString& path);
    bool PrintGrid(QPrinter& printer);
    bool PrintDetails(QPrinter& printer);
    void DetailDisplay();

    // The grid's rows and columns as they are shown (tests, printing).
    int NumRecs = 0;
    QString SearchDBPath;
    // "Searching " and the database's file name in the first panel.
    void ShowSearching(const QString& dbPath);
    QString statusText(int panel) const;
    QString detailValue(const QString& caption) const;
    int currentRow() const;
    void selectRow(int row);
    std::int32_t currentApplicationId(bool* ok = nullptr) const;

    QSplitter* gBar = nullptr;
    QScrollArea* ViewPort = nullptr;
    QWidget* DataForm = nullptr;
    QTableView* DataGrid1 = nullptr;
    StationTableModel* Adodc1 = nullptr;
    QStatusBar* StatusBar1 = nullptr;

    // Grid events (also driven by tests).
    void DataGrid1_MouseDown(Qt::MouseButton button);
    void DataGrid1_RowColChange();
    void DataGrid1_ColResize(int column);
    void DataGrid1_SelChange();

protected:
    void closeEvent(QCloseEvent* event) override;
    void keyPressEvent(QKeyEvent* event) override;
    bool eventFilter(QObject* watched, QEvent* event) override;
    void changeEvent(QEvent* event) override;

private:
    // Gives the window (or its MDI frame, once it has one) its saved place
    // and size, or the default share of the screen.
    void PlaceWindow();
    void Form_Unload();
    void set_ColWidth();
    void save_ColWidth();
    void UpdateDetails();
    void ShowPopup(bool forSort);
    bool ReadKey();
    void Trap(const char* procedure, int line);
    std::vector<DispField_Type>& fields() const;

    Service service_;
    QString prevFormKey_;
    QLabel* panel_[3] = {nullptr, nullptr, nullptr};
    bool resultFromJob_ = false;
    bool unloading_ = false;
    // A column was picked by its heading (for sorting), not a cell of it: in a
    // one-row grid a picked cell is a whole column to the selection model.
    bool headingPicked_ = false;
};
