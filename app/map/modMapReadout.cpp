/*
 * Turns figures the caller already holds into the texts the map window shows, and keeps no state
 * between calls. The formatters hand their value to FormatNumber with a fixed pattern, and the two
 * coordinate texts share DmsText. MeasureRelease builds the measure message and picks the kind of
 * box, leaving the display to its caller.
 */
#include "app/map/modMapReadout.h"

#include "app/map/modMapScale.h"
#include "platform/tools/GeoCalc.h"

using mapscale::FormatNumber;

namespace mapreadout {

QString RangeText(double km) { return FormatNumber(km, QStringLiteral("##0.0#")); }
QString BearingText(double deg) { return FormatNumber(deg, QStringLiteral("##0")); }

namespace {
QString DmsText(double deg, const QString& degPattern, QChar positive, QChar negative)
{
    int hemisphere = 0, d = 0, m = 0, s = 0;
    // A nonzero hemisphere picks the positive letter, N or E.
    GeoCalc::DegreesToDMS(deg, hemisphere, d, m, s);
    return FormatNumber(d, degPattern) + ':' + FormatNumber(m, QStringLiteral("00")) + ':' +
           FormatNumber(s, QStringLiteral("00")) + ' ' + (hemisphere ? positive : negative);
}
}  // namespace

QString LatitudeText(double lat) { return DmsText(lat, QStringLiteral("00"), 'N', 'S'); }
QString LongitudeText(double lon) { return DmsText(lon, QStringLiteral("#00"), 'E', 'W'); }

QString TerrainText(float metres)
{
    // The markers are tested before formatting, or they would show as heights such as "-9999.0
    // meters AMSL".
    if (metres == kNoData)
        return QStringLiteral("Unknown");
    if (metres == kUnpacking)
        return QStringLiteral("Unpacking Data");
    return FormatNumber(metres, QStringLiteral("###0.0 meters AMSL "));
}

QString MiddleHATText(float metres)
{
    if (metres == kNoData)
        return QStringLiteral("Unknown");
    if (metres == kUnpacking)
        return QStringLiteral("Unpacking Data");
    return FormatNumber(metres, QStringLiteral("###0.0 meters HAT"));
}

QString PressHATText(float metres)
{
    return metres > kNoData ? QStringLiteral("HAT = ") + FormatNumber(metres, QStringLiteral("#,###.#")) + 'm'
                            : QStringLiteral("HAT ERROR");
}

MeasureResult MeasureRelease(double range_km, double bearing_deg, bool dragged, bool busy, bool greatCircle)
{
    MeasureResult r;
    if (range_km <= kMeasureMinKm)
        return r;
    // Rounded once, so the number and its plural agree: 1.4 gives "1 Degree", 0.5 gives "0
    // Degrees".
    const double bearing = mapscale::RoundHalfEven(bearing_deg);
    // 16.09344 km gives 10 miles, shown as "16.09km (10.0miles)".
    const double miles = range_km / kKmPerMile;
    r.message = FormatNumber(range_km, QStringLiteral("###.0#")) + QStringLiteral("km (") +
                FormatNumber(miles, QStringLiteral("###.0#")) + QStringLiteral("miles)\r\n@ ") +
                QString::number(bearing, 'f', 0) + QStringLiteral(" Degree") + (bearing == 1 ? "" : "s");
    // The test is strict, so exactly 475 km still takes the profile branch and gets no accuracy
    // note.
    if (range_km > kFlatEarthLimitKm) {
        if (!greatCircle)
            r.message += QStringLiteral("\r\n\r\nAccuracy of this data is questionable beyond 475km.\r\nSee 73.208(c).");
        r.box = dragged ? MeasureBox::Ok : MeasureBox::None;
    } else if (range_km >= kProfileMinKm || busy) {
        if (dragged) {
            r.message += QStringLiteral("\r\n Show profile? ");
            r.box = MeasureBox::YesNoProfile;
        } else {
            r.box = MeasureBox::OkCancel;
        }
    } else {
        r.box = MeasureBox::Ok;
    }
    return r;
}

}  // namespace mapreadout
