/*
 * Turns the NIF stations and sums into spreadsheet text and writes the summary sheet. Numbers go
 * through NIFNumber and the three sums through NIFSumForm, while names and comments are quoted
 * where needed, so that NIFSheetLine yields one comma-separated record under the columns of
 * NIFSheetHeader. WriteNIFSummarySheet builds the whole text in memory before it writes and
 * commits it. NIFSaveAsPaths stands apart and only derives two file names from one.
 */
#include "app/studies/NIFSheets.h"

#include "platform/tools/FileTools.h"

#include <algorithm>
#include <cmath>
#include <stdexcept>

namespace {

// A text cell: commas removed from comments by the caller; any other text
// holding a separator or a quote is quoted so that the columns stay in place.
QString Text(const QString& t)
{
    if (!t.contains(QLatin1Char(',')) && !t.contains(QLatin1Char('"')) && !t.contains(QLatin1Char('\n')) &&
        !t.contains(QLatin1Char('\r')))
        return t;
    QString q = t;
    // Inner quotes are doubled before the outer pair is added; the other way round, the enclosing
    // quotes would be doubled too.
    q.replace(QLatin1Char('"'), QStringLiteral("\"\""));
    return QLatin1Char('"') + q + QLatin1Char('"');
}

QString Bool(bool b) { return b ? QStringLiteral("True") : QStringLiteral("False"); }

}  // namespace

QString NIFSumForm(double v)
{
    QString s = QString::number(v, 'f', 4);
    // The fixed four decimals guarantee a point, which stops the loop: 100 becomes "100.0000" and
    // then "100.", never "1".
    while (s.endsWith(QLatin1Char('0')))
        s.chop(1);
    // A tiny negative such as -0.00001 rounds to "-0.0000" and would otherwise keep its sign.
    if (s == QLatin1String("-0."))
        s = QStringLiteral("0.");
    return s + QStringLiteral("mV/m");
}

QString NIFNumber(double v, int digits)
{
    if (std::isnan(v))
        return QString();  // no value: an empty cell, never a number
    if (v == 0 || !std::isfinite(v))
        return v == 0 ? QStringLiteral("0") : QString::number(v);
    // The power of ten of the leading digit decides how many decimals give the wanted significant
    // digits: 0.05 with 7 digits has mag -2, hence 8 decimals, "0.05000000", trimmed to "0.05".
    // Zero and infinities must be gone by here, as their logarithm is not finite.
    const int mag = static_cast<int>(std::floor(std::log10(std::abs(v))));
    const int decimals = std::clamp(digits - 1 - mag, 0, 340);
    QString s = QString::number(v, 'f', decimals);
    // Zeros are dropped only behind a point. 12000000 with 7 digits is printed without decimals,
    // and its zeros are part of the value.
    if (s.contains(QLatin1Char('.'))) {
        while (s.endsWith(QLatin1Char('0')))
            s.chop(1);
        if (s.endsWith(QLatin1Char('.')))
            s.chop(1);
    }
    return s;
}

QString NIFSheetHeader()
{
    // The 25 fields, the empty first one included, stand in the same order as the list in
    // NIFSheetLine; a column added or moved here must be changed there too.
    return QStringLiteral(",Callsign,Distance,Azimuth,Slant Dist,Class,Status,Country,Elev 1,Elev 2,Elev peak,"
                          "Field H Plane,Field 1km,Field 10%,Freq kHz,Mid Point Lat,Geo MP Lat,SkyWave Mult,Include,"
                          "RSS25 Include,RSS50 Include,Facility ID,Antenna ID,Application ID,FCC Staff Comments");
}

QString NIFSheetLine(const AmNifStation_Type& s)
{
    QString comments = s.Comments;
    // Commas are dropped rather than quoted, but Text still quotes a comment that holds a quote or
    // a line break.
    comments.remove(QLatin1Char(','));
    const QStringList f = {QString(),
                           Text(s.Call),
                           NIFNumber(s.Dist),
                           NIFNumber(s.Azimuth),
                           NIFNumber(s.SlantDist, 7),
                           Text(s.Class),
                           Text(s.Status),
                           Text(s.Country),
                           NIFNumber(s.El1),
                           NIFNumber(s.El2),
                           NIFNumber(s.Elpk),
                           NIFNumber(s.FieldHoriz),
                           NIFNumber(s.Field1),
                           NIFNumber(s.Field10),
                           QString::number(s.Freq_kHz),
                           NIFNumber(s.MidPtLat),
                           NIFNumber(s.GeoMPL),
                           NIFNumber(s.SkyWaveMult),
                           Bool(s.Include),
                           QString::number(s.RSS25_Inc),
                           QString::number(s.RSS50_Inc),
                           QString::number(s.Fac_ID),
                           QString::number(s.Ant_ID),
                           QString::number(s.App_ID),
                           Text(comments)};
    return f.join(QLatin1Char(','));
}

void WriteNIFSummarySheet(const QString& path, double lat, double lon, double freq, const NIFSums& sums,
                          const AmNifStationList& stations)
{
    // An empty list or a blank path returns without an error, so a normal return does not prove
    // that a file exists.
    if (stations.empty() || path.trimmed().isEmpty())
        return;
    SaveFile f(path);
    if (!f.open(QIODevice::WriteOnly))
        throw std::runtime_error("cannot create " + path.toStdString());
    QString text;
    const QString eol = QStringLiteral("\r\n");
    text += QStringLiteral("Lat = ") + NIFNumber(lat) + eol;
    text += QStringLiteral("Lon = ") + NIFNumber(lon) + eol;
    text += QStringLiteral("Freq = ") + NIFNumber(freq) + eol;
    text += QStringLiteral("RSS50 = ") + NIFSumForm(sums.rss50) + eol;
    text += QStringLiteral("RSS25 = ") + NIFSumForm(sums.rss25) + eol;
    text += QStringLiteral("RSS00 = ") + NIFSumForm(sums.rss0) + eol;
    text += NIFSheetHeader() + eol;
    for (const AmNifStation_Type& s : stations)
        text += NIFSheetLine(s) + eol;
    // Characters outside Latin-1 do not survive this conversion.
    f.write(text.toLatin1());
    if (!f.commit())
        throw std::runtime_error("cannot write " + path.toStdString());
}

NIFSavePaths NIFSaveAsPaths(const QString& chosen)
{
    const QString csv = QStringLiteral(".csv");
    // The ending is matched in any case and the sheet keeps the name as typed: "A.CSV" gives
    // "A.AM_NIF" and "A.CSV". The length test keeps a bare ".csv", which has no stem, out of this
    // branch.
    if (chosen.endsWith(csv, Qt::CaseInsensitive) && chosen.size() > csv.size())
        return {chosen.left(chosen.size() - csv.size()) + QStringLiteral(".AM_NIF"), chosen};
    return {chosen, chosen + csv};
}
