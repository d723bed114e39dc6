// Options > Contours... "User File" in the running program: the file chosen
// there is the conductivity of the next AM contour the station table adds, as
// the same file is through the contour editor. No conductivity map is
// installed, so a contour that fell back to the map would say "No M3DATA.BIN".
#include "app/am/AMContourGroup.h"
#include "app/am/jobdb/modAMJobDb.h"
#include "app/am/modAM.h"
#include "app/am/windows/frmContourAMAsk.h"
#include "app/allocation/modPanelState.h"
#include "app/core/modGlobals.h"
#include "app/core/modMainWindow.h"
#include "app/jobs/JobHooks.h"
#include "app/jobview/windows/frmDispJobControl.h"
#include "app/map/windows/frmDispJobMap.h"
#include "app/options/frmOptionsAMContour.h"
#include "app/shell/Registrations.h"
#include "app/shell/frmMain.h"
#include "platform/db/Database.h"
#include "platform/tools/Archiver.h"
#include "platform/tools/SettingsStore.h"
#include "platform/ui/Dialogs.h"
#include "platform/ui/MsgBox.h"
#include "tests/app/shell/ProgramJob.h"
#include "tests/app/shell/ProgramTestState.h"

#include <QApplication>
#include <QCheckBox>
#include <QComboBox>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QLineEdit>
#include <QPushButton>
#include <QTabBar>
#include <QTemporaryDir>
#include <QTimer>

#include <gtest/gtest.h>

TEST(AmOptionsUserFile, TheOptionsUserFileIsTheConductivityOfANewContour)
{
    QTemporaryDir root;
    QDir r(root.path());
    const auto run =
        programtest::StartProgramTest(r, {"user", "work", "config", "res", "jobs", "build", "maps"}, 14400, ModeAM);
    auto& g = Globals();
    g.M3Folder = r.filePath("maps");  // empty: no map is installed

    // An AM job on 660 kHz with one station at 41 24 N, 96 12 W.
    const QString db = r.filePath("build/Kilo.tdb");
    modAMJobDb::CreateEmptyAMJobDB(db);
    {
        db::Database d(db, db::OpenMode::ReadWrite);
        d.Exec("INSERT INTO Information (cdate, iGUID, comments, Source, TFreq, TLat, TLon, OffSetN, OffSetW, "
               "ScanRange) VALUES ('2024-01-02', '{00000000-0000-0000-0000-000000000000}', 'c', 's', 660, 41.25, "
               "-96.5, 0, 0, 100)");
    }
    // The station as the AM station editor writes it: 1 kW, non-directional,
    // a quarter-wave tower.
    modAM::AMInit();
    AmFacility_Type fac;
    AmAntSys_Type sys;
    AmTowerArray towers;
    AmAugArray augs;
    modAM::InitNewAMFac(fac, 660);
    modAM::InitNewAMAnt(sys, towers, augs, 41.4, -96.2, modAM::State().gAMGWave);
    fac.fac_callsign = AmVariant::FromText("WTST");
    const int key = modAMJobDb::AddEditedRecordToAMJob(db, fac, sys, towers, augs);
    const QString job = r.filePath("jobs/Kilo.amj");
    Archiver().Pack(job, {db});

    // The user's ground: 15 mS/m on every radial, except that north of the
    // site it falls to 2 mS/m beyond 10 km, so the contour is short to the
    // north only. The file covers every radial to its end: no map is needed.
    const QString csv = r.filePath("user/Ground.csv");
    {
        QFile f(csv);
        ASSERT_TRUE(f.open(QIODevice::WriteOnly));
        f.write("Bearing,Dist,Cond\r\n0,0,15\r\n0,10,2\r\n");
        for (int b = 5; b < 360; b += 5)
            f.write(QByteArray::number(b) + ",0,15\r\n");
    }

    frmMain* program = programtest::OpenJobInProgram(job);
    {
        ASSERT_NE(program, nullptr);
        frmMain& w = *program;
        ASSERT_NE(frmDispJobMap::Instance(), nullptr);

        // The modal windows are answered as the user would: the options
        // window gets "User File" and the file's path, the contour request
        // the first proposed contour.
        QStringList answered;
        QTimer answer;
        answer.setInterval(20);
        QObject::connect(&answer, &QTimer::timeout, [&] {
            QWidget* m = QApplication::activeModalWidget();
            if (auto* o = qobject_cast<frmOptionsAMContour*>(m)) {
                o->cboCond->setCurrentIndex(o->cboCond->findText(QStringLiteral("User File")));
                o->tbxUserConductivityFile->setText(csv);
                answered << QStringLiteral("options");
                o->cmdOK->click();
            } else if (auto* a = qobject_cast<frmContourAMAsk*>(m)) {
                a->TabStrip1->setCurrentIndex(1);
                for (QCheckBox* c : a->cbxContourProp)
                    c->setChecked(false);
                a->cbxContourProp[0]->setChecked(true);
                answered << QStringLiteral("request");
                a->cmdOK->click();
            }
        });
        answer.start();
        QAction* options = w.findChild<QAction*>(QStringLiteral("mnuToolsOptionsContours"));
        ASSERT_NE(options, nullptr);
        options->trigger();
        ASSERT_EQ(answered, QStringList{QStringLiteral("options")});
        EXPECT_EQ(Settings().GetSetting(g.AppTitle, QStringLiteral("AMContour"), QStringLiteral("Cond_Source"), ""),
                  QStringLiteral("3"));

        // The station table's "Add to Contour List" for the selected station.
        modPanelState::Panel().gSelAntSysID = key;
        modPanelState::Panel().gSelFacID = key;
        w.RunItem("AddToContourList");
        answer.stop();
        EXPECT_EQ(answered, (QStringList{QStringLiteral("options"), QStringLiteral("request")}));

        QStringList shown;
        for (const auto& a : run.boxes->asked())
            shown << a.text;
        EXPECT_TRUE(shown.isEmpty()) << shown.join(" | ").toStdString();
        const std::vector<AMContourInfo>& made = AMContours().gAMContours;
        ASSERT_EQ(made.size(), 1u);
        EXPECT_EQ(made[0].Cond_Rule, csv);
        // Short to the north over the poorer ground, alike east and south.
        EXPECT_GT(made[0].Dist_to_Cont[90], 0.0f);
        EXPECT_LT(made[0].Dist_to_Cont[0], 0.8f * made[0].Dist_to_Cont[90]);
        EXPECT_NEAR(made[0].Dist_to_Cont[180], made[0].Dist_to_Cont[90], 0.01f);

        w.RunItem("CloseJob");
    }
    programtest::EndProgramTest();
}
