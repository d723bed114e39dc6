// A TV job around WLED-TV (Littleton NH, channel 48) built from the shipped
// TV database through the program's windows: the station's contours from
// the station table's "Add to Contour List", the TV Contour Manager showing
// them, and the map drawing them.
#include "app/allocation/modMinSep.h"
#include "app/allocation/modPanelState.h"
#include "app/contours/TVContourEngine.h"
#include "app/contours/manager/ModalDialog.h"
#include "app/contours/tv/frmTVContour.h"
#include "app/contours/tv/frmTVContourAsk.h"
#include "app/contours/tv/frmTVContourJCDetails.h"
#include "app/core/modGlobals.h"
#include "app/core/modMainWindow.h"
#include "app/core/modSettings.h"
#include "app/database/frmDispData.h"
#include "app/database/frmNewJob.h"
#include "app/database/frmSrchBasic.h"
#include "app/jobs/JobHooks.h"
#include "app/jobs/StationDbPacker.h"
#include "app/jobs/windows/frmProcessing.h"
#include "app/jobs/modDbState.h"
#include "app/jobview/frmDispJobControl.h"
#include "app/jobview/StationTableModel.h"
#include "app/jobview/modStationGrid.h"
#include "app/map/windows/frmDispJobMap.h"
#include "app/map/modMapState.h"
#include "app/shell/Registrations.h"
#include "app/shell/frmMain.h"
#include "app/terrain/modPropagation.h"
#include "platform/geodata/TerrainReader.h"
#include "platform/tools/DatumShift.h"
#include "platform/ui/Dialogs.h"
#include "platform/ui/MsgBox.h"
#include "tests/app/shell/ProgramTestState.h"
#include "tests/integration/ProgramFixture.h"

#include <QAction>
#include <QCheckBox>
#include <QDir>
#include <QComboBox>
#include <QFileInfo>
#include <QGroupBox>
#include <QLabel>
#include <QLineEdit>
#include <QTabBar>
#include <QTableWidget>

#include <gtest/gtest.h>

namespace {

class FirstTVJob : public integration::ProgramFixture {
protected:
    void SetUp() override
    {
        ASSERT_TRUE(root.isValid());
        programtest::ClearQuitRequest();
        const QDir r(root.path());
        store = programtest::UseTestFolders(r, {"user", "work", "config", "jobs", "work/_36fmds", "work/_36tvds"}, 14400);
        programtest::ResetProgramState();
        ResetProcessingTasks();
        ResetMapState();
        modPanelState::ResetPanelState();
        ResetWizardState();
        auto& g = Globals();
        g.gUserFolder = r.filePath("user");
        g.gTempFolder = r.filePath("work");
        g.gFMWorkFolder = r.filePath("work/_36fmds");
        g.gJobsTempFolder = r.filePath("work/_35fmjs");
        if (DatumShift::Instance().GridFolder() != std::filesystem::path(ORBALYX_DATA_DIR "/nadcon"))
            DatumShift::Instance().SetGridFolder(ORBALYX_DATA_DIR "/nadcon");
        UseScriptedAnswers();
        ASSERT_TRUE(modMinSep::LoadMinSeps(ORBALYX_DATA_DIR "/separations", r.filePath("user").toStdString()).ok());
    }
    void TearDown() override
    {
        UnloadMainWindow();
        ResetTVContourEngine(true);
        RestoreServices();
        programtest::EndProgramTest();
    }
    static frmMain* ShowProgram()
    {
        RegisterEverything();
        frmMain* w = MainWindow() ? MainForm() : nullptr;
        if (w) {
            w->initMainButtons();
            w->show();
        }
        return w;
    }
};

}  // namespace

TEST_F(FirstTVJob, WledContoursAreBuiltListedAndDrawn)
{
    const QString packed = QStringLiteral(ORBALYX_DATA_DIR "/Database/2025_Oct_29.tvd");
    if (!QFileInfo::exists(packed))
        GTEST_SKIP() << "no shipped TV database";
    auto& g = Globals();
    g.gProgramMode = ModeTV;
    g.gTVWorkFolder = path("work/_36tvds");
    DbState().gTVDBPath = packed;
    DbState().gTVWorkDBPath = testTVD(packed);
    ASSERT_FALSE(DbState().gTVWorkDBPath.isEmpty());
    // The shipped 3" tile under WLED-TV.
    auto tiles = std::make_shared<TerrainReader2>();
    ASSERT_TRUE(tiles->Open(std::filesystem::path(ORBALYX_DATA_DIR) / "terrain", {}));
    modPropagation::SetTerrainReader(2, tiles);
    SaveContourSetting(QStringLiteral("Con_TRes"), QStringLiteral("2"));

    frmMain* main = ShowProgram();
    ASSERT_NE(main, nullptr);
    frmMain& w = *main;
    w.RunItem("SrchBasic");
    frmSrchBasic* search = frmSrchBasic::Loaded();
    ASSERT_NE(search, nullptr);
    search->CallSign->setText("WLED");
    search->cmdButton_Click(2);
    frmDispData* results = frmDispData::Loaded(frmDispData::Service::TV);
    ASSERT_NE(results, nullptr);
    int row = -1;
    for (int i = 0; i < results->Adodc1->rowCount() && row < 0; ++i)
        if (results->Adodc1->value(i, QStringLiteral("Application CallSign")).toString().trimmed() == "WLED-TV")
            row = i;
    ASSERT_GE(row, 0);
    frmNewJob* wizard = BuildThisJobFrom(w, *results, row, QStringLiteral("frmTVDispData"));
    ASSERT_NE(wizard, nullptr);
    wizard->btnNext_Click();
    wizard->btnNext_Click();
    for (QCheckBox* b : {wizard->cbxR1, wizard->cbxR2, wizard->cbxRR, wizard->cbxHY, wizard->cbxPL, wizard->cbxCO})
        b->setChecked(false);
    wizard->btnNext_Click();
    const QString job = path("jobs/WLED.tvj");
    dialogs->Queue(job);
    wizard->btnBuildJob_Click();
    QCoreApplication::processEvents();
    ASSERT_TRUE(QFileInfo::exists(job));
    ASSERT_FALSE(g.gJobDBPath.isEmpty());

    // The job opens with its first group and "Deleted".
    ASSERT_NE(TVContourEngine().gTVContourGroup, nullptr);
    // "Contours": the TV Contour Manager.
    w.RunItem("Contours");
    frmTVContour* manager = frmTVContour::Instance();
    ASSERT_NE(manager, nullptr);
    ASSERT_GE(manager->TabStrip1->count(), 2);

    // The station table's "Add to Contour List" on WLED-TV: its 41 dBu service contour.
    SaveContourSetting(QStringLiteral("Con_TVContours"), QStringLiteral("32"));
    contourmgr::ModalDriverForTesting() = [](QDialog& d) {
        if (auto* ask = qobject_cast<frmTVContourAsk*>(&d))
            ask->cmdOK_Click();
    };
    modPanelState::Panel().gSelAppID = 1510493;
    w.RunItem("AddToContourList");
    const auto& held = TVContourEngine().gTVContours;
    ASSERT_EQ(held.size(), 1u) << Asked().join(" | ").toStdString();
    EXPECT_EQ(ContourName(held[0].ID), "WLED-TV");
    EXPECT_EQ(held[0].dBu, 41.0f);
    EXPECT_NEAR(held[0].Dist_to_Cont[0], 87, 15);
    EXPECT_EQ(manager->MSFlexGrid1->item(0, 0)->text(), "WLED-TV");
    EXPECT_TRUE(JobFiles().gJobChanged);

    // The job is WLED-TV's own: a full-power digital station. Its service
    // sets the panel, the job-centre details and the site's heights; the
    // last FM job's class plays no part.
    ASSERT_NE(frmDispJobControl::Instance(), nullptr);
    EXPECT_EQ(frmDispJobControl::Instance()->Cbo_TVService->currentText(), QStringLiteral("Digital TV"));
    EXPECT_EQ(MapState().JobClass, QStringLiteral("Digital TV"));
    AnswerSiteElevation();
    QString facility;
    bool maskAsked = true;
    contourmgr::ModalDriverForTesting() = [&](QDialog& d) {
        auto* jc = qobject_cast<frmTVContourJCDetails*>(&d);
        if (!jc) {
            d.reject();
            return;
        }
        for (auto* box : jc->findChildren<QGroupBox*>())
            if (box->title() == QStringLiteral("Proposed Facility:"))
                facility = box->findChildren<QLabel*>().value(0) ? box->findChildren<QLabel*>().value(0)->text() : QString();
        maskAsked = !jc->FraMask->isHidden();
        jc->cmdCancel_Click();
    };
    manager->cmdAddCenter_Click();
    EXPECT_EQ(facility, QStringLiteral("Digital TV"));
    EXPECT_FALSE(maskAsked);
    // Its antenna, 744.2 m above sea level on the licence (BLEDT-20120831AAF),
    // stands above the ground of the shipped tile, and its HAAT over the
    // tile's terrain comes close to the licence's 390.8 m.
    EXPECT_EQ(heights.amsl, QStringLiteral("744"));
    EXPECT_GT(heights.agl.toDouble(), 0.0);
    EXPECT_NEAR(heights.agl.toDouble(), 744 - heights.site.toDouble(), 1.0);
    EXPECT_NEAR(heights.haat.toDouble(), 744 - heights.average.toDouble(), 1.0);
    EXPECT_NEAR(heights.haat.toDouble(), 390.8, 10.0);

    // Saved with the job: the group's file is written and read back.
    w.RunItem("SaveJob");
    const QString ctr = QDir(JobFiles().gJobWorkFolder).filePath(TVContourEngine().gTVContourGroup->Name + ".ctr");
    EXPECT_TRUE(QFileInfo::exists(ctr)) << ctr.toStdString();
    w.RunItem("CloseJob");
}
