// An FM job file for the main window's tests: a job database that passes the
// job check, packed as "<root>/jobs/<name>.fmj".
#pragma once

#include "app/jobs/JobSchema.h"
#include "platform/db/Database.h"
#include "platform/tools/Archiver.h"

#include <QDir>
#include <QString>

#include <gtest/gtest.h>

// `older`: a job saved before jobs had their id (no iGUID column), which the
// open brings up to date and so counts as changed.
inline QString MakeFMJobFile(const QString& root, const QString& name, bool older = false)
{
    const QDir r(root);
    const QString folder = r.filePath("build-" + name);
    QDir().mkpath(folder);
    QDir().mkpath(r.filePath("jobs"));
    const QString db = folder + "/" + name + ".tdb";
    EXPECT_TRUE(CreateEmptyJobDB(db, true));
    {
        db::Database d(db, db::OpenMode::ReadWrite);
        d.Exec("INSERT INTO information (CDate, Comments, Source, TChan, TLat, TLon, TClass, TIClass, OffSetN, "
               "OffSetW, ScanRange, iGUID) VALUES ('2024-01-02', 'c', 's', 250, 40.5, 75.25, 'A', 'A', 0, 0, "
               "100, '{00000000-0000-0000-0000-000000000000}')");
        if (older)
            d.Exec("ALTER TABLE information DROP COLUMN iGUID");
    }
    const QString job = r.filePath("jobs/" + name + ".fmj");
    Archiver().Pack(job, {db});
    return job;
}
