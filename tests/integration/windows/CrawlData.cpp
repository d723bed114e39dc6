// The records of the crawl's jobs the program itself makes: polygons through
// the polygon groups' own procedures, contours through the station table's
// command and the contour engines, propagation results through the path-loss
// server's Add New and queue loop and the propagation manager, the questions
// they ask answered as a user answers them.
#include "CrawlData.h"
#include "CrawlSettle.h"

#include "app/am/AMContourGroup.h"
#include "app/am/windows/frmContourAMAsk.h"
#include "app/contours/ContourEngine.h"
#include "app/contours/TVContourEngine.h"
#include "app/contours/tv/frmTVContourAsk.h"
#include "app/core/Polygon.h"
#include "app/core/modGlobals.h"
#include "app/coverage/modQuellbox.h"
#include "app/coverage/stations/modCoverageStations.h"
#include "app/coverage/windows/stations/frmCoverage.h"
#include "app/draw/DrawLayer.h"
#include "app/draw/modPolygonExchange.h"
#include "app/draw/modPolygonGroups.h"
#include "app/jobview/StationTableModel.h"
#include "app/jobview/windows/FrmDispGridOnly.h"
#include "app/map/OverlayData.h"
#include "app/map/modMapState.h"
#include "app/shell/frmMain.h"
#include "app/terrain/modPropagation.h"
#include "components/propmanager/windows/frmPropManager.h"
#include "platform/tools/FolderTable.h"
#include "platform/tools/SettingsStore.h"
#include "platform/ui/Dialogs.h"
#include "server/pathloss/JobRunner.h"
#include "server/pathloss/TerrainFolders.h"
#include "server/pathloss/windows/DialogValues.h"
#include "server/pathloss/windows/frmAdd.h"

#include <QAbstractButton>
#include <QApplication>
#include <QAction>
#include <QCheckBox>
#include <QComboBox>
#include <QDir>
#include <QFileInfo>
#include <QLineEdit>
#include <QTabWidget>
#include <QTableWidget>
#include <QDialog>
#include <QElapsedTimer>
#include <QPointer>
#include <QPushButton>
#include <QThread>
#include <QTimer>

#include <algorithm>
#include <array>
#include <atomic>
#include <filesystem>
#include <optional>
#include <string>
#include <utility>
#include <vector>

namespace crawldata {
namespace {

std::size_t ContoursHeld(int mode)
{
    if (mode == ModeAM)
        return AMContours().gAMContours.size();
    if (mode == ModeTV)
        return TVContourEngine().gTVContours.size();
    return ContourEngine().gContours.size();
}

FrmDispGridOnly* StationTable(frmMain& w)
{
    for (FrmDispGridOnly* g : w.findChildren<FrmDispGridOnly*>())
        if (g->isStationTable() && g->isVisible())
            return g;
    return nullptr;
}

// The question a contour request asks: its levels as they stand, where none
// is ticked the AM list's first level and TV's service contour of a digital
// station (as the crawl's contour editor takes them), then OK.
void AnswerWithOk(QWidget* m)
{
    auto tickWhereNone = [](auto& boxes, std::initializer_list<std::size_t> which) {
        if (std::any_of(boxes.begin(), boxes.end(), [](const QCheckBox* b) { return b && b->isChecked(); }))
            return;
        for (const std::size_t i : which)
            if (boxes[i])
                boxes[i]->setChecked(true);
    };
    if (auto* tv = qobject_cast<frmTVContourAsk*>(m))
        tickWhereNone(tv->TV_Contours, {5});
    else if (auto* am = qobject_cast<frmContourAMAsk*>(m))
        tickWhereNone(am->cbxContourVal, {0});
    for (QPushButton* b : m->findChildren<QPushButton*>())
        if (b->isVisible() && b->isEnabled() && b->text().remove(QLatin1Char('&')) == QLatin1String("OK")) {
            b->click();
            return;
        }
}

// The path-loss server's folders: the shared queue and the output folder as
// it reads them, and for each terrain code the program's own folders (the
// user's, then the shipped one), which the server reads too where the
// user's folder is not moved as the crawl moves it.
pathloss::BatchOptions ServerFolders()
{
    pathloss::BatchOptions o;
    const FolderTable folders;
    o.queue = (FolderTable::UserFolder() + QStringLiteral("/Tsv_Queue")).toStdString();
    o.output = folders.PathLossFolder().toStdString();
    o.cache = folders.CacheFolder().toStdString();
    for (const int code : {1, 2, 3, 9}) {
        const std::vector<std::filesystem::path> f = modPropagation::TerrainFoldersFor(code);
        if (f.empty())
            continue;
        o.terrain[code] = f.front();
        o.shippedTerrain[code] = f.back();
    }
    o.pollSeconds = 0.2;
    return o;
}

// The server's "Add New..." over a station's request, as the station
// table's path-loss command writes it and the server's queue window opens it
// (its flag to open the dialog taken down again, as that window does): the
// 3" terrain the crawl ships, 8 km round the site in 30" bins (a few hundred
// cells), the antenna 150 m over the ground, OK. "" when it queued the job.
QString QueueGrid(const pathloss::BatchOptions& o, const QString& id, double lat, double lon)
{
    modQuellbox::StationRequest r;
    r.callsign = id;
    r.lat = lat;
    r.lon = lon;
    r.freq_MHz = modQuellbox::ServiceChannelToMHz(ModeFM, 229);
    r.radius_km = 8;
    r.terrainCode = 2;
    SettingsStore& store = SettingsStore::instance();
    modQuellbox::WriteStationRequest(store, Globals().AppTitle, r);
    store.SaveSetting(Globals().AppTitle, QStringLiteral("SITE"), QStringLiteral("AutoAdd"), false);
    const pathloss::TerrainOpener open = pathloss::FolderOpener(o.terrain, o.cache, o.shippedTerrain);
    pathloss::ElevationLookup lookup = [open](double at_lat, double at_lon, int& code) -> std::optional<double> {
        if (auto reader = open(code))
            return reader->ValueAt(at_lat, at_lon);
        return std::nullopt;
    };
    std::filesystem::create_directories(o.queue);
    pathloss::frmAdd add(o.queue, o.output, Globals().AppTitle, store, lookup);
    AwaitSettled();
    add.cboBinSize->setCurrentIndex(add.cboBinSize->count() - 1);
    add.runHeightDialog = [&add] {
        add.site.AntAMSL = static_cast<float>(add.site.SiteElevation + 150.0);
        add.StationHeightClosed();
    };
    add.cmdStationHt->click();
    if (!add.cmdOK->isEnabled())
        return QStringLiteral("the server's Add New offers no OK for %1 at %2, %3 (terrain code %4, folder %5)")
            .arg(id)
            .arg(lat, 0, 'f', 4)
            .arg(lon, 0, 'f', 4)
            .arg(add.head.Site.TerrainCode)
            .arg(QString::fromStdString(o.terrain.at(2).string()));
    add.cmdOK->click();
    if (add.queuedPath.isEmpty())
        return QStringLiteral("the server's Add New queued no job for %1").arg(id);
    return {};
}

// The propagation manager's "Build Prop Job" for the grid of that ID, 10 kW,
// saved as <folder>/<id>.qvprop. "" when it was.
QString BuildPropFile(propmgr::frmPropManager& manager, ScriptedDialogService& dialogs, const QString& id,
                      const QString& file)
{
    manager.Init();
    int index = -1;
    for (std::size_t i = 0; i < manager.Files().size(); ++i)
        if (manager.Files()[i].id.trimmed() == id)
            index = static_cast<int>(i);
    if (index < 0)
        return QStringLiteral("the propagation manager lists no grid %1").arg(id);
    manager.SelectFile(index);
    manager.tbxMaxERP->setText(QStringLiteral("10"));
    dialogs.Queue(file);
    if (!manager.cmdBitMap_Click() || !QFileInfo::exists(file))
        return QStringLiteral("Build Prop Job made no %1").arg(file);
    return {};
}

}  // namespace

QString AddPolygons()
{
    const auto& map = MapState();
    const double lat = map.Centre().Lat(), lon = map.Centre().Lon();
    auto at = [&](double north, double east) {
        return std::array<float, 2>{static_cast<float>(lon + east), static_cast<float>(lat + north)};
    };
    const std::vector<std::pair<std::string, std::vector<std::array<float, 2>>>> shapes{
        {"Crawl Tract NE", {at(0.012, 0.021), at(0.019, 0.094), at(0.071, 0.048)}},
        {"Crawl Tract SW", {at(-0.031, -0.122), at(-0.052, -0.018), at(-0.113, -0.041), at(-0.094, -0.153)}},
    };
    std::vector<std::shared_ptr<Polygon>> polygons;
    for (const auto& [name, points] : shapes) {
        std::shared_ptr<Polygon> p =
            modPolygon::MakePolygonFromVectorArray(points, static_cast<int>(points.size()), lat, lon);
        if (!p || p->pointcount() != static_cast<int>(points.size()))
            return QStringLiteral("the polygon \"%1\" was not made").arg(QString::fromStdString(name));
        p->Name = VariantValue(name);
        polygons.push_back(p);
    }
    std::size_t added = 0;
    if (const QString refused = modPolygon::AddPolygonsToGroup(polygons, QStringLiteral("User"), &added);
        !refused.isEmpty())
        return QStringLiteral("the polygons were refused: ") + refused;
    if (added != polygons.size())
        return QStringLiteral("%1 of %2 polygons added").arg(added).arg(polygons.size());
    gPolysChanged() = true;
    return {};
}

QString AddStationContours(frmMain& w, int mode)
{
    FrmDispGridOnly* table = StationTable(w);
    if (!table || table->Adodc1->rowCount() == 0)
        return QStringLiteral("no station table with a station");
    // The job's own station first (TV: WLED-TV), then the table's order.
    std::vector<int> rows;
    if (mode == ModeTV)
        for (int i = 0; i < table->Adodc1->rowCount(); ++i)
            if (table->Adodc1->value(i, QStringLiteral("Callsign")).toString().trimmed() == QLatin1String("WLED-TV"))
                rows.push_back(i);
    for (int i = 0; i < table->Adodc1->rowCount(); ++i)
        if (std::find(rows.begin(), rows.end(), i) == rows.end())
            rows.push_back(i);
    // The questions are modal: answered from within their own loop.
    // (Each is made afresh on the stack, often where the one before was: the
    // one answered is told by a guarded pointer, not by its address.)
    QPointer<QWidget> answered;
    int answers = 0;
    QTimer look;
    look.setInterval(50);
    QObject::connect(&look, &QTimer::timeout, [&] {
        QWidget* m = QApplication::activeModalWidget();
        if (m && m->isVisible() && m != answered && answers < 24) {
            answered = m;
            ++answers;
            AnswerWithOk(m);
        }
    });
    look.start();
    QStringList tried;
    const std::size_t wanted = mode == ModeTV ? 1 : 2;
    for (std::size_t n = 0; n < rows.size() && n < 6 && ContoursHeld(mode) < wanted; ++n) {
        QPointer<FrmDispGridOnly> t(StationTable(w));
        if (!t)
            break;
        const int row = rows[n];
        t->setCurrentRow(row);
        t->DataGrid1_SelChange();
        tried << t->Adodc1->value(row, QStringLiteral("Callsign")).toString().trimmed();
        w.RunItem(QStringLiteral("AddToContourList"));
        QElapsedTimer bound;
        bound.start();
        while (Globals().gBusy && bound.elapsed() < 60000)
            AwaitSettled();
        AwaitSettled();
    }
    look.stop();
    if (ContoursHeld(mode) < wanted)
        return QStringLiteral("%1 contours after adding those of %2").arg(ContoursHeld(mode)).arg(tried.join(QStringLiteral(", ")));
    return {};
}

QString MakeCoverageResults(ScriptedDialogService& dialogs, const QString& folder, const QString& jobId, QStringList& files)
{
    const auto& map = MapState();
    const struct {
        QString id;
        double lat, lon;
    } sites[] = {{jobId, map.Centre().Lat(), map.Centre().Lon()},
                 {QStringLiteral("Crawl West"), map.Centre().Lat() + 0.105, map.Centre().Lon() - 0.142}};
    const pathloss::BatchOptions o = ServerFolders();
    for (const auto& site : sites)
        if (const QString fault = QueueGrid(o, site.id, site.lat, site.lon); !fault.isEmpty())
            return fault;
    // The server's own queue loop, here rather than in a process of its own:
    // it returns once no job is left queued.
    const std::atomic<bool> stop{false};
    const pathloss::BatchResult worked = pathloss::WorkQueue(o, stop, {});
    if (worked.finished != 2)
        return QStringLiteral("the server finished %1 of the two grids (%2 held, %3 given back: %4)")
            .arg(worked.finished)
            .arg(worked.held)
            .arg(worked.givenBack)
            .arg(QString::fromStdString(worked.nodeFault + worked.noTerrain + worked.noFolder));

    if (!frmMain::OpenRegisteredForm(QStringLiteral("frmPropManager")))
        return QStringLiteral("the propagation manager did not open");
    QPointer<propmgr::frmPropManager> manager;
    for (QWidget* x : QApplication::allWidgets())
        if (auto* m = qobject_cast<propmgr::frmPropManager*>(x))
            manager = m;
    if (!manager)
        return QStringLiteral("no propagation manager");
    files.clear();
    for (const auto& site : sites) {
        const QString file = QDir(folder).filePath(site.id + QStringLiteral(".qvprop"));
        if (const QString fault = BuildPropFile(*manager, dialogs, site.id, file); !fault.isEmpty())
            return fault;
        files << file;
    }
    manager->close();
    AwaitSettled();
    return {};
}

bool CoverageListsEmpty()
{
    const CoverageState& cov = Overlays().coverage;
    return cov.gCovStations.empty() && cov.gBstStations.empty() && cov.gIntStations.empty();
}

QString AddCoverageResults(frmMain& w, ScriptedDialogService& dialogs, const QStringList& files)
{
    if (files.size() != 2)
        return QStringLiteral("%1 propagation files to add, not two").arg(files.size());
    QAction* open = w.menuItem(QStringLiteral("mnuToolsCoverageManager"));
    if (!open || !open->isEnabled())
        return QStringLiteral("no Coverage Manager command");
    open->trigger();
    AwaitSettled();
    QPointer<frmCoverage> coverage(static_cast<frmCoverage*>(w.findChild<QWidget*>(QStringLiteral("frmCoverage"))));
    if (!coverage)
        return QStringLiteral("the Coverage Manager did not open");
    // Each page's Add buttons, the files chosen in their dialogs: both
    // stations for the coverage and best-server lists, the job's own as the
    // interference list's carrier and the other as its interferer.
    const struct {
        int page, kind;
        QStringList chosen;
    } adds[] = {{0, frmCoverage::kCoverage, files},
                {1, frmCoverage::kBestServer, files},
                {2, frmCoverage::kCarrier, {files.front()}},
                {2, frmCoverage::kInterferer, {files.back()}}};
    QStringList held;
    for (const auto& add : adds) {
        if (!coverage)
            break;
        coverage->TabStrip1->setCurrentIndex(add.page);
        if (add.kind == frmCoverage::kCarrier)
            dialogs.Queue(add.chosen.front());
        else
            dialogs.Queue(add.chosen);
        coverage->cmdAddStation[static_cast<std::size_t>(add.kind)]->click();
        AwaitSettled();
    }
    if (coverage)
        for (const QTableWidget* grid : {coverage->grdCov, coverage->grdBst, coverage->grdInt})
            if (grid->rowCount() != 2)
                held << QStringLiteral("%1 holds %2 rows").arg(grid->objectName()).arg(grid->rowCount());
    if (!coverage)
        return QStringLiteral("the Coverage Manager went as the files were added");
    coverage->TabStrip1->setCurrentIndex(0);
    coverage->close();
    AwaitSettled();
    return held.join(QStringLiteral("; "));
}

QString MakeCoverageFile(const QStringList& files, const QString& cov)
{
    if (files.size() != 2)
        return QStringLiteral("%1 propagation files for the coverage file, not two").arg(files.size());
    const QString work = Globals().gTempFolder.isEmpty() ? QFileInfo(cov).absolutePath() : Globals().gTempFolder;
    try {
        for (const QString& f : files) {
            modCoverageStations::AddStation(modCoverageStations::ListKind::Coverage, f, work);
            modCoverageStations::AddStation(modCoverageStations::ListKind::BestServer, f, work);
            modCoverageStations::AddStation(modCoverageStations::ListKind::Interference, f, work);
        }
        CoverageState& cov_ = Overlays().coverage;
        cov_.gIntStations.front().Mode = QStringLiteral("C");
        cov_.gIntStations.back().Mode = QStringLiteral("I");
        modCoverageStations::ExportCoverageFile(cov);
    } catch (const std::exception& e) {
        modCoverageStations::ReleaseCoverage();
        return QStringLiteral("the coverage file was not made: ") + QString::fromStdString(e.what());
    }
    modCoverageStations::ReleaseCoverage();
    return CoverageListsEmpty() ? QString() : QStringLiteral("the lists held stations after they were let go");
}

QString ImportCoverageFile(frmMain& w, ScriptedDialogService& dialogs, const QString& cov)
{
    QAction* item = w.menuItem(QStringLiteral("mnuToolsImportCoverage_cov"));
    if (!item || !item->isEnabled())
        return QStringLiteral("no Coverage from COV command");
    dialogs.Queue(cov);
    item->trigger();
    AwaitSettled();
    const CoverageState& c = Overlays().coverage;
    if (c.gCovStations.size() != 2 || c.gBstStations.size() != 2 || c.gIntStations.size() != 2)
        return QStringLiteral("the coverage file gave %1 coverage, %2 best-server and %3 interference stations, not two each")
            .arg(c.gCovStations.size())
            .arg(c.gBstStations.size())
            .arg(c.gIntStations.size());
    return {};
}

}  // namespace crawldata
