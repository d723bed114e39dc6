#pragma once
// frmRngBear: the range and bearing calculator. Two locations (A, B), the
// bearings A->B and B->A, and the range; of the three fields the user enters
// two and Calculate computes the third. Text colours tell entered (black),
// computed (blue) and stale (red, a later edit) values apart.
//
// Field indices: 0 location A, 1 location B, 2 range and bearing.
// Geodesy by the window's own GeoCalc (47 CFR 73.208(c) flat earth, or great
// circle when "AMMap"/"FlatEarth" is False); the program-wide GeoCalc is never
// switched here.

#include "platform/tools/GeoCalc.h"
#include "platform/tools/GeoPlace.h"

#include <QDialog>
#include <QPointer>

#include <array>
#include <memory>

class QGroupBox;
class QLabel;
class QLineEdit;
class QPushButton;
class QRadioButton;
class QVXLatLon;
class ProfileTool;

class frmRngBear : public QDialog {
    Q_OBJECT
public:
    // Colours as Windows colour values.
    static constexpr int kBlack = 0;
    static constexpr int kBlue = 0xFF0000;
    static constexpr int kRed = 255;

    explicit frmRngBear(QWidget* parent = nullptr);
    ~frmRngBear() override;

    // Start modes.
    void AB();
    void AR();
    void BR();
    void ANoCalc();

    ::Datum Datum() const;
    void setDatum(::Datum datum);
    void ShowProfilerOptions();

    // 2 range and bearing from A and B; 0 B from A; 1 A from B; 3 nothing.
    int WhoCanCalc();
    void updateData();
    void calcData();
    void Clear(int index);

    // Range (km), bearing A->B and bearing B->A of two points (degrees,
    // 0..360), each bearing from its own call.
    void CalcRngBrng(double latA, double lonA, double& range_km, double& bearingAB, double latB, double lonB,
                     double& bearingBA) const;
    void CalcPosn(double lat, double lon, double range_km, double bearing_deg, double& latOut, double& lonOut) const;

    int FieldColour(int field) const { return colours_.at(static_cast<std::size_t>(field)); }
    double WorkingRange() const { return workRange_; }
    float WorkingBearing(int i) const { return workBearing_.at(static_cast<std::size_t>(i)); }
    bool Busy() const { return busy_; }
    bool FlatEarth() const { return !geo_.SphericalEarth(); }

    QGroupBox* fraA = nullptr;
    QGroupBox* fraB = nullptr;
    QVXLatLon* QVXLatLonA = nullptr;
    QVXLatLon* QVXLatLonB = nullptr;
    std::array<QRadioButton*, 3> res{};
    std::array<QRadioButton*, 3> resB{};
    std::array<QLineEdit*, 2> Azimuth{};
    QLineEdit* Range = nullptr;
    QLabel* lblRange = nullptr;
    std::array<QPushButton*, 3> cmdClear{};
    QPushButton* cmdProfile = nullptr;
    QPushButton* cmdCalc = nullptr;
    QPushButton* cmdExit = nullptr;

    void cmdCalc_Click();
    void cmdExit_Click();
    void cmdProfile_Click();

signals:
    void DrawProfileRequest(double startLat, double startLon, double endLat, double endLon);

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;
    void closeEvent(QCloseEvent* event) override;

private:
    void LatChanged(bool locationB);
    void LonChanged(bool locationB);
    void RememberLatitude(bool locationB);
    void Azimuth_Change(int i);
    void Range_Change();
    void changeColor(int field, int colour);
    void BlueToRed();
    void Clr_A();
    void Clr_B();
    void Clr_R();
    void MP_update();
    void Trap(const char* procedure, int step);

    GeoCalc geo_;
    std::unique_ptr<ProfileTool> profile_;
    double workRange_ = -1;
    std::array<float, 2> workBearing_{-1.0f, -1.0f};
    std::array<bool, 3> known_{};
    // The boxes' captions and ranges for the one refusal, the typed boxes
    // read at Calculate, and the range and bearings made read-only while
    // they show a result computed from the two locations.
    void DeclareRangeBoxes();
    bool ReadTyped();
    void ShowRangeEditable();

    QPointer<QLineEdit> lastEntered_;   // the box the user was in last
    std::array<bool, 3> locked_{};
    std::array<int, 4> colours_{};
    bool busy_ = false;
    int resA_ = 0, resBChoice_ = 0;
    double lastLatA_ = 0;
};
