/*
 * Finds the AM stations that may interfere at a study point at night, works out each one's field
 * there and combines the fields into three root-sum-squares. GetStations() passes each matching
 * antenna system row to FillStation(), which reads identity and antenna, scans the radiation with
 * GetPeakRad() and applies the skywave path. GetNIF() works on the finished list without the
 * database, so a caller may edit Include and sum again. A station that fails stays in the list
 * with NaN fields and a Reason, while a failure of the whole selection gives an empty list and a
 * message.
 */
#include "components/am/nif/modNIF.h"

#include "components/am/skywave/modSWField.h"
#include "components/am/skywave/modZenTool.h"
#include "platform/db/Database.h"
#include "platform/tools/GeoCalc.h"
#include "platform/trap/ComponentErrTrap.h"

#include <QFileInfo>
#include "platform/tools/FileTools.h"

#include <algorithm>
#include <cmath>
#include <charconv>
#include <limits>
#include <utility>

namespace qvxAMNIF {

namespace {

void ErrTrap(const std::string& location, const std::exception& err)
{
    static ComponentErrTrap trap(kComponentTitle, kComponentTitle, ComponentErrTrap::Options{false, false});
    bool show = false;
    trap.ErrTrap(location, show, &err);
}

// Tables and columns the calculator reads; a database without one of them
// gives no sums.
const std::pair<const char*, std::vector<const char*>> kSchema[] = {
    {"am_ant_sys", {"ant_sys_id", "application_id", "dLat", "dLon", "am_dom_status", "tower_count", "aug_count",
                    "q_factor_custom_ind", "q_Factor", "Power", "rms_Theoretical", "hours_operation"}},
    {"application", {"application_id", "fac_frequency", "fac_callsign", "facility_id"}},
    {"am_towers", {"ant_sys_id", "tower_num", "elec_hgt_deg", "field_ratio", "orientation_deg", "phasing_deg",
                   "spacing_deg", "top_loaded_switch", "topload_a", "topload_b", "topload_c", "topload_d",
                   "tower_ref_switch", "topload_apparent_hgt"}},
    {"am_augs", {"ant_sys_id", "aug_id", "azimuth_deg", "radiation_aug", "span_deg"}},
    {"intl_tracking", {"application_id", "intl_class", "intl_status"}},
    {"am_eng_data", {"application_id", "facility_id", "station_class", "region_2_class"}},
    {"facility", {"facility_id", "fac_frequency", "fac_callsign", "fac_country"}},
    {"amcmnts", {"application_id", "comment"}},
};

// Returns a message for the first table or column that is absent, or an empty string when all are
// there. It runs before any station is read because GetNIFStationInfo() logs errors and carries
// on, so a gap in the schema could otherwise pass as stations with half their identity.
QString MissingSchema(db::Database& db)
{
    for (const auto& [table, columns] : kSchema) {
        if (!db.TableExists(table))
            return QStringLiteral("The AM database has no table %1.").arg(table);
        for (const char* column : columns)
            if (!db.ColumnExists(table, column))
                return QStringLiteral("The AM database table %1 has no column %2.").arg(table, column);
    }
    return {};
}

// Strict conversion for columns that must hold a number: null throws code 94, unreadable text and
// non-finite values throw 13, so nothing turns silently into 0. Text is trimmed first, so " 5.0 "
// gives 5. Where null is allowed, as for aug_count, the caller tests for it beforehand.
double Number(const QVariant& v, const char* column)
{
    if (v.isNull())
        throw ComponentError(94, std::string("Invalid use of Null (") + column + ")");
    bool ok = false;
    const double d = v.typeId() == QMetaType::QString ? v.toString().trimmed().toDouble(&ok) : v.toDouble(&ok);
    if (!ok || !std::isfinite(d))
        throw ComponentError(13, std::string("Type mismatch (") + column + ")");
    return d;
}

QString Text(const QVariant& v) { return v.isNull() ? QString() : v.toString(); }

std::string Shortest(double v, int digits)
{
    if (std::isnan(v))
        return {};  // no value: an empty cell, never a number
    char buf[64];
    const auto r = std::to_chars(buf, buf + sizeof buf, v, std::chars_format::general, digits);
    return std::string(buf, r.ptr);
}

} // namespace

QString GetStatus(const QString& code)
{
    static const std::pair<const char*, const char*> kNames[] = {
        {"", ""},
        {"A", "Application"},
        {"C", "Construction_Permit"},
        {"D", "Deleted_Domestically,_but_not_Internationally"},
        {"L", "License"},
        {"M", "Petition_to_Move_to_the_expanded_band_w/_no_stereo_preference"},
        {"P", "Planned;_an_unapplied-for_planned_station_internationally_recognized."},
        {"S", "A_Petition_to_move_to_the_expanded_band_w/_stereo_preference"},
        {"T", "Test"},
        {"CPAPP", "CP_APPLIED_FOR"},
        {"CPIDL", "CP_IDLE"},
        {"CPOFF", "CP_OFF_AIR"},
        {"INTOP", "INTERIM_OPERATION"},
        {"LICAN", "LICENSE_CANCELLED"},
        {"LICEN", "LICENSED"},
        {"LICSL", "LICENSED_AND_SILENT"},
        {"PRCAN", "PERMIT_CANCELLED"},
        {"PTANF", "PROGRAM_TEST_AUTHORITY"},
        {"UNKNO", "UNKNOWN_STATUS"},
        {"Add", "Proposal_to_add_an_allotment_to_the_Table_of_Allotments"},
        {"Delete", "Proposal_to_delete_an_allotment_to_the_Table_of_Allotments."},
        {"INF", "Informally_coordinated_proposal"},
        {"OPER", "Operating_primary_assignment"},
        {"PROPM", "Proposed_modification_of_an_existing_primary_assignment"},
        {"PROPN", "Proposed_new_primary_assignment"},
        {"SOPER", "Operating_secondary_assignment"},
        {"SPROPM", "Proposed_modification_of_an_existing_secondary_assignment"},
        {"SPROPN", "Proposed_new_secondary_assignment"},
        {"TEST", "Test_Record"},
        {"USED", "A_Non-Vacant_(used)_allotment_in_the_Table_of_allotments."},
        {"VACANT", "A_Vacant_allotment_in_the_Table_of_allotments."},
    };
    // The match is exact and case-sensitive, and an unknown code gives the same empty string as an
    // empty code. The names are also program logic: FillStation() compares with Application and
    // Test, and GetNIFStationInfo() looks for LICENSE in them, so a changed spelling changes how
    // stations are treated.
    for (const auto& [c, name] : kNames)
        if (code == QLatin1String(c))
            return QString::fromLatin1(name);
    return {};
}

// Null stays null rather than becoming 0, and text is handed on unparsed. Integers keep their type
// only if they fit 32 bits: 3000000000 goes on as a double instead of wrapping to a negative
// number.
AmVariant ToAmVariant(const QVariant& v)
{
    if (!v.isValid() || v.isNull())
        return AmVariant::MakeNull();
    switch (v.typeId()) {
    case QMetaType::QString:
    case QMetaType::QByteArray:
        return AmVariant::FromText(v.toString());
    case QMetaType::Int:
    case QMetaType::LongLong: {
        const qint64 i = v.toLongLong();
        if (i >= std::numeric_limits<std::int32_t>::min() && i <= std::numeric_limits<std::int32_t>::max())
            return AmVariant::FromInt32(static_cast<std::int32_t>(i));
        return AmVariant::FromDouble(static_cast<double>(i));
    }
    default:
        return AmVariant::FromDouble(v.toDouble());
    }
}

// augmented_ is set once, from the augmentations da holds at this moment, so they must be loaded
// before construction, as FillStation() does.
DirectionalSource::DirectionalSource(qvxAMField::DA& da, double azimuth_deg) : da_(da), augmented_(!da.Augs().empty())
{
    da_.Azimuth(azimuth_deg);
}

// Samples the field from the lower angle to the higher in steps of 0.1 degree and keeps the
// largest. The angles may come in either order. Ties keep the lowest elevation, and if every
// sample is 0 the result is the lower angle with field 0. One invalid sample fails the whole scan,
// and the two outputs are then left untouched.
bool GetPeakRad(RadiationSource& source, double angle1, double angle2, double& peakElevation, double& peakField)
{
    const double lo = std::min(angle1, angle2), hi = std::max(angle1, angle2);
    if (!std::isfinite(lo) || !std::isfinite(hi))
        return false;
    double bestEl = lo, best = 0;
    auto tryAt = [&](double e) {
        source.SetElevation(e);
        const double f = source.Field();
        if (!source.Valid())
            return false;
        if (f > best) {
            best = f;
            bestEl = e;
        }
        return true;
    };
    double e = lo;
    for (; e <= hi; e += 0.1)
        if (!tryAt(e))
            return false;
    // The steps seldom land on hi exactly, so it is tried on its own: 10 to 10.25 samples 10.0,
    // 10.1 and 10.2, then 10.25. Rounding in the repeated addition can lead to a second try at
    // nearly the same angle, which does not disturb the maximum.
    if (e - 0.1 != hi && !tryAt(hi))
        return false;
    peakElevation = bestEl;
    peakField = best;
    return true;
}

// Loads the augmentations and towers of one antenna system; the counts in am_ant_sys decide how
// many rows are expected. Fewer rows fail the load, so tower_count 3 with two tower rows is an
// error, while rows beyond the count are not read. A null aug_count means none, a null tower_count
// is an error. On failure both arrays come back empty, so no caller can compute with half an
// antenna.
bool InitAMAnt(db::Database& db, qint64 antSysId, AmTowerArray& towers, AmAugArray& augs, QString* reason)
{
    towers.clear();
    augs.clear();
    try {
        db::Statement sys = db.Prepare(QStringLiteral("SELECT aug_count, tower_count FROM am_ant_sys WHERE ant_sys_id = ?1"));
        sys.BindAll(antSysId);
        if (!sys.Step())
            throw ComponentError(3021, "No antenna system row");
        const double augCount = sys.IsNull(0) ? 0 : Number(sys.GetValue(0), "aug_count");
        const double towerCount = Number(sys.GetValue(1), "tower_count");
        if (augCount > 0) {
            db::Statement st = db.Prepare(QStringLiteral(
                "SELECT azimuth_deg, radiation_aug, span_deg FROM am_augs WHERE ant_sys_id = ?1 ORDER BY aug_id ASC"));
            st.BindAll(antSysId);
            for (int k = 0; k < augCount; ++k) {
                if (!st.Step())
                    throw ComponentError(3021, "Fewer augmentation rows than aug_count");
                AmAug_Type a;
                a.azimuth_deg = ToAmVariant(st.GetValue(0));
                a.radiation_aug = ToAmVariant(st.GetValue(1));
                a.span_deg = ToAmVariant(st.GetValue(2));
                augs.push_back(a);
            }
        }
        if (!(towerCount > 0))
            throw ComponentError(3021, "The antenna system has no towers");
        db::Statement st = db.Prepare(QStringLiteral(
            "SELECT elec_hgt_deg, field_ratio, orientation_deg, phasing_deg, spacing_deg, top_loaded_switch, topload_a, "
            "topload_b, topload_c, topload_d, tower_num, tower_ref_switch, topload_apparent_hgt FROM am_towers "
            "WHERE ant_sys_id = ?1 ORDER BY tower_num ASC"));
        st.BindAll(antSysId);
        for (int k = 0; k < towerCount; ++k) {
            if (!st.Step())
                throw ComponentError(3021, "Fewer tower rows than tower_count");
            AmTower_Type t;
            // Columns go into the tower by position, not by name: the thirteen columns of the
            // SELECT must stand in the order in which Fields() lists its members. Change one and
            // the other must follow.
            auto fields = t.Fields();
            for (int c = 0; c < 13; ++c)
                *fields[static_cast<std::size_t>(c)] = ToAmVariant(st.GetValue(c));
            towers.push_back(t);
        }
        return true;
    } catch (const ComponentError& e) {
        // A record that holds no whole antenna system (no towers, fewer rows
        // than it counts) is the database's, not the program's: the station
        // is listed with the reason and left out, and the error log is kept
        // for faults of the program.
        if (reason)
            *reason = QString::fromStdString(e.what());
        towers.clear();
        augs.clear();
        return false;
    } catch (const std::exception& e) {
        if (reason)
            *reason = QString::fromStdString(e.what());
        towers.clear();
        augs.clear();
        ErrTrap("Module; modNIF: InitAMAnt Line:0", e);
        return false;
    }
}

// Fills the identity from several tables, later ones filling gaps or replacing values, so the
// order of the queries matters. App_ID must be set. The class is the first non-empty one of
// station_class, region_2_class and intl_class. Call sign and frequency come from application and
// are replaced by the facility's for a licensed station. An error is logged and ends the lookup,
// but what was filled until then stays.
void GetNIFStationInfo(AmNifStation_Type& st, db::Database& db, const QString& domesticStatusName)
{
    try {
        QString intlClass;
        bool haveIntl = false;
        if (st.Status.isEmpty()) {
            db::Statement q = db.Prepare(QStringLiteral("SELECT intl_class, intl_status FROM intl_tracking WHERE application_id = ?1"));
            q.BindAll(st.App_ID);
            if (q.Step()) {
                haveIntl = true;
                st.Status = GetStatus(Text(q.GetValue(1)));
                intlClass = Text(q.GetValue(0));
            }
        }
        {
            db::Statement q = db.Prepare(QStringLiteral(
                "SELECT facility_id, station_class, region_2_class FROM am_eng_data WHERE application_id = ?1"));
            q.BindAll(st.App_ID);
            if (q.Step()) {
                st.Fac_ID = static_cast<std::int32_t>(Number(q.GetValue(0), "facility_id"));
                st.Class = Text(q.GetValue(1)).trimmed();
                if (st.Class.isEmpty())
                    st.Class = Text(q.GetValue(2)).trimmed();
            }
        }
        if (st.Class.isEmpty())
            st.Class = intlClass;
        {
            db::Statement q = db.Prepare(QStringLiteral(
                "SELECT fac_frequency, fac_callsign, facility_id FROM application WHERE application_id = ?1"));
            q.BindAll(st.App_ID);
            if (q.Step()) {
                st.Call = Text(q.GetValue(1)).trimmed();
                st.Freq_kHz = static_cast<std::int16_t>(Number(q.GetValue(0), "fac_frequency"));
                // Still 0 means that am_eng_data gave no facility. This has to be settled before
                // the next query, which looks the facility up by Fac_ID.
                if (st.Fac_ID == 0 && !q.IsNull(2))
                    st.Fac_ID = static_cast<std::int32_t>(Number(q.GetValue(2), "facility_id"));
            }
        }
        {
            db::Statement q = db.Prepare(QStringLiteral(
                "SELECT fac_frequency, fac_callsign, fac_country FROM facility WHERE facility_id = ?1"));
            q.BindAll(st.Fac_ID);
            if (q.Step()) {
                // A licensed station is known by its facility's call sign and
                // frequency; without an international row the domestic status tells.
                const QString status = haveIntl ? st.Status : domesticStatusName;
                if (status.toUpper().contains(QLatin1String("LICENSE"))) {
                    st.Call = Text(q.GetValue(1)).trimmed();
                    st.Freq_kHz = static_cast<std::int16_t>(Number(q.GetValue(0), "fac_frequency"));
                }
                st.Country = Text(q.GetValue(2));
            }
        }
        {
            db::Statement q = db.Prepare(QStringLiteral("SELECT comment FROM amcmnts WHERE application_id = ?1"));
            q.BindAll(st.App_ID);
            st.Comments = q.Step() ? Text(q.GetValue(0)).trimmed() : QString();
        }
    } catch (const std::exception& e) {
        ErrTrap("Module; modNIF: GetNIFStationInfo Line:0", e);
    }
}

namespace {

// The first reason wins: a station at 30 km with status Test keeps "Nearer than 50 km", and a
// later NoField() does not replace it either.
void Exclude(AmNifStation_Type& st, const QString& why)
{
    st.Include = false;
    if (st.Reason.isEmpty())
        st.Reason = why;
}

// Strongest first, the order GetNIF() depends on. NaN needs its own rule because a bare a > b
// would make it equal to every value, which is no valid ordering for a sort. Equal fields keep
// their previous order, which in a fresh selection is that of ant_sys_id.
void SortByField10(AmNifStationList& list)
{
    // Stations without a value (NaN) go after every computed one.
    std::stable_sort(list.begin(), list.end(), [](const AmNifStation_Type& a, const AmNifStation_Type& b) {
        const bool av = !std::isnan(a.Field10), bv = !std::isnan(b.Field10);
        return av && bv ? a.Field10 > b.Field10 : av && !bv;
    });
}

// A station whose radiation or path could not be computed carries no value,
// never a 0 that would read as "no interference": its fields are NaN, it is
// left out of the sums and its reason says why.
void NoField(AmNifStation_Type& st, const QString& why)
{
    constexpr double none = std::numeric_limits<double>::quiet_NaN();
    // NaN in Field10 also keeps the station out of the sums if a caller sets Include again.
    // Distance, bearing and any skywave angles already found stay.
    st.Elpk = st.Field1 = st.Field10 = st.FieldHoriz = st.SkyWaveMult = none;
    st.MidPtLat = st.GeoMPL = none;
    Exclude(st, why);
}

// Everything of one selected antenna system row after its identity.
void FillStation(AmNifStation_Type& st, db::Database& db, const db::Statement& row, std::int16_t freq, double lat,
                 double lon, const GeoCalc& geo)
{
    // Who and where first, so that a station whose antenna cannot be read is
    // still named in the list.
    st.App_ID = static_cast<std::int32_t>(Number(row.GetValue(QStringLiteral("application_id")), "application_id"));
    const double sLat = Number(row.GetValue(QStringLiteral("dLat")), "dLat");
    const double sLon = Number(row.GetValue(QStringLiteral("dLon")), "dLon");
    double d = 0, bearing = 0;
    geo.RangeBearing(sLat, lon, lat, sLon, d, bearing);
    st.Dist = d;
    st.Azimuth = bearing;
    st.SlantDist = static_cast<float>(std::sqrt(d * d + 40000));
    const QString domestic = GetStatus(Text(row.GetValue(QStringLiteral("am_dom_status"))).trimmed());
    // st.Status is still empty here, which is what makes GetNIFStationInfo() read the
    // international row. The status found there serves only its test for a licensed station and is
    // then replaced by the domestic one.
    GetNIFStationInfo(st, db, domestic);
    st.Status = domestic;

    AmTowerArray towers;
    AmAugArray augs;
    QString why;
    if (!InitAMAnt(db, st.Ant_ID, towers, augs, &why)) {
        NoField(st, QStringLiteral("The antenna system could not be loaded: %1").arg(why));
        return;
    }
    // There is no return here or after the status test: the fields are still computed, so the list
    // shows what the station would contribute and a caller may set Include again. Exactly 50 km
    // stays in.
    if (d < 50)
        Exclude(st, QStringLiteral("Nearer than 50 km"));
    if (st.Status == QLatin1String("Application") || st.Status == QLatin1String("Test"))
        Exclude(st, QStringLiteral("Status %1").arg(st.Status));
    const double m = freq == st.Freq_kHz ? 20 : 2;  // 26 dB co-channel, 6 dB first adjacent (73.182(r))

    qvxAMSWave::Zenith zen;
    zen.Distance(d);
    st.El1 = zen.ZenInt1();
    st.El2 = zen.ZenInt2();
    st.ElSvc = zen.ZenSvc();
    if (!zen.Valid()) {
        NoField(st, QString::fromStdString(zen.Reason()));
        return;
    }

    const double power = Number(row.GetValue(QStringLiteral("Power")), "Power");
    if (!(power > 0)) {
        NoField(st, QStringLiteral("The power is not a positive number."));
        return;
    }
    double peakEl = 0, peak = 0;
    bool peakOk = false;
    std::string peakWhy;
    const double towerCount = Number(row.GetValue(QStringLiteral("tower_count")), "tower_count");
    if (towerCount > 1) {
        qvxAMField::DA da;
        if (Text(row.GetValue(QStringLiteral("q_factor_custom_ind"))) == QLatin1String("Y")) {
            da.CustomQ(true);
            da.Qo(std::max(0.0, Number(row.GetValue(QStringLiteral("q_Factor")), "q_Factor")));
        }
        da.PkW(power);
        da.Towers(towers);
        da.Augs(augs);
        da.Azimuth(bearing);
        da.Elevation(0);
        // Taken while the elevation is 0, before GetPeakRad() starts stepping through the skywave
        // angles. Estd() is read when there are no augmentations, Eaug() otherwise.
        st.FieldHoriz = augs.empty() ? da.Estd() : da.Eaug();
        DirectionalSource source(da, bearing);
        peakOk = GetPeakRad(source, st.El1, st.El2, peakEl, peak);
        peakWhy = da.Reason();
    } else {
        qvxAMField::ND nd;
        const double rmsTheo = Number(row.GetValue(QStringLiteral("rms_Theoretical")), "rms_Theoretical");
        nd.PkW(power);
        nd.Towers(towers);
        nd.FreqkHz(st.Freq_kHz);
        nd.EtheoH1k(rmsTheo);
        st.FieldHoriz = rmsTheo * std::sqrt(power);
        NonDirectionalSource source(nd);
        peakOk = GetPeakRad(source, st.El1, st.El2, peakEl, peak);
        peakWhy = nd.Reason();
    }
    if (!peakOk) {
        NoField(st, QStringLiteral("No radiation toward the point: %1").arg(QString::fromStdString(peakWhy)));
        return;
    }
    st.Elpk = peakEl;
    st.Field1 = peak;

    qvxAMSWave::SkyPathLoss path;
    path.tLat(sLat);
    path.tLon(sLon);
    path.rLat(lat);
    path.rLon(lon);
    const double f10 = path.f10Loss();
    if (!path.Valid()) {
        NoField(st, QString::fromStdString(path.Reason()));
        return;
    }
    // f10 is the 10 % field in dBu for 100 mV/m at 1 km (47 CFR 73.190(d)).
    st.SkyWaveMult = std::pow(10.0, f10 / 20);
    // Scales the path's field for 100 mV/m to the actual radiation, applies the protection
    // multiplier and goes from uV/m to mV/m. With Field1 = 200, f10 = 40 and m = 20, SkyWaveMult
    // is 100 and the result 2 * 20 * 100 / 1000 = 4 mV/m; with m = 2 it is 0.4.
    st.Field10 = (st.Field1 / 100) * m * st.SkyWaveMult / 1000;
    st.MidPtLat = path.MPL();
    st.GeoMPL = path.GMPL();
}

} // namespace

// ok separates a failed selection from one that matched no station: the latter gives an empty list
// with ok set, which GetNIF() sums to 0. File, point and schema are checked before any station is
// read, each with its own message for the caller.
Selection GetStations(const QString& path, std::int16_t freq, double lat, double lon)
{
    Selection sel;
    if (path.isEmpty() || !QFileInfo(path).isFile()) {
        sel.message = QStringLiteral("No AM database at \"%1\".").arg(path);
        return sel;
    }
    if (!std::isfinite(lat) || !std::isfinite(lon) || std::fabs(lat) > 90 || std::fabs(lon) > 180) {
        sel.message = QStringLiteral("The study point is not a position on the globe.");
        return sel;
    }
    try {
        db::Database db(path, db::OpenMode::ReadOnly);
        if (const QString missing = MissingSchema(db); !missing.isEmpty()) {
            sel.message = missing;
            return sel;
        }
        // The band of 10 kHz either side takes in the co-channel and both first adjacent channels:
        // 830 selects 820 to 840. Of these, only systems whose hours_operation is U or N after
        // trimming are read.
        db::Statement rows = db.Prepare(QStringLiteral(
            "SELECT * FROM am_ant_sys WHERE application_id IN (SELECT application_id FROM application WHERE "
            "fac_frequency BETWEEN ?1 AND ?2) AND (TRIM(hours_operation) LIKE 'U' OR TRIM(hours_operation) LIKE 'N') "
            "ORDER BY ant_sys_id"));
        rows.BindAll(static_cast<int>(freq) - 10, static_cast<int>(freq) + 10);
        const GeoCalc geo(true);
        while (rows.Step()) {
            AmNifStation_Type st;
            st.Include = true;
            // Caught per row, so one bad record costs one station: it is listed with NaN fields
            // and the message, and the loop goes on. An exception outside this block, for example
            // while stepping the query, drops the whole list instead. Ant_ID is set first because
            // FillStation() loads the antenna by it.
            try {
                st.Ant_ID = static_cast<std::int32_t>(Number(rows.GetValue(QStringLiteral("ant_sys_id")), "ant_sys_id"));
                FillStation(st, db, rows, freq, lat, lon, geo);
            } catch (const std::exception& e) {
                NoField(st, QString::fromStdString(e.what()));
                ErrTrap("Module; modNIF: GetStations Line:0", e);
            }
            sel.stations.push_back(std::move(st));
        }
        SortByField10(sel.stations);
        sel.ok = true;
    } catch (const std::exception& e) {
        sel.stations.clear();
        sel.message = QString::fromStdString(e.what());
        ErrTrap("Module; modNIF: GetStations Line:0", e);
    }
    return sel;
}

// Takes the stations strongest first and keeps three running sums of squares. Fields 10, 6 and 5
// show the exclusion: 6 reaches half of 10, so the 50 % RSS grows to 11.66; 5 is below half of
// that (5.83) and stays out, but it exceeds a quarter of 11.66, so the 25 % RSS and the full one
// both become 12.69. The list is reordered and its marks rewritten. An empty list gives three
// zeros and true; false means an infinite field, and the sums are then incomplete.
bool GetNIF(AmNifStationList& stations, double& rss50, double& rss25, double& rss0)
{
    SortByField10(stations);
    double s0 = 0, s25 = 0, s50 = 0;
    rss0 = rss25 = rss50 = 0;
    // 47 CFR 73.182(k)(1) and (2): the signals in decreasing order, each
    // excluded when it is less than 50 % (25 %) of the RSS of the higher
    // signals already included. A signal of exactly that share is not less,
    // so it counts. Each station's mark says what this run made of it.
    const auto admit = [](double field, double rss, double share) { return field > 0 && field >= share * rss; };
    const auto mark = [](bool admitted) {
        return admitted ? std::int32_t{RSS_Eligible | RSS_Selected} : std::int32_t{RSS_Ineligible};
    };
    for (auto& st : stations) {
        // Marks of an earlier run go: a station left out is in no sum.
        st.RSS25_Inc = 0;
        st.RSS50_Inc = 0;
        // A station without a value adds nothing it could be said to add:
        // the sums are over the included stations that have a field.
        if (!st.Include || std::isnan(st.Field10))
            continue;
        if (!std::isfinite(st.Field10)) {
            ErrTrap("Module; modNIF: GetNIF Line:0", ComponentError(13, "Type mismatch (Field10)"));
            return false;
        }
        const double q = st.Field10 * st.Field10;
        s0 += q;
        // Both tests use the RSS from before this station. As the fields fall, once one is
        // excluded that RSS stays put and the later stations are excluded as well; the loop still
        // goes on for rss0 and the marks. A field of 0 is not admitted.
        const bool in25 = admit(st.Field10, rss25, 0.25);
        const bool in50 = admit(st.Field10, rss50, 0.5);
        if (in25)
            s25 += q;
        if (in50)
            s50 += q;
        st.RSS25_Inc = mark(in25);
        st.RSS50_Inc = mark(in50);
        rss0 = std::sqrt(s0);
        rss25 = std::sqrt(s25);
        rss50 = std::sqrt(s50);
    }
    return true;
}

// Builds the whole text in memory, then writes it in one go. The header line and the row built per
// station must list the columns in the same order; both start with a comma, which leaves the first
// column empty. NaN appears as an empty cell.
bool WriteStationDump(const QString& path, const AmNifStationList& stations, double lat, double lon, double freq,
                      double rss50, double rss25, double rss0, QString* reason)
{
    std::string out;
    const auto line = [&out](const std::string& s) { out += s + "\r\n"; };
    const auto num = [](double v) { return Shortest(v, 15); };
    line("Lat = " + num(lat));
    line("Lon = " + num(lon));
    line("Freq = " + num(freq));
    line("RSS50 = " + num(rss50));
    line("RSS25 = " + num(rss25));
    line("RSS00 = " + num(rss0));
    line(",Callsign,Distance,Azimuth,Slant Dist,Class,Status,Country,Elev 1,Elev 2,Elev peak,Field H Plane,Field 1km,"
         "Field 10%,Freq kHz,Mid Point Lat,Geo MP Lat,SkyWave Mult,Include,RSS25 Include,RSS50 Include,Facility ID,"
         "Antenna ID,Application ID,FCC Staff Comments");
    for (const auto& s : stations) {
        QString comment = s.Comments;
        comment.remove(QLatin1Char(','));
        line("," + s.Call.toStdString() + "," + num(s.Dist) + "," + num(s.Azimuth) + "," + Shortest(s.SlantDist, 7) + "," +
             s.Class.toStdString() + "," + s.Status.toStdString() + "," + s.Country.toStdString() + "," + num(s.El1) + "," +
             num(s.El2) + "," + num(s.Elpk) + "," + num(s.FieldHoriz) + "," + num(s.Field1) + "," + num(s.Field10) + "," +
             std::to_string(s.Freq_kHz) + "," + num(s.MidPtLat) + "," + num(s.GeoMPL) + "," + num(s.SkyWaveMult) + "," +
             (s.Include ? "True" : "False") + "," + std::to_string(s.RSS25_Inc) + "," + std::to_string(s.RSS50_Inc) + "," +
             std::to_string(s.Fac_ID) + "," + std::to_string(s.Ant_ID) + "," + std::to_string(s.App_ID) + "," +
             comment.toStdString());
    }
    SaveFile file(path);
    const QByteArray bytes = QString::fromStdString(out).toLatin1();
    // Success needs all three steps in turn: open, every byte written, commit. A failure is
    // logged, and its text also goes to reason when the caller gave one.
    if (!file.open(QIODevice::WriteOnly) || file.write(bytes) != bytes.size() || !file.commit()) {
        if (reason)
            *reason = file.errorString();
        ErrTrap("Module; modNIF: GetNIF Line:0", ComponentError(75, "Path/File access error: " + file.errorString().toStdString()));
        return false;
    }
    return true;
}

} // namespace qvxAMNIF
