#include "app/jobs/StationDbCheck.h"

#include "app/core/modErrorTrap.h"
#include "app/core/modGlobals.h"
#include "app/jobs/JobDbCheck.h"
#include "app/jobs/SchemaUpgrade.h"
#include "app/jobs/modDbState.h"
#include "platform/db/Database.h"
#include "platform/tools/TextNumber.h"
#include "platform/ui/MsgBox.h"

#include <QDir>
#include <QFileInfo>

#include <algorithm>
#include <cmath>
#include <limits>
#include <optional>

namespace {

enum class Kind { FM, TV, Struct, AM };

struct CheckRule {
    QStringList tables;
    int stopAt;
    int minPass;
    QString damagedLine;
    int buttons;
    QString caption;  // "" = the program's title
};

CheckRule ruleOf(Kind kind)
{
    switch (kind) {
    case Kind::FM:
        return {{"fm_data", "am_data", "tv6_data", "tv6x_data", "information", "party"},
                6, 5, QStringLiteral("Invalid or Damaged Master Database!"), vbOKOnly + vbExclamation,
                QStringLiteral("FM Database Error")};
    case Kind::TV:
        return {{"tv_eng_data", "dtv_facility", "facility", "application", "information", "party"},
                6, 5, QStringLiteral("Invalid or Damaged TV Database!"), vbOKOnly, QString()};
    case Kind::Struct:
        return {{"structure", "information"}, 2, 2, QStringLiteral("Invalid or Damaged Structure Database!"),
                vbOKOnly + vbExclamation, QStringLiteral("ASR Database Error.")};
    case Kind::AM:
    default:
        return {{"am_ant_sys", "am_augs", "am_eng_data", "information", "am_towers", "amcmnts", "application",
                 "party", "intl_tracking", "fac_party", "facility"},
                11, 11, QStringLiteral("Invalid or Damaged AM Database!"), vbOKOnly, QString()};
    }
}

QString serviceNameOf(Kind kind);

// The count refused, naming the file; a file that holds another kind's
// tables (the FM master database copied over the AM one) is told as what it is.
QString badCountText(Kind kind, int count, const QString& path, const QStringList& names)
{
    const CheckRule rule = ruleOf(kind);
    QString text;
    switch (kind) {
    case Kind::FM:
    case Kind::TV: text = QStringLiteral("Error 1012.\r\nBad Table Count!"); break;
    case Kind::Struct: text = QStringLiteral("Error 1112.\r\nBad Table Count!"); break;
    case Kind::AM:
    default: text = QStringLiteral("Error 2012.\r\nBad Table Count!"); break;
    }
    text += QStringLiteral("\r\nFound %1 Need %2 in database %3").arg(count).arg(rule.stopAt).arg(path);
    for (const Kind other : {Kind::FM, Kind::TV, Kind::AM, Kind::Struct}) {
        if (other == kind)
            continue;
        const CheckRule theirs = ruleOf(other);
        const auto found = std::count_if(names.begin(), names.end(),
                                         [&](const QString& n) { return theirs.tables.contains(n.toLower()); });
        if (found >= theirs.minPass) {
            text += QStringLiteral("\r\nThe file holds the tables of %1, not of %2: put %2 back in its place "
                                   "(from the program's own data or a copy) or choose another.")
                        .arg(serviceNameOf(other), serviceNameOf(kind));
            break;
        }
    }
    return text;
}

void show(const CheckRule& rule, const QString& text)
{
    MsgBox(text, rule.buttons, rule.caption);
}

// Names of the user tables in the file's own order; empty when the file is
// not a database that can be read.
QStringList tableNames(db::Database& database)
{
    QStringList names;
    try {
        auto st = database.Prepare(
            QStringLiteral("SELECT name FROM sqlite_master WHERE type = 'table' AND name NOT LIKE 'sqlite_%' ORDER BY rowid"));
        while (st.Step())
            names << st.GetText(0);
    } catch (const std::exception&) {
        names.clear();
    }
    return names;
}

std::optional<QString> versionText(db::Database& database)
{
    try {
        auto v = database.QueryValue(QStringLiteral("SELECT version FROM information LIMIT 1"));
        if (!v || v->isNull())
            return std::nullopt;
        return v->toString().trimmed();
    } catch (const std::exception&) {
        return std::nullopt;
    }
}

// The version as a number: the whole text is one ("1.6"), or there is none. A text that is not
// one ("1.6b", "1,6") is logged with the file, as it stands, and is no version: "1,6" is not
// version 1, nor "2OOO" version 2.
std::optional<float> versionOf(db::Database& database, const QString& named)
{
    const std::optional<QString> text = versionText(database);
    if (!text)
        return std::nullopt;
    const textnumber::Reading r = textnumber::Read(text->toStdString());
    if (r.ok() && std::fabs(r.value) <= std::numeric_limits<float>::max())
        return static_cast<float>(r.value);
    if (r.fault != textnumber::Fault::Empty)
        modErrorTrap::WriteErrorLog(QStringLiteral("%1: its version \"%2\" %3; it is taken as no version.")
                                        .arg(QDir::toNativeSeparators(named), *text,
                                             QString::fromStdString(textnumber::Said(r.ok() ? textnumber::Fault::TooLarge : r.fault)))
                                        .toStdString());
    return std::nullopt;
}

void addColumn(db::Database& database, const QString& sql)
{
    try {
        database.Exec(sql);
    } catch (const std::exception&) {
        // Already there: the normal case on a current file.
    }
}

// The table without which a database of the kind serves no search: its
// stations. (The AM check asks for all its tables anyway.)
QString mainTableOf(Kind kind)
{
    switch (kind) {
    case Kind::FM: return QStringLiteral("fm_data");
    case Kind::TV: return QStringLiteral("tv_eng_data");
    default: return {};
    }
}

// The table whose rows are the database's stations: a chosen database with
// none of them would answer every search with nothing, or with stations
// that have no engineering data.
QString stationRowsTableOf(Kind kind)
{
    switch (kind) {
    case Kind::FM: return QStringLiteral("fm_data");
    case Kind::TV: return QStringLiteral("tv_eng_data");
    case Kind::AM: return QStringLiteral("am_ant_sys");
    default: return {};
    }
}

QString serviceNameOf(Kind kind)
{
    switch (kind) {
    case Kind::FM: return QStringLiteral("the FM master database");
    case Kind::TV: return QStringLiteral("the TV master database");
    case Kind::Struct: return QStringLiteral("the antenna structure database");
    case Kind::AM:
    default: return QStringLiteral("the AM database");
    }
}

// A chosen station database is taken, but the stations whose power no study
// can use are named now: a job holding one of them leaves it out of its
// lists, contours and studies, so the user learns it here first.
void NameRowsNoStudyCanUse(Kind kind, const QString& path, const QString& named)
{
    constexpr int kShown = 5;
    QStringList rows;
    try {
        db::Database database(path, db::OpenMode::ReadOnly);
        rows = StationPowerProblems(database, kind == Kind::FM ? ModeFM : kind == Kind::TV ? ModeTV : ModeAM, kShown + 1);
    } catch (const std::exception&) {
        return;   // what cannot be read was judged above
    }
    if (rows.isEmpty())
        return;
    const bool more = rows.size() > kShown;
    if (more)
        rows.removeLast();
    MsgBox(QDir::toNativeSeparators(named) + QStringLiteral("\r\n") +
               QStringLiteral("These station rows hold a power no study can use%1:").arg(more ? QStringLiteral(" (the first %1)").arg(kShown) : QString()) +
               QStringLiteral("\r\n") + rows.join(QStringLiteral("\r\n")) + QStringLiteral("\r\n") +
               QStringLiteral("The database is in use; a job whose scan radius holds one of these stations leaves it "
                              "out of its station list, contours and studies. Correct the database or choose another "
                              "to study them."),
           vbOKOnly + vbExclamation, QString());
}

bool validate(Kind kind, const QString& path, const QString& shownAs = {})
{
    const CheckRule rule = ruleOf(kind);
    // A file the user chose is named in what they are told, with the reason.
    const QString named = shownAs.isEmpty() ? path : shownAs;
    auto refuse = [&](const QString& why) {
        show(rule, QStringLiteral("%1 cannot be used as %2: %3.").arg(QDir::toNativeSeparators(named),
                                                                         serviceNameOf(kind), why));
    };
    auto& s = DbState();
    if (kind == Kind::FM)
        s.gFMDBVersion = 0.0f;
    if (kind == Kind::TV)
        s.gTVDBVersion = 0.0f;

    if (!QFileInfo(path).isFile()) {
        show(rule, QStringLiteral("Error 1011.\r\n") + rule.damagedLine);
        return false;
    }

    int count = 0;
    {
        db::Database database;
        try {
            database.Open(path, db::OpenMode::ReadWrite);
        } catch (const std::exception&) {
        }
        QStringList names;
        if (database.IsOpen()) {
            names = tableNames(database);
            for (const QString& name : names) {
                if (rule.tables.contains(name.toLower()))
                    ++count;
                if (count >= rule.stopAt)
                    break;
            }
        }
        if (!shownAs.isEmpty() && names.isEmpty()) {
            refuse(QStringLiteral("it is not an SQLite database, or holds no tables"));
            return false;
        }
        if (count < rule.minPass || count > rule.stopAt) {
            show(rule, badCountText(kind, count, named, names));
            return false;
        }
        // Enough tables, but the one that holds the stations must be among
        // them: without it every search would fail.
        if (const QString main = mainTableOf(kind); !main.isEmpty()) {
            const bool present = std::any_of(names.begin(), names.end(), [&](const QString& n) {
                return n.compare(main, Qt::CaseInsensitive) == 0;
            });
            if (!present) {
                refuse(QStringLiteral("it has no table %1, which holds its stations").arg(main));
                return false;
            }
        }
        if (const QString rows = stationRowsTableOf(kind); !shownAs.isEmpty() && !rows.isEmpty()) {
            const QString actual = [&] {
                for (const QString& n : names)
                    if (n.compare(rows, Qt::CaseInsensitive) == 0)
                        return n;
                return QString();
            }();
            bool any = false;
            try {
                any = !actual.isEmpty() &&
                      database.QueryValue(QStringLiteral("SELECT 1 FROM %1 LIMIT 1").arg(db::Database::QuoteIdentifier(actual)))
                          .has_value();
            } catch (const std::exception&) {
                any = false;
            }
            if (!any) {
                refuse(QStringLiteral("its table %1, which holds its stations, is empty").arg(rows));
                return false;
            }
        }
        if (kind != Kind::Struct) {
            const std::optional<float> version = versionOf(database, named);
            if (kind == Kind::FM)
                s.gFMDBVersion = version.value_or(0.0f);
            else if (kind == Kind::TV)
                s.gTVDBVersion = version.value_or(0.0f);
            else if (version)
                s.gAMDBVersion = *version;
        }
        if (kind == Kind::FM) {
            // Only a table named exactly fm_data gets the columns.
            const bool exact = tableNames(database).contains(QStringLiteral("fm_data"));
            if (exact && s.gFMDBVersion < 1.22f) {
                addColumn(database, QStringLiteral("ALTER TABLE fm_data ADD COLUMN facility_id bigint;"));
                addColumn(database, QStringLiteral("ALTER TABLE fm_data ADD COLUMN asd_service text;"));
            }
            if (exact && s.gFMDBVersion < 1.6f)
                addColumn(database, QStringLiteral("ALTER TABLE fm_data ADD COLUMN vert_erp real;"));
        }
    }

    if (kind == Kind::FM) {
        UpdateVariousTables(path);
        if (Globals().gProcessingTask == QLatin1String("NoOp")) {
            UpdateMarkerTable(path);
            UpdateTV6xTable(path);
        } else {
            s.gFMDBHasTV6x = count == 6;
        }
    }
    if (!shownAs.isEmpty() && kind != Kind::Struct)
        NameRowsNoStudyCanUse(kind, path, named);
    return true;
}

}  // namespace

bool ValidFMDFile(const QString& path) { return validate(Kind::FM, path); }
bool ValidTVDFile(const QString& path) { return validate(Kind::TV, path); }
bool ValidFMDFile(const QString& path, const QString& shownAs) { return validate(Kind::FM, path, shownAs); }
bool ValidTVDFile(const QString& path, const QString& shownAs) { return validate(Kind::TV, path, shownAs); }
bool ValidAMDFile(const QString& path, const QString& shownAs) { return validate(Kind::AM, path, shownAs); }
bool ValidStructFile(const QString& path) { return validate(Kind::Struct, path); }
bool ValidAMDFile(const QString& path) { return validate(Kind::AM, path); }
