/*
 * Writes a polygon's summary and lists the towers and the FM and AM stations inside it. The list
 * writers turn the polygon's bounding rectangle into a latitude and longitude box, let SQL use it
 * as a coarse filter, then test each remaining site against the outline itself. Lines gather in
 * memory in a ReportFile and reach the disk only through Commit, the last step, so an exception on
 * the way writes nothing. The databases differ in units and longitude sign, and each reader
 * converts its sites to east-positive degrees before the test.
 */
#include "app/draw/modPolyReports.h"

#include "app/core/FMRowClass.h"
#include "app/core/StoredPower.h"
#include "app/core/Polygon.h"
#include "app/core/modDegreesText.h"
#include "platform/db/Database.h"
#include "platform/db/Statement.h"
#include "platform/tools/GeoPlace.h"
#include "platform/tools/GeoCalc.h"

#include <QFileInfo>
#include <QLocale>
#include "platform/tools/FileTools.h"
#include <QStringList>

#include <cmath>
#include <optional>

namespace polyreports {
namespace {

// Report text is 8-bit with CR LF line ends; the whole text is put in place
// at once, never a part of it.
class ReportFile {
public:
    explicit ReportFile(const QString& path) : path_(path) {}
    void Line(const QString& text = QString())
    {
        text_ += text;
        text_ += QStringLiteral("\r\n");
    }
    void Commit()
    {
        SaveFile f(path_);
        if (!f.open(QIODevice::WriteOnly))
            throw std::runtime_error("Cannot write " + path_.toStdString() + ": " + f.errorString().toStdString());
        // Latin-1 gives one byte per character, and a character outside it is lost. Converting
        // first gives the byte count that the result of the write is checked against.
        const QByteArray bytes = text_.toLatin1();
        if (f.write(bytes) != bytes.size() || !f.commit())
            throw std::runtime_error("Cannot write " + path_.toStdString() + ": " + f.errorString().toStdString());
    }

private:
    QString path_;
    QString text_;
};

QLocale Grouping()
{
    return QLocale(QLocale::English, QLocale::UnitedStates);
}

// "###,##0" and "###,##0.0": grouped with ",", "." for decimals, any locale.
QString Grouped(double v, int decimals)
{
    return Grouping().toString(v, 'f', decimals);
}

// "##0.0###": one to four decimals.
QString PowerText(double kw)
{
    // Four decimals are written and zeros taken off the end, stopping at ".0": 0.25 goes from
    // "0.2500" to "0.25", 5 from "5.0000" to "5.0", and 0.00004 prints as "0.0".
    QString t = QString::number(kw, 'f', 4);
    while (t.endsWith(QLatin1Char('0')) && !t.endsWith(QStringLiteral(".0")))
        t.chop(1);
    return t;
}

// A system's power as the report prints it; one no study can use (negative,
// or a text that is no number) as stored, never as a figure it is not.
QString StoredPowerText(const QVariant& stored)
{
    if (!storedpower::Fault(stored).isEmpty())
        return stored.toString().trimmed();
    return PowerText(storedpower::Figure(stored).value_or(0.0));
}

// "####" / "#########": digits only, none for 0.
QString WholeOrEmpty(qint64 v)
{
    return v == 0 ? QString() : QString::number(v);
}

void RequireFile(const QString& path, const char* what)
{
    if (!QFileInfo(path).isFile())
        throw std::runtime_error(std::string(what) + " not found: " + path.toStdString());
}

}  // namespace

// Turns two opposite corners, north-west and south-east, into a range and bearing from the
// polygon's origin and projects each to the ground. The box is only a frame round the outline, so
// a site found in it still needs InsidePolygon.
SearchBox PolySearchBox(const Polygon& polygon, const GeoCalc& geo)
{
    float north = 0, east = 0, south = 0, west = 0;
    if (!polygon.BoundingRect(north, east, south, west))
        throw NothingToReport("No Polygon Data!");
    SearchBox box;
    double range = 0, bearing = 0;
    // The plane's x counts westward: its west bound is -west km east.
    GeoCalc::OffsetToRangeBearing(north, -west, range, bearing);
    geo.DestinationPoint(polygon.ZeroLat(), polygon.ZeroLon(), box.nwLat, box.nwLon, range, bearing);
    // The sign changes here as well: with x counted westward, an east bound of -5 lies 5 km east
    // of the origin.
    GeoCalc::OffsetToRangeBearing(south, -east, range, bearing);
    geo.DestinationPoint(polygon.ZeroLat(), polygon.ZeroLon(), box.seLat, box.seLon, range, bearing);
    return box;
}

SearchBox PolySearchBox(const Polygon& polygon)
{
    return PolySearchBox(polygon, GeoCalc::Instance());
}

bool InsidePolygon(const Polygon& polygon, double lat_deg, double lon_deg, const GeoCalc& geo)
{
    return polygon.ContainsLatLon(lat_deg, lon_deg, geo);
}

bool InsidePolygon(const Polygon& polygon, double lat_deg, double lon_deg)
{
    return InsidePolygon(polygon, lat_deg, lon_deg, GeoCalc::Instance());
}

QString LatColumn(double lat_deg)
{
    // Drops the sign and the leading zero of the degrees, which a latitude never needs as it stays
    // below 100. The hemisphere must therefore come from the report's heading.
    return modMapping::fDDtoDMS(lat_deg).mid(2);
}

QString LonColumn(double lon_deg)
{
    return modMapping::fDDtoDMS(lon_deg).mid(1);
}

QString CsvField(const QString& text)
{
    static const QString special = QStringLiteral(",\"\r\n");
    bool quote = false;
    for (const QChar c : text)
        quote = quote || special.contains(c);
    if (!quote)
        return text;
    QString t = text;
    // Inner quotes are doubled before the outer pair goes on, or that pair would be doubled too:
    // 5" pipe becomes "5"" pipe".
    t.replace(QLatin1Char('"'), QStringLiteral("\"\""));
    return QLatin1Char('"') + t + QLatin1Char('"');
}

QString LatHemisphere(double lat_deg)
{
    return lat_deg >= 0 ? QStringLiteral("North") : QStringLiteral("South");
}

QString LonHemisphere(double lon_deg)
{
    return lon_deg >= 0 ? QStringLiteral("East") : QStringLiteral("West");
}

void PrintPolySummary(const QString& path, Polygon& polygon)
{
    if (polygon.pointcount() < 1)
        throw NothingToReport("No Polygon Data!");
    const SearchBox box = PolySearchBox(polygon);
    const QString pad(8, QLatin1Char(' '));
    ReportFile out(path);
    out.Line(QStringLiteral("Polygon Summary"));
    out.Line();
    out.Line(QStringLiteral("Total Population  = ") + Grouped(polygon.P1Total(), 0));
    out.Line(QStringLiteral("Polygon Area      = ") + Grouped(polygon.Area(), 1) + QStringLiteral("km^2"));
    // Counts the gaps between stored points: 5 points give 4 segments.
    out.Line(QStringLiteral("Number of line segments = ") + QString::number(polygon.pointcount() - 1));
    out.Line();
    out.Line(QStringLiteral("Boundarys of Polygon:"));
    // These are the bounds of the search box, margin included, so they lie a little outside the
    // outline.
    out.Line(pad + modMapping::fDDtoDMS(box.nwLat) + QStringLiteral(" North"));
    out.Line(pad + modMapping::fDDtoDMS(box.seLat) + QStringLiteral(" South"));
    out.Line(pad + modMapping::fDDtoDMS(box.seLon) + QStringLiteral(" East"));
    out.Line(pad + modMapping::fDDtoDMS(box.nwLon) + QStringLiteral(" West"));
    out.Line();
    out.Commit();
}

// Runs the box query, keeps the rows whose site lies inside, and writes the file after the last
// row is read. The rows are held back because no file may be made when the box has no candidates.
// When there are candidates but none is inside, the file holds the headings alone.
TowerReport PrintASRInPoly(const QString& path, const Polygon& polygon, const QString& structDb, double minHeight_m,
                           double maxHeight_m)
{
    TowerReport result;
    const SearchBox box = PolySearchBox(polygon);
    RequireFile(structDb, "Antenna structure database");
    db::Database d(structDb, db::OpenMode::ReadOnly);
    // BETWEEN finds nothing when its first bound is the larger, so the limits are sorted: 100 and
    // 30 query 30 to 100.
    const double lowHt = std::min(minHeight_m, maxHeight_m), highHt = std::max(minHeight_m, maxHeight_m);
    db::Statement st = d.Prepare(QStringLiteral(
        "SELECT s_ID, Lat, Lon, Height, Site_AMSL, Type FROM Structure "
        "WHERE Lat / 3600.0 BETWEEN ?1 AND ?2 AND Lon / 3600.0 BETWEEN ?3 AND ?4 AND Height BETWEEN ?5 AND ?6"));
    st.BindAll(box.LatLow(), box.LatHigh(), box.LonLow(), box.LonHigh(), lowHt, highHt);
    QStringList rows;
    while (st.Step()) {
        ++result.inBox;
        // Structure is read as seconds of arc: 145800 / 3600 = 40.5 degrees. Longitude is already
        // east positive and keeps its sign.
        const double lat = st.GetDouble(1) / 3600.0, lon = st.GetDouble(2) / 3600.0;
        if (!InsidePolygon(polygon, lat, lon))
            continue;
        const QString height = QString::number(st.GetDouble(3), 'f', 1).rightJustified(8);
        const QString amsl = QString::number(st.GetDouble(4), 'f', 1).rightJustified(8);
        rows << QStringLiteral("  ") + st.GetText(0) + QString(5, QLatin1Char(' ')) + LatColumn(lat) +
                    QString(4, QLatin1Char(' ')) + LonColumn(lon) + height + amsl + QStringLiteral("   ") +
                    st.GetText(5);
        ++result.inside;
    }
    if (result.inBox == 0)
        return result;
    ReportFile out(path);
    out.Line(QStringLiteral("Registered towers within Polygon"));
    out.Line(QStringLiteral("  between ") + QString::number(lowHt) + QStringLiteral("-meters and ") +
             QString::number(highHt) + QStringLiteral("-meters tall."));
    out.Line();
    out.Line(QStringLiteral("Registration  Latitude    Longitude   Height  Site  Structure"));
    // The columns carry no sign, so the hemisphere words are taken once, from the polygon's
    // origin, for the whole table.
    out.Line(QStringLiteral("  Number       ") + LatHemisphere(polygon.ZeroLat()) + QString(8, QLatin1Char(' ')) +
             LonHemisphere(polygon.ZeroLon()) + QStringLiteral("       AGL    AMSL     Type"));
    out.Line(QStringLiteral("============  ========    =========   ======  ======  ====="));
    for (const QString& r : rows)
        out.Line(r);
    out.Commit();
    result.written = true;
    return result;
}

namespace {

// The station databases keep their sites in NAD 27; the report, like the
// station table and the map the polygon is drawn on, gives NAD 83, named in
// its heads, in one form for FM and AM ("N40:30:00", "W090:15:00"). A site
// outside every NADCON grid keeps its NAD 27 figures.
std::pair<double, double> Nad83Site(double lat27, double lon27)
{
    const GeoPlace site = GeoPlace::Nad27(lat27, lon27).ToNad83();
    return {site.Lat(), site.Lon()};
}

QString Joined(const QStringList& fields)
{
    QStringList quoted;
    for (const QString& f : fields)
        quoted << CsvField(f);
    return quoted.join(QLatin1Char(','));
}

// Writes each station as its row is read and counts those kept. The inner join leaves out a
// station whose party_id has no party row.
void FmSection(ReportFile& out, const Polygon& polygon, const SearchBox& box, const QString& fmDb,
               StationsReport& result)
{
    RequireFile(fmDb, "FM database");
    db::Database d(fmDb, db::OpenMode::ReadOnly);
    db::Statement st = d.Prepare(
        QStringLiteral("SELECT fm_data.app_arn, fm_data.file_prefix, fm_data.lat, fm_data.lon, party.party_name, "
                       "fm_data.comm_state, fm_data.fm_dom_status, fm_data.fac_callsign, fm_data.station_channel, "
                       "fm_data.comm_city, ") +
        fmrow::ClassSql(QStringLiteral("fm_data.")) +
        QStringLiteral(" FROM fm_data INNER JOIN party ON fm_data.party_id = party.party_id "
                       "WHERE fm_data.lat / 14400.0 BETWEEN ?1 AND ?2 AND fm_data.lon / 14400.0 BETWEEN ?3 AND ?4"));
    // fm_data keeps its longitudes positive west (the CDBS habit), the box
    // east positive: the box's longitudes are turned round for the query.
    st.BindAll(box.LatLow(), box.LatHigh(), -box.LonHigh(), -box.LonLow());
    result.fmSection = true;
    bool head = false;
    while (st.Step()) {
        // The heading waits for the first row in the box, so without candidates the section adds
        // no text. It does appear when candidates exist but none is inside.
        if (!head) {
            out.Line(QStringLiteral("FM Stations within Polygon."));
            out.Line(QStringLiteral("CallSign,ARN,Latitude (NAD83),Longitude (NAD83),City,St,Channel,Class,Status,"
                                    "Owner"));
            head = true;
        }
        // east positive
        const auto [lat, lon] = Nad83Site(st.GetDouble(2) / 14400.0, -st.GetDouble(3) / 14400.0);
        // The outline test uses the NAD 83 site, while the query compared the stored NAD 27
        // figures with the box. A stored longitude of 1299600 entered the datum shift as -1299600
        // / 14400 = -90.25.
        if (!InsidePolygon(polygon, lat, lon))
            continue;
        // The numbers are places in the select list above, with 10 for the class expression at its
        // end. A column inserted there shifts those after it.
        out.Line(Joined({st.GetText(7).trimmed(), st.GetText(1).trimmed() + QLatin1Char('-') + st.GetText(0).trimmed(),
                         modMapping::LatDMS(lat), modMapping::LonDMS(lon), st.GetText(9), st.GetText(5), st.GetText(8),
                         st.GetText(10), st.GetText(6), st.GetText(4)}));
        ++result.fmInside;
    }
}

// The first row of a one-key query, each column as text; none when empty.
// Keys keep their stored type, so a whole-number key meets its column exactly.
std::optional<QVariantList> FirstRow(db::Database& d, const QString& sql, const QVariant& key)
{
    db::Statement st = d.Prepare(sql);
    st.BindAll(key);
    if (!st.Step())
        return std::nullopt;
    QVariantList row;
    for (int i = 0; i < st.ColumnCount(); ++i)
        row << st.GetValue(i);
    return row;
}

// Follows application_id from each antenna system inside the polygon to its engineering row, and
// that row's facility_id to the facility; without both the station is only counted as skipped.
// Comment, owner and application are optional, and the station is still listed when they are
// missing.
void AmSection(ReportFile& out, const Polygon& polygon, const SearchBox& box, const QString& amDb,
               StationsReport& result)
{
    RequireFile(amDb, "AM database");
    db::Database d(amDb, db::OpenMode::ReadOnly);
    db::Statement st = d.Prepare(QStringLiteral(
        "SELECT ant_mode, application_id, dLat, dLon, hours_operation, am_dom_status, ant_dir_ind, power "
        "FROM am_ant_sys WHERE dLat BETWEEN ?1 AND ?2 AND dLon BETWEEN ?3 AND ?4 "
        "AND UPPER(TRIM(hours_operation)) IN ('U', 'D')"));
    st.BindAll(box.LatLow(), box.LatHigh(), box.LonLow(), box.LonHigh());
    result.amSection = true;
    // Unlike the FM heading, this one is written before any row is read, so it appears even when
    // no station follows.
    out.Line(QStringLiteral("AM Stations within Polygon."));
    out.Line(QStringLiteral("AntMode,Lat (NAD83),Lon (NAD83),HoursOp,DomStat,DirAnt,Power kW,Class,ARN,City,St,Freq,"
                            "Callsign,Country,FacilityID,OwnerName,Comments"));
    while (st.Step()) {
        const auto [lat, lon] = Nad83Site(st.GetDouble(2), st.GetDouble(3));
        if (!InsidePolygon(polygon, lat, lon))
            continue;
        const QVariant appId = st.GetValue(1);
        // 0 station_class, 1 application_id, 2 facility_id
        const auto eng = FirstRow(d, QStringLiteral("SELECT station_class, application_id, facility_id FROM "
                                                    "am_eng_data WHERE application_id = ?1"),
                                  appId);
        // 0 comm_city, 1 comm_state, 2 fac_frequency, 3 fac_callsign, 4 fac_country, 5 facility_id, 6 fac_status
        const auto fac = eng ? FirstRow(d, QStringLiteral("SELECT comm_city, comm_state, fac_frequency, fac_callsign, "
                                                          "fac_country, facility_id, fac_status FROM facility WHERE "
                                                          "facility_id = ?1"),
                                        (*eng)[2])
                             : std::nullopt;
        if (!eng || !fac) {
            ++result.amSkipped;
            continue;
        }
        const auto comment = FirstRow(d, QStringLiteral("SELECT comment FROM amcmnts WHERE application_id = ?1"), appId);
        // Only the first party is printed. With several and no ORDER BY, the database decides
        // which one that is.
        const auto owner = FirstRow(d, QStringLiteral("SELECT DISTINCT party.party_name FROM party INNER JOIN fac_party "
                                                      "ON party.party_id = fac_party.party_id WHERE "
                                                      "fac_party.facility_id = ?1"),
                                    (*fac)[5]);
        // 0 comm_city, 1 comm_state, 2 fac_frequency, 3 fac_callsign, 4 file_prefix, 5 app_arn
        const auto app = FirstRow(d, QStringLiteral("SELECT comm_city, comm_state, fac_frequency, fac_callsign, "
                                                    "file_prefix, app_arn FROM application WHERE application_id = ?1"),
                                  (*eng)[1]);
        QString mode = st.GetText(0);
        // A three-character mode gets a hyphen before its last character, so DAN becomes DA-N;
        // other lengths stay as stored.
        if (mode.size() == 3)
            mode = mode.left(2) + QLatin1Char('-') + mode.right(1);
        const QString hours = st.GetText(4).trimmed().toUpper();
        // City, state, frequency and call sign come from the facility when its status is LICEN or
        // no application row exists, otherwise from the application.
        const bool fromFacility = !app || (*fac)[6].toString().trimmed() == QStringLiteral("LICEN");
        // One set of indexes serves both rows because the two queries select city, state,
        // frequency and call sign in the same order, as columns 0 to 3. Keep them in step.
        const QVariantList& place = fromFacility ? *fac : *app;
        // The query admits only U and D, so anything but U is daytime here. A frequency or
        // facility id of 0 prints as an empty field, and a comment is cut to 255 characters before
        // quoting, which can lengthen it again.
        out.Line(Joined({mode, modMapping::LatDMS(lat), modMapping::LonDMS(lon),
                         hours == QStringLiteral("U") ? QStringLiteral("Unlimited") : QStringLiteral("Daytime"),
                         st.GetText(5).trimmed(), st.GetText(6), StoredPowerText(st.GetValue(7)), (*eng)[0].toString(),
                         app ? (*app)[4].toString() + QLatin1Char('-') + (*app)[5].toString() : QString(),
                         place[0].toString(), place[1].toString(), WholeOrEmpty(std::llround(place[2].toDouble())),
                         place[3].toString(), (*fac)[4].toString(), WholeOrEmpty(std::llround((*fac)[5].toDouble())),
                         owner ? (*owner)[0].toString() : QString(),
                         comment ? (*comment)[0].toString().left(255) : QString()}));
        ++result.amInside;
    }
}

}  // namespace

// The box is computed first, so a polygon without vertices throws before a database is opened.
// Both sections share one ReportFile; an error in the AM section therefore also drops the FM lines
// gathered before it.
StationsReport ExportStationsInPoly(const QString& path, const Polygon& polygon, const QString& fmDb,
                                    const QString& amDb)
{
    StationsReport result;
    const SearchBox box = PolySearchBox(polygon);
    ReportFile out(path);
    if (!fmDb.isEmpty())
        FmSection(out, polygon, box, fmDb, result);
    if (!amDb.isEmpty())
        AmSection(out, polygon, box, amDb, result);
    out.Commit();
    return result;
}

}  // namespace polyreports
