/*
 * Names, lists and packs the members of a job file, and prepares the work folders and compacted
 * database used around that. BuildPackList yields text elements, which PackJobFile flattens
 * through PackListFiles and hands to Archiver. The database has to stay first in that list,
 * because PackJobFile checks only the front element for existence. MakeFreshFolder and
 * CompactDatabase report failure by throwing FileError, while PackJobFile turns exceptions from
 * packing into false with a reason.
 */
#include "app/jobs/JobArchive.h"

#include "platform/db/Database.h"
#include "platform/tools/Archiver.h"
#include "platform/tools/FileTools.h"
#include "platform/tools/ShownName.h"

#include <QDir>
#include <QFileInfo>
#include <QTemporaryDir>

namespace JobArchive {

QString JobExtension(int mode)
{
    if (mode == 1)
        return QStringLiteral(".amj");
    if (mode == 2)
        return QStringLiteral(".tvj");
    // Every mode other than 1 and 2, negative ones included, ends up as FM.
    return QStringLiteral(".fmj");
}

const QStringList& FixedMemberExtensions()
{
    // ".tdb" must stay first: BuildPackList keeps this order, and PackJobFile takes the front
    // element for the job database.
    static const QStringList ext{".tdb", ".mco", ".mst", ".mr1", ".mr2", ".mrr", ".mhy", ".mpl", ".mlf", ".ldf"};
    return ext;
}

std::vector<QString> BuildPackList(const QString& basePath, const QString& contourList, const QString& polygonList,
                                   bool withPolygonElement)
{
    std::vector<QString> list;
    for (const QString& ext : FixedMemberExtensions())
        list.push_back(basePath + ext);
    // "Blank after trimming spaces": a list of NUL-led paths is never blank.
    const bool contoursBlank = contourList.trimmed().isEmpty();
    // Without the polygon element a filled polygonList is ignored, as if it were blank.
    const bool polygonsBlank = !withPolygonElement || polygonList.trimmed().isEmpty();
    if (contoursBlank && polygonsBlank)
        return list;
    // Pushed even when blank if there are polygons, so that the polygon list keeps index 11;
    // PackListFiles later drops an empty element.
    list.push_back(contourList);
    if (!polygonsBlank)
        list.push_back(polygonList);
    return list;
}

QStringList PackListFiles(const std::vector<QString>& list)
{
    QStringList files;
    for (const QString& element : list) {
        // Only a leading NUL marks a list: NUL "a.ctr" NUL "b.ctr" gives two files, while any
        // other element is taken whole as one path.
        if (element.startsWith(QChar(0))) {
            for (const QString& piece : element.split(QChar(0), Qt::SkipEmptyParts))
                files << piece;
        } else if (!element.isEmpty()) {
            files << element;
        }
    }
    return files;
}

MemberKind KindOfMember(const QString& fileName)
{
    const QString end = fileName.right(4);
    if (end == QLatin1String(".ctr"))
        return MemberKind::Contours;
    if (end == QLatin1String(".mlf"))
        return MemberKind::Labels;
    if (end == QLatin1String(".ldf"))
        return MemberKind::Lines;
    if (end == QLatin1String(".pgr"))
        return MemberKind::PolygonGroup;
    if (end == QLatin1String(".mst"))
        return MemberKind::StateOutlines;
    if (end == QLatin1String(".mco"))
        return MemberKind::CountyOutlines;
    return MemberKind::Other;
}

QString GroupNameProblem(const QString& name)
{
    if (name.trimmed().isEmpty())
        return QStringLiteral("A group name cannot be empty.");
    const QString shown = QuotedName(name);
    // Two dots are refused anywhere in the name, so "a..b" fails just as ".." does.
    if (name == QLatin1String(".") || name == QLatin1String("..") || name.contains(QLatin1String("..")))
        return QStringLiteral("The group name %1 cannot hold \"..\".").arg(shown);
    // A control or format character (a tab, a direction override) would make
    // a file whose name reads as another in every listing.
    if (HiddenCharacters(name) > 0)
        return QStringLiteral("The group name %1 holds a control or format character (shown by its code); type the "
                              "name again without it.")
            .arg(shown);
    for (const QChar c : name) {
        if (c == QLatin1Char('/') || c == QLatin1Char('\\'))
            return QStringLiteral("The group name %1 cannot hold a path separator.").arg(shown);
        if (QStringLiteral("<>:\"|?*").contains(c))
            return QStringLiteral("The group name %1 holds a character that a file name cannot hold.").arg(shown);
    }
    // Windows drops trailing blanks and dots from file names, so the file would end up under a
    // different name.
    if (name.endsWith(QLatin1Char(' ')) || name.endsWith(QLatin1Char('.')))
        return QStringLiteral("The group name %1 cannot end in a blank or a dot.").arg(shown);
    return QString();
}

QString MakeFreshFolder(const QString& parent)
{
    FileTools::CheckFolder(parent);
    QTemporaryDir dir(QDir(parent).filePath(QStringLiteral("job-XXXXXX")));
    if (!dir.isValid())
        throw FileError(QStringLiteral("Cannot make a work folder"), parent);
    // Otherwise the QTemporaryDir destructor would delete the folder on return; removing it is now
    // up to the caller.
    dir.setAutoRemove(false);
    return QDir::cleanPath(dir.path());
}

void CopyFolderFiles(const QString& from, const QString& to)
{
    FileTools::CheckFolder(to);
    for (const QString& f : FileTools::ListFiles(from))
        FileTools::CopyFile(f, QDir(to).filePath(QFileInfo(f).fileName()), true);
}

void CompactDatabase(const QString& from, const QString& to)
{
    // VACUUM INTO accepts an existing file of no bytes, so this test is what keeps the target
    // strictly new.
    if (FileTools::FileExists(to))
        throw FileError(QStringLiteral("The compacted database already exists"), to);
    db::Database d(from, db::OpenMode::ReadWrite);
    d.Execute(QStringLiteral("VACUUM INTO ?1"), to);
}

bool PackJobFile(const QString& jobFile, const std::vector<QString>& list, QString* why, int* systemError,
                 bool replace)
{
    // Cleared first, so failures without a system error report 0 instead of a value left from an
    // earlier call.
    if (systemError)
        *systemError = 0;
    // A job file without its database cannot be opened again: never let such
    // an archive replace the user's previous job file.
    if (list.empty() || !FileTools::FileExists(list.front())) {
        if (why)
            *why = QStringLiteral("The job database %1 is missing.").arg(list.empty() ? QString() : list.front());
        return false;
    }
    try {
        Archiver archiver;
        archiver.NeverReplace(!replace);
        const int n = archiver.Pack(jobFile, PackListFiles(list));
        if (n <= 0) {
            if (why)
                *why = QStringLiteral("There was nothing to pack.");
            return false;
        }
        return true;
    } catch (const FileError& e) {
        // Handled ahead of the general case because the system error number is read from
        // FileError.
        if (why)
            *why = QString::fromUtf8(e.what());
        if (systemError)
            *systemError = e.systemError();
        return false;
    } catch (const std::exception& e) {
        if (why)
            *why = QString::fromUtf8(e.what());
        return false;
    }
}

}  // namespace JobArchive
