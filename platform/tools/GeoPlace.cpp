/*
 * Converts places between NAD 27 and NAD 83 through the DatumShift grids; outside them In gives an
 * empty result, which InOrAsIs turns into the unchanged figures labelled with the requested datum.
 */
#include "platform/tools/GeoPlace.h"

#include "platform/tools/DatumShift.h"

std::optional<GeoPlace> GeoPlace::In(Datum datum) const { return In(datum, DatumShift::Instance()); }

std::optional<GeoPlace> GeoPlace::In(Datum datum, const DatumShift& shift) const
{
    if (datum == datum_)
        return *this;
    double lon = lon_, lat = lat_;
    // With two datums and the equal case returned above, the source alone fixes the direction. The
    // shift takes longitude before latitude.
    const bool inGrid = datum_ == Datum::NAD27 ? shift.Nad27ToNad83(lon_, lat_, lon, lat)
                                               : shift.Nad83ToNad27(lon_, lat_, lon, lat);
    if (!inGrid)
        return std::nullopt;
    return GeoPlace(lat, lon, datum);
}

GeoPlace GeoPlace::InOrAsIs(Datum datum) const
{
    if (const std::optional<GeoPlace> p = In(datum))
        return *p;
    return GeoPlace(lat_, lon_, datum);
}

Datum DatumNamed(const QString& text)
{
    return text == QLatin1String("NAD-27") ? Datum::NAD27 : Datum::NAD83;
}

QString DatumText(Datum datum)
{
    return datum == Datum::NAD27 ? QStringLiteral("NAD-27") : QStringLiteral("NAD-83");
}
