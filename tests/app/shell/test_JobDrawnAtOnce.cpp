// What an import or the user's own steps change in an open job shows at once
// in the running program (frmMain with every registration), not only after
// the job is opened again.
#include "app/allocation/modJobLayers.h"
#include "app/allocation/modMinSep.h"
#include "app/allocation/modPanelState.h"
#include "app/core/modGlobals.h"
#include "app/core/modMainWindow.h"
#include "app/core/windows/modUtilForm.h"
#include "app/draw/DrawLayer.h"
#include "app/draw/modPolygonFile.h"
#include "app/draw/windows/frmPolyMgr.h"
#include "app/core/Polygon.h"
#include "app/jobs/JobHooks.h"
#include "app/jobs/JobSchema.h"
#include "app/jobs/windows/frmProcessing.h"
#include "app/map/modMapState.h"
#include "app/jobview/windows/frmDispJobControl.h"
#include "app/map/windows/frmDispJobMap.h"
#include "app/shell/Registrations.h"
#include "app/shell/frmMain.h"
#include "platform/db/Database.h"
#include "platform/tools/Archiver.h"
#include "platform/tools/SettingsStore.h"
#include "platform/ui/Dialogs.h"
#include "platform/ui/MsgBox.h"
#include "tests/app/shell/ProgramTestState.h"

#include <QAction>
#include <QCoreApplication>
#include <QDir>
#include <QEventLoop>
#include <QFile>
#include <QListWidget>
#include <QPointer>
#include <QTemporaryDir>
#include <QTimer>

#include <gtest/gtest.h>

#include <optional>

#include <filesystem>

namespace {

void Settle()
{
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    QEventLoop loop;
    QTimer::singleShot(300, &loop, &QEventLoop::quit);
    loop.exec();
}

class JobDrawnAtOnce : public ::testing::Test {
protected:
    void SetUp() override
    {
        QDir r(root.path());
        run = programtest::StartProgramTest(r, {"user", "work", "config", "res", "jobs", "build"}, 14400, ModeFM);
        modMinSep::ResetForTests();
        modMinSep::SetLogSink([](const std::string&) {});
        modMinSep::SetCZasC0Reader([] { return false; });
        ASSERT_TRUE(
            modMinSep::LoadMinSeps(std::filesystem::path(ORBALYX_DATA_DIR) / "separations", std::filesystem::path()).ok());
    }
    void TearDown() override
    {
        programtest::EndProgramTest();
        modMinSep::ResetForTests();
    }

    // An FM job on channel 250 at 40.5 N, 75.25 W with one licensed station;
    // `extra` files are packed beside its database.
    QString MakeJob(const QStringList& extra = {})
    {
        QDir r(root.path());
        const QString db = r.filePath("build/Alpha.tdb");
        EXPECT_TRUE(CreateEmptyJobDB(db, true));
        {
            db::Database d(db, db::OpenMode::ReadWrite);
            d.Exec("INSERT INTO information (CDate, Comments, Source, TChan, TLat, TLon, TClass, TIClass, OffSetN, "
                   "OffSetW, ScanRange, iGUID) VALUES ('2024-01-02', 'c', 's', 250, 40.5, -75.25, 'A', 'A', 0, 0, "
                   "100, '{00000000-0000-0000-0000-000000000000}')");
            d.Exec("INSERT INTO party (party_id, party_name) VALUES (1, 'Owner')");
            d.Exec("INSERT INTO fm_data (application_id, party_id, lat, lon, fac_callsign, border_code, "
                   "fm_dom_status, station_channel, station_class, horiz_erp, vert_erp, facility_id, asd_service, "
                   "app_service, haat_horiz_rc_mtr, comm_city, comm_state) VALUES (11, 1, 583560, 1083600, 'WAAA', "
                   "'', 'LIC', 250, 'A', 6, 6, 1, 'FM', 'FM', 100, 'Town', 'PA')");
        }
        const QString job = r.filePath("jobs/Alpha.fmj");
        QStringList members{db};
        members << extra;
        Archiver().Pack(job, members);
        return job;
    }
    frmMain& Program()
    {
        RegisterEverything();
        EXPECT_NE(MainWindow(), nullptr);  // the program's main window, made on first use
        frmMain& w = *MainForm();
        w.initMainButtons();
        w.show();
        return w;
    }
    static void Menu(frmMain& w, const char* name)
    {
        QAction* a = w.findChild<QAction*>(QString::fromLatin1(name));
        ASSERT_NE(a, nullptr) << name;
        a->trigger();
        QCoreApplication::processEvents();
    }
    static QStringList MarkerNames()
    {
        QStringList out;
        const auto& m = modJobLayers::Layers().gMarkers;
        for (std::size_t i = 1; i < m.size(); ++i)
            out << m[i].name;
        return out;
    }
    QStringList Shown() const
    {
        QStringList out;
        for (const auto& a : run.boxes->asked())
            out << a.text;
        return out;
    }

    QTemporaryDir root;
    programtest::ProgramTestRun run;
};

}  // namespace

// Tools > Import > Markers from TXT...: the markers are on the map's marker
// layer as soon as the import ends, and the job counts as changed.
TEST_F(JobDrawnAtOnce, ImportedMarkersAreOnTheMapAtOnce)
{
    frmMain& w = Program();
    w.RunItem("OpenJob", MakeJob());
    ASSERT_NE(frmDispJobMap::Instance(), nullptr);
    EXPECT_TRUE(MarkerNames().isEmpty());
    JobFiles().gJobChanged = false;

    const QString txt = QDir(root.path()).filePath("user/towers.txt");
    {
        QFile f(txt);
        ASSERT_TRUE(f.open(QIODevice::WriteOnly));
        f.write("40.61, -75.37, \"North Tower\"\r\n40.42, -75.11, \"South Tower\"\r\n");
    }
    run.dialogs->Queue(txt);
    Menu(w, "mnuToolsImportMarkerstoLatLon");
    EXPECT_TRUE(Shown().isEmpty()) << Shown().join(" | ").toStdString();
    EXPECT_EQ(MarkerNames(), (QStringList{QStringLiteral("North Tower"), QStringLiteral("South Tower")}));
    const auto& m = modJobLayers::Layers().gMarkers;
    ASSERT_EQ(m.size(), 3u);
    EXPECT_NEAR(m[1].lat, 40.61, 1e-4);
    EXPECT_NEAR(m[1].lon, -75.37, 1e-4);
    EXPECT_TRUE(JobFiles().gJobChanged);
    w.RunItem("CloseJob");
}

// The Affected tab's status rows rebuild the list after Manage > Polygons...
// was opened and closed and the job saved, as before.
TEST_F(JobDrawnAtOnce, AffectedStatusRowsWorkAfterThePolygonManagerAndSave)
{
    frmMain& w = Program();
    w.RunItem("OpenJob", MakeJob());
    QPointer<frmDispJobControl> panel = frmDispJobControl::Instance();
    ASSERT_FALSE(panel.isNull());

    Menu(w, "mnuToolsPolygonManager");
    QPointer<frmPolyMgr> polys = frmPolyMgr::Instance();
    ASSERT_FALSE(polys.isNull());
    polys->close();
    Settle();
    run.boxes->QueueAnswer(vbYes);  // replace the job file
    Menu(w, "mnuFileSaveJob");
    Settle();
    EXPECT_TRUE(Shown().value(0).startsWith(QStringLiteral("Replace"))) << Shown().value(0).toStdString();
    EXPECT_EQ(Shown().value(1), QStringLiteral("Job Saved."));
    EXPECT_FALSE(frmProcessing::IsLoaded());
    ASSERT_FALSE(panel.isNull());

    const bool licensed = modPanelState::Panel().rowSelected(modPanelState::PanelList::LbAffected1, 0);
    for (int click = 0; click < 2; ++click) {
        panel->Timer1().stop();
        panel->ClickRow(modPanelState::PanelList::LbAffected1, 0);
        EXPECT_EQ(modPanelState::Panel().rowSelected(modPanelState::PanelList::LbAffected1, 0),
                  click == 0 ? !licensed : licensed);
        EXPECT_TRUE(panel->Timer1().pending()) << "click " << click;
        EXPECT_EQ(modPanelState::Panel().gShowLI, click == 0 ? !licensed : licensed);
    }
    panel->Timer1().stop();
    EXPECT_EQ(Shown().size(), 2) << Shown().join(" | ").toStdString();
    w.RunItem("CloseJob");
}

// A job saved with a polygon group shows its polygons as it opens, without
// the Polygon Manager being opened first.
TEST_F(JobDrawnAtOnce, SavedPolygonsAreDrawnWhenTheJobOpens)
{
    Polygon square;
    square.SetZeroLat(40.5);
    square.SetZeroLon(-75.25);
    for (auto [x, y] : {std::pair{-3.f, -2.f}, {4.f, -2.f}, {4.f, 5.f}, {-3.f, 5.f}})
        square.AddPoint(x, y);
    square.Name = VariantValue(std::string("Tract"));
    const QString pgr = QDir(root.path()).filePath("build/Sites.pgr");
    ASSERT_TRUE(modPolygon::PutPolysInFile({modPolygon::CreateStructFromPolygon(square)}, pgr, false));

    frmMain& w = Program();
    w.RunItem("OpenJob", MakeJob({pgr}));
    EXPECT_TRUE(Shown().isEmpty()) << Shown().join(" | ").toStdString();
    EXPECT_EQ(frmPolyMgr::Instance(), nullptr);
    ASSERT_TRUE(gShownPolys().has_value());
    ASSERT_EQ(gShownPolys()->size(), 1u);
    EXPECT_EQ((*gShownPolys())[0]->Name.toText(), "Tract");
    EXPECT_EQ((*gShownPolys())[0]->pointcount(), 4);
    w.RunItem("CloseJob");
}

// "Signal Contours" ticked in a job comes back ticked (and drawn) when that
// job is opened again; unticked it comes back unticked; another job opens
// with the box unticked whatever the last job showed.
TEST_F(JobDrawnAtOnce, SignalContoursComeBackWithTheJobTheyWereTickedIn)
{
    frmMain& w = Program();
    const QString job = MakeJob();
    const QString other = QDir(root.path()).filePath("jobs/Beta.fmj");
    ASSERT_TRUE(QFile::copy(job, other));
    const auto box = [] {
        QListWidget* analysis = frmDispJobControl::Instance()->list(modPanelState::PanelList::LbAnalysisA);
        const auto found = analysis->findItems(QStringLiteral("Signal Contours"), Qt::MatchExactly);
        return found.size() == 1 ? found.front() : nullptr;
    };
    const auto drawn = [] { return (modPanelState::Panel().gAnalysisFlags & 4) != 0; };

    w.RunItem("OpenJob", job);
    ASSERT_NE(box(), nullptr);
    EXPECT_EQ(box()->checkState(), Qt::Unchecked);
    box()->setCheckState(Qt::Checked);  // the user's click on the box
    EXPECT_TRUE(drawn());
    w.RunItem("CloseJob");
    Settle();

    w.RunItem("OpenJob", job);
    ASSERT_NE(box(), nullptr);
    EXPECT_EQ(box()->checkState(), Qt::Checked);
    EXPECT_TRUE(drawn());
    w.RunItem("CloseJob");
    Settle();

    w.RunItem("OpenJob", other);
    ASSERT_NE(box(), nullptr);
    EXPECT_EQ(box()->checkState(), Qt::Unchecked);
    EXPECT_FALSE(drawn());
    w.RunItem("CloseJob");
    Settle();

    w.RunItem("OpenJob", job);
    ASSERT_NE(box(), nullptr);
    EXPECT_EQ(box()->checkState(), Qt::Checked);
    box()->setCheckState(Qt::Unchecked);
    EXPECT_FALSE(drawn());
    w.RunItem("CloseJob");
    Settle();
    w.RunItem("OpenJob", job);
    ASSERT_NE(box(), nullptr);
    EXPECT_EQ(box()->checkState(), Qt::Unchecked);
    EXPECT_FALSE(drawn());
    EXPECT_TRUE(Shown().isEmpty()) << Shown().join(" | ").toStdString();
    w.RunItem("CloseJob");
}

// Two jobs of one name in two folders are two jobs: the tick given to one
// does not come back with the other, nor does the other's untick clear it.
TEST_F(JobDrawnAtOnce, SignalContoursOfSameNamedJobsInTwoFoldersAreTheirOwn)
{
    frmMain& w = Program();
    const QString job = MakeJob();
    ASSERT_TRUE(QDir(root.path()).mkpath("elsewhere/jobs"));
    const QString twin = QDir(root.path()).filePath("elsewhere/jobs/Alpha.fmj");
    ASSERT_TRUE(QFile::copy(job, twin));
    const auto box = [] {
        QListWidget* analysis = frmDispJobControl::Instance()->list(modPanelState::PanelList::LbAnalysisA);
        const auto found = analysis->findItems(QStringLiteral("Signal Contours"), Qt::MatchExactly);
        return found.size() == 1 ? found.front() : nullptr;
    };
    struct Step { const QString* file; Qt::CheckState opensWith; std::optional<Qt::CheckState> click; };
    const Step steps[] = {
        {&job, Qt::Unchecked, Qt::Checked},
        {&twin, Qt::Unchecked, std::nullopt},   // not the first job's tick
        {&job, Qt::Checked, std::nullopt},
        {&twin, Qt::Unchecked, Qt::Checked},
        {&twin, Qt::Checked, Qt::Unchecked},
        {&job, Qt::Checked, std::nullopt},      // the twin's untick is the twin's
    };
    for (const Step& s : steps) {
        w.RunItem("OpenJob", *s.file);
        ASSERT_NE(box(), nullptr) << s.file->toStdString();
        EXPECT_EQ(box()->checkState(), s.opensWith) << s.file->toStdString();
        if (s.click)
            box()->setCheckState(*s.click);  // the user's click on the box
        w.RunItem("CloseJob");
        Settle();
    }
    EXPECT_TRUE(Shown().isEmpty()) << Shown().join(" | ").toStdString();
}


