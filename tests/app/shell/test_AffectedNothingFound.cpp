// "Affected" in the AM, FM and TV contour managers of an open job that finds
// nothing says why, naming the job and what to do, instead of ending in silence.
#include "app/allocation/modMinSep.h"
#include "app/am/jobdb/modAMJobDb.h"
#include "app/am/windows/frmContourAM.h"
#include "app/contours/ContourEngine.h"
#include "app/contours/manager/ModalDialog.h"
#include "app/contours/manager/frmContour.h"
#include "app/contours/tv/frmTVContour.h"
#include "app/contours/tv/frmTVContourJCDetails.h"
#include "app/core/modGlobals.h"
#include "app/jobs/JobSchema.h"
#include "app/shell/frmMain.h"
#include "app/terrain/modPropagation.h"
#include "app/terrain/windows/frmHAAT.h"
#include "app/terrain/windows/frmPickRadials.h"
#include "platform/db/Database.h"
#include "platform/geodata/TerrainReader.h"
#include "platform/tools/Archiver.h"
#include "platform/ui/MsgBox.h"
#include "tests/app/shell/FMJobFile.h"
#include "tests/app/shell/ProgramJob.h"
#include "tests/app/shell/ProgramTestState.h"

#include <QDialog>
#include <QDir>
#include <QPointer>
#include <QPushButton>
#include <QTemporaryDir>
#include <QTest>

#include <filesystem>
#include <memory>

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

// "<root>/jobs/<name>.tvj": a TV job on channel 27 at 44 21 N, 71 44.4 W (over
// the shipped terrain tile) whose station tables are empty (channel 0), or
// hold one digital station on the channel given some 2,800 km away in
// Colorado, far beyond the panel's range.
QString MakeTVJob(const QDir& root, const QString& name, int channel)
{
    const QString folder = root.filePath("build-" + name);
    root.mkpath("build-" + name);
    root.mkpath(QStringLiteral("jobs"));
    const QString db = folder + "/" + name + ".tdb";
    EXPECT_TRUE(CreateEmptyTVJobDB(db, true));
    {
        db::Database d(db, db::OpenMode::ReadWrite);
        d.Exec("INSERT INTO information (CDate, Comments, Source, TChan, TLat, TLon, OffSetN, OffSetW, ScanRange, "
               "iGUID) VALUES ('2024-03-04', 'c', 's', 27, 44.35, 71.74, 0, 0, 100, "
               "'{00000000-0000-0000-0000-000000000002}')");
        if (channel > 0) {
            // Biased degrees: latitude + 90, west longitude + 180.
            d.Execute("INSERT INTO tv_eng_data (application_id, facility_id, station_channel, vsd_service, "
                      "tv_dom_status, effective_erp, rcamsl_horiz_mtr, biased_lat, biased_long) VALUES (21, 21, ?1, "
                      "'DT', 'LIC', 100, 300, 129.75, 284.983)",
                      channel);
            d.Execute("INSERT INTO application (application_id, facility_id, station_channel, fac_callsign, "
                      "app_service) VALUES (21, 21, ?1, 'WFAR-TV', 'DT')",
                      channel);
        }
    }
    const QString job = root.filePath("jobs/" + name + ".tvj");
    Archiver().Pack(job, {db});
    return job;
}

// The rows of the open job's station table; -1 before it is built.
int StationTableRows()
{
    db::Database d(Globals().gJobDBPath, db::OpenMode::ReadOnly);
    if (!d.TableExists(QStringLiteral("tempdisplay")))
        return -1;
    return d.QueryValue(QStringLiteral("SELECT COUNT(*) FROM tempdisplay")).value_or(QVariant(-1)).toInt();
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
        {"Hollow", false, "the station tables of the job \u2068Hollow\u2069 are empty", "File > New Job..."},
        {"Faraway", true, "no station of the job \u2068Faraway\u2069 is within the search ranges of 1030 kHz",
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
        EXPECT_TRUE(shown.front().contains(QString::fromUtf8(c.why))) << shown.front().toStdString();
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
    EXPECT_TRUE(shown.front().contains(QStringLiteral("the station table of the job \u2068Blank\u2069 is empty")))
        << shown.front().toStdString();
    EXPECT_TRUE(shown.front().contains(QStringLiteral("File > Refresh..."))) << shown.front().toStdString();
    program->RunItem("CloseJob");
    programtest::EndProgramTest();
}

// A TV job with no station to study (its tables empty, or its one station on
// a channel the panel's relations leave out of the station table) says so
// before the site's heights and the proposal are asked for; one whose only
// station lies beyond the range
// says so once they are answered, in place of a bare "Done!" (after the two
// questions of a job opened with no TV station database for its antennas).
TEST(TvAffectedInProgram, NothingFoundIsToldWithTheJobAndWhatToDo)
{
    const struct Case {
        const char* job;
        int channel;   // of its one station; 0 for none
        int dialogs;   // the site's heights and the job-centre details
        int boxes;
        const char* why;
        const char* todo;
    } cases[] = {
        {"Vacant", 0, 0, 1, "the station tables of the job \u2068Vacant\u2069 are empty", "File > New Job..."},
        {"Unlisted", 40, 0, 1,
         "the station table of the job \u2068Unlisted\u2069 lists none of the one station its station tables hold",
         "chosen under the job panel's Affected tab"},
        {"Remote", 27, 2, 3,
         "no station of the job \u2068Remote\u2069 on the band of channel 27 has a clearance below the job panel's range of 30 km",
         "Widen the range"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.job);
        QTemporaryDir root;
        QDir r(root.path());
        const auto run = programtest::StartProgramTest(r, {"user", "work", "config", "res", "jobs"}, 14400, ModeTV);
        // The station table's clearances need the TV separations.
        modMinSep::ResetForTests();
        modMinSep::SetLogSink([](const std::string&) {});
        ASSERT_TRUE(
            modMinSep::LoadMinSeps(std::filesystem::path(ORBALYX_DATA_DIR) / "separations", std::filesystem::path()).ok());
        // The site's heights are read from the shipped 3" tile.
        auto tiles = std::make_shared<TerrainReader2>();
        ASSERT_TRUE(tiles->Open(std::filesystem::path(ORBALYX_DATA_DIR) / "terrain", {}));
        modPropagation::SetTerrainReader(2, tiles);
        SaveContourSetting(QStringLiteral("Con_TRes"), QStringLiteral("2"));
        const QString job = MakeTVJob(r, QString::fromLatin1(c.job), c.channel);
        frmMain* program = programtest::OpenJobInProgram(job);
        ASSERT_NE(program, nullptr);
        ASSERT_TRUE(Globals().gJobDBPath.endsWith("/" + QString::fromLatin1(c.job) + ".tdb"));
        // The station table is built as the panel's timer fires once the job is open.
        const int listed = c.channel == 27 ? 1 : 0;
        ASSERT_TRUE(QTest::qWaitFor([&] { return StationTableRows() == listed; }, 60000)) << StationTableRows();
        program->RunItem("Contours");
        QPointer<frmTVContour> manager = frmTVContour::Instance();
        ASSERT_FALSE(manager.isNull());
        run.boxes->Clear();
        int asked = 0;
        frmPickRadials::ModalDriverForTesting() = [](frmPickRadials& d) { d.OKButton_Click(); };
        frmHAAT::ModalDriverForTesting() = [&asked](frmHAAT& d) {
            ++asked;
            d.cmdOK->click();
        };
        contourmgr::ModalDriverForTesting() = [&asked](QDialog& d) {
            ++asked;
            if (auto* jc = qobject_cast<frmTVContourJCDetails*>(&d))
                jc->cmdOK_Click();
            else
                d.reject();
        };

        manager->cmdAddShorts->click();

        frmPickRadials::ModalDriverForTesting() = nullptr;
        frmHAAT::ModalDriverForTesting() = nullptr;
        contourmgr::ModalDriverForTesting() = nullptr;
        EXPECT_EQ(asked, c.dialogs);
        QStringList shown;
        for (const auto& a : run.boxes->asked())
            shown << a.text;
        ASSERT_EQ(shown.size(), c.boxes) << shown.join(" | ").toStdString();
        EXPECT_TRUE(shown.back().contains(QString::fromUtf8(c.why))) << shown.back().toStdString();
        EXPECT_TRUE(shown.back().contains(QString::fromLatin1(c.todo))) << shown.back().toStdString();
        program->RunItem("CloseJob");
        programtest::EndProgramTest();
        modMinSep::ResetForTests();
        modPropagation::ResetTerrainReaders();
    }
}
