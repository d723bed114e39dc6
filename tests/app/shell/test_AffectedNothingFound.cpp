// "Affected" in the AM and FM contour managers of an open job that finds
// nothing says why, naming the job and what to do, instead of ending in silence.
#include "app/am/jobdb/modAMJobDb.h"
#include "app/am/windows/frmContourAM.h"
#include "app/contours/manager/frmContour.h"
#include "app/core/modGlobals.h"
#include "app/shell/frmMain.h"
#include "platform/db/Database.h"
#include "platform/tools/Archiver.h"
#include "platform/ui/MsgBox.h"
#include "tests/app/shell/FMJobFile.h"
#include "tests/app/shell/ProgramJob.h"
#include "tests/app/shell/ProgramTestState.h"

#include <QDir>
#include <QPointer>
#include <QTemporaryDir>

#include <gtest/gtest.h>

namespace {

// "<root>/jobs/<name>.amj": an AM job on 1030 kHz at 39 45 N, 104 59 W whose
// station tables are empty, or hold one co-channel station some 2,900 km
// away in Maine, beyond every range.
QString MakeAMJob(const QDir& root, const QString& name, bool farStation)
{
    root.mkpath(QStringLiteral("build"));
    root.mkpath(QStringLiteral("jobs"));
    const QString db = root.filePath("build/" + name + ".tdb");
    modAMJobDb::CreateEmptyAMJobDB(db);
    {
        db::Database d(db, db::OpenMode::ReadWrite);
        d.Exec("INSERT INTO Information (cdate, iGUID, comments, Source, TFreq, TLat, TLon, OffSetN, OffSetW, "
               "ScanRange) VALUES ('2024-03-04', '{00000000-0000-0000-0000-000000000001}', 'c', 's', 1030, 39.75, "
               "-104.983, 0, 0, 100)");
        if (farStation) {
            d.Exec("INSERT INTO am_ant_sys (ant_sys_id, application_id, dLat, dLon, hours_operation, am_dom_status, "
                   "tower_count, aug_count, power, rms_theoretical) VALUES (11, 11, 44.8, -68.77, 'U', 'L', 1, 0, 5, "
                   "305)");
            d.Exec("INSERT INTO am_towers (ant_sys_id, tower_num, field_ratio) VALUES (11, 1, 1)");
            d.Exec("INSERT INTO application (application_id, facility_id, fac_frequency, fac_callsign) "
                   "VALUES (11, 11, 1030, 'WFAR')");
            d.Exec("INSERT INTO am_eng_data (application_id, facility_id, station_class) VALUES (11, 11, 'B')");
            d.Exec("INSERT INTO facility (facility_id, fac_frequency, fac_callsign) VALUES (11, 1030, 'WFAR')");
        }
    }
    const QString job = root.filePath("jobs/" + name + ".amj");
    Archiver().Pack(job, {db});
    return job;
}

}  // namespace

TEST(AmAffectedInProgram, NothingFoundIsToldWithTheJobAndWhatToDo)
{
    const struct Case {
        const char* job;
        bool farStation;
        const char* why;
        const char* todo;
    } cases[] = {
        {"Hollow", false, "the station tables of the job Hollow are empty", "File > New Job..."},
        {"Faraway", true, "no station of the job Faraway is within the search ranges of 1030 kHz",
         "AM Contour Options"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.job);
        QTemporaryDir root;
        QDir r(root.path());
        const auto run =
            programtest::StartProgramTest(r, {"user", "work", "config", "res", "jobs", "build"}, 14400, ModeAM);
        const QString job = MakeAMJob(r, QString::fromLatin1(c.job), c.farStation);
        frmMain* program = programtest::OpenJobInProgram(job);
        ASSERT_NE(program, nullptr);
        ASSERT_TRUE(Globals().gJobDBPath.endsWith("/" + QString::fromLatin1(c.job) + ".tdb"));
        program->RunItem("Contours");
        QPointer<frmContourAM> manager = frmContourAM::Instance();
        ASSERT_FALSE(manager.isNull());
        run.boxes->Clear();

        manager->cmdAddShorts->click();

        QStringList shown;
        for (const auto& a : run.boxes->asked())
            shown << a.text;
        ASSERT_EQ(shown.size(), 1) << shown.join(" | ").toStdString();
        EXPECT_TRUE(shown.front().contains(QString::fromLatin1(c.why))) << shown.front().toStdString();
        EXPECT_TRUE(shown.front().contains(QString::fromLatin1(c.todo))) << shown.front().toStdString();
        program->RunItem("CloseJob");
        programtest::EndProgramTest();
    }
}

// An FM job whose station table is empty: its "Affected" says so and names
// the commands that fill it.
TEST(FmAffectedInProgram, AnEmptyStationTableIsToldWithTheJobAndWhatToDo)
{
    QTemporaryDir root;
    QDir r(root.path());
    const auto run = programtest::StartProgramTest(r, {"user", "work", "config", "res", "jobs", "build"}, 14400, ModeFM);
    const QString job = MakeFMJobFile(root.path(), QStringLiteral("Blank"));
    frmMain* program = programtest::OpenJobInProgram(job);
    ASSERT_NE(program, nullptr);
    ASSERT_TRUE(Globals().gJobDBPath.endsWith("/Blank.tdb"));
    program->RunItem("Contours");
    QPointer<frmContour> manager = frmContour::Instance();
    ASSERT_FALSE(manager.isNull());
    run.boxes->Clear();

    manager->cmdAddShorts->click();

    QStringList shown;
    for (const auto& a : run.boxes->asked())
        shown << a.text;
    ASSERT_EQ(shown.size(), 1) << shown.join(" | ").toStdString();
    EXPECT_TRUE(shown.front().contains(QStringLiteral("the station table of the job Blank is empty")))
        << shown.front().toStdString();
    EXPECT_TRUE(shown.front().contains(QStringLiteral("File > Refresh..."))) << shown.front().toStdString();
    program->RunItem("CloseJob");
    programtest::EndProgramTest();
}
