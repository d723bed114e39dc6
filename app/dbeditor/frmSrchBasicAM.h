#pragma once
// The basic search of the AM station database: by distance from a reference
// point, by facility ID, or by station information (call sign, owner, city,
// state, frequency, hours of operation). The dialog checks the inputs and
// hands the pieces of the search to the AM results window; it opens no
// database itself, it only checks that the AM database file exists.

#include "platform/tools/Range.h"

#include <QDialog>
#include <QString>

#include <functional>
#include <optional>
#include <utility>
#include <vector>

class QGroupBox;
class QLabel;
class QLineEdit;
class QListWidget;
class QPushButton;
class QRadioButton;
class QStatusBar;
class QVXLatLon;

// What the results window is asked to search.
struct AMSearchRequest {
    enum Kind { ByLocation, ByFacility, ByVarious } kind = ByVarious;
    QString databasePath;
    QString columns;        // work-table column list
    double range_km = 0;    // 0: no distance test
    double lat = 0, lon = 0;
    QString facilityQuery;  // ByFacility
    QString hoursFilter;    // ByVarious; empty: no test on the hours
    QString owner, callSign, city, state;  // trimmed, apostrophes doubled
    float freq_kHz = 0;     // 0: no test on the frequency
};

// The distances the search by location takes from its reference point, in km: the point
// itself (0) up to half the earth's circumference, beyond which every place lies nearer.
inline constexpr valuerange::Range kSearchDistance_km{0, 20038};
// A facility ID is a whole number above 0 (the database keeps it as an int).
inline constexpr valuerange::Range kFacilityIds{0, 2147483647, true, true};

class frmSrchBasicAM : public QDialog {
    Q_OBJECT
public:
    explicit frmSrchBasicAM(QWidget* parent = nullptr);
    ~frmSrchBasicAM() override;

    // --- rules, free of widgets ---
    // Every apostrophe doubled, nothing else changed.
    static QString specialChar(const QString& text);
    // The hours-of-operation filter for the selected codes, in list order.
    static QString HoursFilter(const std::vector<QString>& codes);
    // The work-table column list for (caption, SQL type) pairs.
    static QString ColumnList(const std::vector<std::pair<QString, QString>>& columns);
    // The distinct facility ids of the application rows with this id; the id
    // is written as a number, never as the typed text.
    static QString FacilityQuery(long long facilityId);
    static const char* HoursCode(int entry);

    // The results window's search; the shell sets it. Unset: not available.
    static std::function<void(const AMSearchRequest&)>& ResultsHook();
    // The result columns (caption, SQL type); the shell sets it.
    static std::function<std::vector<std::pair<QString, QString>>()>& ColumnsHook();

    // The evaluation: true when a search can run now.
    bool IsAMDataPresent();
    int SearchMode() const { return searchMode_; }
    double SearchFreq() const { return searchFreq_; }

    QRadioButton* optPick[3] = {};
    QGroupBox *frByLoc = nullptr, *frByFID = nullptr, *frByInf = nullptr;
    QVXLatLon* QVXLatLon1 = nullptr;
    QLineEdit *tbxRange = nullptr, *tbxFacID = nullptr, *CallSign = nullptr, *tbxFreq = nullptr, *Owner = nullptr,
              *City = nullptr, *State = nullptr;
    QListWidget* List1 = nullptr;
    QPushButton* cmdButton[3] = {};
    QStatusBar* StatusBar1 = nullptr;

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;
    void closeEvent(QCloseEvent* e) override;

private:
    void optPick_Click(int index);
    void Clear_Fields();
    void SearchClicked();
    void EnterPressed();
    bool NoHoursSelected() const;
    // False when a box is refused (told by its name): the window stays for it to be mended.
    bool Simple_AMSearch();
    // The frequency box read whole: 0 when empty (no test on the frequency), the frequency when it
    // is one of the AM band's, nullopt when refused by the box's name with the focus back in it.
    std::optional<double> ReadFreq();

    int searchMode_ = 2;
    bool locationSet_ = false;
    double searchFreq_ = 0;
    QString call_, city_, state_, owner_, freqText_, facId_;
    bool unloaded_ = false;
};
