#include "app/jobs/WorkFolders.h"

#include "app/core/modGlobals.h"
#include "app/jobs/modDbState.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>

void CleanUpDir(const QString& folder)
{
    static const QStringList companions{QStringLiteral("ctr"), QStringLiteral("mco"), QStringLiteral("mst"),
                                        QStringLiteral("mr1"), QStringLiteral("mr2"), QStringLiteral("mrr"),
                                        QStringLiteral("mhy"), QStringLiteral("mpl")};
    // Paths are compared after making them absolute and clean, so "a//b" and
    // "a/b" name the same file.
    auto norm = [](const QString& p) { return p.isEmpty() ? p : QDir::cleanPath(QFileInfo(p).absoluteFilePath()); };
    const QString jobDb = norm(Globals().gJobDBPath);
    const QFileInfo jobInfo(jobDb);
    const QString jobStem = jobDb.isEmpty() ? QString() : QDir(jobInfo.path()).filePath(jobInfo.completeBaseName());
    const QString fmWork = norm(DbState().gFMWorkDBPath);
    const QString tvWork = norm(DbState().gTVWorkDBPath);

    const QDir dir(folder);
    if (folder.isEmpty() || !dir.exists())
        return;
    const QFileInfoList files = dir.entryInfoList(QDir::Files | QDir::Hidden | QDir::System);
    for (const QFileInfo& f : files) {
        const QString ext = f.suffix();
        const QString path = norm(f.filePath());
        bool known = false;
        bool keep = false;
        if (companions.contains(ext)) {
            known = true;
            keep = !jobStem.isEmpty() && path == jobStem + QLatin1Char('.') + ext;
        } else if (ext == QLatin1String("tdb")) {
            known = true;
            keep = path == jobDb;
        } else if (ext == QLatin1String("fdb")) {
            known = true;
            // The TV work copy shares the FM work folder; sparing it too keeps a
            // later FM unpack from pulling the TV database from under its user.
            keep = path == fmWork || path == tvWork;
        }
        if (!known || keep)
            continue;
        QFile file(path);
        file.setPermissions(file.permissions() | QFileDevice::WriteOwner);
        file.remove();
    }
}
