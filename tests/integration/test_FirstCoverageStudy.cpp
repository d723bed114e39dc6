// A user's first coverage study, driven through the program's menus and
// windows on the shipped Mount Rainier terrain tile: the path-loss queue, its
// jobs computed by a real path-loss server process that the program starts,
// the propagation files built in the propagation manager, then the coverage
// and an interference study on the map with their keys and census people.
#include "app/allocation/modPanelState.h"
#include "app/core/AppFolders.h"
#include "app/core/modErrorTrap.h"
#include "app/core/modGlobals.h"
#include "app/core/modMainWindow.h"
#include "app/core/modSettings.h"
#include "app/core/modStartup.h"
#include "app/core/modUtilForm.h"
#include "app/coverage/frmKeyCoverage.h"
#include "app/coverage/modCensus.h"
#include "app/coverage/modQuellbox.h"
#include "app/coverage/stations/frmCoverage.h"
#include "app/coverage/stations/modCoverageStations.h"
#include "app/database/frmNewJob.h"
#include "app/jobs/JobHooks.h"
#include "app/map/OverlayData.h"
#include "app/map/frmDispJobMap.h"
#include "app/shell/Registrations.h"
#include "app/shell/frmMain.h"
#include "app/terrain/TerrainUi.h"
#include "app/terrain/modPropagation.h"
#include "components/propmanager/PropJob.h"
#include "components/propmanager/frmPropManager.h"
#include "components/tools/latlon/QVXLatLon.h"
#include "platform/itm/itm.h"
#include "platform/tools/FolderTable.h"
#include "platform/tools/GeoCalc.h"
#include "platform/tools/SettingsStore.h"
#include "platform/ui/Dialogs.h"
#include "platform/ui/MsgBox.h"
#include "platform/ui/VbColor.h"
#include "app/core/PathLossHead.h"
#include "server/pathloss/BatchServer.h"
#include "server/pathloss/DialogValues.h"
#include "server/pathloss/PathLossJob.h"
#include "server/pathloss/frmAdd.h"

#include <QAction>
#include <QComboBox>
#include <QCoreApplication>
#include <QDir>
#include <QElapsedTimer>
#include <QFileInfo>
#include <QLineEdit>
#include <QProcess>
#include <QPushButton>
#include <QRadioButton>
#include <QTabWidget>
#include <QTemporaryDir>

#include <gtest/gtest.h>

#include <array>
#include <cmath>
#include <functional>
#include <memory>
#include <tuple>

namespace {

// The proposed site, on the south-east slopes below Mount Rainier, and a
// second station 19 km to the north-east on the same channel.
constexpr double kSiteLat = 46.55, kSiteLon = -121.52;
constexpr double kOtherLat = 46.66, kOtherLon = -121.34;
constexpr int kChannel = 250;   // 97.9 MHz
// Antenna heights the user sets above the ground of each site (m).
constexpr double kAboveGround = 150.0;
// Every wait on the server gives up after this long.
constexpr int kServerBoundMs = 600000;

// Lets the program's own timers run.
void Settle(int ms = 500)
{
    QElapsedTimer t;
    t.start();
    while (t.elapsed() < ms)
        QCoreApplication::processEvents(QEventLoop::AllEvents, 50);
}

// Runs events until the condition holds or the bound passes.
bool WaitFor(const std::function<bool()>& done, int boundMs)
{
    QElapsedTimer t;
    t.start();
    while (!done()) {
        if (t.elapsed() > boundMs)
            return false;
        QCoreApplication::processEvents(QEventLoop::AllEvents, 100);
    }
    return true;
}

bool ServerAnswers() { return modQuellbox::Link().request(QStringLiteral("PROCSTATUS")).has_value(); }

class FirstCoverageStudy : public ::testing::Test {
protected:
    void SetUp() override
    {
        ASSERT_TRUE(root.isValid());
        QDir r(root.path());
        for (const char* d : {"user", "work", "config", "jobs", "data", "tmp"})
            r.mkpath(QString::fromLatin1(d));
        // The server process inherits this environment: a socket of this
        // test's own (other programs of the same user may run a server), the
        // per-user data folder of a fresh install, and the settings file the
        // program's path-loss requests go to.
        qputenv("TMPDIR", r.filePath("tmp").toLocal8Bit());
        qputenv("XDG_DATA_HOME", r.filePath("data").toLocal8Bit());
        qputenv("XDG_CONFIG_HOME", QFileInfo(SettingsStore::instance().folder()).path().toLocal8Bit());
        for (const char* key : {"iTres", "dFreq", "dStaHt", "dAntAMSL", "dRad", "dBres", "AutoAdd", "tID"})
            SettingsStore::instance().DeleteSetting(Globals().AppTitle, QStringLiteral("SITE"), QString::fromLatin1(key));
        FolderTable().SetFolder(QStringLiteral("PathLossFolder"), QString());
        store = std::make_unique<SettingsStore>(r.filePath("config"));
        SetSettingsStoreForTesting(store.get());
        AppFolders::SetUserFolderOverride(r.filePath("user").toStdString());
        AppFolders::SetTempWorkFolderOverride(r.filePath("work").toStdString());
        modUtilForm::SetScreenSizeTwipsOverride(19200, 12000);
        modErrorTrap::ResetForTests();
        modErrorTrap::SetEndProgramHook([](int) {});
        ResetGlobals();
        ResetStartupForTesting();
        ResetWizardState();
        modPropagation::ResetTerrainReaders();
        ResetTerrainUi();
        modQuellbox::ResetLink();
        modQuellbox::ResetState();
        boxes = std::make_shared<ScriptedMsgBoxService>();
        SetMsgBoxService(boxes);
        dialogs = std::make_shared<ScriptedDialogService>();
        SetDialogService(dialogs);
        RegisterEverything();
    }
    void TearDown() override
    {
        // A server left by a failed step is stopped here, not left behind.
        if (modQuellbox::State().startedHere)
            modQuellbox::ReleaseQuellbox();
        UnloadMainWindow();
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
        modCoverageStations::ReleaseCoverage();
        SetMsgBoxService(nullptr);
        SetDialogService(nullptr);
        SetSettingsStoreForTesting(nullptr);
        modPropagation::ResetTerrainReaders();
        modUtilForm::SetScreenSizeTwipsOverride(0, 0);
        AppFolders::ResetOverrides();
        modQuellbox::ResetState();
    }

    QString path(const QString& rel) const { return QDir(root.path()).filePath(rel); }
    QStringList Asked() const
    {
        QStringList out;
        for (const auto& a : boxes->asked())
            out << a.text;
        return out;
    }

    // File > New Job: an FM job at the site typed in decimal degrees.
    void BuildJob(frmMain& w, const QString& name)
    {
        w.menuItem(QStringLiteral("mnuFileNewJob"))->trigger();
        QCoreApplication::processEvents();
        frmNewJob* wizard = frmNewJob::Loaded();
        ASSERT_NE(wizard, nullptr);
        wizard->optSelectionMethod[1]->click();   // NAD 83 entry
        wizard->btnNext->click();
        wizard->tbxJName->setText(name);
        wizard->QVXLatLon1->setLatDDeg(kSiteLat);
        wizard->QVXLatLon1->setLonDDeg(kSiteLon);
        ASSERT_TRUE(wizard->btnNext->isEnabled());
        wizard->btnNext->click();
        wizard->DispChan->setValue(kChannel);
        wizard->btnNext->click();
        wizard->btnNext->click();
        const QString job = path(QStringLiteral("jobs/") + name + QStringLiteral(".fmj"));
        dialogs->Queue(job);
        wizard->btnBuildJob->click();
        Settle(1500);
        ASSERT_TRUE(QFileInfo::exists(job));
        ASSERT_FALSE(Globals().gJobDBPath.isEmpty());
    }

    // The server's "Add New..." as the queue window opens it: the request the
    // program wrote, in the server's own dialog. Only the antenna height is
    // set (above the site's ground); OK queues the job. Returns the form's
    // frequency and terrain source as they were offered.
    std::pair<QString, int> AddNewJob()
    {
        pathloss::BatchOptions o;
        o.queue = (FolderTable::UserFolder() + QStringLiteral("/Tsv_Queue")).toStdString();
        o.output = FolderTable().PathLossFolder().toStdString();
        const FolderTable folders;
        o.terrain = {{1, folders.GlobeFolder().toStdString()}, {2, folders.USGSTerFolder().toStdString()},
                     {3, folders.FCCTerFolder().toStdString()}, {9, folders.SRTM01TerFolder().toStdString()}};
        const pathloss::TerrainOpener open = pathloss::FolderOpener(o.terrain, folders.CacheFolder().toStdString());
        pathloss::ElevationLookup lookup = [open](double lat, double lon, int& code) -> std::optional<double> {
            if (auto r = open(code))
                return r->ValueAt(lat, lon);
            return std::nullopt;
        };
        std::filesystem::create_directories(o.queue);
        pathloss::frmAdd add(o.queue, o.output, Globals().AppTitle, SettingsStore::instance(), lookup);
        Settle(100);
        const std::pair<QString, int> offered{add.tbxFreq->text(), add.cboTRes->currentData().toInt()};
        add.runHeightDialog = [&add] {
            add.site.AntAMSL = static_cast<float>(add.site.SiteElevation + kAboveGround);
            add.StationHeightClosed();
        };
        add.cmdStationHt->click();
        EXPECT_TRUE(add.cmdOK->isEnabled()) << "no ground at the site";
        add.cmdOK->click();
        EXPECT_FALSE(add.queuedPath.isEmpty()) << Asked().join(" | ").toStdString();
        return offered;
    }

    // The propagation manager's "Build Prop Job" for the grid of that ID:
    // 10 kW, people counted from the census blocks.
    QString BuildPropFile(propmgr::frmPropManager& manager, const QString& id)
    {
        manager.Init();
        int index = -1;
        for (std::size_t i = 0; i < manager.Files().size(); ++i)
            if (manager.Files()[i].id.trimmed() == id)
                index = static_cast<int>(i);
        EXPECT_GE(index, 0) << id.toStdString();
        if (index < 0)
            return {};
        manager.SelectFile(index);
        manager.tbxMaxERP->setText(QStringLiteral("10"));
        manager.OpPopRes[1]->setChecked(true);
        const QString file = path(QStringLiteral("jobs/") + id + QStringLiteral(".qvprop"));
        dialogs->Queue(file);
        EXPECT_TRUE(manager.cmdBitMap_Click()) << Asked().join(" | ").toStdString();
        EXPECT_TRUE(QFileInfo::exists(file));
        return file;
    }

    QTemporaryDir root;
    std::unique_ptr<SettingsStore> store;
    std::shared_ptr<ScriptedMsgBoxService> boxes;
    std::shared_ptr<ScriptedDialogService> dialogs;
};

// The loss of a grid cell as the server stores it (hundredths of a dB;
// 32767 no value), read from the finished grid file.
std::optional<double> StoredLoss(const QString& grid, double lat, double lon)
{
    propmgr::PathLoss reader;
    if (!reader.Init(grid))
        return std::nullopt;
    reader.SetPoint(lat, lon);
    const double loss = reader.GetLoss();
    if (!(loss < 327.67))
        return std::nullopt;
    return loss;
}

}  // namespace

TEST_F(FirstCoverageStudy, FromTheQueueToTheCoverageAndInterferenceKeys)
{
    ASSERT_FALSE(modQuellbox::ServerProgram().isEmpty()) << "the path-loss server is not built";
    ASSERT_FALSE(Main({}).has_value());
    frmMain* w = MainForm();
    ASSERT_NE(w, nullptr);
    w->resize(1280, 760);
    w->show();
    BuildJob(*w, QStringLiteral("Rainier"));
    ASSERT_TRUE(Asked().isEmpty()) << Asked().join(" | ").toStdString();

    // --- Propagation > Path Loss Queue...: the program starts the server -------
    w->menuItem(QStringLiteral("mnuPropQueue"))->trigger();
    ASSERT_TRUE(modQuellbox::State().mQuellboxAvailable) << Asked().join(" | ").toStdString();
    EXPECT_TRUE(modQuellbox::State().startedHere);
    // Add New...: the job's channel in MHz and the shipped 3" terrain offered.
    const auto [freq, terrain] = AddNewJob();
    EXPECT_EQ(freq, QStringLiteral("97.9"));
    EXPECT_EQ(terrain, 2);
    // The second station of the interference study: the queue request for
    // its site, then Add New... again.
    modQuellbox::MapCentreRequest other;
    other.jobName = QStringLiteral("Packwood");
    other.lat = kOtherLat;
    other.lon = kOtherLon;
    other.programMode = ModeFM;
    other.channel = kChannel;
    other.terrainCode = modPropagation::DefaultTerrainCode();
    modQuellbox::WriteMapCentreRequest(SettingsStore::instance(), Globals().AppTitle, other);
    AddNewJob();

    // --- Start Processing: a fresh install's output folder is made and used ----
    w->menuItem(QStringLiteral("mnuPropRun_Stop"))->trigger();
    ASSERT_TRUE(Asked().isEmpty()) << Asked().join(" | ").toStdString();
    const QDir output(FolderTable().PathLossFolder());
    const QString gridA = output.filePath(QStringLiteral("Rainier.pathloss"));
    const QString gridB = output.filePath(QStringLiteral("Packwood.pathloss"));
    ASSERT_TRUE(WaitFor([&] { return QFileInfo::exists(gridA) && QFileInfo::exists(gridB); }, kServerBoundMs))
        << "the server did not finish within the bound: " << output.entryList().join(" ").toStdString();

    // Grid cells at a few bearings and distances equal a direct Longley-Rice
    // call over the profile the server draws from its terrain.
    {
        const auto stored = pathloss::GetCurrentHeaderInfo(gridA.toStdString());
        ASSERT_TRUE(stored.has_value());
        pathloss::JobContext ctx;
        ctx.head = *stored;
        const FolderTable folders;
        pathloss::PrepareJob(ctx, pathloss::FolderOpener({{2, folders.USGSTerFolder().toStdString()}}, folders.CacheFolder().toStdString()),
                             folders.CacheFolder().toStdString());
        const auto& h = ctx.head;
        const double conf = ctx.confidenceDeviate, rel = ctx.reliabilityDeviate;
        itm::Environment env;
        env.frequency_mhz = h.Site.Frequency;
        env.polarization = h.ITM.Polarization == 1 ? itm::Polarization::Vertical : itm::Polarization::Horizontal;
        env.climate = static_cast<itm::Climate>(h.ITM.RadioClimate);
        env.permittivity = h.ITM.Dielectric;
        env.conductivity_s_m = h.ITM.Conductivity;
        env.refractivity_n = h.ITM.SurfRef;
        const double bin = h.Site.BinSize;
        // (rows north of the site, columns east), all inside the tile.
        const std::pair<int, int> cells[] = {{37, 61}, {-52, -23}, {12, -80}, {-70, 49}};
        for (auto [north, east] : cells) {
            const double lat = GeoCalc::SnapToStep(kSiteLat, bin) + north * bin;
            const double lon = GeoCalc::SnapToStep(kSiteLon, bin) + east * bin;
            std::vector<float> profile;
            double spacing = 0;
            ASSERT_TRUE(pathloss::BuildProfile(ctx, lat, lon, profile, spacing));
            const itm::Result direct = itm::PointToPoint(profile, static_cast<float>(spacing), h.Site.TxHeightAMSL - ctx.siteElevation,
                                                         h.Site.RxHeightAGL, env, rel, conf);
            const auto loss = StoredLoss(gridA, lat, lon);
            ASSERT_TRUE(loss.has_value()) << north << " " << east;
            EXPECT_NEAR(*loss, direct.loss_db, 0.006) << "cell " << north << " N, " << east << " E";
        }
        EXPECT_NEAR(ctx.siteElevation + kAboveGround, h.Site.TxHeightAMSL, 0.5);
    }

    // --- Propagation Manager...: the two propagation files ----------------------
    w->menuItem(QStringLiteral("mnuPropCover"))->trigger();
    auto* manager = w->findChild<propmgr::frmPropManager*>();
    ASSERT_NE(manager, nullptr);
    const QString propA = BuildPropFile(*manager, QStringLiteral("Rainier"));
    const QString propB = BuildPropFile(*manager, QStringLiteral("Packwood"));
    manager->close();
    ASSERT_FALSE(propA.isEmpty());
    ASSERT_FALSE(propB.isEmpty());

    // --- Coverage: the station's coverage on the map with its key and people ----
    w->RunItem(QStringLiteral("Coverage"));
    auto* coverage = w->findChild<frmCoverage*>();
    ASSERT_NE(coverage, nullptr);
    coverage->TabStrip1->setCurrentIndex(0);
    coverage->AddFiles({propA});
    coverage->chkComposite->setChecked(false);   // one station, with its people
    Settle(1500);
    ASSERT_TRUE(Asked().isEmpty()) << Asked().join(" | ").toStdString();
    auto* key = w->findChild<frmKeyCoverage*>();
    ASSERT_NE(key, nullptr);
    EXPECT_TRUE(key->isVisible());
    EXPECT_FALSE(key->InterferenceShown());
    EXPECT_EQ(key->windowTitle(), QStringLiteral("Coverage Key"));
    ASSERT_TRUE(key->PopShown());
    // The people of the key are the census points in the cells served at
    // its weakest level or better.
    const auto& k = modPropagation::Key();
    std::int64_t keyed = 0;
    for (std::int64_t n : *k.gCovKeyPop)
        keyed += n;
    {
        propmgr::PathLoss reader;
        ASSERT_TRUE(reader.Init(gridA));
        double n = 0, s = 0, e = 0, wst = 0;
        reader.GetBorders(n, s, e, wst);
        const std::array<double, 360> omni = [] {
            std::array<double, 360> a{};
            a.fill(1.0);
            return a;
        }();
        const double f = 97.9;
        const auto offsets = propmgr::AzLevelOffsets(10.0, omni, f);
        std::int64_t counted = 0;
        for (const auto& p : modCoverageStations::InstalledCensusPoints(n, s, e, wst)) {
            reader.SetPoint(p.lat, p.lon);
            if (!(reader.GetLoss() < 327.67))
                continue;
            const double dBu = modPropagation::LevelToDbu(propmgr::LevelAtPoint(reader, offsets, f), f);
            if (dBu >= k.gCovKeyLevels[6])
                counted += static_cast<std::int64_t>(p.people);
        }
        EXPECT_GT(counted, 0);
        EXPECT_EQ(keyed, counted);
    }
    // The coverage picture: the map shows the key's band colours.
    frmDispJobMap* map = frmDispJobMap::Instance();
    ASSERT_NE(map, nullptr);
    int banded = 0;
    const QImage& picture = map->Map1->image;
    for (int y = 0; y < picture.height(); y += 2)
        for (int x = 0; x < picture.width(); x += 2)
            for (int b = 0; b < 7; ++b)
                if ((picture.pixel(x, y) & 0xFFFFFF) == (VbToQColor(k.gCovKeyColors[static_cast<std::size_t>(b)]).rgb() & 0xFFFFFF))
                    ++banded;
    EXPECT_GT(banded, 100);

    // --- Interference: the carrier and the second station --------------------------
    coverage->TabStrip1->setCurrentIndex(2);
    coverage->AddFiles({propA, propB});
    Settle(1500);
    ASSERT_TRUE(Asked().isEmpty()) << Asked().join(" | ").toStdString();
    key = w->findChild<frmKeyCoverage*>();
    ASSERT_NE(key, nullptr);
    EXPECT_TRUE(key->isVisible());
    EXPECT_TRUE(key->InterferenceShown());
    EXPECT_EQ(key->windowTitle(), QStringLiteral("Interference Key"));
    const auto& ik = modPropagation::IntKey();
    EXPECT_EQ(frmKeyCoverage::IntRowTexts(ik), (QStringList{"20 dB", "12 dB", "12 dB"}));
    EXPECT_EQ(frmKeyCoverage::MinCarrierText(ik), QStringLiteral("40 dB(uV)"));
    // On one channel, 19 km apart: people in more than one class.
    EXPECT_GT(ik.PopIntOK, 0);
    EXPECT_GT(ik.PopIntMod + ik.PopIntSev, 0);
    EXPECT_LE(ik.PopIntOK + ik.PopIntMod + ik.PopIntSev, keyed + 1000000);

    // --- The program ends: the server it started ends with it --------------------
    ASSERT_TRUE(ServerAnswers());
    EXPECT_TRUE(ShutDownProgram());
    EXPECT_TRUE(WaitFor([] { return !ServerAnswers(); }, 30000)) << "the server outlived the program";
}

// A server the user started on its own keeps running when the program ends.
TEST_F(FirstCoverageStudy, AServerStartedOnItsOwnOutlivesTheProgram)
{
    const QString program = modQuellbox::ServerProgram();
    ASSERT_FALSE(program.isEmpty()) << "the path-loss server is not built";
    QProcess own;
    own.setProgram(program);
    own.start();
    ASSERT_TRUE(own.waitForStarted(10000));
    ASSERT_TRUE(WaitFor([] { return ServerAnswers(); }, 30000));
    ASSERT_FALSE(Main({}).has_value());
    ASSERT_NE(MainForm(), nullptr);
    MainForm()->menuItem(QStringLiteral("mnuPropQueue"))->trigger();
    EXPECT_TRUE(modQuellbox::State().mQuellboxAvailable);
    EXPECT_FALSE(modQuellbox::State().startedHere);
    EXPECT_TRUE(ShutDownProgram());
    Settle(1000);
    EXPECT_TRUE(ServerAnswers());
    EXPECT_EQ(own.state(), QProcess::Running);
    own.terminate();
    EXPECT_TRUE(own.waitForFinished(30000));
}
