// The pictures of the user's Help (doc/help/*.png), made by walking the scenes
// the Help describes through the program's own windows, on a private X server
// whose window manager draws the title bars, and grabbing the screen.
//
// They are made as a user sees the program: the user's folders are those of
// $HOME (the caller gives a home that reads like a user's, see
// scripts/help-pictures), the windows carry the program's icon, and the
// screen is a laptop's 1280 x 800. Beside the pictures goes a manifest,
// pictures.manifest, of what each shows: the screen's size, the icon, every
// window's title with the icon it carries, and the paths the scenes gave the
// windows; scripts/help-pictures-check reads it.
//
//   help_pictures OUTPUT_FOLDER [--gtest_filter=HelpPictures.<scene>]
//
// A scene that fails leaves its old pictures in place and lists them in the
// manifest as not remade; the scenes a filter leaves out keep their lines.
#include "WindowManagerSession.h"

#include "app/allocation/modPanelState.h"
#include "app/autoscan/windows/frmAutoScan.h"
#include "app/contours/manager/ModalDialog.h"
#include "app/contours/manager/frmContour.h"
#include "app/contours/manager/frmContourAsk.h"
#include "app/contours/manager/frmContourJCDetails.h"
#include "app/core/AppFolders.h"
#include "app/core/modErrorTrap.h"
#include "app/core/modGlobals.h"
#include "app/core/modMainWindow.h"
#include "app/core/modStartup.h"
#include "app/coverage/modQuellbox.h"
#include "app/coverage/stations/modCoverageStations.h"
#include "app/coverage/windows/frmKeyCoverage.h"
#include "app/coverage/windows/stations/frmCoverage.h"
#include "app/database/windows/frmDispData.h"
#include "app/database/windows/frmNewJob.h"
#include "app/database/windows/frmSrchBasic.h"
#include "app/jobs/JobHooks.h"
#include "app/jobview/windows/frmDispJobControl.h"
#include "app/map/windows/frmDispJobMap.h"
#include "app/map/modMapState.h"
#include "app/shell/Registrations.h"
#include "app/shell/frmMain.h"
#include "app/terrain/modPropagation.h"
#include "app/terrain/windows/frmHAAT.h"
#include "app/terrain/windows/frmPickRadials.h"
#include "components/propmanager/windows/frmPropManager.h"
#include "platform/tools/FolderTable.h"
#include "platform/tools/NumericLocale.h"
#include "platform/tools/ProgramIcon.h"
#include "platform/tools/SettingsStore.h"
#include "platform/ui/MsgBox.h"
#include "platform/ui/windows/QtMsgBoxService.h"
#include "server/pathloss/BatchServer.h"
#include "server/pathloss/PathLossJob.h"
#include "server/pathloss/windows/frmAdd.h"
#include "tests/app/shell/ProgramTestState.h"
#include "tests/integration/ProgramFixture.h"

#include <QAction>
#include <QApplication>
#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QFileInfo>
#include <QLineEdit>
#include <QListWidget>
#include <QMdiArea>
#include <QMdiSubWindow>
#include <QMessageBox>
#include <QPointer>
#include <QPushButton>
#include <QRadioButton>
#include <QScreen>
#include <QTabWidget>
#include <QTextStream>
#include <QThread>
#include <QTimer>

#include <gtest/gtest.h>

#include <cstdlib>
#include <cstring>
#include <map>
#include <memory>
#include <set>
#include <vector>

namespace {

// Every picture the Help shows, in the order of its pages.
const char* const kPictures[] = {"first-job-3-open.png",          "first-job-4-missing-terrain.png",
                                 "first-job-5-autoscan.png",      "first-job-6-terrain.png",
                                 "first-coverage-1-coverage.png", "first-coverage-2-interference.png"};
constexpr const char* kManifest = "pictures.manifest";

// What one picture shows, as the manifest says it.
struct Shot {
    QString file;
    QSize screen;
    QStringList titles;   // "<icon>\t<title>"
    QStringList paths;
};

QString gOutput;
std::vector<Shot> gShots;
std::set<QString> gAttempted;

// The icon a window carries: "orbalyx" when it is the program's own, as the
// title bar shows it.
QString IconName(const QWidget& w)
{
    static const QImage own = ProgramIcon().pixmap(QSize(32, 32)).toImage();
    const QIcon icon = w.windowIcon();
    if (icon.isNull())
        return QStringLiteral("none");
    return icon.pixmap(QSize(32, 32)).toImage() == own ? QStringLiteral("orbalyx") : QStringLiteral("other");
}

// Where a window stands on the screen, its frame included: a top-level
// window's frame, or the frame of the MDI child holding it.
QRect FrameOnScreen(const QWidget& w)
{
    for (const QWidget* p = &w; p; p = p->parentWidget()) {
        if (qobject_cast<const QMdiSubWindow*>(p))
            return QRect(p->mapToGlobal(QPoint(0, 0)), p->size());
        if (p->isWindow())
            return p->frameGeometry();
    }
    return QRect();
}

// The screen as it stands, window frames and all, into the output folder: the
// whole screen, or only the part that holds `subjects` (the windows the
// Help's step speaks of, so that their text can be read at the Help's size);
// the titles of the windows shown there, top-level and MDI children, with
// their icons. False (and a failure) when a window is never placed or the
// file is not written.
bool TakePicture(const QString& file, const QStringList& paths, const std::vector<const QWidget*>& subjects = {})
{
    std::vector<const QWidget*> shown;
    for (QWidget* t : QApplication::topLevelWidgets())
        // The panel, the station table and the like are tool windows the window manager frames too.
        if (t->isVisible() && !t->isMinimized() &&
            (t->windowType() == Qt::Window || t->windowType() == Qt::Dialog || t->windowType() == Qt::Tool))
            shown.push_back(t);
    for (const QWidget* t : shown)
        if (!WaitPlaced(t)) {
            ADD_FAILURE() << file.toStdString() << ": the window \"" << t->windowTitle().toStdString()
                          << "\" was never placed";
            return false;
        }
    // The last paints of what the placing moved.
    QElapsedTimer settle;
    settle.start();
    while (settle.elapsed() < 1200)
        QCoreApplication::processEvents(QEventLoop::AllEvents, 50);
    const QRect whole = QGuiApplication::primaryScreen()->geometry();
    QRect part;
    for (const QWidget* subject : subjects)
        part = part.united(FrameOnScreen(*subject));
    part = subjects.empty() ? whole : part.adjusted(-6, -6, 6, 6).intersected(whole);
    Shot shot{file, QGuiApplication::primaryScreen()->size(), {}, paths};
    for (const QWidget* t : shown) {
        if (t->frameGeometry().intersects(part))
            shot.titles << IconName(*t) + QLatin1Char('\t') + t->windowTitle();
        if (auto* main = qobject_cast<const frmMain*>(t))
            for (const QMdiSubWindow* sub : main->mdiArea()->subWindowList())
                if (sub->isVisible() && !sub->isMinimized() && FrameOnScreen(*sub).intersects(part))
                    shot.titles << IconName(*sub) + QLatin1Char('\t') + sub->windowTitle();
    }
    // In a fixed order, so that a picture made again reads the same in the manifest.
    shot.titles.sort();
    const QPixmap screen = QGuiApplication::primaryScreen()->grabWindow(0).copy(part.translated(-whole.topLeft()));
    if (screen.isNull() || !screen.save(QDir(gOutput).filePath(file), "PNG", 0)) {
        ADD_FAILURE() << file.toStdString() << ": the screen could not be grabbed or saved";
        return false;
    }
    gShots.push_back(shot);
    return true;
}

// A top-level window moved as the user drags it by its title bar, its frame's
// corner to `corner`; said on the output, since the program did not put it there.
void MoveAsTheUserDoes(QWidget& w, QPoint corner, const char* why)
{
    const QRect before = w.frameGeometry();
    w.move(corner);
    WaitPlaced(&w);
    std::printf("help_pictures: moved \"%s\" from %d,%d (%dx%d) to %d,%d: %s\n", qPrintable(w.windowTitle()),
                before.x(), before.y(), before.width(), before.height(), corner.x(), corner.y(), why);
}

// Message boxes shown as the program shows them; the one whose text holds
// `clause` is photographed once it is up and framed, then every box is
// answered with its default button.
class PhotographingUser final : public MsgBoxService {
public:
    PhotographingUser(QString clause, QString file) : clause_(std::move(clause)), file_(std::move(file)) {}
    int Show(const QString& text, int buttons, const QString& title) override
    {
        asked_ << text;
        const bool wanted = text.contains(clause_) && !taken_;
        QPointer<QTimer> reader = new QTimer(qApp);
        QObject::connect(reader, &QTimer::timeout, reader, [this, reader, text, wanted] {
            auto* box = qobject_cast<QMessageBox*>(QApplication::activeModalWidget());
            if (!box || box->text() != text || !box->isVisible() || !FramedNow(box))
                return;
            reader->stop();
            if (wanted)
                taken_ = TakePicture(file_, paths_, {box});
            QAbstractButton* b = box->defaultButton();
            if (!b)
                b = box->button(QMessageBox::Ok);
            if (b)
                b->click();
            else
                box->reject();
        });
        reader->start(100);
        const int given = QtMsgBoxService().Show(text, buttons, title);
        delete reader.data();
        return given;
    }
    void SetPaths(QStringList paths) { paths_ = std::move(paths); }
    bool taken() const { return taken_; }
    const QStringList& asked() const { return asked_; }

private:
    QString clause_;
    QString file_;
    QStringList paths_;
    QStringList asked_;
    bool taken_ = false;
};

// The coverage study's sites: below Mount Rainier on the shipped tile, and a
// second station 19 km to the north-east on the same channel.
constexpr int kRainierChannel = 250;   // 97.9 MHz
constexpr double kOtherLat = 46.66, kOtherLon = -121.34;
constexpr double kAboveGround = 150.0;   // m, both antennas
constexpr int kServerBoundMs = 900000;

class HelpPictures : public integration::ProgramFixture {
protected:
    // A fresh user of this home: its settings and data folders emptied, the
    // program's own folders (no test overrides) in use.
    void SetUp() override
    {
        const QString home = QDir::homePath();
        for (const char* d : {".config/orbalyx", ".local/share/orbalyx"})
            QDir(QDir(home).filePath(QString::fromLatin1(d))).removeRecursively();
        ASSERT_NO_FATAL_FAILURE(UseFreshUser({}));
        AppFolders::ResetOverrides();
        SetSettingsStoreForTesting(nullptr);
        store.reset();
        // Read again with the user's own folders.
        modErrorTrap::ResetForTests();
        modErrorTrap::SetEndProgramHook([](int) {});
        ResetGlobals();
        ResetStartupForTesting();
        FolderTable().SetFolder(QStringLiteral("PathLossFolder"), QString());
        modQuellbox::ResetLink();
        modQuellbox::ResetState();
        RegisterEverything();
    }
    void TearDown() override
    {
        if (modQuellbox::State().startedHere)
            modQuellbox::ReleaseQuellbox();
        CloseProgram();
        modCoverageStations::ReleaseCoverage();
        modPanelState::ResetPanelState();
        ResetMapState();
        modPropagation::Key() = {};
        modPropagation::IntKey() = {};
        RestoreServices();
        modQuellbox::ResetState();
        programtest::ClearQuitRequest();
    }

    static void Attempt(std::initializer_list<const char*> files)
    {
        for (const char* f : files)
            gAttempted.insert(QString::fromLatin1(f));
    }
    static QString JobsFolder()
    {
        const QString jobs = QDir(Globals().gUserFolder).filePath(QStringLiteral("Jobs"));
        QDir().mkpath(jobs);
        return jobs;
    }
    static QString JobFile(const QString& name) { return QDir(JobsFolder()).filePath(name + QStringLiteral(".fmj")); }

    // The panel's Analysis tab in front, and the row `caption` of its first list ticked.
    static void TickAnalysis(const QString& caption)
    {
        frmDispJobControl* panel = frmDispJobControl::Instance();
        ASSERT_NE(panel, nullptr);
        for (int i = 0; i < panel->TabStrip1->count(); ++i)
            if (panel->TabStrip1->tabText(i).remove(QLatin1Char('&')) == QLatin1String("Analysis"))
                panel->TabStrip1->setCurrentIndex(i);
        QListWidget* analysis = panel->list(modPanelState::PanelList::LbAnalysisA);
        ASSERT_NE(analysis, nullptr);
        const auto rows = analysis->findItems(caption, Qt::MatchExactly);
        ASSERT_EQ(rows.size(), 1) << caption.toStdString();
        rows.front()->setCheckState(Qt::Checked);
        Settle();
    }

    // New Job, the site typed, built into the user's Jobs folder.
    void BuildJob(frmMain& w, const integration::TypedSite& site)
    {
        frmNewJob* wizard = OpenNewJobWizard(w);
        ASSERT_NE(wizard, nullptr);
        ASSERT_NO_FATAL_FAILURE(FillTypedJob(*wizard, site));
        BuildWizardJob(*wizard, JobFile(site.name));
        ASSERT_FALSE(Globals().gJobDBPath.isEmpty());
    }

    // Manage > Contours... > "Proposed", the site's elevation copied from the
    // terrain and the class reference height, OK through the dialogs.
    frmContour* Propose(frmMain& w)
    {
        AnswerSiteElevation([](frmHAAT& d) {
            d.cmdDigital->click();
            d.cmdRef->click();
        });
        contourmgr::ModalDriverForTesting() = [](QDialog& d) {
            if (auto* jc = qobject_cast<frmContourJCDetails*>(&d))
                jc->cmdOK->click();
            else if (auto* ask = qobject_cast<frmContourAsk*>(&d))
                ask->cmdOK->click();
            else
                d.reject();
        };
        w.menuItem(QStringLiteral("mnuToolsContourManager"))->trigger();
        frmContour* manager = frmContour::Instance();
        if (manager) {
            manager->cmdAddCenter->click();
            Settle();
        }
        return manager;
    }

    // The server's "Add New..." for the request the program wrote: the antenna
    // set above the site's ground, OK.
    void AddNewJob()
    {
        pathloss::BatchOptions o;
        o.queue = (FolderTable::UserFolder() + QStringLiteral("/Tsv_Queue")).toStdString();
        o.output = FolderTable().PathLossFolder().toStdString();
        const FolderTable folders;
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
        add.runHeightDialog = [&add] {
            add.site.AntAMSL = static_cast<float>(add.site.SiteElevation + kAboveGround);
            add.StationHeightClosed();
        };
        add.cmdStationHt->click();
        ASSERT_TRUE(add.cmdOK->isEnabled()) << "no ground at the site";
        add.cmdOK->click();
        ASSERT_FALSE(add.queuedPath.isEmpty()) << Asked().join(" | ").toStdString();
    }

    // The propagation manager's "Build Prop Job" for a grid: 10 kW, the
    // people counted from the census blocks, saved in the Jobs folder.
    QString BuildPropFile(propmgr::frmPropManager& manager, const QString& id)
    {
        manager.Init();
        int index = -1;
        for (std::size_t i = 0; i < manager.Files().size(); ++i)
            if (manager.Files()[i].id.trimmed() == id)
                index = static_cast<int>(i);
        if (index < 0) {
            ADD_FAILURE() << "no grid " << id.toStdString();
            return {};
        }
        manager.SelectFile(index);
        manager.tbxMaxERP->setText(QStringLiteral("10"));
        manager.OpPopRes[1]->setChecked(true);
        const QString file = QDir(JobsFolder()).filePath(id + QStringLiteral(".qvprop"));
        dialogs->Queue(file);
        EXPECT_TRUE(manager.cmdBitMap_Click()) << Asked().join(" | ").toStdString();
        return QFileInfo::exists(file) ? file : QString();
    }
};

// Steps 2 to 5 of the first FM job: KNTK found and built, its separation
// rings, the missing terrain under "Proposed", AutoScan.
TEST_F(HelpPictures, FirstJob)
{
    Attempt({"first-job-3-open.png", "first-job-4-missing-terrain.png", "first-job-5-autoscan.png"});
    frmMain* w = StartShown();
    ASSERT_NE(w, nullptr);
    w->menuItem(QStringLiteral("mnuFindSimple"))->trigger();
    QPointer<frmSrchBasic> search = frmSrchBasic::Loaded();
    ASSERT_NE(search, nullptr);
    search->CallSign->setText(QStringLiteral("KNTK"));
    search->cmdButton[2]->click();
    QPointer<frmDispData> results = frmDispData::Loaded(frmDispData::Service::FM);
    ASSERT_NE(results, nullptr);
    ASSERT_EQ(results->NumRecs, 1);
    frmNewJob* wizard = BuildThisJobFrom(*w, *results, 0, QStringLiteral("frmDispData"));
    ASSERT_NE(wizard, nullptr);
    for (int page = 0; page < 3; ++page)
        wizard->btnNext->click();
    const QString job = JobFile(QStringLiteral("KNTK"));
    BuildWizardJob(*wizard, job);
    ASSERT_TRUE(QFileInfo::exists(job));
    // The user puts the search windows away to look at the job.
    for (QWidget* searching : {static_cast<QWidget*>(results.data()), static_cast<QWidget*>(search.data())})
        if (searching)
            searching->close();
    ASSERT_NO_FATAL_FAILURE(TickAnalysis(QStringLiteral("73.207 Min Sep")));
    ASSERT_TRUE(TakePicture(QStringLiteral("first-job-3-open.png"), {job}));

    // No tile lies under KNTK's radials: the notice, up in front of the manager.
    auto photographer = std::make_shared<PhotographingUser>(QStringLiteral("is missing"),
                                                            QStringLiteral("first-job-4-missing-terrain.png"));
    const QString userTiles = QDir(Globals().gUserFolder).filePath(QStringLiteral("terrain"));
    photographer->SetPaths({job, userTiles});
    SetMsgBoxService(photographer);
    frmContour* manager = Propose(*w);
    SetMsgBoxService(boxes);
    ASSERT_NE(manager, nullptr);
    EXPECT_TRUE(photographer->taken()) << photographer->asked().join(" | ").toStdString();
    manager->close();
    Settle();

    w->RunItem(QStringLiteral("AutoScan"));
    auto* scan = w->findChild<frmAutoScan*>();
    ASSERT_NE(scan, nullptr);
    ASSERT_TRUE(WaitFor([scan] { return !scan->scanning(); }, 120000));
    ASSERT_TRUE(TakePicture(QStringLiteral("first-job-5-autoscan.png"), {job}, {scan}));
}

// Step 7: Littleton's contours over the shipped White Mountains tile.
TEST_F(HelpPictures, ContourOverTheShippedTerrain)
{
    Attempt({"first-job-6-terrain.png"});
    frmMain* w = StartShown();
    ASSERT_NE(w, nullptr);
    ASSERT_NO_FATAL_FAILURE(BuildJob(*w, {QStringLiteral("Littleton"), QStringLiteral("N44:18:22.0"),
                                          QStringLiteral("W071:46:12.0"), 250}));
    frmContour* manager = Propose(*w);
    ASSERT_NE(manager, nullptr);
    ASSERT_TRUE(Asked().isEmpty()) << Asked().join(" | ").toStdString();
    manager->close();
    ASSERT_NO_FATAL_FAILURE(TickAnalysis(QStringLiteral("Signal Contours")));
    ASSERT_NE(frmDispJobMap::Instance(), nullptr);
    ASSERT_TRUE(TakePicture(QStringLiteral("first-job-6-terrain.png"), {JobFile(QStringLiteral("Littleton"))},
                            {frmDispJobMap::Instance()}));
}

// Coverage studies: the queue worked by the server the program starts, the
// propagation files, the coverage and the interference with their keys.
TEST_F(HelpPictures, CoverageAndInterference)
{
    Attempt({"first-coverage-1-coverage.png", "first-coverage-2-interference.png"});
    ASSERT_FALSE(modQuellbox::ServerProgram().isEmpty()) << "the path-loss server is not built";
    frmMain* w = StartShown();
    ASSERT_NE(w, nullptr);
    ASSERT_NO_FATAL_FAILURE(BuildJob(*w, {QStringLiteral("Rainier"), QStringLiteral("N46:33:00"),
                                          QStringLiteral("W121:31:12"), kRainierChannel}));
    const QString job = JobFile(QStringLiteral("Rainier"));
    w->menuItem(QStringLiteral("mnuPropQueue"))->trigger();
    ASSERT_TRUE(modQuellbox::State().mQuellboxAvailable) << Asked().join(" | ").toStdString();
    ASSERT_NO_FATAL_FAILURE(AddNewJob());
    modQuellbox::MapCentreRequest other;
    other.jobName = QStringLiteral("Second");
    other.lat = kOtherLat;
    other.lon = kOtherLon;
    other.programMode = ModeFM;
    other.channel = kRainierChannel;
    other.terrainCode = modPropagation::DefaultTerrainCode();
    modQuellbox::WriteMapCentreRequest(SettingsStore::instance(), Globals().AppTitle, other);
    ASSERT_NO_FATAL_FAILURE(AddNewJob());
    w->menuItem(QStringLiteral("mnuPropRun_Stop"))->trigger();
    const QDir output(FolderTable().PathLossFolder());
    auto finished = [&] {
        int found = 0;
        for (const QString& f : output.entryList({QStringLiteral("*.pathloss")}, QDir::Files)) {
            const auto head = pathloss::GetCurrentHeaderInfo(output.filePath(f).toStdString());
            const QString id = head ? QString::fromStdString(head->Site.ID.raw()).trimmed() : QString();
            found += id == QLatin1String("Rainier") || id == QLatin1String("Second");
        }
        return found == 2;
    };
    ASSERT_TRUE(WaitFor(finished, kServerBoundMs)) << "the server did not finish within the bound";
    ASSERT_TRUE(WaitFor([w] { return w->menuItem(QStringLiteral("mnuPropCover"))->isEnabled(); }, 60000));
    // The queue window is put away, as the user does once the grids are done.
    // Closing one may take others with it: each is held by a guard.
    std::vector<QPointer<QWidget>> tops;
    for (QWidget* t : QApplication::topLevelWidgets())
        tops.emplace_back(t);
    for (const QPointer<QWidget>& t : tops)
        if (t && t->isVisible() && t != w && t->windowType() == Qt::Window)
            t->close();

    w->menuItem(QStringLiteral("mnuPropCover"))->trigger();
    propmgr::frmPropManager* props = nullptr;
    for (QWidget* x : QApplication::allWidgets())
        if (auto* m = qobject_cast<propmgr::frmPropManager*>(x))
            props = m;
    ASSERT_NE(props, nullptr);
    const QString propA = BuildPropFile(*props, QStringLiteral("Rainier"));
    const QString propB = BuildPropFile(*props, QStringLiteral("Second"));
    props->close();
    ASSERT_FALSE(propA.isEmpty());
    ASSERT_FALSE(propB.isEmpty());
    // The second grid runs off the shipped tile: that notice comes and is answered first.
    WaitFor([this] { return !Asked().isEmpty(); }, 15000);

    w->menuItem(QStringLiteral("mnuToolsCoverageManager"))->trigger();
    auto* coverage = static_cast<frmCoverage*>(w->findChild<QWidget*>(QStringLiteral("frmCoverage")));
    ASSERT_NE(coverage, nullptr);
    coverage->TabStrip1->setCurrentIndex(0);
    coverage->AddFiles({propA});
    coverage->OptShow[0]->click();   // one station, with its people
    Settle(1500);
    auto* key = static_cast<frmKeyCoverage*>(w->findChild<QWidget*>(QStringLiteral("frmKeyCoverage")));
    ASSERT_NE(key, nullptr);
    ASSERT_TRUE(key->isVisible());
    // The manager opens over the map's middle, where the coverage is drawn:
    // the user takes it down to the screen's lower left corner.
    const QRect screen = QGuiApplication::primaryScreen()->geometry();
    MoveAsTheUserDoes(*coverage->window(), QPoint(0, screen.height() - coverage->window()->frameGeometry().height()),
                      "it covered the coverage on the map");
    ASSERT_NE(frmDispJobMap::Instance(), nullptr);
    ASSERT_TRUE(TakePicture(QStringLiteral("first-coverage-1-coverage.png"), {job, propA}, {frmDispJobMap::Instance(), key}));

    coverage->TabStrip1->setCurrentIndex(2);
    coverage->AddFiles({propA, propB});
    Settle(1500);
    key = static_cast<frmKeyCoverage*>(w->findChild<QWidget*>(QStringLiteral("frmKeyCoverage")));
    ASSERT_NE(key, nullptr);
    ASSERT_TRUE(key->InterferenceShown());
    // The wider key, where the narrower one stood, reaches past the screen's right edge.
    if (const QRect frame = key->window()->frameGeometry(); frame.right() > screen.right())
        MoveAsTheUserDoes(*key->window(), QPoint(screen.right() + 1 - frame.width(), frame.y()),
                          "it reached past the screen's right edge");
    ASSERT_TRUE(TakePicture(QStringLiteral("first-coverage-2-interference.png"), {job, propA, propB},
                            {frmDispJobMap::Instance(), key}));
}

// The manifest's lines of each picture, "<kind>\t<picture>\t..." (the comment
// lines at the top are not kept).
std::map<QString, QStringList> ReadManifest(const QString& file)
{
    std::map<QString, QStringList> lines;
    QFile f(file);
    if (!f.open(QIODevice::ReadOnly | QIODevice::Text))
        return lines;
    for (const QString& line : QString::fromUtf8(f.readAll()).split(QLatin1Char('\n'))) {
        const QStringList fields = line.split(QLatin1Char('\t'));
        if (!line.startsWith(QLatin1Char('#')) && fields.size() >= 2)
            lines[fields[1]] << line;
    }
    return lines;
}

bool WriteManifest()
{
    const QString file = QDir(gOutput).filePath(QString::fromLatin1(kManifest));
    std::map<QString, QStringList> lines = ReadManifest(file);
    for (const QString& attempted : gAttempted)
        lines[attempted] = {QStringLiteral("notremade\t") + attempted +
                            QStringLiteral("\tits scene failed; the picture is an older one")};
    for (const Shot& s : gShots) {
        QStringList& l = lines[s.file];
        l = {QStringLiteral("picture\t%1\tscreen=%2x%3\ticon=orbalyx (share/orbalyx/icons/orbalyx-48.png, "
                            "orbalyx-128.png)")
                 .arg(s.file)
                 .arg(s.screen.width())
                 .arg(s.screen.height())};
        for (const QString& t : s.titles)
            l << QStringLiteral("title\t") + s.file + QLatin1Char('\t') + t;
        for (const QString& p : s.paths)
            l << QStringLiteral("path\t") + s.file + QLatin1Char('\t') + p;
    }
    QFile out(file);
    if (!out.open(QIODevice::WriteOnly | QIODevice::Truncate | QIODevice::Text))
        return false;
    QTextStream ts(&out);
    ts << "# The Help's pictures: what each shows, as scripts/help-pictures made it.\n"
          "# picture<TAB>file<TAB>screen=WxH<TAB>icon=...\n"
          "# title<TAB>file<TAB>icon the window carries<TAB>the window's title\n"
          "# path<TAB>file<TAB>a path the scene gave the windows\n"
          "# notremade<TAB>file<TAB>why\n";
    for (const char* name : kPictures)
        for (const QString& line : lines[QString::fromLatin1(name)])
            ts << line << '\n';
    return ts.status() == QTextStream::Ok;
}

// The window manager is taken to run once it frames a window of ours.
std::string ProbeFrames()
{
    QWidget probe;
    probe.setGeometry(100, 100, 120, 80);
    probe.show();
    QElapsedTimer t;
    t.start();
    while (t.elapsed() < 30000) {
        QApplication::processEvents(QEventLoop::AllEvents, 20);
        if (FramedNow(&probe))
            return {};
        QThread::msleep(10);
    }
    return "openbox did not frame a window within 30 s";
}

}  // namespace

int main(int argc, char** argv)
{
    ::testing::InitGoogleTest(&argc, argv);
    if (argc != 2) {
        std::fprintf(stderr, "usage: help_pictures OUTPUT_FOLDER [--gtest_filter=HelpPictures.SCENE]\n");
        return 2;
    }
    gOutput = QString::fromLocal8Bit(argv[1]);
    // The user's folders are the defaults under $HOME, as a user has them.
    for (const char* name : {"XDG_CONFIG_HOME", "XDG_DATA_HOME", "XDG_CACHE_HOME"})
        unsetenv(name);
    setenv("ORBALYX_TEST_SCREEN", "1280x800", 0);
    WindowManagerSession session;
    if (!session.Running()) {
        std::fprintf(stderr, "help_pictures: %s\n", session.WhyNot().c_str());
        return 2;
    }
    setenv("DISPLAY", session.Display().c_str(), 1);
    setenv("QT_QPA_PLATFORM", "xcb", 1);
    QApplication app(argc, argv);
    // As the program's own start sets itself up.
    FixNumericLocale();
    QApplication::setApplicationName(Globals().AppTitle);
    QApplication::setQuitOnLastWindowClosed(false);
    if (!InstallProgramIcon()) {
        std::fprintf(stderr, "help_pictures: the program's icon cannot be read\n");
        return 2;
    }
    if (const std::string why = ProbeFrames(); !why.empty()) {
        std::fprintf(stderr, "help_pictures: %s\n", why.c_str());
        return 2;
    }
    SetWhyNoWindowManager({});
    const int failed = RUN_ALL_TESTS();
    if (!WriteManifest()) {
        std::fprintf(stderr, "help_pictures: the manifest cannot be written in %s\n", argv[1]);
        return 2;
    }
    return failed;
}
