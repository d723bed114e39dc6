#include "app/core/modSettings.h"

#include "app/core/StartupAbort.h"
#include "app/core/StoredFlags.h"
#include "app/core/modErrorTrap.h"
#include "app/core/modGlobals.h"
#include "platform/tools/FileTools.h"
#include "platform/tools/SettingsStore.h"
#include "platform/tools/TextNumber.h"
#include "platform/ui/Dialogs.h"
#include "platform/ui/MsgBox.h"

#include <QDir>
#include <QFileInfo>

#include <cmath>
#include <mutex>
#include <set>

namespace {
SettingsStore* gStoreOverride = nullptr;

std::vector<DisplayFieldTable>& displayTables()
{
    static std::vector<DisplayFieldTable> tables;
    return tables;
}

const QString kSettings = QStringLiteral("Settings");
const QString kFolders = QStringLiteral("Folders");
const QString kFiles = QStringLiteral("Files");
const QString kDisplay = QStringLiteral("Display");

QString title() { return Globals().AppTitle; }


// A folder setting of the shipped data (maps, shape files): the stored value,
// or the default written back when nothing is stored or the stored folder no
// longer exists (a clone or install that moved leaves such paths behind).
QString resourceFolderSetting(const QString& app, const QString& key, const QString& def);

// A folder setting: the stored value, or the default written back when nothing
// (or only blanks) is stored.
QString folderSetting(const QString& app, const QString& key, const QString& def)
{
    QString v = Settings().GetSetting(app, kFolders, key).trimmed();
    if (v.isEmpty()) {
        v = QDir::cleanPath(def);
        Settings().SaveSetting(app, kFolders, key, v);
    }
    return v;
}

QString resourceFolderSetting(const QString& app, const QString& key, const QString& def)
{
    const QString v = Settings().GetSetting(app, kFolders, key).trimmed();
    if (!v.isEmpty() && QFileInfo(v).isDir())
        return v;
    const QString fallback = QDir::cleanPath(def);
    Settings().SaveSetting(app, kFolders, key, fallback);
    return fallback;
}

// The FCC's ground-conductivity maps ship with no package: a user puts them
// in the per-user folder's M3, which is read first and is the folder the
// messages name. A copy in the resource folder's M3 (put there for every user
// of the machine) serves while the user's holds none. A folder the user set
// is used as set; one that is gone, or the default an earlier version wrote
// back (the resource folder's M3), is no choice and is removed. Nothing is
// written back, so maps the user adds later are found at the next start.
QString m3FolderSetting(const QString& app, const QString& userDefault, const QString& shipped)
{
    const QString map = QStringLiteral("M3DATA.BIN");
    const QString key = QStringLiteral("M3Folder");
    const QString raw = Settings().GetSetting(app, kFolders, key).trimmed();
    const QString stored = raw.isEmpty() ? QString() : QDir::cleanPath(raw);
    if (!stored.isEmpty() && stored != QDir::cleanPath(shipped) && QFileInfo(stored).isDir())
        return stored;
    if (!raw.isEmpty())
        Settings().DeleteSetting(app, kFolders, key);   // gone, or the old default: no choice of the user's
    if (!QFileInfo::exists(QDir(userDefault).filePath(map)) && QFileInfo::exists(QDir(shipped).filePath(map)))
        return QDir::cleanPath(shipped);
    return QDir::cleanPath(userDefault);
}

int toInt(const QString& text, const QString& key)
{
    bool ok = false;
    const int v = text.trimmed().toInt(&ok);
    if (!ok) {
        // Whole numbers written by older versions may carry a decimal part.
        const double d = text.trimmed().toDouble(&ok);
        if (ok)
            return static_cast<int>(d);
        throw std::runtime_error(("Display setting " + key + " is not a number: " + text).toStdString());
    }
    return v;
}

bool toBoolStrict(const QString& text, const QString& key)
{
    if (const auto b = BooleanText(text))
        return *b;
    throw std::runtime_error(("Display setting " + key + " is not a Boolean: " + text).toStdString());
}

// The resource folder, asking the user to locate it when the stored (or
// default) one does not exist.
QString settleResourceFolder(const QString& def)
{
    QString folder = Settings().GetSetting(kCommonApp, kFolders, QStringLiteral("ResourceFolder")).trimmed();
    if (folder.isEmpty() || !QFileInfo(folder).isDir())
        folder = def;   // a stale stored path yields to the installation's own folder
    while (folder.isEmpty() || !QFileInfo(folder).isDir()) {
        if (MsgBox(QStringLiteral("Resources Directory Not Found!\r\nAttempt to Locate?"), vbYesNo,
                   QStringLiteral("Program Configuration Error")) != vbYes)
            throw StartupAbort("resource folder not found");
        // Through the dialog service, which a program with windows fills with
        // the folder dialog (platform/ui/windows).
        folder = CurrentDialogService()
                     .GetFolder(QStringLiteral("Locate the Resources Directory"), QString(), nullptr)
                     .value_or(QString());
        if (folder.isEmpty())
            throw StartupAbort("resource folder not located");
    }
    folder = QDir::cleanPath(folder);
    Settings().SaveSetting(kCommonApp, kFolders, QStringLiteral("ResourceFolder"), folder);
    return folder;
}
} // namespace

SettingsStore& Settings() { return gStoreOverride ? *gStoreOverride : SettingsStore::instance(); }

void SetSettingsStoreForTesting(SettingsStore* store) { gStoreOverride = store; }

void KeepSettingsInMemoryWhenUnwritable()
{
    Settings().KeepWritesInMemoryWhenUnwritable([](const QString& folder, const QString& reason) {
        const QString text = QStringLiteral("Settings cannot be written to ") + folder + QStringLiteral(":\r\n") +
                             reason + QStringLiteral("\r\n") + title() +
                             QStringLiteral(" runs on the settings it can read, its defaults elsewhere; "
                                            "changes made now are kept only until it ends.");
        modErrorTrap::WriteErrorLog(QString(text).replace(QStringLiteral("\r\n"), QStringLiteral(" ")).toStdString());
        MsgBox(text, vbOKOnly + vbExclamation, title());
    });
}

void LoadRegSettings()
{
    auto& g = Globals();
    auto& s = Settings();
    const QString app = title();
    g.gDataFile = s.GetSetting(app, kSettings, QStringLiteral("gDataFile"), QString());
    // The database options, held in memory until the session's end.
    storedflags::LoadHeld();
    g.gabby = SettingsStore::ToBool(s.GetSetting(app, kSettings, QStringLiteral("gabby"), true), true);
    g.ReportOwnerLine = s.GetSetting(app, kSettings, QStringLiteral("ReportOwnerLine"), QString());
    bool ok = false;
    const qint64 colour = s.GetSetting(app, kSettings, QStringLiteral("gGPStgtColor"), qint64(0xFFFFFF))
                              .trimmed().toLongLong(&ok);
    g.gGPStgtColor = ok ? colour : 0xFFFFFF;
    g.gUpdateServerURL = s.GetSetting(app, kSettings, QStringLiteral("gUpdateServerURL"), QString()).trimmed();
    const int timeout = s.GetSetting(app, kSettings, QStringLiteral("gDownloadTimeout"), 30).trimmed().toInt(&ok);
    g.gDownloadTimeoutSec = ok && timeout > 0 ? timeout : 30;
    g.gDbBuilderEXE = s.GetSetting(app, kFiles, QStringLiteral("gDbBuilderEXE"), QString());
}

void SaveRegSettings()
{
    const auto& g = Globals();
    auto& s = Settings();
    const QString app = title();
    // Several hundred keys (the column tables among them) reach the file in one
    // whole write rather than one rewrite of the file per key.
    SettingsStore::Batch batch(s);
    // Each write stands alone: one that fails is skipped and the rest still go.
    auto save = [&](const QString& a, const QString& section, const QString& key, const QString& value) {
        try {
            s.SaveSetting(a, section, key, value);
        } catch (const std::exception&) {
        }
    };
    save(app, kSettings, QStringLiteral("gDataFile"), g.gDataFile);
    storedflags::SaveHeld();
    save(app, kSettings, QStringLiteral("gabby"), SettingsStore::FromBool(g.gabby));
    save(app, kSettings, QStringLiteral("ReportOwnerLine"), g.ReportOwnerLine);
    save(app, kSettings, QStringLiteral("gGPStgtColor"), QString::number(g.gGPStgtColor));
    if (!g.DatabaseFolder.isEmpty())
        save(app, kFolders, QStringLiteral("DatabaseFolder"), g.DatabaseFolder);
    for (const auto& t : displayTables()) {
        try {
            SaveDisplayFields(t);
        } catch (const std::exception&) {
        }
    }
    try {
        batch.Commit();
    } catch (const std::exception& e) {
        // Shutdown goes on; the reason is in the error log, and the user hears
        // of it once a run rather than finding old settings next time.
        bool show = false;
        modErrorTrap::ErrTrap("modFMdb:SaveRegSettings:1", show, std::current_exception());
        auto& told = Globals().gSettingsSaveFailureTold;
        if (!told) {
            told = true;
            MsgBox(QStringLiteral("Your settings could not be saved:\r\n") + QString::fromUtf8(e.what()) +
                       QStringLiteral("\r\nThe next run starts with the settings saved before."),
                   vbOKOnly + vbExclamation, Globals().AppTitle);
        }
    } catch (...) {
        bool show = false;
        modErrorTrap::ErrTrap("modFMdb:SaveRegSettings:1", show, std::current_exception());
    }
}

QString CacheFolderFrom(const QString& setting)
{
    QString path = QDir::cleanPath(setting);
    if (QFileInfo(path).fileName().compare(QLatin1String("qvXCache"), Qt::CaseInsensitive) != 0)
        path = QDir(path).filePath(QStringLiteral("qvXCache"));
    return path;
}

void LoadFolders()
{
    auto& g = Globals();
    const QString app = title();
    const QDir user(g.gUserFolder);

    g.gResourceFolder = settleResourceFolder(g.gInstallFolder);
    if (g.DataFolder.isEmpty())
        g.DataFolder = g.gResourceFolder;

    g.gJobDIR = folderSetting(app, QStringLiteral("gJobDIR"), user.filePath(QStringLiteral("Jobs")));
    g.DatabaseFolder = folderSetting(app, QStringLiteral("DatabaseFolder"), user.filePath(QStringLiteral("Database")));
    g.M3Folder = m3FolderSetting(app, user.filePath(QStringLiteral("M3")),
                                 QDir(g.gResourceFolder).filePath(QStringLiteral("M3")));
    // The user's own shape files: a folder the user can write, made when the
    // shape-file manager first opens it (the installation's is read-only).
    g.ShapefileFolder = resourceFolderSetting(app, QStringLiteral("ShapefileFolder"), user.filePath(QStringLiteral("Shapefiles")));
    // The antenna description file of the FM database in use: a path into a
    // folder that is gone falls back to the shipped description file.
    const QString antDescript =
        Settings().GetSetting(app, QStringLiteral("Contour"), QStringLiteral("Con_AntDescript")).trimmed();
    if (!antDescript.isEmpty() && !QFileInfo(QFileInfo(antDescript).absolutePath()).isDir())
        Settings().SaveSetting(app, QStringLiteral("Contour"), QStringLiteral("Con_AntDescript"),
                               QDir(g.gResourceFolder).filePath(QStringLiteral("fcc.fam")));
    g.CoverageFolder = folderSetting(kCommonApp, QStringLiteral("CoverageFolder"), g.gJobDIR);
    g.gAntPatDIR = Settings().GetSetting(kCommonApp, kFolders, QStringLiteral("gAntPatDIR"), g.gResourceFolder);

    g.gCacheFolder = CacheFolderFrom(folderSetting(kCommonApp, QStringLiteral("CacheFolder"), user.path()));
    for (const QString& f : {g.gCacheFolder, g.gJobDIR, g.DatabaseFolder}) {
        try {
            FileTools::CheckFolder(f);
        } catch (const FileError&) {
            // A folder that cannot be made shows up when it is used.
        }
    }
}

void RegisterDisplayFieldTable(const DisplayFieldTable& table)
{
    for (const auto& t : displayTables())
        if (t.Fields == table.Fields)
            return;
    displayTables().push_back(table);
}

void ClearDisplayFieldTables() { displayTables().clear(); }

const std::vector<DisplayFieldTable>& RegisteredDisplayFieldTables() { return displayTables(); }

void InitDisp_FieldNames()
{
    for (const auto& t : displayTables())
        LoadDisplayFields(t);
}

int LeadColumnsWith(std::vector<DispField_Type>& fields, std::initializer_list<const char*> leads)
{
    for (DispField_Type& f : fields)
        f.DispOrdr = -1;
    int next = 0;
    for (const char* lead : leads)
        for (DispField_Type& f : fields)
            if (f.DispOrdr < 0 && f.Caption == QLatin1String(lead))
                f.DispOrdr = next++;
    const int found = next;
    for (DispField_Type& f : fields)
        if (f.DispOrdr < 0)
            f.DispOrdr = next++;
    return found;
}

void LoadDisplayFields(const DisplayFieldTable& table)
{
    if (!table.Fields)
        return;
    auto& s = Settings();
    const QString app = title();
    // A table that comes with an order of its own (the AM search grid leads
    // with the columns that name the station) keeps it until the user changes it;
    // otherwise the columns stand in table order.
    std::set<int> orders;
    bool tableOrder = true;
    for (std::size_t n = 0; n < table.Fields->size(); ++n) {
        orders.insert((*table.Fields)[n].DispOrdr);
        tableOrder = tableOrder && (*table.Fields)[n].DispOrdr == static_cast<int>(n);
    }
    const bool ownOrder = !tableOrder && orders.size() == table.Fields->size();
    int shownBefore = 0;
    for (std::size_t n = 0; n < table.Fields->size(); ++n) {
        auto& f = (*table.Fields)[n];
        const QString num = QString::number(n);
        const QString orderKey = table.OrderKey + num;
        const QString showKey = table.ShowKey + num;
        const QString widthKey = table.WidthKey + num;
        f.DispOrdr = toInt(s.GetSetting(app, kDisplay, orderKey, ownOrder ? f.DispOrdr : shownBefore), orderKey);
        f.Disp = toBoolStrict(s.GetSetting(app, kDisplay, showKey, true), showKey);
        f.ColWidth = toInt(s.GetSetting(app, kDisplay, widthKey, 0), widthKey);
        if (f.Disp)
            ++shownBefore;
    }
}

void SaveDisplayFields(const DisplayFieldTable& table)
{
    if (!table.Fields)
        return;
    auto& s = Settings();
    const QString app = title();
    SettingsStore::Batch batch(s);
    for (std::size_t n = 0; n < table.Fields->size(); ++n) {
        const auto& f = (*table.Fields)[n];
        const QString num = QString::number(n);
        s.SaveSetting(app, kDisplay, table.ShowKey + num, SettingsStore::FromBool(f.Disp));
        s.SaveSetting(app, kDisplay, table.OrderKey + num, QString::number(f.DispOrdr));
        s.SaveSetting(app, kDisplay, table.WidthKey + num, QString::number(f.ColWidth));
    }
    batch.Commit();
}

std::optional<bool> BooleanText(const QString& text)
{
    const QString t = text.trimmed();
    if (t.compare(QLatin1String("True"), Qt::CaseInsensitive) == 0)
        return true;
    if (t.compare(QLatin1String("False"), Qt::CaseInsensitive) == 0)
        return false;
    bool ok = false;
    const double d = t.toDouble(&ok);
    if (!ok)
        return std::nullopt;
    return d != 0.0;
}

namespace {

std::mutex gRangeLogLock;
std::set<QString>& rangeLogged()
{
    static std::set<QString> logged;
    return logged;
}

}  // namespace

// Logs, once a run for each setting, that its stored text was not taken and what is used instead.
void LogSettingNotTaken(const QString& what, const QString& text, const QString& wanted, const QString& def)
{
    bool first = false;
    {
        const std::lock_guard<std::mutex> lock(gRangeLogLock);
        first = rangeLogged().insert(what.toLower()).second;
    }
    if (first)
        modErrorTrap::WriteErrorLog(QStringLiteral("Setting %1 = \"%2\" is not %3: the default %4 is used.")
                                        .arg(what, text.left(64), wanted, def)
                                        .toStdString());
}

std::optional<double> StoredNumber(const QString& text)
{
    const textnumber::Reading r = textnumber::Read(text.toStdString());
    return r.ok() ? std::optional<double>(r.value) : std::nullopt;
}

long long IntInRange(const QString& text, long long def, long long lo, long long hi, const QString& what)
{
    // The whole text is the number ("3 km", "5abc" and "2OOO" are none), cut toward zero as the
    // stored values always were read.
    const std::optional<double> v = StoredNumber(text);
    if (v && *v >= static_cast<double>(lo) && *v <= static_cast<double>(hi))
        return static_cast<long long>(std::trunc(*v));
    if (text.trimmed().isEmpty())
        return def;   // nothing stored: the default, as always
    LogSettingNotTaken(what, text,
                       QStringLiteral("a whole number from %1 to %2").arg(QString::number(lo), QString::number(hi)),
                       QString::number(def));
    return def;
}

double NumberInRange(const QString& text, double def, double lo, double hi, const QString& what)
{
    const std::optional<double> v = StoredNumber(text);
    if (v && *v >= lo && *v <= hi)
        return *v;
    if (text.trimmed().isEmpty())
        return def;
    LogSettingNotTaken(what, text,
                       QStringLiteral("a number from %1 to %2").arg(QString::number(lo, 'g', 15), QString::number(hi, 'g', 15)),
                       QString::number(def, 'g', 15));
    return def;
}

long long SettingInt(const QString& title, const QString& section, const QString& key, long long def, long long lo,
                     long long hi)
{
    const QString text = Settings().GetSetting(title, section, key, QString::number(def));
    return IntInRange(text, def, lo, hi, QStringLiteral("%1 [%2] %3").arg(title, section, key));
}

void ResetSettingRangeLog()
{
    const std::lock_guard<std::mutex> lock(gRangeLogLock);
    rangeLogged().clear();
}

QString SupportEmail()
{
    return Settings().GetSetting(Globals().AppTitle, QStringLiteral("Support"), QStringLiteral("SupportEmail"), QString()).trimmed();
}

QString SupportWebPage()
{
    return Settings().GetSetting(Globals().AppTitle, QStringLiteral("Support"), QStringLiteral("WebPage"), QString()).trimmed();
}
