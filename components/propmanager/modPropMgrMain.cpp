/*
 * Holds the shared folder paths, manages the path-loss files on disk, and turns settings and box
 * text into numbers and back. InitFolders fills the one state object that PropMgr returns, while
 * the file functions take their folders as arguments. GetFileNamesFromDisk builds the entries that
 * SendToArchive packs and then deletes through DeletePathLossFiles; RestoreFromArchive brings
 * packed files back. Failures in archiving, restoring and deleting surface as PropFileError, and
 * the order of steps there keeps the source until its replacement exists.
 */
#include "components/propmanager/modPropMgrMain.h"

#include "app/core/modSettings.h"
#include "platform/tools/Archiver.h"
#include "platform/tools/FolderTable.h"
#include "platform/tools/SettingsStore.h"
#include "platform/tools/TextNumber.h"

#include <QDir>
#include <QFile>
#include <QTemporaryDir>
#include <QFileInfo>
#include <QRegularExpression>

#include <algorithm>
#include <charconv>
#include <cmath>
#include <limits>

namespace propmgr {

// One state for the whole program, built on the first call. Callers get a reference, and the reset
// below assigns into the same object, so references already held stay valid.
PropMgrState& PropMgr()
{
    static PropMgrState state;
    return state;
}

void ResetPropMgrForTesting() { PropMgr() = PropMgrState{}; }

// True when the folder exists afterwards, whether it was there before or was made now with its
// missing parents.
bool CreateSubfolders(const QString& path)
{
    if (path.isEmpty())
        return false;
    if (QFileInfo(path).isDir())
        return true;
    if (!QDir::isAbsolutePath(path))
        return false;  // a bare name has no parent folder to make it in
    return QDir().mkpath(path);
}

// Run this before reading the folders from PropMgr(). The archive folder lies inside the path-loss
// folder, so that one is settled first. Results of CreateSubfolders are not checked: a folder that
// could not be made shows up only when it is used.
void InitFolders(SettingsStore& store)
{
    FolderTable table(store);
    auto& s = PropMgr();
    s.pathLossFolder = table.PathLossFolder();
    CreateSubfolders(s.pathLossFolder);
    s.archiveFolder = QDir(s.pathLossFolder).filePath(QStringLiteral("Archive"));
    CreateSubfolders(s.archiveFolder);
    s.cacheFolder = table.CacheFolder();
    CreateSubfolders(s.cacheFolder);
    s.dataFolder = FolderTable::DataFolder();
}

// Lists the ".pathloss" files of a folder, newest first. The file times are kept beside the
// entries just for the sort, and files with equal times stay in directory order.
std::vector<PLFile_Type> GetFileNamesFromDisk(const QString& folder)
{
    std::vector<std::pair<QFileInfo, PLFile_Type>> found;
    const auto entries = QDir(folder).entryInfoList(QDir::Files | QDir::NoDotAndDotDot);
    for (const auto& fi : entries) {
        if (fi.suffix() != QLatin1String("pathloss"))
            continue;
        PLFile_Type f;
        f.path = fi.absoluteFilePath();
        const auto head = ReadPathLossHeadFile(f.path);
        // The ID is taken only when the header names the same job as the file itself. A renamed
        // file, or one whose header cannot be read, is still listed, with an empty ID.
        if (head && head->Site.ErrorFlag != -1 &&
            JobBaseName(head->Site.FilePath.trimmed()) == JobBaseName(fi.fileName().toStdString()))
            f.id = QString::fromLatin1(head->Site.ID.trimmed().c_str()).trimmed();
        found.emplace_back(fi, f);
    }
    std::stable_sort(found.begin(), found.end(), [](const auto& a, const auto& b) {
        return a.first.lastModified() > b.first.lastModified();
    });
    std::vector<PLFile_Type> out;
    for (auto& [fi, f] : found)
        out.push_back(f);
    return out;
}

namespace {
// Path of a file in the same folder with the same job base name and another extension.
QString Sibling(const PLFile_Type& f, const char* ext)
{
    const QFileInfo fi(f.path);
    return fi.absoluteDir().filePath(QString::fromStdString(JobBaseName(fi.fileName().toStdString())) +
                                     QLatin1String(ext));
}
}  // namespace

// Packs the path-loss file alone, then deletes it together with its index and picture. Returns the
// path of the new archive.
QString SendToArchive(const PLFile_Type& file, const QString& archiveFolder)
{
    CreateSubfolders(archiveFolder);
    const QString id = file.id.trimmed().isEmpty() ? QStringLiteral("PathLoss") : file.id.trimmed();
    QString archive;
    // Takes the first free number, so gaps are filled: with _1 and _3 present the new archive
    // becomes _2.
    for (int n = 1;; ++n) {
        archive = QDir(archiveFolder).filePath(QStringLiteral("%1_%2.Archive").arg(id).arg(n));
        if (!QFileInfo::exists(archive))
            break;
    }
    try {
        Archiver a;
        if (a.Pack(archive, {file.path}) != 1)
            throw PropFileError("The path-loss file could not be archived: " + file.path.toStdString());
    } catch (const PropFileError&) {
        // Passed on as it is, so the handler below does not put its prefix on the message a second
        // time.
        throw;
    } catch (const std::exception& e) {
        throw PropFileError(std::string("The path-loss file could not be archived: ") + e.what());
    }
    // Reached only after Pack reported exactly one file; an exception before this leaves the
    // originals in place.
    DeletePathLossFiles(file);
    return archive;
}

QStringList RestoreFromArchive(const QString& archivePath, const QString& pathLossFolder)
{
    // Files are unpacked here first, so the name check can run before the path-loss folder is
    // touched. The folder and whatever is left in it vanish when the function ends.
    QTemporaryDir stage;
    QStringList files;
    try {
        Archiver a;
        files = a.Unpack(archivePath, stage.path());
    } catch (const std::exception& e) {
        throw PropFileError("The archive cannot be restored: " + archivePath.toStdString() + " (" + e.what() + ")");
    }
    // Every target is checked before anything moves, so a refusal changes nothing.
    for (const auto& f : files)
        if (QFileInfo::exists(QDir(pathLossFolder).filePath(QFileInfo(f).fileName())))
            throw PropFileError("A file of that name is already in the path-loss folder: " +
                                QFileInfo(f).fileName().toStdString());
    QStringList moved;
    for (const auto& f : files) {
        const QString to = QDir(pathLossFolder).filePath(QFileInfo(f).fileName());
        // A copy will do when the rename fails, since the staged original is removed with its
        // folder.
        if (!QFile::rename(f, to) && !(QFile::copy(f, to)))
            throw PropFileError("The restored file cannot be written: " + to.toStdString());
        moved << to;
    }
    // Last on purpose: an exception in the loop above leaves the archive on disk.
    QFile::remove(archivePath);
    return moved;
}

void DeletePathLossFiles(const PLFile_Type& file)
{
    // Missing files are skipped, so a job without index or picture deletes normally. The index
    // goes first: if it cannot be removed, the exception comes while the path-loss file is still
    // there.
    for (const char* ext : {".index", ".pathloss", ".bmp"}) {
        const QString p = Sibling(file, ext);
        if (!QFileInfo::exists(p))
            continue;
        // A read-only file cannot be removed on Windows until it is made writable.
        QFile::setPermissions(p, QFile::permissions(p) | QFileDevice::WriteOwner);
        if (!QFile::remove(p))
            throw PropFileError("The file cannot be deleted: " + p.toStdString());
    }
}

std::optional<double> BoxNumber(const QString& text)
{
    const textnumber::Reading r = textnumber::Read(text.toStdString());
    return r.ok() ? std::optional<double>(r.value) : std::nullopt;
}

// True for text that is a number or could become one with more typing: empty, "-", "1.", "1e-". An
// exponent needs a digit right before it, so "e" and "1.e" fail; a finished "1e5" does not match
// either and is left to BoxNumber.
bool StillTyping(const QString& text)
{
    static const QRegularExpression begun(QStringLiteral("^\\s*[+-]?\\d*\\.?\\d*(?:(?<=\\d)[eE][+-]?)?$"));
    return begun.match(text).hasMatch();
}

namespace {
// A level held in single precision, as the shortest text that reads back to the same
// float: levels converted from another unit carry more digits than the six of a
// plain number.
QString LevelText(float v)
{
    char buf[32];
    // to_chars writes no terminating null, so the length comes from the returned pointer.
    const auto r = std::to_chars(buf, buf + sizeof buf, v);
    return QString::fromLatin1(buf, static_cast<int>(r.ptr - buf));
}
}  // namespace

PropJobInputs LoadCoverageSettings(const SettingsStore& store, const QString& app)
{
    // A stored value that is not one number keeps its default, and the error log names it once.
    PropJobInputs in = DefaultInputs();
    const QString sec = QStringLiteral("Coverage");
    const PropJobInputs def = DefaultInputs();
    const auto what = [&](const QString& key) { return QStringLiteral("%1 [%2] %3").arg(app, sec, key); };
    // Limits stored levels to what a float can hold, so the cast from double below stays in range.
    constexpr double kFloat = std::numeric_limits<float>::max();
    for (int i = 0; i < 7; ++i) {
        const auto k = static_cast<std::size_t>(i);
        const QString ss = QStringLiteral("SS%1").arg(i), sc = QStringLiteral("SC%1").arg(i), d = QStringLiteral("D%1").arg(i);
        // Only column 0, dB(uV/m), is stored. Column 1 keeps its default until ConvertLevels
        // refreshes it for the job's frequency.
        in.levels[k][0] = static_cast<float>(NumberInRange(store.GetSetting(app, sec, ss, LevelText(def.levels[k][0])),
                                                           def.levels[k][0], -kFloat, kFloat, what(ss)));
        in.swatch[k] = static_cast<std::int32_t>(IntInRange(store.GetSetting(app, sec, sc, QString::number(def.swatch[k])),
                                                            def.swatch[k], std::numeric_limits<std::int32_t>::min(),
                                                            std::numeric_limits<std::int32_t>::max(), what(sc)));
        // Row 0 has no such key, as the strongest range cannot be disabled. Only 1 disables a row,
        // unlike the flags below, where any non-zero number counts as true.
        if (i > 0)
            in.disabled[k] = IntInRange(store.GetSetting(app, sec, d, QStringLiteral("0")), 0, -32768, 32767, what(d)) == 1;
    }
    // "True"/"False" as the settings store writes them, or a number (non-zero is true).
    const auto flag = [&](const QString& key, bool byDefault) {
        const QString t = store.GetSetting(app, sec, key, byDefault ? QStringLiteral("True") : QStringLiteral("False"))
                              .trimmed()
                              .toLower();
        if (t == u"true" || t == u"false")
            return t == u"true";
        return IntInRange(t, byDefault ? 1 : 0, -32768, 32767, what(key)) != 0;
    };
    in.censusBlocks = flag(QStringLiteral("HighResPop"), false);
    in.census2010 = flag(QStringLiteral("Census2010"), true);
    return in;
}

void SaveCoverageSettings(SettingsStore& store, const QString& app, const PropJobInputs& in)
{
    const QString sec = QStringLiteral("Coverage");
    for (int i = 0; i < 7; ++i) {
        const auto k = static_cast<std::size_t>(i);
        // LevelText rather than a fixed number of digits, so loading gives back the identical
        // float.
        store.SaveSetting(app, sec, QStringLiteral("SS%1").arg(i), LevelText(in.levels[k][0]));
        store.SaveSetting(app, sec, QStringLiteral("SC%1").arg(i), QString::number(in.swatch[k]));
        if (i > 0)
            store.SaveSetting(app, sec, QStringLiteral("D%1").arg(i), in.disabled[k] ? 1 : 0);
    }
    store.SaveSetting(app, sec, QStringLiteral("HighResPop"), in.censusBlocks);
}

// Formats by a pattern in which 0 is a required digit, # an optional one and a comma asks for
// thousands groups. With "#,##0.0##", 1234.5 scales to 1234500, splits into 1234 and 500, and
// becomes "1,234.5".
QString FormatPattern(double value, const QString& pattern)
{
    const int point = static_cast<int>(pattern.indexOf(QLatin1Char('.')));
    const QString intPart = point < 0 ? pattern : pattern.left(point);
    const QString decPart = point < 0 ? QString() : pattern.mid(point + 1);
    const int decimals = static_cast<int>(decPart.size());
    const int required = static_cast<int>(decPart.count(QLatin1Char('0')));
    const bool grouped = intPart.contains(QLatin1Char(','));
    const int minIntDigits = static_cast<int>(intPart.count(QLatin1Char('0')));

    const double scale = std::pow(10.0, decimals);
    // Halves away from zero, on the decimal text to avoid binary rounding (2.675).
    const double scaled = std::round(std::abs(value) * scale + 1e-9 * std::max(1.0, std::abs(value) * scale));
    // No sign on a value that rounds to zero: -0.004 under "0.00" gives "0.00".
    const bool negative = value < 0 && scaled > 0;
    const auto whole = static_cast<long long>(std::floor(scaled / scale));
    const auto frac = static_cast<long long>(scaled - static_cast<double>(whole) * scale);

    // A zero whole part starts empty, so "#.##" shows 0.5 as ".5" while "0.##" shows "0.5".
    QString digits = whole == 0 ? QString() : QString::number(whole);
    while (digits.size() < minIntDigits)
        digits.prepend(QLatin1Char('0'));
    if (grouped)
        for (qsizetype at = digits.size() - 3; at > 0; at -= 3)
            digits.insert(at, QLatin1Char(','));
    QString out = (negative ? QStringLiteral("-") : QString()) + digits;
    if (point >= 0) {
        QString f = decimals > 0 ? QString::number(frac).rightJustified(decimals, QLatin1Char('0')) : QString();
        while (f.size() > required && f.endsWith(QLatin1Char('0')))
            f.chop(1);
        out += QLatin1Char('.') + f;
    }
    return out;
}

// Steps through the resolutions 0, 1, 2 and back to 0; a value outside that range also lands on 0.
int latlonRes(int resolution)
{
    const int next = resolution + 1;
    return next > 2 || next < 0 ? 0 : next;
}

}  // namespace propmgr
