// Shared set-up of the station table tests: the hidden and highlight marks,
// the job's files in the test's folder, and a small FM job whose table and
// list hold four stations.
#pragma once

#include "JobviewFixture.h"

#include "app/jobs/JobHooks.h"
#include "app/jobs/JobSchema.h"
#include "platform/db/Database.h"

#include <cmath>

namespace jvtest {

class StationJobTest : public JobviewTest {
protected:
    // Each mark is a single character. A test can put it in front of a call sign to make a station
    // hidden or highlighted.
    static inline const QString kHidden = QString(QChar(0xA4));
    static inline const QString kHighlight = QString(QChar(0xBB));

    void SetUp() override
    {
        JobviewTest::SetUp();
        Globals().gHiddenMark = kHidden;
        Globals().gHighlightMark = kHighlight;
        // Sets the path and creates no tables. A test either calls MakeFMJob or makes the tables
        // it needs itself.
        Globals().gJobDBPath = tmp.filePath(QStringLiteral("job.tdb"));
        Globals().gJobFilePath = tmp.filePath(QStringLiteral("Fixture.fmj"));
        ResetJobFileState();
    }
    void MakeFMJob()
    {
        Globals().gProgramMode = ModeFM;
        db::Database job(Globals().gJobDBPath);
        for (const TableDef& t : FMJobTables())
            job.Exec(t.CreateSql());
        job.Exec(modStationList::FMCreateSql(QStringLiteral("tempdisplay"), true));
        struct Row {
            int id;
            const char* call;
            double clearance;
            double haat;
            int bearing;
            const char* service;
            double lat;
            double lon;
        };
        // The orders differ by column, so a sort shows which one it used: by clearance WAMX, KAAA,
        // KCCC, KBBB; by bearing KAAA, WAMX, KBBB, KCCC. Distance and radius are the same for all
        // four.
        const Row rows[] = {{1, "KAAA", 5.0, 150.6, 7, "FM", 30.0, -81.25},
                            {2, "KBBB", 40.0, 100.0, 90, "FM", 31.0, -81.0},
                            {3, "KCCC", 10.0, 99.4, 180, "FM", 29.0, -82.0},
                            {4, "WAMX", 1.0, 0.0, 45, "AM", 30.5, -81.5}};
        for (const Row& r : rows) {
            // The list holds plain degrees with east positive, unlike fm_data below.
            job.Execute(QStringLiteral("INSERT INTO tempdisplay (application_id, fac_callsign, target_clearance_207, "
                                       "haat_horiz_rc_mtr, target_bearing, service, lat, lon, target_distance, radius_207) "
                                       "VALUES (?, ?, ?, ?, ?, ?, ?, ?, 20, 15);"),
                        r.id, QString::fromLatin1(r.call), r.clearance, r.haat, r.bearing, QString::fromLatin1(r.service),
                        r.lat, r.lon);
            // Each station gets the same id in both tables, which lets a test carry a changed call
            // sign from one to the other.
            job.Execute(QStringLiteral("INSERT INTO fm_data (application_id, fac_callsign, lat, lon, party_id) "
                                       "VALUES (?, ?, ?, ?, 1);"),
                        r.id, QString::fromLatin1(r.call), jobcoordsLat(r.lat), jobcoordsLon(r.lon));
        }
    }
    // Whole units of 1/14400 degree: 30.0 becomes 432000.
    static qint64 jobcoordsLat(double lat) { return std::llround(lat * 14400.0); }
    // The sign is turned because the stored longitude counts west as positive: -81.25 becomes
    // 1170000.
    static qint64 jobcoordsLon(double lonEast) { return std::llround(-lonEast * 14400.0); }

    QString StoredCall(long appId)
    {
        db::Database job(Globals().gJobDBPath, db::OpenMode::ReadOnly);
        // The result is dereferenced without a check, so the id must be one that fm_data holds.
        return job.QueryValue(QStringLiteral("SELECT fac_callsign FROM fm_data WHERE application_id = ?"),
                              static_cast<qint64>(appId))
            ->toString();
    }
};

}  // namespace jvtest
