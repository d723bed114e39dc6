// A TV job around WLED-TV (Littleton NH, channel 23) built from the shipped
// TV database through the program's windows: the station's contours from
// the station table's "Add to Contour List", the TV Contour Manager showing
// them, and the map drawing them.
#include "app/allocation/modMinSep.h"
#include "app/allocation/modPanelState.h"
#include "app/contours/TVContourEngine.h"
#include "app/contours/TVContourFile.h"
#include "app/contours/manager/ModalDialog.h"
#include "app/contours/tv/frmTVContour.h"
#include "app/contours/tv/TVManager.h"
#include "app/contours/tv/frmTVContourAsk.h"
#include "app/contours/tv/frmTVContourJCDetails.h"
#include "app/contours/tv/frmTVEditContour.h"
#include "app/core/modGlobals.h"
#include "app/core/modMRU.h"
#include "app/core/modMainWindow.h"
#include "app/core/modSettings.h"
#include "app/database/windows/frmDispData.h"
#include "app/database/windows/frmDispTgt.h"
#include "app/database/windows/frmNewJob.h"
#include "app/database/windows/frmSrchBasic.h"
#include "app/jobs/JobHooks.h"
#include "app/jobs/StationDbPacker.h"
#include "app/jobs/modDbState.h"
#include "app/jobs/modJobFile.h"
#include "app/jobs/windows/frmProcessing.h"
#include "app/jobview/StationTableModel.h"
#include "app/jobview/windows/ChannelControls.h"
#include "app/jobview/windows/FrmDispGridOnly.h"
#include "app/jobview/windows/frmDispJobControl.h"
#include "app/jobview/windows/modStationGrid.h"
#include "app/map/modDrawOrder.h"
#include "app/map/modMapState.h"
#include "app/map/windows/frmDispJobMap.h"
#include "app/shell/Registrations.h"
#include "app/shell/frmMain.h"
#include "app/terrain/modPropagation.h"
#include "platform/db/Database.h"
#include "platform/db/Statement.h"
#include "platform/geodata/TerrainReader.h"
#include "platform/tools/Archiver.h"
#include "platform/tools/DatumShift.h"
#include "platform/tools/FileExpander.h"
#include "platform/tools/GeoPlace.h"
#include "platform/ui/Dialogs.h"
#include "platform/ui/DrawSurface.h"
#include "platform/ui/MsgBox.h"
#include "platform/ui/VbColor.h"
#include "tests/app/shell/ProgramTestState.h"
#include "tests/integration/ProgramFixture.h"
#include "tests/integration/StoredPowerColumns.h"
#include "tests/testmain/ErrorTrapSeen.h"

#include <QAction>
#include <QApplication>
#include <QCheckBox>
#include <QComboBox>
#include <QDir>
#include <QFile>
#include <QFileDialog>
#include <QFileInfo>
#include <QGroupBox>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QMessageBox>
#include <QPlainTextEdit>
#include <QPointer>
#include <QPushButton>
#include <QTabBar>
#include <QTableWidget>
#include <QTimer>

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <functional>
#include <optional>

namespace {

// Metres from a place in NAD 83 to the figures (flat over the metres that
// matter here).
double MetresApart(double lat83, double lon83, const GeoPlace& to)
{
    constexpr double kDeg = 3.14159265358979323846 / 180.0;
    return std::hypot((lat83 - to.Lat()) * 111132.0, (lon83 - to.Lon()) * 111320.0 * std::cos(to.Lat() * kDeg));
}

// WLED-TV's site as the shipped TV database keeps it (NAD 27). Its NAD 83
// place through the shipped grids is the licence's, 44 21 10.0 N,
// 71 44 13.0 W (its FCC licence record).
GeoPlace WledNad27Site()
{
    db::Database d(DbState().gTVWorkDBPath, db::OpenMode::ReadOnly);
    auto st = d.Prepare(QStringLiteral("SELECT biased_lat, biased_long FROM tv_eng_data WHERE application_id = 1510493"));
    if (!st.Step())
        return {};
    const GeoPlace p = GeoPlace::Nad27(st.GetDouble(0) - 90.0, 180.0 - st.GetDouble(1));
    constexpr double kSecond = 1.0 / 3600.0;
    const GeoPlace p83 = p.ToNad83();
    EXPECT_NEAR(p83.Lat(), 44.0 + 21.0 / 60 + 10.0 * kSecond, 0.05 * kSecond);
    EXPECT_NEAR(p83.Lon(), -(71.0 + 44.0 / 60 + 13.0 * kSecond), 0.05 * kSecond);
    EXPECT_GT(MetresApart(p.Lat(), p.Lon(), p83), 30.0);
    return p;
}

QStringList StationTableCalls();   // below, beside the tests that read the table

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
    // The shipped TV database in use and the main window shown.
    frmMain* StartWithShippedTV()
    {
        const QString packed = QStringLiteral(ORBALYX_DATA_DIR "/Database/2025_Oct_29.tvd");
        if (!QFileInfo::exists(packed))
            return nullptr;
        auto& g = Globals();
        g.gProgramMode = ModeTV;
        g.gTVWorkFolder = path("work/_36tvds");
        DbState().gTVDBPath = packed;
        DbState().gTVWorkDBPath = testTVD(packed);
        if (DbState().gTVWorkDBPath.isEmpty())
            return nullptr;
        return ShowProgram();
    }
    // WEIQ's job (channel 30) built from the shipped database through the basic search and the
    // wizard, saved as `job`, its station table listed; nullptr when the shipped database is absent.
    frmMain* OpenWeiqJob(const QString& job)
    {
        frmMain* w = StartWithShippedTV();
        if (!w)
            return nullptr;
        modMapping::InitDrawOrder(QStringLiteral("TV"));
        frmNewJob* wizard = StationWizard(*w, QStringLiteral("WEIQ"), QStringLiteral("WEIQ"));
        EXPECT_NE(wizard, nullptr);
        if (!wizard)
            return nullptr;
        FinishWizard(*wizard, job);
        EXPECT_FALSE(Globals().gJobDBPath.isEmpty());
        EXPECT_TRUE(
            WaitFor([] { return modStationList::Current().NewDataCurrent && !StationTableCalls().isEmpty(); }, 60000));
        return w;
    }
    // Basic search for WLED, "Build This Job" on WLED-TV: the wizard it opens.
    frmNewJob* WledWizard(frmMain& w) { return StationWizard(w, QStringLiteral("WLED"), QStringLiteral("WLED-TV")); }
    // Basic search for `typed`, "Build This Job" on the row of `callsign`.
    frmNewJob* StationWizard(frmMain& w, const QString& typed, const QString& callsign)
    {
        w.RunItem("SrchBasic");
        frmSrchBasic* search = frmSrchBasic::Loaded();
        if (!search)
            return nullptr;
        search->CallSign->setText(typed);
        search->cmdButton_Click(2);
        frmDispData* results = frmDispData::Loaded(frmDispData::Service::TV);
        if (!results)
            return nullptr;
        for (int i = 0; i < results->Adodc1->rowCount(); ++i)
            if (results->Adodc1->value(i, QStringLiteral("Application CallSign")).toString().trimmed() == callsign)
                return BuildThisJobFrom(w, *results, i, QStringLiteral("frmTVDispData"));
        return nullptr;
    }
    // The wizard's last pages with only the state layer, the job saved as `job`.
    void FinishWizard(frmNewJob& wizard, const QString& job)
    {
        wizard.btnNext_Click();
        wizard.btnNext_Click();
        for (QCheckBox* b : {wizard.cbxR1, wizard.cbxR2, wizard.cbxRR, wizard.cbxHY, wizard.cbxPL, wizard.cbxCO})
            b->setChecked(false);
        wizard.btnNext_Click();
        dialogs->Queue(job);
        wizard.btnBuildJob_Click();
        QCoreApplication::processEvents();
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
    // No terrain is chosen or opened beforehand (the Help names none): the
    // program finds the shipped 3" tile under WLED-TV on its own.

    frmMain* main = ShowProgram();
    ASSERT_NE(main, nullptr);
    modMapping::InitDrawOrder(QStringLiteral("TV"));   // as the TV mode's start-up sets it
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
    // The channel the Help's step 2 names is the shipped data's.
    integration::ExpectDocumentFigure(QStringLiteral("doc/help/README.md"), QStringLiteral("## A first TV job"),
                                      QStringLiteral("New Hampshire, channel ([0-9]+)\\)"),
                                      results->Adodc1->value(row, QStringLiteral("Station Channel")).toDouble(),
                                      QStringLiteral("step 2's channel of WLED-TV"));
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

    // The Help's step 3, as its words say: the station table's WLED-TV row
    // picked and its pop-up's "Add to Contour List"; "Add Contour Type:"
    // opens with nothing ticked for a new user, and OK alone is told what
    // to tick; the box the Help names ticked, OK.
    const QString help = QStringLiteral("doc/help/README.md"), section = QStringLiteral("## A first TV job");
    FrmDispGridOnly* table = stationgrid::gTVGrid().data();
    ASSERT_NE(table, nullptr);
    int tableRow = -1;
    for (int r = 0; r < table->Adodc1->rowCount() && tableRow < 0; ++r)
        if (table->Adodc1->value(r, QStringLiteral("Callsign")).toString().trimmed() == QLatin1String("WLED-TV"))
            tableRow = r;
    ASSERT_GE(tableRow, 0);
    table->setCurrentRow(tableRow);
    table->DataGrid1_SelChange();
    QStringList toldOnEmptyOK;
    bool stayed = false, noneTicked = false;
    contourmgr::ModalDriverForTesting() = [&](QDialog& d) {
        auto* ask = qobject_cast<frmTVContourAsk*>(&d);
        if (!ask) {
            ADD_FAILURE() << "unexpected dialog " << d.windowTitle().toStdString();
            d.reject();
            return;
        }
        noneTicked = std::none_of(ask->TV_Contours.begin(), ask->TV_Contours.end(),
                                  [](const QCheckBox* b) { return b->isChecked(); });
        const qsizetype before = Asked().size();
        ask->cmdOK_Click();
        toldOnEmptyOK = Asked().mid(before);
        stayed = ask->result() != QDialog::Accepted;
        // "Channels 14 through 69: 41dBu F[50,90]" under "DTV Service Contours".
        QCheckBox* service = nullptr;
        for (QCheckBox* b : ask->TV_Contours)
            if (b->text().simplified() == QStringLiteral("Channels 14 through 69: 41dBu F[50,90]") &&
                qobject_cast<QGroupBox*>(b->parentWidget()) &&
                static_cast<QGroupBox*>(b->parentWidget())->title() == QStringLiteral("DTV Service Contours"))
                service = b;
        ASSERT_NE(service, nullptr);
        integration::ExpectDocumentText(help, section, QStringLiteral("tick \"(Channels 14 through 69: 41dBu F\\[50,90\\])\""),
                                        service->text().simplified(), QStringLiteral("step 3's contour box"));
        service->click();
        ask->cmdOK_Click();
    };
    w.RunItem("AddToContourList");
    contourmgr::ModalDriverForTesting() = nullptr;
    EXPECT_TRUE(noneTicked);
    EXPECT_TRUE(stayed);
    ASSERT_EQ(toldOnEmptyOK.size(), 1) << toldOnEmptyOK.join(" | ").toStdString();
    EXPECT_TRUE(toldOnEmptyOK.front().contains(QStringLiteral("No contour is ticked"))) << toldOnEmptyOK.front().toStdString();
    const auto& held = TVContourEngine().gTVContours;
    ASSERT_EQ(held.size(), 1u) << Asked().join(" | ").toStdString();
    EXPECT_EQ(ContourName(held[0].ID), "WLED-TV");
    EXPECT_EQ(held[0].dBu, 41.0f);
    EXPECT_EQ(held[0].Tres, 2);   // over the shipped 3" tile
    EXPECT_FALSE(Settings().HasSetting(Globals().AppTitle, QStringLiteral("Contour"), QStringLiteral("Con_TRes")));
    EXPECT_NEAR(held[0].Dist_to_Cont[0], 87, 15);
    // The Help's first TV job gives the figures of this road.
    integration::ExpectDocumentFigure(help, section, QStringLiteral("41 dBu service contour, which reaches ([0-9.]+) km to the north"),
                                      held[0].Dist_to_Cont[0], QStringLiteral("step 3's reach of WLED-TV's 41 dBu contour to the north"));
    EXPECT_EQ(manager->MSFlexGrid1->item(0, 0)->text(), "WLED-TV");
    EXPECT_TRUE(JobFiles().gJobChanged);
    // Centred, like the job, on the station's NAD 83 site: the TV database's
    // NAD 27 site through the shipped grids. Before, the contour stood on the
    // NAD 27 figures taken for NAD 83, 38 m west of the station.
    const GeoPlace site83 = WledNad27Site().ToNad83();
    EXPECT_LT(MetresApart(held[0].Site.Lat(), held[0].Site.Lon(), site83), 0.1) << held[0].Site.Lat() << " " << held[0].Site.Lon();
    // Its details as the user exports them: Edit on the manager, the
    // editor's Export, "Contour details" named in the program's own save
    // dialog. The file gives the same place.
    manager->mnuContourEdit_Click();
    QPointer<frmTVEditContour> editor = frmTVEditContour::Instance();
    ASSERT_FALSE(editor.isNull());
    const QString exported = path("WLED-TV details.csv");
    SaveThroughTheDialog(exported, [&] { editor->cmdExportContour->click(); });
    QFile csvFile(exported);
    ASSERT_TRUE(csvFile.open(QIODevice::ReadOnly)) << "nothing exported";
    const QStringList csv = QString::fromLatin1(csvFile.readAll()).split(QStringLiteral("\r\n"));
    ASSERT_GE(csv.size(), 2);
    const QStringList site = csv[1].split(QStringLiteral(", "));
    ASSERT_GE(site.size(), 4);
    EXPECT_LT(MetresApart(site[2].toDouble(), site[3].toDouble(), site83), 0.1) << csv[1].toStdString();
    editor->close();
    Settle(200);

    // The map draws it once "Signal Contours" is ticked on the panel's
    // Analysis tab, as the Help says, and not before.
    frmDispJobMap* map = frmDispJobMap::Instance();
    ASSERT_NE(map, nullptr);
    // On the 1280 x 800 screen the Help's pictures are taken on.
    w.resize(1280, 760);
    map->window()->resize(900, 700);
    QWidget* frame = map->parentWidget() ? map->parentWidget() : map;
    frame->resize(900, 700);
    Settle(500);
    const QRgb contourColour = VbToQColor(held[0].Color).rgb() & 0xFFFFFF;
    const auto contourPixels = [contourColour] { return PixelsAfterRefresh(contourColour); };
    const int unticked = contourPixels();
    ASSERT_NE(frmDispJobControl::Instance(), nullptr);
    QListWidget* analysis = frmDispJobControl::Instance()->list(modPanelState::PanelList::LbAnalysisA);
    const auto signal = analysis->findItems(QStringLiteral("Signal Contours"), Qt::MatchExactly);
    ASSERT_EQ(signal.size(), 1);
    EXPECT_NE(signal.front()->checkState(), Qt::Checked);
    signal.front()->setCheckState(Qt::Checked);
    QCoreApplication::processEvents();
    EXPECT_GT(contourPixels(), unticked + 100) << "the contour is not drawn";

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
    integration::ExpectDocumentFigure(help, section, QStringLiteral("own antenna, ([0-9.]+) m above sea level"),
                                      heights.amsl.toDouble(), QStringLiteral("step 4's antenna height above sea level"));
    integration::ExpectDocumentFigure(help, section, QStringLiteral("m above sea level, ([0-9.]+) m above average terrain"),
                                      heights.haat.toDouble(), QStringLiteral("step 4's height above average terrain"));

    // Saved with the job: the group's file is written into the job file
    // (the open itself writes nothing).
    w.RunItem("SaveJob");
    const QString ctr = TVContourEngine().gTVContourGroup->Name + ".ctr";
    QStringList members;
    for (const ArchiveEntry& e : Archiver().List(Globals().gJobFilePath))
        members << e.name;
    EXPECT_TRUE(members.contains(ctr)) << members.join(" ").toStdString();
    // The contour kept in the job is the one drawn: on the NAD 83 site.
    const QString unpacked = path("unpacked");
    Archiver().Unpack(Globals().gJobFilePath, unpacked);
    const auto kept = GetTVContoursFromFile(QDir(unpacked).filePath(ctr));
    ASSERT_TRUE(kept && kept->size() == 1u);
    EXPECT_LT(MetresApart(kept->front().Site.Lat(), kept->front().Site.Lon(), site83), 0.1);
    w.RunItem("CloseJob");
}

// WLED-TV's NAD 83 site is 44 21 10.0 N, 71 44 13.0 W (FCC licence record);
// the TV database keeps its NAD 27 site, 44 21 09.8 N, 71 44 14.7 W. The job
// is centred on the NAD 83 site, and the station table's NAD 27 columns show
// the NAD 27 one (to whole seconds).
TEST_F(FirstTVJob, AWledJobIsCentredOnItsNad83Site)
{
    frmMain* w = StartWithShippedTV();
    if (!w)
        GTEST_SKIP() << "no shipped TV database";
    frmNewJob* wizard = WledWizard(*w);
    ASSERT_NE(wizard, nullptr);
    constexpr double kSecond = 1.0 / 3600.0;
    EXPECT_NEAR(WizardState().Centre.Lat(), 44.0 + 21.0 / 60 + 10.0 * kSecond, 0.15 * kSecond);
    EXPECT_NEAR(WizardState().Centre.Lon(), -(71.0 + 44.0 / 60 + 13.0 * kSecond), 0.15 * kSecond);
    FinishWizard(*wizard, path("jobs/WLED.tvj"));
    ASSERT_FALSE(Globals().gJobDBPath.isEmpty());
    EXPECT_NEAR(MapState().Site().Lat(), 44.0 + 21.0 / 60 + 10.0 * kSecond, 0.15 * kSecond);

    const auto grid = stationgrid::GridOfMode(ModeTV);
    ASSERT_FALSE(grid.isNull());
    int row = -1;
    for (int i = 0; i < grid->Adodc1->rowCount() && row < 0; ++i)
        if (grid->Adodc1->value(i, QStringLiteral("Callsign")).toString().trimmed() == "WLED-TV")
            row = i;
    ASSERT_GE(row, 0);
    const QString lat27 = grid->Adodc1->value(row, QStringLiteral("Lat (NAD27)")).toString();
    const QString lon27 = grid->Adodc1->value(row, QStringLiteral("Lon (NAD27)")).toString();
    const QString lat83 = grid->Adodc1->value(row, QStringLiteral("Lat (NAD83)")).toString();
    const QString lon83 = grid->Adodc1->value(row, QStringLiteral("Lon (NAD83)")).toString();
    // Whole seconds: 09.8 and 10.0 both show as 10; the longitudes differ.
    EXPECT_EQ(lat27, QStringLiteral("N44:21:10"));
    EXPECT_EQ(lat83, QStringLiteral("N44:21:10"));
    EXPECT_EQ(lon27, QStringLiteral("W071:44:15"));
    EXPECT_EQ(lon83, QStringLiteral("W071:44:13"));
}

// A TV station's contour is centred on its NAD 83 place, whichever station:
// the TV database keeps NAD 27 sites, and each is shifted once through the
// shipped grids. The NAD 83 places are the FCC's own figures for the stations
// as the shipped repack assignment gives them (data/stations, whole seconds,
// NAD 83), which the database builder took to NAD 27: the centre is judged
// against the published figure, not against our own shift of the stored
// site. Before, each contour stood on its NAD 27 figures, 16.5 m (WMDN), 22 m
// (WALB) and 38 m (WLED-TV) away.
// The Florida four stand where their FM stations' filed NAD 27 sites put them
// (GeoPlace's own tests), over a part of the grid other than the rest.
TEST_F(FirstTVJob, EachStationsContourIsCentredOnItsNad83Place)
{
    if (!StartWithShippedTV())
        GTEST_SKIP() << "no shipped TV database";
    constexpr double kSecond = 1.0 / 3600.0;
    const struct Case {
        const char* call;
        double lat83, lonW83;  // the licence's NAD 83 place
    } cases[] = {
        {"WMDN", 32 + 19 / 60.0 + 41 * kSecond, 88 + 41 / 60.0 + 31 * kSecond},
        {"WALB", 31 + 19 / 60.0 + 53 * kSecond, 83 + 51 / 60.0 + 43 * kSecond},
        {"WLED-TV", 44 + 21 / 60.0 + 10 * kSecond, 71 + 44 / 60.0 + 13 * kSecond},
        {"WUFT", 29 + 42 / 60.0 + 35 * kSecond, 82 + 23 / 60.0 + 39 * kSecond},
        {"WJCT", 30 + 16 / 60.0 + 52 * kSecond, 81 + 34 / 60.0 + 11 * kSecond},
        {"WLRN-TV", 25 + 58 / 60.0 + 47 * kSecond, 80 + 11 / 60.0 + 45 * kSecond},
        {"WINK-TV", 26 + 48 / 60.0 + 2 * kSecond, 81 + 45 / 60.0 + 47 * kSecond},
    };
    const auto fromPublished = [](const Case& c, double lat, double lon) {
        return MetresApart(c.lat83, -c.lonW83, GeoPlace::Nad83(lat, lon));
    };
    db::Database d(DbState().gTVWorkDBPath, db::OpenMode::ReadOnly);
    for (const Case& c : cases) {
        SCOPED_TRACE(c.call);
        auto st = d.Prepare(QStringLiteral("SELECT t.application_id, t.biased_lat, t.biased_long FROM tv_eng_data t "
                                           "JOIN facility f ON f.facility_id = t.facility_id WHERE f.fac_callsign = ?1 "
                                           "ORDER BY t.application_id"));
        st.Bind(1, QString::fromLatin1(c.call));
        bool seen = false;
        while (st.Step()) {
            const GeoPlace site27 = GeoPlace::Nad27(st.GetDouble(1) - 90.0, 180.0 - st.GetDouble(2));
            const GeoPlace site83 = site27.ToNad83();
            // Only the station's record at its licensed site is judged.
            if (std::fabs(site83.Lat() - c.lat83) > 0.5 * kSecond || std::fabs(-site83.Lon() - c.lonW83) > 0.5 * kSecond)
                continue;
            seen = true;
            EXPECT_GT(MetresApart(site27.Lat(), site27.Lon(), site83), 10.0);
            const std::optional<TVContourInfo> r = GCITV_ContourInfoByKey(st.GetInt(0));
            ASSERT_TRUE(r);
            EXPECT_LT(fromPublished(c, r->Site.Lat(), r->Site.Lon()), 0.1) << r->Site.Lat() << " " << r->Site.Lon();
        }
        EXPECT_TRUE(seen) << "no record at the licensed site";
    }
}

// Where the map draws WLED-TV's contour, read back through the map's own
// pointer read-out, is the station's published NAD 83 site (44 21 10.0 N,
// 71 44 13.0 W, the repack assignment's figures): at 1:100, where a screen
// pixel is under 3 cm, the centre of the drawn ring is within 0.1 m of it.
// The record is the one a station's contour is built from; its reach is cut
// to 2 m so the whole ring lies on the screen at that scale. Drawn on the
// NAD 27 figures, the ring would stand 38 m away, off the screen.
TEST_F(FirstTVJob, TheMapDrawsWledsContourOnItsNad83Site)
{
    frmMain* w = StartWithShippedTV();
    if (!w)
        GTEST_SKIP() << "no shipped TV database";
    modMapping::InitDrawOrder(QStringLiteral("TV"));   // as the TV mode's start-up sets it
    frmNewJob* wizard = WledWizard(*w);
    ASSERT_NE(wizard, nullptr);
    FinishWizard(*wizard, path("jobs/WLED.tvj"));
    frmDispJobMap* map = frmDispJobMap::Instance();
    ASSERT_NE(map, nullptr);
    w->resize(1280, 760);
    map->window()->resize(900, 700);
    QWidget* frame = map->parentWidget() ? map->parentWidget() : map;
    frame->resize(900, 700);
    Settle(500);

    constexpr double kSecond = 1.0 / 3600.0;
    std::optional<TVContourInfo> r = GCITV_ContourInfoByKey(1510493);
    ASSERT_TRUE(r);
    r->Dist_to_Cont.fill(0.002f);
    r->Color = 0x00C0FF;  // orange, in the stored blue-green-red order
    TVContourEngine().gTVContours.push_back(*r);
    QListWidget* analysis = frmDispJobControl::Instance()->list(modPanelState::PanelList::LbAnalysisA);
    const auto signal = analysis->findItems(QStringLiteral("Signal Contours"), Qt::MatchExactly);
    ASSERT_EQ(signal.size(), 1);
    signal.front()->setCheckState(Qt::Checked);
    // The finest slider position given 1:100, as a scale file may.
    MapState().mapScales[0] = 100;
    map->sliderScale->setValue(1);
    map->sliderScale_Scroll();
    ASSERT_EQ(map->ScaleDenominator(), 100.0);
    // The map centred a few metres north-east of the site, so the ring is
    // drawn away from the centre of the map plane.
    map->RecenterMap(GeoPlace::Nad83(44 + 21 / 60.0 + 10.08 * kSecond, -(71 + 44 / 60.0 + 12.9 * kSecond)));
    Settle(300);

    // The centre of the ring drawn, read back through the pointer read-out.
    const QRgb colour = VbToQColor(r->Color).rgb() & 0xFFFFFF;
    const auto drawnCentre = [&]() -> std::optional<GeoPlace> {
        const int ringPixels = PixelsAfterRefresh(colour);
        EXPECT_GT(ringPixels, 100) << "the ring is not on the screen";
        const QImage& image = map->Map1->image;
        int left = image.width(), right = -1, top = image.height(), bottom = -1;
        for (int y = 0; y < image.height(); ++y)
            for (int x = 0; x < image.width(); ++x)
                if ((image.pixel(x, y) & 0xFFFFFF) == colour) {
                    left = std::min(left, x);
                    right = std::max(right, x);
                    top = std::min(top, y);
                    bottom = std::max(bottom, y);
                }
        // Whole, not cut by an edge.
        if (ringPixels <= 100 || left <= 0 || right >= image.width() - 1 || top <= 0 || bottom >= image.height() - 1) {
            ADD_FAILURE() << "the ring is cut: " << left << " " << right << " " << top << " " << bottom;
            return std::nullopt;
        }
        const DrawSurface& surface = *map->Map1->surface;
        map->Map1_MouseMove(0, 0, surface.FromPixelX((left + right) / 2.0), surface.FromPixelY((top + bottom) / 2.0));
        return MapState().Pointer();
    };
    const std::optional<GeoPlace> drawn = drawnCentre();
    ASSERT_TRUE(drawn);
    EXPECT_LT(MetresApart(44 + 21 / 60.0 + 10 * kSecond, -(71 + 44 / 60.0 + 13 * kSecond), *drawn), 0.1)
        << drawn->Lat() << " " << drawn->Lon();

    // The same record moved to the point beside the site where single
    // precision rounds worst: half way between two single-precision
    // latitudes (2^-18 degree apart at 44 N, some 0.42 m) and longitudes
    // (2^-17 degree at 71 W, some 0.76 m). A centre cut to single precision
    // anywhere on the way to the screen stands 0.37 m off there (0.21 m north
    // or south alone), well past the read-out's 0.1 m; at the site itself the
    // rounding may happen to be small.
    const double latStep = std::ldexp(1.0, -18), lonStep = std::ldexp(1.0, -17);
    const double worstLat = (std::floor(r->Site.Lat() / latStep) + 0.5) * latStep;
    const double worstLon = (std::floor(r->Site.Lon() / lonStep) + 0.5) * lonStep;
    ASSERT_GT(MetresApart(static_cast<float>(worstLat), static_cast<float>(worstLon),
                          GeoPlace::Nad83(worstLat, worstLon)),
              0.35)
        << "the fixture should lie where single precision rounds worst";
    TVContourEngine().gTVContours.back().Site = GeoPlace::Nad83(worstLat, worstLon);
    const std::optional<GeoPlace> drawnWorst = drawnCentre();
    ASSERT_TRUE(drawnWorst);
    EXPECT_LT(MetresApart(worstLat, worstLon, *drawnWorst), 0.1) << drawnWorst->Lat() << " " << drawnWorst->Lon();
    w->RunItem("CloseJob");
}

// Edit > Job Information... > Save As... with a changed TV job: the save
// closes the job's windows, this one among them, and opens the saved file;
// the program goes on with the new file open and listed as the latest job.
// The TV channel is shown, not edited: the box takes no typing and the saved
// file keeps the job's channel.
TEST_F(FirstTVJob, JobInformationSaveAsOpensTheSavedJob)
{
    frmMain* w = StartWithShippedTV();
    if (!w)
        GTEST_SKIP() << "no shipped TV database";
    frmNewJob* wizard = WledWizard(*w);
    ASSERT_NE(wizard, nullptr);
    FinishWizard(*wizard, path("jobs/WLED.tvj"));
    ASSERT_FALSE(Globals().gJobDBPath.isEmpty());
    const int channel = JobChan();
    ASSERT_GT(channel, 1);
    JobFiles().gJobChanged = true;

    w->RunItem(QStringLiteral("JobSettings"));
    QPointer<frmDispTgt> info = frmDispTgt::Loaded();
    ASSERT_FALSE(info.isNull());
    EXPECT_EQ(info->DispChannel1->channel(), channel);
    EXPECT_TRUE(info->DispChannel1->isReadOnly());
    info->DispChannel1->setFocus();
    QKeyEvent up(QEvent::KeyPress, Qt::Key_Up, Qt::NoModifier);
    QCoreApplication::sendEvent(info->DispChannel1, &up);
    EXPECT_EQ(info->DispChannel1->channel(), channel);
    info->tbxJobComments->setPlainText(QStringLiteral("Saved from Job Information"));

    const QString saved = path("jobs/WLED Saved.tvj");
    dialogs->Queue(saved);
    info->cmdSaveAs->click();
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    QCoreApplication::processEvents();

    EXPECT_TRUE(info.isNull()) << "the job information window stayed";
    ASSERT_TRUE(QFileInfo::exists(saved));
    EXPECT_EQ(Globals().gJobFilePath, saved);
    EXPECT_FALSE(Globals().gJobDBPath.isEmpty());
    EXPECT_EQ(MRUList().value(0), saved);
    EXPECT_FALSE(JobFiles().gJobChanged);
    db::Database job(Globals().gJobDBPath, db::OpenMode::ReadOnly);
    EXPECT_EQ(job.QueryValue(QStringLiteral("SELECT TChan FROM information")).value_or(QVariant()).toInt(), channel);
    EXPECT_EQ(job.QueryValue(QStringLiteral("SELECT Comments FROM information")).value_or(QVariant()).toString(),
              QStringLiteral("Saved from Job Information"));
}

// Edit > Job Information... > Save As... on a TV job with the program's own
// message box, read and answered as a person does ("Job Saved." among them):
// the job goes on under its new name with its windows, as an FM job does.
TEST_F(FirstTVJob, JobInformationSaveAsKeepsTheJobOpenUnderItsNewName)
{
    frmMain* w = StartWithShippedTV();
    if (!w)
        GTEST_SKIP() << "no shipped TV database";
    frmNewJob* wizard = WledWizard(*w);
    ASSERT_NE(wizard, nullptr);
    FinishWizard(*wizard, path("jobs/WLED.tvj"));
    ASSERT_FALSE(Globals().gJobDBPath.isEmpty());
    Settle(500);
    auto user = std::make_shared<integration::AnsweringUser>();
    SetMsgBoxService(user);

    w->RunItem(QStringLiteral("JobSettings"));
    QPointer<frmDispTgt> info = frmDispTgt::Loaded();
    ASSERT_FALSE(info.isNull());
    info->tbxJobComments->setPlainText(QStringLiteral("Saved from Job Information"));
    const QString saved = path("jobs/WLED Saved.tvj");
    // The program's own save dialog, the name typed and Save pressed.
    SaveThroughTheDialog(saved, [&] { info->cmdSaveAs->click(); });
    Settle(1500);

    EXPECT_TRUE(info.isNull()) << "the job information window stayed";
    ASSERT_TRUE(QFileInfo::exists(saved));
    EXPECT_EQ(Globals().gJobFilePath, saved) << user->asked().join(" | ").toStdString();
    EXPECT_FALSE(Globals().gJobDBPath.isEmpty()) << user->asked().join(" | ").toStdString();
    EXPECT_TRUE(user->asked().contains(QStringLiteral("Job Saved."))) << user->asked().join(" | ").toStdString();
    frmDispJobControl* panel = frmDispJobControl::Instance();
    ASSERT_NE(panel, nullptr);
    EXPECT_TRUE(panel->isVisible());
    ASSERT_NE(frmDispJobMap::Instance(), nullptr);
    EXPECT_TRUE(frmDispJobMap::Instance()->isVisible());
    // Job Information opened again is titled by the job's new name.
    w->RunItem(QStringLiteral("JobSettings"));
    QPointer<frmDispTgt> again = frmDispTgt::Loaded();
    ASSERT_FALSE(again.isNull());
    EXPECT_EQ(again->windowTitle(), QStringLiteral("WLED Saved Information"));
    again->close();
    Settle(200);
}

// New Job over a changed TV job, as the FM road: the panel's channel spinner
// up once, Ctrl+N, a typed NAD 83 site, Build Job, the file named; "Save
// changes to WLED?" stays up while it is read and Yes saves the change to
// WLED's own file before the new job opens.
TEST_F(FirstTVJob, SaveChangesAskedAsANewJobIsBuiltStaysUpUntilAnswered)
{
    frmMain* w = StartWithShippedTV();
    if (!w)
        GTEST_SKIP() << "no shipped TV database";
    frmNewJob* first = WledWizard(*w);
    ASSERT_NE(first, nullptr);
    FinishWizard(*first, path("jobs/WLED.tvj"));
    ASSERT_FALSE(Globals().gJobDBPath.isEmpty());
    Settle(500);
    auto user = std::make_shared<integration::AnsweringUser>();
    SetMsgBoxService(user);

    frmDispJobControl* panel = frmDispJobControl::Instance();
    ASSERT_NE(panel, nullptr);
    const int channel = panel->DispTVChan->channel();
    panel->DispTVChan->stepUp();
    QCoreApplication::processEvents();
    ASSERT_EQ(panel->DispTVChan->channel(), channel + 1);

    w->menuItem(QStringLiteral("mnuFileNewJob"))->trigger();   // Ctrl+N
    QCoreApplication::processEvents();
    frmNewJob* wizard = frmNewJob::Loaded();
    ASSERT_NE(wizard, nullptr);
    ASSERT_NO_FATAL_FAILURE(
        FillTypedJob(*wizard, {QStringLiteral("Topeka"), QStringLiteral("N39:03:20.0"), QStringLiteral("W095:40:30.0"), 27}));
    user->QueueAnswer(vbYes);
    const QString job = path("jobs/Topeka.tvj");
    dialogs->Queue(job);
    wizard->btnBuildJob->click();
    ASSERT_TRUE(WaitFor([] { return frmNewJob::Loaded() == nullptr; }, 60000)) << "the wizard stayed";
    ASSERT_FALSE(user->asked().isEmpty());
    EXPECT_EQ(user->asked().front(), QStringLiteral("Save changes to WLED?")) << user->asked().join(" | ").toStdString();
    EXPECT_EQ(Globals().gJobFilePath, job);

    // WLED's own file holds the spinner's channel.
    SetMsgBoxService(boxes);
    contourmgr::ModalDriverForTesting() = nullptr;
    modJobFile::CloseJob(true);
    modJobFile::OpenTVJob(path("jobs/WLED.tvj"));
    ASSERT_FALSE(Globals().gJobDBPath.isEmpty());
    db::Database d(Globals().gJobDBPath, db::OpenMode::ReadOnly);
    EXPECT_EQ(d.QueryValue(QStringLiteral("SELECT TChan FROM information")).value_or(QVariant()).toInt(), channel + 1);
}


namespace {

// The call signs of the job's station table as it shows them.
QStringList StationTableCalls()
{
    QStringList calls;
    FrmDispGridOnly* table = stationgrid::gTVGrid().data();
    if (!table)
        return calls;
    for (int r = 0; r < table->Adodc1->rowCount(); ++r)
        calls << table->Adodc1->value(r, QStringLiteral("Callsign")).toString().trimmed();
    return calls;
}

}  // namespace

// A station database with a power no study can use (WLED-TV's ERP 'NaN'):
// Tools > Select Database takes it but names the row, and Build This Job on
// that station builds and opens the job in its service, the station named
// and left out of its table, no error trap shown.
TEST_F(FirstTVJob, ADatabaseRowWithAPowerNoStudyCanUseIsNamedAndTheJobOpens)
{
    frmMain* w = StartWithShippedTV();
    if (!w)
        GTEST_SKIP() << "no shipped TV database";
    const QString work = DbState().gTVWorkDBPath;
    {
        db::Database d(work, db::OpenMode::ReadWrite);
        d.Exec("UPDATE tv_eng_data SET effective_erp = 'NaN' WHERE application_id IN "
               "(SELECT application_id FROM application WHERE TRIM(fac_callsign) = 'WLED-TV')");
        ASSERT_GT(d.QueryValue(QStringLiteral("SELECT COUNT(*) FROM tv_eng_data WHERE effective_erp = 'NaN'"))
                      .value_or(QVariant())
                      .toInt(),
                  0);
    }
    QDir().mkpath(path("mine"));
    const QString mine = path("mine/Damaged.tvd");
    FileExpander::Pack(work, mine);
    for (const char* ext : {"azd", "eld"})
        QFile::copy(QStringLiteral(ORBALYX_DATA_DIR "/Database/2025_Oct_29.") + ext,
                    path("mine/Damaged.") + QString::fromLatin1(ext));

    boxes->Clear();
    w->RunItem(QStringLiteral("SearchDB"), mine);
    ASSERT_EQ(DbState().gTVDBPath, mine);
    const QStringList named = Asked();
    ASSERT_EQ(named.size(), 1) << named.join(" | ").toStdString();
    EXPECT_TRUE(named[0].contains(QStringLiteral("tv_eng_data.effective_erp: 'NaN' is not a number")))
        << named[0].toStdString();

    frmNewJob* wizard = WledWizard(*w);
    ASSERT_NE(wizard, nullptr);
    boxes->Clear();
    const QString job = path("jobs/WLED.tvj");
    FinishWizard(*wizard, job);
    EXPECT_TRUE(QFileInfo::exists(job));
    ASSERT_FALSE(Globals().gJobDBPath.isEmpty());
    WaitFor([] { return modStationList::Current().NewDataCurrent && !StationTableCalls().isEmpty(); }, 60000);
    const QString said = Asked().join(QStringLiteral(" | "));
    EXPECT_TRUE(testutil::NoErrorTrap(said));
    EXPECT_TRUE(said.contains(QStringLiteral("WLED-TV: effective_erp 'NaN' is not a number of kW"))) << said.toStdString();
    const QStringList calls = StationTableCalls();
    EXPECT_FALSE(calls.contains(QStringLiteral("WLED-TV"))) << calls.join(" ").toStdString();
    EXPECT_FALSE(calls.isEmpty());
}

// WEIQ's job (channel 30, a full-power digital station) open, its working
// database edited by another program: WEIQ's channel set to Null, then 0,
// then 99; the job saved with Ctrl+S, closed and opened again each time. The
// job opens in its saved service with its station list and map: the row is
// named (call sign, field, value) and left out, nothing says the job's
// station is on another channel, and no error trap shows.
TEST_F(FirstTVJob, AnEditedChannelInTheJobCostsItsRowNotTheJob)
{
    const QString job = path("jobs/WEIQ.tvj");
    frmMain* w = OpenWeiqJob(job);
    if (!w && !HasFailure())
        GTEST_SKIP() << "no shipped TV database";
    ASSERT_FALSE(HasFailure());
    ASSERT_EQ(JobChan(), 30);
    ASSERT_NE(frmDispJobControl::Instance(), nullptr);
    ASSERT_EQ(frmDispJobControl::Instance()->Cbo_TVService->currentText(), QStringLiteral("Digital TV"));
    ASSERT_TRUE(StationTableCalls().contains(QStringLiteral("WEIQ"))) << StationTableCalls().join(" ").toStdString();
    const qsizetype listed = StationTableCalls().size();
    QAction* save = w->menuItem(QStringLiteral("mnuFileSaveJob"));
    ASSERT_NE(save, nullptr);
    EXPECT_EQ(save->shortcut(), QKeySequence(QStringLiteral("Ctrl+S")));

    const struct {
        QVariant channel;
        const char* named;
    } cases[] = {{QVariant(), "WEIQ: station_channel NULL is empty"},
                 {QVariant(0), "WEIQ: station_channel '0' is not a TV channel (2 to 69)"},
                 {QVariant(99), "WEIQ: station_channel '99' is not a TV channel (2 to 69)"}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.named);
        {
            // Another program's connection to the open job's working file.
            db::Database other(Globals().gJobDBPath, db::OpenMode::ReadWrite);
            other.Execute(QStringLiteral("UPDATE tv_eng_data SET station_channel = ?1 WHERE application_id = 1406915"),
                          c.channel);
        }
        boxes->Clear();
        save->trigger();
        Settle(300);
        w->RunItem(QStringLiteral("CloseJob"));
        Settle(300);
        ASSERT_TRUE(Globals().gJobDBPath.isEmpty());
        dialogs->Queue(job);
        w->menuItem(QStringLiteral("mnuFileOpenJob"))->trigger();
        ASSERT_TRUE(WaitFor([] { return !Globals().gJobDBPath.isEmpty(); }, 60000)) << Asked().join(" | ").toStdString();
        WaitFor([] { return modStationList::Current().NewDataCurrent && !StationTableCalls().isEmpty(); }, 60000);
        Settle(500);
        const QString said = Asked().join(QStringLiteral(" | "));
        for (const char* trap : {"Error Number", "Attempt to Continue", "could not be built", "Invalid use of Null",
                                 "but the station at its site"})
            EXPECT_FALSE(said.contains(QLatin1String(trap))) << said.toStdString();
        EXPECT_TRUE(said.contains(QLatin1String(c.named))) << said.toStdString();
        // ... in a box that names the job file the user opened.
        const QStringList named = Asked().filter(QLatin1String(c.named));
        ASSERT_EQ(named.size(), 1) << said.toStdString();
        EXPECT_TRUE(named[0].startsWith(job + QStringLiteral("\r\n"))) << named[0].toStdString();
        EXPECT_EQ(JobChan(), 30);
        ASSERT_NE(frmDispJobControl::Instance(), nullptr);
        EXPECT_EQ(frmDispJobControl::Instance()->Cbo_TVService->currentText(), QStringLiteral("Digital TV"));
        EXPECT_EQ(MapState().JobClass, QStringLiteral("Digital TV"));
        // The map draws (its list is complete) and the table holds every
        // other station.
        EXPECT_TRUE(modStationList::Current().NewDataCurrent);
        ASSERT_NE(frmDispJobMap::Instance(), nullptr);
        const QStringList calls = StationTableCalls();
        EXPECT_FALSE(calls.contains(QStringLiteral("WEIQ"))) << calls.join(" ").toStdString();
        EXPECT_EQ(calls.size(), listed - 1) << calls.join(" ").toStdString();
    }
}

// WEIQ's job open, its working database edited by another program: one
// station's power (each power column the job's own schema declares) set
// negative, then to a text that is no number; the job saved, closed and
// opened again with File > Open each time. The job opens in its saved
// service; the station is named (call sign, field, value, why) and left out
// of the station table and of the stations the TV contours are drawn for; the
// other stations stay; no error trap shows.
TEST_F(FirstTVJob, AnEditedPowerInTheJobCostsItsStationNotTheJob)
{
    const QString job = path("jobs/WEIQ.tvj");
    frmMain* w = OpenWeiqJob(job);
    if (!w && !HasFailure())
        GTEST_SKIP() << "no shipped TV database";
    ASSERT_FALSE(HasFailure());
    const QStringList before = StationTableCalls();

    // A station the table shows once, other than the job's own, and its key.
    qint64 key = 0;
    QString call;
    {
        db::Database d(Globals().gJobDBPath, db::OpenMode::ReadOnly);
        db::Statement st = d.Prepare(QStringLiteral(
            "SELECT application_id FROM tempdisplay WHERE TRIM(fac_callsign) = ?1 AND application_id <> 1406915"));
        for (const QString& shown : before) {
            if (shown.isEmpty() || before.count(shown) != 1)
                continue;
            st.Reset();
            st.Bind(1, shown);
            if (st.Step()) {
                key = st.GetInt64(0);
                call = shown;
                break;
            }
        }
    }
    ASSERT_GT(key, 0) << before.join(" ").toStdString();
    const std::vector<integration::PowerColumn> columns = integration::PowerColumnsOf(Globals().gJobDBPath);
    int walked = 0;
    for (const integration::PowerColumn& c : columns) {
        for (const integration::BadPower& bad : integration::BadPowers()) {
            SCOPED_TRACE((c.table + QLatin1Char('.') + c.column + QLatin1Char(' ') + QLatin1String(bad.shown)).toStdString());
            // Another program's connection to the open job's working file; a
            // table without the station's key has its first row changed.
            const bool ofStation = c.table == QLatin1String("tv_eng_data");
            const QString where = ofStation ? QStringLiteral("application_id = %1").arg(key)
                                            : QStringLiteral("rowid = (SELECT min(rowid) FROM %1)").arg(c.table);
            const std::optional<QVariant> kept =
                integration::EditByAnotherProgram(Globals().gJobDBPath, c.table, c.column, where, bad.value);
            if (!kept)
                continue;  // the job holds no row of this table
            ++walked;
            ASSERT_TRUE(SaveCloseAndOpenAgain(
                *w, job, [] { return modStationList::Current().NewDataCurrent && !StationTableCalls().isEmpty(); }))
                << Asked().join(" | ").toStdString();
            const QString said = Asked().join(QStringLiteral(" | "));
            EXPECT_TRUE(testutil::NoErrorTrap(said));
            EXPECT_FALSE(said.contains(QLatin1String("Invalid or Damaged Jobfile"))) << said.toStdString();
            EXPECT_EQ(JobChan(), 30);
            ASSERT_NE(frmDispJobControl::Instance(), nullptr);
            EXPECT_EQ(frmDispJobControl::Instance()->Cbo_TVService->currentText(), QStringLiteral("Digital TV"));
            EXPECT_TRUE(modStationList::Current().NewDataCurrent);
            const QStringList calls = StationTableCalls();
            std::vector<std::int32_t> contoured;
            for (const TVAffectedStation& s : tvmgr::JobStations(Globals().gJobDBPath))
                contoured.push_back(s.applicationId);
            const bool drawnFor = std::find(contoured.begin(), contoured.end(), key) != contoured.end();
            if (ofStation) {
                const QString named = call + QStringLiteral(": ") + c.column + QLatin1Char(' ') +
                                      QLatin1String(bad.shown) + QLatin1Char(' ') + QLatin1String(bad.why);
                EXPECT_TRUE(said.contains(named)) << named.toStdString() << " | " << said.toStdString();
                EXPECT_EQ(calls.count(call), before.count(call) - 1) << calls.join(" ").toStdString();
                EXPECT_EQ(calls.size(), before.size() - 1) << calls.join(" ").toStdString();
                EXPECT_FALSE(drawnFor);
            } else {
                // A power no list reads: the job and its list as they were.
                EXPECT_EQ(calls.size(), before.size()) << said.toStdString();
                EXPECT_TRUE(drawnFor);
            }
            EXPECT_TRUE(calls.contains(QStringLiteral("WEIQ")));
            integration::EditByAnotherProgram(Globals().gJobDBPath, c.table, c.column, where, *kept);
        }
    }
    EXPECT_GE(walked, 2) << "no power column of the job's schema was walked";
}

// The TV station database's working copy cut to half its length while the
// program runs (as a full disk or another program leaves it), then a Basic
// search: the damaged file is named with what to do, not the error trap's
// internal text; doing what it says (Tools > Select Database... on the same
// station database) makes the search work again.
TEST_F(FirstTVJob, ASearchOfADamagedWorkingCopyNamesItAndSaysWhatToDo)
{
    frmMain* w = StartWithShippedTV();
    if (!w)
        GTEST_SKIP() << "no shipped TV database";
    const QString work = DbState().gTVWorkDBPath;
    const QString packed = DbState().gTVDBPath;
    {
        QFile f(work);
        ASSERT_TRUE(f.open(QIODevice::ReadWrite));
        ASSERT_TRUE(f.resize(f.size() / 2));
    }
    auto search = [&] {
        w->RunItem("SrchBasic");
        frmSrchBasic* form = frmSrchBasic::Loaded();
        ASSERT_NE(form, nullptr);
        form->CallSign->setText("WLED");
        form->cmdButton_Click(2);
        QCoreApplication::processEvents();
    };
    boxes->Clear();
    ASSERT_NO_FATAL_FAILURE(search());
    const QString said = Asked().join(QStringLiteral(" | "));
    for (const char* trap : {"Error Number", "Attempt to Continue", "PRAGMA", "frmTVDispData"})
        EXPECT_FALSE(said.contains(QLatin1String(trap))) << said.toStdString();
    EXPECT_TRUE(said.contains(QDir::toNativeSeparators(work) + QStringLiteral(" (%1 bytes)").arg(QFileInfo(work).size())))
        << said.toStdString();
    EXPECT_TRUE(said.contains(QStringLiteral("is damaged"))) << said.toStdString();
    EXPECT_TRUE(said.contains(QStringLiteral("Tools > Select Database..."))) << said.toStdString();
    EXPECT_EQ(boxes->asked().size(), 1u) << said.toStdString();

    // As the box says: the same station database chosen again.
    boxes->Clear();
    w->RunItem(QStringLiteral("SearchDB"), packed);
    ASSERT_EQ(DbState().gTVDBPath, packed);
    ASSERT_NO_FATAL_FAILURE(search());
    EXPECT_EQ(Asked(), QStringList());
    frmDispData* results = frmDispData::Loaded(frmDispData::Service::TV);
    ASSERT_NE(results, nullptr);
    EXPECT_GT(results->Adodc1->rowCount(), 0);
}
