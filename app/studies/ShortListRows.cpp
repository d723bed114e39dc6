/*
 * Builds the text rows of the shorts list from the job database, measuring each station from the
 * map centre. GetShortEntry picks the AM or FM builder by program mode; each opens the database
 * read-only, looks the station up by key and formats its columns with the small helpers here. The
 * cells of a row follow the order of ShortListCaptions. A missing record gives an empty list, and
 * an exception is reported through Trap and then also gives an empty list, so callers need to test
 * only for emptiness.
 */
#include "app/studies/ShortListRows.h"

#include "app/core/FMRowClass.h"
#include "app/core/StoredPower.h"
#include "app/contours/StationRecord.h"
#include "app/contours/StationRule.h"
#include "app/core/modErrorTrap.h"
#include "app/core/modGlobals.h"
#include "app/core/modLookupTables.h"
#include "platform/db/Database.h"
#include "platform/db/Statement.h"
#include "platform/tools/GeoCalc.h"

#include <QFileInfo>

#include <cmath>
#include <initializer_list>
#include <optional>
#include <exception>

namespace {

// Call it only from inside a catch block: std::current_exception holds the error only while that
// error is being handled.
void Trap(const char* where)
{
    bool ask = true;
    modErrorTrap::ErrTrap(std::string("|frmShortList|:") + where + ":", ask, std::current_exception());
}

// Asked before opening, so that a job without a database gives an empty result instead of a
// trapped error.
bool HaveDb(const ShortRowContext& c)
{
    return !c.jobDb.isEmpty() && QFileInfo(c.jobDb).isFile();
}

// A database value in its plain text form; NULL as "".
QString Plain(const db::Statement& st, const char* column)
{
    const int col = st.ColumnIndex(QString::fromLatin1(column));
    if (st.IsNull(col))
        return QString();
    const QVariant v = st.GetValue(col);
    // Fifteen significant digits hide binary noise, so a stored 0.1 reads "0.1"; other types use
    // their own text form.
    if (v.typeId() == QMetaType::Double) {
        const double d = v.toDouble();
        return QString::number(d, 'g', 15);
    }
    return v.toString();
}

// The power cell of a station: the largest usable figure of its columns (a
// missing one never wins), formatted; a power no study can use is shown as
// stored, never as a number it is not (a text as 0, a negative as a figure).
QString PowerCell(const db::Statement& st, std::initializer_list<const char*> columns,
                  QString (*format)(double))
{
    // Stays unset until a column yields a figure, so that a stored 0 can be told from no power at
    // all.
    std::optional<double> best;
    for (const char* col : columns) {
        const QVariant v = st.GetValue(st.ColumnIndex(QString::fromLatin1(col)));
        // One faulty column decides the cell, even when an earlier column gave a good figure: 3
        // followed by -1 shows "-1".
        if (!storedpower::Fault(v).isEmpty())
            return Plain(st, col).trimmed();
        const auto kw = storedpower::Figure(v);
        if (kw && (!best || *kw > *best))
            best = kw;
    }
    // With columns NULL, 1.5 and 3 the largest, 3, is formatted; with no figure in any column the
    // cell stays empty.
    return best ? format(*best) : QString();
}

QString ShortestNumber(double v)
{
    return QString::number(v, 'g', 15);
}

}  // namespace

QString FormatOneDecimal(double v)
{
    QString s = QString::number(v, 'f', 1);
    // A value such as -0.04 rounds to "-0.0". ShortListAzimuthText compares with "0.0", so the
    // sign must go here.
    if (s == QLatin1String("-0.0"))
        s = QStringLiteral("0.0");
    return s;
}

// Tests the rounded text and not the raw distance, so the azimuth is blank exactly where the
// Distance column reads 0.0: 0.04 km gives no bearing, 0.06 km is shown as 0.1 and gets one.
QString ShortListAzimuthText(double dist_km, double az_deg)
{
    // A station the list shows at 0.0 km stands at the reference point: a
    // bearing to it is only the noise of its last metres, so none is shown.
    if (FormatOneDecimal(dist_km) == QLatin1String("0.0"))
        return QString();
    return FormatOneDecimal(az_deg);
}

QString FormatPower(double v)
{
    QString s = QString::number(v, 'f', 3);
    // The index test keeps one digit behind the point: 5 goes from "5.000" to "5.0" and stops,
    // 0.25 ends as "0.25".
    while (s.endsWith(QLatin1Char('0')) && s.indexOf(QLatin1Char('.')) < s.size() - 2)
        s.chop(1);
    return s;
}

QString AMRelationText(float f, float j)
{
    // Exact comparison works for whole kHz, which a float holds exactly.
    if (f == j)
        return QStringLiteral("CoChan");
    // The bands contain one another, so the narrowest must be tested first. Against a job on 1000
    // kHz, 1010 falls in this band, 1015 and 1020 in the next, 1030 in the last and 1031 in none.
    if (f >= j - 10 && f <= j + 10)
        return QStringLiteral("1st Adj");
    if (f >= j - 20 && f <= j + 20)
        return QStringLiteral("2st Adj");
    if (f >= j - 30 && f <= j + 30)
        return QStringLiteral("3st Adj");
    return QString();
}

int FMRelation(int stationChan, int jobChan)
{
    // The sign is dropped, so stations above and below the job channel are treated alike: 254
    // against 201 differs by 53 and gives 4. GetFMEntry passes the result to RelationName and
    // leaves the cell blank for -1.
    const int d = std::abs(stationChan - jobChan);
    switch (d) {
    case 0: return 0;
    case 1: return 1;
    case 2: return 2;
    case 3: return 3;
    case 53:
    case 54: return 4;
    default: return -1;
    }
}

QString ShortListRuleText(int code)
{
    // The code comes from Status_Rule. A code without a case of its own reads "Rule Error.", so a
    // new rule code needs its words added here.
    switch (code) {
    case -1: return QStringLiteral("No record found.");
    case 0: return QStringLiteral("Indeterminate FM.");
    case 1: return QStringLiteral("215 directional.");
    case 2: return QStringLiteral("215 omni.");
    case 3: return QStringLiteral("207 directional.");
    case 4: return QStringLiteral("207 omni.");
    case 5: return QStringLiteral("NCE directional.");
    case 6: return QStringLiteral("NCE omni.");
    case 7: return QStringLiteral("NCE Class D.");
    case 11: return QStringLiteral("High-Power 213 converted to a 215 Directional.");
    case 15:
    case 16:
    case 17:
    case 18: return QStringLiteral("Use Class Values");
    case 20: return QStringLiteral("LPFM 100W.");
    case 21: return QStringLiteral("LPFM 10W.");
    case 30: return QStringLiteral("Booster.");
    case 31: return QStringLiteral("Translator.");
    case 40: return QStringLiteral("Mexican B1 Station");
    case 41: return QStringLiteral("Mexican B Station");
    case 42: return QStringLiteral("Mexican B1 Vacancy or Reserved");
    case 43: return QStringLiteral("Mexican B Vacancy or Reserved");
    case 50: return QStringLiteral("Canadian B1 Station");
    case 51: return QStringLiteral("Canadian B Station");
    case 52: return QStringLiteral("Canadian B1 Vacancy or Reserved");
    case 53: return QStringLiteral("Canadian B Vacancy or Reserved");
    case 70: return QStringLiteral("TV Station.");
    case 80: return QStringLiteral("AM Station.");
    default: return QStringLiteral("Rule Error.");
    }
}

namespace {

// A TV channel 6 station of the job's tv6_data table (the FM shorts list
// lists it beside the FM stations): its call, distance and azimuth, "TV6" as
// its relation, the ERP and heights of its engineering row; the class column
// holds the TV service. Empty when the job holds no such station.
QStringList TV6Entry(db::Database& d, std::int32_t applicationId, const ShortRowContext& c)
{
    // Preparing a query on a table that does not exist would fail; asking first makes its absence
    // an ordinary empty result.
    if (!d.TableExists(QStringLiteral("tv6_data")))
        return {};
    db::Statement st = d.Prepare(QStringLiteral("SELECT * FROM tv6_data WHERE application_id = ?1"));
    st.Bind(1, applicationId);
    if (!st.Step())
        return {};
    // Positions are stored in 1/14400 degree with west positive, so the longitude changes sign:
    // 576000 and 1080000 become 40 and -75 degrees.
    const double lat = st.GetDouble(QStringLiteral("lat")) / 14400.0;
    const double lonEast = -st.GetDouble(QStringLiteral("lon")) / 14400.0;
    double dist = 0, az = 0;
    GeoCalc::Instance().RangeBearing(c.centreLat, lonEast, lat, c.centreLonEast, dist, az);
    // These four stay blank when tv6x_data or its row is missing; the station is still listed.
    QString service, erp, amsl, haat;
    if (d.TableExists(QStringLiteral("tv6x_data"))) {
        db::Statement x = d.Prepare(QStringLiteral("SELECT * FROM tv6x_data WHERE application_id = ?1"));
        x.Bind(1, applicationId);
        if (x.Step()) {
            service = Plain(x, "vsd_service").trimmed();
            erp = Plain(x, "effective_erp");
            amsl = Plain(x, "rcamsl_horiz_mtr");
            haat = Plain(x, "haat_rc_mtr");
        }
    }
    // Ten cells only; GetFMEntry appends the rule text as the eleventh. Relation 5 is given
    // directly, since FMRelation does not return it.
    return QStringList{QString(), Plain(st, "fac_callsign").trimmed(), FormatOneDecimal(dist),
                       ShortListAzimuthText(dist, az), service, RelationName(5), erp, amsl, haat,
                       Plain(st, "antenna_id")};
}

}  // namespace

QStringList GetFMEntry(std::int32_t applicationId, const ShortRowContext& c)
{
    try {
        if (!HaveDb(c))
            return {};
        // Declared outside the block because the rule text is added after the database handle of
        // an FM row has closed.
        QStringList row;
        {
            db::Database d(c.jobDb, db::OpenMode::ReadOnly);
            // The class is worked out by the SQL expression from ClassSql and read back below
            // under the name fm_row_class.
            db::Statement st = d.Prepare(QStringLiteral("SELECT *, ") + fmrow::ClassSql() +
                                         QStringLiteral(" AS fm_row_class FROM fm_data WHERE application_id = ?1"));
            st.Bind(1, applicationId);
            if (!st.Step()) {
                // The TV channel 6 table is tried only when fm_data lacks the key, so an FM
                // station wins if both hold it.
                row = TV6Entry(d, applicationId, c);
                if (row.isEmpty())
                    return {};
                row << ShortListRuleText(Status_Rule(ReadStationRecord(applicationId, c.jobDb), false));
                return row;
            }
            // The FM tables hold 1/14400 degree, longitude positive west.
            const double lat = st.GetDouble(QStringLiteral("lat")) / 14400.0;
            const double lonEast = -st.GetDouble(QStringLiteral("lon")) / 14400.0;
            double dist = 0, az = 0;
            GeoCalc::Instance().RangeBearing(c.centreLat, lonEast, lat, c.centreLonEast, dist, az);
            const int rel = FMRelation(st.GetInt(QStringLiteral("station_channel")), c.jobChan);
            row << QString() << Plain(st, "fac_callsign").trimmed() << FormatOneDecimal(dist) << ShortListAzimuthText(dist, az)
                << Plain(st, "fm_row_class") << (rel >= 0 ? RelationName(rel) : QString())
                << PowerCell(st, {"max_horiz_erp", "horiz_erp", "vert_erp"}, ShortestNumber)
                << Plain(st, "rcamsl_horiz_mtr")
                << Plain(st, "haat_horiz_rc_mtr") << Plain(st, "antenna_id");
        }
        row << ShortListRuleText(Status_Rule(ReadStationRecord(applicationId, c.jobDb), false));
        return row;
    } catch (...) {
        Trap("GetFMEntry");
        return {};
    }
}

QStringList GetAMEntry(std::int32_t antSysId, const ShortRowContext& c)
{
    try {
        if (!HaveDb(c))
            return {};
        db::Database d(c.jobDb, db::OpenMode::ReadOnly);
        // The lookup is a chain: the antenna system gives the application, its engineering row
        // gives the facility, and that gives call sign and frequency. A break anywhere in it
        // leaves the station without a row.
        db::Statement a = d.Prepare(QStringLiteral("SELECT * FROM am_ant_sys WHERE ant_sys_id = ?1"));
        a.Bind(1, antSysId);
        if (!a.Step())
            return {};
        double dist = 0, az = 0;
        // dLat and dLon go in as stored, without the 1/14400 scaling and sign change of the FM
        // tables.
        GeoCalc::Instance().RangeBearing(c.centreLat, a.GetDouble(QStringLiteral("dLon")),
                                         a.GetDouble(QStringLiteral("dLat")), c.centreLonEast, dist, az);
        const QString power = PowerCell(a, {"Power"}, FormatPower);
        const QString mode = a.GetText(QStringLiteral("ant_mode")).trimmed();
        const qint64 app = a.GetInt64(QStringLiteral("application_id"));
        QString status = a.GetText(QStringLiteral("am_dom_status")).trimmed();

        db::Statement e = d.Prepare(QStringLiteral("SELECT * FROM am_eng_data WHERE application_id = ?1"));
        e.Bind(1, app);
        if (!e.Step())
            return {};
        QString cls = e.GetText(QStringLiteral("station_class")).trimmed();
        const qint64 fac = e.GetInt64(QStringLiteral("facility_id"));

        db::Statement f = d.Prepare(QStringLiteral("SELECT * FROM facility WHERE facility_id = ?1"));
        f.Bind(1, fac);
        if (!f.Step())
            return {};
        const QString call = f.GetText(QStringLiteral("fac_callsign")).trimmed();
        // Narrowed to float to match jobFreq, since AMRelationText compares the two for equality.
        const float freq = static_cast<float>(f.GetDouble(QStringLiteral("fac_frequency")));

        // intl_tracking only fills gaps: class and status are replaced separately, and a value
        // already found is kept. Without a row there, the blank cell stays.
        if (cls.isEmpty() || status.isEmpty()) {
            db::Statement t = d.Prepare(QStringLiteral("SELECT * FROM intl_tracking WHERE application_id = ?1"));
            t.Bind(1, app);
            if (t.Step()) {
                if (cls.isEmpty())
                    cls = t.GetText(QStringLiteral("Intl_Class"));
                if (status.isEmpty())
                    status = t.GetText(QStringLiteral("intl_status"));
            }
        }
        QString comment;
        // Comments are optional too, and only the first row found is used.
        db::Statement m = d.Prepare(QStringLiteral("SELECT * FROM amcmnts WHERE application_id = ?1"));
        m.Bind(1, app);
        if (m.Step())
            comment = m.GetText(QStringLiteral("comment"));
        return QStringList{QString(), call, FormatOneDecimal(dist), ShortListAzimuthText(dist, az), cls,
                           AMRelationText(freq, c.jobFreq), power, status, mode,
                           QString::number(fac), comment};
    } catch (...) {
        Trap("GetAMEntry");
        return {};
    }
}

// The meaning of the key depends on the mode: an ant_sys_id for AM, an application_id for FM. A
// mode that is neither AM nor TV is treated as FM.
QStringList GetShortEntry(std::int32_t key, const ShortRowContext& c)
{
    if (c.programMode == ModeAM)
        return GetAMEntry(key, c);
    if (c.programMode == ModeTV)
        return {};
    return GetFMEntry(key, c);
}

std::optional<std::pair<double, double>> ShortStationPosition(std::int32_t key, const ShortRowContext& c)
{
    try {
        // TV mode is refused before the database is opened, in line with GetShortEntry, which has
        // no rows for it.
        if (!HaveDb(c) || c.programMode == ModeTV)
            return std::nullopt;
        db::Database d(c.jobDb, db::OpenMode::ReadOnly);
        if (c.programMode == ModeAM) {
            db::Statement a = d.Prepare(QStringLiteral("SELECT dLat, dLon FROM am_ant_sys WHERE ant_sys_id = ?1"));
            a.Bind(1, key);
            if (!a.Step())
                return std::nullopt;
            // Columns are read by index, so the SELECT must keep latitude first and longitude
            // second.
            return std::make_pair(a.GetDouble(0), a.GetDouble(1));
        }
        db::Statement st = d.Prepare(QStringLiteral("SELECT lat, lon FROM fm_data WHERE application_id = ?1"));
        st.Bind(1, key);
        if (!st.Step())
            return std::nullopt;
        // Same scaling and change of sign as in GetFMEntry, so both modes return degrees with east
        // positive.
        return std::make_pair(st.GetDouble(0) / 14400.0, -st.GetDouble(1) / 14400.0);
    } catch (...) {
        Trap("mnuCenterMapHere_Click");
        return std::nullopt;
    }
}

QString BearingMethodText(bool spherical)
{
    // Only the wording is chosen here; the caller must pass the flag that matches the method
    // really used for the bearings.
    return spherical ? QStringLiteral("Bearing from the job site along the great circle")
                     : QStringLiteral("Bearing from the job site by the flat-earth method of 47 CFR 73.208(c)");
}

QStringList ShortListCaptions(int programMode)
{
    // Both sets have eleven captions, matching GetAMEntry and GetFMEntry cell by cell; a change of
    // order must be made in both places. Modes other than AM, TV included, get the FM captions.
    if (programMode == ModeAM)
        return {QStringLiteral("Use"),      QStringLiteral("Call"),  QStringLiteral("Distance"),
                QStringLiteral("Azimuth"),  QStringLiteral("Class"), QStringLiteral("Adj"),
                QStringLiteral("Power"),    QStringLiteral("Status"), QStringLiteral("Mode"),
                QStringLiteral("Facility ID"), QStringLiteral("Comments")};
    return {QStringLiteral("Use"),     QStringLiteral("Call"),  QStringLiteral("Distance"), QStringLiteral("Azimuth"),
            QStringLiteral("Class"),   QStringLiteral("Adj"),   QStringLiteral("ERP"),      QStringLiteral("AMSL"),
            QStringLiteral("HAAT"),    QStringLiteral("Ant"),   QStringLiteral("Rule")};
}
