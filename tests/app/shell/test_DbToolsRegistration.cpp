// The small tools reached from the main window: the range and bearing
// calculator behind the "Calc" and "Prof" commands, with the map datum and
// the job map's centre handed over, and the in-house tools panel opened by a
// double-click on the main window's background.
#include "app/core/modGlobals.h"
#include "app/core/modMainWindow.h"
#include "app/core/modSettings.h"
#include "app/dbeditor/frmEditDatabase.h"
#include "app/dbeditor/frmSrchBasicAM.h"
#include "app/jobs/JobHooks.h"
#include "platform/db/Database.h"
#include "app/inhouse/frmTest.h"
#include "app/jobs/modDbState.h"
#include "app/shell/Registrations.h"
#include "app/shell/frmMain.h"
#include "app/shell/modShellHooks.h"
#include "components/tools/latlon/QVXLatLon.h"
#include "components/tools/rngbear/Comm.h"
#include "components/tools/rngbear/frmRngBear.h"
#include "platform/tools/SettingsStore.h"
#include "platform/ui/MsgBox.h"
#include "tests/app/shell/ProgramTestState.h"

#include <QDir>
#include <QFile>
#include <QGroupBox>
#include <QLineEdit>
#include <QKeyEvent>
#include <QMdiArea>
#include <QMdiSubWindow>
#include <QPushButton>
#include <QTemporaryDir>
#include <gtest/gtest.h>

#include <memory>

namespace {

class DbToolsRegistrationTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        ASSERT_TRUE(root.isValid());
        run = programtest::StartProgramTest(QDir(root.path()), {"user", "work", "config", "res"}, 14400, ModeNone);
        InstallShellHooks();
        RegisterDbTools();
    }
    void TearDown() override
    {
        Comm().UnloadForm();
        frmMain::UnloadRegisteredForm(QStringLiteral("frmTest"));
        frmMain::UnloadRegisteredForm(QStringLiteral("frmSrchBasicAM"));
        main.reset();
        ResetShellHooks();
        programtest::EndProgramTest();
    }

    QTemporaryDir root;
    programtest::ProgramTestRun run;
    std::shared_ptr<ScriptedMsgBoxService>& boxes = run.boxes;
    std::unique_ptr<frmMain> main;
};

}  // namespace

TEST_F(DbToolsRegistrationTest, CalcAndProfOpenTheCalculatorAtTheMapCentre)
{
    EXPECT_TRUE(frmMain::FormRegistered(QStringLiteral("frmRngBear")));
    EXPECT_TRUE(frmMain::FormRegistered(QStringLiteral("frmEditDatabase")));
    Settings().SaveSetting(Globals().AppTitle, QStringLiteral("Map"), QStringLiteral("gMapDatum"),
                           QStringLiteral("NAD-27"));
    JobMap().isLoaded = [] { return true; };
    // The map centre at the WUFT tower, whose figures in both datums are published: NAD 83
    // 29.709689, -82.394274; NAD 27 29 42 34 N, 82 23 40 W. Location A shows it in NAD 27.
    JobMap().jobCentre = [] { return GeoPlace::Nad83(29.709689, -82.394274); };
    main = std::make_unique<frmMain>();
    for (const char* key : {"Calc", "Prof"}) {
        main->RunItem(QString::fromLatin1(key));
        frmRngBear* w = Comm::Window();
        ASSERT_NE(w, nullptr) << key;
        EXPECT_EQ(w->fraA->title(), QStringLiteral("Location A NAD-27"));
        EXPECT_NEAR(w->QVXLatLonA->LatDDeg(), 29 + 42 / 60.0 + 34 / 3600.0, 0.15 / 111000.0);
        EXPECT_NEAR(w->QVXLatLonA->LonDDeg(), -(82 + 23 / 60.0 + 40 / 3600.0), 0.15 / 97000.0);
        EXPECT_EQ(w->QVXLatLonB->LatDDeg(), -999.0);
    }
    EXPECT_TRUE(boxes->asked().empty());
}

TEST_F(DbToolsRegistrationTest, BackgroundDoubleClickOpensOnePanelAtTheJobCentre)
{
    Globals().gJobDBPath = QStringLiteral("/nowhere/job.mdb");
    JobMap().jobCentre = [] { return GeoPlace::Nad83(35.25, -80.5); };
    main = std::make_unique<frmMain>();
    main->MDIForm_DblClick();
    auto* panel = main->findChild<frmTest*>();
    ASSERT_NE(panel, nullptr);
    EXPECT_TRUE(frmMain::FormLoaded(QStringLiteral("frmTest")));
    EXPECT_TRUE(panel->isVisible());
    EXPECT_DOUBLE_EQ(panel->QVXLatLon1[0]->LatDDeg(), 35.25);
    EXPECT_DOUBLE_EQ(panel->QVXLatLon1[0]->LonDDeg(), -80.5);
    panel->tbxFID->setText(QStringLiteral("not a number"));
    main->MDIForm_DblClick();  // an open panel is left as it is
    EXPECT_EQ(main->findChildren<frmTest*>().size(), 1);
    EXPECT_EQ(panel->tbxFID->text(), QStringLiteral("not a number"));
}

TEST_F(DbToolsRegistrationTest, BasicSearchInAmModeOpensTheAmSearchAndKeepsItsInputs)
{
    const QString work = QDir(root.path()).filePath(QStringLiteral("am_work.sqlite"));
    {
        QFile f(work);
        ASSERT_TRUE(f.open(QIODevice::WriteOnly));
    }
    DbState().gAMWorkDBPath = work;
    Globals().gProgramMode = ModeAM;
    main = std::make_unique<frmMain>();
    main->RunItem(QStringLiteral("SrchBasic"));
    auto* d = main->findChild<frmSrchBasicAM*>();
    ASSERT_NE(d, nullptr);
    EXPECT_TRUE(d->isVisible());
    d->City->setText(QStringLiteral("Macon"));
    d->hide();
    main->RunItem(QStringLiteral("SrchBasic"));
    EXPECT_EQ(main->findChildren<frmSrchBasicAM*>().size(), 1);
    EXPECT_TRUE(d->isVisible());
    EXPECT_EQ(d->City->text(), QStringLiteral("Macon"));
    ResetDbState();
}

// Leaving the master-database editor (its Exit, Esc) closes the MDI frame it
// was shown in, in FM and TV mode alike: no empty maximised "Edit Database"
// frame is left over the job's windows, the open job stays open without a
// question, and the editor opens again.
TEST_F(DbToolsRegistrationTest, LeavingTheMasterDatabaseEditorClosesWhatItOpened)
{
    const QDir r(root.path());
    const QString master = r.filePath("master.sqlite"), local = r.filePath("local.sqlite");
    for (const QString& path : {master, local}) {
        db::Database d(path);
        for (const char* t : {"am_data", "fm_data", "tv6_data"})
            d.Exec(QStringLiteral("CREATE TABLE %1 (application_id INTEGER, call_sign CHAR(8), facility_id INTEGER);")
                       .arg(QString::fromLatin1(t)));
    }
    db::Database(master, db::OpenMode::ReadWrite).Execute(QStringLiteral("INSERT INTO fm_data VALUES (7, 'KNTK', 12)"));
    const QString job = r.filePath("work/job.tdb");
    QFile(job).open(QIODevice::WriteOnly);
    struct Case {
        const char* mode;
        int programMode;
        bool byEsc;
    };
    const Case cases[] = {{"FM, Exit", ModeFM, false}, {"TV, Exit", ModeTV, false}, {"TV, Esc", ModeTV, true}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.mode);
        Globals().gProgramMode = c.programMode;
        DbState().gFMWorkDBPath = master;
        Globals().gLocalWorkDBPath = local;
        Globals().gJobDBPath = job;
        JobFiles().gJobChanged = true;
        // The program's own main window: the editor is a child of its MDI area.
        InstallMainWindow();
        ASSERT_NE(MainWindow(), nullptr);   // made on first use
        frmMain* main = MainForm();
        ASSERT_NE(main, nullptr);
        main->show();
        for (int round = 0; round < 2; ++round) {
            frmMain::OpenRegisteredForm(QStringLiteral("frmEditDatabase"));
            auto* editor = main->findChild<frmEditDatabase*>();
            ASSERT_NE(editor, nullptr) << "round " << round;
            ASSERT_EQ(main->mdiArea()->subWindowList().size(), 1);
            EXPECT_TRUE(main->mdiArea()->subWindowList().front()->isMaximized());
            if (c.byEsc) {
                editor->setFocus();
                QKeyEvent esc(QEvent::KeyPress, Qt::Key_Escape, Qt::NoModifier);
                QCoreApplication::sendEvent(editor, &esc);
            } else {
                editor->cmdExit->click();
            }
            for (int i = 0; i < 20; ++i) {
                QCoreApplication::processEvents();
                QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
            }
            EXPECT_TRUE(main->mdiArea()->subWindowList().isEmpty()) << "an MDI frame was left";
            EXPECT_EQ(main->findChild<frmEditDatabase*>(), nullptr);
            EXPECT_FALSE(frmMain::FormLoaded(QStringLiteral("frmEditDatabase")));
            EXPECT_EQ(Globals().gJobDBPath, job) << "the open job was closed";
            EXPECT_TRUE(boxes->asked().empty());
        }
        // A child shown normal beside it (the job map) is maximised with the
        // editor, and normal again once the editor is left.
        QMdiSubWindow* map = main->mdiArea()->addSubWindow(new QWidget);
        map->setGeometry(10, 20, 200, 150);
        map->show();
        frmMain::OpenRegisteredForm(QStringLiteral("frmEditDatabase"));
        auto* editor = main->findChild<frmEditDatabase*>();
        ASSERT_NE(editor, nullptr);
        editor->cmdExit->click();
        for (int i = 0; i < 20; ++i) {
            QCoreApplication::processEvents();
            QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
        }
        EXPECT_FALSE(map->isMaximized());
        EXPECT_EQ(map->geometry(), QRect(10, 20, 200, 150));
        map->close();
        UnloadMainWindow();
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    }
}
