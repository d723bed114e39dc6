// A path-loss grid whose edges are the job's own bounds, off the bin's grid,
// on the user's road: the server's grid built into a propagation file by the
// propagation manager, added to the Coverage Manager, and its station's
// "Export to CSV file..." through the main window's item. Every cell of the
// server's grid, its south row too, is read once at its own place.
#include "app/coverage/modPropagation.h"
#include "app/coverage/stations/modCoverageStations.h"
#include "app/coverage/windows/stations/frmCoverage.h"
#include "app/core/modMainWindow.h"
#include "app/map/OverlayData.h"
#include "app/map/modMapState.h"
#include "app/shell/Registrations.h"
#include "app/shell/frmMain.h"
#include "components/propmanager/PropJob.h"
#include "platform/ui/Dialogs.h"
#include "platform/ui/MsgBox.h"
#include "tests/app/shell/ProgramTestState.h"

#include <QAction>
#include <QApplication>
#include <QPushButton>
#include <QTabWidget>
#include <QTableWidget>
#include <QDir>
#include <QFile>
#include <QImage>
#include <QTemporaryDir>

#include <gtest/gtest.h>

#include <cmath>
#include <functional>
#include <memory>

namespace {

// North Platte, Nebraska: a 12 km job at 15" bins whose bounds the user's
// radius set, not the bin's grid (41.2330539 N is 9895.93 bins, 41.0169440 N
// 9844.07). The server's rows run from North down to the last one not south
// of South (52), its columns from West by the job's last column (69). The
// second grid's edges lie half a bin off the bin's grid, where a point
// snapped to that grid first is as near one row as the next.
constexpr double kBin = 15.0 / 3600.0;
struct Edges { double north, south, west, east; };
constexpr Edges kGrids[] = {
    {41.2330539, 41.0169440, -100.9097217, -100.6262000},
    {9896.5 * kBin, 9844.9 * kBin, -24218.5 * kBin, -24150.2 * kBin},
};
constexpr int kRows = 52, kColumns = 69;
constexpr double kSiteLat = 41.1250000, kSiteLon = -100.7666667;

// A loss of every cell its own (dB), rising off to the south-east.
double Loss_dB(int row, int col) { return 104.0 + 0.071 * row + 0.013 * col; }

// The server's finished grid: its head, then kRows rows of kColumns cells,
// north first, each 100 x the loss, or the no-value mark 32767 where `noValue` says.
QString WriteServerGrid(const QString& folder, const Edges& e,
                        const std::function<bool(int row, int col)>& noValue = {})
{
    propmgr::PathLossHead_Type h;
    h.Head.CoName = "Zorvane,Inc.";
    h.Head.Memo = "Zorvane Propagation Queue File";
    h.ITM.Confidence = 50;
    h.ITM.Reliability = 50;
    h.Site.ID = "NPLATTE";
    h.Site.Lat = kSiteLat;
    h.Site.Lon = kSiteLon;
    h.Site.Frequency = 100.0f;
    h.Site.TerrainCode = 9;
    h.Site.Radius = 12;
    h.Site.BinSize = kBin;
    h.Site.FilePath = "C:\\Queue\\_nplatte.queued";
    h.RowLat = e.north;
    h.North = e.north;
    h.South = e.south;
    h.West = e.west;
    h.East = e.east;
    h.LastColumn = kColumns - 1;
    const auto head = propmgr::WritePathLossHead(h);
    QByteArray b(reinterpret_cast<const char*>(head.data()), static_cast<qsizetype>(head.size()));
    for (int r = 0; r < kRows; ++r)
        for (int c = 0; c < kColumns; ++c) {
            const auto v = noValue && noValue(r, c) ? std::uint16_t{32767}
                                                    : static_cast<std::uint16_t>(std::lround(100.0 * Loss_dB(r, c)));
            b.append(static_cast<char>(v & 0xFF));
            b.append(static_cast<char>(v >> 8));
        }
    const QString path = QDir(folder).filePath(QStringLiteral("_nplatte.pathloss"));
    QFile f(path);
    EXPECT_TRUE(f.open(QIODevice::WriteOnly));
    f.write(b);
    return path;
}

class CoverageGridEdges : public ::testing::Test {
protected:
    void SetUp() override
    {
        ASSERT_TRUE(root.isValid());
        run = programtest::StartProgramTest(QDir(root.path()), {"user", "work", "config", "res", "jobs"}, 14400, 0);
        modCoverageStations::ReleaseCoverage();
        RegisterEverything();
    }
    void TearDown() override
    {
        modCoverageStations::ReleaseCoverage();
        programtest::EndProgramTest();
    }
    QString Path(const QString& name) const { return QDir(root.path()).filePath(name); }
    // The program's main window (made on first use) with the Coverage
    // Manager open and the propagation file added to its coverage list.
    frmCoverage* ManagerWith(const QString& prop)
    {
        if (MainWindow() == nullptr)
            return nullptr;
        frmMain& w = *MainForm();
        w.initMainButtons();
        w.show();
        frmMain::OpenRegisteredForm(QStringLiteral("frmCoverage"));
        frmCoverage* manager = nullptr;
        for (QWidget* top : QApplication::topLevelWidgets())
            if (auto* c = dynamic_cast<frmCoverage*>(top))
                manager = c;
        if (manager == nullptr)
            return nullptr;
        run.dialogs->Queue(QStringList{prop});
        manager->TabStrip1->setCurrentIndex(0);
        manager->cmdAddStation[frmCoverage::kCoverage]->click();
        return manager;
    }

    QTemporaryDir root;
    programtest::ProgramTestRun run;
};

}  // namespace

class CoverageGridEdgesOf : public CoverageGridEdges, public ::testing::WithParamInterface<Edges> {};

INSTANTIATE_TEST_SUITE_P(OffTheBinGrid, CoverageGridEdgesOf, ::testing::ValuesIn(kGrids));

TEST_P(CoverageGridEdgesOf, EveryCellIsExportedAtItsOwnPlace)
{
    const Edges e = GetParam();
    const double kNorth = e.north, kWest = e.west;
    // The propagation manager's build of the server's grid: 1 kW at 100 MHz,
    // omnidirectional, so a cell's field is one constant less its loss.
    propmgr::PropJobInputs in = propmgr::DefaultInputs();
    in.pathLossFile = WriteServerGrid(Path(QStringLiteral("work")), e);
    in.erp_kw = 1.0;
    in.freq_mhz = 100.0;
    in.keyFreq_mhz = 100.0f;
    const QString prop = Path(QStringLiteral("jobs/NPLATTE.qvprop"));
    propmgr::BuildPropJob(in, prop);

    // Its picture: a pixel fewer each way than the grid, the south row in
    // colour like the rest (every cell is within the key's bands).
    {
        const QString bmp = Path(QStringLiteral("work/_nplatte.bmp"));
        const QString folder = Path(QStringLiteral("unpacked"));
        QDir().mkpath(folder);
        const QImage picture(propmgr::UnpackPropFile(prop, folder).bmp);
        ASSERT_FALSE(picture.isNull()) << bmp.toStdString();
        EXPECT_EQ(picture.height(), kRows - 1);
        EXPECT_EQ(picture.width(), kColumns - 1);
        const auto back = propmgr::SplitColor(in.backColor);
        const QColor background(back.Red, back.Green, back.Blue);
        for (int y = 0; y < picture.height(); ++y)
            for (int x = 0; x < picture.width(); ++x)
                ASSERT_NE(picture.pixelColor(x, y), background) << "pixel " << x << "," << y;
    }

    frmCoverage* manager = ManagerWith(prop);
    ASSERT_NE(manager, nullptr);
    ASSERT_EQ(manager->grdCov->rowCount(), 1);

    // The station's lines reach the grid's south row at its own latitude.
    const PropStation_Type& st = Overlays().coverage.gCovStations.front();
    double southmost = 90;
    for (const PropLine_Type& l : st.Lines)
        southmost = std::min(southmost, l.StartLat);
    EXPECT_NEAR(southmost, kNorth - (kRows - 1) * kBin, 1e-9);

    const QString csv = Path(QStringLiteral("user/NPLATTE.csv"));
    run.dialogs->Queue(csv);
    // The save question starts in the job's folder, not where the program was started.
    Globals().gJobDIR = Path(QStringLiteral("jobs"));
    manager->grdCov->setCurrentCell(0, 0);
    ASSERT_TRUE(manager->PreparePopup(0));
    manager->mnuStationExport->trigger();
    ASSERT_FALSE(run.dialogs->asked().empty());
    EXPECT_EQ(run.dialogs->asked().back().title, QStringLiteral("Save Coverage to CSV"));
    EXPECT_EQ(run.dialogs->asked().back().initial, Path(QStringLiteral("jobs")));
    QFile f(csv);
    ASSERT_TRUE(f.open(QIODevice::ReadOnly)) << csv.toStdString();
    QList<QByteArray> lines = f.readAll().split('\n');
    ASSERT_FALSE(lines.isEmpty());
    lines.removeLast();   // the empty rest after the last line end
    ASSERT_EQ(lines.size(), kColumns * kRows);
    // field + loss is the one constant of the build at every cell: each line
    // holds its own cell's value, none blank.
    std::optional<double> sum;
    for (int c = 0; c < kColumns; ++c)
        for (int k = 0; k < kRows; ++k) {
            const QList<QByteArray> fields = lines[c * kRows + k].trimmed().split(',');
            ASSERT_GE(fields.size(), 3) << c << "," << k;
            const int row = kRows - 1 - k;   // south to north along the column
            EXPECT_NEAR(fields[0].toDouble(), kWest + c * kBin, 1e-7) << c << "," << k;
            EXPECT_NEAR(fields[1].toDouble(), kNorth - row * kBin, 1e-7) << c << "," << k;
            ASSERT_FALSE(fields[2].trimmed().isEmpty()) << "no value at column " << c << ", row " << row;
            const double s = fields[2].trimmed().toDouble() + Loss_dB(row, c);
            if (!sum)
                sum = s;
            EXPECT_NEAR(s, *sum, 0.03) << c << "," << k;
            EXPECT_EQ(fields.size() == 4, k == 0) << c << "," << k;
        }
    EXPECT_TRUE(run.boxes->asked().empty()) << run.boxes->asked().front().text.toStdString();
    manager->close();
}

// Cells the server has no value for (a path across missing terrain) are blank
// in the export, never a field made from the no-value mark: a block off the
// grid's centre, rows 20 to 27 and columns 40 to 52.
TEST_F(CoverageGridEdges, ACellWithNoValueIsExportedBlank)
{
    const auto missing = [](int row, int col) { return row >= 20 && row <= 27 && col >= 40 && col <= 52; };
    propmgr::PropJobInputs in = propmgr::DefaultInputs();
    in.pathLossFile = WriteServerGrid(Path(QStringLiteral("work")), kGrids[0], missing);
    in.erp_kw = 1.0;
    in.freq_mhz = 100.0;
    in.keyFreq_mhz = 100.0f;
    const QString prop = Path(QStringLiteral("jobs/NPLATTE.qvprop"));
    propmgr::BuildPropJob(in, prop);

    frmCoverage* manager = ManagerWith(prop);
    ASSERT_NE(manager, nullptr);
    ASSERT_EQ(manager->grdCov->rowCount(), 1);

    const QString csv = Path(QStringLiteral("user/NPLATTE.csv"));
    run.dialogs->Queue(csv);
    manager->grdCov->setCurrentCell(0, 0);
    ASSERT_TRUE(manager->PreparePopup(0));
    manager->mnuStationExport->trigger();
    QFile f(csv);
    ASSERT_TRUE(f.open(QIODevice::ReadOnly)) << csv.toStdString();
    QList<QByteArray> lines = f.readAll().split('\n');
    ASSERT_FALSE(lines.isEmpty());
    lines.removeLast();
    ASSERT_EQ(lines.size(), kColumns * kRows);
    int blanks = 0;
    for (int c = 0; c < kColumns; ++c)
        for (int k = 0; k < kRows; ++k) {
            const QList<QByteArray> fields = lines[c * kRows + k].trimmed().split(',');
            ASSERT_GE(fields.size(), 3) << c << "," << k;
            const int row = kRows - 1 - k;
            const QByteArray field = fields[2].trimmed();
            EXPECT_EQ(field.isEmpty(), missing(row, c)) << "column " << c << ", row " << row << ": " << field.data();
            blanks += field.isEmpty() ? 1 : 0;
        }
    EXPECT_EQ(blanks, 8 * 13);
    EXPECT_TRUE(run.boxes->asked().empty()) << run.boxes->asked().front().text.toStdString();
    manager->close();
}
