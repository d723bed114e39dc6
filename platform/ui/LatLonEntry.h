#pragma once
// LatLonEntry: the program's one latitude/longitude entry, two boxes that
// show a point and take what the user types.
//
// Values are decimal degrees, north and east positive. The boxes show the
// hemisphere as a letter and the value at one of three resolutions:
//   0 degrees, minutes and seconds   "N40:30:00.0"   "W097:15:30.5"
//   1 degrees and decimal minutes    "N40:30.0000"   "W097:15.5083"
//   2 decimal degrees                "N40.500000"    "W097.258472"
// The user may type any of these forms, with ":" or blanks between the parts
// and either a hemisphere letter or a sign in front ("-97 15 30" is west).
//
// LatChange and LonChange come only from the user's typing of a readable
// value, never from the program setting a value; DblClick from a double-click
// on either box or the entry itself (windows step the resolution on it).

#include <QWidget>

#include <optional>

class QLineEdit;

class LatLonEntry : public QWidget {
    Q_OBJECT
public:
    explicit LatLonEntry(QWidget* parent = nullptr);

    double LatDDeg() const { return lat_; }
    double LonDDeg() const { return lon_; }
    void setLatDDeg(double lat);
    void setLonDDeg(double lon);

    // 0, 1 or 2 as above; any other value shows as 0.
    int Resolution() const { return resolution_; }
    void setResolution(int resolution);

    // Locked: the user cannot edit; values the program sets still show.
    bool Locked() const { return locked_; }
    void setLocked(bool locked);

    // A typed coordinate in degrees; nothing when the text is not one or is
    // beyond 90 (latitude) or 180 (longitude) degrees.
    static std::optional<double> Parse(const QString& text, bool latitude);
    static QString Format(double degrees, bool latitude, int resolution);

    QLineEdit* tbxLat = nullptr;
    QLineEdit* tbxLon = nullptr;

signals:
    void LatChange();
    void LonChange();
    void DblClick();

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;
    void mouseDoubleClickEvent(QMouseEvent* event) override;

private:
    void showValues();
    double lat_ = 0, lon_ = 0;
    int resolution_ = 0;
    bool locked_ = false;
};
