/*
 * Keeps latitude and longitude as numbers beside the two text boxes that show them. Typing updates
 * a number and signals the change only when the text parses, while the setters store the number
 * first and then redraw the box. Readers get the stored numbers, so rounding for display does not
 * reach them. Datum conversion happens only on the way in through ShowSite and out through
 * SiteNad83.
 */
#include "app/autoscan/LatLonEntry.h"

#include "platform/tools/DatumShift.h"

#include <QFormLayout>
#include <QLabel>
#include <QMouseEvent>

LatLonEntry::LatLonEntry(QWidget* parent) : QWidget(parent)
{
    setObjectName(QStringLiteral("QVXLatLon1"));
    auto* form = new QFormLayout(this);
    form->setContentsMargins(0, 0, 0, 0);
    tbxLat = new QLineEdit(this);
    tbxLat->setObjectName(QStringLiteral("tbxLat"));
    tbxLon = new QLineEdit(this);
    tbxLon->setObjectName(QStringLiteral("tbxLon"));
    form->addRow(QStringLiteral("Lat:"), tbxLat);
    form->addRow(QStringLiteral("Lon:"), tbxLon);
    // textEdited does not fire for setText, so the setters cannot set off LatChange. Text that
    // does not parse, such as a lone minus sign, leaves the last good value in force.
    connect(tbxLat, &QLineEdit::textEdited, this, [this](const QString& t) {
        bool ok = false;
        const double v = t.trimmed().toDouble(&ok);
        if (ok) {
            lat_ = v;
            emit LatChange();
        }
    });
    connect(tbxLon, &QLineEdit::textEdited, this, [this](const QString& t) {
        bool ok = false;
        const double v = t.trimmed().toDouble(&ok);
        if (ok) {
            lon_ = v;
            emit LonChange();
        }
    });
}

double LatLonEntry::LatDDeg() const { return lat_; }
double LatLonEntry::LonDDeg() const { return lon_; }

// At resolution 1 there are five decimals, so 39.123456 shows as 39.12346.
void LatLonEntry::show(QLineEdit* box, double v) { box->setText(QString::number(v, 'f', 4 + resolution_)); }

void LatLonEntry::setLatDDeg(double v)
{
    lat_ = v;
    show(tbxLat, v);
}

void LatLonEntry::setLonDDeg(double v)
{
    lon_ = v;
    show(tbxLon, v);
}

void LatLonEntry::setResolution(int r)
{
    // A value out of range falls back to 0, not to the nearest limit: 3 gives four decimals.
    // Redrawing from the stored numbers brings digits back when the resolution is raised.
    resolution_ = r < 0 || r > 2 ? 0 : r;
    show(tbxLat, lat_);
    show(tbxLon, lon_);
}

void LatLonEntry::mouseDoubleClickEvent(QMouseEvent* event)
{
    emit DblClick();
    QWidget::mouseDoubleClickEvent(event);
}

void LatLonEntry::ShowSite(double lat83, double lon83, bool nad27)
{
    double lat = lat83, lon = lon83;
    // The datum calls take longitude before latitude, the reverse of this class's own order.
    if (nad27)
        DatumShift::Instance().Nad83ToNad27(lon83, lat83, lon, lat);
    setLatDDeg(lat);
    setLonDDeg(lon);
}

void LatLonEntry::SiteNad83(bool nad27, double& lat83, double& lon83) const
{
    lat83 = LatDDeg();
    lon83 = LonDDeg();
    if (nad27)
        DatumShift::Instance().Nad27ToNad83(LonDDeg(), LatDDeg(), lon83, lat83);
}
