/*
 * Builds a SQLite database from ULS record files: a table for each kept record type, laid out by
 * the field definitions, and a LatLon table of decimal positions derived from LO. Each input is
 * read and split into records in memory, the earlier rows of the licences it names are deleted,
 * and its own rows are inserted, so the order of the inputs decides which data stays. All the work
 * goes into a ".part" file in one transaction, and that file takes the output's place only after
 * the commit. Failures travel as exceptions up to RunUlsDb, which turns them into an exit status.
 */
#include "tools/ulsdb/UlsDb.h"

#include "platform/db/Database.h"
#include "platform/tools/Archiver.h"
#include "platform/tools/FileTools.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QRegularExpression>
#include <QSet>
#include <QTemporaryDir>

#include <cctype>
#include <cmath>
#include <stdexcept>

namespace ulsdb {

namespace {

[[noreturn]] void Fail(const QString& text) { throw std::runtime_error(text.toStdString()); }

// A record opens with two capital letters and a "|", as in "HD|". The length is tested first
// because short and blank lines come through here too.
bool IsRecordStart(const QByteArray& line)
{
    return line.size() >= 3 && line[2] == '|' && std::isupper(static_cast<unsigned char>(line[0])) &&
           std::isupper(static_cast<unsigned char>(line[1]));
}

// The records of one file by type. A line that does not open a record
// continues the one before it (a field holding a line break).
void ReadRecords(const QByteArray& bytes, std::map<QString, std::vector<QStringList>>& byType, long& skipped)
{
    const QSet<QString> kept(KeptRecordTypes().begin(), KeptRecordTypes().end());
    QByteArray pending;
    // Ends the record being gathered. With nothing pending it does nothing, so the first record of
    // a file does not count as skipped; a record of a type not kept counts once, however many
    // lines it spans.
    const auto flush = [&] {
        if (pending.isEmpty())
            return;
        const QStringList fields = SplitRecord(pending);
        const QString type = fields.value(0);
        if (kept.contains(type))
            byType[type].push_back(fields);
        else
            ++skipped;
        pending.clear();
    };
    for (QByteArray line : bytes.split('\n')) {
        if (line.endsWith('\r'))
            line.chop(1);
        if (IsRecordStart(line)) {
            flush();
            pending = line;
        } else if (!pending.isEmpty()) {
            // The line break becomes one space. The empty piece after a file's final newline also
            // lands here, and the space it adds to the last field is trimmed off by SplitRecord.
            pending += ' ' + line;
        } else if (!line.trimmed().isEmpty()) {
            // Reached only before the first record of a file, since from then on something is
            // always pending.
            ++skipped;
        }
    }
    // No further record start follows the last record, so it has to be ended here.
    flush();
}

QByteArray ReadWhole(const QString& path)
{
    QFile f(path);
    if (!f.open(QIODevice::ReadOnly))
        Fail(QStringLiteral("%1 could not be read.").arg(QDir::toNativeSeparators(path)));
    return f.readAll();
}

// The record files of one input: the file itself, or the kept record files
// of a zip archive.
std::vector<QByteArray> InputFiles(const QString& path)
{
    // Anything not named ".zip" is taken as a record file, whatever its name.
    if (!path.endsWith(QStringLiteral(".zip"), Qt::CaseInsensitive))
        return {ReadWhole(path)};
    // The folder goes when this function returns, so the files are read into memory and no paths
    // are handed back.
    QTemporaryDir tmp;
    if (!tmp.isValid())
        Fail(QStringLiteral("No temporary folder for unpacking %1.").arg(path));
    std::vector<QByteArray> out;
    try {
        ZipReader zip(path);
        for (const QString& file : zip.ExtractAll(tmp.path())) {
            // The base name must be a kept type in either case: "en.dat" is read as EN. Other
            // members are passed over without being counted.
            const QString base = QFileInfo(file).completeBaseName().toUpper();
            if (QFileInfo(file).suffix().compare(QStringLiteral("dat"), Qt::CaseInsensitive) == 0 &&
                KeptRecordTypes().contains(base))
                out.push_back(ReadWhole(file));
        }
    } catch (const std::runtime_error&) {
        // Already carries a readable message, such as ReadWhole's, so it is not wrapped a second
        // time as an unpacking failure.
        throw;
    } catch (const std::exception& e) {
        Fail(QStringLiteral("%1 could not be unpacked: %2").arg(path, QString::fromUtf8(e.what())));
    }
    return out;
}

// Picks the value to store: a null for empty text, a number where a NUMERIC column holds one, else
// the text. The integer is tried first, so long identifiers do not pass through a double. In a
// NUMERIC column "12" becomes 12, "12.50" becomes 12.5 and "N/A" stays text; in a TEXT column
// "007" keeps its zeros.
QVariant FieldValue(const QString& text, const Column& c)
{
    if (text.isEmpty())
        return {};
    if (c.affinity == QLatin1String("NUMERIC")) {
        bool ok = false;
        const qint64 i = text.toLongLong(&ok);
        if (ok)
            return i;
        const double d = text.toDouble(&ok);
        if (ok && std::isfinite(d))
            return d;
    }
    return text;
}

}  // namespace

const QStringList& KeptRecordTypes()
{
    // One static list, returned by reference: ReadRecords takes begin() and end() from separate
    // calls, which must refer to the same object.
    static const QStringList types{QStringLiteral("HD"), QStringLiteral("LO"), QStringLiteral("AN"),
                                   QStringLiteral("BC"), QStringLiteral("EM"), QStringLiteral("EN"),
                                   QStringLiteral("MW"), QStringLiteral("SH")};
    return types;
}

std::map<QString, std::vector<Column>> ParseDefinitions(const QByteArray& ddl)
{
    std::map<QString, std::vector<Column>> out;
    // The two characters after "PUBACC_" are the record type; a schema name before it ("dbo.") is
    // optional.
    static const QRegularExpression head(QStringLiteral("create\\s+table\\s+(?:\\w+\\.)?PUBACC_(\\w\\w)\\s*\\("),
                                         QRegularExpression::CaseInsensitiveOption);
    static const QRegularExpression column(QStringLiteral("^\\s*(\\w+)\\s+(\\w+)"));
    const QString text = QString::fromLatin1(ddl);
    auto it = head.globalMatch(text);
    while (it.hasNext()) {
        const QRegularExpressionMatch m = it.next();
        const QString type = m.captured(1).toUpper();
        // Column types hold their own parentheses ("numeric(9,0)"): the list
        // ends at a line that opens with ")".
        static const QRegularExpression closing(QStringLiteral("\\n\\s*\\)"));
        const QRegularExpressionMatch c = closing.match(text, m.capturedEnd());
        // Without a closing line the list runs to the end of the text.
        const int close = c.hasMatch() ? static_cast<int>(c.capturedStart()) : static_cast<int>(text.size());
        std::vector<Column> cols;
        QSet<QString> seen;
        for (const QString& line : text.mid(m.capturedEnd(), close - m.capturedEnd()).split(QLatin1Char('\n'))) {
            const QRegularExpressionMatch cm = column.match(line);
            if (!cm.hasMatch())
                continue;
            const QString name = cm.captured(1);
            if (seen.contains(name.toLower()))
                continue;
            seen.insert(name.toLower());
            const QString t = cm.captured(2).toLower();
            // The pattern for the type stops at the parenthesis, so "numeric(9,0)" arrives as
            // "numeric". Types not named here, such as char or varchar, become TEXT.
            const bool numeric = t.startsWith(QLatin1String("numeric")) || t == QLatin1String("int") ||
                                 t == QLatin1String("smallint") || t == QLatin1String("tinyint") ||
                                 t == QLatin1String("money") || t == QLatin1String("decimal") ||
                                 t == QLatin1String("float") || t == QLatin1String("real");
            cols.push_back({name, numeric ? QStringLiteral("NUMERIC") : QStringLiteral("TEXT")});
        }
        // The first definition with columns wins when a type is defined twice.
        if (!cols.empty() && !out.count(type))
            out[type] = std::move(cols);
    }
    // BuildUlsDatabase relies on this check: it looks up every kept type with at(), takes field 1
    // of a record as the licence's identifier, and names unique_system_identifier in its indexes
    // and deletes.
    for (const QString& t : KeptRecordTypes()) {
        const auto f = out.find(t);
        if (f == out.end() || f->second.size() < 2 ||
            f->second[1].name.compare(QLatin1String("unique_system_identifier"), Qt::CaseInsensitive) != 0)
            Fail(QStringLiteral("The field definitions have no usable record type %1.").arg(t));
    }
    return out;
}

QStringList SplitRecord(const QByteArray& line)
{
    QByteArray l = line;
    while (l.endsWith('\r') || l.endsWith('\n'))
        l.chop(1);
    QStringList out;
    // Empty fields stay in the list, because a field is matched to its column by position alone:
    // "HD|12||X" gives four fields, the third empty. Latin-1 maps every byte to a character, so no
    // input fails to decode.
    for (const QByteArray& f : l.split('|'))
        out << QString::fromLatin1(f).trimmed();
    return out;
}

// Only the degrees are required; minutes or seconds that are empty or not a number count as 0.
// South and west come out negative, so 40, 30, 36, "S" gives 40 + 0.5 + 0.01, negated to -40.51.
// On false, out is left as it was.
bool DecimalDegrees(const QString& deg, const QString& min, const QString& sec, const QString& dir, double& out)
{
    bool ok = false;
    const double d = deg.trimmed().toDouble(&ok);
    if (!ok || !std::isfinite(d))
        return false;
    const double m = min.trimmed().toDouble();
    const double s = sec.trimmed().toDouble();
    double v = d + (std::isfinite(m) ? m : 0) / 60.0 + (std::isfinite(s) ? s : 0) / 3600.0;
    const QString x = dir.trimmed().toUpper();
    if (x == QLatin1String("S") || x == QLatin1String("W"))
        v = -v;
    out = v;
    return true;
}

BuildSummary BuildUlsDatabase(const QString& outPath, const QString& definitionsPath, const QStringList& inputs)
{
    // Parsed before the part file is made, so unusable definitions end the build with nothing
    // written.
    const auto defs = ParseDefinitions(ReadWhole(definitionsPath));
    BuildSummary summary;
    const QString part = outPath + QStringLiteral(".part");
    // A part file left by an interrupted run would already hold these tables, and CREATE TABLE
    // would fail.
    QFile::remove(part);
    try {
        // Declared inside the try block, so that the transaction and the database are destroyed
        // before the handler below removes the file.
        db::Database d(part);
        db::Transaction tx(d);
        for (const QString& t : KeptRecordTypes()) {
            QStringList cols;
            for (const Column& c : defs.at(t))
                cols << db::Database::QuoteIdentifier(c.name) + QLatin1Char(' ') + c.affinity;
            d.Exec(QStringLiteral("CREATE TABLE %1 (%2)").arg(t, cols.join(QStringLiteral(", "))));
            // The deletes for later inputs search by this column, once per licence and table.
            d.Exec(QStringLiteral("CREATE INDEX IX_%1_system ON %1 (unique_system_identifier)").arg(t));
            // Gives a table that receives no rows its place in the summary, with 0.
            summary.rows[t] = 0;
        }
        for (const QString& input : inputs) {
            // Gathers all record files of one input before anything is deleted. Handled file by
            // file, the LO records of an archive would wipe out the HD records of the same
            // licences just inserted.
            std::map<QString, std::vector<QStringList>> byType;
            for (const QByteArray& bytes : InputFiles(input))
                ReadRecords(bytes, byType, summary.skippedLines);
            // A later file carries the whole current record set of every
            // licence it names: their earlier rows give way.
            QSet<qint64> systems;
            for (const auto& [type, records] : byType)
                for (const QStringList& r : records)
                    systems.insert(r.value(1).toLongLong());
            // Runs over all kept types, not just those in this input: if a later input has only an
            // HD record for a licence, its earlier EN and LO rows must go too.
            for (const QString& t : KeptRecordTypes()) {
                db::Statement del = d.Prepare(QStringLiteral("DELETE FROM %1 WHERE unique_system_identifier = ?1").arg(t));
                for (const qint64 s : systems) {
                    del.Reset();
                    del.BindAll(s);
                    // Takes the deleted rows off the count, so the summary tells what the table
                    // holds and not how much was inserted.
                    summary.rows[t] -= del.Execute();
                }
            }
            for (const auto& [type, records] : byType) {
                const std::vector<Column>& cols = defs.at(type);
                QStringList marks;
                for (std::size_t i = 0; i < cols.size(); ++i)
                    marks << QStringLiteral("?%1").arg(i + 1);
                db::Statement ins =
                    d.Prepare(QStringLiteral("INSERT INTO %1 VALUES (%2)").arg(type, marks.join(QStringLiteral(", "))));
                for (const QStringList& r : records) {
                    ins.Reset();
                    ins.ClearBindings();
                    // Fields go in by position, so the definitions must list the columns in file
                    // order. value() gives an empty string past the end of a short record, which
                    // FieldValue turns into a null; fields beyond the last column are dropped.
                    for (std::size_t i = 0; i < cols.size(); ++i)
                        ins.Bind(static_cast<int>(i + 1), FieldValue(r.value(static_cast<int>(i)), cols[i]));
                    ins.Execute();
                    ++summary.rows[type];
                }
            }
        }
        // Filled only after the last input, so rows that a later input replaced leave no positions
        // behind.
        d.Exec(QStringLiteral("CREATE TABLE LatLon (unique_system_identifier INTEGER, Lat REAL, Lon REAL, "
                              "location_number INTEGER)"));
        {
            // Row order makes the choice among repeated locations repeatable: the earliest usable
            // row is taken.
            db::Statement lo = d.Prepare(QStringLiteral(
                "SELECT unique_system_identifier, location_number, lat_degrees, lat_minutes, lat_seconds, "
                "lat_direction, long_degrees, long_minutes, long_seconds, long_direction FROM LO ORDER BY rowid"));
            db::Statement ins = d.Prepare(QStringLiteral("INSERT INTO LatLon VALUES (?1, ?2, ?3, ?4)"));
            QSet<QPair<qint64, qint64>> seen;
            while (lo.Step()) {
                if (lo.IsNull(0) || lo.IsNull(1))
                    continue;
                const auto key = qMakePair(lo.GetInt64(0), lo.GetInt64(1));
                double lat = 0, lon = 0;
                // A location is marked as seen only once both coordinates decode, so a row with an
                // unusable position does not block a later one with the same key.
                if (seen.contains(key) ||
                    !DecimalDegrees(lo.GetText(2), lo.GetText(3), lo.GetText(4), lo.GetText(5), lat) ||
                    !DecimalDegrees(lo.GetText(6), lo.GetText(7), lo.GetText(8), lo.GetText(9), lon))
                    continue;
                seen.insert(key);
                ins.Reset();
                // Follows the column order of LatLon, where the location number comes last.
                ins.BindAll(key.first, lat, lon, key.second);
                ins.Execute();
                ++summary.locations;
            }
        }
        d.Exec(QStringLiteral("CREATE INDEX IX_LatLon_position ON LatLon (Lat, Lon)"));
        tx.Commit();
        // The file is closed before it is renamed; Windows refuses to move a file that is held
        // open without delete sharing.
        d.Close();
    } catch (...) {
        QFile::remove(part);
        throw;
    }
    try {
        FileTools::MoveFile(part, outPath, true);  // one rename: the old file or the whole new one
    } catch (const std::exception& e) {
        QFile::remove(part);
        Fail(QStringLiteral("%1 could not be written: %2").arg(QDir::toNativeSeparators(outPath), QString::fromUtf8(e.what())));
    }
    return summary;
}

// Returns 0 for success or a request for help, 1 when the build fails and 2 for too few arguments.
int RunUlsDb(const std::vector<std::string>& args, std::ostream& out, std::ostream& err)
{
    static const char* const kUsage =
        "usage: ulsdb OUT.db DEFINITIONS.txt [INPUT.zip|INPUT.dat ...]\n"
        "       ulsdb --help\n"
        "Builds the ULS microwave source database of the STL frequency search from the FCC's\n"
        "public ULS record files; with no inputs, the tables without rows.\n";
    // Asked for, the usage is the answer: standard output, status 0.
    if (!args.empty() && (args[0] == "--help" || args[0] == "-h")) {
        out << kUsage;
        return 0;
    }
    // The output and the definitions are required; everything after them is an input, handled in
    // the order given.
    if (args.size() < 2) {
        err << kUsage;
        return 2;
    }
    QStringList inputs;
    for (std::size_t i = 2; i < args.size(); ++i)
        inputs << QString::fromStdString(args[i]);
    try {
        const BuildSummary s =
            BuildUlsDatabase(QString::fromStdString(args[0]), QString::fromStdString(args[1]), inputs);
        out << args[0] << ":";
        for (const auto& [type, n] : s.rows)
            out << ' ' << type.toStdString() << ' ' << n;
        out << ", " << s.locations << " locations\n";
        return 0;
    } catch (const std::exception& e) {
        err << "ulsdb: " << e.what() << '\n';
        return 1;
    }
}

}  // namespace ulsdb
