// Manage > Contours... > Map Center in an AM job: "Create an AM Station" on
// the map's centre, and OK keeps what it made: the station is a row of the
// station table and its contour is in the job's contour group, or the
// program says why the contour cannot be made.
#include "app/am/windows/frmContourAM.h"
#include "app/am/windows/frmContourAMAsk.h"
#include "app/am/AMContourGroup.h"
#include "components/am/station/AMStation.h"
#include "components/am/station/frmAMCreate.h"
#include "app/jobview/StationTableModel.h"
#include "app/am/jobdb/modAMJobDb.h"
#include "app/core/AppFolders.h"
#include "app/core/modErrorTrap.h"
#include "app/core/modGlobals.h"
#include "app/core/modMainWindow.h"
#include "app/core/windows/modUtilForm.h"
#include "app/jobs/JobHooks.h"
#include "app/jobs/windows/frmProcessing.h"
#include "app/jobview/windows/FrmDispGridOnly.h"
#include "app/jobview/windows/frmDispJobControl.h"
#include "app/jobview/windows/modStationGrid.h"
#include "app/map/windows/frmDispJobMap.h"
#include "app/shell/Registrations.h"
#include "app/shell/frmMain.h"
#include "platform/db/Database.h"
#include "platform/tools/Archiver.h"
#include "platform/tools/SettingsStore.h"
#include "platform/ui/Dialogs.h"
#include "platform/ui/MsgBox.h"
#include "tests/app/shell/ProgramJob.h"
#include "tests/app/shell/ProgramTestState.h"

#include <QCoreApplication>
#include <QDir>
#include <QEventLoop>
#include <QPointer>
#include <QApplication>
#include <QCheckBox>
#include <QLineEdit>
#include <QTabWidget>
#include <QPushButton>
#include <QTemporaryDir>

#include <algorithm>
#include <QTimer>

#include <gtest/gtest.h>

namespace {

void SettleMapCenter()
{
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    QEventLoop loop;
    QTimer::singleShot(400, &loop, &QEventLoop::quit);
    loop.exec();
}

}  // namespace

TEST(AmMapCenterStation, OkKeepsTheStationAndItsContour)
{
    QTemporaryDir root;
    QDir r(root.path());
    const auto run =
        programtest::StartProgramTest(r, {"user", "work", "config", "res", "jobs", "build"}, 14400, ModeAM);

    // The AM job of one licensed station, WTST on 660 kHz.
    const QString job = programtest::MakeKiloAMJob(r);

    frmMain* program = programtest::OpenJobInProgram(job);
    {
        ASSERT_NE(program, nullptr);
        frmMain& w = *program;
        QPointer<FrmDispGridOnly> table = stationgrid::gAMGrid();
        ASSERT_FALSE(table.isNull());
        SettleMapCenter();
        const int rowsBefore = table->Adodc1->rowCount();
        const std::size_t contoursBefore =
            AMContours().gAMContourGroup ? AMContours().gAMContourGroup->GetGroup().size() : 0;

        w.RunItem("Contours");
        QPointer<frmContourAM> manager = frmContourAM::Instance();
        ASSERT_FALSE(manager.isNull());
        manager->cmdAddCenter_Click();
        amstation::frmAMCreate* editor = amstation::AMStation::Editor();
        ASSERT_NE(editor, nullptr) << "no station editor";
        const QString call = editor->tbxSiteID->text().trimmed();
        // The contour request is answered as the user would: the first
        // proposed contour.
        int requests = 0;
        QTimer answer;
        answer.setInterval(20);
        QObject::connect(&answer, &QTimer::timeout, [&] {
            if (auto* a = qobject_cast<frmContourAMAsk*>(QApplication::activeModalWidget())) {
                a->TabStrip1->setCurrentIndex(1);
                for (QCheckBox* c : a->cbxContourProp)
                    c->setChecked(false);
                a->cbxContourProp[0]->setChecked(true);
                ++requests;
                a->cmdOK->click();
            }
        });
        answer.start();
        editor->cmdApply->click();
        for (int i = 0; i < 5; ++i)
            SettleMapCenter();

        answer.stop();
        QStringList shown;
        for (const auto& a : run.boxes->asked())
            shown << a.text;
        ASSERT_FALSE(table.isNull());
        const StationTableModel& m = *table->Adodc1;
        EXPECT_EQ(m.rowCount(), rowsBefore + 1) << shown.join(" | ").toStdString();
        bool listed = false;
        for (int i = 0; i < m.rowCount(); ++i)
            for (int c = 0; c < m.columnCount(); ++c)
                listed = listed || m.value(i, c).toString().trimmed() == call;
        EXPECT_TRUE(listed) << call.toStdString();
        const std::size_t contoursAfter =
            AMContours().gAMContourGroup ? AMContours().gAMContourGroup->GetGroup().size() : 0;
        const bool toldWhy = std::any_of(shown.begin(), shown.end(),
                                         [](const QString& t) { return t.contains(QStringLiteral("contour")); });
        EXPECT_TRUE(contoursAfter > contoursBefore || toldWhy) << requests << " " << shown.join(" | ").toStdString();
        w.RunItem("CloseJob");
    }
    programtest::EndProgramTest();
}
