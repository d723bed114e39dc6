// Opening a job in the running main window shows its "Job Control" panel and
// its station table and builds the station list.
#include "app/allocation/windows/frmLPFMGrid.h"
#include "app/allocation/modMinSep.h"
#include "app/allocation/modPanelState.h"
#include "app/allocation/modStationList.h"
#include "app/autoscan/AutoScanHost.h"
#include "app/core/AppFolders.h"
#include "app/core/modErrorTrap.h"
#include "app/core/modGlobals.h"
#include "app/core/modSettings.h"
#include "app/core/windows/modUtilForm.h"
#include "app/draw/DrawLayer.h"
#include "app/jobs/JobHooks.h"
#include "app/jobs/JobLock.h"
#include "app/jobs/JobSchema.h"
#include "app/jobs/windows/frmProcessing.h"
#include "app/jobs/modDbState.h"
#include "app/jobview/windows/ChannelControls.h"
#include "app/jobview/windows/FrmDispGridOnly.h"
#include "app/jobview/MapLink.h"
#include "app/jobview/StationTableModel.h"
#include "app/jobview/modRedraw.h"
#include "app/jobview/windows/frmDispJobControl.h"
#include "app/jobview/windows/modStationGrid.h"
#include "app/map/modMapState.h"
#include "app/shell/Registrations.h"
#include "app/shell/frmMain.h"
#include "platform/db/Database.h"
#include "platform/tools/Archiver.h"
#include "platform/tools/FileTools.h"
#include "platform/tools/SettingsStore.h"
#include "platform/ui/Dialogs.h"
#include "platform/ui/MsgBox.h"
#include "tests/app/shell/ProgramTestState.h"

#include <QApplication>
#include <QComboBox>
#include <QCoreApplication>
#include <QDir>
#include <QEventLoop>
#include <QFile>
#include <QListWidget>
#include <QPointer>
#include <QPushButton>
#include <QTemporaryDir>
#include <QTimer>

#include <gtest/gtest.h>

#include <filesystem>
#include <functional>

namespace {

class JobViewOpenTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        run = programtest::StartProgramTest(QDir(root.path()), {"user", "work", "config", "res", "jobs"}, 14400, 0);
        modPanelState::ResetPanelState();
        modStationList::ResetForTests();
        jobview::ResetMapLink();
        modMinSep::ResetForTests();
        modMinSep::SetLogSink([](const std::string&) {});
        modMinSep::SetCZasC0Reader([] { return false; });
        ASSERT_TRUE(modMinSep::LoadMinSeps(std::filesystem::path(ORBALYX_DATA_DIR) / "separations", std::filesystem::path())
                        .ok());
        RegisterJobView();
    }
    void TearDown() override
    {
        main.reset();
        frmDispJobControl::Unload();
        stationgrid::ResetForTests();
        modStationList::ResetForTests();
        modMinSep::ResetForTests();
        programtest::EndProgramTest();
    }
    QString MakeJobFile(const QString& name)
    {
        QDir r(root.path());
        const QString folder = r.filePath("build-" + name);
        QDir().mkpath(folder);
        const QString db = folder + "/" + name + ".tdb";
        EXPECT_TRUE(CreateEmptyJobDB(db, true));
        {
            db::Database d(db, db::OpenMode::ReadWrite);
            d.Exec("INSERT INTO information (CDate, Comments, Source, TChan, TLat, TLon, TClass, TIClass, OffSetN, "
                   "OffSetW, ScanRange, iGUID) VALUES ('2024-01-02', 'c', 's', 250, 40.5, 75.25, 'A', 'A', 0, 0, "
                   "100, '{00000000-0000-0000-0000-000000000000}')");
            d.Exec("INSERT INTO party (party_id, party_name) VALUES (1, 'Owner')");
            d.Exec("INSERT INTO fm_data (application_id, party_id, lat, lon, fac_callsign, border_code, fm_dom_status, "
                   "station_channel, station_class, horiz_erp, vert_erp, facility_id, asd_service, app_service, "
                   "haat_horiz_rc_mtr, comm_city, comm_state) VALUES (11, 1, 583560, 1083600, 'WAAA', '', 'LIC', 250, "
                   "'A', 6, 6, 1, 'FM', 'FM', 100, 'Town', 'PA')");
        }
        const QString job = r.filePath("jobs/" + name + ".fmj");
        Archiver().Pack(job, {db});
        return job;
    }

    QTemporaryDir root;
    programtest::ProgramTestRun run;
    std::unique_ptr<SettingsStore>& store = run.store;
    std::shared_ptr<ScriptedMsgBoxService>& boxes = run.boxes;
    std::shared_ptr<ScriptedDialogService>& dialogs = run.dialogs;
    std::unique_ptr<frmMain> main;
};

TEST_F(JobViewOpenTest, OpeningAJobShowsItsPanelAndStationTableAndBuildsTheList)
{
    main = std::make_unique<frmMain>();
    main->initMainButtons();
    main->RunItem("OpenJob", MakeJobFile("Alpha"));
    QStringList asked;
    for (const auto& a : boxes->asked())
        asked << a.text;
    EXPECT_TRUE(asked.isEmpty()) << asked.join(" | ").toStdString();

    frmDispJobControl* panel = frmDispJobControl::Instance();
    ASSERT_NE(panel, nullptr);
    EXPECT_TRUE(panel->isVisible());
    EXPECT_EQ(panel->windowTitle(), QStringLiteral("Job Control"));
    FrmDispGridOnly* table = stationgrid::gFMGrid().data();
    ASSERT_NE(table, nullptr);
    EXPECT_TRUE(table->isVisible());
    EXPECT_TRUE(table->windowTitle().startsWith(QStringLiteral("Station Table - Alpha")));
    EXPECT_TRUE(modStationList::Current().NewDataCurrent);
    EXPECT_EQ(modStationList::View().JobChan, 250);
    // Without a map window the panel reads the job as the map would: an FM job keeps its
    // longitude positive west.
    EXPECT_NEAR(MapState().Site().Lon(), -75.25, 1e-9);
    EXPECT_NEAR(MapState().Centre().Lat(), 40.5, 1e-9);
    // The co-channel station 2.8 km away is in the list and in the table.
    EXPECT_EQ(modPanelState::Panel().TotalRec, 1);
    EXPECT_EQ(table->Adodc1->value(0, QStringLiteral("Callsign")).toString().trimmed(), QStringLiteral("WAAA"));

    // Closing the job takes the table and the panel with it.
    main->RunItem("CloseJob");
    EXPECT_EQ(frmDispJobControl::Instance(), nullptr);
    EXPECT_TRUE(stationgrid::gFMGrid().isNull());
}

TEST_F(JobViewOpenTest, PanelGridButtonOpensTheRegisteredGridWindowWithTheMarkets)
{
    {
        QFile markets(QDir(Globals().gResourceFolder).filePath(QStringLiteral("LPFM_Official_Coordinates.csv")));
        ASSERT_TRUE(markets.open(QIODevice::WriteOnly));
        markets.write("41|41|Lincoln|40-48-00|96-42-00|x\n77|77|Omaha|41-15-00|95-56-00|x\n");
    }
    RegisterLPFMGrid();
    main = std::make_unique<frmMain>();
    main->initMainButtons();
    main->RunItem("OpenJob", MakeJobFile("Grid"));
    frmDispJobControl* panel = frmDispJobControl::Instance();
    ASSERT_NE(panel, nullptr);
    panel->cmdTest->click();
    ASSERT_TRUE(frmMain::FormLoaded(QStringLiteral("frmLPFMGrid")));
    frmLPFMGrid* grid = nullptr;
    for (QWidget* w : QApplication::topLevelWidgets())
        if (auto* g = qobject_cast<frmLPFMGrid*>(w))
            grid = g;
    ASSERT_NE(grid, nullptr);
    QStringList items;
    for (int i = 0; i < grid->Combo1->count(); ++i)
        items << grid->Combo1->itemText(i);
    EXPECT_TRUE(items.contains(QStringLiteral("41 - Lincoln"))) << items.mid(0, 4).join(" | ").toStdString();
    EXPECT_TRUE(items.contains(QStringLiteral("77 - Omaha")));
    // A second click while it is open opens nothing more.
    panel->cmdTest->click();
    int grids = 0;
    for (QWidget* w : QApplication::topLevelWidgets())
        grids += qobject_cast<frmLPFMGrid*>(w) && !w->isHidden() ? 1 : 0;
    EXPECT_EQ(grids, 1);
    frmMain::UnloadRegisteredForm(QStringLiteral("frmLPFMGrid"));
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    main->RunItem("CloseJob");
}

TEST_F(JobViewOpenTest, AChannelPickedInAutoScanMakesCloseJobAskToSave)
{
    RegisterAutoScan();
    main = std::make_unique<frmMain>();
    main->initMainButtons();
    const QString job = MakeJobFile("Alpha");
    main->RunItem("OpenJob", job);
    frmDispJobControl* panel = frmDispJobControl::Instance();
    ASSERT_NE(panel, nullptr);
    EXPECT_FALSE(JobFiles().gJobChanged);
    autoscan::HostSetJobChannel(250);   // the job's own channel: no change
    EXPECT_FALSE(JobFiles().gJobChanged);

    autoscan::HostSetJobChannel(251);
    EXPECT_EQ(panel->DispChannel1->channel(), 251);
    boxes->QueueAnswer(vbCancel);
    main->RunItem("CloseJob");
    ASSERT_EQ(boxes->asked().size(), 1u);
    EXPECT_EQ(boxes->asked()[0].text, "Save changes to Alpha?");
    EXPECT_EQ(frmDispJobControl::Instance(), panel);   // Cancel keeps the job and its windows
    EXPECT_EQ(Globals().gJobFilePath, job);

    // Yes saves to the job's own file, without a Save As dialog, and closes.
    const QByteArray before = FileTools::ReadFile(job);
    boxes->QueueAnswer(vbYes);
    main->RunItem("CloseJob");
    EXPECT_TRUE(Globals().gJobDBPath.isEmpty());
    EXPECT_NE(FileTools::ReadFile(job), before);
    EXPECT_FALSE(JobFiles().gJobChanged);
}

// The entry of `member` in the archive's central directory marked as a
// symbolic link made on Unix (mode 0120777), as another zip tool stores one.
void MarkAsSymbolicLink(const QString& archive, const QByteArray& member)
{
    QByteArray bytes = FileTools::ReadFile(archive);
    for (qsizetype at = bytes.indexOf("PK\x01\x02"); at >= 0; at = bytes.indexOf("PK\x01\x02", at + 4)) {
        const int nameLength = static_cast<unsigned char>(bytes[at + 28]) | (static_cast<unsigned char>(bytes[at + 29]) << 8);
        if (bytes.mid(at + 46, nameLength) != member)
            continue;
        bytes[at + 5] = 3;   // made on Unix
        bytes[at + 38] = 0;
        bytes[at + 39] = 0;
        bytes[at + 40] = static_cast<char>(0xff);
        bytes[at + 41] = static_cast<char>(0xa1);
    }
    FileTools::WriteFileAtomic(archive, bytes);
}

// A job file the open refuses (an entry climbing out of the folder, an entry
// that is a symbolic link, a 2 GB sparse file, an archive that would expand
// past its bound, a database that is none or is not an FM job's) is refused with its reason before anything of the open
// job is touched: the job with unsaved changes stays open, unasked, with its
// windows; only a job file that opens replaces it.
TEST_F(JobViewOpenTest, AJobFileThatIsRefusedLeavesTheOpenJobOpenAndUnasked)
{
    main = std::make_unique<frmMain>();
    main->initMainButtons();
    const QString alpha = MakeJobFile("Alpha");
    main->RunItem("OpenJob", alpha);
    ASSERT_EQ(Globals().gJobFilePath, alpha);
    frmDispJobControl* panel = frmDispJobControl::Instance();
    ASSERT_NE(panel, nullptr);

    QDir r(root.path());
    const auto refusedJob = [&](const QString& name) { return r.filePath("jobs/" + name + ".fmj"); };
    const QString climbing = refusedJob("Climb");
    {
        const QString one = MakeJobFile("Climb");
        const QString db = r.filePath("build-Climb/Climb.tdb");
        Archiver().PackEntries(one, {{"ab/Climb.tdb", db}});
        QByteArray bytes = FileTools::ReadFile(one);
        bytes.replace("ab/Climb.tdb", "../Climb.tdb");
        FileTools::WriteFileAtomic(one, bytes);
    }
    const QString linked = refusedJob("Link");
    {
        MakeJobFile("Link");
        FileTools::WriteFileAtomic(r.filePath("build-Link/Link.mlf"), "/etc/passwd");
        Archiver().Pack(linked, {r.filePath("build-Link/Link.tdb"), r.filePath("build-Link/Link.mlf")});
        MarkAsSymbolicLink(linked, "Link.mlf");
    }
    const QString sparse = refusedJob("Sparse");
    {
        QFile f(sparse);
        ASSERT_TRUE(f.open(QIODevice::WriteOnly));
        ASSERT_TRUE(f.resize(qint64(2) << 30));
    }
    const QString bomb = refusedJob("Bomb");
    {
        MakeJobFile("Bomb");
        QFile zeros(r.filePath("build-Bomb/Bomb.mlf"));
        ASSERT_TRUE(zeros.open(QIODevice::WriteOnly));
        ASSERT_TRUE(zeros.resize(qint64(20) << 20));   // far past a hundred times its packed size
        zeros.close();
        Archiver().Pack(bomb, {r.filePath("build-Bomb/Bomb.tdb"), r.filePath("build-Bomb/Bomb.mlf")});
    }
    // A sound archive whose database the job check refuses: it is no
    // database at all, or its tables are not an FM job's (a station list of
    // two tables; a TV job's, of which an FM job has only three).
    const auto packedDatabase = [&](const QString& name, const std::function<void(const QString&)>& make) {
        const QString folder = r.filePath("build-" + name);
        QDir().mkpath(folder);
        make(folder + "/" + name + ".tdb");
        Archiver().Pack(refusedJob(name), {folder + "/" + name + ".tdb"});
        return refusedJob(name);
    };
    const QString notDatabase = packedDatabase("Text", [](const QString& db) {
        FileTools::WriteFileAtomic(db, QByteArray("Call,Channel,Lat,Lon\r\n").repeated(300));
    });
    const QString fewTables = packedDatabase("Few", [](const QString& db) {
        db::Database d(db, db::OpenMode::ReadWriteCreate);
        d.Exec("CREATE TABLE information (TChan integer, TLat real, TLon real)");
        d.Exec("CREATE TABLE party (party_id integer, party_name text)");
    });
    const QString tvTables = packedDatabase("TVTables", [](const QString& db) {
        db::Database d(db, db::OpenMode::ReadWriteCreate);
        for (const char* t : {"am_data", "markers", "information", "application", "fac_party", "facility",
                              "gen_app_indicators", "supp_facility", "intl_tracking", "tv_eng_data"})
            d.Exec(QStringLiteral("CREATE TABLE %1 (id integer)").arg(QLatin1String(t)));
    });
    // An FM job renamed to an AM job's ending.
    const QString renamed = r.filePath("jobs/Renamed.amj");
    ASSERT_TRUE(QFile::rename(MakeJobFile("Renamed"), renamed));
    const char* const unopened = "The job file could not be opened:";
    const char* const damaged = "Invalid or Damaged Jobfile!";
    struct Case {
        QString file;
        const char* heading;
        const char* reason;
    };
    const Case cases[] = {
        {climbing, unopened, "unsafe entry name \"../Climb.tdb\""},
        {linked, unopened, "entry \"Link.mlf\" is a symbolic link"},
        {sparse, unopened, "Not a readable zip archive"},
        {bomb, unopened, "it expands to more than"},
        {notDatabase, damaged, ""},
        {fewTables, damaged, ""},
        {tvTables, damaged, ""},
        {renamed, damaged, "The file holds an FM job, not an AM job: its name ends in \"\u2068.amj\u2069\" where an FM "
                           "job's name ends in \"\u2068.fmj\u2069\". Rename it to end in \"\u2068.fmj\u2069\" and open it again."},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.file.toStdString());
        boxes->Clear();
        SetJobChanged(true);
        main->RunItem("OpenJob", c.file);
        QStringList asked;
        for (const auto& a : boxes->asked())
            asked << a.text;
        ASSERT_EQ(asked.size(), 1) << asked.join(" | ").toStdString();
        EXPECT_TRUE(asked[0].startsWith(c.heading)) << asked[0].toStdString();
        EXPECT_TRUE(asked[0].contains(c.reason)) << asked[0].toStdString();
        EXPECT_TRUE(asked[0].contains(c.file)) << asked[0].toStdString();
        EXPECT_EQ(Globals().gJobFilePath, alpha);
        EXPECT_EQ(Globals().gProgramMode, ModeFM);
        EXPECT_TRUE(FileTools::FileExists(Globals().gJobDBPath));
        EXPECT_TRUE(JobFiles().gJobChanged);
        EXPECT_EQ(frmDispJobControl::Instance(), panel);
        EXPECT_FALSE(QFileInfo::exists(JobLock::LockPathOf(c.file)));
    }
    QFile::remove(sparse);

    // A job file that opens replaces the job, asked about its changes.
    boxes->Clear();
    boxes->QueueAnswer(vbNo);   // "Save changes to Alpha?"
    const QString beta = MakeJobFile("Beta");
    main->RunItem("OpenJob", beta);
    ASSERT_FALSE(boxes->asked().empty());
    EXPECT_EQ(boxes->asked()[0].text, "Save changes to Alpha?");
    EXPECT_EQ(Globals().gJobFilePath, beta);
}

// A job whose folder was removed while it was open: Save says the folder is
// gone (not that another program changed the file), and Save As saves it.
TEST_F(JobViewOpenTest, AJobWhoseFolderIsGoneSaysSoAtSaveAndSaveAsSavesIt)
{
    main = std::make_unique<frmMain>();
    main->initMainButtons();
    QDir r(root.path());
    QDir().mkpath(r.filePath("jobs/site"));
    const QString made = MakeJobFile("Alpha");
    const QString job = r.filePath("jobs/site/Alpha.fmj");
    ASSERT_TRUE(QFile::rename(made, job));
    main->RunItem("OpenJob", job);
    ASSERT_EQ(Globals().gJobFilePath, job);
    ASSERT_TRUE(QDir(r.filePath("jobs/site")).removeRecursively());

    boxes->Clear();
    main->RunItem("SaveJob");
    QStringList asked;
    for (const auto& a : boxes->asked())
        asked << a.text;
    ASSERT_FALSE(asked.isEmpty());
    EXPECT_TRUE(asked.back().contains("The folder of this job file is gone")) << asked.join(" | ").toStdString();
    EXPECT_FALSE(asked.join(" ").contains("changed on disk")) << asked.join(" | ").toStdString();
    EXPECT_FALSE(QFileInfo::exists(job));

    const QString elsewhere = r.filePath("jobs/Alpha2.fmj");
    dialogs->Queue(elsewhere);
    main->SaveAsJob();
    EXPECT_TRUE(QFileInfo::exists(elsewhere));
}

}  // namespace

namespace {

// The cells of one CSV line, quotes taken off ("a, b" is one cell).
QStringList CsvCells(const QString& line)
{
    QStringList cells{QString()};
    bool quoted = false;
    for (const QChar ch : line) {
        if (ch == QLatin1Char('"'))
            quoted = !quoted;
        else if (ch == QLatin1Char(',') && !quoted)
            cells << QString();
        else
            cells.back() += ch;
    }
    return cells;
}

}  // namespace

// Tools > Export > "Station Table to CSV...": the clearances, the distance and
// the bearing are written as the station table shows them (to the hundredth of
// a kilometre, the bearing in whole degrees), not to fifteen digits.
TEST_F(JobViewOpenTest, StationTableCsvWritesNumbersAsTheTableShowsThem)
{
    RegisterExportMenu();
    auto dialogs = std::make_shared<ScriptedDialogService>();
    SetDialogService(dialogs);
    main = std::make_unique<frmMain>();
    main->initMainButtons();
    main->RunItem("OpenJob", MakeJobFile("Alpha"));
    const QPointer<FrmDispGridOnly> grid = stationgrid::GridOfMode(ModeFM);
    ASSERT_TRUE(grid && grid->Adodc1);
    const StationTableModel& m = *grid->Adodc1;
    ASSERT_GE(m.rowCount(), 1);
    const QString out = QDir(root.path()).filePath("jobs/table.csv");
    dialogs->Queue(out);
    main->RunItem("mnuToolsExportGrid");
    QFile f(out);
    ASSERT_TRUE(f.open(QIODevice::ReadOnly));
    const QStringList lines = QString::fromLatin1(f.readAll()).split(QStringLiteral("\r\n"), Qt::SkipEmptyParts);
    ASSERT_EQ(lines.size(), m.rowCount() + 1);
    const QStringList head = CsvCells(lines.front());
    int checked = 0;
    for (const char* caption : {"73 207 Clearance", "73 215 Clearance", "Distance", "Bearing"}) {
        const int c = m.column(QString::fromLatin1(caption));
        ASSERT_GE(c, 0) << caption;
        int at = -1;
        for (int k = 0; k < head.size(); ++k)
            if (head[k].startsWith(QString::fromLatin1(caption)))
                at = k;
        ASSERT_GE(at, 0) << caption;
        for (int r = 0; r < m.rowCount(); ++r) {
            const QString shown = m.data(m.index(r, c)).toString();
            const QStringList cells = CsvCells(lines[r + 1]);
            ASSERT_LT(at, cells.size());
            EXPECT_EQ(cells[at].toStdString(), shown.toStdString()) << caption << " row " << r;
            ++checked;
        }
    }
    EXPECT_EQ(checked, 4 * m.rowCount());
    main->RunItem("CloseJob");
}

namespace {

void SettleFor(int ms)
{
    QEventLoop loop;
    QTimer::singleShot(ms, &loop, &QEventLoop::quit);
    loop.exec();
}

}  // namespace

// The Affected tab's "Licensed" box, the station table and the map's list
// agree after every refresh, whatever a click meets: a refresh under way, a
// task of the processing runner, a repaint asked after it. The job's one
// station is licensed, so the table holds it exactly while the box is ticked.
TEST_F(JobViewOpenTest, AffectedBoxesTableAndMapAgreeWhateverAClickMeets)
{
    main = std::make_unique<frmMain>();
    main->initMainButtons();
    main->RunItem("OpenJob", MakeJobFile("Alpha"));
    QPointer<frmDispJobControl> panel = frmDispJobControl::Instance();
    ASSERT_FALSE(panel.isNull());
    const QPointer<FrmDispGridOnly> table = stationgrid::GridOfMode(ModeFM);
    ASSERT_TRUE(table && table->Adodc1);
    const auto settled = [&] {
        for (int i = 0; i < 40 && panel->Timer1().pending(); ++i)
            SettleFor(300);
        return !panel->Timer1().pending();
    };
    const auto agree = [&](const char* after) {
        ASSERT_TRUE(settled()) << after;
        const bool licensed = modPanelState::Panel().rowSelected(modPanelState::PanelList::LbAffected1, 0);
        QListWidget* box = panel->list(modPanelState::PanelList::LbAffected1);
        EXPECT_EQ(box->item(0)->checkState() == Qt::Checked, licensed) << after;
        EXPECT_EQ(table->Adodc1->rowCount(), licensed ? 1 : 0) << after;
        EXPECT_EQ(modPanelState::Panel().TotalRec, table->Adodc1->rowCount()) << after;
    };
    panel->UpdateDisp(1, true);
    agree("the job opened");

    // A click while a refresh is under way (from inside its rebuild).
    const RedrawScheduler::Hooks kept = panel->Timer1().hooks();
    RedrawScheduler::Hooks h = kept;
    int clicks = 0;
    h.rebuildList = [&] {
        kept.rebuildList();
        if (clicks++ == 0)
            panel->ClickRow(modPanelState::PanelList::LbAffected1, 0);
    };
    panel->Timer1().setHooks(h);
    panel->UpdateDisp(1, true);
    agree("a click during a refresh");
    EXPECT_GE(clicks, 2) << "the click's own refresh";
    panel->Timer1().setHooks(kept);

    // A click while a task of the runner is under way.
    RegisterProcessingTask(QStringLiteral("AffectedClickProbe"), [&](frmProcessing&) {
        panel->ClickRow(modPanelState::PanelList::LbAffected1, 0);
        SettleFor(300);
    });
    Globals().gProcessingTask = QStringLiteral("AffectedClickProbe");
    frmProcessing::Shared().RunModal();
    Globals().gProcessingTask.clear();
    agree("a click during the runner's task");

    // A click, then a repaint asked before the click's refresh came.
    panel->ClickRow(modPanelState::PanelList::LbAffected1, 0);
    panel->UpdateDisp(100, false);
    agree("a click, then a repaint");
    main->RunItem("CloseJob");
}
