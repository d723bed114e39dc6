/*
 * Reads dates from fixed positions in file names and uses them to pick the newest database file in
 * a folder. Parsing yields an invalid date on failure, and callers decide what that means: the
 * no-date value, a skipped file or an abandoned search. Both searches go through a name-sorted
 * listing and keep a file only when its date is strictly later than the best so far. Errors thrown
 * while listing are caught inside each search and handed to the error trap, so callers see an
 * empty string.
 */
#include "app/core/modDatedNames.h"

#include "app/core/modErrorTrap.h"
#include "app/core/modGlobals.h"

#include <QDir>
#include <QFileInfo>

#include <array>

namespace {
// Gives 1 to 12, or 0 for text that is not exactly one of the abbreviations; ParseDatedName takes
// 0 as a refusal.
int monthOf(const QString& abbrev)
{
    static const std::array<const char*, 12> names{"jan", "feb", "mar", "apr", "may", "jun",
                                                   "jul", "aug", "sep", "oct", "nov", "dec"};
    const QString m = abbrev.toLower();
    for (int i = 0; i < 12; ++i)
        if (m == QLatin1String(names[i]))
            return i + 1;
    return 0;
}

// Empty text is refused explicitly, since the loop alone would accept it.
bool allDigits(const QString& s)
{
    if (s.isEmpty())
        return false;
    for (QChar c : s)
        if (!c.isDigit())
            return false;
    return true;
}

// Records a name that cannot be dated as a type mismatch, with show false so that the user is not
// asked.
void logOnly(const std::string& location, const std::string& what)
{
    bool show = false;
    const ErrObject err(13, "Type mismatch: " + what, "modUtils");
    modErrorTrap::ErrTrap(location, show, err);
}

// Plain file names of the folder, sorted by name; throws when the folder is missing.
QStringList filesOf(const QString& folder)
{
    // The empty name is tested separately because QDir takes it as the current directory, which
    // exists and would be searched by mistake.
    const QDir dir(folder);
    if (folder.isEmpty() || !dir.exists())
        throw ErrObject(76, "Path not found: " + folder.toStdString(), "modFMdb");
    // Name order matters: with the strict date comparison in the searches, the first of several
    // equally dated files is kept.
    return dir.entryList(QDir::Files | QDir::Hidden, QDir::Name);
}

// Newest file of the database folder whose lower-case name ends with the
// ending; a name that does not date ends the search with "".
QString latestStrict(const QString& ending, const std::string& procedure)
{
    try {
        const QString folder = Globals().DatabaseFolder;
        QDate best = NoDateValue();
        QString found;
        for (const QString& name : filesOf(folder)) {
            if (!name.toLower().endsWith(ending))
                continue;
            const QDate d = ParseDatedName(name);
            if (!d.isValid()) {
                // One unreadable date discards even a good file found earlier in the loop, whereas
                // GetLatestDB passes over such names.
                logOnly("modFMdb:" + procedure + ":1", name.toStdString());
                return {};
            }
            if (d > best) {
                best = d;
                found = QDir(folder).filePath(name);
            }
        }
        return found;
    } catch (...) {
        bool show = false;
        modErrorTrap::ErrTrap("modFMdb:" + procedure + ":2", show, std::current_exception());
        return {};
    }
}
} // namespace

QDate NoDateValue() { return QDate(1955, 2, 22); }

QDate ParseDatedName(const QString& name)
{
    // Eleven characters are needed to reach the second digit of the day.
    if (name.size() <= 10)
        return {};
    // For "2011_Jan_05.fmd", positions 0, 5 and 9 give "2011", "Jan" and "05". Trimming lets a
    // blank-padded year or day through.
    const QString year = name.mid(0, 4).trimmed();
    const QString day = name.mid(9, 2).trimmed();
    const int month = monthOf(name.mid(5, 3));
    if (!allDigits(year) || !allDigits(day) || month == 0)
        return {};
    return QDate(year.toInt(), month, day.toInt());   // invalid for 31 Feb and the like
}

QDate GetDateValueFromFileName(const QString& name)
{
    // Short names, including the empty one for no file found, return here before the parse so that
    // they leave no log entry.
    if (name.size() <= 10)
        return NoDateValue();
    const QDate d = ParseDatedName(name);
    if (!d.isValid()) {
        logOnly("Module; modUtils: GetDateValueFromFileName Line:2", name.toStdString());
        return NoDateValue();
    }
    return d;
}

QString GetLatestDB(const QString& ending, bool archive)
{
    try {
        QString folder = Globals().DatabaseFolder;
        if (archive)
            folder = QDir(folder).filePath(QStringLiteral("archive"));
        // An ending that trims to nothing must match no file, hence the empty test in the loop;
        // endsWith would otherwise accept every name.
        const QString end = ending.trimmed().toLower();
        QDate best = NoDateValue();
        QString found;
        for (const QString& name : filesOf(folder)) {
            if (end.isEmpty() || !name.toLower().endsWith(end))
                continue;
            const QDate d = ParseDatedName(name);
            if (d.isValid() && d > best) {
                best = d;
                found = QDir(folder).filePath(name);
            }
        }
        return found;
    } catch (...) {
        // Here show starts as true, unlike in the strict searches, where a failure is only logged.
        bool show = true;
        modErrorTrap::ErrTrap("modFMdb:GetLatestDB:1", show, std::current_exception());
        return {};
    }
}

QString GetLatestStructureDB() { return latestStrict(QStringLiteral("_structure.rtr"), "GetLatestStructureDB"); }

QString GetLatestAirportDB() { return latestStrict(QStringLiteral("_airport.mdb"), "GetLatestAirportDB"); }
