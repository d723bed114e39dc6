// Named controls of the contour AutoScan windows: the object name is the
// control's name, which tests and the window's own handlers look up; and the
// site their lat/lon entry shows in the map's datum.
#pragma once

#include "platform/tools/GeoPlace.h"
#include "components/tools/latlon/QVXLatLon.h"

#include <QListWidget>
#include <QPushButton>
#include <QString>

namespace autoscan {

inline QListWidget* List(QWidget* parent, const char* name)
{
    auto* l = new QListWidget(parent);
    l->setObjectName(QString::fromLatin1(name));
    return l;
}

inline QPushButton* Button(QWidget* parent, const char* name, const char* caption)
{
    auto* b = new QPushButton(QString::fromLatin1(caption), parent);
    b->setObjectName(QString::fromLatin1(name));
    return b;
}

// A NAD 83 site shown in the map's datum (NAD 27 when nad27), the entry told which it shows.
inline void ShowSite(QVXLatLon& entry, double lat83, double lon83, bool nad27)
{
    entry.setDatum(nad27 ? Datum::NAD27 : Datum::NAD83);
    entry.setPlace(GeoPlace::Nad83(lat83, lon83));
}

// The NAD 83 site the entry holds, whichever datum it shows.
inline void SiteNad83(const QVXLatLon& entry, double& lat83, double& lon83)
{
    const GeoPlace site = entry.Place().value_or(GeoPlace(QVXLatLon::NoPosition, QVXLatLon::NoPosition, Datum::NAD83)).ToNad83();
    lat83 = site.Lat();
    lon83 = site.Lon();
}

}  // namespace autoscan
