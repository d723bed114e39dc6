// The job file's repairs: the check of a damaged job database, the inner
// names of a copied job file, the schema steps of old (V300) jobs, the
// companion files and contour groups, compacting and renaming members.
#include "app/jobs/modJobFile.h"
#include "app/jobs/modJobFileShared.h"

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
#include <QFileInfo>

#include <cstdlib>
#include <functional>
#include <vector>
std::function<bool(const QString&)>& AMJobValidatorHook();  // JobHooks.cpp

namespace modJobFile {

using namespace detail;

namespace {

// The AM job check when the AM subsystem registered none: the ten AM job
// tables, nothing more and nothing less.
bool DefaultValidAMJobFile(const QString& path)
{
    try {
        if (FileTools::FileExists(path)) {
            db::Database d(path, db::OpenMode::ReadOnly);
            QStringList tables;
            for (const QString& t : d.Tables())
                tables << t.toLower();
            tables.sort();
            QStringList expected{"am_ant_sys", "am_augs",     "am_eng_data",   "am_towers", "amcmnts",
                                 "application", "fac_party", "facility", "intl_tracking", "party"};
            expected.sort();
            if (tables == expected) {
                DbState().gJobHasAntennaData = true;
                return true;
            }
        }
    } catch (const std::exception& e) {
        Log(QStringLiteral("ValidAMJobFile: ") + QString::fromUtf8(e.what()));
    }
    MsgBox(QStringLiteral("Invalid or Damaged Jobfile!"));
    return false;
}

}  // namespace

namespace detail {

bool ValidateJobDatabase(int mode, const QString& path)
{
    if (mode == ModeAM)
        return AMJobValidatorHook() ? AMJobValidatorHook()(path) : DefaultValidAMJobFile(path);
    if (mode == ModeTV)
        return ValidTVJobFile(path);
    return ValidJobFile(path);
}

// Reads the companion files of the work folder in listing order (by name).
void ReadCompanionFiles(const QString& folder, int mode)
{
    const ContourGroupStore* store = ContourGroups(mode);
    const DrawingFileHooks* d = DrawingFiles();
    const OutlineHooks* o = Outlines();
    for (const QString& path : FileTools::ListFiles(folder)) {
        const QString name = QFileInfo(path).fileName();
        switch (JobArchive::KindOfMember(name)) {
        case JobArchive::MemberKind::Contours: {
            QString group = name;
            group.chop(4);
            // The opener makes its own "Deleted" group; a stored one would clash.
            if (store && store->readFile && group != QLatin1String("Deleted"))
                store->readFile(path, group);
            break;
        }
        case JobArchive::MemberKind::Labels:
            if (d && d->readLabels)
                d->readLabels(path);
            break;
        case JobArchive::MemberKind::Lines:
            if (d && d->readLines)
                d->readLines(path);
            break;
        case JobArchive::MemberKind::PolygonGroup:
            if (d && d->readPolyGroup && name != QLatin1String("Deleted.pgr"))
                d->readPolyGroup(path);
            break;
        case JobArchive::MemberKind::StateOutlines:
            if (o && o->readStates)
                o->readStates(path);
            break;
        case JobArchive::MemberKind::CountyOutlines:
            if (o && o->readCounties)
                o->readCounties(path);
            break;
        case JobArchive::MemberKind::Other:
            break;
        }
    }
}

void FinishContourGroups(int mode)
{
    const ContourGroupStore* store = ContourGroups(mode);
    if (!store)
        return;
    if (store->groupNames && store->addEmptyGroup) {
        if (store->groupNames().isEmpty())
            store->addEmptyGroup(QStringLiteral("Group_1"));
        if (!store->groupNames().contains(QStringLiteral("Deleted")))
            store->addEmptyGroup(QStringLiteral("Deleted"));
    }
    if (store->groupNames && store->selectGroup) {
        const QStringList names = store->groupNames();
        if (!names.isEmpty())
            store->selectGroup(names.first());
    }
}

// Compacts base.tdb in place through base.xxx (the save folder's copy).
void CompactInPlace(const QString& base)
{
    const QString tdb = base + QStringLiteral(".tdb");
    const QString xxx = base + QStringLiteral(".xxx");
    FileTools::DeleteFile(xxx);
    JobArchive::CompactDatabase(tdb, xxx);
    FileTools::DeleteFile(tdb);
    FileTools::CopyFile(xxx, tdb, true);
    FileTools::DeleteFile(xxx);
}

}  // namespace detail

namespace {

const QStringList& CarriedExtensions()
{
    static const QStringList ext{".mdb", ".mst", ".mco", ".mr1", ".mr2", ".mrr", ".mhy", ".mpl", ".mlf", ".ldf"};
    return ext;
}

}  // namespace

namespace detail {

// Moves the members of the old base name to the new one inside a save folder.
void RenameMembers(const QString& oldBase, const QString& newBase)
{
    if (oldBase == newBase)
        return;
    for (const QString& ext : CarriedExtensions()) {
        if (FileTools::FileExists(oldBase + ext)) {
            FileTools::CopyFile(oldBase + ext, newBase + ext, true);
            FileTools::DeleteFile(oldBase + ext);
        }
    }
    FileTools::DeleteFile(oldBase + QStringLiteral(".ldb"));
    FileTools::DeleteFile(oldBase + QStringLiteral(".mlf"));
}

// The old contour files of a save folder go before the groups are written
// from memory; without a contour store they are the only copy and stay.
void DeleteOldContourFiles(const QString& folder)
{
    if (!ContourGroups(Mode()))
        return;
    for (const QString& f : FileTools::ListFiles(folder, QStringLiteral("*.ctr")))
        if (JobArchive::KindOfMember(QFileInfo(f).fileName()) == JobArchive::MemberKind::Contours)
            FileTools::DeleteFile(f);
}

// A job file copied or renamed on disk still holds its members under the old
// base name. When the archive holds exactly one job database, its database
// and fixed companion members are renamed to the job file's base name, so the
// job opens and its next save packs names that match the file. Contour and
// polygon group files keep their group names. Throws when the archive holds no
// job database, or several and none under the job file's base name.
void TakeInnerNamesFromJobFile(const QString& workFolder, const QString& base, const QString& jobFile)
{
    const QDir dir(workFolder);
    if (FileTools::FileExists(dir.filePath(base + QStringLiteral(".tdb"))))
        return;
    QStringList inner;
    for (const QString& f : FileTools::ListFiles(workFolder, QStringLiteral("*.tdb"))) {
        const QString name = QFileInfo(f).fileName();
        if (name.endsWith(QLatin1String(".tdb")))   // the opener's endings are exact
            inner << name.chopped(4);
    }
    if (inner.isEmpty())
        throw FileError(QStringLiteral("The job file holds no job database."), jobFile);
    if (inner.size() > 1)
        throw FileError(QStringLiteral("The job file holds %1 job databases and none named %2.tdb.")
                            .arg(inner.size())
                            .arg(base),
                        jobFile);
    for (const QString& ext : JobArchive::FixedMemberExtensions()) {
        const QString from = dir.filePath(inner.first() + ext);
        if (FileTools::FileExists(from))
            FileTools::MoveFile(from, dir.filePath(base + ext), true);
    }
}

}  // namespace detail

void FmDataFieldStep(const QString& path)
{
    db::Database d(path, db::OpenMode::ReadWrite);
    // "=" compares text exactly, so "FM_DATA" is not the table.
    if (!d.QueryValue(QStringLiteral("SELECT name FROM sqlite_master WHERE type = 'table' AND name = 'fm_data'")))
        return;
    // Single precision, 16-bit integer and text of the engine's default size;
    // a field that exists makes its statement fail, which is the answer.
    for (const char* sql : {"ALTER TABLE fm_data ADD COLUMN vert_erp real",
                            "ALTER TABLE fm_data ADD COLUMN facility_id smallint",
                            "ALTER TABLE fm_data ADD COLUMN asd_service varchar(50)"}) {
        try {
            d.Exec(QString::fromLatin1(sql));
        } catch (const std::exception&) {
        }
    }
}

bool IsV300Job(const QString& path)
{
    std::optional<db::Database> d;
    try {
        if (!FileTools::FileExists(path))
            throw FileError(QStringLiteral("No job database"), path);
        d.emplace(path, db::OpenMode::ReadWrite);
    } catch (...) {
        Trap("IsV300Job", 1);
        return false;
    }
    auto fails = [&](const char* sql) {
        try {
            db::Statement st = d->Prepare(QString::fromLatin1(sql));
            st.Step();
            return false;
        } catch (const std::exception&) {
            return true;
        }
    };
    auto tryExec = [&](const QString& sql) {
        try {
            d->Exec(sql);
        } catch (const std::exception&) {
        }
    };
    bool guidAdded = false;
    bool amAdded = false;
    if (fails("SELECT iGUID FROM information;")) {
        tryExec(QStringLiteral("ALTER TABLE information ADD COLUMN iGUID char(38)"));
        const QString guid = QString::fromStdString(modUtils::CreateGUID());
        try {
            d->Execute(QStringLiteral("UPDATE information SET iGUID = ?1"), guid);
        } catch (const std::exception&) {
        }
        guidAdded = true;
    }
    if (Mode() == ModeAM && fails("SELECT comm_city FROM application;")) {
        // SQLite adds one column per statement.
        for (const char* col : {"comm_city varchar(20)", "general_app_service varchar(2)", "comm_state char(2)",
                                "fac_frequency float", "fac_callsign char(12)"})
            tryExec(QStringLiteral("ALTER TABLE application ADD COLUMN ") + QString::fromLatin1(col));
        for (const char* col : {"rms_augmented float", "rms_standard float"})
            tryExec(QStringLiteral("ALTER TABLE am_ant_sys ADD COLUMN ") + QString::fromLatin1(col));
        amAdded = true;
    }
    return !guidAdded && !amAdded;
}

}  // namespace modJobFile
