/*
 * Loads AM stations from a database into records, fills in the records of a new station, and has
 * the component compute the pattern. InitAMAnt reads the antenna system first, because its counts
 * decide how many augmentation and tower rows are wanted, and then passes everything to
 * CalcAMField, which chooses the kind of pattern and checks the figures it rests on. Rows reach
 * the records through lists of column names that match the record's fields by position. The
 * loaders work on local copies and assign them at the end, so a load that throws leaves the
 * caller's station records as they were.
 */
#include "app/am/modAM.h"

#include "app/am/modAMSite.h"
#include "app/core/ValueRange.h"
#include "components/am/groundwave/modAMAnt.h"
#include "platform/db/Database.h"
#include "platform/db/Statement.h"

#include <QFileInfo>
#include <QVariant>

#include <memory>
#include <stdexcept>

using db::Database;
using db::OpenMode;
using db::Statement;
using db::Transaction;

namespace modAM {

namespace {

std::unique_ptr<AMState> gState;

// The type follows the value found in the row, not the declared type of the column, so one field
// can hold an integer for one station and a double for another. Integers are narrowed to 32 bits,
// which has ample room for user keys from 20,000,000 up.
AmVariant FromColumn(const QVariant& v)
{
    if (v.isNull())
        return AmVariant::MakeNull();
    switch (v.typeId()) {
    case QMetaType::LongLong:
    case QMetaType::Int:
        return AmVariant::FromInt32(static_cast<std::int32_t>(v.toLongLong()));
    case QMetaType::Double:
        return AmVariant::FromDouble(v.toDouble());
    default:
        return AmVariant::FromText(v.toString());
    }
}

// Entry i of names gives the column for entry i of rec.Fields(), so the two orders must agree.
// Column names are lowered before the comparison, which means the names in the list must be in
// lower case. A field whose column is not in the row keeps the value it had, while a column
// holding null overwrites it with a null.
template <std::size_t N, typename Rec>
void CopyRow(const Statement& st, const std::array<QString, N>& names, Rec& rec)
{
    auto fields = rec.Fields();
    for (int c = 0; c < st.ColumnCount(); ++c) {
        const QString name = st.ColumnName(c).toLower();
        for (std::size_t i = 0; i < N; ++i) {
            if (!names[i].isEmpty() && names[i] == name)
                *fields[i] = FromColumn(st.GetValue(c));
        }
    }
}

Database OpenReadOnly(const QString& path)
{
    // Tested first so that a missing file is reported with its path.
    if (!QFileInfo::exists(path))
        throw std::runtime_error((path + QStringLiteral(": no such database")).toStdString());
    return Database(path, OpenMode::ReadOnly);
}

std::runtime_error Missing(int antSysId, const char* what, int have, int counted)
{
    return std::runtime_error(QStringLiteral("Antenna system %1: %2 %3 rows where %4 are counted")
                                  .arg(antSysId).arg(have).arg(QString::fromLatin1(what)).arg(counted).toStdString());
}

// A missing count reads as 0, so a system without counts has no towers or augmentations to load.
int Count(const AmVariant& v)
{
    if (v.vt == AmVariant::Null || v.vt == AmVariant::Empty)
        return 0;
    return v.ToInt16();
}

// The custom-Q indicator as the FCC's tables set it: "Y" alone.
bool CustomQ(const AmAntSys_Type& sys)
{
    return sys.q_factor_custom_ind.vt == AmVariant::String && sys.q_factor_custom_ind.ToText().trimmed() == "Y";
}

// A value the pattern is computed from, refused by name when the row has none
// (null or blank text; an empty field reads as 0, as the component takes it).
void Require(const AmVariant& v, const QString& antSys, const QString& what, const char* column)
{
    if (v.vt == AmVariant::Null || (v.vt == AmVariant::String && v.s.trimmed().isEmpty()))
        throw std::runtime_error(QStringLiteral("Antenna system %1: the station database gives no %2 (%3 is empty), "
                                                "so its pattern cannot be computed.")
                                     .arg(antSys, what, QString::fromLatin1(column))
                                     .toStdString());
}

}  // namespace

// The reference stays good until ResetForTests destroys the state; a later call makes a fresh one.
AMState& State()
{
    if (!gState)
        gState = std::make_unique<AMState>();
    return *gState;
}

void ResetForTests() { gState.reset(); }

// Makes the state ahead of its first use. An existing state is kept, so calling this again loses
// nothing.
void AMInit()
{
    if (!gState)
        gState = std::make_unique<AMState>();
}

// The position in this list is the position in AmAntSys_Type::Fields(), so entries may not be
// moved or removed on their own. With tower_count at index 17, for example, that column lands in
// field 17.
const std::array<QString, 24>& AntSysColumns()
{
    static const std::array<QString, 24> names = {
        "ant_mode", "ant_sys_id", "application_id", "aug_count", "bad_data_switch", "domestic_pattern",
        "dummy_data_switch", "", "", "", "hours_operation", "dlat", "dlon", "q_factor", "q_factor_custom_ind",
        "power", "rms_augmented", "tower_count", "am_dom_status", "ant_dir_ind", "grandfathered_ind",
        "specified_hrs_range", "rms_standard", "rms_theoretical"};
    return names;
}

const std::array<QString, 13>& TowerColumns()
{
    static const std::array<QString, 13> names = {
        "elec_hgt_deg", "field_ratio", "orientation_deg", "phasing_deg", "spacing_deg", "top_loaded_switch",
        "topload_a", "topload_b", "topload_c", "topload_d", "tower_num", "tower_ref_switch", "topload_apparent_hgt"};
    return names;
}

const std::array<QString, 3>& AugColumns()
{
    static const std::array<QString, 3> names = {"azimuth_deg", "radiation_aug", "span_deg"};
    return names;
}

const std::array<QString, 9>& FacilityColumns()
{
    static const std::array<QString, 9> names = {"comm_city", "comm_state", "fac_callsign", "fac_city", "fac_country",
                                                 "fac_frequency", "fac_state", "facility_id", "fac_status"};
    return names;
}

// Answers true when the system counts at least one tower and so has a computed pattern. Without
// towers it still hands over the records, with a pattern that has just its azimuths set, and
// answers false. It throws when the system is not found, when fewer rows exist than are counted,
// or when CalcAMField refuses the figures.
bool InitAMAnt(const QString& dbPath, int antSysId, AmAntSys_Type& sysOut, AmTowerArray& towersOut,
               AmAugArray& augsOut, AmPattern_Type& patternOut, qvxAMGWave::AM& am, QString* missing)
{
    Database db = OpenReadOnly(dbPath);
    AmAntSys_Type sys = sysOut;  // the column-less fields keep what they held
    {
        Statement st = db.Prepare(QStringLiteral("SELECT * FROM am_ant_sys WHERE ant_sys_id = ?1"));
        st.Bind(1, antSysId);
        if (!st.Step())
            throw std::runtime_error(QStringLiteral("Antenna system %1 is not in the database").arg(antSysId).toStdString());
        // A column the table lacks (the FCC's tables keep no tower or
        // augmentation counts) reads as null, not as the last station's value.
        auto fields = sys.Fields();
        for (std::size_t i = 0; i < AntSysColumns().size(); ++i)
            if (!AntSysColumns()[i].isEmpty())
                *fields[i] = AmVariant::MakeNull();
        CopyRow(st, AntSysColumns(), sys);
    }
    if (const auto layout = modAMSite::SiteColumns(db); layout && !layout->stored) {
        // The site kept as degrees, minutes and seconds.
        const auto site = modAMSite::AntSysSite(db, antSysId);
        // Replaces whatever the row copy put here. A system with no site record gets nulls, not
        // coordinates left from the station loaded before.
        sys.dLat = site ? AmVariant::FromDouble(site->first) : AmVariant::MakeNull();
        sys.dLon = site ? AmVariant::FromDouble(site->second) : AmVariant::MakeNull();
    }
    AmAugArray augs;
    const int augCount = Count(sys.aug_count);
    if (augCount > 0) {
        Statement st = db.Prepare(QStringLiteral("SELECT * FROM am_augs WHERE ant_sys_id = ?1 ORDER BY aug_id ASC"));
        st.Bind(1, antSysId);
        // The size is tested before the step, so reading stops at the count and further rows are
        // ignored. Too few rows is an error: a count of 3 with two rows present reports 2
        // augmentation rows where 3 are counted. Towers are read the same way below.
        while (static_cast<int>(augs.size()) < augCount && st.Step()) {
            augs.emplace_back();
            CopyRow(st, AugColumns(), augs.back());
        }
        if (static_cast<int>(augs.size()) < augCount)
            throw Missing(antSysId, "augmentation", static_cast<int>(augs.size()), augCount);
    }
    AmTowerArray towers;
    const int towerCount = Count(sys.tower_count);
    if (towerCount > 0) {
        Statement st = db.Prepare(QStringLiteral("SELECT * FROM am_towers WHERE ant_sys_id = ?1 ORDER BY tower_num ASC"));
        st.Bind(1, antSysId);
        while (static_cast<int>(towers.size()) < towerCount && st.Step()) {
            towers.emplace_back();
            CopyRow(st, TowerColumns(), towers.back());
        }
        if (static_cast<int>(towers.size()) < towerCount)
            throw Missing(antSysId, "tower", static_cast<int>(towers.size()), towerCount);
    }
    AmPattern_Type pattern = AmPattern_Type::WithAzimuths();
    QString shortfall;
    if (towerCount > 0)
        pattern = CalcAMField(sys, towers, augs, am, &shortfall);
    // Everything that can refuse the station lies above, so the caller gets either the whole new
    // station or keeps the whole old one.
    sysOut = sys;
    towersOut = std::move(towers);
    augsOut = std::move(augs);
    patternOut = pattern;
    if (missing)
        *missing = shortfall;
    return towerCount > 0;
}

void InitAMFac(const QString& dbPath, int facilityId, AmFacility_Type& fac)
{
    Database db = OpenReadOnly(dbPath);
    Statement st = db.Prepare(QStringLiteral("SELECT * FROM facility WHERE facility_id = ?1"));
    st.Bind(1, facilityId);
    if (!st.Step())
        throw std::runtime_error(QStringLiteral("Facility %1 is not in the database").arg(facilityId).toStdString());
    // Starts from a blank record, so a column the table lacks does not keep a value from the
    // facility loaded before.
    AmFacility_Type f;
    CopyRow(st, FacilityColumns(), f);
    fac = f;
}

// Lays an application's values over a facility already loaded, so InitAMFac or InitNewAMFac should
// have filled fac first. An application whose app_type is L leaves fac as it is; one with no
// app_type, or a table without that column, is laid over it.
void InitAMApp(const QString& dbPath, int applicationId, AmFacility_Type& fac)
{
    Database db = OpenReadOnly(dbPath);
    Statement st = db.Prepare(QStringLiteral("SELECT * FROM application WHERE application_id = ?1"));
    st.Bind(1, applicationId);
    if (!st.Step())
        throw std::runtime_error(QStringLiteral("Application %1 is not in the database").arg(applicationId).toStdString());
    const int typeCol = st.FindColumn(QStringLiteral("app_type"));
    if (typeCol >= 0 && !st.IsNull(typeCol) && st.GetText(typeCol).trimmed() == QLatin1String("L"))
        return;
    AmFacility_Type f = fac;
    // Shorter than FacilityColumns on purpose: city, state, country and status of the facility are
    // left unnamed and keep their values. The positions must still match that list.
    const std::array<QString, 9> names = {"comm_city", "comm_state", "fac_callsign", "", "",
                                          "fac_frequency", "", "facility_id", ""};
    CopyRow(st, names, f);
    fac = f;
}

// Sets all nine fields, so nothing of an earlier station remains. The facility_id of 0 is a
// filler; the real key is given when the station is stored in the job.
void InitNewAMFac(AmFacility_Type& fac, float jobFreq_kHz)
{
    fac.comm_city = AmVariant::FromText("User");
    fac.comm_state = AmVariant::FromText("US");
    fac.fac_callsign = AmVariant::FromText("New Proposed");
    fac.fac_city = AmVariant::FromText("User");
    fac.fac_country = AmVariant::FromText("US");
    fac.fac_frequency = AmVariant::FromSingle(jobFreq_kHz);
    fac.fac_state = AmVariant::FromText("US");
    fac.facility_id = AmVariant::FromInt16(0);
    fac.fac_status = AmVariant::FromText("");
}

// Describes a nondirectional station with a single tower at the job's site and a power of 1. The
// tower_count of 1 and aug_count of 0 must agree with the lists set at the end, since loading,
// storing and computing go by the counts.
void InitNewAMAnt(AmAntSys_Type& s, AmTowerArray& towers, AmAugArray& augs, double jobLat, double jobLon,
                  qvxAMGWave::AM& am)
{
    s.ant_mode = AmVariant::FromText("ND1");
    s.ant_sys_id = AmVariant::FromInt16(0);
    s.application_id = AmVariant::FromInt16(0);
    s.aug_count = AmVariant::FromInt16(0);
    s.bad_data_switch = AmVariant::FromText("");
    s.domestic_pattern = AmVariant::FromText("T");
    s.dummy_data_switch = AmVariant::FromText("");
    s.reserved_9 = AmVariant::FromText("");
    s.hours_operation = AmVariant::FromText("U");
    s.dLat = AmVariant::FromDouble(jobLat);
    s.dLon = AmVariant::FromDouble(jobLon);
    // A negative Q has the component work out the standard one, as CalcAMField explains.
    s.q_Factor = AmVariant::FromInt16(-9999);
    s.q_factor_custom_ind = AmVariant::FromText("N");
    s.Power = AmVariant::FromInt16(1);
    s.rms_Augmented = AmVariant::FromInt16(0);
    s.tower_count = AmVariant::FromInt16(1);
    s.am_dom_status = AmVariant::FromText("U");
    s.ant_dir_ind = AmVariant::FromText("N");
    s.grandfathered_ind = AmVariant::FromText("");
    s.specified_hrs_range = AmVariant::FromText("");
    s.rms_Standard = AmVariant::FromInt16(0);
    // The field for the height of the tower below, given in wavelengths: 90 degrees of 360 is
    // 0.25. The two must be changed together, or the RMS would belong to another tower.
    s.rms_Theoretical = AmVariant::FromDouble(am.EffField(90.0 / 360.0));
    AmTower_Type t;
    t.elec_hgt_deg = AmVariant::FromInt16(90);
    t.field_ratio = AmVariant::FromInt16(1);
    for (AmVariant* v : {&t.orientation_deg, &t.phasing_deg, &t.spacing_deg, &t.top_loaded_switch, &t.topload_a,
                         &t.topload_b, &t.topload_c, &t.topload_d, &t.tower_ref_switch, &t.topload_apparent_hgt})
        *v = AmVariant::FromInt16(0);
    t.tower_num = AmVariant::FromInt16(1);
    towers = {t};
    augs.clear();
}

// A system counts as directional only when ant_dir_ind is the text Y, leaving blanks aside; a null
// or another letter gives the theoretical pattern. A directional system with an aug_count of 0 or
// none gives the standard pattern, and one with a count of 2, say, the augmented.
int PatternKind(const AmAntSys_Type& sys)
{
    if (sys.ant_dir_ind.vt == AmVariant::String && sys.ant_dir_ind.ToText().trimmed() == QLatin1String("Y"))
        return Count(sys.aug_count) == 0 ? qvxAMGWave::modAMAnt::kStandard : qvxAMGWave::modAMAnt::kAugmented;
    return qvxAMGWave::modAMAnt::kTheoretical;
}

// Computes the pattern on a copy of the system, so the filled-in Q and count do not reach the
// caller's record. Figures that allow no pattern make it throw; a lost custom Q still yields the
// theoretical pattern, and the text in missing is how the caller learns that it is a lesser one.
// The caller may pass null for missing.
AmPattern_Type CalcAMField(const AmAntSys_Type& sys, const AmTowerArray& towers, const AmAugArray& augs,
                          qvxAMGWave::AM& am, QString* missing)
{
    // Cleared at the start, so a note about the station before does not stay beside this one.
    if (missing)
        missing->clear();
    const QString id = sys.ant_sys_id.ToText();
    AmAntSys_Type given = sys;
    int kind = PatternKind(sys);
    // The FCC's tables leave the count empty where a system has no
    // augmentation, as loading the station already reads it.
    if (AmIsAbsent(given.aug_count))
        given.aug_count = AmVariant::FromInt16(0);
    bool theoreticalOnly = false;
    if (AmIsAbsent(sys.q_Factor)) {
        // A negative Q asks the component for the standard pattern's Q of
        // 47 CFR 73.150(b)(1)(i): the greater of 0.025 Erss and 10 sqrt(P kW),
        // P no less than 1 kW. That is the Q of every system whose Q is not its
        // own; a custom Q the tables lost cannot be made up, so such a system
        // shows the one pattern its towers still give, the theoretical.
        given.q_Factor = AmVariant::FromInt16(-9999);
        // The theoretical kind is left out, so a nondirectional system that lost its custom Q is
        // drawn without a note.
        if (kind != qvxAMGWave::modAMAnt::kTheoretical && CustomQ(sys)) {
            theoreticalOnly = true;
            kind = qvxAMGWave::modAMAnt::kTheoretical;
            if (missing)
                *missing = QStringLiteral("Antenna system %1 has a custom Q factor (q_factor_custom_ind is Y), but "
                                          "the station database gives no value for it (q_factor is empty), so its "
                                          "standard pattern cannot be computed.")
                               .arg(id);
        }
    }
    const int n = Count(sys.tower_count);
    if (n > 0) {
        // What the component would otherwise refuse as a bare "Invalid use of
        // Null", said with the column that is empty.
        Require(sys.Power, id, "power", "power");
        if (const double kW = sys.Power.ToDouble(); !kAmPower_kW.Holds(kW))
            throw std::runtime_error(QStringLiteral("Antenna system %1: the power (kW) %2 is not %3, so its pattern "
                                                    "cannot be computed.")
                                         .arg(id, QString::number(kW, 'g', 10), valuerange::Wanted(kAmPower_kW))
                                         .toStdString());
        Require(sys.rms_Theoretical, id, "theoretical RMS field", "rms_theoretical");
        // Bounded by the list as well as the count, so a list shorter than its count is not read
        // past its end.
        for (int j = 0; j < n && j < static_cast<int>(towers.size()); ++j) {
            const AmTower_Type& t = towers[static_cast<std::size_t>(j)];
            const QString which = QStringLiteral(" for tower %1").arg(j + 1);
            Require(t.field_ratio, id, QStringLiteral("field ratio") + which, "field_ratio");
            Require(t.phasing_deg, id, QStringLiteral("phasing") + which, "phasing_deg");
        }
    }
    // Looks at the kind as it stands now: a system dropped to the theoretical pattern above does
    // not use its augmentations, so a faulty one no longer stops it.
    if (kind == qvxAMGWave::modAMAnt::kAugmented) {
        // An augmentation over no span is none: refused by name, not drawn as
        // a pattern that is no number where it stands.
        for (int j = 0; j < Count(given.aug_count) && j < static_cast<int>(augs.size()); ++j)
            if (const QString fault = AmAugmentationFault(augs[static_cast<std::size_t>(j)], j + 1); !fault.isEmpty())
                throw std::runtime_error(QStringLiteral("Antenna system %1: %2").arg(id, fault).toStdString());
    }
    AmPattern_Type p = AmPattern_Type::WithAzimuths();
    // Passes given and not sys, because the component must see the filled-in Q and augmentation
    // count.
    if (!am.IDF1(given, towers, augs, kind, p))
        throw std::runtime_error(QStringLiteral("Antenna system %1: its pattern cannot be computed").arg(id).toStdString());
    // The theoretical field in the arrays the callers read for a directional
    // system (EO, EA), on the same scale as the standard pattern would be.
    if (theoreticalOnly)
        p.EA = p.EO;
    return p;
}

}  // namespace modAM
