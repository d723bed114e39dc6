// Job files built in code for the job life-cycle tests, and in-memory stand-ins
// for the contour groups and the drawing layer that register through the job
// hooks exactly as their subsystems do. The stand-ins keep plain text files
// (one record a line) so a test can read what a save wrote.
#pragma once

#include "JobsFixture.h"

#include "app/core/AppFolders.h"
#include "app/jobs/JobHooks.h"
#include "platform/tools/Archiver.h"
#include "platform/tools/FileTools.h"

#include <QFileInfo>
#include <QTextStream>

#include <map>
#include <vector>

// Contour groups of one mode: name -> records, in insertion order.
struct FakeContourGroups {
    // A vector, not a map, so groups keep the order they were read in and a repeated name is
    // stored twice.
    std::vector<std::pair<QString, QStringList>> groups;
    QString current;
    QStringList currentArray;
    // Counts writeGroup calls over the object's whole life; clear does not reset it.
    int writes = 0;

    // Returns the first group of that name, or nullptr. The pointer goes into the vector, so
    // adding or clearing groups invalidates it.
    QStringList* find(const QString& n)
    {
        for (auto& [name, recs] : groups)
            if (name == n)
                return &recs;
        return nullptr;
    }
    // Every callback captures this, so the object must stay at the same address for as long as the
    // returned store can be called.
    ContourGroupStore store()
    {
        ContourGroupStore s;
        s.clear = [this] { groups.clear(); current.clear(); currentArray.clear(); };
        s.readFile = [this](const QString& path, const QString& name) {
            QStringList recs = FileTools::FileToArray(path);
            groups.emplace_back(name, recs);
        };
        s.addEmptyGroup = [this](const QString& name) { groups.emplace_back(name, QStringList()); };
        s.groupNames = [this] {
            QStringList n;
            for (auto& g : groups)
                n << g.first;
            return n;
        };
        // The name must be that of an existing group, because find's result is dereferenced
        // without a test. Only current moves; currentArray keeps the records of the group selected
        // before, so a save has to select its group again to bring the two back in step.
        s.writeGroup = [this](const QString& name, const QString& path) {
            ++writes;
            FileTools::WriteFileAtomic(path, find(name)->join('\n').toUtf8());
            current = name;  // the save walks with the current-group variable
        };
        s.currentGroup = [this] { return current; };
        // Copies the records, so clearing currentArray later leaves the group itself intact. The
        // name must exist here too.
        s.selectGroup = [this](const QString& name) {
            current = name;
            currentArray = *find(name);
        };
        s.eraseCurrentArray = [this] { currentArray.clear(); };
        return s;
    }
};

// Labels, lines and polygon groups as text lines.
struct FakeDrawing {
    QStringList labels, lines;
    std::vector<std::pair<QString, QStringList>> polyGroups;
    QString currentPoly;

    // The callbacks work on this object through this, so it must outlive the hooks. On opening,
    // the readers append to what is held, and finishPolyGroups has to come after the last
    // readPolyGroup.
    DrawingFileHooks hooks()
    {
        DrawingFileHooks h;
        // Polygon groups are left standing here; only releaseForClose empties them.
        h.releaseForOpen = [this] { labels.clear(); lines.clear(); currentPoly.clear(); };
        h.readLabels = [this](const QString& p) { labels << FileTools::FileToArray(p); };
        h.readLines = [this](const QString& p) { lines << FileTools::FileToArray(p); };
        h.readPolyGroup = [this](const QString& p) {
            // The group takes its name from the file name without the last suffix: "North.pgr"
            // becomes "North", matching how writePolyGroups names its files.
            polyGroups.emplace_back(QFileInfo(p).completeBaseName(), FileTools::FileToArray(p));
            currentPoly = polyGroups.back().first;
        };
        // Guarantees at least one group and one named "Deleted". With nothing read, the result is
        // "Group 1" then "Deleted", and "Group 1" becomes current; groups that were read keep
        // their order and the first becomes current.
        h.finishPolyGroups = [this] {
            if (polyGroups.empty())
                polyGroups.emplace_back("Group 1", QStringList());
            bool deleted = false;
            for (auto& g : polyGroups)
                deleted = deleted || g.first == "Deleted";
            if (!deleted)
                polyGroups.emplace_back("Deleted", QStringList());
            currentPoly = polyGroups.front().first;
        };
        h.writeLabels = [this](const QString& p) {
            FileTools::WriteFileAtomic(p, labels.join('\n').toUtf8());
            return true;
        };
        h.writeLines = [this](const QString& p) {
            FileTools::WriteFileAtomic(p, lines.join('\n').toUtf8());
            return true;
        };
        // Writes one file per group beside the database and returns their paths, each preceded by
        // a null character. Groups A and B give null, path of A, null, path of B; with nothing to
        // write the result is an empty string.
        h.writePolyGroups = [this](const QString& dbPath) {
            QString list;
            for (auto& [name, polys] : polyGroups) {
                // These leave no file, so an empty group does not survive a save and reopen, while
                // "Deleted" is made anew by finishPolyGroups.
                if (name == "Deleted" || polys.isEmpty())
                    continue;
                const QString f = QFileInfo(dbPath).absolutePath() + "/" + name + ".pgr";
                FileTools::WriteFileAtomic(f, polys.join('\n').toUtf8());
                list += QChar(0) + f;
            }
            return list;
        };
        h.releaseForClose = [this] { polyGroups.clear(); };
        return h;
    }
};

// Gives each test fresh hooks and its own user and job folders, plus helpers that build a job
// archive and list its members.
class JobFileTest : public JobsTest {
protected:
    void SetUp() override
    {
        JobsTest::SetUp();
        // Starts without hooks, so a test sees only those it registers itself.
        ResetJobHooks();
        AppFolders::SetUserFolderOverride(path("user").toStdString());
        QDir().mkpath(path("user"));
        Globals().gUserFolder = path("user");
        Globals().gJobsTempFolder = path("temp/_35fmjs");
        Globals().gProgramMode = 0;
        QDir().mkpath(path("jobs"));
    }
    void TearDown() override
    {
        // Fakes declared in a test body are already destroyed at this point, so hooks still
        // pointing at them must go before anything can call them.
        ResetJobHooks();
        AppFolders::ResetOverrides();
        JobsTest::TearDown();
    }

    // An FM job database with its information row (channel 250, class A).
    void MakeFMJobDb(const QString& dbPath, bool withGuid = true)
    {
        // A failed assertion returns from this helper only; the caller carries on with the test
        // marked as failed.
        ASSERT_TRUE(CreateEmptyJobDB(dbPath, true));
        db::Database d(dbPath, db::OpenMode::ReadWrite);
        d.Execute("INSERT INTO information (CDate, Comments, Source, TChan, TLat, TLon, TClass, TIClass, OffSetN, "
                  "OffSetW, ScanRange) VALUES ('2024-01-02', 'c', 's', 250, 40.5, 75.25, 'A', 'A', 0, 0, 100)");
        if (withGuid)
            d.Exec("UPDATE information SET iGUID = '{00000000-0000-0000-0000-000000000000}'");
        else {
            // A database of an older release: information without iGUID.
            d.Exec("CREATE TABLE info2 AS SELECT CDate, Comments, Source, TChan, TLat, TLon, TClass, TIClass, "
                   "OffSetN, OffSetW, ScanRange FROM information; DROP TABLE information; "
                   "ALTER TABLE info2 RENAME TO information;");
        }
    }

    // A job file of the database, the seven layer files and the extra
    // members (name -> text).
    QString MakeFMJobFile(const QString& name, const std::map<QString, QString>& extra = {}, bool withGuid = true)
    {
        const QString folder = path("build-" + name);
        QDir().mkpath(folder);
        const QString base = QDir(folder).filePath(name);
        // The database object is local to MakeFMJobDb, so it is closed by the time the file is
        // packed below.
        MakeFMJobDb(base + ".tdb", withGuid);
        QStringList files{base + ".tdb"};
        for (const char* ext : {".mco", ".mst", ".mr1", ".mr2", ".mrr", ".mhy", ".mpl"}) {
            // Each layer holds its own suffix as text, for example "layer .mst", so mixed-up
            // members can be told apart.
            FileTools::WriteFileAtomic(base + ext, QByteArray("layer ") + ext);
            files << base + ext;
        }
        for (const auto& [n, text] : extra) {
            FileTools::WriteFileAtomic(QDir(folder).filePath(n), text.toUtf8());
            files << QDir(folder).filePath(n);
        }
        const QString job = path("jobs/" + name + ".fmj");
        Archiver().Pack(job, files);
        return job;
    }

    QStringList Entries(const QString& archive)
    {
        QStringList n;
        for (const ArchiveEntry& e : Archiver().List(archive))
            n << e.name;
        // Sorted so that comparisons do not depend on the order in which members were packed.
        n.sort();
        return n;
    }
};
