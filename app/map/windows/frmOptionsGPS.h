#pragma once
// "GPS Tracking:": polls the GPS receiver, shows its fix and a three-colour
// fix light, recentres the map on the fix (or draws the moving target over
// the current view), writes the tracking run's log and stores fixes as
// markers. The receiver stays running after the window closes until
// "Shut Down" is pressed.

#include "app/core/modGlobals.h"

#include <QDialog>
#include <QString>

#include <cstdint>
#include <functional>

class QFrame;
class QLabel;
class QLineEdit;
class QPushButton;
class QRadioButton;
class QTimer;
class QVXLatLon;
struct GpsSettings;

// The receiver's own settings dialog (source, gpsd host and port, serial
// device and rate); true when the user accepted.
bool EditGpsSettings(GpsSettings& s, QWidget* parent);


// The GPS target's colour sample: the target symbol pointing right.
class GpsTargetSample : public QWidget {
    Q_OBJECT
public:
    explicit GpsTargetSample(QWidget* parent = nullptr);
    std::int32_t color = 0xFFFFFF;   // 0x00BBGGRR
    std::int32_t backColor = 0;
    std::function<void()> onClick;

protected:
    void paintEvent(QPaintEvent* event) override;
    void mousePressEvent(QMouseEvent* event) override;
};

class frmOptionsGPS : public QDialog {
    Q_OBJECT
public:
    explicit frmOptionsGPS(QWidget* parent = nullptr);
    ~frmOptionsGPS() override;

    // The loaded window (nullptr when none).
    static frmOptionsGPS* Instance();

    void Form_Load();
    void Timer1_Timer();
    // The rate box read as the user leaves it or presses Enter: a rate of
    // 5 s to an hour sets the poll; anything else is refused by name and the
    // box is given back the rate in force.
    void tbxRate_Change();
    void optGPS_Click(int index);
    void cmdSync_Click();
    void cmdGPS_Click();
    void cmdMARK_Click();
    void cmdLoadFile_Click();
    void Map1_Click();
    void cmdOK_Click();

    QVXLatLon* GPSLatLon = nullptr;
    QLabel* lbAzimuth = nullptr;
    QLabel* lbSpeed = nullptr;
    QLabel* lbHDOP = nullptr;
    QLabel* Label2 = nullptr;
    QLabel* Label3 = nullptr;
    QFrame* shGPSValid = nullptr;
    QPushButton* cmdSync = nullptr;
    QPushButton* cmdGPS = nullptr;
    QPushButton* cmdMARK = nullptr;
    QRadioButton* optGPS0 = nullptr;
    QRadioButton* optGPS1 = nullptr;
    GpsTargetSample* Map1 = nullptr;
    QLineEdit* tbxRate = nullptr;
    QTimer* Timer1 = nullptr;
    QPushButton* cmdLoadFile = nullptr;
    QPushButton* cmdOK = nullptr;
    // What went wrong with the receiver or the log ("" while all is well).
    QLabel* lbStatus = nullptr;

    std::int32_t LightColour() const { return lightColour_; }

protected:
    // Any close stops the poll; only "Shut Down" stops the receiver.
    void closeEvent(QCloseEvent* event) override;

private:
    void Trap(const char* procedure);
    void SetLight(std::int32_t colour);
    std::int32_t lightColour_ = 255;
    QString rate_ = QStringLiteral("5");   // the text of the rate in force
    bool readingRate_ = false;
};
