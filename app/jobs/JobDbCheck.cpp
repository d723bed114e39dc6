#include "app/jobs/JobDbCheck.h"

#include "app/core/modErrorTrap.h"
#include "app/jobs/SchemaUpgrade.h"
#include "app/jobs/modDbState.h"
#include "platform/db/Database.h"
#include "platform/ui/MsgBox.h"

#include <QDateTime>
#include <QFileInfo>

#include <cmath>
#include <limits>
#include <optional>

namespace {

const QString kDamaged = QStringLiteral("Invalid or Damaged Jobfile!");

void damaged() { MsgBox(kDamaged, vbOKOnly); }

QStringList tableNames(db::Database& database)
{
    QStringList names;
    auto st = database.Prepare(QStringLiteral("SELECT name FROM sqlite_master WHERE type = 'table'"));
    while (st.Step())
        names << st.GetText(0).toLower();
    return names;
}

int countOf(const QStringList& names, const QStringList& wanted)
{
    int n = 0;
    for (const QString& name : names)
        if (wanted.contains(name))
            ++n;
    return n;
}

struct InfoRow {
    int TChan = 0;
    double TLat = 0;
    double TLon = 0;
};

// A value that does not convert throws; the caller decides how that is shown.
[[noreturn]] void bad(const char* field)
{
    throw ErrObject(13, std::string("Type mismatch: information.") + field, "modFMdb");
}

void needDate(const QVariant& v)
{
    if (v.isNull())
        bad("CDate");
    bool ok = false;
    v.toDouble(&ok);
    if (ok)
        return;
    const QString t = v.toString().trimmed();
    if (QDateTime::fromString(t, Qt::ISODate).isValid() || QDate::fromString(t, Qt::ISODate).isValid())
        return;
    bad("CDate");
}

double needNumber(const QVariant& v, const char* field)
{
    if (v.isNull())
        bad(field);
    bool ok = false;
    const double d = v.toString().trimmed().toDouble(&ok);
    if (!ok || !std::isfinite(d))
        bad(field);
    return d;
}

int needInt16(const QVariant& v, const char* field)
{
    const double d = std::nearbyint(needNumber(v, field));
    if (d < std::numeric_limits<std::int16_t>::min() || d > std::numeric_limits<std::int16_t>::max())
        throw ErrObject(6, std::string("Overflow: information.") + field, "modFMdb");
    return static_cast<int>(d);
}

void needText(const QVariant& v, const char* field)
{
    if (v.isNull())
        bad(field);
}

InfoRow readInfo(db::Database& database, bool fm)
{
    // Field names are found without regard to case (OffSetN / OffsetN).
    auto st = database.Prepare(QStringLiteral("SELECT * FROM information LIMIT 1"));
    if (!st.Step())
        throw ErrObject(3021, "No current record.", "modFMdb");
    InfoRow row;
    needDate(st.GetValue(QStringLiteral("CDate")));
    row.TChan = needInt16(st.GetValue(QStringLiteral("TChan")), "TChan");
    needText(st.GetValue(QStringLiteral("Comments")), "Comments");
    needText(st.GetValue(QStringLiteral("Source")), "Source");
    row.TLat = needNumber(st.GetValue(QStringLiteral("TLat")), "TLat");
    row.TLon = needNumber(st.GetValue(QStringLiteral("TLon")), "TLon");
    if (fm)
        needText(st.GetValue(QStringLiteral("TClass")), "TClass");
    needNumber(st.GetValue(QStringLiteral("OffsetN")), "OffsetN");
    needNumber(st.GetValue(QStringLiteral("OffsetW")), "OffsetW");
    needInt16(st.GetValue(QStringLiteral("ScanRange")), "ScanRange");
    return row;
}

// The repair question; true when the job may go on.
bool repairChannel(const QString& path, int value)
{
    if (MsgBox(kDamaged + QStringLiteral("\r\nAttempt to Repair?"), vbYesNo) != vbYes)
        return false;
    if (!UpdateInfoTable(path, QStringLiteral("TChan"), value))
        return false;
    SaveJobSilently();
    return true;
}

bool coordinatesValid(const InfoRow& r)
{
    return r.TLat >= -90.0 && r.TLat <= 90.0 && r.TLon >= -180.0 && r.TLon <= 180.0;
}

// The channel (repair offered outside lo..hi) and the site tests of a job
// whose information row was read whole.
bool channelAndSiteAccepted(const QString& path, const InfoRow& info, int lo, int hi, int repairValue)
{
    if ((info.TChan < lo || info.TChan > hi) && !repairChannel(path, repairValue))
        return false;
    if (!coordinatesValid(info)) {
        damaged();
        return false;
    }
    return true;
}

}  // namespace

bool ValidJobFile(const QString& path)
{
    auto& s = DbState();
    if (!QFileInfo(path).isFile()) {
        damaged();
        return false;
    }
    InfoRow info;
    {
        db::Database database;
        try {
            database.Open(path, db::OpenMode::ReadWrite);
            s.gJobHasTV6x = false;
            const int count = countOf(tableNames(database), {QStringLiteral("fm_data"), QStringLiteral("am_data"),
                                                             QStringLiteral("tv6_data"), QStringLiteral("tv6x_data"),
                                                             QStringLiteral("information"), QStringLiteral("party")});
            s.gJobHasTV6x = count == 6;
            if (count != 5 && count != 6) {
                damaged();
                return false;
            }
            database.Prepare(QStringLiteral("SELECT * FROM fm_data LIMIT 0"));
            s.gJobHasAntennaData = database.ColumnExists(QStringLiteral("fm_data"), QStringLiteral("Antenna_ID"));
        } catch (const std::exception&) {
            damaged();
            return false;
        }
        try {
            info = readInfo(database, true);
        } catch (...) {
            FMdbTrap("Function ValidJobFile6", std::current_exception());
            return false;
        }
    }
    if (!channelAndSiteAccepted(path, info, 200, 300, 221))
        return false;
    UpdateMarkerTable(path);
    UpdateTV6xTable(path);
    UpdateVariousTables(path);
    return true;
}

bool ValidTVJobFile(const QString& path)
{
    if (!QFileInfo(path).isFile()) {
        damaged();
        return false;
    }
    InfoRow info;
    try {
        db::Database database(path, db::OpenMode::ReadWrite);
        const int count = countOf(
            tableNames(database),
            {QStringLiteral("am_data"), QStringLiteral("markers"), QStringLiteral("information"),
             QStringLiteral("application"), QStringLiteral("fac_party"), QStringLiteral("facility"),
             QStringLiteral("gen_app_indicators"), QStringLiteral("party"), QStringLiteral("supp_facility"),
             QStringLiteral("intl_tracking"), QStringLiteral("dtv_facility"), QStringLiteral("tv_eng_data")});
        if (count != 10) {
            damaged();
            return false;
        }
        info = readInfo(database, false);
    } catch (const std::exception&) {
        damaged();
        return false;
    }
    if (!channelAndSiteAccepted(path, info, 2, 69, 13))
        return false;
    DbState().gJobHasAntennaData = true;
    return true;
}

bool UpdateInfoTable(const QString& path, const QString& column, const QVariant& value)
{
    try {
        if (!QFileInfo(path).isFile())
            throw ErrObject(53, "File not found: " + path.toStdString(), "modFMdb.UpdateInfoTable");
        db::Database database(path, db::OpenMode::ReadWrite);
        if (!database.ColumnExists(QStringLiteral("information"), column))
            throw ErrObject(3265, "Item not found in this collection.", "modFMdb.UpdateInfoTable");
        const QString sql = QStringLiteral("UPDATE information SET %1 = ?1 WHERE rowid = "
                                           "(SELECT rowid FROM information ORDER BY rowid LIMIT 1)")
                                .arg(db::Database::QuoteIdentifier(column));
        if (database.Execute(sql, value) != 1)
            throw ErrObject(3021, "No current record.", "modFMdb.UpdateInfoTable");
        return true;
    } catch (const std::exception&) {
        MsgBox(QStringLiteral("Update Failed!"), vbOKOnly + vbCritical);
        return false;
    }
}
