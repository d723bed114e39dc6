/*
 * Judges a path by its bare file name and turns the outcome into a yes or no for saving and
 * opening jobs. UseOf does the sorting and shows nothing. The two May functions call it and show a
 * message only when they refuse, so a false result has already been explained to the user.
 */
#include "app/jobs/KeptNames.h"

#include "app/jobs/JobLock.h"
#include "platform/tools/FileTools.h"
#include "platform/ui/MsgBox.h"

#include <QFileInfo>
#include <QRegularExpression>

namespace KeptNames {

namespace {

const QString kCrLf = QStringLiteral("\r\n");
const QString kTitle = QStringLiteral("Name Kept by the Program");

}  // namespace

QString UseOf(const QString& path)
{
    // Only the last part of the path is judged, so a job inside a folder named job-a1B2c3 is not
    // refused for that folder's name.
    const QString name = QFileInfo(path).fileName();
    if (const QString job = JobLock::LockedFileOf(name); !job.isEmpty())
        return QStringLiteral("the lock of the job ") + job;
    if (const QString file = FileTools::TemporaryTarget(name); !file.isEmpty())
        return QStringLiteral("the temporary of ") + file + QStringLiteral(" while it is written");
    // mkdtemp's and QTemporaryDir's six letters or digits.
    static const QRegularExpression workFolder(QStringLiteral("^(orbalyx|job)-[A-Za-z0-9]{6}$"));
    // The pattern is anchored at both ends: "job-a1B2c3" matches, "job-a1B2c3.fmj" and "job-12345"
    // do not.
    if (workFolder.match(name).hasMatch())
        return QStringLiteral("a work folder of its own");
    return QString();
}

bool MaySaveJobAs(const QString& path)
{
    const QString use = UseOf(path);
    if (use.isEmpty())
        return true;
    MsgBox(path + kCrLf + QStringLiteral("This name is kept by the program for ") + use +
               QStringLiteral(": a job saved under it would be taken for that and lost. Choose another name."),
           vbOKOnly + vbExclamation, kTitle);
    return false;
}

bool MayOpenJob(const QString& path)
{
    const QString use = UseOf(path);
    if (use.isEmpty())
        return true;
    MsgBox(path + kCrLf + QStringLiteral("This name is kept by the program for ") + use +
               QStringLiteral(", so no job is opened under it. If the file is a job, rename it to a name of its "
                              "own (ending in .fmj, .amj or .tvj) and open it again."),
           vbOKOnly + vbExclamation, kTitle);
    return false;
}

}  // namespace KeptNames
