#include "app/jobs/JobDbCheck.h"

#include "app/core/modErrorTrap.h"
#include "app/core/modGlobals.h"
#include "app/jobs/JobHooks.h"
#include "app/jobs/JobRecordSettings.h"
#include "app/jobs/JobTVStation.h"
#include "app/jobs/SchemaUpgrade.h"
#include "app/jobs/modDbState.h"
#include "platform/db/Database.h"
#include "platform/ui/MsgBox.h"

#include <QFileInfo>

#include <cmath>
#include <limits>
#include <optional>
#include <stdexcept>
#include <vector>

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

// The tables the open counts: an FM job holds 5 or 6 of these (tv6x_data is
// newer), a TV job 10 of its list, an AM job all ten of its own (its
// information and marker tables beside them).
const QStringList& fmJobTables()
{
    static const QStringList t{QStringLiteral("fm_data"),   QStringLiteral("am_data"),     QStringLiteral("tv6_data"),
                               QStringLiteral("tv6x_data"), QStringLiteral("information"), QStringLiteral("party")};
    return t;
}

const QStringList& tvJobTables()
{
    static const QStringList t{
        QStringLiteral("am_data"),      QStringLiteral("markers"),       QStringLiteral("information"),
        QStringLiteral("application"),  QStringLiteral("fac_party"),     QStringLiteral("facility"),
        QStringLiteral("gen_app_indicators"), QStringLiteral("party"),   QStringLiteral("supp_facility"),
        QStringLiteral("intl_tracking"), QStringLiteral("dtv_facility"), QStringLiteral("tv_eng_data")};
    return t;
}

const QStringList& amJobTables()
{
    static const QStringList t{QStringLiteral("am_ant_sys"),  QStringLiteral("am_augs"),      QStringLiteral("am_eng_data"),
                               QStringLiteral("am_towers"),   QStringLiteral("amcmnts"),      QStringLiteral("application"),
                               QStringLiteral("fac_party"),   QStringLiteral("facility"),     QStringLiteral("intl_tracking"),
                               QStringLiteral("party")};
    return t;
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
    bool TChanEmpty = false;   // no channel at all: repaired like one out of range
    double TLat = 0;
    double TLon = 0;
};

// A field of the information row that cannot be taken, and why, in the
// user's words.
struct BadField : std::runtime_error {
    BadField(const char* f, QString w) : std::runtime_error(f), field(QString::fromLatin1(f)), why(std::move(w)) {}
    QString field;
    QString why;
};

QString shown(const QVariant& v)
{
    QString t = v.toString();
    if (t.size() > 40)
        t = t.left(40) + QStringLiteral("...");
    return QStringLiteral("'") + t + QStringLiteral("'");
}

double needNumber(const QVariant& v, const char* field)
{
    QString why;
    if (const std::optional<double> d = StoredNumber(v, why))
        return *d;
    throw BadField(field, why);
}

int needInt16(const QVariant& v, const char* field)
{
    const double d = std::nearbyint(needNumber(v, field));
    if (d < std::numeric_limits<std::int16_t>::min() || d > std::numeric_limits<std::int16_t>::max())
        throw BadField(field, shown(v) + QStringLiteral(" is too large"));
    return static_cast<int>(d);
}

// A station's power no study can use: a negative ERP, a text that is not a
// number, or an infinite one, named by its table, column and station. A Null
// or blank power is no figure (the station has none on that plane) and
// passes, as do tables and columns an older database does not have.
struct PowerColumn {
    const char* table;
    const char* column;
};

// Every refused power of the columns, at most `limit` of them, as BadFields.
std::vector<BadField> powerProblems(db::Database& database, std::initializer_list<PowerColumn> columns, int limit)
{
    std::vector<BadField> found;
    for (const PowerColumn& c : columns) {
        const QString table = QString::fromLatin1(c.table), column = QString::fromLatin1(c.column);
        if (!database.TableExists(table) || !database.ColumnExists(table, column))
            continue;
        const QString station = database.ColumnExists(table, QStringLiteral("application_id"))
                                    ? QStringLiteral("application_id")
                                    : QStringLiteral("rowid");
        const QString q = db::Database::QuoteIdentifier(column);
        // Real and integer values are judged here already; only the rows that
        // may fail come back.
        auto st = database.Prepare(QStringLiteral("SELECT %1, %2 FROM %3 WHERE %2 IS NOT NULL AND "
                                                  "(typeof(%2) NOT IN ('integer', 'real') OR %2 < 0 OR "
                                                  "abs(%2) > 1.7976931348623157e308) ORDER BY rowid")
                                       .arg(station, q, db::Database::QuoteIdentifier(table)));
        while (st.Step()) {
            const QVariant v = st.GetValue(1);
            const QString text = v.toString().trimmed();
            if (text.isEmpty())
                continue;
            const QString which = QStringLiteral(" (station %1 %2)").arg(station, st.GetValue(0).toString());
            bool ok = false;
            const double kw = text.toDouble(&ok);
            const std::string field = (table + QLatin1Char('.') + column).toStdString();
            if (!ok || !std::isfinite(kw))
                found.emplace_back(field.c_str(), shown(v) + QStringLiteral(" is not a number") + which);
            else if (kw < 0)
                found.emplace_back(field.c_str(), QString::number(kw, 'g', 10) + QStringLiteral(" kW is negative") + which);
            else
                continue;
            if (static_cast<int>(found.size()) >= limit)
                return found;
        }
    }
    return found;
}

// The power columns of a station database, by program mode (a job of the
// mode holds the same tables).
std::initializer_list<PowerColumn> powerColumnsOf(int mode)
{
    static const std::initializer_list<PowerColumn> fm{{"fm_data", "max_horiz_erp"},
                                                       {"fm_data", "horiz_erp"},
                                                       {"fm_data", "vert_erp"},
                                                       {"tv6x_data", "effective_erp"}};
    static const std::initializer_list<PowerColumn> tv{{"tv_eng_data", "effective_erp"}, {"dtv_allotment", "erp"}};
    static const std::initializer_list<PowerColumn> am{{"am_ant_sys", "power"}};
    return mode == ModeTV ? tv : mode == ModeAM ? am : fm;
}

// A job has one information row: with two, which one is the job (its
// centre, channel, comments) cannot be told, and the job is refused rather
// than opened on either.
void needOneInfoRow(db::Database& database)
{
    const qint64 rows =
        database.QueryValue(QStringLiteral("SELECT count(*) FROM information")).value_or(QVariant(0)).toLongLong();
    if (rows > 1)
        throw BadField("", QStringLiteral("The job's information table has %1 rows; a job has one.").arg(rows));
}

InfoRow readInfo(db::Database& database)
{
    needOneInfoRow(database);
    // Field names are found without regard to case (OffSetN / OffsetN).
    auto st = database.Prepare(QStringLiteral("SELECT * FROM information LIMIT 1"));
    if (!st.Step())
        throw BadField("", QStringLiteral("The job's information table has no row."));
    InfoRow row;
    // An empty channel is no channel of the mode, as 0 is: the repair is
    // offered for both.
    if (const QVariant chan = st.GetValue(QStringLiteral("TChan")); chan.isNull() || chan.toString().trimmed().isEmpty())
        row.TChanEmpty = true;
    else
        row.TChan = needInt16(chan, "TChan");
    row.TLat = needNumber(st.GetValue(QStringLiteral("TLat")), "TLat");
    row.TLon = needNumber(st.GetValue(QStringLiteral("TLon")), "TLon");
    // The job's notes (creation date, comments, source), the scan range,
    // the centre's offsets and an FM job's classes are not the job: one that
    // does not read is set aside once the job is accepted
    // (JobRecordSettings.h).
    return row;
}

// The job file the user opened, when `path` is the open job's database;
// else the database itself.
QString fileShown(const QString& path)
{
    const auto& g = Globals();
    return !g.gJobFilePath.isEmpty() && g.gJobDBPath == path ? g.gJobFilePath : path;
}

// "Invalid or Damaged Jobfile!", the file, and the field with what is wrong.
// A field without a table is one of the information row's.
QString fieldText(const QString& field, const QString& why)
{
    if (field.isEmpty())
        return why;
    const QString qualified = field.contains(QLatin1Char('.')) ? field : QStringLiteral("information.") + field;
    return qualified + QStringLiteral(": ") + why + QStringLiteral(".");
}

QString damagedText(const QString& path, const QString& field, const QString& why)
{
    QString text = kDamaged + QStringLiteral("\r\n") + fileShown(path) + QStringLiteral("\r\n") + fieldText(field, why);
    // The site is the job's centre, around which its stations were gathered:
    // no other value can stand in for it.
    if (field == QLatin1String("TLat") || field == QLatin1String("TLon"))
        text += QStringLiteral("\r\nThe job is built around its site, so it cannot be opened without one. Open a copy "
                               "of the job file saved before it was changed, or build the job again at its site with "
                               "File > New Job.");
    return text;
}

void refuse(const QString& path, const QString& field, const QString& why)
{
    // The log names the field as the user is shown it.
    modErrorTrap::WriteErrorLog(("Job check: " + path + QStringLiteral(": ") + fieldText(field, why)).toStdString());
    MsgBox(damagedText(path, field, why), vbOKOnly + vbExclamation);
}

// The channel a repair sets, and why in the user's words. A TV job built
// around a station takes that station's channel, so it keeps its service;
// otherwise the mode's repair value.
std::pair<int, QString> repairValueOf(const QString& path, int fallback, bool tv)
{
    if (tv) {
        try {
            db::Database job(path, db::OpenMode::ReadOnly);
            if (const auto own = FindJobTVStationAtSite(job); own && own->channel >= 2 && own->channel <= 69)
                return {own->channel, QStringLiteral("the channel of the job's station at its site (application %1, "
                                                     "service %2)")
                                          .arg(own->applicationId)
                                          .arg(own->service)};
        } catch (const std::exception&) {
        }
    }
    return {fallback, QStringLiteral("the program's repair value")};
}

// The repair question, saying what Yes sets; true when the job may go on.
// The repaired value is in the open job's database only: the job counts as
// changed and its file is written when the user saves it.
bool repairChannel(const QString& path, const QString& why, int fallback, bool tv)
{
    const auto [value, reason] = repairValueOf(path, fallback, tv);
    if (MsgBox(damagedText(path, QStringLiteral("TChan"), why) + QStringLiteral("\r\nAttempt to Repair?\r\n") +
                   QStringLiteral("Yes sets information.TChan to %1 (%2); the job file is written when you save the "
                                  "job.")
                       .arg(value)
                       .arg(reason),
               vbYesNo) != vbYes)
        return false;
    if (!UpdateInfoTable(path, QStringLiteral("TChan"), value))
        return false;
    JobFiles().repairedAtOpen = QStringLiteral("information.TChan %1 -> %2").arg(why.section(QLatin1Char(' '), 0, 0)).arg(value);
    modErrorTrap::WriteErrorLog(("Job check: " + path + QStringLiteral(": ") + fieldText(QStringLiteral("TChan"), why) +
                                 QStringLiteral(" Repaired: ") + JobFiles().repairedAtOpen)
                                    .toStdString());
    return true;
}

QString number(double v) { return QString::number(v, 'g', 10); }

// A TV job takes its service from its station on its channel; a job whose
// channel has none while a station lies at its site on another channel (a
// channel typed or damaged since the job was built) opens as a station of its
// own, and the user is told so rather than finding the service changed.
void noteStationOnAnotherChannel(const QString& path)
{
    try {
        db::Database job(path, db::OpenMode::ReadOnly);
        if (FindJobTVStation(job))
            return;
        const auto there = FindJobTVStationAtSite(job);
        if (!there)
            return;
        const int channel = job.QueryValue(QStringLiteral("SELECT TChan FROM information LIMIT 1")).value_or(0).toInt();
        MsgBox(fileShown(path) + QStringLiteral("\r\nThe job is on channel %1, but the station at its site "
                                                "(application %2, service %3) is on channel %4: the job opens as a "
                                                "station of its own on channel %1, service \"Digital LPTV\". Choose "
                                                "the channel or the service on the job panel if that is not what "
                                                "you meant.")
                                     .arg(channel)
                                     .arg(there->applicationId)
                                     .arg(there->service)
                                     .arg(there->channel),
               vbOKOnly + vbInformation);
    } catch (const std::exception&) {
        // What cannot be read is refused by the checks themselves.
    }
}

// The channel (repair offered outside lo..hi) and the site tests of a job
// whose information row was read whole.
bool channelAndSiteAccepted(const QString& path, const InfoRow& info, int lo, int hi, int repairValue,
                            const QString& service)
{
    if (info.TChanEmpty || info.TChan < lo || info.TChan > hi) {
        const QString why = (info.TChanEmpty ? QStringLiteral("''") : QString::number(info.TChan)) +
                            QStringLiteral(" is not ") + service +
                            QStringLiteral(" channel (%1 to %2)").arg(lo).arg(hi);
        if (!repairChannel(path, why, repairValue, lo == 2))
            return false;
    }
    if (const QString why = SiteProblem(info.TLat, info.TLon, "TLat", "TLon"); !why.isEmpty()) {
        refuse(path, why.section(QLatin1Char(':'), 0, 0), why.section(QLatin1Char(':'), 1).trimmed());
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
            const int count = countOf(tableNames(database), fmJobTables());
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
            info = readInfo(database);
        } catch (const BadField& e) {
            refuse(path, e.field, e.why);
            return false;
        } catch (...) {
            FMdbTrap("Function ValidJobFile6", std::current_exception());
            return false;
        }
    }
    if (!channelAndSiteAccepted(path, info, 200, 300, 221, QStringLiteral("an FM")))
        return false;
    SetAsideBadSettingsAtOpen(path, fileShown(path), ModeFM);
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
        const int count = countOf(tableNames(database), tvJobTables());
        if (count != 10) {
            damaged();
            return false;
        }
        info = readInfo(database);
    } catch (const BadField& e) {
        refuse(path, e.field, e.why);
        return false;
    } catch (const std::exception&) {
        damaged();
        return false;
    }
    if (!channelAndSiteAccepted(path, info, 2, 69, 13, QStringLiteral("a TV")))
        return false;
    if (JobFiles().repairedAtOpen.isEmpty())
        noteStationOnAnotherChannel(path);
    SetAsideBadSettingsAtOpen(path, fileShown(path), ModeTV);
    DbState().gJobHasAntennaData = true;
    return true;
}

bool HasJobTablesOf(const QString& path, int mode)
{
    if (!QFileInfo(path).isFile())
        return false;
    try {
        db::Database database(path, db::OpenMode::ReadOnly);
        QStringList names = tableNames(database);
        if (mode == ModeAM)
            return countOf(names, amJobTables()) == amJobTables().size();
        if (mode == ModeTV)
            return countOf(names, tvJobTables()) == 10;
        const int count = countOf(names, fmJobTables());
        return count == 5 || count == 6;
    } catch (const std::exception& e) {
        modErrorTrap::WriteErrorLog(("Job check: " + path + QStringLiteral(": ") + QString::fromUtf8(e.what())).toStdString());
        return false;
    }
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

QString SiteProblem(double lat, double lon, const char* latField, const char* lonField)
{
    if (!(lat >= -90.0 && lat <= 90.0))
        return QString::fromLatin1(latField) + QStringLiteral(": ") + number(lat) + QStringLiteral(" is outside -90 to 90");
    if (!(lon >= -180.0 && lon <= 180.0))
        return QString::fromLatin1(lonField) + QStringLiteral(": ") + number(lon) +
               QStringLiteral(" is outside -180 to 180");
    return {};
}

bool IsAMFrequency(double kHz) { return kAMBand_kHz.Holds(kHz) && std::fmod(kHz, 10.0) == 0.0; }

QString AMJobInformationProblem(const QString& path)
{
    try {
        db::Database database(path, db::OpenMode::ReadOnly);
        needOneInfoRow(database);
        auto st = database.Prepare(QStringLiteral("SELECT * FROM information LIMIT 1"));
        if (!st.Step())
            return damagedText(path, QString(), QStringLiteral("The job's information table has no row."));
        const double freq = needNumber(st.GetValue(QStringLiteral("TFreq")), "TFreq");
        if (!IsAMFrequency(freq))
            return damagedText(path, QStringLiteral("TFreq"),
                               number(freq) + QStringLiteral(" kHz is not an AM frequency (530 to 1700 kHz, in steps of 10)"));
        const double lat = needNumber(st.GetValue(QStringLiteral("TLat")), "TLat");
        const double lon = needNumber(st.GetValue(QStringLiteral("TLon")), "TLon");
        if (const QString why = SiteProblem(lat, lon, "TLat", "TLon"); !why.isEmpty())
            return damagedText(path, why.section(QLatin1Char(':'), 0, 0), why.section(QLatin1Char(':'), 1).trimmed());
        return {};
    } catch (const BadField& e) {
        return damagedText(path, e.field, e.why);
    } catch (const std::exception& e) {
        return damagedText(path, QString(), QString::fromUtf8(e.what()));
    }
}

QStringList StationPowerProblems(db::Database& database, int mode, int limit)
{
    QStringList lines;
    for (const BadField& f : powerProblems(database, powerColumnsOf(mode), limit))
        lines << f.field + QStringLiteral(": ") + f.why;
    return lines;
}

QString BuiltJobProblem(const QString& path, int mode)
{
    if (mode == ModeAM) {
        // The same check as the AM open, less its heading and file lines.
        const QString text = AMJobInformationProblem(path);
        return text.isEmpty() ? text : text.section(QStringLiteral("\r\n"), 2, 2);
    }
    try {
        db::Database database(path, db::OpenMode::ReadOnly);
        const InfoRow info = readInfo(database);
        if (const QString why = SiteProblem(info.TLat, info.TLon, "TLat", "TLon"); !why.isEmpty())
            return fieldText(why.section(QLatin1Char(':'), 0, 0), why.section(QLatin1Char(':'), 1).trimmed());
        return {};
    } catch (const BadField& e) {
        return fieldText(e.field, e.why);
    } catch (const std::exception& e) {
        return QString::fromUtf8(e.what());
    }
}
