#pragma once
// The NIF list: the nighttime interference-free sums of AM stations at a
// reference site on one frequency, the stations behind them (switchable in
// and out of the sums), NIF list files and their spreadsheets.

#include "app/studies/NIFSheets.h"
#include "components/am/nif/NIF.h"
#include "platform/tools/GeoPlace.h"

#include <QWidget>

#include <memory>
#include <optional>

class QKeyEvent;
class QLabel;
class QLineEdit;
class QTableWidget;
class QVXLatLon;

class frmNIFList : public QWidget {
    Q_OBJECT
public:
    explicit frmNIFList(QWidget* parent = nullptr);
    // The reference site and frequency entered (the opener's, for an open job). The site is
    // shown, and studied, in the AM tables' NAD 27, whatever datum it is handed in.
    void SetSite(const QString& freq, const GeoPlace& site);

    const AmNifStationList& Stations() const { return stations_; }
    // A new list: the grid is rebuilt.
    void Stations(const AmNifStationList& list);
    bool UserCancel() const { return userCancel_; }
    bool CalcCurrent() const { return calcCurrent_; }
    // A left press in a mark column of a row (1-based) switches that mark.
    void PressMark(int row, int column);

    void cmdAll_Click();
    // The work of "Do All": a summary sheet of the list on the screen, then one
    // sheet per qualifying station at its own site; afterwards the window
    // shows the reference site's list and sums again. Nothing (nullopt)
    // unless the list is the calculation of the site and frequency now
    // entered and a summary file was chosen.
    std::optional<QString> MakeAll();
    // A new calculator for one site; the grid shows its list.
    void CalcThisSite(double lat, double lon, double freq);
    void cmdOK_Click();
    void cmdCancel_Click();
    void cmdLoad_Click();
    void cmdSave_Click();

    QLineEdit* tbxFreq = nullptr;
    QVXLatLon* Site = nullptr;
    QLabel* lbRSS00 = nullptr;
    QLabel* lbRSS25 = nullptr;
    QLabel* lbRSS50 = nullptr;
    QTableWidget* MSFlexGrid1 = nullptr;

protected:
    void closeEvent(QCloseEvent* e) override;
    void showEvent(QShowEvent* e) override;
    // Esc does what the "Cancel" button does.
    void keyPressEvent(QKeyEvent* event) override;

private:
    void replaceGrid();
    void SetSelectRow(int row);
    void ShowSums();
    // The calculator's list after its sums: the marks of the 25 % and 50 %
    // sums are the calculator's, so the grid takes them from there.
    void TakeMarks();
    void SaveWidths();
    QString BookFileName(bool write);
    void InputsChanged();
    // The site typed, read whole: empty after a refusal naming the box (an empty site is
    // refused at its first box).
    std::optional<GeoPlace> ReadSite();

    AmNifStationList stations_;
    std::unique_ptr<qvxAMNIF::NIF> calc_;
    bool calcCurrent_ = false;
    bool userCancel_ = false;
    bool doAllCancel_ = false;
    bool running_ = false;
    QString lastBookFile_;
};
