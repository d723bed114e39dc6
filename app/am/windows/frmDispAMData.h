// frmDispAMData, "Database Search Results": the AM station search results: a
// detail pane with every shown column of the current row above a grid of the
// found antenna systems, divided by a splitter, and a status bar
// ("Searching ...", "Found N Records"). Moving to a row shows that system's
// pattern in the AM pattern window; what keeps a row's pattern from showing
// as stored (no towers, an empty value it needs, a custom Q the database
// lost) is said in a box on a double-click and on the status bar as the rows
// go by. A right click offers "Add to Contour List" for the row's antenna
// system.
#pragma once

#include "app/am/windows/AMSearch.h"

#include <QPointer>
#include <QWidget>

#include <array>
#include <cstdint>
#include <functional>

class QLabel;
class QTableWidget;

// What the results window needs of the main window, set at registration.
struct AMResultsHost {
    // Puts the window into the main window (an MDI child).
    std::function<void(QWidget*)> addWindow;
    // The window is the target of the main window's "SortAsc"/"SortDesc".
    std::function<void(QWidget*)> setSortTarget;
    // Hands a system's 72 field values (azimuths 0, 5, ..., 355) to the AM
    // pattern window under the station's name. With `open` (the user asked,
    // by a double-click) the window is shown; without it an open pattern
    // window follows the row and a closed one stays closed.
    std::function<void(const QString& tid, const std::array<float, 72>& field, bool open)> showPattern;
    // The main window's "Add to Contour List" for the row's keys.
    std::function<void(std::int32_t antSysId, std::int32_t appId, std::int32_t facId)> addToContourList;
    // An open new-job wizard takes the row's call sign, frequency and site.
    std::function<void(const QString& callsign, double freq_kHz, double lat, double lonWest)> newJobSelection;
    // The search by facility's work table (FillAMDetails): the database used.
    std::function<QString(std::int32_t applicationId, const QString& dbPath)> fillByApplication;
};
AMResultsHost& AMResultsWindows();

class frmDispAMData : public QWidget {
    Q_OBJECT
public:
    // The one window, created (hidden, loaded) on first use.
    static frmDispAMData* Get();
    static frmDispAMData* Loaded();
    ~frmDispAMData() override;

    // The searches: each fills tmpTbl of the database (empty: the AM work
    // database) and shows the results; a failure is reported and leaves the
    // window as it was.
    void NewAMSearchByLocation(const QString& dbFile, double range_km, double lat, double lonWest);
    void AMSearchByVarious(const QString& dbFile, const amsrch::VariousCriteria& c);
    void NewAMSearch(std::int32_t applicationId, const QString& dbFile);
    // The facility's antenna systems (the search by facility id).
    void NewAMSearchByFacility(long long facilityId, const QString& dbFile);
    // Shows the rows tmpTbl of SearchDB holds now.
    void requeryAMGrid(const QString& orderBy);
    Q_INVOKABLE void SortGrid(const QString& direction);
    void DetailDisplay();
    void save_ColWidth();
    void ExportDataToCSV(const QString& path);

    QString SearchDB;
    int ResultCount = 0;
    std::int32_t CurAntSysID = 0, CurAppID = 0, CurFacID = 0;

    // "Searching " and the database's file name in the first panel.
    void ShowSearching(const QString& dbPath);
    QString statusText(int panel) const;
    QString detailValue(const QString& caption) const;
    int currentRow() const;
    void selectRow(int row);
    void selectColumn(int column);

    // Grid events (tests drive them too).
    void DataGrid1_SelChange();
    void DataGrid1_DblClick();
    // Right button: the pop-up; true when "Add to Contour List" was chosen
    // (the window then closes). `choose` stands in for the user's pick.
    bool DataGrid1_MouseDown(Qt::MouseButton button, const std::function<bool()>& choose = {});

    QWidget* DataForm = nullptr;
    QTableWidget* DataGrid1 = nullptr;

protected:
    void closeEvent(QCloseEvent* event) override;
    void keyPressEvent(QKeyEvent* event) override;
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    explicit frmDispAMData(QWidget* parent);
    void Form_Unload();
    bool ReadKeys(int row);
    void TakeRow(bool toWizard);
    void ShowResults();
    void Fail(const char* procedure, const std::exception& e);

    QLabel* panel_[2] = {nullptr, nullptr};
    // Panel 1 shows the row's pattern note while noting_; keptStatus_ is what
    // it showed before.
    bool noting_ = false;
    QString keptStatus_;
    bool unloaded_ = false;
};
