// QVXLatLon: the latitude/longitude entry of the contour AutoScan windows,
// two boxes of signed decimal degrees. LatChange and LonChange come only from
// the user's edits, never from the window's own writes.
#pragma once

#include <QLineEdit>
#include <QWidget>

class LatLonEntry : public QWidget {
    Q_OBJECT
public:
    explicit LatLonEntry(QWidget* parent = nullptr);
    double LatDDeg() const;
    double LonDDeg() const;
    void setLatDDeg(double v);
    void setLonDDeg(double v);
    // A NAD 83 site shown in the map's datum (NAD 27 when nad27), and the
    // NAD 83 site the boxes hold, whichever datum they show.
    void ShowSite(double lat83, double lon83, bool nad27);
    void SiteNad83(bool nad27, double& lat83, double& lon83) const;
    // Display resolution 0..2: 4, 5 or 6 decimals.
    int Resolution() const { return resolution_; }
    void setResolution(int r);

    QLineEdit* tbxLat = nullptr;
    QLineEdit* tbxLon = nullptr;

signals:
    void LatChange();
    void LonChange();
    void DblClick();

protected:
    void mouseDoubleClickEvent(QMouseEvent* event) override;

private:
    void show(QLineEdit* box, double v);
    double lat_ = 0, lon_ = 0;
    int resolution_ = 2;
};
