// The latitude/longitude entry of the new-job wizard: two boxes that take
// decimal degrees or degrees:minutes:seconds (a leading N/S/E/W or sign gives
// the hemisphere) and show the point at one of three resolutions: 0 degrees,
// minutes and seconds, 1 degrees and decimal minutes, 2 decimal degrees.
// Degrees are east and north positive.
#pragma once

#include <QWidget>

#include <optional>

class QLineEdit;

class LatLonEdit : public QWidget {
    Q_OBJECT
public:
    explicit LatLonEdit(QWidget* parent = nullptr);

    double LatDDeg() const { return lat_; }
    double LonDDeg() const { return lon_; }
    // Setting from code shows the value and raises the change signals, as a
    // user's entry does.
    void setLatDDeg(double lat);
    void setLonDDeg(double lon);
    int Resolution() const { return resolution_; }
    void setResolution(int resolution);
    void setLocked(bool locked);

    // A typed coordinate in degrees, or nothing when the text is none.
    static std::optional<double> Parse(const QString& text, bool latitude);
    static QString Format(double degrees, bool latitude, int resolution);

    QLineEdit* txtLat = nullptr;
    QLineEdit* txtLon = nullptr;

signals:
    void LatChange();
    void LonChange();
    void DblClick();

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    void show_();
    double lat_ = 0, lon_ = 0;
    int resolution_ = 0;
};
