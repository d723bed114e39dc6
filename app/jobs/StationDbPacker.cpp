/*
 * Turns packed station databases into checked work copies under random names, and reports failure
 * as an empty path. RunUnpackTask picks the service by task name and stores the result in DbState;
 * testFMD, testTVD and testAMD share unpack, which clears the work folder, expands the file and
 * has it validated. ExpandCheckedWorkCopy is a second route that takes its check as an argument
 * and leaves the folder's other files in place; StructWorkDB uses it on first demand and keeps the
 * path. Both routes depend on Globals for folders, and the second sets gProcessingTask around its
 * check.
 */
#include "app/jobs/StationDbPacker.h"

#include "app/core/modDatedNames.h"
#include "app/core/modErrorTrap.h"
#include "app/core/modGlobals.h"
#include "app/jobs/SchemaUpgrade.h"
#include "app/jobs/StationDbCheck.h"
#include "app/jobs/WorkFolders.h"
#include "app/jobs/modDbState.h"
#include "platform/tools/FileExpander.h"
#include "platform/tools/FileTools.h"
#include "platform/ui/MsgBox.h"

#include <QDir>
#include <QFileInfo>
#include <QRandomGenerator>

void StationDbPacker::Pack(const QString& source, const QString& target, int level, const Progress& progress)
{
    FileExpander::Pack(source, target, progress, level);
}

void StationDbPacker::Unpack(const QString& source, const QString& target, const Progress& progress)
{
    FileExpander::Unpack(source, target, progress);
}

// The bounds are tested from the top down, and the first is exclusive: 81 gives "Synchronizing
// Tables", 80 and 67 "Resetting Program Access Variables", 66 "Linking Database to Program" and 50
// "Initializing Database".
QString FMUnpackStatus(int percent)
{
    if (percent > 80)
        return QStringLiteral("Synchronizing Tables");
    if (percent >= 67)
        return QStringLiteral("Resetting Program Access Variables");
    if (percent >= 51)
        return QStringLiteral("Linking Database to Program");
    return QStringLiteral("Initializing Database");
}

// The extension must bring its own dot. The number is padded to 16 hex digits, so 255 with ".fdb"
// gives "rad00000000000000ff.fdb". The name is tested but no file is created, so it is not
// reserved until the caller writes to it.
QString FreshWorkName(const QString& folder, const QString& extension)
{
    const QDir dir(folder);
    for (;;) {
        const QString name = QStringLiteral("rad%1").arg(QRandomGenerator::global()->generate64(), 16, 16,
                                                          QLatin1Char('0')) + extension;
        const QString path = dir.filePath(name);
        if (!QFileInfo::exists(path))
            return path;
    }
}

namespace {

enum class Service { FM, TV, AM };

// TV has no folder of its own and shares FM's. The fallback under gTempFolder serves when the
// setting is empty.
QString workFolderOf(Service service)
{
    const auto& g = Globals();
    QString folder = service == Service::AM ? g.gAMWorkFolder : g.gFMWorkFolder;
    if (folder.isEmpty())
        folder = QDir(g.gTempFolder).filePath(service == Service::AM ? QStringLiteral("_36amds")
                                                                     : QStringLiteral("_36fmds"));
    return folder;
}

void expandIgnoringErrors(const QString& source, const QString& target, const StationDbPacker::Progress& progress = {})
{
    try {
        StationDbPacker::Unpack(source, target, progress);
    } catch (const std::exception&) {
        // The check that follows finds the missing or broken work copy.
    }
}

QString unpack(Service service, const QString& packedPath, const StatusSink& status)
{
    const char* where = service == Service::FM ? ":Function testFMD:" : service == Service::TV ? ":Function testTVD:"
                                                                                                 : ":Function testAMD:";
    // The step is appended to the trap's location: an exception from FreshWorkName during a TV
    // unpack is reported as ":Function testTVD:3".
    int step = 1;
    try {
        const QString folder = workFolderOf(service);
        FileTools::CheckFolder(folder);
        // Must come before anything is expanded, since the pattern files and the work copy all go
        // into this folder.
        CleanUpDir(folder);
        step = 2;
        if (service == Service::TV) {
            // The pattern databases ship packed beside the station database;
            // they are expanded into the work folder, never into the shipped
            // (perhaps read-only) data folder.
            const QFileInfo info(packedPath);
            // Only the last extension is dropped, so "a.b.tvd" looks for "a.b.azd" beside it and
            // expands that to "a.b.azm" in the work folder.
            const QString packedBase = QDir(info.path()).filePath(info.completeBaseName());
            const QString base = QDir(folder).filePath(info.completeBaseName());
            auto& s = DbState();
            s.gTVAzimuthDBPath = base + QStringLiteral(".azm");
            s.gTVElevationDBPath = base + QStringLiteral(".ele");
            expandIgnoringErrors(packedBase + QStringLiteral(".azd"), s.gTVAzimuthDBPath);
            expandIgnoringErrors(packedBase + QStringLiteral(".eld"), s.gTVElevationDBPath);
        }
        if (status)
            status(QStringLiteral("Initializing Database"));
        step = 3;
        const QString work = FreshWorkName(folder, service == Service::AM ? QStringLiteral(".adb") : QStringLiteral(".fdb"));
        step = 4;
        StationDbPacker::Progress progress;
        // The lambda holds status by reference, which is enough because progress does not outlive
        // this call.
        if (service == Service::FM && status)
            progress = [&status](int percent) { status(FMUnpackStatus(percent)); };
        QString why;
        try {
            StationDbPacker::Unpack(packedPath, work, progress);
        } catch (const std::exception& e) {
            // Kept for the message below rather than shown now. The cut removes the path and the
            // two characters of ": " before it.
            why = QString::fromUtf8(e.what());
            // The file is named once, at the head of the message.
            if (const auto* fe = dynamic_cast<const FileError*>(&e); fe && why.endsWith(QStringLiteral(": ") + fe->path()))
                why.chop(fe->path().size() + 2);
        }
        step = 6;
        // The decision rests on the file, not on why: a failed expansion that still left some
        // bytes goes on to the validation, which judges the content.
        if (!QFileInfo(work).isFile() || QFileInfo(work).size() == 0) {
            // Said once, naming the chosen file and what is wrong with it.
            const QString service_ = service == Service::FM ? QStringLiteral("the FM master database")
                                     : service == Service::TV ? QStringLiteral("the TV master database")
                                                              : QStringLiteral("the AM database");
            MsgBox(QStringLiteral("%1 cannot be used as %2: %3.")
                       .arg(QDir::toNativeSeparators(packedPath), service_,
                            !QFileInfo(packedPath).isFile() ? QStringLiteral("the file does not exist")
                            : QFileInfo(packedPath).size() == 0 ? QStringLiteral("the file is empty")
                            : why.isEmpty() ? QStringLiteral("it could not be unpacked")
                                            : QStringLiteral("it is not a packed station database (%1)").arg(why)),
                   vbOKOnly + vbExclamation,
                   service == Service::FM ? QStringLiteral("FM Database Error")
                   : service == Service::TV ? QStringLiteral("TV Database Error")
                                            : QStringLiteral("AM Database Error"));
            return {};
        }
        // Passing packedPath makes the messages name the chosen file instead of the random work
        // name, and also turns on the test that the station table has rows.
        const bool ok = service == Service::FM ? ValidFMDFile(work, packedPath)
                        : service == Service::TV ? ValidTVDFile(work, packedPath)
                                                 : ValidAMDFile(work, packedPath);
        if (!ok)
            return {};
        step = 7;
        MakeReadWrite(work);
        return work;
    } catch (...) {
        FMdbTrap(where + std::to_string(step), std::current_exception());
        return {};
    }
}

}  // namespace

QString testFMD(const QString& packedPath, const StatusSink& status) { return unpack(Service::FM, packedPath, status); }
QString testTVD(const QString& packedPath, const StatusSink& status) { return unpack(Service::TV, packedPath, status); }
QString testAMD(const QString& packedPath, const StatusSink& status) { return unpack(Service::AM, packedPath, status); }

// True means the task name was known, not that the unpacking worked. A failed unpack stores an
// empty path over the earlier one, so success is read from the work path in DbState.
bool RunUnpackTask(const QString& task, const StatusSink& status)
{
    auto& g = Globals();
    auto& s = DbState();
    // The earlier value is put back at the end, so a caller that was already busy stays busy.
    const bool wasBusy = g.gBusy;
    g.gBusy = true;
    bool known = true;
    if (task == QLatin1String("UnPackDatabase"))
        s.gFMWorkDBPath = testFMD(g.gFMDBPath, status);
    else if (task == QLatin1String("UnPackTVDatabase"))
        s.gTVWorkDBPath = testTVD(s.gTVDBPath, status);
    else if (task == QLatin1String("UnPackAMDatabase"))
        s.gAMWorkDBPath = testAMD(s.gAMDBPath, status);
    else
        known = false;
    g.gBusy = wasBusy;
    return known;
}

QString ExpandCheckedWorkCopy(const QString& packedPath, bool (*check)(const QString&), const std::string& trapWhere)
{
    if (!QFileInfo(packedPath).isFile())
        return {};
    auto& g = Globals();
    // With "NoOp" set, ValidFMDFile also runs the marker and tv6x_data upgrades and leaves
    // gFMDBHasTV6x alone, so it must be set before check runs. At the end the task is emptied, not
    // put back to its earlier value; the early return above leaves it untouched.
    g.gProcessingTask = QStringLiteral("NoOp");
    QString work;
    try {
        const QString folder = workFolderOf(Service::FM);
        FileTools::CheckFolder(folder);
        work = FreshWorkName(folder, QStringLiteral(".tmp"));
        expandIgnoringErrors(packedPath, work);
        if (!check(work)) {
            // A missing or read-only copy does no harm here.
            try {
                // A read-only file can refuse deletion on Windows, so the permission is changed
                // first.
                MakeReadWrite(work);
                FileTools::DeleteFile(work);
            } catch (const std::exception&) {
            }
            work.clear();
        }
    } catch (...) {
        FMdbTrap(trapWhere, std::current_exception());
        work.clear();
    }
    g.gProcessingTask.clear();
    return work;
}

QString OpenStructdb(const QString& packedPath)
{
    return ExpandCheckedWorkCopy(packedPath, &ValidStructFile, "Function OpenStructdb3");
}

// The path is looked up once and then reused. A failure leaves it empty, so the next call tries
// again, and ValidStructFile may show its message again.
QString StructWorkDB()
{
    auto& s = DbState();
    if (s.gStructWorkDBPath.isEmpty()) {
        const QString latest = GetLatestStructureDB();
        if (!latest.isEmpty() && QFileInfo(latest).isFile())
            s.gStructWorkDBPath = OpenStructdb(latest);
    }
    return s.gStructWorkDBPath;
}
