/*
 * Formats decimal degrees as fixed-width text, from which the latitude and longitude forms are cut
 * by character count.
 */
#include "app/core/modDegreesText.h"

#include "platform/tools/GeoCalc.h"

namespace modMapping {

QString fDDtoDMS(double degrees)
{
    int hemisphere = 1, d = 0, m = 0, s = 0;
    GeoCalc::DegreesToDMS(degrees, hemisphere, d, m, s);
    return QStringLiteral("%1%2:%3:%4")
        .arg(hemisphere == 1 ? QLatin1Char('+') : QLatin1Char('-'))
        .arg(d % 1000, 3, 10, QLatin1Char('0'))
        .arg(m, 2, 10, QLatin1Char('0'))
        .arg(s, 2, 10, QLatin1Char('0'));
}

QString LatDMS(double latitude)
{
    const QString t = fDDtoDMS(latitude);
    // "+028:30:00" loses its sign and leading degree digit, giving "N28:30:00"; longitude keeps
    // all three digits.
    return (t.startsWith(QLatin1Char('-')) ? QStringLiteral("S") : QStringLiteral("N")) + t.right(8);
}

QString LonDMS(double longitude)
{
    const QString t = fDDtoDMS(longitude);
    return (t.startsWith(QLatin1Char('-')) ? QStringLiteral("W") : QStringLiteral("E")) + t.right(9);
}

}  // namespace modMapping
