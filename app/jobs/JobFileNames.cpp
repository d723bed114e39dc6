/*
 * Turns the path and file name picked in a save dialog into the full set of names for a job, by
 * string work alone, without touching the disk. The folder comes from the path and the base name
 * from the file name; each result joins the two with its own extension.
 */
#include "app/jobs/JobFileNames.h"

#include "app/core/modGlobals.h"

namespace {

// Joins with one separator, as the file-system object's BuildPath does; an
// empty folder gives the bare name.
QString buildPath(const QString& folder, const QString& name)
{
    if (folder.isEmpty())
        return name;
    // The root folder already ends in a slash, so "/" and "a.tdb" give "/a.tdb", not "//a.tdb".
    if (folder.endsWith(QLatin1Char('/')))
        return folder + name;
    return folder + QLatin1Char('/') + name;
}

QString parentFolder(const QString& path)
{
    const int at = path.lastIndexOf(QLatin1Char('/'));
    if (at < 0)
        return {};
    // For "/a.fmj" the slash is at 0 and left(0) would be empty, losing the root.
    if (at == 0)
        return QStringLiteral("/");
    return path.left(at);
}

}  // namespace

JobFileNames WorkOutFilenames(const QString& chosenPath, const QString& fileName, int programMode)
{
    JobFileNames n;
    n.folder = parentFolder(chosenPath).trimmed();
    QString archive = fileName.trimmed();
    const QString ext = programMode == ModeFM   ? QStringLiteral(".fmj")
                        : programMode == ModeAM ? QStringLiteral(".amj")
                                                : QStringLiteral(".tvj");
    if (archive.right(4) != ext) {
        archive += ext;
        // Only an empty trimmed name leaves the bare extension here.
        if (archive == ext)
            archive = QStringLiteral("noname") + ext;
    }
    // The extension is four characters, so "a.fmj" gives "a"; in FM mode "a.tvj" has become
    // "a.tvj.fmj" and gives "a.tvj".
    const QString base = archive.left(archive.size() - 4);
    n.dbName = base + QStringLiteral(".tdb");
    n.dbPath = buildPath(n.folder, n.dbName);
    n.jobPath = buildPath(n.folder, archive);
    n.mco = buildPath(n.folder, base + QStringLiteral(".mco"));
    n.mst = buildPath(n.folder, base + QStringLiteral(".mst"));
    n.ctr = buildPath(n.folder, base + QStringLiteral(".ctr"));
    n.mr1 = buildPath(n.folder, base + QStringLiteral(".mr1"));
    n.mr2 = buildPath(n.folder, base + QStringLiteral(".mr2"));
    n.mrr = buildPath(n.folder, base + QStringLiteral(".mrr"));
    n.mhy = buildPath(n.folder, base + QStringLiteral(".mhy"));
    n.mpl = buildPath(n.folder, base + QStringLiteral(".mpl"));
    return n;
}
