#pragma once
// "Edit Markers": browse the markers of the job database or of the master
// (local) database one at a time; add, edit, delete, and copy the marker on
// show to the other database. Positions are shown in the map's datum and
// stored in NAD-83, in 1/14400 degree.

#include "app/draw/modMarkers.h"

#include <QDialog>

#include <optional>

#include <cstdint>
#include <vector>

class QCheckBox;
class QGroupBox;
class QLabel;
class QLineEdit;
class QPushButton;
class QRadioButton;
class QVXLatLon;

class frmMarkerEdit : public QDialog {
    Q_OBJECT
public:
    explicit frmMarkerEdit(QWidget* parent = nullptr);
    ~frmMarkerEdit() override;
    static frmMarkerEdit* Instance();

    void Form_Load();
    void optJob_Click();
    void optMDB_Click();
    // Moves to the row (0-based; -1 or past the end: no current marker).
    void MoveTo(int row);
    void cmdAdd_Click();
    void cmdEdit_Click();
    void cmdDelete_Click();
    void cmdCopy_Click();
    void cmdClose_Click();
    // The location's display: 0 degrees-minutes-seconds, 1 degrees-minutes,
    // 2 decimal degrees.
    void res_Click(int index);

    QLineEdit* tbxName = nullptr;
    QGroupBox* frameLocation = nullptr;
    QVXLatLon* QVXLatLon1 = nullptr;
    QRadioButton* res[3] = {};   // "DMS", "DM", "D"
    QCheckBox* ckRing = nullptr;
    QCheckBox* ckDot = nullptr;
    QLineEdit* tbxRingRad = nullptr;
    QRadioButton* optJob = nullptr;
    QRadioButton* optMDB = nullptr;
    QLabel* Adodc1 = nullptr;   // the record caption
    QPushButton* nav[4] = {};   // first, previous, next, last
    QPushButton* cmdAdd = nullptr;
    QPushButton* cmdEdit = nullptr;
    QPushButton* cmdDelete = nullptr;
    QPushButton* cmdCopy = nullptr;
    QPushButton* cmdClose = nullptr;

    int Position() const { return pos_; }
    int RowCount() const { return static_cast<int>(rows_.size()); }

protected:
    void closeEvent(QCloseEvent* event) override;

private:
    void opendb();
    void Show();
    void SetButtonState();
    void Cancelfn();
    void EnableFields(bool on);
    QString SourcePath() const;
    bool JobDbExists() const;
    // The fields as a marker in NAD-83.
    // What the boxes hold; nullopt after a box was refused (the user told).
    std::optional<modMarkers::Marker> Collect() const;
    void JobMarkersChanged();
    void Trap(const char* procedure);

    std::vector<modMarkers::MarkerRow> rows_;
    int pos_ = -1;
    int remembered_ = -1;
    bool nad27_ = false;
    bool open_ = false;
    std::int32_t curLat_ = 0, curLon_ = 0;
};
