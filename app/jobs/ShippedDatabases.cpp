#include "app/jobs/ShippedDatabases.h"

#include "app/core/modDatedNames.h"
#include "app/core/modErrorTrap.h"
#include "app/core/modGlobals.h"
#include "app/jobs/DbSelect.h"
#include "platform/tools/FileTools.h"

#include <QDir>
#include <QFileInfo>

namespace {

struct Family {
    const char* ext;
    QStringList companions;   // further extensions that travel with it
};

const Family kFamilies[] = {
    {"fmd", {QStringLiteral("pat"), QStringLiteral("fam")}},
    {"tvd", {QStringLiteral("azd"), QStringLiteral("eld")}},
    {"amd", {}},
};

}  // namespace

QString ShippedDatabaseFolder() { return QDir(Globals().gResourceFolder).filePath(QStringLiteral("Database")); }

QStringList ProvideShippedDatabases()
{
    QStringList copied;
    const QString target = Globals().DatabaseFolder;
    const QDir shipped(ShippedDatabaseFolder());
    if (target.isEmpty() || !shipped.exists() || QDir(target) == shipped)
        return copied;
    try {
        FileTools::CheckFolder(target);
        for (const Family& f : kFamilies) {
            const QString ending = QLatin1Char('.') + QLatin1String(f.ext);
            if (!GetLatestDB(ending, false).isEmpty())
                continue;   // the user has a database of this service
            const QStringList files =
                shipped.entryList({QStringLiteral("*") + ending}, QDir::Files, QDir::Name);
            for (const QString& name : files) {
                if (!ParseDatedName(name).isValid())
                    continue;
                QStringList names{name};
                for (const QString& c : f.companions) {
                    const QString companion = QFileInfo(name).completeBaseName() + QLatin1Char('.') + c;
                    if (shipped.exists(companion))
                        names << companion;
                }
                for (const QString& n : names) {
                    const QString to = QDir(target).filePath(n);
                    if (QFileInfo::exists(to))
                        continue;
                    FileTools::CopyFile(shipped.filePath(n), to, false);
                    copied << to;
                }
            }
        }
    } catch (...) {
        bool show = false;
        modErrorTrap::ErrTrap("modFMdb:ProvideShippedDatabases:1", show, std::current_exception());
    }
    return copied;
}

void UseShippedStationDatabases()
{
    ProvideShippedDatabases();
    auto& g = Globals();
    // The work copies of the last run went with its work folder: every start
    // opens a database of each service that has one, so that no command asks
    // for a database while one is selected. FM opens the user's remembered
    // choice while it is still there, else the newest.
    QString fm;
    if (const QString remembered = g.gDataFile.trimmed(); !remembered.isEmpty()) {
        const QString path = QDir(g.DatabaseFolder).filePath(remembered);
        if (QFileInfo(path).isFile())
            fm = path;
    }
    if (fm.isEmpty())
        fm = GetLatestDB(QStringLiteral(".fmd"), false);
    if (!fm.isEmpty()) {
        const QString chosen = GetFMDDialog(true, fm);
        // The choice is the user's default even when choices are not remembered.
        if (!chosen.isEmpty() && g.gDataFile.isEmpty())
            g.gDataFile = QFileInfo(fm).fileName();
    }
    if (QString tv = GetLatestDB(QStringLiteral(".tvd"), false); !tv.isEmpty())
        GetTVDDialog(true, tv);
    if (QString am = GetLatestDB(QStringLiteral(".amd"), false); !am.isEmpty())
        GetAMDDialog(true, am);
}
