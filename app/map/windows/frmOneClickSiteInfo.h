#pragma once
// "One-Click Site Information:": what the program knows about the map point
// last clicked while this window is open. The panel's one-click handler works
// the values out and hands them to UpdateMouseInfo; the window shows them,
// keeps them as the last site in the "Map" settings and offers to centre the
// map on the site, mark it or save it to a text file.

#include "app/map/modSiteInfo.h"

#include <QDialog>
#include <QString>

#include <functional>

class QGroupBox;
class QLabel;
class QPushButton;
class QVXLatLon;

namespace modSiteInfo {

// One rounded decimal with "," thousands grouping, locale-free; a zero
// decimal is not shown (1234.56 -> "1,234.6", 12 -> "12").
QString OneDecimal(double v);

// The last site record of the "Map" settings (zeros and empty texts when
// nothing is stored).
Site ReadLastSite();
void StoreLastSite(const Site& s);
// The eleven-line site information text (CRLF line ends), numbers in general
// form with up to seven significant digits.
QByteArray SiteText(const Site& s);
// Writes the text whole to path (temporary name, then rename); throws on
// failure.
void WriteSiteFile(const QString& path, const Site& s);

// Services of the map and the main window, set by the shell.
struct Hooks {
    std::function<void(double lat, double lon)> recenterMap;
    std::function<void()> openMarkerAdd;      // "Add Markers" at the clicked point
    std::function<QString()> askTextFile;     // empty: cancelled
};
Hooks& SiteHooks();

}  // namespace modSiteInfo

class frmOneClickSiteInfo : public QDialog {
    Q_OBJECT
public:
    explicit frmOneClickSiteInfo(QWidget* parent = nullptr);
    ~frmOneClickSiteInfo() override;
    static frmOneClickSiteInfo* Instance();

    void Form_Load();
    void UpdateMouseInfo(const modSiteInfo::Site& s);
    void cmdMark_Click();
    void cmdCenter_Click();
    void cmdSave_Click();
    void cmdClose_Click();

    QLabel* lAMSL = nullptr;
    QLabel* lM3 = nullptr;
    QLabel* lLULC = nullptr;
    QLabel* lHAT = nullptr;
    QLabel* lFromCenter = nullptr;
    QLabel* lStateCounty = nullptr;
    QGroupBox* fraPosition = nullptr;
    QVXLatLon* LatLon = nullptr;
    QPushButton* cmdMark = nullptr;
    QPushButton* cmdCenter = nullptr;
    QPushButton* cmdSave = nullptr;
    QPushButton* cmdClose = nullptr;

protected:
    void closeEvent(QCloseEvent* event) override;

private:
    void Form_Unload();
    bool unloaded_ = false;
};
