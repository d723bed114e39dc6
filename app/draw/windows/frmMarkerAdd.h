#pragma once
// "Add Markers": one named marker at the map centre, the job site or the
// point last right-clicked, shown in the map's datum, stored in NAD-83.

#include <QDialog>

#include <cstdint>

class QCheckBox;
class QGroupBox;
class QLineEdit;
class QPushButton;
class QRadioButton;
class QVXLatLon;

class frmMarkerAdd : public QDialog {
    Q_OBJECT
public:
    explicit frmMarkerAdd(QWidget* parent = nullptr);
    ~frmMarkerAdd() override;
    static frmMarkerAdd* Instance();

    // placement: "MarkerAtMapCenter", "MarkerAtJobCenter", anything else the
    // clicked point.
    void Form_Load(const QString& placement);
    void Form_Activate();
    // False when nothing was added (a duplicate or no job).
    bool cmdApply_Click();
    void cmdOK_Click();
    void cmdClose_Click();

    QLineEdit* tbxName = nullptr;
    QGroupBox* frameLocation = nullptr;
    QVXLatLon* QVXLatLon1 = nullptr;
    QCheckBox* ckRing = nullptr;
    QCheckBox* ckDot = nullptr;
    QLineEdit* tbxRingRad = nullptr;
    QPushButton* cmdOK = nullptr;
    QPushButton* cmdClose = nullptr;

    std::int32_t MarkerLat = 0, MarkerLon = 0;   // 1/14400 degree, in the map datum

protected:
    void changeEvent(QEvent* event) override;
    void closeEvent(QCloseEvent* event) override;

private:
    bool Nad27() const;
    // The placement point in the map datum, degrees.
    std::pair<double, double> PlacementPoint() const;
    void Trap(const char* procedure);
    QString placement_;
};
