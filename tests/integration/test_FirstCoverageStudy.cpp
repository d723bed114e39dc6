// A user's first coverage study, driven through the program's menus and
// windows on the shipped Mount Rainier terrain tile: the path-loss queue, its
// jobs computed by a real path-loss server process that the program starts,
// the propagation files built in the propagation manager, then the coverage
// and an interference study on the map with their keys and census people.
#include "app/allocation/modPanelState.h"
#include "app/core/modGlobals.h"
#include "app/core/modMainWindow.h"
#include "app/core/modSettings.h"
#include "app/core/modStartup.h"
#include "app/coverage/windows/frmKeyCoverage.h"
#include "app/coverage/modCensus.h"
#include "app/coverage/modQuellbox.h"
#include "app/coverage/windows/stations/frmCoverage.h"
#include "app/coverage/stations/modCoverageStations.h"
#include "app/jobs/JobHooks.h"
#include "app/map/OverlayData.h"
#include "app/map/windows/frmDispJobMap.h"
#include "app/map/modMapState.h"
#include "app/shell/Registrations.h"
#include "app/shell/frmMain.h"
#include "app/database/windows/frmNewJob.h"
#include "app/terrain/modPropagation.h"
#include "components/propmanager/PropJob.h"
#include "components/propmanager/windows/frmPropManager.h"
#include "platform/itm/itm.h"
#include "platform/tools/FolderTable.h"
#include "platform/tools/GeoCalc.h"
#include "platform/tools/SettingsStore.h"
#include "platform/ui/Dialogs.h"
#include "platform/ui/MsgBox.h"
#include "platform/ui/VbColor.h"
#include "app/core/PathLossHead.h"
#include "server/pathloss/BatchServer.h"
#include "server/pathloss/windows/DialogValues.h"
#include "server/pathloss/PathLossJob.h"
#include "server/pathloss/windows/frmAdd.h"
#include "server/pathloss/windows/frmPropHeight.h"
#include "server/pathloss/windows/frmPropQueue.h"
#include "server/pathloss/windows/ServerWindows.h"
#include "server/pathloss/Communications.h"
#include "server/pathloss/ServerProgram.h"
#include "components/tools/latlon/QVXLatLon.h"
#include "tests/app/shell/ProgramTestState.h"
#include "tests/integration/ProgramFixture.h"

#include <QAbstractButton>
#include <QAction>
#include <QLabel>
#include <QStatusBar>
#include <QToolBar>
#include <QToolButton>
#include <QTimer>
#include <QApplication>
#include <QFile>
#include <QCheckBox>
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
#include <QThread>

#include <gtest/gtest.h>

#include <array>
#include <unistd.h>
#include <csignal>
#include <iostream>
#include <cmath>
#include <memory>
#include <optional>
#include <utility>
#include <vector>

namespace {

constexpr int kChannel = 250;   // 97.9 MHz
// The proposed site, on the south-east slopes below Mount Rainier (46.55 N,
// 121.52 W, typed as degrees, minutes, seconds), and a second station 19 km
// to the north-east on the same channel.
const integration::TypedSite kRainierSite{QStringLiteral("Rainier"), QStringLiteral("N46:33:00"),
                                          QStringLiteral("W121:31:12"), kChannel};
constexpr double kOtherLat = 46.66, kOtherLon = -121.34;
// Antenna heights the user sets above the ground of each site (m).
constexpr double kAboveGround = 150.0;
// Every wait on the server gives up after this long.
constexpr int kServerBoundMs = 600000;

// The cells of a finished grid as the server stores them after its head:
// rows north to south from the head's North, columns east from its West,
// each the loss in 0.01 dB (32767 where there is none), low byte first.
struct CoverageGridCells {
    QByteArray bytes;
    int rows = 0;
    int cols = 0;
    qsizetype first = 0;   // where the cells begin
    std::int16_t At(int r, int c) const
    {
        const qsizetype i = first + (static_cast<qsizetype>(r) * cols + c) * 2;
        return static_cast<std::int16_t>(static_cast<unsigned char>(bytes[i]) |
                                         (static_cast<unsigned char>(bytes[i + 1]) << 8));
    }
};

// The grid file's cells, or nothing when it cannot be read.
std::optional<CoverageGridCells> ReadGridCells(const QString& grid, const pathloss::PathLossHead_Type& h)
{
    QFile file(grid);
    if (!file.open(QIODevice::ReadOnly))
        return std::nullopt;
    CoverageGridCells cells;
    cells.bytes = file.readAll();
    cells.rows = pathloss::RowCount(h);
    cells.cols = h.LastColumn + 1;
    cells.first = cells.bytes.size() - static_cast<qsizetype>(cells.rows) * cells.cols * 2;
    return cells;
}

bool ServerAnswers() { return modQuellbox::Link().request(QStringLiteral("PROCSTATUS")).has_value(); }

class FirstCoverageStudy : public integration::ProgramFixture {
protected:
    void SetUp() override
    {
        ASSERT_TRUE(root.isValid());
        QDir r(root.path());
        // The server process inherits this environment: a socket of this
        // test's own (other programs of the same user may run a server), the
        // per-user data folder of a fresh install, and the settings file the
        // program's path-loss requests go to.
        for (const char* name : {"TMPDIR", "XDG_DATA_HOME", "XDG_CONFIG_HOME"})
            savedEnv.emplace_back(name, qEnvironmentVariableIsSet(name) ? std::optional<QByteArray>(qgetenv(name))
                                                                        : std::nullopt);
        qputenv("TMPDIR", r.filePath("tmp").toLocal8Bit());
        qputenv("XDG_DATA_HOME", r.filePath("data").toLocal8Bit());
        qputenv("XDG_CONFIG_HOME", QFileInfo(SettingsStore::instance().folder()).path().toLocal8Bit());
        for (const char* key : {"iTres", "dFreq", "dStaHt", "dAntAMSL", "dRad", "dBres", "AutoAdd", "tID"})
            SettingsStore::instance().DeleteSetting(Globals().AppTitle, QStringLiteral("SITE"), QString::fromLatin1(key));
        FolderTable().SetFolder(QStringLiteral("PathLossFolder"), QString());
        ASSERT_NO_FATAL_FAILURE(UseFreshUser({.moreFolders = {"data", "tmp"}}));
        modQuellbox::ResetLink();
        modQuellbox::ResetState();
        RegisterEverything();
    }
    void TearDown() override
    {
        // A server left by a failed step is stopped here, not left behind.
        if (modQuellbox::State().startedHere)
            modQuellbox::ReleaseQuellbox();
        CloseProgram();
        StopServerHere();
        modQuellbox::ResetLink();
        modCoverageStations::ReleaseCoverage();
        // The studies chosen on the panel and the keys go with the program.
        modPanelState::ResetPanelState();
        ResetMapState();
        modPropagation::Key() = {};
        modPropagation::IntKey() = {};
        RestoreServices();
        modQuellbox::ResetState();
        // The program's end asked the event loop to quit; later tests run loops of their own.
        programtest::ClearQuitRequest();
        for (const auto& [name, value] : savedEnv) {
            if (value)
                qputenv(name, *value);
            else
                qunsetenv(name);
        }
    }

    // A job queued from the request the program wrote, in the server's own
    // dialog (for the roads that need the server's own process, which shows
    // no windows to a test). Returns the form's frequency and terrain source.
    std::pair<QString, int> AddNewJob()
    {
        pathloss::BatchOptions o;
        o.queue = (FolderTable::UserFolder() + QStringLiteral("/Tsv_Queue")).toStdString();
        o.output = FolderTable().PathLossFolder().toStdString();
        const FolderTable folders;
        // As the server reads them: the user's folder of each code, then the shipped one.
        const std::pair<int, QStringList> sets[] = {{1, folders.GlobeFolders()},
                                                    {2, folders.USGSTerFolders()},
                                                    {3, folders.FCCTerFolders()},
                                                    {9, folders.SRTM01TerFolders()}};
        for (const auto& [code, f] : sets) {
            o.terrain[code] = f.front().toStdString();
            o.shippedTerrain[code] = f.back().toStdString();
        }
        const pathloss::TerrainOpener open =
            pathloss::FolderOpener(o.terrain, folders.CacheFolder().toStdString(), o.shippedTerrain);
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

    // The server as Quellbox01-windows runs it, its queue window and dialogs
    // in this process, where the user's presses can reach them: the program
    // starts it and talks to it with the same request lines it writes on the
    // server's socket.
    void ServeWithWindowsHere()
    {
        modQuellbox::Transport& link = modQuellbox::Link();
        link.startServer = [this] {
            here = std::make_unique<pathloss::Communications>(pathloss::UserServerOptions());
            QObject::connect(here.get(), &pathloss::Communications::QuitRequested, [this] { hereQuit = true; });
            hereWindows = std::make_unique<pathloss::ServerWindows>(*here, SettingsStore::instance());
            return true;
        };
        link.request = [this](const QString& line) -> std::optional<QString> {
            if (!here || hereQuit)
                return std::nullopt;
            return QString::fromStdString(here->HandleRequest(line.toStdString())).trimmed();
        };
        link.peerPid = [] { return static_cast<long>(::getpid()); };
    }
    void StopServerHere()
    {
        if (!here)
            return;
        here->DoCommand(pathloss::Communications::Stop_Processing);
        WaitFor([this] { return !here->LoopRunning(); }, kServerBoundMs);
        hereWindows.reset();
        here.reset();
    }

    // Runs `act` on the modal dialog of type T once it is up: a press that
    // opens one runs the dialog's own loop, so the hand is given first.
    // The look goes with the test, whatever its end.
    template <class T>
    void OnModal(std::function<void(T&)> act)
    {
        auto* poll = new QTimer(&modalLooks);
        auto tries = std::make_shared<int>(0);
        QObject::connect(poll, &QTimer::timeout, poll, [poll, tries, act] {
            if (auto* d = qobject_cast<T*>(QApplication::activeModalWidget())) {
                poll->stop();
                poll->deleteLater();
                act(*d);
            } else if (++*tries > 2000) {
                poll->stop();
                poll->deleteLater();
                ADD_FAILURE() << "no " << T::staticMetaObject.className() << " came up";
            }
        });
        poll->start(10);
    }

    // The button of that caption on a window, or null.
    static QAbstractButton* Captioned(QWidget& window, const QString& caption)
    {
        for (QAbstractButton* b : window.findChildren<QAbstractButton*>())
            if (b->isVisible() && b->text().remove(QLatin1Char('&')) == caption)
                return b;
        return nullptr;
    }

    // The server's queue window, once Path Loss Queue... has shown it.
    static pathloss::frmPropQueue* QueueWindow()
    {
        for (QWidget* x : QApplication::topLevelWidgets())
            if (auto* q = qobject_cast<pathloss::frmPropQueue*>(x); q && q->isVisible())
                return q;
        return nullptr;
    }

    // What a station of the Help's study is typed over the job's own in Add
    // New... (nothing for the job's own site).
    struct OtherStation {
        QString id, lat, lon;
    };
    // Step 2 as the Help gives it: Propagation > Path Loss Queue..., Add
    // New..., "Set" beside Transmitter AMSL, the site elevation shown plus
    // 150 m typed, OK, then OK to queue. Returns the form's frequency and
    // terrain source as they were offered.
    std::pair<QString, int> QueueFromTheQueueWindow(frmMain& w, const std::optional<OtherStation>& other = std::nullopt)
    {
        w.menuItem(QStringLiteral("mnuPropQueue"))->trigger();
        // The server shows its queue a moment after it answers the command.
        WaitFor([] { return QueueWindow() != nullptr; }, 30000);
        pathloss::frmPropQueue* queue = QueueWindow();
        EXPECT_NE(queue, nullptr) << "Path Loss Queue... showed no queue; asked: " << Asked().join(" | ").toStdString();
        if (!queue)
            return {};
        QAbstractButton* addNew = Captioned(*queue, QStringLiteral("Add New..."));
        EXPECT_NE(addNew, nullptr);
        if (!addNew)
            return {};
        std::pair<QString, int> offered;
        bool queued = false;
        OnModal<pathloss::frmAdd>([&](pathloss::frmAdd& add) {
            offered = {add.tbxFreq->text(), add.cboTRes->currentData().toInt()};
            if (other) {
                add.tbxID->setText(other->id);
                emit add.tbxID->textEdited(other->id);
                EXPECT_TRUE(integration::TypeLatLon(*add.QVXLatLon1, other->lat, other->lon));
                QCoreApplication::processEvents();   // the new site's ground is looked up
            }
            QAbstractButton* set = Captioned(add, QStringLiteral("Set"));
            EXPECT_NE(set, nullptr) << "no \"Set\" beside Transmitter AMSL";
            if (!set)
                return;
            OnModal<pathloss::frmPropHeight>([](pathloss::frmPropHeight& height) {
                bool shown = false;
                const double ground = height.lblSite->text().toDouble(&shown);
                EXPECT_TRUE(shown) << "no site elevation shown: " << height.lblSite->text().toStdString();
                height.tbxAMSL->setText(QString::number(ground + kAboveGround));
                QAbstractButton* ok = Captioned(height, QStringLiteral("OK"));
                ASSERT_NE(ok, nullptr);
                ok->click();
            });
            set->click();
            QAbstractButton* ok = Captioned(add, QStringLiteral("OK"));
            ASSERT_NE(ok, nullptr);
            EXPECT_TRUE(ok->isEnabled()) << "no ground at the site";
            ok->click();
            queued = !add.queuedPath.isEmpty();
        });
        addNew->click();
        EXPECT_TRUE(queued) << Asked().join(" | ").toStdString();
        return offered;
    }

    // Step 3: Propagation > Start Processing, and the grid of that ID once
    // the server has renamed it into the output folder whole.
    QString ProcessTheQueue(frmMain& w, const QString& id)
    {
        w.menuItem(QStringLiteral("mnuPropRun_Stop"))->trigger();
        EXPECT_EQ(w.menuItem(QStringLiteral("mnuPropRun_Stop"))->text(), QStringLiteral("&Halt Processing"));
        const QDir output(FolderTable().PathLossFolder());
        QString grid;
        auto finished = [&] {
            for (const QString& f : output.entryList({QStringLiteral("*.pathloss")}, QDir::Files)) {
                const auto head = pathloss::GetCurrentHeaderInfo(output.filePath(f).toStdString());
                if (head && QString::fromStdString(head->Site.ID.raw()).trimmed() == id)
                    grid = output.filePath(f);
            }
            return !grid.isEmpty();
        };
        EXPECT_TRUE(WaitFor(finished, kServerBoundMs)) << "no grid " << id.toStdString() << ": "
                                                       << output.entryList().join(" ").toStdString();
        // The item reads "Start Processing" again when the queue is done.
        EXPECT_TRUE(WaitFor([&w] { return w.menuItem(QStringLiteral("mnuPropRun_Stop"))->text() ==
                                          QLatin1String("&Start Processing"); },
                            30000));
        return grid;
    }

    // Step 4: Propagation > Propagation Manager..., the grid of that ID, 10 kW,
    // "High (Block Data)", "Build Prop Job".
    QString BuildPropFileFromTheMenu(frmMain& w, const QString& id)
    {
        EXPECT_TRUE(w.menuItem(QStringLiteral("mnuPropCover"))->isEnabled());
        w.menuItem(QStringLiteral("mnuPropCover"))->trigger();
        propmgr::frmPropManager* manager = nullptr;
        for (QWidget* x : QApplication::allWidgets())
            if (auto* m = qobject_cast<propmgr::frmPropManager*>(x); m && m->isVisible())
                manager = m;
        EXPECT_NE(manager, nullptr);
        if (!manager)
            return {};
        const QString file = BuildPropFile(*manager, id);
        manager->close();
        return file;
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

    std::vector<std::pair<const char*, std::optional<QByteArray>>> savedEnv;
    std::unique_ptr<pathloss::Communications> here;
    std::unique_ptr<pathloss::ServerWindows> hereWindows;
    bool hereQuit = false;
    QObject modalLooks;
};


// The coverage road in each mode that has it, whatever mode the program
// started in: started with START=<mode>, the mode button pressed to the
// road's mode, the Help's study from the new job to Start Processing, and the
// menu back on "Start Processing" with "Path Loss Queue..." and "Propagation
// Manager..." to take once the queue is worked, and the status bar naming the
// server.
struct ModeRoad {
    int start;
    int road;
};

void PrintTo(const ModeRoad& c, std::ostream* os)
{
    *os << "started in mode " << c.start << ", the road in mode " << c.road;
}

class CoverageInEveryMode : public FirstCoverageStudy, public ::testing::WithParamInterface<ModeRoad> {};

const char* ModeWord(int mode) { return mode == ModeFM ? "FM" : mode == ModeTV ? "TV" : "AM"; }

TEST_P(CoverageInEveryMode, TheCoverageRoadRunsToItsEnd)
{
    const ModeRoad c = GetParam();
    ServeWithWindowsHere();
    if (std::optional<int> ended = Main({QStringLiteral("START=") + QLatin1String(ModeWord(c.start))})) {
        FAIL() << "start-up ended the program with " << *ended;
    }
    frmMain* w = MainForm();
    ASSERT_NE(w, nullptr);
    w->resize(1280, 760);
    w->show();
    ASSERT_EQ(Globals().gProgramMode, c.start);
    for (int k = 0; k < 3 && Globals().gProgramMode != c.road; ++k) {
        // The bar is made anew for each mode: the button is looked up each time.
        auto* bar = w->findChild<QToolBar*>(QStringLiteral("Toolbar1"));
        auto* button = bar ? qobject_cast<QToolButton*>(bar->widgetForAction(w->pgmModeButton())) : nullptr;
        ASSERT_NE(button, nullptr);
        button->click();
        Settle(300);
    }
    ASSERT_EQ(Globals().gProgramMode, c.road);
    ASSERT_NE(w->menu(QStringLiteral("mnuManagePropagation")), nullptr);
    EXPECT_TRUE(w->menu(QStringLiteral("mnuManagePropagation"))->menuAction()->isVisible()) << "no Propagation menu";
    // A TV job of the same site: channel 250 is an FM channel.
    integration::TypedSite site = kRainierSite;
    if (c.road == ModeTV)
        site.channel = 30;
    frmNewJob* wizard = OpenNewJobWizard(*w);
    ASSERT_NE(wizard, nullptr);
    ASSERT_NO_FATAL_FAILURE(FillTypedJob(*wizard, site));
    BuildWizardJob(*wizard, path(QStringLiteral("jobs/Rainier") + (c.road == ModeTV ? ".tvj" : ".fmj")));
    ASSERT_FALSE(Globals().gJobDBPath.isEmpty());
    QueueFromTheQueueWindow(*w);
    ASSERT_FALSE(HasFailure());
    ASSERT_FALSE(ProcessTheQueue(*w, QStringLiteral("Rainier")).isEmpty());
    EXPECT_TRUE(w->menuItem(QStringLiteral("mnuPropQueue"))->isEnabled());
    EXPECT_TRUE(w->menuItem(QStringLiteral("mnuPropCover"))->isEnabled());
    const auto* server = w->findChild<QLabel*>(QStringLiteral("lblPathLossServer"));
    ASSERT_NE(server, nullptr) << "the status bar does not show the server";
    EXPECT_EQ(server->text(), QStringLiteral("Path-loss server: idle"));
}

INSTANTIATE_TEST_SUITE_P(StartAndRoadModes, CoverageInEveryMode,
                         ::testing::Values(ModeRoad{ModeFM, ModeFM}, ModeRoad{ModeFM, ModeTV},
                                           ModeRoad{ModeTV, ModeTV}, ModeRoad{ModeTV, ModeFM},
                                           ModeRoad{ModeAM, ModeFM}, ModeRoad{ModeAM, ModeTV}),
                         [](const ::testing::TestParamInfo<ModeRoad>& i) {
                             return std::string("Started") + ModeWord(i.param.start) + "Road" + ModeWord(i.param.road);
                         });

}  // namespace

TEST_F(FirstCoverageStudy, FromTheQueueToTheCoverageAndInterferenceKeys)
{
    ServeWithWindowsHere();
    frmMain* w = StartShown();
    ASSERT_NE(w, nullptr);
    // A program started in another mode is first put in FM, the study's
    // channel being an FM one.
    ASSERT_NO_FATAL_FAILURE(PressModeButtonUntil(*w, ModeFM));
    // Step 1: the job typed in the new-job wizard.
    ASSERT_NO_FATAL_FAILURE(BuildTypedJob(*w, kRainierSite));
    ASSERT_TRUE(Asked().isEmpty()) << Asked().join(" | ").toStdString();

    // --- Step 2: Path Loss Queue... starts the server and opens its queue -----
    const auto [freq, terrain] = QueueFromTheQueueWindow(*w);
    ASSERT_FALSE(HasFailure());
    EXPECT_TRUE(modQuellbox::State().startedHere);
    // Add New... showed the job's channel in MHz and the shipped 3" terrain.
    EXPECT_EQ(freq, QStringLiteral("97.9"));
    // The README and the Help give this road and its figures.
    const std::pair<QString, QString> documents[] = {
        {QStringLiteral("README.md"), QStringLiteral("## First coverage study")},
        {QStringLiteral("doc/help/README.md"), QStringLiteral("## A first coverage study")},
    };
    for (const auto& [document, section] : documents)
        integration::ExpectDocumentText(document, section, QStringLiteral("channel 250 \\(([0-9.]+) MHz\\)"), freq,
                                        QStringLiteral("step 1's frequency of channel 250"));
    const QString help = documents[1].first, helpSection = documents[1].second;
    EXPECT_EQ(terrain, 2);
    // The 40 km circle runs past the shipped tile: the form said so as it
    // queued the job, naming the two tiles that do not ship.
    ASSERT_EQ(Asked().size(), 1) << Asked().join(" | ").toStdString();
    for (const char* pattern : {"into `([^`]+)` and `[^`]+`, which do not ship: the form names them",
                                "into `[^`]+` and `([^`]+)`, which do not ship: the form names them"}) {
        const QString tile = integration::DocumentCapture(help, helpSection, QLatin1String(pattern),
                                                          QStringLiteral("step 2's missing tiles"));
        EXPECT_FALSE(tile.isEmpty());
        EXPECT_TRUE(Asked().front().contains(tile)) << Asked().front().toStdString();
    }
    boxes->Clear();

    // --- Step 3: Start Processing: a fresh install's output folder is made and used
    const QString gridA = ProcessTheQueue(*w, QStringLiteral("Rainier"));
    ASSERT_FALSE(gridA.isEmpty());
    const QDir output(FolderTable().PathLossFolder());
    // Grid cells at a few bearings and distances equal a direct Longley-Rice
    // call over the profile the server draws from its terrain.
    {
        const auto stored = pathloss::GetCurrentHeaderInfo(gridA.toStdString());
        ASSERT_TRUE(stored.has_value());
        pathloss::JobContext ctx;
        ctx.head = *stored;
        const FolderTable folders;
        pathloss::PrepareJob(ctx,
                             pathloss::FolderOpener({{2, folders.USGSTerFolders().front().toStdString()}},
                                                    folders.CacheFolder().toStdString(),
                                                    {{2, folders.USGSTerFolders().back().toStdString()}}),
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
        const auto cells = ReadGridCells(gridA, h);
        ASSERT_TRUE(cells.has_value());
        ASSERT_GT(cells->first, 0);
        const int rows = cells->rows, cols = cells->cols;
        // Cells at several bearings and distances, all over the shipped tile.
        const std::pair<double, double> at[] = {{0.2, 0.7}, {0.8, 0.35}, {0.45, 0.1}, {0.3, 0.9}, {0.62, 0.55}};
        for (auto [down, across] : at) {
            const int r = static_cast<int>(rows * down), c = static_cast<int>(cols * across);
            double lat = h.North;
            for (int k = 0; k < r; ++k)
                lat -= bin;
            const double lon = c * bin + h.West;
            const std::int16_t stored = cells->At(r, c);
            ASSERT_NE(stored, 32767) << "row " << r << " column " << c;
            pathloss::ProfileScratch scratch;
            double spacing = 0;
            ASSERT_EQ(pathloss::BuildProfile(ctx, lat, lon, scratch, spacing), pathloss::Profile::Path);
            const std::vector<float>& profile = scratch.heights;
            const itm::Result direct = itm::PointToPoint(profile, static_cast<float>(spacing),
                                                         h.Site.TxHeightAMSL - ctx.siteElevation, h.Site.RxHeightAGL,
                                                         env, rel, conf);
            EXPECT_NEAR(stored / 100.0, direct.loss_db, 0.0051) << "row " << r << " column " << c;
        }
        EXPECT_NEAR(ctx.siteElevation + kAboveGround, h.Site.TxHeightAMSL, 0.5);
    }


    // The grid ran off the shipped tile: the program says once which tiles
    // the server missed (its next look at the queue shows it).
    EXPECT_TRUE(WaitFor([this] { return !Asked().isEmpty(); }, 15000));
    ASSERT_EQ(Asked().size(), 1) << Asked().join(" | ").toStdString();
    EXPECT_TRUE(Asked().front().contains("N46W121")) << Asked().front().toStdString();
    EXPECT_TRUE(Asked().front().contains("N46W123")) << Asked().front().toStdString();
    boxes->Clear();

    // --- Step 4: Propagation Manager...: the station's propagation file ---------
    const QString propA = BuildPropFileFromTheMenu(*w, QStringLiteral("Rainier"));
    ASSERT_FALSE(propA.isEmpty());

    // --- Coverage: the station's coverage on the map with its key and people ----
    w->menuItem(QStringLiteral("mnuToolsCoverageManager"))->trigger();
    // The coverage windows are plain widgets: found by their names.
    auto* coverage = static_cast<frmCoverage*>(w->findChild<QWidget*>(QStringLiteral("frmCoverage")));
    ASSERT_NE(coverage, nullptr);
    // "Add Station" on the Coverage page, the file chosen in its dialog;
    // nothing else is pressed: the map draws it.
    coverage->TabStrip1->setCurrentIndex(0);
    dialogs->Queue(QStringList{propA});
    coverage->cmdAddStation[frmCoverage::kCoverage]->click();
    Settle(1500);
    ASSERT_TRUE(Asked().isEmpty()) << Asked().join(" | ").toStdString();
    auto* key = static_cast<frmKeyCoverage*>(w->findChild<QWidget*>(QStringLiteral("frmKeyCoverage")));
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
    ASSERT_FALSE(frmKeyCoverage::RowTexts(k).isEmpty());
    ASSERT_FALSE(frmKeyCoverage::PopTexts(k).isEmpty());
    // The key's row that counts the most people, as the key shows it.
    const QStringList rows = frmKeyCoverage::RowTexts(k), people = frmKeyCoverage::PopTexts(k);
    ASSERT_EQ(rows.size(), people.size());
    qsizetype most = 0;
    for (qsizetype i = 1; i < people.size(); ++i)
        if (QString(people[i]).remove(QLatin1Char(',')).toLongLong() > QString(people[most]).remove(QLatin1Char(',')).toLongLong())
            most = i;
    integration::ExpectDocumentText(help, helpSection, QStringLiteral("the most people, ([0-9,]+), in its row"),
                                    people[most], QStringLiteral("step 5's most people in a row of the Coverage Key"));
    integration::ExpectDocumentText(help, helpSection, QStringLiteral("the most people, [0-9,]+, in its row \"([^\"]+)\""),
                                    rows[most], QStringLiteral("step 5's row of the Coverage Key with the most people"));

    // --- Step 6: a second station on the same channel, steps 2 to 4 again -------
    // What the Help has typed over the job's site in Add New...
    const auto typed = [&](const char* pattern) {
        return integration::DocumentCapture(help, helpSection, QLatin1String(pattern),
                                            QStringLiteral("step 6's second station"));
    };
    const OtherStation second{typed("again, with ID `([^`]+)`"), typed("again, with ID `[^`]+`, Lat `([^`]+)`"),
                              typed("again, with ID `[^`]+`, Lat `[^`]+` and Lon `([^`]+)`")};
    QueueFromTheQueueWindow(*w, second);
    ASSERT_FALSE(HasFailure());
    // The form names the tiles the second circle misses as it queues it.
    ASSERT_EQ(Asked().size(), 1) << Asked().join(" | ").toStdString();
    EXPECT_TRUE(Asked().front().contains("N46W121")) << Asked().front().toStdString();
    boxes->Clear();
    const QString gridB = ProcessTheQueue(*w, second.id);
    ASSERT_FALSE(gridB.isEmpty());
    {
        const auto stored = pathloss::GetCurrentHeaderInfo(gridB.toStdString());
        ASSERT_TRUE(stored.has_value());
        EXPECT_NEAR(stored->Site.Lat, kOtherLat, 1e-4);
        EXPECT_NEAR(stored->Site.Lon, kOtherLon, 1e-4);
    }
    // The second station's grid runs east of the shipped tile (121 W): there
    // the cells hold no value, never a loss over ground that is not there,
    // and the server logged the tile it missed.
    {
        const auto stored = pathloss::GetCurrentHeaderInfo(gridB.toStdString());
        ASSERT_TRUE(stored.has_value());
        const auto& h = *stored;
        const auto cells = ReadGridCells(gridB, h);
        ASSERT_TRUE(cells.has_value());
        const auto cell = [&cells](int r, int c) { return cells->At(r, c); };
        const int middle = cells->rows / 2;
        int beyond = 0, within = 0;
        for (int c = 0; c < cells->cols; ++c) {
            const double lon = c * h.Site.BinSize + h.West;
            if (lon > -121.0 + 3 * h.Site.BinSize) {
                ++beyond;
                EXPECT_EQ(cell(middle, c), 32767) << "column " << c << " at " << lon;
            } else if (lon < -121.1 && lon > kOtherLon + 0.05) {
                ++within;
                EXPECT_NE(cell(middle, c), 32767) << "column " << c << " at " << lon;
            }
        }
        EXPECT_GT(beyond, 5);
        EXPECT_GT(within, 5);
        QFile log(output.filePath(QStringLiteral("PropLog.dat")));
        ASSERT_TRUE(log.open(QIODevice::ReadOnly));
        bool named = false;
        for (const QByteArray& line : log.readAll().split('\n'))
            named = named || (line.contains("Missing_Terrain=") && line.contains("N46W121"));
        EXPECT_TRUE(named);
    }
    EXPECT_TRUE(WaitFor([this] { return !Asked().isEmpty(); }, 15000));
    ASSERT_EQ(Asked().size(), 1) << Asked().join(" | ").toStdString();
    EXPECT_TRUE(Asked().front().contains("N46W121")) << Asked().front().toStdString();
    boxes->Clear();
    const QString propB = BuildPropFileFromTheMenu(*w, second.id);
    ASSERT_FALSE(propB.isEmpty());


    // --- Interference: the carrier and the second station --------------------------
    // The Interference page: "Add Carrier" (the first station's file), then
    // "Add Interferer" (the second's).
    coverage->TabStrip1->setCurrentIndex(2);
    dialogs->Queue(propA);
    coverage->cmdAddStation[frmCoverage::kCarrier]->click();
    dialogs->Queue(QStringList{propB});
    coverage->cmdAddStation[frmCoverage::kInterferer]->click();
    Settle(1500);
    ASSERT_TRUE(Asked().isEmpty()) << Asked().join(" | ").toStdString();
    key = static_cast<frmKeyCoverage*>(w->findChild<QWidget*>(QStringLiteral("frmKeyCoverage")));
    ASSERT_NE(key, nullptr);
    EXPECT_TRUE(key->isVisible());
    EXPECT_TRUE(key->InterferenceShown());
    EXPECT_EQ(key->windowTitle(), QStringLiteral("Interference Key"));
    const auto& ik = modPropagation::IntKey();
    EXPECT_EQ(frmKeyCoverage::IntRowTexts(ik), (QStringList{"20 dB", "12 dB", "12 dB"}));
    EXPECT_EQ(frmKeyCoverage::MinCarrierText(ik), QStringLiteral("40 dB(uV)"));
    integration::ExpectDocumentText(help, helpSection, QStringLiteral("interference \\(([0-9]+ dB) and [0-9]+ dB\\)"),
                                    frmKeyCoverage::IntRowTexts(ik)[0], QStringLiteral("step 6's moderate interference"));
    integration::ExpectDocumentText(help, helpSection, QStringLiteral("interference \\([0-9]+ dB and ([0-9]+ dB)\\)"),
                                    frmKeyCoverage::IntRowTexts(ik)[1], QStringLiteral("step 6's severe interference"));
    integration::ExpectDocumentText(help, helpSection, QStringLiteral("counts ([0-9,]+) people with no interference"),
                                    frmKeyCoverage::IntPopTexts(ik)[0],
                                    QStringLiteral("step 6's people with no interference"));
    // On one channel, 19 km apart: people in more than one class.
    EXPECT_GT(ik.PopIntOK, 0);
    EXPECT_GT(ik.PopIntMod + ik.PopIntSev, 0);
    EXPECT_LE(ik.PopIntOK + ik.PopIntMod + ik.PopIntSev, keyed + 1000000);

    // --- The program ends: the server it started ends with it --------------------
    ASSERT_TRUE(ServerAnswers());
    EXPECT_TRUE(ShutDownProgram());
    EXPECT_TRUE(hereQuit) << "the server outlived the program";
}

// The Help's way to work the queue without the desktop program: a job
// queued through the queue window, the program closed, then `Quellbox01
// --batch` alone, which works the user's own queue into the user's own
// PathLoss folder and ends.
TEST_F(FirstCoverageStudy, TheBatchServerWorksTheQueueTheWindowsFilled)
{
    const QString program = modQuellbox::ServerProgram();
    ASSERT_FALSE(program.isEmpty()) << "the path-loss server is not built";
    integration::DocumentCapture(QStringLiteral("doc/help/README.md"), QStringLiteral("## A first coverage study"),
                                 QStringLiteral("run `(Quellbox01 --batch)`"), QStringLiteral("the batch road"));
    ServeWithWindowsHere();
    frmMain* w = StartShown();
    ASSERT_NE(w, nullptr);
    ASSERT_NO_FATAL_FAILURE(BuildTypedJob(*w, kRainierSite));
    QueueFromTheQueueWindow(*w);
    ASSERT_FALSE(HasFailure());
    EXPECT_TRUE(ShutDownProgram());
    EXPECT_TRUE(hereQuit);
    StopServerHere();
    const QDir output(FolderTable().PathLossFolder());
    EXPECT_TRUE(output.entryList({QStringLiteral("*.pathloss")}, QDir::Files).isEmpty());

    QProcess batch;
    batch.setProgram(program);
    batch.setArguments({QStringLiteral("--batch")});
    batch.setProcessChannelMode(QProcess::MergedChannels);
    batch.start();
    ASSERT_TRUE(batch.waitForStarted(10000));
    ASSERT_TRUE(batch.waitForFinished(kServerBoundMs)) << "the batch server did not end within the bound";
    EXPECT_EQ(batch.exitStatus(), QProcess::NormalExit);
    EXPECT_EQ(batch.exitCode(), 0) << batch.readAll().toStdString();
    QString grid;
    for (const QString& f : output.entryList({QStringLiteral("*.pathloss")}, QDir::Files)) {
        const auto head = pathloss::GetCurrentHeaderInfo(output.filePath(f).toStdString());
        if (head && QString::fromStdString(head->Site.ID.raw()).trimmed() == QLatin1String("Rainier"))
            grid = output.filePath(f);
    }
    EXPECT_FALSE(grid.isEmpty()) << output.entryList().join(" ").toStdString();
    EXPECT_TRUE(QDir(modQuellbox::QueueFolder()).entryList({QStringLiteral("*.queued")}, QDir::Files).isEmpty());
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
    ASSERT_NE(StartProgram(), nullptr);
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

// A server killed in the middle of a job: the program sees it go within a
// few of its 5 s looks, says so, gives back the queue and the manager, and
// does what the user chooses: No gives the job back to the queue, Yes starts
// a server again that takes the job up.
// Answers the question about a server that ended with `answer`, whatever other
// boxes come before it (the site's missing-terrain notice is shown when the
// server logs it, which may be just before or after the kill); every box is
// still recorded by the scripted service.
class ServerEndedAnswer final : public MsgBoxService {
public:
    explicit ServerEndedAnswer(std::shared_ptr<ScriptedMsgBoxService> boxes) : boxes_(std::move(boxes)) {}
    int Show(const QString& text, int buttons, const QString& title) override
    {
        const int scripted = boxes_->Show(text, buttons, title);
        return text.startsWith(QLatin1String(kServerEnded)) ? answer : scripted;
    }
    static constexpr const char* kServerEnded = "The path-loss server Quellbox01 ended while it was processing the job ";
    int answer = vbNo;

private:
    std::shared_ptr<ScriptedMsgBoxService> boxes_;
};

TEST_F(FirstCoverageStudy, AServerKilledWhileItComputesIsNoticed)
{
    ASSERT_FALSE(modQuellbox::ServerProgram().isEmpty()) << "the path-loss server is not built";
    frmMain* w = StartShown();
    ASSERT_NE(w, nullptr);
    ASSERT_NO_FATAL_FAILURE(BuildTypedJob(*w, kRainierSite));
    w->menuItem(QStringLiteral("mnuPropQueue"))->trigger();
    ASSERT_TRUE(modQuellbox::State().mQuellboxAvailable) << Asked().join(" | ").toStdString();
    AddNewJob();
    const QDir queue(modQuellbox::QueueFolder());
    auto claims = [&queue] { return queue.entryList({QStringLiteral("*.running~*")}, QDir::Files); };
    auto runStop = [w] { return w->menuItem(QStringLiteral("mnuPropRun_Stop"))->text(); };
    auto menusBack = [w, &runStop] {
        return runStop() == QLatin1String("&Start Processing") && w->menuItem(QStringLiteral("mnuPropCover"))->isEnabled() &&
               w->menuItem(QStringLiteral("mnuPropQueue"))->isEnabled();
    };
    struct Case {
        int answer;
        const char* what;
    } cases[] = {{vbNo, "given back"}, {vbYes, "started again"}};
    const auto answers = std::make_shared<ServerEndedAnswer>(boxes);
    SetMsgBoxService(answers);
    // The question about the server's end, once it has been asked.
    auto ended = [this]() -> std::optional<QString> {
        for (const QString& a : Asked())
            if (a.startsWith(QLatin1String(ServerEndedAnswer::kServerEnded)))
                return a;
        return std::nullopt;
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        boxes->Clear();
        answers->answer = c.answer;
        w->menuItem(QStringLiteral("mnuPropRun_Stop"))->trigger();
        ASSERT_TRUE(Asked().isEmpty()) << Asked().join(" | ").toStdString();
        ASSERT_EQ(runStop(), QStringLiteral("&Halt Processing"));
        // The server has claimed the job: it computes.
        ASSERT_TRUE(WaitFor([&] { return !claims().isEmpty(); }, 60000)) << queue.entryList().join(" ").toStdString();
        const long pid = modQuellbox::State().serverPid;
        ASSERT_GT(pid, 0);
        ASSERT_TRUE(claims().front().endsWith(QStringLiteral("~%1").arg(pid))) << claims().front().toStdString();
        ASSERT_EQ(::kill(static_cast<pid_t>(pid), SIGKILL), 0);
        ASSERT_TRUE(WaitFor([&] { return ended().has_value(); }, 20000))
            << "the server's end was not noticed; asked: " << Asked().join(" | ").toStdString();
        EXPECT_TRUE(ended()->contains("% done")) << ended()->toStdString();
        if (c.answer == vbNo) {
            EXPECT_TRUE(menusBack());
            // Back at its place in the queue, for the next Start Processing.
            EXPECT_TRUE(claims().isEmpty()) << claims().join(" ").toStdString();
            EXPECT_EQ(queue.entryList({QStringLiteral("*.queued")}, QDir::Files).size(), 1)
                << queue.entryList().join(" ").toStdString();
            EXPECT_FALSE(modQuellbox::State().startedHere);
        } else {
            // A new server, started by the program, goes on with the job.
            EXPECT_TRUE(modQuellbox::State().mQuellboxAvailable);
            EXPECT_TRUE(modQuellbox::State().startedHere);
            EXPECT_NE(modQuellbox::State().serverPid, pid);
            EXPECT_EQ(runStop(), QStringLiteral("&Halt Processing"));
            const long again = modQuellbox::State().serverPid;
            EXPECT_TRUE(WaitFor(
                [&] {
                    // Taken over by the new server, or already done by it.
                    const QStringList held = claims();
                    if (held.isEmpty())
                        return queue.entryList({QStringLiteral("*.queued")}, QDir::Files).isEmpty();
                    return held.front().endsWith(QStringLiteral("~%1").arg(again));
                },
                60000))
                << queue.entryList().join(" ").toStdString();
        }
    }
}
