// The job's recovery copies (a changed job kept beside its file or in the
// user's folder when the session ends without a save) and the names and
// identity a job file is known by.
#include "app/jobs/modJobFile.h"
#include "app/jobs/modJobFileShared.h"
#include "app/jobs/JobFileSaveSteps.h"


#include "app/core/AppFolders.h"
#include "app/core/ResourceProbe.h"
#include "app/core/modErrorTrap.h"
#include "app/core/modGlobals.h"
#include "app/core/modMRU.h"
#include "app/core/modSettings.h"
#include "app/core/modFormState.h"
#include "app/core/modUtils.h"
#include "app/jobs/JobArchive.h"
#include "app/jobs/JobDbCheck.h"
#include "app/jobs/JobHooks.h"
#include "app/jobs/JobLock.h"
#include "app/jobs/KeptNames.h"
#include "app/jobs/NewFMJob.h"
#include "app/jobs/SchemaUpgrade.h"
#include "app/jobs/modDbState.h"
#include "platform/db/Database.h"
#include "platform/db/DbError.h"
#include "platform/tools/Archiver.h"
#include "platform/tools/FileTools.h"
#include "platform/tools/GeoCalc.h"
#include "platform/tools/SettingsStore.h"
#include "platform/tools/ShownName.h"
#include "platform/ui/Dialogs.h"
#include "platform/ui/MsgBox.h"

#include <QCoreApplication>
#include <QDate>
#include <QDir>
#include <QDateTime>
#include <QFileInfo>
#include <QRegularExpression>

#include <algorithm>
#include <cerrno>
#include <cstdlib>
#include <cstring>
#include <functional>
#include <optional>
#include <vector>
#include <sys/stat.h>

namespace modJobFile {

using namespace detail;

namespace {

// "<job> recovered 2026-12-31 15-04-05.fmj", or with a number after the time
// ("... 15-04-05 2.fmj") where a copy of that second is there already: sorted
// newest first by time, then number.
const QString kRecovered = QStringLiteral(" recovered ");
const QString kRecoveredTime = QStringLiteral("yyyy-MM-dd HH-mm-ss");
// Copies of one job in one second beyond which the copy is given up.
constexpr int kMostCopiesInASecond = 1000;

QStringList RecoveryFoldersOf(const QString& jobFile)
{
    return {QFileInfo(jobFile).absolutePath(), QString::fromStdString(AppFolders::UserFolder().string())};
}

// The file a job opened by this name is: the file a link names, else the name.
QString JobFileItself(const QString& jobFile)
{
    try {
        return QFileInfo(FileTools::WriteTarget(jobFile)).absoluteFilePath();
    } catch (const FileError&) {
        return QFileInfo(jobFile).absoluteFilePath();   // a loop of links: no job opens through it
    }
}

// The time and number a recovery copy's name holds after "<job> recovered "
// (number 1 for none); false for a name that is no recovery copy's.
bool RecoveryStamp(const QString& tail, QString& time, int& number)
{
    static const QRegularExpression form(
        QStringLiteral("^(\\d{4}-\\d\\d-\\d\\d \\d\\d-\\d\\d-\\d\\d)(?: (\\d{1,4}))?$"));
    const QRegularExpressionMatch m = form.match(tail);
    if (!m.hasMatch())
        return false;
    time = m.captured(1);
    number = m.captured(2).isEmpty() ? 1 : m.captured(2).toInt();
    return true;
}

}  // namespace

QStringList detail::NamesOfJobFile(const QString& jobFile)
{
    const QString itself = JobFileItself(jobFile);
    QStringList names{QFileInfo(jobFile).absoluteFilePath(), itself};
    for (const QString& other : JobLock::OtherNamesOf(itself))
        names << QFileInfo(other).absoluteFilePath();
    names.removeDuplicates();
    return names;
}

QString detail::IdentityOfDatabase(const QString& jobDb)
{
    try {
        if (!FileTools::FileExists(jobDb))
            return QString();
        db::Database d(jobDb, db::OpenMode::ReadOnly);
        const std::optional<QVariant> v =
            d.QueryValue(QStringLiteral("SELECT iGUID FROM information ORDER BY rowid LIMIT 1"));
        const QString id = v && !v->isNull() ? v->toString().trimmed().toUpper() : QString();
        // The nil id names no job: fixtures and hand-made jobs carry it.
        static const QRegularExpression nil(QStringLiteral("^\\{?[0-]*\\}?$"));
        return nil.match(id).hasMatch() ? QString() : id;
    } catch (const std::exception&) {
        return QString();   // no iGUID column: a job of an older release
    }
}

QString detail::IdentityOfJobFile(const QString& jobFile)
{
    QString id;
    try {
        const QString scratch = JobArchive::MakeFreshFolder(JobsTempFolder());
        try {
            const QStringList files = Archiver().Unpack(jobFile, scratch);
            QStringList dbs;
            for (const QString& f : files)
                if (f.endsWith(QLatin1String(".tdb")))
                    dbs << f;
            // The database named for the file, else the one it holds.
            const QString own = QDir(scratch).filePath(JobBaseOf(JobFileItself(jobFile)) + QStringLiteral(".tdb"));
            if (dbs.contains(own))
                id = IdentityOfDatabase(own);
            else if (dbs.size() == 1)
                id = IdentityOfDatabase(dbs.first());
        } catch (const std::exception& e) {
            Log(QStringLiteral("frmMain:OpenJob: the identity of ") + jobFile +
                QStringLiteral(" could not be read: ") + QString::fromUtf8(e.what()));
        }
        QDir(scratch).removeRecursively();
    } catch (const std::exception& e) {
        Log(QStringLiteral("frmMain:OpenJob: ") + QString::fromUtf8(e.what()));
    }
    return id;
}

bool detail::GiveNewIdentity(const QString& jobDb)
{
    try {
        const QString id = QString::fromStdString(modUtils::CreateGUID());
        if (id.isEmpty())
            return false;
        db::Database d(jobDb, db::OpenMode::ReadWrite);
        // A job of an older release has no column for it yet.
        try {
            d.Exec(QStringLiteral("SELECT iGUID FROM information LIMIT 1"));
        } catch (const std::exception&) {
            d.Exec(QStringLiteral("ALTER TABLE information ADD COLUMN iGUID char(38)"));
        }
        d.Execute(QStringLiteral("UPDATE information SET iGUID = ?1"), id);
        return true;
    } catch (const std::exception& e) {
        Log(QStringLiteral("frmMain:SaveAsJob: no new identity for ") + jobDb + QStringLiteral(": ") +
            QString::fromUtf8(e.what()));
        return false;
    }
}

bool detail::SameFile(const QString& a, const QString& b)
{
    struct stat sa {}, sb {};
    return ::stat(QFile::encodeName(a).constData(), &sa) == 0 && ::stat(QFile::encodeName(b).constData(), &sb) == 0 &&
           sa.st_dev == sb.st_dev && sa.st_ino == sb.st_ino;
}

QStringList RecoveryCopiesOf(const QString& jobFile)
{
    struct Found {
        QString path, time;
        int number;
    };
    std::vector<Found> found;
    // A copy is written under the name of the file itself (the file a link
    // names); those under the name opened, a link's or another hard name's,
    // are found as well.
    for (const QString& name : NamesOfJobFile(jobFile)) {
        for (const QString& folder : RecoveryFoldersOf(name)) {
            const QFileInfo f(name);
            const QString stem = f.completeBaseName() + kRecovered;
            const QString pattern = stem + QStringLiteral("*.") + f.suffix();
            for (const QString& copy : FileTools::ListFiles(folder, pattern)) {
                const QFileInfo c(copy);
                QString time;
                int number = 0;
                if (c.suffix() == f.suffix() && c.completeBaseName().startsWith(stem) &&
                    RecoveryStamp(c.completeBaseName().mid(stem.size()), time, number) &&
                    std::none_of(found.begin(), found.end(), [&](const Found& x) { return x.path == copy; }))
                    found.push_back({copy, time, number});
            }
        }
    }
    std::sort(found.begin(), found.end(), [](const Found& a, const Found& b) {
        return a.time != b.time ? a.time > b.time : a.number > b.number;
    });
    QStringList copies;
    for (const Found& x : found)
        copies << x.path;
    return copies;
}

QString RecoveryCopyTime(const QString& copy)
{
    const QString name = QFileInfo(copy).completeBaseName();
    const qsizetype at = name.lastIndexOf(kRecovered);
    QString time;
    int number = 0;
    if (at < 0 || !RecoveryStamp(name.mid(at + kRecovered.size()), time, number))
        return QString();
    const QDateTime t = QDateTime::fromString(time, kRecoveredTime);
    return t.isValid() ? t.toString(QStringLiteral("yyyy-MM-dd HH:mm:ss")) : QString();
}

QString SaveRecoveryCopy(QString* why)
{
    auto& g = Globals();
    QString failure;
    const auto fail = [&](const QString& text) {
        Log(QStringLiteral("frmMain:SaveRecoveryCopy: ") + g.gJobFilePath + QStringLiteral(": ") + text);
        if (why)
            *why = text;
        return QString();
    };
    if (!JobIsOpen() || g.gJobFilePath.isEmpty())
        return fail(QStringLiteral("no job is open"));
    const auto add = [&](const QString& text) {
        failure += (failure.isEmpty() ? QString() : QStringLiteral("; ")) + text;
    };
    try {
        const QString work = FolderOf(g.gJobDBPath);
        const QString saveFolder = JobArchive::MakeFreshFolder(FolderOf(work));
        // The copy goes by the name of the job file itself (the file a link
        // names), its members too, so the job opened by any of its names
        // finds it and knows it for its own.
        const QString itself = JobFileItself(g.gJobFilePath);
        const QString base = QDir(saveFolder).filePath(JobBaseOf(itself));
        JobArchive::CopyFolderFiles(work, saveFolder);
        if (const QString opened = QDir(saveFolder).filePath(BaseNameOf(g.gJobDBPath)); opened != base)
            for (const QString& ext : JobArchive::FixedMemberExtensions())
                if (QFileInfo::exists(opened + ext) && !QFile::rename(opened + ext, base + ext))
                    return fail(QStringLiteral("The job's files could not be named for the copy."));
        if (!UpdateInfoTable(base + QStringLiteral(".tdb")))
            return fail(QStringLiteral("The job database could not be updated."));
        CompactInPlace(base);
        const QString contours = WriteContourFiles(saveFolder, true);
        const QString polygons = WritePolygonFiles(g.gJobDBPath);
        WriteLabelsAndLines(base);
        auto members = JobArchive::BuildPackList(base, contours, polygons);
        // The job file as this program last read or wrote it: a later open
        // tells from it whether another program has written the file since.
        if (const QByteArray stamp = JobLock::StampText(JobFiles().diskStamp); !stamp.isEmpty()) {
            FileTools::WriteFileAtomic(base + kReadStampEnding, stamp);
            members.push_back(base + kReadStampEnding);
        }
        // Whose changes these are: the job's identity and the paths it was
        // opened under, so that only that job is offered them, wherever the
        // copy lies and whatever other job shares its name.
        const QByteArray origin = (QStringLiteral("identity=") + IdentityOfDatabase(base + QStringLiteral(".tdb")) +
                                   QStringLiteral("\nopened=") + QFileInfo(g.gJobFilePath).absoluteFilePath() +
                                   QStringLiteral("\nfile=") + itself + QStringLiteral("\n"))
                                      .toUtf8();
        FileTools::WriteFileAtomic(base + kOriginEnding, origin);
        members.push_back(base + kOriginEnding);
        const QFileInfo job(itself);
        const QString stem =
            job.completeBaseName() + kRecovered + QDateTime::currentDateTime().toString(kRecoveredTime);
        for (const QString& folder : RecoveryFoldersOf(itself)) {
            // Two programs ended in one second each keep a copy of their own:
            // a name that is taken is never written over, the next is tried.
            for (int number = 1; number <= kMostCopiesInASecond; ++number) {
                const QString copy = QDir(folder).filePath(
                    stem + (number == 1 ? QString() : QStringLiteral(" ") + QString::number(number)) +
                    QStringLiteral(".") + job.suffix());
                QString packWhy;
                int packNumber = 0;
                if (JobArchive::PackJobFile(copy, members, &packWhy, &packNumber, false))
                    return copy;
                if (packNumber == EEXIST)
                    continue;
                Log(QStringLiteral("frmMain:SaveRecoveryCopy: ") + copy + QStringLiteral(": ") + packWhy);
                add(QStringLiteral("not in ") + folder + QStringLiteral(": ") +
                    (packNumber != 0 ? QString::fromLocal8Bit(std::strerror(packNumber)) : packWhy));
                break;
            }
        }
    } catch (const std::exception& e) {
        Log(QStringLiteral("frmMain:SaveRecoveryCopy: ") + QString::fromUtf8(e.what()));
        int number = 0;
        add(ReasonOf(e, number));
    } catch (...) {
        add(QStringLiteral("the copy could not be written"));
    }
    return fail(failure + QStringLiteral("; the job file ") + g.gJobFilePath + QStringLiteral(" is as last saved"));
}

}  // namespace modJobFile
