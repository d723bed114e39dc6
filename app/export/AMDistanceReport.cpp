/*
 * Turns one AM contour into a fixed-width text page and saves it. MakeAMReportFile turns away a
 * path that is too short, takes the groundwave graph frequency from the shared modAM state, lets
 * ReportLines build the page in memory and writes the file last. ReportLines itself touches
 * neither the state nor the disk.
 */
#include "app/export/AMDistanceReport.h"

#include "app/am/modAM.h"
#include "platform/tools/FileTools.h"
#include "platform/tools/GeoCalc.h"

#include <QLocale>

namespace amreport {

namespace {

// At least minDec and at most maxDec decimals ("0.0##": 1230 gives
// "1230.0", 1.23 gives "1.23"); grouped with "," when asked. Any locale.
QString Fixed(double v, int minDec, int maxDec, bool grouped = false)
{
    // The locale is named outright so that grouping uses the comma whatever the computer's
    // regional settings.
    const QLocale en(QLocale::English, QLocale::UnitedStates);
    QString t = grouped ? en.toString(v, 'f', maxDec) : QString::number(v, 'f', maxDec);
    // Stops at minDec decimals; the calls here pass 1 or 2, so the loop never eats back to a bare
    // decimal point.
    for (int d = maxDec; d > minDec && t.endsWith(QLatin1Char('0')); --d)
        t.chop(1);
    return t;
}

QString Right(const QString& t, int width)
{
    // With false, text wider than its column is kept whole and pushes the rest of the row to the
    // right.
    return t.rightJustified(width, QLatin1Char(' '), false);
}

}  // namespace

QStringList ReportLines(const AMContourInfo& c, double graphFreq_MHz)
{
    const QString dashes(55, QLatin1Char('-'));
    QStringList out{
        QStringLiteral("Station ID: ") + c.ID.trimmed(),
        QStringLiteral("Station Freq: ") + Fixed(c.Freq, 1, 3) + QStringLiteral(" kHz"),
        QStringLiteral("Calc Freq: ") + Fixed(graphFreq_MHz, 1, 3) + QStringLiteral(" MHz"),
        // A contour record holds its site in NAD 83, as the map it is drawn on; the station's own
        // tables give it in NAD 27, some seconds away, so the datum is said.
        QStringLiteral("Latitude (NAD 83): ") + QString::fromStdString(GeoCalc::DegreesToDMS(c.Site.Lat())),
        QStringLiteral("Longitude (NAD 83): ") + QString::fromStdString(GeoCalc::DegreesToDMS(c.Site.Lon())),
        QString(),
        QStringLiteral("Comments: ") + c.Descript,
        QString(),
        QStringLiteral("RMS = ") + Fixed(c.RMS, 2, 2, true),
        QString(),
        QStringLiteral("Distance to the ") + Fixed(c.mVm, 1, 3) + QStringLiteral(" mV/m Contour"),
        dashes,
        QStringLiteral("Azimuth  Inverse  Distance | Azimuth  Inverse  Distance"),
        QStringLiteral("         Distance   to     |          Distance   to "),
        QStringLiteral("          Field   Contour  |           Field   Contour"),
        QStringLiteral(" (deg)   (mV/m)    (km)    |  (deg)   (mV/m)    (km)"),
        QStringLiteral("------- --------- -------- | ------- --------- --------"),
    };
    // Pattern has an entry for each 5 degrees, Dist_to_Cont one for each degree: i = 35 with
    // offset 180 is azimuth 355, read from Pattern[71] and Dist_to_Cont[355]. The widths 6 + 11 +
    // 9 make 26, so two halves and " | " fill the 55 dashes.
    const auto half = [&c](int i, int offset) {
        const int az = 5 * i + offset;
        return Right(QString::number(az, 'f', 1), 6) + Right(Fixed(c.Pattern[i + offset / 5], 2, 2, true), 11) +
               Right(Fixed(c.Dist_to_Cont[az], 2, 2, true), 9);
    };
    for (int i = 0; i < 36; ++i)
        out << half(i, 0) + QStringLiteral(" | ") + half(i, 180);
    out << dashes;
    return out;
}

bool MakeAMReportFile(const AMContourInfo& contour, const QString& path)
{
    if (path.trimmed().size() <= 4)
        return false;
    // Freq is in kHz and the graph frequency in MHz: 1230 goes in as 1.23.
    const double graph = modAM::State().gAMGWave.GraphFreq(contour.Freq / 1000.0);
    QByteArray bytes;
    for (const QString& l : ReportLines(contour, graph))
        bytes += l.toLatin1() + "\r\n";
    FileTools::WriteFileAtomic(path, bytes);
    return true;
}

}  // namespace amreport
