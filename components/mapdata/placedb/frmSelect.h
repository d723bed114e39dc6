// frmSelect: "Select Cities for Display:", the user city database builder's
// window. The places of the map view are listed by name; the user moves the
// ones wanted to the lower list and saves them with OK as a user city
// database, which the map can then use as its city file.
#pragma once

#include "components/mapdata/placedb/modMain.h"

#include <QDialog>

#include <functional>

class QLabel;
class QListWidget;
class QPushButton;

namespace placedb {

class frmSelect : public QDialog {
    Q_OBJECT
public:
    explicit frmSelect(QWidget* owner = nullptr);
    ~frmSelect() override;

    // Refills both lists from the places read and the places chosen.
    void UpdateWindowList();
    // The save dialog: the chosen file, empty when cancelled. The program's
    // dialog by default; tests put their own answer here.
    std::function<QString(QWidget* parent, const QString& startFolder)> saveDialog;
    QString GetSaveToMDBDialog();

    void cmdAdd_Click();
    void cmdRemove_Click();
    void cmdOK_Click();
    void cmdCancel_Click();
    void lstCities_GotFocus();
    void lstSelected_GotFocus();

    QLabel* lbTop = nullptr;
    QListWidget* lstCities = nullptr;
    QPushButton* cmdAdd = nullptr;
    QPushButton* cmdRemove = nullptr;
    QLabel* lbMiddle = nullptr;
    QListWidget* lstSelected = nullptr;
    QPushButton* cmdOK = nullptr;
    QPushButton* cmdCancel = nullptr;

    QString SavePath;

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;
    void resizeEvent(QResizeEvent* e) override;
    void closeEvent(QCloseEvent* e) override;

private:
    // An empty city list says why in one greyed line.
    void SayIfNoCities();
    void Apply();
    void SavePosition() const;
};

// The component's door: the view's bounds, then Show reads the places and
// shows the window (modeless by default).
class clsControl {
public:
    clsControl();  // resets the choice of the last window

    double nLat() const { return nLat_; }
    double sLat() const { return sLat_; }
    double eLon() const { return eLon_; }
    double wLon() const { return wLon_; }
    void SetnLat(double v) { Set(nLat_, v); }
    void SetsLat(double v) { Set(sLat_, v); }
    void SeteLon(double v) { Set(eLon_, v); }
    void SetwLon(double v) { Set(wLon_, v); }

    // The places database to read (Places.mdb of the resource folder unless
    // another is named).
    static void SetPlacesDatabasePath(const QString& path);
    static QString PlacesDatabasePath();

    // Reads the places of the bounds and shows the window: modal when
    // `modal`, else returns at once. Failures are told through the error
    // callback below and leave the lists empty.
    void Show(bool modal = false);

    // The open window, if any.
    static frmSelect* Window();
    // Told of a failure (what and where); the default writes to the log.
    static void SetErrorReporter(std::function<void(const QString& where, const QString& what)> report);

private:
    void Set(double& bound, double v)
    {
        if (v != bound)
            boundsChanged_ = true;
        bound = v;
    }
    double nLat_ = 0, eLon_ = 0, sLat_ = 0, wLon_ = 0;
    bool boundsChanged_ = true;
};

// The module state the window works from (shared by every clsControl).
struct PlaceDbState {
    QString PlacesDatabasePath;
    std::vector<Place_Type> MainPlaces;
    std::vector<Place_Type> AvailablePlaces;
    std::vector<Place_Type> ChosenPlaces;
    QString ReadProblem;   // why the places could not be read, empty when they were
    bool WindowLoaded = false;
};
PlaceDbState& State();

}  // namespace placedb
