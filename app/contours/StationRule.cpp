#include "app/contours/StationRule.h"

#include "app/contours/FMClassTable.h"
#include "app/contours/StationRecord.h"
#include "app/core/modErrorTrap.h"
#include "app/core/modGlobals.h"
#include "app/jobs/FMClassLookup.h"
#include "platform/db/Database.h"

#include <QCoreApplication>

#include <algorithm>
#include <exception>

namespace {

QString DbPathOrJob(const QString& path) { return path.isEmpty() ? Globals().gJobDBPath : path; }

void RuleTrap(const char* procedure)
{
    bool ask = true;
    modErrorTrap::ErrTrap(std::string("modContour:") + procedure + ":", ask, std::current_exception());
}

bool HasRow(db::Database& d, const QString& table, std::int32_t key)
{
    db::Statement st = d.Prepare(QStringLiteral("SELECT * FROM ") + table + QStringLiteral(" WHERE application_id = ?1"));
    st.Bind(1, key);
    return st.Step();
}

// A column's text, empty for NULL; upper-cased and trimmed.
QString Upper(const StationRow& st, const QString& column)
{
    const int c = st.FindColumn(column);
    if (c < 0)
        throw db::DbError(QStringLiteral("no such column: ") + column, 1);
    return st.IsNull(c) ? QString() : st.GetText(c).trimmed().toUpper();
}

// A numeric column; empty or not a number counts as 0.
double Number(const StationRow& st, const QString& column)
{
    const int c = st.FindColumn(column);
    if (c < 0)
        throw db::DbError(QStringLiteral("no such column: ") + column, 1);
    if (st.IsNull(c))
        return 0;
    bool ok = false;
    const double v = st.GetText(c).trimmed().toDouble(&ok);
    return ok ? v : 0;
}

std::int16_t ClassifyFM(const StationRow& row)
{
    const QString dom = Upper(row, QStringLiteral("fm_dom_status"));
    const QString intl = Upper(row, QStringLiteral("intl_status"));
    const QString cls = Upper(row, QStringLiteral("station_class"));
    const double latDeg = Number(row, QStringLiteral("lat")) / 14400.0;
    const bool mexican = latDeg < 37.0 && latDeg != 0.0;

    if (dom.startsWith(QLatin1String("ADD")))
        return 16;
    if (dom.startsWith(QLatin1String("RSV")) || dom.startsWith(QLatin1String("VAC")))
        return 15;
    if (intl.startsWith(QLatin1String("ADD")) || intl.startsWith(QLatin1String("VAC"))) {
        const int base = mexican ? 40 : 50;
        return static_cast<std::int16_t>(base + (cls == QLatin1String("B1") ? 2 : cls == QLatin1String("B") ? 3 : 5));
    }
    if (intl.startsWith(QLatin1String("USED")))
        return 19;
    if (cls == QLatin1String("L1"))
        return 20;
    if (cls == QLatin1String("L2"))
        return 21;
    if (cls == QLatin1String("D"))
        return 7;
    if (cls == QLatin1String("DX"))
        return 31;
    if (cls == QLatin1String("DB"))
        return 30;

    const QString antText = Upper(row, QStringLiteral("antenna_id"));
    bool numeric = false;
    const double antNumber = antText.toDouble(&numeric);
    const bool antenna = numeric && antNumber != 0 && antNumber != -1;
    const bool nce = Number(row, QStringLiteral("station_channel")) <= 220;

    const int bc = row.FindColumn(QStringLiteral("border_code"));
    if (bc < 0)
        throw db::DbError(QStringLiteral("no such column: Border_Code"), 1);
    if (!row.IsNull(bc) && row.GetText(bc) == QLatin1String("A")) {
        const int base = mexican ? 40 : 50;
        return static_cast<std::int16_t>(base + (cls == QLatin1String("B1") ? 0 : cls == QLatin1String("B") ? 1 : 4));
    }

    const double pair = row.IsNull(row.ColumnIndex(QStringLiteral("vert_erp")))
                            ? 0.0
                            : std::max(Number(row, QStringLiteral("horiz_erp")), Number(row, QStringLiteral("vert_erp")));
    const double greatest = std::max(Number(row, QStringLiteral("max_horiz_erp")), pair);

    if (nce)
        return antenna ? 5 : 6;
    const QString r215 = Upper(row, QStringLiteral("rule_73_215_req_ind"));
    const QString da = Upper(row, QStringLiteral("da_ind"));
    std::int16_t code = 0;
    if (r215 == QLatin1String("Y") && da != QLatin1String("N") && antenna)
        code = 1;
    else if (r215 == QLatin1String("N") && da == QLatin1String("Y") && antenna)
        code = 1;
    else if (r215 == QLatin1String("Y") && da != QLatin1String("Y") && !antenna)
        code = 2;
    else if (r215 != QLatin1String("Y") && da != QLatin1String("Y") && !antenna)
        code = 4;
    // Classes without a row ("C*", "x2") have no class maximum to exceed.
    if (code == 1) {
        if (const auto classRow = FMClassRow(ClassStrToNum(cls)); classRow && greatest > classRow->MaxERP)
            code = 11;
    }
    return code;
}

}  // namespace

std::int16_t Status_Rule(const StationRecord& station, bool omniDefault)
{
    if (Globals().gProgramMode == ModeTV)
        return 0;
    try {
        if (!station.Fm.Empty()) {
            const std::int16_t code = ClassifyFM(station.Fm);
            return (omniDefault && code == 0) ? std::int16_t(4) : code;
        }
        if (station.InTV6)
            return 70;
        if (station.InAM)
            return 80;
        return -1;
    } catch (...) {
        RuleTrap("Status_Rule");
        return 0;
    }
}

std::int16_t Status_Rule(std::int32_t key, const QString& dbPath, bool omniDefault)
{
    if (Globals().gProgramMode == ModeTV)
        return 0;
    StationRecord station;
    try {
        station = ReadStationRecord(key, DbPathOrJob(dbPath));
    } catch (...) {
        RuleTrap("Status_Rule");
        return 0;
    }
    return Status_Rule(station, omniDefault);
}

QString GetStationRuleText(int code)
{
    switch (code) {
    case -1: return QStringLiteral("No record found in any database");
    case 0: return QStringLiteral("indeterminate fm record");
    case 1: return QStringLiteral("215 directional");
    case 2: return QStringLiteral("215 omni");
    case 3: return QStringLiteral("207 directional");
    case 4: return QStringLiteral("207 omni");
    case 5: return QStringLiteral("NCE directional");
    case 6: return QStringLiteral("NCE omni");
    case 7: return QStringLiteral("NCE Class D");
    case 11: return QStringLiteral("High-Power 213 converted to a 215 Directional");
    case 15: return QStringLiteral("Vacancy or Reserved");
    case 16: return QStringLiteral("Add");
    case 17: return QStringLiteral("Intl Vacancy or Reserved, A or C");
    case 18: return QStringLiteral("Intl Add, A or C");
    case 19: return QStringLiteral("Intl USED");
    case 20: return QStringLiteral("L1");
    case 21: return QStringLiteral("L2");
    case 30: return QStringLiteral("Booster");
    case 31: return QStringLiteral("Translator");
    case 40: return QStringLiteral("Mexican B1 Station");
    case 41: return QStringLiteral("Mexican B Station");
    case 42: return QStringLiteral("Mexican B1 Vacancy, Reserved or Add");
    case 43: return QStringLiteral("Mexican B Vacancy, Reserved or Add");
    case 50: return QStringLiteral("Canadian B1 Station");
    case 51: return QStringLiteral("Canadian B Station");
    case 52: return QStringLiteral("Canadian B1 Vacancy, Reserved or Add");
    case 53: return QStringLiteral("Canadian B Vacancy, Reserved or Add");
    case 70: return QStringLiteral("TV");
    case 80: return QStringLiteral("AM");
    case 99: return QStringLiteral("User Defined");
    default: return QStringLiteral("Undefined");
    }
}

bool IsTV6ByKey(std::int32_t key, const QString& dbPath)
{
    try {
        db::Database d(dbPath, db::OpenMode::ReadOnly);
        return HasRow(d, QStringLiteral("tv6_data"), key);
    } catch (...) {
        RuleTrap("IsTV6ByKey");
        return false;
    }
}

std::int16_t GetChannelByKey(const StationRecord& station)
{
    try {
        if (station.Fm.Empty())
            return 0;
        const int c = station.Fm.ColumnIndex(QStringLiteral("station_channel"));
        if (station.Fm.IsNull(c))
            throw db::DbError(QStringLiteral("Invalid use of Null"), 94);
        return static_cast<std::int16_t>(qRound(station.Fm.GetDouble(c)));
    } catch (...) {
        RuleTrap("GetChannelByKey");
        return 0;
    }
}

QString GetApplicationStatus(const StationRecord& station)
{
    try {
        QCoreApplication::processEvents();
        if (station.Fm.Empty())
            return QString();
        const int c = station.Fm.ColumnIndex(QStringLiteral("fm_dom_status"));
        if (station.Fm.IsNull(c))
            throw db::DbError(QStringLiteral("Invalid use of Null"), 94);
        return station.Fm.GetText(c);
    } catch (...) {
        bool ask = true;
        modErrorTrap::ErrTrap("modSrch:GetApplicationStatus:", ask, std::current_exception());
        return QString();
    }
}

std::int16_t GetChannelByKey(std::int32_t key, const QString& dbPath)
{
    try {
        return GetChannelByKey(ReadStationRecord(key, dbPath));
    } catch (...) {
        RuleTrap("GetChannelByKey");
        return 0;
    }
}

QString GetApplicationStatus(std::int32_t key, const QString& dbPath)
{
    try {
        return GetApplicationStatus(ReadStationRecord(key, dbPath));
    } catch (...) {
        bool ask = true;
        modErrorTrap::ErrTrap("modSrch:GetApplicationStatus:", ask, std::current_exception());
        return QString();
    }
}
