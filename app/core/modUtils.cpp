/*
 * Provides small helpers for disk space, text fields, pen widths, key filtering, logging and file
 * names, along with two longer jobs: unpacking a zip archive and importing markers into a job
 * database. Helpers that can fail catch the exception themselves, usually hand it to Trap and
 * return a neutral value, so callers see a result instead of an exception. The marker import
 * checks the entire file in memory first, then inserts the new rows in one transaction and finally
 * calls a hook. That hook, set through SetMarkersImportedHook, is the state kept here between
 * calls.
 */
#include "app/core/modUtils.h"

#include "app/core/AppFolders.h"
#include "app/core/ImportProgress.h"
#include "app/core/modErrorTrap.h"
#include "app/core/modFileContent.h"
#include "app/core/modGlobals.h"
#include "app/core/modPlainFailure.h"
#include "platform/db/Database.h"
#include "platform/tools/Archiver.h"
#include "platform/tools/FileTools.h"
#include "platform/tools/ShownName.h"
#include "platform/ui/DrawSurface.h"
#include "platform/ui/MsgBox.h"

#include <QDir>
#include <QFileInfo>
#include <QSet>
#include <QGuiApplication>
#include <QPaintDevice>
#include <QScreen>
#include <QTemporaryDir>
#include <QUuid>
#include <QVariant>

#include <algorithm>
#include <cfenv>
#include <cmath>
#include <fstream>
#include <numbers>
#include <set>
#include <system_error>
#include <vector>

namespace fs = std::filesystem;

namespace modUtils {
namespace {

void Trap(const std::string& location, bool show)
{
    // std::current_exception is only meaningful while an exception is being handled, so Trap must
    // be called from inside a catch block.
    modErrorTrap::ErrTrap(location, show, std::current_exception());
}

// Strips spaces only; tabs and line breaks stay. Once the first search has found a character that
// is not a space, the second cannot fail, so the length needs no further check.
std::string Trim(const std::string& s)
{
    const auto b = s.find_first_not_of(' ');
    if (b == std::string::npos)
        return {};
    const auto e = s.find_last_not_of(' ');
    return s.substr(b, e - b + 1);
}

std::string Lower(std::string s)
{
    // The lambda takes unsigned char because std::tolower is undefined for negative values, which
    // a plain char above 127 can be.
    std::transform(s.begin(), s.end(), s.begin(), [](unsigned char c) { return static_cast<char>(std::tolower(c)); });
    return s;
}

double ScreenDpiX()
{
    const QScreen* screen = QGuiApplication::primaryScreen();
    // primaryScreen is null when no screen is available; 96 dots per inch then stands in, which
    // also keeps the divisor in ScaleForPrinter from being zero.
    return screen ? screen->logicalDotsPerInchX() : 96.0;
}

// Screen twips per pixel over the printer's = printer dpi over screen dpi;
// rounded half to even as the classic CLng.
long ScaleForPrinter(long weight, double printerDpi)
{
    // Weight 2 for a 600 dpi printer and a 96 dpi screen gives 2 * 600 / 96 = 12.5, which rounds
    // half to even to 12.
    const double scaled = weight * printerDpi / ScreenDpiX();
    const int saved = std::fegetround();
    // lrint follows the thread's current rounding mode, so the mode is set for this one call and
    // put back afterwards, leaving other floating-point code undisturbed.
    std::fesetround(FE_TONEAREST);
    const long r = std::lrint(scaled);
    std::fesetround(saved);
    return r;
}

}  // namespace

bool CheckFreeSpace(long sizeMB)
{
    try {
        return CheckFreeSpace(sizeMB, AppFolders::TempWorkFolder());
    } catch (...) {
        Trap("modUtils:CheckFreeSpace:1", true);
    }
    return false;
}

// True means too little room, not enough. Unlike the overload without a folder, this one lets the
// filesystem error out to its caller.
bool CheckFreeSpace(long sizeMB, const fs::path& folder)
{
    const fs::space_info info = fs::space(folder);  // throws filesystem_error
    // Rounding to whole MB happens before the comparison: 99.6 MB free counts as 100, so a request
    // for 100 MB is not reported as short.
    const long long freeMB = std::llround(static_cast<double>(info.available) / 1048576.0);
    return freeMB < sizeMB;
}

std::string CreateGUID()
{
    try {
        const QUuid id = QUuid::createUuid();
        // A null id is turned into an exception so that it takes the same reporting path as other
        // failures and the caller gets empty text.
        if (id.isNull())
            throw ErrObject(5, "GUID generation failed", "modUtils.CreateGUID");
        // Registry form: "{XXXXXXXX-XXXX-XXXX-XXXX-XXXXXXXXXXXX}", upper case.
        return id.toString(QUuid::WithBraces).toUpper().toStdString();
    } catch (...) {
        Trap("modUtils:CreateGUID:1", true);
    }
    return {};
}

// Walks from delimiter to delimiter, counting fields. For "a; b ;c" split at ";" with n = 2, the
// search starts at 2, finds the delimiter at 5 and trims " b " to "b".
std::string GetDelimField(const std::string& text, const std::string& delimiter, int n)
{
    try {
        if (text.empty() || delimiter.empty() || n <= 0)
            return {};
        std::size_t start = 0;
        for (int field = 1;; ++field) {
            const std::size_t pos = text.find(delimiter, start);
            // Tested before the end-of-text check below, because the last field has no delimiter
            // after it and must still be returned.
            if (field == n)
                return Trim(text.substr(start, pos == std::string::npos ? std::string::npos : pos - start));
            if (pos == std::string::npos)
                return {};
            start = pos + delimiter.size();
        }
    } catch (...) {
        return {};
    }
}

long GetLineWeight(const DrawSurface& target, long weight)
{
    try {
        const long w = target.IsPrinter() ? ScaleForPrinter(weight, target.LogicalDpiX()) : weight;
        // A weight of zero or less, or a scaled one that rounds down to zero, becomes 1 so that
        // the line is still drawn.
        return w <= 0 ? 1 : w;
    } catch (...) {
        Trap("Module; modUtils: GetLineWeight Line:1", false);
    }
    return 1;
}

long GetLineWeight(const QPaintDevice* target, long weight)
{
    try {
        // A null target counts as not being a printer and gets the weight unscaled.
        const bool printer = target && target->devType() == QInternal::Printer;
        const long w = printer ? ScaleForPrinter(weight, target->logicalDpiX()) : weight;
        return w <= 0 ? 1 : w;
    } catch (...) {
        Trap("Module; modUtils: GetLineWeight Line:1", false);
    }
    return 1;
}

std::int32_t DimColor(std::int32_t color)
{
    // &HFEFEFE clears the low bit of each channel so the halves stay in place.
    return (color & 16711422) / 2;
}

void IntKeyPress(int& keyAscii)
{
    const bool digit = keyAscii >= '0' && keyAscii <= '9';
    // The code is changed in place, and 0 tells the caller to drop the key. A minus sign is
    // dropped as well, so only unsigned numbers can be typed.
    if (!digit && keyAscii != 8 && keyAscii != 7 && keyAscii != 10)
        keyAscii = 0;
}

void DecimalKeyPress(int& keyAscii)
{
    const bool digit = keyAscii >= '0' && keyAscii <= '9';
    // Each key is judged alone, without the text already in the box. A comma becomes 0, so the
    // point is the one decimal separator let through.
    if (!digit && keyAscii != '.' && keyAscii != 8 && keyAscii != 7 && keyAscii != 10)
        keyAscii = 0;
}

std::string NoNull(const QVariant& value)
{
    try {
        if (!value.isValid() || value.isNull())
            return {};
        return value.toString().toStdString();
    } catch (...) {
        Trap("modUtils:NoNull:1", true);
    }
    return {};
}

std::string NoNull(const std::optional<std::string>& value)
{
    // A missing value and a stored empty string both come back as "", so callers cannot tell them
    // apart.
    return value ? *value : std::string();
}

double ArcSin(double x)
{
    try {
        // The two ends are answered directly because the formula below would divide by the square
        // root of zero there.
        if (x == -1)
            return -std::numbers::pi / 2;
        if (x == 1)
            return std::numbers::pi / 2;
        // Written as a negated "less than" so that NaN, for which every ordering comparison is
        // false, is refused along with values beyond 1.
        if (!(std::abs(x) < 1))
            throw ErrObject(5, "Invalid procedure call or argument", "modUtils.ArcSin");
        // Uses the identity asin(x) = atan(x / sqrt(1 - x*x)); for 0.5 that is atan(0.5774), about
        // 0.5236 or pi / 6.
        return std::atan(x / std::sqrt(1 - x * x));
    } catch (...) {
        Trap("modUtils:ArcSin:1", true);
    }
    return 0;
}

void LogToFile(const std::string& path, const std::string& line)
{
    try {
        // Binary mode keeps the explicit CR LF as written; text mode on Windows would expand the
        // LF again and give CR CR LF.
        std::ofstream out(path, std::ios::app | std::ios::binary);
        if (!out)
            throw ErrObject(75, "Path/File access error: " + path, "modUtils.LogToFile");
        out << line << "\r\n";
        // The stream buffers its output, so a write error may only show at the flush. Without it
        // the error would surface in the destructor, which reports nothing.
        out.flush();
        if (!out)
            throw ErrObject(61, "Disk full: " + path, "modUtils.LogToFile");
    } catch (...) {
        Trap("modUtils:LogToFile:1", true);
    }
}

// Only proposes a name and creates no file. "Photo.JPG" gives "photo001.jpg", or "photo002.jpg" if
// the first is taken in any mix of case.
std::string GetUniqueFileSpec(const std::string& fileSpec)
{
    try {
        const fs::path path(fileSpec);
        // A bare file name has no parent, so the current folder is listed; the result is still
        // built from the original parent and comes back without a leading "./".
        const fs::path folder = path.parent_path().empty() ? fs::path(".") : path.parent_path();
        const std::string name = path.filename().string();
        // The last dot separates the extension, so "a.b.txt" has the base "a.b" and the extension
        // "txt".
        const auto dot = name.rfind('.');
        const bool hasExt = dot != std::string::npos;
        const std::string base = Lower(hasExt ? name.substr(0, dot) : name);
        const std::string ext = hasExt ? Lower(name.substr(dot + 1)) : std::string();

        // The folder is listed once into a set, so trying up to 999 candidates needs no further
        // disk access.
        std::set<std::string> taken;
        for (const auto& entry : fs::directory_iterator(folder))  // throws when unreadable
            taken.insert(Lower(entry.path().filename().string()));

        char number[8];
        for (int n = 1; n <= 999; ++n) {
            std::snprintf(number, sizeof number, "%03d", n);
            const std::string candidate = hasExt ? base + number + "." + ext : base + number;
            if (!taken.count(candidate))
                return (path.parent_path() / candidate).string();
        }
    } catch (...) {
        Trap("modUtils:GetUniqueFileSpec:1", true);
    }
    return {};
}

// Characters are dropped, not replaced: "a/b:c" becomes "abc", and text made only of such
// characters becomes empty. UTF-8 text passes intact, since bytes of multi-byte characters never
// equal these ASCII ones.
std::string RemoveInvalidFilenameChars(const std::string& text)
{
    std::string out;
    out.reserve(text.size());
    for (char c : text) {
        switch (c) {
        case '\\': case '/': case ':': case '*': case '?': case '<': case '>': case '|': case '"':
            break;
        default:
            out += c;
        }
    }
    return out;
}

bool UnzipMulti(const std::string& archivePath, const std::string& targetFolder)
{
    try {
        const QString archive = QString::fromStdString(archivePath);
        const QString target = QString::fromStdString(targetFolder);
        // A scratch folder of its own in the work folder, removed on every path.
        QTemporaryDir scratch(QString::fromStdString((AppFolders::TempWorkFolder() / "unzip-XXXXXX").string()));
        if (!scratch.isValid())
            throw ErrObject(75, "Cannot create a scratch folder for " + archivePath, "modUtils.UnzipMulti");
        QStringList files;
        {
            // Entry names are checked by the reader: an archive naming a path
            // outside the folder is refused whole.
            ZipReader zip(archive);
            files = zip.ExtractAll(scratch.path());
            // The reader is closed here, and its scope ended, because the archive itself is
            // deleted further down.
            zip.Close();
        }
        FileTools::CheckFolder(target);
        const QDir scratchDir(scratch.path());
        // Refuse before moving anything, so a clash leaves the target as it was.
        for (const QString& f : files) {
            // The path relative to the scratch folder is kept, so an entry "a/b.txt" lands in
            // subfolder "a" of the target.
            const QString dest = QDir(target).filePath(scratchDir.relativeFilePath(f));
            if (QFileInfo::exists(dest))
                throw ErrObject(58, "File already exists: " + dest.toStdString(), "modUtils.UnzipMulti");
        }
        for (const QString& f : files) {
            const QString dest = QDir(target).filePath(scratchDir.relativeFilePath(f));
            FileTools::CheckFolder(QFileInfo(dest).absolutePath());
            FileTools::MoveFile(f, dest, false);
        }
        // Deleted last, so a failure in extraction or in any move leaves the archive in place.
        FileTools::DeleteFile(archive);
        return true;
    } catch (...) {
        Trap("modUtils:UnzipMulti:1", true);
    }
    return false;
}

namespace {

std::function<void()>& MarkersImportedHook()
{
    // A function-local static is built on first use, so the hook can be set at any point of
    // program start. It begins empty, which the import tests before calling it.
    static std::function<void()> hook;
    return hook;
}

// Whole 1/14400 degrees, rounded half to even as the classic CLng.
qint64 QuarterArcSeconds(double degrees)
{
    // 14400 is 3600 arc seconds times 4. A latitude of 45.5 is stored as 655200, and the largest
    // longitude, 180, as 2592000.
    return static_cast<qint64>(std::nearbyint(degrees * 14400.0));
}

}  // namespace

void SetMarkersImportedHook(std::function<void()> hook)
{
    MarkersImportedHook() = std::move(hook);
}

int ImportMarkersFromLatLon(const std::string& path)
{
    // With no job path set, the empty string makes the other overload return 0 at its first check.
    return ImportMarkersFromLatLon(path, Globals().gJobDBPath.toStdString());
}

namespace {

// The duplicate rule of the import: the name compared as SQL's LIKE compares
// it (ASCII letters of either case alike), and the stored position.
QString MarkerKey(const QString& name, double lat, double lon)
{
    QString folded = name;
    for (QChar& c : folded)
        if (c.unicode() >= 'A' && c.unicode() <= 'Z')
            c = QChar(c.unicode() + ('a' - 'A'));
    // The zero characters keep the parts from running together, so a name ending in digits cannot
    // blend into the latitude. Seventeen significant digits tell any two different doubles apart.
    return folded + QChar(0) + QString::number(lat, 'g', 17) + QChar(0) + QString::number(lon, 'g', 17);
}

// A list of line numbers for a message, the first few of a long list.
QString SomeLines(const QStringList& lines)
{
    constexpr int kNamed = 10;
    if (lines.size() <= kNamed)
        return lines.join(QStringLiteral(", "));
    // Thirteen entries, for example, show the first ten followed by "and 3 more line(s)".
    return lines.mid(0, kNamed).join(QStringLiteral(", ")) +
           QStringLiteral(" and %1 more line(s)").arg(lines.size() - kNamed);
}

}  // namespace

int ImportMarkersFromLatLon(const std::string& path, const std::string& jobDbPath)
{
    int added = 0;
    try {
        if (path.empty() || jobDbPath.empty() || !fs::is_regular_file(path) || !fs::is_regular_file(jobDbPath))
            return 0;
        const QString file = QString::fromStdString(path);
        const QByteArray bytes = FileTools::ReadFile(file);
        modFileContent::NeedText(bytes, QStringLiteral("marker"), QStringLiteral("no marker was added"), file);
        const QStringList lines = FileTools::FileToArray(file);
        // Every line is read and checked before the job changes: a position
        // off the globe refuses the file whole, so a damaged file never leaves
        // half its markers behind. Lines that do not read as numbers are passed
        // over, as the exchange format has always allowed; a file with none
        // that reads is not a marker file at all. A long file shows its
        // progress; Cancel leaves the job as it was.
        struct Row {
            QString name;
            qint64 lat, lon;
        };
        std::vector<Row> rows;
        rows.reserve(static_cast<std::size_t>(lines.size()));
        QStringList cut, cleaned;
        bool anyText = false;
        const auto total = static_cast<std::int64_t>(lines.size());
        // The scale is twice the line count: reading fills the first half, adding the second.
        ImportProgress progress(QStringLiteral("Import Markers"), 2 * total);
        const QString reading = QStringLiteral("Reading the markers of %1...").arg(QFileInfo(file).fileName());
        for (qsizetype i = 0; i < lines.size(); ++i) {
            if (!progress.Step(i, reading))
                return 0;
            const QString& raw = lines[i];
            if (raw.trimmed().isEmpty())
                continue;
            anyText = true;
            const QString where = QStringLiteral("Line %1 (\"%2\")").arg(i + 1).arg(raw.left(60));
            const QStringList fields = raw.split(QLatin1Char(','));
            bool okLat = false, okLon = false;
            // A line with fewer than three fields leaves both flags false and is passed over
            // below, so fields[2] is only reached when it exists.
            const double lat = fields.size() >= 3 ? fields[0].trimmed().toDouble(&okLat) : 0.0;
            const double lon = fields.size() >= 3 ? fields[1].trimmed().toDouble(&okLon) : 0.0;
            if (!okLat || !okLon)
                continue;
            if (!std::isfinite(lat) || !std::isfinite(lon) || std::abs(lat) > 90.0 || std::abs(lon) > 180.0)
                throw PlainFailure(where + QStringLiteral(" holds a position off the globe (latitude must lie "
                                                          "within -90..90, longitude within -180..180); no "
                                                          "marker was added"),
                                   file);
            // The name without its enclosing double quotes.
            const QString quoted = fields[2].trimmed();
            QString name = quoted.size() >= 2 ? quoted.mid(1, quoted.size() - 2) : QString();
            // The map draws a control character as a box.
            if (ControlRunsToSpaces(name))
                cleaned << QStringLiteral("%1").arg(i + 1);
            // Measured after control runs have been collapsed, so a name that fits once cleaned is
            // not cut. The size counts 16-bit units, not visible characters.
            if (name.size() > kMaxMarkerName) {
                cut << QStringLiteral("line %1 (%2 characters)").arg(i + 1).arg(name.size());
                // Never half of a character beyond the 16-bit plane.
                name.truncate(name[kMaxMarkerName - 1].isHighSurrogate() ? kMaxMarkerName - 1 : kMaxMarkerName);
            }
            rows.push_back({name, QuarterArcSeconds(lat), QuarterArcSeconds(lon)});
        }
        if (rows.empty() && anyText)
            throw PlainFailure(QStringLiteral("Not a marker file: no line reads as latitude, longitude, \"name\" in "
                                              "decimal degrees"),
                               file);
        // Opened only once the file has passed its checks, so a refused file never touches the
        // database.
        db::Database jobDb(QString::fromStdString(jobDbPath), db::OpenMode::ReadWrite);
        // The markers there already, read once: a file of many thousand
        // markers is checked against them in time in proportion to both.
        QSet<QString> present;
        {
            db::Statement st = jobDb.Prepare(QStringLiteral("SELECT name, lat, lon FROM markers"));
            // Stored positions are read as doubles and the new whole numbers are cast to double
            // below, so equal positions produce identical key text.
            while (st.Step())
                present.insert(MarkerKey(st.GetText(0), st.GetDouble(1), st.GetDouble(2)));
        }
        // All or nothing: a Cancel (or a failure) part way leaves no marker.
        db::Transaction work(jobDb);
        // Declared after the transaction and therefore destroyed before it, so the statement is
        // gone when an early return rolls the work back.
        db::Statement insert = jobDb.Prepare(
            QStringLiteral("INSERT INTO markers (name, lat, lon, ShowDot, ShowRing) VALUES (?, ?, ?, ?, ?)"));
        const QString adding = QStringLiteral("Adding the markers of %1...").arg(QFileInfo(file).fileName());
        for (std::size_t k = 0; k < rows.size(); ++k) {
            // Spreads the rows over the second half even when lines were skipped: with 1000 lines
            // and 250 rows, row 125 reports 1000 + 125 * 1000 / 250 = 1500 of 2000.
            if (!progress.Step(total + static_cast<std::int64_t>(k) * total / static_cast<std::int64_t>(rows.size()),
                               adding))
                return 0;  // the transaction rolls back
            const Row& row = rows[k];
            const QString key =
                MarkerKey(row.name, static_cast<double>(row.lat), static_cast<double>(row.lon));
            if (present.contains(key))
                continue;
            // Adding the key here also catches a marker repeated within the same file, not just
            // one already stored.
            present.insert(key);
            insert.BindAll(row.name, row.lat, row.lon, true, false);
            insert.Execute();
            ++added;
        }
        work.Commit();
        progress.Finish();
        // Runs after the commit so that a hook reading the table finds the new rows; an import
        // that added nothing does not call it.
        if (added > 0 && MarkersImportedHook())
            MarkersImportedHook()();
        QStringList told;
        if (!cleaned.isEmpty())
            told << QStringLiteral("A marker name cannot hold control characters (tabs, line breaks, escape codes: "
                                   "the map draws them as boxes); in the names of line(s) %1 each run of them "
                                   "became one space.")
                        .arg(SomeLines(cleaned));
        if (!cut.isEmpty())
            told << QStringLiteral("A marker name holds at most %1 characters; the names of %2 were cut to that.")
                        .arg(kMaxMarkerName)
                        .arg(SomeLines(cut));
        if (!told.isEmpty())
            MsgBox(told.join(QStringLiteral("\n\n")) + QStringLiteral("\n\nFile: %1").arg(ShownName(file)),
                   vbOKOnly + vbInformation);
    } catch (...) {
        // A failure while inserting unwinds the transaction, so the rows counted so far are not in
        // the table and must not be reported.
        added = 0;
        // Failures meant for the user, such as a position off the globe, are told plainly;
        // whatever TellPlainFailure does not handle goes to the trap.
        if (!modPlainFailure::TellPlainFailure(std::current_exception(), "modUtils:ImportMarkersFromLatLon:1"))
            Trap("modUtils:ImportMarkersFromLatLon:1", true);
    }
    return added;
}

}  // namespace modUtils
