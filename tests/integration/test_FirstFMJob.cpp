// A user's first FM job, driven through the program's own windows: a fresh
// user folder, start-up as the program runs it, a job around a real Nebraska
// station built from the shipped FM database, then what the user sees of it.
#include "app/allocation/modStationList.h"
#include "app/autoscan/windows/frmAutoScan.h"
#include "app/contours/ContourByKey.h"
#include "app/contours/ContourEngine.h"
#include "app/contours/StationRecord.h"
#include "app/contours/editor/frmContourUserDef.h"
#include "app/contours/editor/PopArea.h"
#include "components/tools/latlon/QVXLatLon.h"
#include "app/contours/editor/frmEditContour.h"
#include "app/contours/manager/ContourManager.h"
#include "app/contours/manager/ModalDialog.h"
#include "app/contours/manager/frmCalcContour.h"
#include "app/contours/manager/frmContour.h"
#include "app/contours/manager/frmContourAsk.h"
#include "app/contours/manager/frmContourJCDetails.h"
#include "app/core/AppFolders.h"
#include "app/core/IPopulationSource.h"
#include "app/core/StoredFlags.h"
#include "app/coverage/modCensus.h"
#include "components/mapdata/census/CensusFiles.h"
#include "platform/tools/FileExpander.h"
#include "app/core/modGlobals.h"
#include "app/core/modMRU.h"
#include "app/database/windows/frmDispTgt.h"
#include "app/jobs/modJobFile.h"
#include "platform/db/Database.h"
#include "app/core/modMainWindow.h"
#include "app/core/modSettings.h"
#include "app/core/windows/modUtilForm.h"
#include "app/allocation/modMapColors.h"
#include "app/allocation/modPanelState.h"
#include "app/allocation/windows/frmWhatIf.h"
#include "app/core/modLookupTables.h"
#include "components/tools/latlon/QVXLatLon.h"
#include "app/jobs/JobHooks.h"
#include "app/database/windows/frmDispData.h"
#include "app/database/windows/frmNewJob.h"
#include "app/database/windows/frmSrchBasic.h"
#include "app/jobs/modDbState.h"
#include "app/jobview/windows/FrmDispGridOnly.h"
#include "app/jobview/StationTableModel.h"
#include "app/jobview/modGridActions.h"
#include "app/jobview/windows/ChannelControls.h"
#include "app/jobview/windows/frmDispJobControl.h"
#include "app/jobview/windows/modStationGrid.h"
#include "app/map/files/JobMapFiles.h"
#include "app/map/windows/frmDispJobMap.h"
#include "app/map/modMapState.h"
#include "app/shell/FirstRunLayout.h"
#include "app/terrain/windows/frmHAAT.h"
#include "app/terrain/windows/frmPickRadials.h"
#include "app/shell/frmMain.h"
#include "platform/tools/GeoPlace.h"
#include "platform/geodata/TerrainReader.h"
#include "platform/tools/GeoCalc.h"
#include "platform/ui/VbColor.h"
#include "platform/ui/Dialogs.h"
#include "platform/ui/MsgBox.h"
#include "tests/integration/ProgramFixture.h"
#include "tests/integration/StoredPowerColumns.h"
#include "tests/testmain/ErrorTrapSeen.h"
#include "tests/testmain/FlatTile.h"

#include <QAction>
#include <QApplication>
#include <QMdiArea>
#include <QMdiSubWindow>
#include <QMenu>
#include <QCheckBox>
#include <QComboBox>
#include <QCoreApplication>
#include <QDir>
#include <QDirIterator>
#include <QFileInfo>
#include <QFile>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QPlainTextEdit>
#include <QPointer>
#include <QPushButton>
#include <QRegularExpression>
#include <QRadioButton>
#include <QTableView>
#include <QTableWidget>
#include <QTabWidget>
#include <QTimer>

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdint>
#include <deque>
#include <optional>
#include <utility>
#include <cmath>
#include <functional>
#include <memory>
#include <vector>

namespace {

// KNTK, 93.7 MHz (channel 229), class A, Firth NE: NAD 83 position of its
// licence (FCC FM Query, October 2025, BLH-20110826AAK).
constexpr double kKntkLat = 40.0 + 34.0 / 60 + 57.4 / 3600;
constexpr double kKntkLonW = 96.0 + 37.0 / 60 + 16.3 / 3600;
constexpr int kScanRangeKm = 250;
constexpr std::int16_t kGroundM = 400;

// Littleton NH (NAD 83), inside the shipped White Mountains tile, on channel 240.
const integration::TypedSite kFirstFMLittleton{QStringLiteral("Littleton"), QStringLiteral("N44:18:22.0"),
                                               QStringLiteral("W071:46:12.0"), 240};

// The user's documents that give the first FM job's steps and figures: the
// README's and the Help's, each in its own section.
const std::pair<QString, QString> kFirstJobDocuments[] = {
    {QStringLiteral("README.md"), QStringLiteral("## First job")},
    {QStringLiteral("doc/help/README.md"), QStringLiteral("## A first FM job")},
};

class FirstFMJob : public integration::ProgramFixture {
protected:
    // Manage > Contours... > "Proposed": the dialogs after the site
    // elevation answered OK (any other dialog is a fault). Returns the manager.
    static frmContour* ProposeAtCentre(frmMain& w)
    {
        contourmgr::ModalDriverForTesting() = [](QDialog& d) {
            if (auto* jc = qobject_cast<frmContourJCDetails*>(&d))
                jc->cmdOK->click();
            else if (auto* ask = qobject_cast<frmContourAsk*>(&d))
                ask->cmdOK->click();
            else {
                ADD_FAILURE() << "unexpected dialog " << d.windowTitle().toStdString();
                d.reject();
            }
        };
        w.menuItem(QStringLiteral("mnuToolsContourManager"))->trigger();
        frmContour* manager = frmContour::Instance();
        if (manager) {
            manager->cmdAddCenter->click();
            Settle();
        }
        return manager;
    }
    // What the user does to the terrain folder before pressing "Proposed"
    // (nothing, when `lay` is empty) and the clause of the one notice then.
    struct TileStep {
        std::function<void(const QString& userTiles)> lay;
        const char* clause;
    };
    // Builds KNTK's job and, step by step, lays the user's tiles and presses
    // "Proposed" twice: each step gives one notice, holding its clause.
    void ExpectProposedTellsOfTheTile(const std::vector<TileStep>& steps);
};

// The row of a call sign in the station table, and a cell by its caption, as
// the grid shows them.
int RowOf(const QTableView& grid, const QString& callsign)
{
    const QAbstractItemModel* m = grid.model();
    for (int c = 0; c < m->columnCount(); ++c) {
        if (m->headerData(c, Qt::Horizontal).toString() != QLatin1String("Callsign"))
            continue;
        for (int r = 0; r < m->rowCount(); ++r)
            if (m->data(m->index(r, c)).toString().trimmed() == callsign)
                return r;
    }
    return -1;
}
QString Cell(const QTableView& grid, int row, const QString& caption)
{
    const QAbstractItemModel* m = grid.model();
    for (int c = 0; c < m->columnCount(); ++c)
        if (m->headerData(c, Qt::Horizontal).toString() == caption)
            return m->data(m->index(row, c)).toString().trimmed();
    ADD_FAILURE() << "no column " << caption.toStdString();
    return {};
}

// Pixels of a colour within `reach` pixels of a point of the map.
int ColourNear(const QImage& im, long px, long py, QRgb colour, int reach)
{
    int n = 0;
    for (long y = py - reach; y <= py + reach; ++y)
        for (long x = px - reach; x <= px + reach; ++x)
            if (im.valid(static_cast<int>(x), static_cast<int>(y)) &&
                (im.pixel(static_cast<int>(x), static_cast<int>(y)) & 0xFFFFFF) == (colour & 0xFFFFFF))
                ++n;
    return n;
}

// The map picture's pixel of a point given in km west and north of the centre.
QPoint MapPixel(const frmDispJobMap& map, double westKm, double northKm)
{
    long px = 0, py = 0;
    frmDispJobMap::UserXYtoPixels(*map.Map1->surface, westKm, northKm, px, py);
    return QPoint(static_cast<int>(px), static_cast<int>(py));
}

// Ticks "Signal Contours" on the panel's Analysis tab.
void ShowSignalContours(frmDispJobControl& panel)
{
    QListWidget* analysis = panel.list(modPanelState::PanelList::LbAnalysisA);
    ASSERT_NE(analysis, nullptr);
    const auto signal = analysis->findItems(QStringLiteral("Signal Contours"), Qt::MatchExactly);
    ASSERT_EQ(signal.size(), 1);
    signal.front()->setCheckState(Qt::Checked);
}

// The contour's colour on the map where its radials end, every 45 degrees;
// with `clearInside`, none of it 3 km nearer the site.
void ExpectContourDrawn(const frmDispJobMap& map, const FMContourInfo& contour, bool clearInside)
{
    const QRgb colour = VbToQColor(contour.Color).rgb();
    for (int az = 0; az < 360; az += 45) {
        const double r = contour.Dist_to_Cont[static_cast<std::size_t>(az)];
        const double rad = az * M_PI / 180.0;
        const QPoint on = MapPixel(map, -r * std::sin(rad), r * std::cos(rad));
        EXPECT_GT(ColourNear(map.Map1->image, on.x(), on.y(), colour, 1), 0) << "azimuth " << az;
        if (clearInside) {
            const QPoint inside = MapPixel(map, -(r - 3) * std::sin(rad), (r - 3) * std::cos(rad));
            EXPECT_EQ(ColourNear(map.Map1->image, inside.x(), inside.y(), colour, 1), 0) << "azimuth " << az;
        }
    }
}

// The shipped 3" tile of the White Mountains as the test reads it itself:
// 1201 x 1201 signed big-endian posts, row 0 at 45 N, column 0 at 72 W.
class WhiteMountainsTile {
public:
    WhiteMountainsTile()
    {
        QFile f(QStringLiteral(ORBALYX_DATA_DIR "/terrain/N44W072.hgt"));
        if (f.open(QIODevice::ReadOnly))
            bytes_ = f.readAll();
    }
    bool Complete() const { return bytes_.size() == 1201 * 1201 * 2; }
    int Post(int row, int col) const
    {
        const auto i = (static_cast<qsizetype>(row) * 1201 + col) * 2;
        return static_cast<std::int16_t>((static_cast<unsigned char>(bytes_[i]) << 8) |
                                         static_cast<unsigned char>(bytes_[i + 1]));
    }
    // Bilinear between the four posts around a point of the tile.
    double At(double lat, double lon) const
    {
        const double r = (45.0 - lat) * 1200, c = (lon + 72.0) * 1200;
        const int r0 = static_cast<int>(std::floor(r)), c0 = static_cast<int>(std::floor(c));
        const double fr = r - r0, fc = c - c0;
        return (Post(r0, c0) * (1 - fc) + Post(r0, c0 + 1) * fc) * (1 - fr) +
               (Post(r0 + 1, c0) * (1 - fc) + Post(r0 + 1, c0 + 1) * fc) * fr;
    }
    // 47 CFR 73.313(d): the mean of the terrain 3 to 16 km out on the eight
    // radials from true north in steps of 45 degrees (points every 100 m,
    // a spherical earth).
    double AverageTerrain(double lat, double lon) const
    {
        constexpr double kEarthKm = 6371.0, kDeg = M_PI / 180;
        double sum = 0;
        int n = 0;
        for (int az = 0; az < 360; az += 45)
            for (int step = 0; step <= 130; ++step) {
                const double d = (3.0 + step * 0.1) / kEarthKm, b = az * kDeg, p1 = lat * kDeg;
                const double p2 = std::asin(std::sin(p1) * std::cos(d) + std::cos(p1) * std::sin(d) * std::cos(b));
                const double l2 = lon * kDeg + std::atan2(std::sin(b) * std::sin(d) * std::cos(p1),
                                                          std::cos(d) - std::sin(p1) * std::sin(p2));
                sum += At(p2 / kDeg, l2 / kDeg);
                ++n;
            }
        return sum / n;
    }

private:
    QByteArray bytes_;
};

// The proposed protected contour of the job, or nullptr.
const FMContourInfo* ProposedProtected()
{
    const auto& records = ContourEngine().gContours;
    const auto it = std::find_if(records.begin(), records.end(), [](const FMContourInfo& c) {
        return c.dBu == 60.0f && c.Adjacency.startsWith(QStringLiteral("Prot"));
    });
    return it == records.end() ? nullptr : &*it;
}

// Every cell text of the contour manager's list.
QStringList ManagerCells(const frmContour& manager)
{
    QStringList out;
    for (int r = 0; r < manager.MSFlexGrid1->rowCount(); ++r)
        for (int c = 0; c < manager.MSFlexGrid1->columnCount(); ++c)
            if (const QTableWidgetItem* it = manager.MSFlexGrid1->item(r, c))
                out << it->text();
    return out;
}


// The census data the program uses, copied whole into `to` and chosen there
// for the census set of the 2010 layout, as the user points the census
// options at a copy of their own.
void UseCensusCopy(SettingsStore& store, const QString& to)
{
    const QDir from(modCensus::CensusShippedFolder());
    QDirIterator it(from.path(), QDir::Files, QDirIterator::Subdirectories);
    while (it.hasNext()) {
        const QString f = it.next();
        const QString target = QDir(to).filePath(from.relativeFilePath(f));
        QDir().mkpath(QFileInfo(target).absolutePath());
        ASSERT_TRUE(QFile::copy(f, target)) << f.toStdString();
    }
    const QString app = Globals().AppTitle;
    store.SaveSetting(app, QStringLiteral("Files"), QStringLiteral("CensusIndex2010"),
                      QDir(to).filePath(QStringLiteral("c2010geo.mdb")));
    for (const char* table : {"P1_2010", "P2_2010", "P4_2010"})
        store.SaveSetting(app, QStringLiteral("Folders"), QStringLiteral("Census") + QLatin1String(table),
                          QDir(to).filePath(QLatin1String(table)));
}

// The block count of the Pop/Area tab ("[1,234]", with or without the spread
// count before it), its digits read whatever the grouping; -1 for none.
long long BlockCountShown(const QString& text)
{
    const QRegularExpressionMatch m = QRegularExpression(QStringLiteral("\\[([^\\]]*)\\]")).match(text);
    if (!m.hasMatch())
        return -1;
    QString digits = m.captured(1);
    digits.remove(QRegularExpression(QStringLiteral("[^0-9]")));
    bool ok = false;
    const long long n = digits.toLongLong(&ok);
    return ok ? n : -1;
}

// The first count of record recNo of an unpacked tile, or nothing.
std::optional<int> FirstCount(const QByteArray& tile, census::Table t, std::int32_t recNo)
{
    const auto offset = census::RecordOffset(t, recNo);
    if (!offset || *offset + 2 > tile.size())
        return std::nullopt;
    const auto at = static_cast<qsizetype>(*offset);
    return static_cast<std::int16_t>(static_cast<unsigned char>(tile[at]) |
                                     (static_cast<unsigned char>(tile[at + 1]) << 8));
}

// A tile's records as another program or a cut copy leaves them: each count
// of record recNo given each bad value, and the file cut short within it and
// just before it.
std::vector<std::pair<std::string, QByteArray>> DamagedTiles(const QByteArray& tile, census::Table t,
                                                             std::int32_t recNo)
{
    const census::TableLayout& l = census::Layout(t);
    const qsizetype at = static_cast<qsizetype>(*census::RecordOffset(t, recNo));
    std::vector<std::pair<std::string, QByteArray>> out;
    for (int k = 0; k < l.recordSize / 2; ++k)
        for (const std::int16_t bad : {std::int16_t(-1), std::int16_t(-32768)}) {
            QByteArray b = tile;
            b[at + 2 * k] = char(bad & 0xFF);
            b[at + 2 * k + 1] = char((bad >> 8) & 0xFF);
            out.emplace_back(std::string(l.packedSuffix) + " count " + std::to_string(k + 1) + " " +
                                 std::to_string(bad),
                             b);
        }
    out.emplace_back(std::string(l.packedSuffix) + " cut short", tile.left(at + l.recordSize / 2));
    out.emplace_back(std::string(l.packedSuffix) + " cut before it", tile.left(at));
    return out;
}
}  // namespace

TEST_F(FirstFMJob, FromAFreshUserFolderToAnOpenJob)
{
    // Nothing set beforehand: no terrain folder, no terrain source. The tile
    // under KNTK's radials goes where the program says it goes, in step 4.
    const QString userTiles = QString::fromStdString((AppFolders::UserFolder() / "terrain").string());

    // --- Start-up on a user folder that has never chosen a database ----------
    frmMain* w = StartProgram();
    ASSERT_NE(w, nullptr);
    // Step 1: the program in FM mode (the mode button, where it started in another).
    ASSERT_NO_FATAL_FAILURE(PressModeButtonUntil(*w, ModeFM));
    EXPECT_TRUE(Asked().isEmpty()) << Asked().join(" | ").toStdString();
    EXPECT_TRUE(dialogs->asked().empty());
    EXPECT_EQ(Globals().gDataFile, QStringLiteral("2025_Oct_29.fmd"));
    ASSERT_FALSE(DbState().gFMWorkDBPath.isEmpty());

    // --- Tools > Basic Database Search: KNTK by its call sign -------------------------
    w->resize(1280, 760);
    w->show();
    w->menuItem(QStringLiteral("mnuFindSimple"))->trigger();
    frmSrchBasic* search = frmSrchBasic::Loaded();
    ASSERT_NE(search, nullptr);
    EXPECT_TRUE(search->isVisible());
    search->CallSign->setText(QStringLiteral("KNTK"));
    search->cmdButton[2]->click();
    frmDispData* results = frmDispData::Loaded(frmDispData::Service::FM);
    ASSERT_NE(results, nullptr);
    EXPECT_TRUE(results->isVisible());
    ASSERT_EQ(results->NumRecs, 1);
    EXPECT_EQ(results->Adodc1->value(0, QStringLiteral("Callsign")).toString().trimmed(), QStringLiteral("KNTK"));

    // --- "Build This Job" on the row: the wizard, filled from it, builds the job ------
    frmNewJob* wizard = BuildThisJobFrom(*w, *results, 0, QStringLiteral("frmDispData"));
    ASSERT_NE(wizard, nullptr);
    EXPECT_TRUE(wizard->isVisible());
    EXPECT_EQ(wizard->tbxJName->text(), QStringLiteral("KNTK"));
    EXPECT_EQ(wizard->DispChan->channel(), 229);
    EXPECT_NEAR(WizardState().Centre.Lat(), kKntkLat, 0.001);
    EXPECT_NEAR(WizardState().Centre.Lon(), -kKntkLonW, 0.001);
    wizard->btnNext->click();
    wizard->btnNext->click();
    for (QCheckBox* layer : {wizard->cbxST, wizard->cbxCO})
        EXPECT_TRUE(layer->isChecked());
    // No city outlines ship: the layer is offered unticked.
    EXPECT_FALSE(wizard->cbxPL->isChecked());
    EXPECT_FALSE(wizard->cbxPL->isEnabled());
    wizard->btnNext->click();
    const QString job = path("jobs/KNTK.fmj");
    BuildWizardJob(*wizard, job);
    EXPECT_TRUE(QFileInfo::exists(job));
    EXPECT_TRUE(Asked().isEmpty()) << Asked().join(" | ").toStdString();
    ASSERT_FALSE(Globals().gJobDBPath.isEmpty());

    // The panel, the station table and the map window.
    frmDispJobControl* panel = frmDispJobControl::Instance();
    ASSERT_NE(panel, nullptr);
    EXPECT_TRUE(panel->isVisible());
    EXPECT_EQ(panel->DispChannel1->channel(), 229);
    EXPECT_EQ(panel->cboClass->currentText(), QStringLiteral("A"));
    FrmDispGridOnly* table = stationgrid::gFMGrid().data();
    ASSERT_NE(table, nullptr);
    EXPECT_TRUE(table->isVisible());
    EXPECT_TRUE(table->windowTitle().startsWith(QStringLiteral("Station Table - KNTK")))
        << table->windowTitle().toStdString();
    frmDispJobMap* map = frmDispJobMap::Instance();
    ASSERT_NE(map, nullptr);
    EXPECT_TRUE(map->isVisible());

    // On a first run at 1280 x 800 the three stand side by side, the map
    // large enough to read.
    auto onScreen = [](const QWidget* x) { return QRect(x->mapToGlobal(QPoint(0, 0)), x->size()); };
    EXPECT_FALSE(onScreen(map).intersects(onScreen(table))) << "the table covers the map";
    EXPECT_FALSE(onScreen(map).intersects(onScreen(panel))) << "the panel covers the map";
    EXPECT_FALSE(onScreen(panel).intersects(onScreen(table))) << "the table covers the panel";
    EXPECT_GE(map->Map1->width(), 800);
    EXPECT_GE(map->Map1->height(), 400);
    EXPECT_TRUE(QRect(0, 0, 1280, 800).contains(onScreen(table)));

    // Rows with their 47 CFR 73.207(b)(1) and 73.215(e) separations for a
    // class A station on channel 229.
    const QTableView& grid = *table->DataGrid1;
    struct Expect {
        const char* callsign;
        double sep207, sep215;   // km
    };
    const Expect rows[] = {
        {"KAIR-FM", 142, 119},   // co-channel C3
        {"KKOT", 133, 111},      // first adjacent C1
        {"KQCH", 95, 89},        // second adjacent C
    };
    for (const Expect& e : rows) {
        SCOPED_TRACE(e.callsign);
        const int row = RowOf(grid, QString::fromLatin1(e.callsign));
        ASSERT_GE(row, 0);
        EXPECT_DOUBLE_EQ(Cell(grid, row, QStringLiteral("73 207 Min Separation")).toDouble(), e.sep207);
        const double dist = Cell(grid, row, QStringLiteral("Distance")).toDouble();
        EXPECT_NEAR(Cell(grid, row, QStringLiteral("73 207 Clearance")).toDouble(), dist - e.sep207, 0.06);
        EXPECT_DOUBLE_EQ(Cell(grid, row, QStringLiteral("73 215 Min Separation")).toDouble(), e.sep215);
        EXPECT_NEAR(Cell(grid, row, QStringLiteral("73 215 Clearance")).toDouble(), dist - e.sep215, 0.06);
    }

    // The map: KNTK's symbol in the clear colour at the centre, and the line
    // between Lancaster and Gage counties, the nearest county border south of
    // the site, where its outline puts it.
    Settle(300);
    const QImage& picture = map->Map1->image;
    const QPoint centre = MapPixel(*map, 0, 0);
    EXPECT_GT(ColourNear(picture, centre.x(), centre.y(), VbToQColor(modMapColors::ColorForClearance(0)).rgb(), 12), 0);
    // Where Lancaster County's outline crosses the site's meridian south of it.
    double bestNorth = -1e9;
    for (const auto& chain : JobMapFiles::ReadChainFile(QDir(JobFiles().gJobWorkFolder).filePath("KNTK.mco"), true)) {
        if (chain.id != 31109.0f)   // Lancaster County NE
            continue;
        double lastNorth = 0, lastWest = 0;
        for (std::size_t i = 0; i < chain.points.size(); ++i) {
            double north = 0, west = 0;
            GeoCalc::Instance().LatLonToKm(kKntkLat, -kKntkLonW, chain.points[i].lat, chain.points[i].lon, north, west);
            if (i > 0 && (west < 0) != (lastWest < 0)) {
                const double crossing = lastNorth + (north - lastNorth) * (0 - lastWest) / (west - lastWest);
                if (crossing < 0 && crossing > bestNorth)
                    bestNorth = crossing;
            }
            lastNorth = north;
            lastWest = west;
        }
    }
    const double bestWest = 0;
    ASSERT_GT(bestNorth, -20.0);
    const QPoint border = MapPixel(*map, bestWest, bestNorth);
    const QRgb background = picture.pixel(MapPixel(*map, 0, bestNorth / 2 - 4)) & 0xFFFFFF;
    int drawn = 0;
    for (int dy = -1; dy <= 1; ++dy)
        drawn += (picture.pixel(border.x(), border.y() + dy) & 0xFFFFFF) != background;
    EXPECT_GT(drawn, 0) << "county border at " << border.x() << "," << border.y();

    // Step 3's "73.207 Min Sep" ticked on the Analysis tab: the separation
    // rings in the clearance colours (short-spaced, close, clear).
    {
        const auto ringPixels = [] {
            int n = 0;
            for (std::int16_t c : {0, 1, 2})
                n += PixelsAfterRefresh(VbToQColor(modMapColors::ColorForClearance(c)).rgb() & 0xFFFFFF);
            return n;
        };
        const int unticked = ringPixels();
        const auto rings = panel->list(modPanelState::PanelList::LbAnalysisA)
                               ->findItems(QStringLiteral("73.207 Min Sep"), Qt::MatchExactly);
        ASSERT_EQ(rings.size(), 1);
        EXPECT_NE(rings.front()->checkState(), Qt::Checked);
        rings.front()->setCheckState(Qt::Checked);
        EXPECT_GT(ringPixels(), unticked + 200) << "no separation rings drawn";
    }

    // --- Contours > Proposed ------------------------------------------------------
    // The user opens the manager, presses "Proposed", takes the site
    // elevation's radials, the class reference height and the class's
    // maximum power, and the default contour kind.
    AnswerSiteElevation([](frmHAAT& d) {
        EXPECT_FALSE(d.cmdOK->isEnabled());   // no site elevation yet
        d.cmdDigital->click();                // the terrain's elevation at the site
        d.cmdRef->click();                    // the class's reference HAAT
    });
    QString classMaxShown;
    contourmgr::ModalDriverForTesting() = [&classMaxShown](QDialog& d) {
        if (auto* jc = qobject_cast<frmContourJCDetails*>(&d)) {
            classMaxShown = jc->lblClassMax->text();
            jc->cmdOK->click();
        } else if (auto* ask = qobject_cast<frmContourAsk*>(&d)) {
            // The kind ticked for the proposed site is one it can take.
            const QRadioButton* pair = ask->optContour[2];
            EXPECT_TRUE(pair->isChecked() && pair->isEnabled()) << pair->text().toStdString();
            ask->cmdOK->click();
        } else {
            ADD_FAILURE() << "unexpected dialog " << d.windowTitle().toStdString();
            d.reject();
        }
    };
    w->menuItem(QStringLiteral("mnuToolsContourManager"))->trigger();
    frmContour* manager = frmContour::Instance();
    ASSERT_NE(manager, nullptr);
    EXPECT_TRUE(manager->isVisible());
    const int rowsBefore = manager->MSFlexGrid1->rowCount();
    // No tile under the site yet: "Proposed" says once which tile is
    // missing and where it goes, and places no antenna.
    manager->cmdAddCenter->click();
    WaitFor([this] { return !Asked().isEmpty(); }, 60000);
    Settle(300);
    ASSERT_EQ(Asked().size(), 1) << Asked().join(" | ").toStdString();
    EXPECT_TRUE(Asked().front().contains(QStringLiteral("N40W097.hgt"))) << Asked().front().toStdString();
    EXPECT_TRUE(Asked().front().contains("\n" + userTiles + "\n")) << Asked().front().toStdString();
    EXPECT_EQ(manager->MSFlexGrid1->rowCount(), rowsBefore);
    EXPECT_EQ(ProposedProtected(), nullptr);
    boxes->Clear();
    // The tile put in the folder the program named (a flat one here), and
    // "Proposed" again.
    QDir().mkpath(userTiles);
    flattile::Write(userTiles + "/N40W097.hgt", kGroundM);
    manager->cmdAddCenter->click();
    Settle(300);
    EXPECT_TRUE(Asked().isEmpty()) << Asked().join(" | ").toStdString();
    EXPECT_DOUBLE_EQ(heights.haat.toDouble(), 100.0);   // class A reference HAAT, 47 CFR 73.211(b)(1)
    EXPECT_DOUBLE_EQ(heights.amsl.toDouble(), kGroundM + 100.0);
    EXPECT_TRUE(classMaxShown.contains(QStringLiteral("6"))) << classMaxShown.toStdString();
    ASSERT_GT(manager->MSFlexGrid1->rowCount(), rowsBefore);

    // The proposed protected contour: 60 dBu F(50,50) at 6 kW and 100 m,
    // 28 km by 47 CFR 73.211(b)(1) (28.3 km on the curves), on every radial
    // over flat ground.
    const FMContourInfo* prot = ProposedProtected();
    ASSERT_NE(prot, nullptr);
    for (int az = 0; az < 360; az += 15)
        EXPECT_NEAR(prot->Dist_to_Cont[static_cast<std::size_t>(az)], 28.3, 0.15) << az;
    // With "Signal Contours" ticked on the panel's Analysis tab the map draws
    // it: a circle of 28.3 km about the site, within a pixel.
    ShowSignalContours(*panel);
    Settle();
    ExpectContourDrawn(*map, *prot, true);
    bool listed = false;
    for (int r = 0; r < manager->MSFlexGrid1->rowCount(); ++r)
        if (const QTableWidgetItem* it = manager->MSFlexGrid1->item(r, 0); it && it->text().contains(QStringLiteral("Proposed")))
            listed = true;
    EXPECT_TRUE(listed);

    // --- Its export, as the user makes it ----------------------------------------------
    // Edit on the manager's row, the editor's "Export...", a choice of the
    // export window, the name given in the program's own save dialog. Each
    // file gives the contour's site where the job stands: KNTK's NAD 83 place,
    // the database's NAD 27 site through the shipped grids, within 0.1 m. The
    // database keeps its sites on a quarter-second grid, so that place is the
    // licence's own (to its tenth of a second) only to some 5 m.
    GeoPlace kntk;
    {
        db::Database d(DbState().gFMWorkDBPath, db::OpenMode::ReadOnly);
        auto st = d.Prepare(QStringLiteral("SELECT lat, lon FROM fm_data WHERE TRIM(fac_callsign) = 'KNTK' "
                                           "AND fm_dom_status = 'LIC'"));
        ASSERT_TRUE(st.Step());
        kntk = GeoPlace::Nad27(st.GetDouble(0) / 14400.0, -st.GetDouble(1) / 14400.0).ToNad83();
    }
    const auto apart = [](double lat, double lon, const GeoPlace& to) {
        return std::hypot((lat - to.Lat()) * 111132.0, (lon - to.Lon()) * 111320.0 * std::cos(to.Lat() * M_PI / 180));
    };
    EXPECT_LT(apart(kKntkLat, -kKntkLonW, kntk), 6.0);
    int protRow = -1;
    for (std::size_t i = 0; i < ContourEngine().gContours.size(); ++i)
        if (&ContourEngine().gContours[i] == prot)
            protRow = static_cast<int>(i) + 1;
    ASSERT_GT(protRow, 0);
    manager->SelectRows(protRow, protRow);
    manager->mnuContourEdit_Click();
    QPointer<frmEditContour> editor = frmEditContour::Instance();
    ASSERT_FALSE(editor.isNull());
    ASSERT_NE(editor->Edited(), nullptr);
    EXPECT_EQ(editor->Edited()->ID, prot->ID);
    const QString details = path(QStringLiteral("KNTK details.csv"));
    ExportThroughTheWindow(*editor->cmdExportChoose, QStringLiteral("Details of the Current Contour to CSV."), details);
    {
        QFile f(details);
        ASSERT_TRUE(f.open(QIODevice::ReadOnly)) << "nothing exported";
        const QStringList lines = QString::fromLatin1(f.readAll()).split(QStringLiteral("\r\n"));
        ASSERT_GE(lines.size(), 2);
        const QStringList site = lines[1].split(QStringLiteral(", "));
        ASSERT_GE(site.size(), 4) << lines[1].toStdString();
        EXPECT_LT(apart(site[2].toDouble(), site[3].toDouble(), kntk), 0.1) << lines[1].toStdString();
    }
    const QString kml = path(QStringLiteral("KNTK.kml"));
    ExportThroughTheWindow(*editor->cmdExportChoose, QStringLiteral("Current Contour to KML."), kml);
    {
        const std::optional<GeoPlace> placed = integration::KmlPlacemark(kml);
        ASSERT_TRUE(placed.has_value()) << "no site placemark";
        EXPECT_LT(apart(placed->Lat(), placed->Lon(), kntk), 0.1) << placed->Lat() << " " << placed->Lon();
    }
    if (!editor.isNull())
        editor->close();
    Settle(200);

    // --- The contour calculator for the same station --------------------------------
    std::deque<QString> typed;
    contourmgr::Hooks().inputBox = [&typed](const QString&, const QString&, const QString&) -> std::optional<QString> {
        if (typed.empty())
            return std::nullopt;
        QString t = typed.front();
        typed.pop_front();
        return t;
    };
    w->menuItem(QStringLiteral("mnuToolsContourCalc"))->trigger();
    auto* calc = w->findChild<frmCalcContour*>();
    ASSERT_NE(calc, nullptr);
    EXPECT_TRUE(calc->isVisible());
    calc->DispChannel2->SetChannel(229);
    calc->optCalc_Click(3);   // find the distance
    typed = {QStringLiteral("100")};
    calc->ValueLabel_Click(0);
    typed = {QStringLiteral("6")};
    calc->ValueLabel_Click(1);
    typed = {QStringLiteral("60")};
    calc->ValueLabel_Click(2);
    EXPECT_NEAR(calc->lblDist2->text().toDouble(), prot->Dist_to_Cont[0], 0.05);
    EXPECT_NEAR(calc->lblDist2->text().toDouble(), 28.3, 0.15);
    // The figure the first job's step 4 gives for it, in the README and the Help.
    for (const auto& [document, section] : kFirstJobDocuments)
        integration::ExpectDocumentFigure(document, section,
                                          QStringLiteral("6 kW at 100 m on channel 229: ([0-9.]+) km to 60 dBu"),
                                          calc->lblDist2->text().toDouble(),
                                          QStringLiteral("step 4's distance to 60 dBu of the contour calculator"));
    calc->close();

    // --- AutoScan: every channel with its clearance, and the openings ------------------
    w->RunItem(QStringLiteral("AutoScan"));
    Settle(300);
    auto* scan = w->findChild<frmAutoScan*>();
    ASSERT_NE(scan, nullptr);
    EXPECT_TRUE(scan->isVisible());
    ASSERT_FALSE(scan->scanning());
    EXPECT_EQ(scan->windowTitle(), QStringLiteral("AutoScan for Class A"));
    ASSERT_EQ(scan->List1->count(), 101);   // channels 200 to 300
    EXPECT_TRUE(scan->Label1->text().startsWith(QLatin1String("Scanning complete: "))) << scan->Label1->text().toStdString();
    // Channel and clearance, highest clearance first; the openings (clearance
    // of 0 km or more) counted in the status line.
    int openings = 0;
    double last = 1e9;
    for (int i = 0; i < scan->List1->count(); ++i) {
        const double clearance = scan->List1->item(i)->text().section('\t', 1).toDouble();
        EXPECT_LE(clearance, last) << i;
        last = clearance;
        openings += clearance >= 0 ? 1 : 0;
    }
    EXPECT_EQ(scan->Label1->text(),
              QStringLiteral("Scanning complete: %1 openings found.").arg(openings));
    // The best channel for the site.
    const QString first = scan->List1->item(0)->text();
    const int opening = first.left(3).toInt();
    ASSERT_NE(opening, 229);
    // A double-click on it makes it the job's channel: panel, table and map follow.
    QListWidgetItem* row = scan->List1->item(0);
    scan->List1->setCurrentItem(row);
    emit scan->List1->itemDoubleClicked(row);
    Settle();
    EXPECT_TRUE(Asked().isEmpty()) << Asked().join(" | ").toStdString();
    EXPECT_EQ(panel->DispChannel1->channel(), opening);
    EXPECT_EQ(JobChan(), opening);
    EXPECT_TRUE(modStationList::Current().NewDataCurrent);
    EXPECT_EQ(modStationList::View().JobChan, opening);
    const int kntkRow = RowOf(*stationgrid::gFMGrid()->DataGrid1, QStringLiteral("KNTK"));
    if (kntkRow >= 0) {
        EXPECT_NE(Cell(*stationgrid::gFMGrid()->DataGrid1, kntkRow, QStringLiteral("Adjacency")), QStringLiteral("Co-Chan"));
    }
    scan->close();

    // --- File > Close Job asks whether to save the changes; File > 1 reopens --------
    boxes->Clear();
    boxes->QueueAnswer(vbYes);
    // The user clicks the map and opens the File menu.
    w->activateWindow();
    if (auto* frame = qobject_cast<QMdiSubWindow*>(map->parentWidget()))
        w->mdiArea()->setActiveSubWindow(frame);
    Settle(100);
    w->My_Buttons();
    QMenu* fileMenu = w->menu(QStringLiteral("mnuFile"));
    ASSERT_NE(fileMenu, nullptr);
    emit fileMenu->aboutToShow();
    ASSERT_TRUE(w->menuItem(QStringLiteral("mnuFileCloseJob"))->isEnabled());
    w->menuItem(QStringLiteral("mnuFileCloseJob"))->trigger();
    Settle(200);
    // Yes saves the job to its own file, and says so.
    EXPECT_EQ(Asked(), (QStringList{QStringLiteral("Save changes to KNTK?"), QStringLiteral("Job Saved.")}));
    boxes->Clear();
    EXPECT_TRUE(Globals().gJobDBPath.isEmpty());
    EXPECT_EQ(frmDispJobControl::Instance(), nullptr);
    EXPECT_TRUE(ContourEngine().gContours.empty());

    // File menu, recent job 1.
    QAction* recent = w->mruItem(1);
    ASSERT_TRUE(recent->isVisible());
    EXPECT_TRUE(recent->text().endsWith(job)) << recent->text().toStdString();
    recent->trigger();
    Settle();
    EXPECT_TRUE(Asked().isEmpty()) << Asked().join(" | ").toStdString();
    ASSERT_FALSE(Globals().gJobDBPath.isEmpty());
    ASSERT_NE(frmDispJobControl::Instance(), nullptr);
    EXPECT_EQ(frmDispJobControl::Instance()->DispChannel1->channel(), opening);
    const FMContourInfo* protAgain = ProposedProtected();
    ASSERT_NE(protAgain, nullptr);
    EXPECT_NEAR(protAgain->Dist_to_Cont[90], 28.3, 0.15);
    EXPECT_EQ(ContourEngine().gContours.size(), 4u);
    for (const char* ext : {".mst", ".mco"})
        EXPECT_GT(QFileInfo(QDir(JobFiles().gJobWorkFolder).filePath(QStringLiteral("KNTK") + QLatin1String(ext))).size(), 0)
            << ext;
}

// The panel shown 448 pixels wide (6720 twips) where 300 were seeded: the
// seeded map (its place in the work area, 15 twips right of the screen's
// edge) and station tables move right of it and give up the width they
// moved by, the map's picture width with them; the AM table the user placed
// stays where it is.
TEST_F(FirstFMJob, TheFirstRunArrangementMakesRoomForAWiderPanel)
{
    modUtilForm::SaveScrnPosn("FrmDispGridOnly2", 9000, 3000, 8000, 2000);
    FirstRunLayout::SeedWindowPlaces(19200, 12000);
    const auto place = [](const char* form) {
        long top = 0, left = 0, width = 0, height = 0;
        modUtilForm::GetScrnPosn(form, top, left, width, height);
        return std::vector<long>({left, top, width, height});
    };
    const std::vector<long> table = place("FrmDispGridOnly1"), map = place("frmDispJobMap");
    ASSERT_EQ(table[0], FirstRunLayout::kPanelWidthTwips);
    ASSERT_EQ(map[0], FirstRunLayout::kPanelWidthTwips);
    const auto widthTwips = [] {
        return Settings().GetSetting(Globals().AppTitle, QStringLiteral("Map"), QStringLiteral("WidthTwips")).toLong();
    };
    ASSERT_EQ(widthTwips(), map[2]);
    EXPECT_TRUE(FirstRunLayout::ClearOfThePanel(6720, 15));
    EXPECT_EQ(place("FrmDispGridOnly1"), std::vector<long>({6780, table[1], table[2] - 2280, table[3]}));
    EXPECT_EQ(place("FrmDispGridOnly5"), std::vector<long>({6780, table[1], table[2] - 2280, table[3]}));
    EXPECT_EQ(place("frmDispJobMap"), std::vector<long>({6765, map[1], map[2] - 2265, map[3]}));
    EXPECT_EQ(widthTwips(), map[2] - 2265);
    EXPECT_EQ(place("FrmDispGridOnly2"), std::vector<long>({3000, 9000, 8000, 2000}));
    // Done once: the places are the user's now.
    EXPECT_FALSE(FirstRunLayout::ClearOfThePanel(7500, 15));
    EXPECT_EQ(place("FrmDispGridOnly1")[0], 6780);
}

TEST_F(FirstFMJob, TheFirstRunArrangementKeepsWhatTheUserChose)
{
    modUtilForm::SaveScrnPosn("frmDispJobMap", 300, 200, 5000, 4000);
    Settings().SaveSetting(Globals().AppTitle, QStringLiteral("Map"), QStringLiteral("WidthTwips"), QStringLiteral("7000"));
    FirstRunLayout::SeedWindowPlaces(19200, 12000);
    long top = 0, left = 0, width = 0, height = 0;
    modUtilForm::GetScrnPosn("frmDispJobMap", top, left, width, height);
    EXPECT_EQ(std::vector<long>({left, top, width, height}), std::vector<long>({200, 300, 5000, 4000}));
    EXPECT_EQ(Settings().GetSetting(Globals().AppTitle, QStringLiteral("Map"), QStringLiteral("WidthTwips")),
              QStringLiteral("7000"));
    // What the user had not chosen is filled in.
    EXPECT_TRUE(modUtilForm::HasScrnPosn("FrmDispGridOnly1"));
    EXPECT_TRUE(Settings().HasSetting(Globals().AppTitle, QStringLiteral("Map"), QStringLiteral("HeightTwips")));
}

TEST_F(FirstFMJob, AContourOverTheShippedTerrain)
{
    // No terrain folder or source chosen: the program finds the shipped 3"
    // tiles on its own.
    const WhiteMountainsTile tile;
    ASSERT_TRUE(tile.Complete());
    // Littleton NH, 44 18 22 N, 71 46 12 W (NAD 83): its 16 km radials stay
    // within the tile (44.16 to 44.45 N, 71.57 to 71.97 W).
    const double lat = 44.0 + 18.0 / 60 + 22.0 / 3600, lon = -(71.0 + 46.0 / 60 + 12.0 / 3600);
    frmMain* w = StartShown();
    ASSERT_NE(w, nullptr);
    ASSERT_NO_FATAL_FAILURE(BuildTypedJob(*w, kFirstFMLittleton));
    EXPECT_TRUE(Asked().isEmpty()) << Asked().join(" | ").toStdString();
    frmDispJobControl* panel = frmDispJobControl::Instance();
    ASSERT_NE(panel, nullptr);
    EXPECT_EQ(panel->DispChannel1->channel(), 240);
    EXPECT_EQ(panel->cboClass->currentText(), QStringLiteral("A"));
    frmDispJobMap* map = frmDispJobMap::Instance();
    ASSERT_NE(map, nullptr);

    // Manage > Contours... > "Proposed": the site's elevation copied from
    // the terrain, the class reference height, OK through the dialogs.
    AnswerSiteElevation([](frmHAAT& d) {
        d.cmdDigital->click();
        d.cmdRef->click();
    });
    const TerrainFolderLooks before = TerrainFolderLookCount();
    frmContour* manager = ProposeAtCentre(*w);
    ASSERT_NE(manager, nullptr);
    EXPECT_TRUE(Asked().isEmpty()) << Asked().join(" | ").toStdString();
    // The terrain folders (the user's and the shipped 3", 1", GLOBE and FCC folders, eight) are
    // looked at a few times for the site, not once for each of the 8 x 51 points of its HAAT
    // radials; and each folder present, the shipped 3" and 1" ones, is listed at most once,
    // when its reader opens: nothing in them changes meanwhile.
    const TerrainFolderLooks after = TerrainFolderLookCount();
    EXPECT_LE(after.looks - before.looks, 8u * 8u) << after.looks - before.looks;
    EXPECT_LE(after.listings - before.listings, 2u) << after.listings - before.listings;

    // The site's elevation is the tile's at Littleton (row 832.67, column
    // 276: posts 256 m and 246 m), not the sea.
    const int nearestPost = tile.Post(833, 276);
    EXPECT_EQ(nearestPost, 246);
    EXPECT_NEAR(heights.site.toDouble(), nearestPost, 4.0);
    EXPECT_NEAR(heights.site.toDouble(), tile.At(lat, lon), 2.0);
    // Class A reference HAAT, 47 CFR 73.211(b)(1): 100 m above the average
    // terrain the test works out from the tile itself.
    EXPECT_DOUBLE_EQ(heights.haat.toDouble(), 100.0);
    const double average = tile.AverageTerrain(lat, lon);
    EXPECT_NEAR(heights.average.toDouble(), average, 2.0);
    EXPECT_NEAR(heights.amsl.toDouble(), average + 100.0, 2.0);
    // The antenna stands above the ground.
    EXPECT_GT(heights.agl.toDouble(), 0.0);
    EXPECT_NEAR(heights.agl.toDouble(), heights.amsl.toDouble() - heights.site.toDouble(), 1.0);

    // The proposed 60 dBu contour is computed on every radial, its reach
    // shaped by the terrain.
    const FMContourInfo* prot = ProposedProtected();
    ASSERT_NE(prot, nullptr);
    EXPECT_EQ(prot->Visible, ContourVisible::kShown);
    EXPECT_FALSE(ManagerCells(*manager).contains(QStringLiteral("HAT ERROR")));
    EXPECT_FALSE(ManagerCells(*manager).filter(QStringLiteral("Proposed")).isEmpty());
    // Over the 3" tiles (source 2), which no setting had to name.
    EXPECT_EQ(prot->Tres, 2);
    EXPECT_FALSE(Settings().HasSetting(Globals().AppTitle, QStringLiteral("Contour"), QStringLiteral("Con_TRes")));
    EXPECT_FALSE(Settings().HasSetting(kCommonApp, QStringLiteral("Folders"), QStringLiteral("USGSTerFolder")));
    const auto [shortest, longest] = std::minmax_element(prot->Dist_to_Cont.begin(), prot->Dist_to_Cont.end());
    EXPECT_GT(*shortest, 5.0f);
    EXPECT_LT(*longest, 60.0f);
    EXPECT_GT(*longest - *shortest, 1.0f) << *shortest << " to " << *longest;
    // Centred on the place typed, in NAD 83 as it was typed (within 0.1 m).
    EXPECT_LT(std::hypot((prot->Site.Lat() - lat) * 111132.0, (prot->Site.Lon() - lon) * 111320.0 * std::cos(lat * M_PI / 180)), 0.1);

    // With "Signal Contours" ticked the map draws it where it reaches.
    ShowSignalContours(*panel);
    Settle();
    ExpectContourDrawn(*map, *prot, false);
}

// The first job's step 7 as the README and the Help write it: Littleton on
// channel 250, "Proposed" with Copy and Reference. Each figure the step gives
// is the one the site elevation dialog and the contour show.
TEST_F(FirstFMJob, TheDocumentsContourOverTheShippedTerrainShowsTheirFigures)
{
    frmMain* w = StartShown();
    ASSERT_NE(w, nullptr);
    ASSERT_NO_FATAL_FAILURE(PressModeButtonUntil(*w, ModeFM));
    ASSERT_NO_FATAL_FAILURE(
        BuildTypedJob(*w, {QStringLiteral("Littleton"), QStringLiteral("N44:18:22.0"), QStringLiteral("W071:46:12.0"), 250}));
    EXPECT_TRUE(Asked().isEmpty()) << Asked().join(" | ").toStdString();
    AnswerSiteElevation([](frmHAAT& d) {
        d.cmdDigital->click();
        d.cmdRef->click();
    });
    ASSERT_NE(ProposeAtCentre(*w), nullptr);
    EXPECT_TRUE(Asked().isEmpty()) << Asked().join(" | ").toStdString();
    const FMContourInfo* prot = ProposedProtected();
    ASSERT_NE(prot, nullptr);
    const auto [shortest, longest] = std::minmax_element(prot->Dist_to_Cont.begin(), prot->Dist_to_Cont.end());
    for (const auto& [document, section] : kFirstJobDocuments) {
        const QString step = QStringLiteral("7\\. A contour over the shipped terrain.*");
        const auto figure = [&](const QString& pattern, double shown, const char* what) {
            integration::ExpectDocumentFigure(document, section, step + pattern, shown, QString::fromLatin1(what));
        };
        figure(QStringLiteral("the site elevation is ([0-9.]+) m"), heights.site.toDouble(), "step 7's site elevation");
        figure(QStringLiteral("the average terrain ([0-9.]+) m"), heights.average.toDouble(), "step 7's average terrain");
        figure(QStringLiteral("Reference gives ([0-9.]+) m above average terrain"), heights.haat.toDouble(),
               "step 7's height above average terrain");
        figure(QStringLiteral("\\(([0-9.]+) m above ground"), heights.agl.toDouble(), "step 7's height above ground");
        figure(QStringLiteral("60 dBu contour \\(red\\) reaches from about ([0-9.]+) km"), *shortest,
               "step 7's nearest reach of the 60 dBu contour");
        figure(QStringLiteral("60 dBu contour \\(red\\) reaches from about [0-9.]+ km to ([0-9.]+) km"), *longest,
               "step 7's farthest reach of the 60 dBu contour");
    }
}

// "Proposed" where the radials find no height: with no tile there, and with
// a tile there whose every post is void (read, but no terrain). Either way
// the user is told once which tile and what is wrong with it, and, as the
// notice says, the proposed site gets no contour.
TEST_F(FirstFMJob, WhereNoShippedTileLiesTheUserHearsWhichAreMissing)
{
    ExpectProposedTellsOfTheTile({{nullptr, "the terrain tile N40W097.hgt is missing"}});
}

TEST_F(FirstFMJob, OverATileOfVoidsTheUserHearsTheTileIsVoid)
{
    // SRTM's void mark, -32768, at every post of the tile under the site.
    ExpectProposedTellsOfTheTile(
        {{[](const QString& tiles) { flattile::Write(tiles + "/N40W097.hgt", -32768); }, "the terrain tile N40W097.hgt is void"}});
}

// The tile named missing is then put in the user's folder as the notice asks,
// but void (all of it, or all but one post far from the site): "Proposed"
// again names it void, in the same run.
TEST_F(FirstFMJob, ATileNamedMissingThenPutInAllVoidIsNamedVoid)
{
    ExpectProposedTellsOfTheTile({{nullptr, "the terrain tile N40W097.hgt is missing"},
                                  {[](const QString& tiles) { flattile::Write(tiles + "/N40W097.hgt", -32768); },
                                   "the terrain tile N40W097.hgt is void"}});
}

TEST_F(FirstFMJob, ATileNamedMissingThenPutInVoidButOnePostIsNamedVoid)
{
    ExpectProposedTellsOfTheTile({{nullptr, "the terrain tile N40W097.hgt is missing"},
                                  {[](const QString& tiles) {
                                       flattile::Write(tiles + "/N40W097.hgt", -32768);
                                       // The first post, 41 N 97 W (55 km from the site): 412 m.
                                       QFile f(tiles + "/N40W097.hgt");
                                       ASSERT_TRUE(f.open(QIODevice::ReadWrite));
                                       ASSERT_EQ(f.write(QByteArray("\x01\x9c", 2)), 2);
                                   },
                                   "the terrain tile N40W097.hgt is void"}});
}

void FirstFMJob::ExpectProposedTellsOfTheTile(const std::vector<TileStep>& steps)
{
    // The folder named is the user's own (the shipped one may be read-only).
    const QString userTiles = QString::fromStdString((AppFolders::UserFolder() / "terrain").string());
    // KNTK's site in Nebraska, no tile shipped for it and none chosen.
    frmMain* w = StartShown();
    ASSERT_NE(w, nullptr);
    ASSERT_NO_FATAL_FAILURE(BuildTypedJob(*w, {QStringLiteral("KNTK"), QStringLiteral("N40:34:57.4"), QStringLiteral("W096:37:16.3"), 229}));
    EXPECT_TRUE(Asked().isEmpty()) << Asked().join(" | ").toStdString();

    int heightDialogs = 0;
    frmPickRadials::ModalDriverForTesting() = [](frmPickRadials& d) { d.OKButton_Click(); };
    frmHAAT::ModalDriverForTesting() = [&heightDialogs](frmHAAT& d) {
        ++heightDialogs;
        d.cmdDigital->click();
        d.cmdRef->click();
        d.cmdOK->click();
    };
    contourmgr::ModalDriverForTesting() = [](QDialog& d) {
        ADD_FAILURE() << "unexpected dialog " << d.windowTitle().toStdString();
        d.reject();
    };
    w->menuItem(QStringLiteral("mnuToolsContourManager"))->trigger();
    frmContour* manager = frmContour::Instance();
    ASSERT_NE(manager, nullptr);
    const auto recordsBefore = ContourEngine().gContours.size();
    for (std::size_t step = 0; step < steps.size(); ++step) {
        SCOPED_TRACE(steps[step].clause);
        if (steps[step].lay) {
            QDir().mkpath(userTiles);
            ASSERT_NO_FATAL_FAILURE(steps[step].lay(userTiles));
        }
        // "Proposed", twice: the user is told once. The points of the missing
        // tile ask the other sources for their heights; the terrain folders
        // (eight: the user's and the shipped 3", 1", GLOBE and FCC folders) are
        // looked at a few times for each press, not once for each point.
        const TerrainFolderLooks before = TerrainFolderLookCount();
        for (int press = 0; press < 2; ++press) {
            manager->cmdAddCenter->click();
            Settle();
        }
        const TerrainFolderLooks after = TerrainFolderLookCount();
        EXPECT_LE(after.looks - before.looks, 2u * 8u * 8u) << after.looks - before.looks;
        ASSERT_EQ(Asked().size(), static_cast<qsizetype>(step + 1)) << Asked().join(" | ").toStdString();
        const QString told = Asked().back();
        EXPECT_TRUE(told.contains(QLatin1String(steps[step].clause))) << told.toStdString();
        EXPECT_TRUE(told.contains("\n" + userTiles + "\n")) << told.toStdString();
        EXPECT_FALSE(told.contains(QStringLiteral(ORBALYX_DATA_DIR "/terrain"))) << told.toStdString();
        EXPECT_TRUE(told.contains(QStringLiteral("a proposed site there gets no contour"))) << told.toStdString();
        EXPECT_EQ(boxes->asked().back().title, QStringLiteral("Terrain Data"));
        // The site elevation dialog closes as cancelled: no antenna is placed,
        // under the ground or anywhere.
        EXPECT_EQ(heightDialogs, 0);
        EXPECT_EQ(ContourEngine().gContours.size(), recordsBefore);
        EXPECT_EQ(ProposedProtected(), nullptr);
        EXPECT_TRUE(ManagerCells(*manager).filter(QStringLiteral("Proposed")).isEmpty());
    }
}

// A site typed to the second is the job's centre to the last digit, not as a
// single-precision number holds it (which moves 44 05 00 N, 103 14 00 W by
// 0.15 m and 0.26 m): in the map's centre, the contour engine's and the
// Manual Contour window's boxes. By hand: 44 + 5/60 = 44.0833333333333,
// 103 + 14/60 = 103.2333333333333.
TEST_F(FirstFMJob, ASiteTypedToTheSecondIsKeptToTheLastDigit)
{
    frmMain* w = StartShown();
    ASSERT_NE(w, nullptr);
    ASSERT_NO_FATAL_FAILURE(
        BuildTypedJob(*w, {QStringLiteral("Rapid City"), QStringLiteral("N44:05:00"), QStringLiteral("W103:14:00"), 240}));
    const double lat = 44.0 + 5.0 / 60, lon = -(103.0 + 14.0 / 60);
    ASSERT_TRUE(JobMap().jobCentre);
    const GeoPlace centre = JobMap().jobCentre();
    EXPECT_EQ(centre.GetDatum(), Datum::NAD83);
    EXPECT_NEAR(centre.Lat(), lat, 1e-12);
    EXPECT_NEAR(centre.Lon(), lon, 1e-12);
    EXPECT_NEAR(JobLat(), lat, 1e-12);
    EXPECT_NEAR(JobLon(), lon, 1e-12);
    frmContourUserDef manual;
    ASSERT_TRUE(manual.Center->Place());
    const GeoPlace shown = manual.Center->Place()->ToNad83();
    EXPECT_NEAR(shown.Lat(), lat, 1e-12) << manual.Center->LatText().toStdString();
    EXPECT_NEAR(shown.Lon(), lon, 1e-12) << manual.Center->LonText().toStdString();
}

// A job on KNTK's own site and channel lists KNTK's licence as a short
// station like any other; the user hides it from the station table, and
// AutoScan then judges channel 229 by the other stations alone.
TEST_F(FirstFMJob, AHiddenLicenceOfTheStationItselfLeavesAutoScan)
{
    frmMain* w = StartShown();
    ASSERT_NE(w, nullptr);
    ASSERT_NO_FATAL_FAILURE(BuildTypedJob(*w, {QStringLiteral("KNTK"), QStringLiteral("N40:34:57.4"), QStringLiteral("W096:37:16.3"), 229}));
    // The list's first row (the best channel) as channel and clearance.
    QString best;
    auto clearanceOf229 = [&]() -> std::optional<double> {
        w->RunItem(QStringLiteral("AutoScan"));
        Settle(300);
        auto* scan = w->findChild<frmAutoScan*>();
        if (scan == nullptr || scan->scanning())
            return std::nullopt;
        std::optional<double> found;
        for (int i = 0; i < scan->List1->count(); ++i)
            if (scan->List1->item(i)->text().left(3) == QLatin1String("229"))
                found = scan->List1->item(i)->text().section('\t', 1).toDouble();
        best = scan->List1->count() > 0 ? scan->List1->item(0)->text() : QString();
        scan->close();
        Settle(100);
        return found;
    };
    // The first job's step 5, in the README and the Help, gives what this list shows.
    const QString step = QStringLiteral("5\\. Tools > AutoScan for Openings.*");
    const auto figure = [&](const QString& pattern, double shown, const char* what) {
        for (const auto& [document, section] : kFirstJobDocuments)
            integration::ExpectDocumentFigure(document, section, step + pattern, shown, QString::fromLatin1(what));
    };
    const std::optional<double> before = clearanceOf229();
    ASSERT_TRUE(before.has_value());
    // A co-channel class A at its own site: short by the whole 115 km.
    EXPECT_LT(*before, -100.0);
    figure(QStringLiteral("0 km, ([0-9.]+) km short on 229"), -*before,
           "step 5's shortfall of channel 229 with KNTK's own licence");
    figure(QStringLiteral("the best channel, ([0-9]+),"), best.section('\t', 0, 0).toDouble(), "step 5's best channel");
    figure(QStringLiteral("the best channel, [0-9]+, is ([0-9.]+) km short"), -best.section('\t', 1).toDouble(),
           "step 5's shortfall of the best channel");

    FrmDispGridOnly* table = stationgrid::gFMGrid();
    ASSERT_NE(table, nullptr);
    const int own = RowOf(*table->DataGrid1, QStringLiteral("KNTK"));
    ASSERT_GE(own, 0);
    EXPECT_LT(std::abs(Cell(*table->DataGrid1, own, QStringLiteral("Distance")).toDouble()), 0.05);
    table->setCurrentRow(own);
    stationgrid::SetPopupShower([](const std::map<QString, stationgrid::ItemState>& states) {
        ASSERT_TRUE(states.at(QStringLiteral("mnuPUGridHide")).enabled);
        gridactions::mnuPUGridHide_Click();
    });
    table->DataGrid1_MouseDown(Qt::RightButton);
    stationgrid::SetPopupShower({});
    Settle(300);

    const std::optional<double> after = clearanceOf229();
    ASSERT_TRUE(after.has_value());
    EXPECT_GT(*after, *before + 100.0);
    EXPECT_EQ(best.section('\t', 0, 0), QStringLiteral("229")) << best.toStdString();
    figure(QStringLiteral("it then leads, ([0-9.]+) km short"), -*after,
           "step 5's shortfall of channel 229 without KNTK's own licence");
    EXPECT_TRUE(Asked().isEmpty()) << Asked().join(" | ").toStdString();
}

// A class A job at Sebring, Florida, on the shipped stations: AutoScan holds
// the translators of the licence file (service FX, power class "D") to no
// 73.207 distance, as the station table does (class DX, 0 km). By hand from
// the shipped rows and the 73.208(c) distance, with the panel's LPFMs:
// channel 298 is set by WWMA-LP (L1, channel 300, second adjacent) at
// 16.77 km against the 29 km of 47 CFR 73.807, -12.23 (73.207(b)(1) alone:
// WMGF, C, 299, 158.25 km against 165 km, -6.7), not by the translator
// W298BU 8.86 km away (-83.14); channel 260 is -46.80, not a translator's
// -82.89.
TEST_F(FirstFMJob, AutoScanHoldsATranslatorToItsContourNotToAClassDDistance)
{
    frmMain* w = StartShown();
    ASSERT_NE(w, nullptr);
    ASSERT_NO_FATAL_FAILURE(
        BuildTypedJob(*w, {QStringLiteral("Sebring"), QStringLiteral("N27:29:44.2"), QStringLiteral("W081:26:27.2"), 298}));
    frmDispJobControl* panel = frmDispJobControl::Instance();
    ASSERT_NE(panel, nullptr);
    ASSERT_EQ(panel->cboClass->currentText(), QStringLiteral("A"));
    // The station table and AutoScan read the translator's row alike.
    FrmDispGridOnly* table = stationgrid::gFMGrid();
    ASSERT_NE(table, nullptr);
    const int xlator = RowOf(*table->DataGrid1, QStringLiteral("W298BU"));
    ASSERT_GE(xlator, 0);
    EXPECT_EQ(Cell(*table->DataGrid1, xlator, QStringLiteral("Class")).trimmed(), QStringLiteral("DX"));
    w->RunItem(QStringLiteral("AutoScan"));
    Settle(300);
    auto* scan = w->findChild<frmAutoScan*>();
    ASSERT_NE(scan, nullptr);
    ASSERT_FALSE(scan->scanning());
    std::map<int, double> clearance;
    for (int i = 0; i < scan->List1->count(); ++i) {
        const QString t = scan->List1->item(i)->text();
        clearance[t.section('\t', 0, 0).toInt()] = t.section('\t', 1).toDouble();
    }
    scan->close();
    Settle(100);
    ASSERT_TRUE(clearance.count(298));
    EXPECT_NEAR(clearance.at(298), -12.23, 0.02);
    ASSERT_TRUE(clearance.count(260));
    EXPECT_NEAR(clearance.at(260), -46.80, 0.02);
    EXPECT_TRUE(Asked().isEmpty()) << Asked().join(" | ").toStdString();
}

TEST_F(FirstFMJob, ANewJobDrawsContoursOnlyOnceItsOwnBoxIsTicked)
{
    frmMain* w = StartShown();
    ASSERT_NE(w, nullptr);
    // The first job's contours shown, as the README walk-through has it.
    ASSERT_NO_FATAL_FAILURE(BuildTypedJob(*w, kFirstFMLittleton));
    ShowSignalContours(*frmDispJobControl::Instance());
    Settle(200);
    w->menuItem(QStringLiteral("mnuFileCloseJob"))->trigger();
    Settle(200);
    ASSERT_TRUE(Globals().gJobDBPath.isEmpty());

    // A job near Mount Rainier (over the shipped N46W122 tile) and its
    // proposed contours at 50 m above the ground.
    ASSERT_NO_FATAL_FAILURE(
        BuildTypedJob(*w, {QStringLiteral("Packwood"), QStringLiteral("N46:36:30.0"), QStringLiteral("W121:40:20.0"), 240}));
    EXPECT_TRUE(Asked().isEmpty()) << Asked().join(" | ").toStdString();
    frmDispJobControl* panel = frmDispJobControl::Instance();
    frmDispJobMap* map = frmDispJobMap::Instance();
    ASSERT_NE(panel, nullptr);
    ASSERT_NE(map, nullptr);
    AnswerSiteElevation([](frmHAAT& d) {
        d.cmdDigital->click();
        d.tbxAGL->setText(QStringLiteral("50"));
    });
    frmContour* manager = ProposeAtCentre(*w);
    ASSERT_NE(manager, nullptr);
    const FMContourInfo* prot = ProposedProtected();
    ASSERT_NE(prot, nullptr);

    // The new panel shows "Signal Contours" unticked: the repaint draws none
    // of the contour.
    const auto signal = panel->list(modPanelState::PanelList::LbAnalysisA)
                            ->findItems(QStringLiteral("Signal Contours"), Qt::MatchExactly);
    ASSERT_EQ(signal.size(), 1);
    EXPECT_EQ(signal.front()->checkState(), Qt::Unchecked);
    ASSERT_TRUE(map->RepaintMap(false, QStringLiteral("test")));
    const QRgb colour = VbToQColor(prot->Color).rgb();
    for (int az = 20; az < 360; az += 45) {
        const double r = prot->Dist_to_Cont[static_cast<std::size_t>(az)];
        const double rad = az * M_PI / 180.0;
        const QPoint on = MapPixel(*map, -r * std::sin(rad), r * std::cos(rad));
        EXPECT_EQ(ColourNear(map->Map1->image, on.x(), on.y(), colour, 2), 0) << "azimuth " << az;
    }
    // Ticked, it is drawn.
    ShowSignalContours(*panel);
    Settle();
    ExpectContourDrawn(*map, *prot, false);
}

// File > New Job... with a changed job open: the job stays open while the
// wizard runs, so Cancel leaves it as it was; only the build of the new job
// closes it, asking to save it first.
TEST_F(FirstFMJob, NewJobClosesTheOpenJobOnlyWhenTheNewOneIsBuilt)
{
    frmMain* w = StartShown();
    ASSERT_NE(w, nullptr);
    ASSERT_NO_FATAL_FAILURE(BuildTypedJob(*w, kFirstFMLittleton));
    const QString first = Globals().gJobDBPath;
    ASSERT_FALSE(first.isEmpty());
    JobFiles().gJobChanged = true;
    const QStringList before = Asked();

    frmNewJob* wizard = OpenNewJobWizard(*w);
    ASSERT_NE(wizard, nullptr);
    EXPECT_EQ(Asked(), before) << "asked before the wizard's first page: " << Asked().join(" | ").toStdString();
    EXPECT_EQ(Globals().gJobDBPath, first) << "the open job was closed before anything was built";
    wizard->btnCancel->click();
    EXPECT_TRUE(WaitFor([] { return frmNewJob::Loaded() == nullptr; }, 10000)) << "the wizard did not close";
    EXPECT_EQ(Globals().gJobDBPath, first) << "Cancel left no job open";
    EXPECT_TRUE(JobFiles().gJobChanged);

    // The wizard's "Save Job File" cancelled: nothing is asked and the job
    // stays open, changed.
    {
        frmNewJob* again = OpenNewJobWizard(*w);
        ASSERT_NE(again, nullptr);
        ASSERT_NO_FATAL_FAILURE(FillTypedJob(*again, {QStringLiteral("Never"), QStringLiteral("N44:20:10.0"),
                                                      QStringLiteral("W071:40:05.0"), 240}));
        dialogs->QueueCancel();
        again->btnBuildJob->click();
        QCoreApplication::processEvents();
        EXPECT_EQ(Asked(), before) << Asked().join(" | ").toStdString();
        EXPECT_EQ(Globals().gJobDBPath, first) << "a cancelled file dialog closed the open job";
        EXPECT_TRUE(JobFiles().gJobChanged);
        EXPECT_FALSE(QFileInfo::exists(path(QStringLiteral("jobs/Never.fmj"))));
        if (frmNewJob* open = frmNewJob::Loaded())
            open->close();
        ASSERT_TRUE(WaitFor([] { return frmNewJob::Loaded() == nullptr; }, 10000));
    }

    // The build asks about the changed job: No drops its changes.
    boxes->QueueAnswer(vbNo);
    ASSERT_NO_FATAL_FAILURE(
        BuildTypedJob(*w, {QStringLiteral("Second"), QStringLiteral("N44:20:10.0"), QStringLiteral("W071:40:05.0"), 240}));
    const QStringList asked = Asked().mid(before.size());
    ASSERT_FALSE(asked.isEmpty());
    EXPECT_TRUE(asked.front().startsWith(QStringLiteral("Save changes to "))) << asked.join(" | ").toStdString();
    EXPECT_EQ(asked.filter(QStringLiteral("Save changes")).size(), 1);
    EXPECT_NE(Globals().gJobDBPath, first);
    EXPECT_FALSE(Globals().gJobDBPath.isEmpty());
}

// The user's road to a new job over a changed one, with the program's own
// message box: the channel spinner pressed up once, Ctrl+N, a typed NAD 83
// site, Build Job and the job's file named. "Save changes to ...?" stays up
// while the person reads it (the wizard's own timers run meanwhile), and each
// answer does what it says: No drops the change, Yes saves it to the job's
// own file, Cancel keeps the changed job open beside the new file.
TEST_F(FirstFMJob, SaveChangesAskedAsANewJobIsBuiltStaysUpUntilAnswered)
{
    frmMain* w = StartShown();
    ASSERT_NE(w, nullptr);
    ASSERT_NO_FATAL_FAILURE(BuildTypedJob(*w, kFirstFMLittleton));
    auto user = std::make_shared<integration::AnsweringUser>();
    SetMsgBoxService(user);

    struct Case {
        int answer;
        const char* next;      // the new job's name
        bool oldStaysOpen;     // Cancel: the changed job stays open
        bool oldFileHasChange; // the old job's file holds the spinner's channel
    };
    const Case cases[] = {
        {vbNo, "Second", false, false},
        {vbYes, "Third", false, true},
        {vbCancel, "Fourth", true, false},
    };
    // The old job's file and the channel it must hold, checked at the end.
    std::vector<std::pair<QString, int>> files;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.next);
        const QString old = Globals().gJobFilePath;
        ASSERT_FALSE(old.isEmpty());
        frmDispJobControl* panel = frmDispJobControl::Instance();
        ASSERT_NE(panel, nullptr);
        const int channel = panel->DispChannel1->channel();
        panel->DispChannel1->stepUp();
        QCoreApplication::processEvents();
        ASSERT_EQ(panel->DispChannel1->channel(), channel + 1);
        ASSERT_TRUE(modJobFile::JobHasUnsavedChanges());

        frmNewJob* wizard = OpenNewJobWizard(*w);   // Ctrl+N
        ASSERT_NE(wizard, nullptr);
        const QStringList before = user->asked();
        user->QueueAnswer(c.answer);
        ASSERT_NO_FATAL_FAILURE(FillTypedJob(*wizard, {QString::fromLatin1(c.next), QStringLiteral("N44:20:10.0"),
                                                       QStringLiteral("W071:40:05.0"), 236}));
        const QString job = path(QStringLiteral("jobs/") + QString::fromLatin1(c.next) + QStringLiteral(".fmj"));
        dialogs->Queue(job);
        wizard->btnBuildJob->click();
        ASSERT_TRUE(WaitFor([] { return frmNewJob::Loaded() == nullptr; }, 60000)) << "the wizard stayed";
        const QStringList asked = user->asked().mid(before.size());
        ASSERT_FALSE(asked.isEmpty());
        EXPECT_EQ(asked.front(), QStringLiteral("Save changes to ") + QFileInfo(old).completeBaseName() +
                                     QStringLiteral("?"))
            << asked.join(" | ").toStdString();
        EXPECT_TRUE(QFileInfo::exists(job));
        if (c.oldStaysOpen) {
            EXPECT_EQ(Globals().gJobFilePath, old);
            EXPECT_TRUE(modJobFile::JobHasUnsavedChanges());
            EXPECT_EQ(frmDispJobControl::Instance()->DispChannel1->channel(), channel + 1);
            EXPECT_TRUE(asked.filter(QStringLiteral("The new job was saved as")).size() == 1)
                << asked.join(" | ").toStdString();
        } else {
            EXPECT_EQ(Globals().gJobFilePath, job);
            EXPECT_FALSE(Globals().gJobDBPath.isEmpty());
            EXPECT_EQ(frmDispJobControl::Instance()->DispChannel1->channel(), 236);
        }
        files.emplace_back(old, c.oldFileHasChange ? channel + 1 : channel);
    }

    // What each old job's file holds, opened again.
    SetMsgBoxService(boxes);
    contourmgr::ModalDriverForTesting() = nullptr;
    boxes->QueueAnswer(vbNo);   // the changed job left open by Cancel
    modJobFile::CloseJob(false);
    for (const auto& [file, channel] : files) {
        SCOPED_TRACE(file.toStdString());
        modJobFile::OpenJob(file);
        ASSERT_EQ(Globals().gJobFilePath, file);
        db::Database d(Globals().gJobDBPath, db::OpenMode::ReadOnly);
        EXPECT_EQ(d.QueryValue(QStringLiteral("SELECT TChan FROM information")).value_or(QVariant()).toInt(), channel);
        d.Close();
        modJobFile::CloseJob(true);
    }
}

// The folder the last job was saved in and opened from has become read-only
// (a mount now read-only): New Job's "Save Job File" then opens in the job
// folder of the settings ("Jobs"), not in that folder.
TEST_F(FirstFMJob, NewJobSaveDialogPassesOverAReadOnlyFolder)
{
    frmMain* w = StartShown();
    ASSERT_NE(w, nullptr);
    const QString mount = path(QStringLiteral("mount"));
    ASSERT_TRUE(QDir().mkpath(mount));
    ASSERT_NO_FATAL_FAILURE(FillTypedJob(*OpenNewJobWizard(*w), kFirstFMLittleton));
    BuildWizardJob(*frmNewJob::Loaded(), mount + QStringLiteral("/KANS.fmj"));
    ASSERT_EQ(Globals().gJobFilePath, mount + QStringLiteral("/KANS.fmj")) << Asked().join(" | ").toStdString();
    modJobFile::CloseJob(true);
    ASSERT_TRUE(QFile::setPermissions(mount, QFileDevice::ReadOwner | QFileDevice::ExeOwner | QFileDevice::ReadGroup |
                                                 QFileDevice::ExeGroup | QFileDevice::ReadOther | QFileDevice::ExeOther));
    w->RunItem(QStringLiteral("OpenJob"), mount + QStringLiteral("/KANS.fmj"));
    Settle(500);
    ASSERT_EQ(Globals().gJobFilePath, mount + QStringLiteral("/KANS.fmj")) << Asked().join(" | ").toStdString();

    frmNewJob* wizard = OpenNewJobWizard(*w);
    ASSERT_NE(wizard, nullptr);
    ASSERT_NO_FATAL_FAILURE(FillTypedJob(*wizard, {QStringLiteral("Topeka"), QStringLiteral("N44:20:10.0"),
                                                   QStringLiteral("W071:40:05.0"), 236}));
    const std::size_t before = dialogs->asked().size();
    BuildWizardJob(*wizard, path(QStringLiteral("jobs/Topeka.fmj")));
    QFile::setPermissions(mount, QFileDevice::ReadOwner | QFileDevice::WriteOwner | QFileDevice::ExeOwner);
    ASSERT_GT(dialogs->asked().size(), before);
    const auto& asked = dialogs->asked()[before];
    EXPECT_EQ(asked.title, QStringLiteral("Save Job File"));
    const QString jobs = Settings().GetSetting(Globals().AppTitle, QStringLiteral("Folders"), QStringLiteral("gJobDIR"));
    EXPECT_TRUE(jobs.endsWith(QStringLiteral("Jobs"))) << jobs.toStdString();
    EXPECT_EQ(QDir(asked.initial).canonicalPath().toStdString(), QDir(jobs).canonicalPath().toStdString())
        << asked.initial.toStdString();
}

// "Save changes?" answered Yes as New Job builds over a changed job that has
// a file of its own: the job is saved to that file, with no file dialog and
// no "Replace" question, and the new job is built and opened.
TEST_F(FirstFMJob, YesToSaveChangesSavesTheOpenJobToItsOwnFile)
{
    frmMain* w = StartShown();
    ASSERT_NE(w, nullptr);
    ASSERT_NO_FATAL_FAILURE(BuildTypedJob(*w, kFirstFMLittleton));
    const QString littleton = Globals().gJobFilePath;
    ASSERT_EQ(littleton, path(QStringLiteral("jobs/Littleton.fmj")));
    // A change that only a save of the job itself writes: the job's comments.
    {
        db::Database job(Globals().gJobDBPath, db::OpenMode::ReadWrite);
        job.Execute(QStringLiteral("UPDATE information SET Comments = 'kept by the save'"));
    }
    JobFiles().gJobChanged = true;
    const QStringList before = Asked();
    const std::size_t dialogsBefore = dialogs->asked().size();

    boxes->QueueAnswer(vbYes);
    ASSERT_NO_FATAL_FAILURE(
        BuildTypedJob(*w, {QStringLiteral("Second"), QStringLiteral("N44:20:10.0"), QStringLiteral("W071:40:05.0"), 240}));
    const QStringList asked = Asked().mid(before.size());
    EXPECT_EQ(asked.filter(QStringLiteral("Save changes")).size(), 1) << asked.join(" | ").toStdString();
    EXPECT_TRUE(asked.filter(QStringLiteral("Replace")).isEmpty()) << asked.join(" | ").toStdString();
    // The one file dialog is the new job's.
    ASSERT_EQ(dialogs->asked().size(), dialogsBefore + 1);
    EXPECT_EQ(Globals().gJobFilePath, path(QStringLiteral("jobs/Second.fmj")));

    // Littleton's own file holds the change.
    QString comments;
    contourmgr::ModalDriverForTesting() = nullptr;
    {
        modJobFile::OpenJob(littleton);
        ASSERT_FALSE(Globals().gJobDBPath.isEmpty());
        db::Database job(Globals().gJobDBPath, db::OpenMode::ReadOnly);
        comments = job.QueryValue(QStringLiteral("SELECT Comments FROM information")).value_or(QVariant()).toString();
    }
    EXPECT_EQ(comments, QStringLiteral("kept by the save"));
}

// Edit > Job Information... > Save As... with a changed FM job: the save
// closes the job's windows, this one among them, and opens the saved file;
// the program goes on with the new file open and listed as the latest job,
// its class and channel those the window showed.
TEST_F(FirstFMJob, JobInformationSaveAsOpensTheSavedJob)
{
    frmMain* w = StartShown();
    ASSERT_NE(w, nullptr);
    ASSERT_NO_FATAL_FAILURE(BuildTypedJob(*w, kFirstFMLittleton));
    JobFiles().gJobChanged = true;

    w->RunItem(QStringLiteral("JobSettings"));
    QPointer<frmDispTgt> info = frmDispTgt::Loaded();
    ASSERT_FALSE(info.isNull());
    info->tbxJobComments->setPlainText(QStringLiteral("Saved from Job Information"));
    const QString saved = path(QStringLiteral("jobs/Littleton Saved.fmj"));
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
    EXPECT_EQ(job.QueryValue(QStringLiteral("SELECT Comments FROM information")).value_or(QVariant()).toString(),
              QStringLiteral("Saved from Job Information"));
    EXPECT_EQ(job.QueryValue(QStringLiteral("SELECT TChan FROM information")).value_or(QVariant()).toInt(), 240);
}

// The smalls of a first job. The wizard offers only the layers whose data
// ships (roads, railroads, hydrology and city outlines have none: unticked
// and disabled). The typed-site job's Job Information shows its class and the
// international class that goes with it. Edit > What If... opens on the job's
// own station: its channel, classes, comments and centre. "73.207 Min Sep"
// ticked stays ticked when the job is opened again.
TEST_F(FirstFMJob, AReopenedJobKeepsItsRingsAndTheWindowsOpenOnTheJob)
{
    frmMain* w = StartShown();
    ASSERT_NE(w, nullptr);
    {
        frmNewJob* wizard = OpenNewJobWizard(*w);
        ASSERT_NE(wizard, nullptr);
        for (QCheckBox* b : {wizard->cbxST, wizard->cbxCO}) {
            EXPECT_TRUE(b->isEnabled()) << b->text().toStdString();
            EXPECT_TRUE(b->isChecked()) << b->text().toStdString();
        }
        for (QCheckBox* b : {wizard->cbxR1, wizard->cbxR2, wizard->cbxRR, wizard->cbxHY, wizard->cbxPL}) {
            EXPECT_FALSE(b->isEnabled()) << b->text().toStdString();
            EXPECT_FALSE(b->isChecked()) << b->text().toStdString();
            EXPECT_TRUE(b->toolTip().startsWith(QStringLiteral("No data for this layer is installed")));
        }
        ASSERT_NO_FATAL_FAILURE(BuildTypedJob(*wizard, kFirstFMLittleton));
    }
    const QString job = Globals().gJobFilePath;

    // Job Information: the class and its international class.
    w->RunItem(QStringLiteral("JobSettings"));
    frmDispTgt* info = frmDispTgt::Loaded();
    ASSERT_NE(info, nullptr);
    const QString cls = info->cboClass->currentText();
    EXPECT_FALSE(cls.isEmpty());
    EXPECT_EQ(info->cboIClass->currentText(), IntlClassOfClass(cls)) << cls.toStdString();
    EXPECT_FALSE(info->cboIClass->currentText().trimmed().isEmpty());
    info->cmdCancel->click();

    // Edit > What If...: the job's own station.
    MapState().JobComments = QStringLiteral("the job's comments");
    QString shownChannel, shownClass, shownIClass, shownComments;
    double shownLat = 0;
    bool replaceEnabled = true;
    QTimer::singleShot(0, [&] {
        auto* d = qobject_cast<frmWhatIf*>(QApplication::activeModalWidget());
        if (!d)
            return;
        shownChannel = QString::number(d->DispChannel1->value());
        shownClass = d->cboClass->currentText();
        shownIClass = d->cboIClass->currentText();
        shownComments = d->JobComments->toPlainText();
        shownLat = d->QVXLatLon1->LatDDeg();
        replaceEnabled = d->cmdReplace->isEnabled();
        d->cmdCancel->click();
    });
    w->menuItem(QStringLiteral("mnuDisplayWhatIf"))->trigger();
    EXPECT_EQ(shownChannel, QString::number(kFirstFMLittleton.channel));
    EXPECT_EQ(shownClass, MapState().JobClass);
    EXPECT_EQ(shownIClass, MapState().JobIClass);
    EXPECT_FALSE(shownIClass.trimmed().isEmpty());
    EXPECT_EQ(shownComments, QStringLiteral("the job's comments"));
    EXPECT_NEAR(shownLat, 44.0 + 18.0 / 60 + 22.0 / 3600, 1e-3);
    EXPECT_FALSE(replaceEnabled);

    // "73.207 Min Sep" ticked, the job closed and opened again.
    frmDispJobControl* panel = frmDispJobControl::Instance();
    ASSERT_NE(panel, nullptr);
    QListWidget* analysis = panel->list(modPanelState::PanelList::LbAnalysisA);
    ASSERT_NE(analysis, nullptr);
    analysis->item(0)->setCheckState(Qt::Checked);
    Settle(200);
    ASSERT_EQ(modPanelState::Panel().gAnalysisFlags & 1, 1);
    JobFiles().gJobChanged = false;
    w->menuItem(QStringLiteral("mnuFileCloseJob"))->trigger();
    Settle(200);
    ASSERT_TRUE(Globals().gJobDBPath.isEmpty());
    w->RunItem(QStringLiteral("OpenJob"), job);
    Settle(500);
    ASSERT_FALSE(Globals().gJobDBPath.isEmpty());
    panel = frmDispJobControl::Instance();
    ASSERT_NE(panel, nullptr);
    analysis = panel->list(modPanelState::PanelList::LbAnalysisA);
    EXPECT_EQ(analysis->item(0)->text(), QStringLiteral("73.207 Min Sep"));
    EXPECT_EQ(analysis->item(0)->checkState(), Qt::Checked);
    EXPECT_EQ(analysis->item(1)->checkState(), Qt::Unchecked);
    EXPECT_EQ(modPanelState::Panel().gAnalysisFlags & 3, 1);
}

// The population of a job's contour counted on the contour editor's Pop/Area
// tab, over a copy of the program's census data with one record of the
// site's tile damaged in every way a count can be (each table the copy holds
// of the reader's list): the count is the undamaged one less that block, the
// damaged tile is named to the user as the tab shows it, and the error trap
// never shows.
TEST_F(FirstFMJob, ADamagedCensusRecordCostsItsBlockAndItsTileIsNamed)
{
    const QString copy = path(QStringLiteral("census"));
    ASSERT_NO_FATAL_FAILURE(UseCensusCopy(*store, copy));
    frmMain* w = StartShown();
    ASSERT_NE(w, nullptr);
    ASSERT_NO_FATAL_FAILURE(BuildTypedJob(*w, kFirstFMLittleton));
    AnswerSiteElevation([](frmHAAT& d) {
        d.cmdDigital->click();
        d.cmdRef->click();
    });
    frmContour* manager = ProposeAtCentre(*w);
    ASSERT_NE(manager, nullptr);
    const FMContourInfo* prot = ProposedProtected();
    ASSERT_NE(prot, nullptr);
    int protRow = -1;
    for (std::size_t i = 0; i < ContourEngine().gContours.size(); ++i)
        if (&ContourEngine().gContours[i] == prot)
            protRow = static_cast<int>(i) + 1;
    ASSERT_GT(protRow, 0);
    // Options > Contour: the census block counts ticked.
    storedflags::Write(storedflags::kConBlockCensus, true);
    // Edit on the manager's row, the Pop/Area tab clicked, what it shows
    // (and of which contour), and the editor closed.
    FMContourInfo edited;
    const auto countOnTab = [&]() -> QString {
        manager->SelectRows(protRow, protRow);
        manager->mnuContourEdit_Click();
        QPointer<frmEditContour> editor = frmEditContour::Instance();
        if (editor.isNull()) {
            ADD_FAILURE() << "no contour editor";
            return {};
        }
        for (int i = 0; i < editor->tbsOptions->count(); ++i)
            if (editor->tbsOptions->tabText(i) == QStringLiteral("Pop/Area"))
                editor->tbsOptions->setCurrentIndex(i);
        Settle(300);
        if (editor->Edited())
            edited = *editor->Edited();
        const QString shown = editor->lblPopCount->text();
        editor->cmdCancel->click();
        Settle(300);
        return shown;
    };
    const long long whole = BlockCountShown(countOnTab());
    ASSERT_GT(whole, 0);
    ASSERT_TRUE(testutil::NoErrorTrap(Asked().join(QStringLiteral(" | "))));

    // The blocks of the contour within the site's tile, the last in record
    // order with people in it damaged: a cut within its record then costs no
    // other block of the contour.
    ::Contour shape = BuildContourShape(edited, edited.Site.Lat(), edited.Site.Lon());
    const QString tile = census::GetTileName(edited.Site.Lat(), edited.Site.Lon());
    std::vector<CensusBlock_Type> inTile;
    for (const CensusBlock_Type& b : modCensus::GetCBlocksFromPoly(shape.MyPolygon))
        if (census::GetTileName(b.Lat, b.Lon) == tile)
            inTile.push_back(b);
    ASSERT_FALSE(inTile.empty());
    const census::Table counted = gCurrentCensus == 2 ? census::Table::P1_2010 : census::Table::P1_2000;
    int walked = 0;
    bool countedWalked = false;
    for (const census::Table t : census::kTables) {
        const census::TableLayout& l = census::Layout(t);
        QDirIterator found(copy, {tile + QLatin1String(l.packedSuffix)}, QDir::Files, QDirIterator::Subdirectories);
        if (!found.hasNext())
            continue;
        const QString packed = found.next();
        QFile kept(packed);
        ASSERT_TRUE(kept.open(QIODevice::ReadOnly));
        const QByteArray pristinePacked = kept.readAll();
        kept.close();
        const QString plain = path(QStringLiteral("tile"));
        FileExpander::Unpack(packed, plain);
        QFile p(plain);
        ASSERT_TRUE(p.open(QIODevice::ReadOnly));
        const QByteArray pristine = p.readAll();
        p.close();
        std::int32_t recNo = 0;
        int people = 0;
        for (const CensusBlock_Type& b : inTile)
            if (const auto n = FirstCount(pristine, t, b.RecNo); n && *n > 0 && b.RecNo > recNo) {
                recNo = b.RecNo;
                people = *n;
            }
        ASSERT_GT(recNo, 0) << l.packedSuffix;
        for (const auto& [what, bytes] : DamagedTiles(pristine, t, recNo)) {
            SCOPED_TRACE(what);
            QFile d(plain);
            ASSERT_TRUE(d.open(QIODevice::WriteOnly));
            d.write(bytes);
            d.close();
            FileExpander::Pack(plain, packed);
            // The census read afresh, as the program does when its census
            // choice changes.
            modCensus::ReInit();
            const qsizetype before = Asked().size();
            const long long shown = BlockCountShown(countOnTab());
            const QString said = Asked().mid(before).join(QStringLiteral(" | "));
            const bool read = t == counted;
            EXPECT_EQ(shown, read ? whole - people : whole);
            EXPECT_EQ(said.contains(QDir::toNativeSeparators(packed)), read) << said.toStdString();
            EXPECT_TRUE(testutil::NoErrorTrap(said));
            ++walked;
            countedWalked = countedWalked || read;
        }
        QFile back(packed);
        ASSERT_TRUE(back.open(QIODevice::WriteOnly));
        back.write(pristinePacked);
    }
    EXPECT_TRUE(countedWalked) << "the copy holds no tile of the table the count reads";
    EXPECT_GE(walked, 4);
}

// A typed FM job (Sebring, channel 298) open, its working database edited by another program: one
// listed station's power (each power column the job's own schema declares,
// in a table that holds a listed station) set negative, then to a text that
// is no number; the job saved, closed and opened again with File > Open each
// time. The job opens on its channel; the station is named (call sign, field,
// value, why), left out of the station table, and no contour is drawn for it
// (the request names it, the scan leaves it out); the other stations stay; no
// error trap shows.
TEST_F(FirstFMJob, AnEditedPowerInTheJobCostsItsStationNotTheJob)
{
    frmMain* w = StartShown();
    ASSERT_NE(w, nullptr);
    ASSERT_NO_FATAL_FAILURE(
        BuildTypedJob(*w, {QStringLiteral("Sebring"), QStringLiteral("N27:29:44.2"), QStringLiteral("W081:26:27.2"), 298}));
    const QString job = Globals().gJobFilePath;
    const int channel = frmDispJobControl::Instance()->DispChannel1->channel();
    const auto calls = [] {
        QStringList c;
        FrmDispGridOnly* table = stationgrid::gFMGrid().data();
        const QAbstractItemModel* m = table ? table->DataGrid1->model() : nullptr;
        for (int col = 0; m && col < m->columnCount(); ++col)
            if (m->headerData(col, Qt::Horizontal).toString() == QLatin1String("Callsign"))
                for (int r = 0; r < m->rowCount(); ++r)
                    c << m->data(m->index(r, col)).toString().trimmed();
        return c;
    };
    ASSERT_TRUE(WaitFor([&] { return modStationList::Current().NewDataCurrent && !calls().isEmpty(); }, 60000));
    const QStringList before = calls();

    int walked = 0;
    for (const integration::PowerColumn& c : integration::PowerColumnsOf(Globals().gJobDBPath)) {
        // The first station of the table that the station table lists.
        qint64 key = 0;
        QString call;
        {
            db::Database d(Globals().gJobDBPath, db::OpenMode::ReadOnly);
            if (!d.ColumnExists(c.table, QStringLiteral("application_id")))
                continue;
            db::Statement st = d.Prepare(
                QStringLiteral("SELECT t.application_id, TRIM(l.fac_callsign) FROM %1 t JOIN tempdisplay l ON "
                               "l.application_id = t.application_id WHERE TRIM(l.fac_callsign) <> '' ORDER BY t.rowid")
                    .arg(c.table));
            while (st.Step()) {
                if (before.count(st.GetText(1)) == 1) {
                    key = st.GetInt64(0);
                    call = st.GetText(1);
                    break;
                }
            }
            if (key == 0)
                continue;  // no station of this table is shown in the table
        }
        for (const integration::BadPower& bad : integration::BadPowers()) {
            SCOPED_TRACE((c.table + QLatin1Char('.') + c.column + QLatin1Char(' ') + QLatin1String(bad.shown) +
                          QStringLiteral(" in ") + call)
                             .toStdString());
            const QString where = QStringLiteral("application_id = %1").arg(key);
            const std::optional<QVariant> kept =
                integration::EditByAnotherProgram(Globals().gJobDBPath, c.table, c.column, where, bad.value);
            ASSERT_TRUE(kept.has_value());
            ++walked;
            ASSERT_TRUE(SaveCloseAndOpenAgain(
                *w, job, [&] { return modStationList::Current().NewDataCurrent && !calls().isEmpty(); }))
                << Asked().join(" | ").toStdString();
            // The contour request for the station, and the scan's reader.
            FMContourInfo contour;
            EXPECT_FALSE(GCI_ContourInfoByKey(ReadStationRecord(static_cast<std::int32_t>(key), Globals().gJobDBPath),
                                              contour, true));
            FMContourInfo scanned;
            EXPECT_FALSE(GCI_ContourInfoByKeyForAutoScan(static_cast<std::int32_t>(key), Globals().gJobDBPath,
                                                         Datum::NAD83, scanned, true));
            QCoreApplication::processEvents();
            const QString said = Asked().join(QStringLiteral(" | "));
            EXPECT_TRUE(testutil::NoErrorTrap(said));
            EXPECT_FALSE(said.contains(QLatin1String("Invalid or Damaged Jobfile"))) << said.toStdString();
            ASSERT_NE(frmDispJobControl::Instance(), nullptr);
            EXPECT_EQ(frmDispJobControl::Instance()->DispChannel1->channel(), channel);
            EXPECT_TRUE(modStationList::Current().NewDataCurrent);
            const QString named = call + QStringLiteral(": ") + c.column + QLatin1Char(' ') + QLatin1String(bad.shown) +
                                  QLatin1Char(' ') + QLatin1String(bad.why);
            EXPECT_TRUE(said.contains(named)) << named.toStdString() << " | " << said.toStdString();
            // ... and by the contour request, with the same field and why.
            EXPECT_TRUE(said.contains(QStringLiteral("No contour is drawn for this station")) &&
                        said.contains(call + QStringLiteral(": ") + c.column + QLatin1Char(' ')))
                << said.toStdString();
            const QStringList now = calls();
            EXPECT_EQ(now.count(call), before.count(call) - 1) << now.join(" ").toStdString();
            EXPECT_EQ(now.size(), before.size() - 1) << now.join(" ").toStdString();
            integration::EditByAnotherProgram(Globals().gJobDBPath, c.table, c.column, where, *kept);
        }
    }
    EXPECT_GE(walked, 6) << "the job's fm_data power columns were not all walked";
}

