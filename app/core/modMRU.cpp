/*
 * Keeps the current mode's recent jobs in memory and the lists of the three modes in one XML file.
 * LoadMRU replaces the list in memory, UpdateMRU changes it and SaveMRU writes it, so a mode
 * switch must save under the old mode before it loads the new one. LoadMRU and UpdateMRU also set
 * gLastJobFile and refresh the menu.
 */
#include "app/core/modMRU.h"

#include "app/core/modGlobals.h"
#include "app/core/modMainWindow.h"
#include "platform/tools/FileTools.h"
#include "platform/tools/XmlStore.h"

#include <QDir>
#include <QFile>

namespace {
QStringList& list()
{
    static QStringList l = QStringList(kMRUCount, QString());
    return l;
}

QString keyOf(int mode, int item) { return ModeName(mode) + QStringLiteral("/File") + QString::number(item); }

XmlStore loadStore()
{
    XmlStore store;
    const QString path = MRUFilePath();
    try {
        store.Load(path);
    } catch (const FileError&) {
        // Keep the damaged file for inspection rather than overwrite it later.
        QFile::remove(path + QStringLiteral(".bad"));
        // The rename fails while the target exists, which is why an older .bad file is removed
        // first. Once the file is out of the way, the second Load meets a missing file.
        QFile::rename(path, path + QStringLiteral(".bad"));
        store = XmlStore();
        try {
            store.Load(path);
        } catch (const FileError&) {
            // Could not be set aside either: work from an empty list, so a
            // mode switch never stops half-way over a damaged list file.
            store = XmlStore();
        }
    }
    return store;
}

void show()
{
    if (auto* w = MainWindow())
        w->ShowMRU(list());
}
} // namespace

const QStringList& MRUList() { return list(); }

QStringList AllRecentJobs()
{
    QStringList jobs;
    for (const QString& p : list())
        if (!p.isEmpty())
            jobs << p;
    const XmlStore store = loadStore();
    for (const int mode : {ModeFM, ModeAM, ModeTV})
        for (int i = 1; i <= kMRUCount; ++i)
            if (const QString p = store.GetValue(keyOf(mode, i)).trimmed(); !p.isEmpty())
                jobs << p;
    // The first of equal paths stays, so the jobs held in memory keep their place at the front.
    jobs.removeDuplicates();
    return jobs;
}

QString MRUFilePath() { return QDir(Globals().gUserFolder).filePath(QStringLiteral("MRUFile.xml")); }

void LoadMRU(int mode)
{
    const XmlStore store = loadStore();
    QStringList l;
    for (int i = 1; i <= kMRUCount; ++i)
        l << store.GetValue(keyOf(mode, i)).trimmed();
    list() = l;
    Globals().gLastJobFile = l.first();
    show();
}

void UpdateMRU(const QString& jobFile)
{
    const QString path = jobFile.trimmed();
    if (path.isEmpty())
        return;
    QStringList l{path};
    // With A, B, C in the list, opening C gives C, A, B. Paths are compared as text, so another
    // spelling of the same file counts as another job.
    for (const QString& p : list())
        if (!p.isEmpty() && p != path && l.size() < kMRUCount)
            l << p;
    while (l.size() < kMRUCount)
        l << QString();
    list() = l;
    Globals().gLastJobFile = path;
    show();
}

void SaveMRU(int mode)
{
    if (mode < 0)
        return;
    // The file is read again so that the other modes' entries survive the save.
    XmlStore store = loadStore();
    for (int i = 1; i <= kMRUCount; ++i)
        store.SetValue(keyOf(mode, i), list().value(i - 1));
    FileTools::CheckFolder(Globals().gUserFolder);
    store.Save(MRUFilePath());
}

QString MRUCaption(int item, const QString& path)
{
    return QStringLiteral("&") + QString::number(item) + QStringLiteral(" ") + path;
}

void ClearMRU() { list() = QStringList(kMRUCount, QString()); }
