#include "app/coverage/stations/modCoverageStations.h"
#include "app/coverage/windows/stations/frmCoverage.h"
#include "app/contours/ContourEngine.h"

#include "components/propmanager/PropFiles.h"
#include "platform/ui/Dialogs.h"
#include "platform/ui/MsgBox.h"
#include "platform/ui/VbColor.h"
#include "tests/testmain/CoverageFile.h"
#include <QApplication>
#include <QKeyEvent>
#include <QRadioButton>
#include <QTabWidget>
#include <QTableWidget>
#include <QAction>
#include <QGroupBox>

#include <QByteArray>
#include <QFile>
#include <QPushButton>
#include <QTemporaryDir>

#include <gtest/gtest.h>

#include <QFileInfo>
#include <QStringList>

#include <array>
#include <functional>
#include <cmath>
#include <optional>
#include <set>

using namespace modCoverageStations;

namespace {

// A propagation file of one 98.1 MHz station over a 3 x 4 cell level grid
// (0.1 degree bins) whose every cell is `dBu`, with a key of levels
// 90 .. 40 dB(uV/m) and colours 100 .. 106.
// The same over `rows` x `cols` cells from (10 + (rows - 1) / 10 N, west), each cell's field
// strength given by row (north first) and column; the level grid holds one row more beyond
// South, as the propagation manager writes it.
QString MakeGridPropFile(const QTemporaryDir& dir, const QString& base, double west, int rows, int cols,
                         const std::function<double(int row, int col)>& dBu,
                         const std::function<void(propmgr::CoverageKey_Type&)>& tweakKey = {})
{
    testutil::CoverageFile c;
    c.base = base;
    c.siteLat_deg = 10.1;
    c.siteLon_deg = west + 0.1;
    c.north_deg = 10.0 + 0.1 * (rows - 1);
    c.south_deg = 10.0;
    c.west_deg = west;
    c.east_deg = west + 0.1 * (cols - 1);
    c.indexRows = rows + 1;
    c.columns = cols;
    c.dBu = [&](int r, int col) { return r == rows ? std::nullopt : std::optional<double>(dBu(r, col)); };
    c.tweakKey = tweakKey;
    return testutil::WriteCoverageFile(dir.path(), c);
}

QString MakePropFile(const QTemporaryDir& dir, const QString& base, double west, double dBu,
                     const std::function<void(propmgr::CoverageKey_Type&)>& tweakKey = {})
{
    return MakeGridPropFile(dir, base, west, 3, 3, [dBu](int, int) { return dBu; }, tweakKey);
}

class CoverageStations : public ::testing::Test {
protected:
    void SetUp() override { ReleaseCoverage(); }
    void TearDown() override { ReleaseCoverage(); }
};

}  // namespace

TEST_F(CoverageStations, APropagationFileBecomesAStationWithLines)
{
    QTemporaryDir src, work;
    const QString file = MakePropFile(src, QStringLiteral("KAAA"), 0.0, 95);
    const PropStation_Type& st = AddStation(ListKind::Coverage, file, work.path());
    EXPECT_EQ(st.ID, QStringLiteral("KAAA"));
    EXPECT_NEAR(st.Bin, 360.0f, 1e-3);
    ASSERT_FALSE(st.Lines.empty());
    for (const auto& l : st.Lines)
        EXPECT_EQ(l.Color, 100);
    EXPECT_EQ(Overlays().coverage.gCovStations.size(), 1u);
    EXPECT_TRUE(Lists().gCovDirty);
    EXPECT_EQ(modPropagation::Key().gCovKeyLevels[6], 40);

    // A second, weaker station further east: the composite takes each cell's
    // stronger level, over the union of the two grids.
    AddStation(ListKind::Coverage, MakePropFile(src, QStringLiteral("KBBB"), 0.1, 62), work.path());
    MakeCompositeCovFile();
    EXPECT_FALSE(Lists().gCovDirty);
    bool strong = false, weak = false;
    for (const auto& l : Overlays().coverage.gCovLines) {
        strong = strong || l.Color == 100;
        weak = weak || l.Color == 104;
    }
    EXPECT_TRUE(strong);
    EXPECT_TRUE(weak);
}

// The CSV export of a station walks every cell of its grid, the south edge included: a grid of
// 4 rows by 6 columns (0.1 degree) gives 24 lines, 4 to a column, each column's first line (the
// one marked K) on South with the field the job computed there.
TEST_F(CoverageStations, TheCsvExportHoldsEveryRowOfTheGridWithItsSouthEdge)
{
    QTemporaryDir src, work;
    const auto field = [](int row, int col) { return 80.0 - 5.0 * row - col; };
    const PropStation_Type& st = AddStation(
        ListKind::Coverage, MakeGridPropFile(src, QStringLiteral("KCSV"), -0.3, 4, 6, field), work.path());
    const auto grid = OpenLevelGrid(st.IndexFile);
    ASSERT_TRUE(grid);
    modPropagation::CovKeyArrays scratch;
    const double freq = ReadLevelKey(st.KeyFile, scratch);
    const QList<QByteArray> lines = modPropagation::CoverageCsv(*grid, freq).split('\n');
    ASSERT_EQ(lines.size(), 6 * 4 + 1);  // and the empty rest after the last line end
    for (int c = 0; c < 6; ++c)
        for (int k = 0; k < 4; ++k) {
            const QList<QByteArray> fields = lines[c * 4 + k].trimmed().split(',');
            ASSERT_GE(fields.size(), 3) << c << "," << k;
            EXPECT_NEAR(fields[0].toDouble(), -0.3 + 0.1 * c, 1e-6) << c << "," << k;
            EXPECT_NEAR(fields[1].toDouble(), 10.0 + 0.1 * k, 1e-6) << c << "," << k;
            // South to north along the column: row 3 (the south edge) first.
            EXPECT_NEAR(fields[2].trimmed().toDouble(), field(3 - k, c), 0.01) << c << "," << k;
            EXPECT_EQ(fields.size() == 4, k == 0) << c << "," << k;
        }
}

TEST_F(CoverageStations, RefusedFilesChangeNothing)
{
    QTemporaryDir src, work;
    struct Case {
        const char* name;
        QByteArray bytes;
    } cases[] = {{"empty.qvprop", {}}, {"foreign.qvprop", QByteArray("PK\x03\x04 not really a zip", 25)},
                 {"text.qvprop", "hello"}};
    for (const Case& c : cases) {
        const QString path = src.filePath(QString::fromLatin1(c.name));
        QFile f(path);
        ASSERT_TRUE(f.open(QIODevice::WriteOnly));
        f.write(c.bytes);
        f.close();
        EXPECT_ANY_THROW(AddStation(ListKind::Interference, path, work.path())) << c.name;
        EXPECT_TRUE(Overlays().coverage.gIntStations.empty());
        EXPECT_TRUE(Lists().gIntFreqs.empty());
    }
}

TEST_F(CoverageStations, InterferenceStationsKeepTheirFrequenciesThroughDeletes)
{
    QTemporaryDir src, work;
    for (int i = 0; i < 5; ++i)
        AddStation(ListKind::Interference, MakePropFile(src, QStringLiteral("K%1").arg(i), 0.0, 70), work.path());
    Lists().gIntFreqs = {88.1f, 88.3f, 88.5f, 88.7f, 88.9f};
    for (int i = 4; i >= 2; --i)
        RemoveStation(ListKind::Interference, i);
    ASSERT_EQ(Overlays().coverage.gIntStations.size(), 2u);
    EXPECT_EQ(Overlays().coverage.gIntStations[0].ID, QStringLiteral("K0"));
    EXPECT_EQ(Overlays().coverage.gIntStations[1].ID, QStringLiteral("K4"));
    EXPECT_EQ(Lists().gIntFreqs, (std::vector<float>{88.1f, 88.9f}));
}

TEST_F(CoverageStations, ExchangeFileGivesTheListsAndFrequenciesBack)
{
    QTemporaryDir src, work;
    AddStation(ListKind::Coverage, MakePropFile(src, QStringLiteral("KCOV"), 0.0, 95), work.path());
    AddStation(ListKind::BestServer, MakePropFile(src, QStringLiteral("KBST"), 0.0, 80), work.path());
    AddStation(ListKind::Interference, MakePropFile(src, QStringLiteral("KINT"), 0.0, 70), work.path());
    const auto lines = Overlays().coverage.gCovStations[0].Lines;
    const QString cov = src.filePath(QStringLiteral("study.cov"));
    ExportCoverageFile(cov);

    // The frequencies are not in the file: they come back from the keys.
    Lists().gIntFreqs.clear();
    Overlays().coverage.gCovStations.clear();
    ImportCoverageFile(cov);
    ASSERT_EQ(Overlays().coverage.gCovStations.size(), 1u);
    EXPECT_EQ(Overlays().coverage.gCovStations[0].Lines.size(), lines.size());
    EXPECT_EQ(Overlays().coverage.gBstStations[0].ID, QStringLiteral("KBST"));
    EXPECT_EQ(Overlays().coverage.gIntStations[0].ID, QStringLiteral("KINT"));
    ASSERT_EQ(Lists().gIntFreqs.size(), 1u);
    EXPECT_NEAR(Lists().gIntFreqs[0], 98.1f, 1e-4);
    EXPECT_TRUE(Lists().gIntDirty);
}

TEST_F(CoverageStations, BestServerStationsTraceTheirKeysMaximum)
{
    QTemporaryDir src, work;
    // The fixture key holds a best-server maximum of 0 (every valued cell is
    // drawn) in colour 0: the station's lines cover its whole grid.
    const PropStation_Type& st =
        AddStation(ListKind::BestServer, MakePropFile(src, QStringLiteral("KBST"), 0.0, 70), work.path());
    ASSERT_FALSE(st.Lines.empty());
    EXPECT_GT(st.Lines.front().StartLat, st.Lines.front().EndLat);   // north to south
    AddStation(ListKind::BestServer, MakePropFile(src, QStringLiteral("KBS2"), 0.1, 80), work.path());
    MakeCompositeBstFile();
    EXPECT_FALSE(Lists().gBstDirty);
    EXPECT_FALSE(Overlays().coverage.gBstLines.empty());
}

TEST_F(CoverageStations, TheLineTypeButtonMakesTheCompositeAHatchAndBack)
{
    QTemporaryDir src, work;
    AddStation(ListKind::Coverage, MakePropFile(src, QStringLiteral("KAAA"), 0.0, 95), work.path());
    AddStation(ListKind::Coverage, MakePropFile(src, QStringLiteral("KBBB"), 0.1, 62), work.path());
    CoverageState& cov = Overlays().coverage;
    cov.gCovShowMode = 1;
    MakeCompositeCovFile();
    ASSERT_FALSE(cov.gCovLines.empty());
    EXPECT_TRUE(cov.gCovHatch.empty());

    frmCoverage w;
    w.OptShow[1]->click();   // the composite, which the window does not open on
    EXPECT_EQ(w.cmdLineType->text(), QStringLiteral("Lines"));
    w.cmdLineType->click();
    EXPECT_TRUE(cov.gCovHatchMode);
    EXPECT_EQ(w.cmdLineType->text(), QStringLiteral("Hatch"));
    // 0.0..0.3 E, rows 10.2 to 10.0 N (a grid's rows run from its north
    // edge down to its south edge) at 0.1 degrees: 12 cells, each marked
    // once; the overlap goes to the 95 dBu station, the 62 dBu one keeps its
    // own east column.
    ASSERT_EQ(cov.gCovHatch.size(), 12u);
    int strong = 0;
    for (const PropHatch_Type& h : cov.gCovHatch)
        strong += h.Color == 100;
    EXPECT_EQ(strong, 9);
    EXPECT_FALSE(Lists().gCovDirty);

    // Back to lines: made again, the hatch is left as it was.
    cov.gCovLines.clear();
    w.cmdLineType->click();
    EXPECT_FALSE(cov.gCovHatchMode);
    EXPECT_EQ(w.cmdLineType->text(), QStringLiteral("Lines"));
    EXPECT_FALSE(cov.gCovLines.empty());
    EXPECT_EQ(cov.gCovHatch.size(), 12u);
}

namespace {

// A key file (and, with people, its population file) of a Longley-Rice grid:
// 15" bins, site 46.5 N 122.25 W, levels 70 .. 10 dBu.
QString MakeReportKey(const QTemporaryDir& dir, const std::optional<std::array<std::int32_t, 7>>& people,
                      int disabled = 0)
{
    propmgr::PathLossHead_Type h;
    h.Site.ID = "KRPT";
    h.Site.Lat = 46.5;
    h.Site.Lon = -122.25;
    h.Site.RxHeightAGL = 9;
    h.Site.TxHeightAMSL = 512.5f;
    h.Site.Frequency = 98.1f;
    h.Site.TerrainCode = 5;
    h.Site.Radius = 80;
    h.Site.BinSize = 15.0 / 3600.0;
    h.ITM.Polarization = 1;
    h.ITM.RadioClimate = 7;
    h.ITM.Dielectric = 15;
    h.ITM.Conductivity = 0.005;
    h.ITM.SurfRef = 301;
    h.ITM.Confidence = 50;
    h.ITM.Reliability = 90;
    propmgr::CoverageKey_Type key;
    key.Level = {70, 60, 50, 40, 30, 20, 10};
    key.LevelColor = {0x0000FF, 0x00FF00, 0xFF0000, 0x102030, 0, 0, 0};
    if (disabled)
        key.LevelDisabled[static_cast<std::size_t>(disabled)] = 1;
    const QString keyFile = dir.filePath(QStringLiteral("KRPT.key"));
    propmgr::WriteCoverageKeyFile(keyFile, h, key);
    if (people) {
        propmgr::PopRanges ranges{};
        for (std::size_t i = 0; i < 7; ++i)
            ranges[i].Population = (*people)[i];
        propmgr::WritePopFile(dir.filePath(QStringLiteral("KRPT.pop")), h, true, false, ranges);
    }
    return keyFile;
}

}  // namespace

// Esc pressed in the manager's table is its Close: the window goes.
TEST_F(CoverageStations, EscInTheManagerIsItsClose)
{
    frmCoverage w;
    w.show();
    QWidget* control = w.findChild<QTableWidget*>();
    ASSERT_NE(control, nullptr);
    control->setFocus();
    QKeyEvent esc(QEvent::KeyPress, Qt::Key_Escape, Qt::NoModifier);
    QApplication::sendEvent(control, &esc);
    EXPECT_FALSE(w.isVisible());
}

TEST_F(CoverageStations, LongleyRiceReportListsTheParametersAndPeoplePerBand)
{
    QTemporaryDir dir;
    const std::array<std::int32_t, 7> people{100, 200, 300, 400, 500, 600, 700};
    const QStringList lines =
        QString::fromLatin1(LRReportText(QStringLiteral("KRPT"), MakeReportKey(dir, people))).split(QStringLiteral("\r\n"));
    auto value = [&](const QString& label) {
        for (const QString& l : lines)
            if (l.startsWith(label))
                return l.mid(34);
        return QStringLiteral("(missing)");
    };
    EXPECT_EQ(lines[0], QStringLiteral("Longley-Rice Parameters - KRPT"));
    EXPECT_EQ(lines[2], QStringLiteral("Transmitter Radiation Centerline:\t512.5 m AMSL"));
    EXPECT_EQ(value(QStringLiteral("Bin Size:")), QStringLiteral("15 Arc-Seconds"));
    EXPECT_EQ(value(QStringLiteral("Analysis Radius:")), QStringLiteral("80 km"));
    // West longitudes are negative: the hemisphere follows the sign.
    EXPECT_TRUE(value(QStringLiteral("Transmitter Location:")).endsWith(QStringLiteral(" North ")));
    EXPECT_EQ(lines[7], QString(33, QLatin1Char(' ')) + QStringLiteral("\t+122:15:00 West "));
    EXPECT_EQ(value(QStringLiteral("Terrain Data Source:")), QStringLiteral("Undefined"));
    // Climates are numbered 1 to 7 as the model publishes them: 7 is the last, not beyond the list.
    EXPECT_EQ(value(QStringLiteral("Radio Climate:")), QStringLiteral("Maritime Temperate, Over Sea"));
    EXPECT_EQ(value(QStringLiteral("Antenna Polarization:")), QStringLiteral("Vertical"));
    EXPECT_EQ(value(QStringLiteral("Conductivity:")), QStringLiteral("0.005 S/m"));
    EXPECT_EQ(value(QStringLiteral("Frequency:")), QStringLiteral("98.1 MHz"));
    EXPECT_TRUE(lines.contains(QStringLiteral("Based on US Census 2010 Data.")));
    EXPECT_TRUE(lines.contains(QStringLiteral("Using Spread Information.")));
    const qsizetype head = lines.indexOf(QStringLiteral("Or equal to:\tPopulation\tTotal Pop\tColor Code"));
    ASSERT_GT(head, 0);
    EXPECT_EQ(lines[head + 1], QStringLiteral("70 dBu\t100       \t100        \tRed:255 Green:000 Blue:000"));
    EXPECT_EQ(lines[head + 4], QStringLiteral("40 dBu\t400       \t1,000      \tRed:048 Green:032 Blue:016"));
    EXPECT_EQ(lines[head + 7].section(QLatin1Char('\t'), 1, 2), QStringLiteral("700       \t2,800      "));

    // Band 1 (60 dBu) disabled: no row; its people go to the 50 dBu row, the totals stand.
    QTemporaryDir dir2;
    const QStringList off = QString::fromLatin1(LRReportText(QStringLiteral("KRPT"), MakeReportKey(dir2, people, 1)))
                                .split(QStringLiteral("\r\n"));
    const qsizetype head2 = off.indexOf(QStringLiteral("Or equal to:\tPopulation\tTotal Pop\tColor Code"));
    ASSERT_GT(head2, 0);
    EXPECT_TRUE(off[head2 + 2].startsWith(QStringLiteral("50 dBu\t500       \t600        \t")));

    // Without a population file: the parameters and two empty lines only.
    QTemporaryDir dir3;
    const QByteArray bare = LRReportText(QStringLiteral("KRPT"), MakeReportKey(dir3, std::nullopt));
    EXPECT_TRUE(bare.endsWith("ERP:                             \t_______ Watts\r\n\r\n\r\n"));
    EXPECT_FALSE(bare.contains("Population"));

    // No such station: refused before anything is written.
    const QString out = dir.filePath(QStringLiteral("report.txt"));
    EXPECT_ANY_THROW(ExportLRReport(1, out));
    EXPECT_FALSE(QFileInfo::exists(out));
}

TEST_F(CoverageStations, CoverageToContourJoinsTheCurrentContourGroup)
{
    QTemporaryDir src, work;
    AddStation(ListKind::Coverage, MakePropFile(src, QStringLiteral("KAAA"), 0.0, 95), work.path());
    ResetContourEngine();
    // No group open: a plain refusal, nothing added.
    EXPECT_THROW(ExportCoverageContour(1, 60), std::runtime_error);
    // No such station.
    auto group = std::make_shared<ContourGroup>();
    group->Name = QStringLiteral("FM");
    ContourEngine().gContourGroup = group;
    EXPECT_THROW(ExportCoverageContour(2, 60), std::runtime_error);
    EXPECT_EQ(group->Count(), 0);

    int reloads = 0;
    ContourEngine().host.loadStations = [&](int) { ++reloads; };
    ExportCoverageContour(1, 60);
    ASSERT_EQ(group->Count(), 1);
    const FMContourInfo& r = group->Records().front();
    EXPECT_EQ(r.StnClass, QStringLiteral("First Crossing"));
    EXPECT_EQ(r.ID, MakeContourID(QStringLiteral("*KAAA"), -13000));
    EXPECT_EQ(r.Color, 65280);
    // The 95 dBu grid never falls to 60 dBu: every radial runs to the grid's edge, short of 0.2 degree.
    EXPECT_GT(r.Dist_to_Cont[90], 0.0f);
    EXPECT_LT(r.Dist_to_Cont[90], 0.2f * 111.0f);
    EXPECT_EQ(reloads, 1);
    EXPECT_EQ(ContourEngine().gContours.size(), 1u);
    ResetContourEngine(true);
}

TEST_F(CoverageStations, TheInterferenceStudyRatesTheCarrierAndCountsEachClass)
{
    QTemporaryDir src, work;
    // The carrier's key: co-channel thresholds -20 and -12 dB, its own
    // colours, carriers below 40 dB(mW) not drawn.
    const auto intKey = [](propmgr::CoverageKey_Type& k) {
        k.Units = 1;
        k.Level = {-20, -30, -40, -50, -60, -70, -80};
        k.IntModerate = {-20, -6, 40, 40};
        k.IntSevere = {-12, 0, 45, 45};
        k.IntNoneColor = 200;
        k.IntModerateColor = 201;
        k.IntSevereColor = 202;
        k.BstSvrMax = -75;
    };
    // The same channel: 95 dB(uV/m) against 80 where the two grids meet
    // (C/I 15 dB: moderate), the carrier alone elsewhere (acceptable).
    AddStation(ListKind::Interference, MakePropFile(src, QStringLiteral("KCAR"), 0.0, 95, intKey), work.path());
    AddStation(ListKind::Interference, MakePropFile(src, QStringLiteral("KINT"), 0.1, 80), work.path());
    std::vector<CensusPoint> asked;
    MakeCompositeIntFile([&asked](double n, double s, double e, double w) {
        EXPECT_GT(n, s);
        EXPECT_GT(e, w);
        // 100 people where only the carrier reaches, 7 where both do, 3000 outside the carrier's grid.
        asked = {{10.1, 0.0, 100}, {10.2, 0.1, 7}, {11.5, 0.1, 3000}};
        return asked;
    });
    const modPropagation::IntKeyValues& k = modPropagation::IntKey();
    EXPECT_EQ(k.PopIntOK, 100);
    EXPECT_EQ(k.PopIntMod, 7);
    EXPECT_EQ(k.PopIntSev, 0);
    EXPECT_FLOAT_EQ(k.IntModerate, -20);
    EXPECT_FLOAT_EQ(k.IntSevere, -12);
    EXPECT_EQ(k.IntColorOK, 200);
    EXPECT_EQ(k.IntColorMod, 201);
    EXPECT_EQ(k.IntColorSev, 202);
    EXPECT_EQ(k.KeyUnits, 1);
    EXPECT_FLOAT_EQ(static_cast<float>(k.MinCarrierLevel), -75);
    std::set<std::int32_t> colours;
    for (const auto& l : Overlays().coverage.gIntLines)
        colours.insert(l.Color);
    EXPECT_EQ(colours, (std::set<std::int32_t>{200, 201}));
    EXPECT_FALSE(Lists().gIntDirty);

    // The interferer removed: everyone is served without interference.
    RemoveStation(ListKind::Interference, 2);
    MakeCompositeIntFile([&asked](double, double, double, double) { return asked; });
    EXPECT_EQ(modPropagation::IntKey().PopIntOK, 107);
    EXPECT_EQ(modPropagation::IntKey().PopIntMod, 0);
}

TEST(CensusCells, PointsGoToTheCellOfTheNearestNode)
{
    const auto people = CellPeople({{46.52, -121.49, 10}, {46.48, -121.51, 5}, {46.56, -121.5, 40}, {0, 0, 0}}, 0.1);
    ASSERT_TRUE(people);
    EXPECT_EQ(people(46.5, -121.5).value_or(-1), 15);
    EXPECT_EQ(people(46.6, -121.5).value_or(-1), 40);
    EXPECT_FALSE(people(46.4, -121.5).has_value());
    EXPECT_FALSE(CellPeople({}, 0.1));
}

// The interference list: one carrier, kept first (the study rates the others
// against it), "Add Carrier" closed while it is there and open again once it
// is deleted; files that are not propagation files are named and left out.
TEST_F(CoverageStations, TheCarrierLeadsTheInterferenceListAndIsAddedOnce)
{
    QTemporaryDir src;
    auto boxes = std::make_shared<ScriptedMsgBoxService>();
    ScopedMsgBoxService scoped(boxes);
    const QString i1 = MakePropFile(src, QStringLiteral("INT1"), -70.4, 60);
    const QString c = MakePropFile(src, QStringLiteral("CARR"), -70.2, 80);
    const QString i2 = MakePropFile(src, QStringLiteral("INT2"), -70.0, 55);
    QFile notes(src.filePath(QStringLiteral("notes.txt")));
    ASSERT_TRUE(notes.open(QIODevice::WriteOnly));
    notes.close();
    frmCoverage w;
    w.TabStrip1->setCurrentIndex(2);
    EXPECT_TRUE(w.cmdAddStation[frmCoverage::kCarrier]->isEnabled());
    w.AddStations(frmCoverage::kInterferer, {i1, notes.fileName()});
    ASSERT_FALSE(boxes->asked().empty());
    EXPECT_TRUE(boxes->asked().front().text.contains(QStringLiteral("notes.txt")));
    w.AddStations(frmCoverage::kCarrier, {c});
    w.AddStations(frmCoverage::kInterferer, {i2});
    const auto& list = Overlays().coverage.gIntStations;
    ASSERT_EQ(list.size(), 3u);
    const std::array<const char*, 3> ids{"CARR", "INT1", "INT2"}, modes{"C", "I", "I"};
    for (std::size_t k = 0; k < 3; ++k) {
        EXPECT_EQ(list[k].ID, QString::fromLatin1(ids[k])) << k;
        EXPECT_EQ(list[k].Mode, QString::fromLatin1(modes[k])) << k;
        EXPECT_EQ(w.grdInt->item(static_cast<int>(k), 3)->text(), QString::fromLatin1(modes[k])) << k;
    }
    EXPECT_EQ(Lists().gIntFreqs.size(), 3u);
    EXPECT_FALSE(w.cmdAddStation[frmCoverage::kCarrier]->isEnabled());
    // Deleting an interferer keeps the carrier; deleting the carrier reopens the button.
    w.grdInt->selectRow(2);
    w.DeleteSelected();
    EXPECT_FALSE(w.cmdAddStation[frmCoverage::kCarrier]->isEnabled());
    w.grdInt->selectRow(0);
    w.DeleteSelected();
    ASSERT_EQ(list.size(), 1u);
    EXPECT_EQ(list.front().ID, QStringLiteral("INT1"));
    EXPECT_TRUE(w.cmdAddStation[frmCoverage::kCarrier]->isEnabled());
}

// The pop-up acts on the chosen row of its page: Center Map Here goes to that
// station's site; the grid exports are offered for coverage stations only;
// an empty page or no chosen row shows no pop-up.
TEST_F(CoverageStations, ThePopupActsOnTheChosenStationOfItsPage)
{
    QTemporaryDir src;
    std::optional<std::pair<double, double>> centred;
    auto keep = frmCoverage::Recenter();
    frmCoverage::Recenter() = [&](double lat, double lon) { centred = {lat, lon}; };
    frmCoverage w;
    EXPECT_FALSE(w.PreparePopup(0));
    w.AddStations(frmCoverage::kCoverage,
                  {MakePropFile(src, QStringLiteral("KAAA"), -96.9, 70), MakePropFile(src, QStringLiteral("KBBB"), -98.3, 70)});
    w.AddStations(frmCoverage::kBestServer, {MakePropFile(src, QStringLiteral("KBST"), -97.5, 70)});
    EXPECT_EQ(w.grdCov->horizontalHeaderItem(2)->text(), QStringLiteral("Bin Size"));
    w.grdCov->setCurrentCell(1, 0);
    ASSERT_TRUE(w.PreparePopup(0));
    EXPECT_TRUE(w.mnuStationExport->isEnabled());
    w.mnuStationCenter_Click();
    ASSERT_TRUE(centred.has_value());
    EXPECT_DOUBLE_EQ(centred->first, 10.1);
    EXPECT_DOUBLE_EQ(centred->second, -98.2);
    w.TabStrip1->setCurrentIndex(1);
    EXPECT_FALSE(w.PreparePopup(1));   // no row chosen yet
    w.grdBst->setCurrentCell(0, 0);
    ASSERT_TRUE(w.PreparePopup(1));
    EXPECT_FALSE(w.mnuStationExport->isEnabled());
    EXPECT_TRUE(w.mnuStationSave->isEnabled());
    frmCoverage::Recenter() = keep;
}

// Picking a best-server row shows that station's key and redraws the map;
// an interference row changes neither; in the composite a row picks nothing.
TEST_F(CoverageStations, ABestServerRowPicksItsKeyAndRedrawsTheMap)
{
    QTemporaryDir src;
    auto boxes = std::make_shared<ScriptedMsgBoxService>();
    ScopedMsgBoxService scoped(boxes);
    int repaints = 0;
    auto keep = frmCoverage::Repaint();
    frmCoverage::Repaint() = [&] { ++repaints; };
    frmCoverage w;
    EXPECT_EQ(w.Label1[0]->text(), QStringLiteral("Coverage"));
    EXPECT_EQ(w.Label1[1]->text(), QStringLiteral("Best Server"));
    EXPECT_EQ(w.Label1[2]->text(), QStringLiteral("Interference"));
    EXPECT_EQ(w.Label1[1]->window(), &w);

    const auto levels = [](std::array<float, 7> l) { return [l](propmgr::CoverageKey_Type& k) { k.Level = l; }; };
    w.AddStations(frmCoverage::kBestServer,
                  {MakePropFile(src, QStringLiteral("KBS1"), -97.5, 70, levels({90, 85, 75, 70, 60, 50, 40})),
                   MakePropFile(src, QStringLiteral("KBS2"), -97.4, 70, levels({88, 81, 73, 66, 57, 49, 34}))});
    w.AddStations(frmCoverage::kCarrier, {MakePropFile(src, QStringLiteral("KCAR"), -97.3, 70)});
    w.AddStations(frmCoverage::kInterferer, {MakePropFile(src, QStringLiteral("KINT"), -97.2, 70)});
    CoverageState& cov = Overlays().coverage;
    ASSERT_EQ(cov.gBstStations.size(), 2u);
    cov.gCovShowMode = 0;
    w.TabStrip1->setCurrentIndex(1);
    repaints = 0;
    w.grdBst->selectRow(1);
    EXPECT_EQ(cov.gCovKeyFile, cov.gBstStations[1].KeyFile);
    EXPECT_EQ(modPropagation::Key().gKeyLevelsAsStored[6], 34);
    EXPECT_EQ(repaints, 1);
    w.grdBst->selectRow(0);
    EXPECT_EQ(cov.gCovKeyFile, cov.gBstStations[0].KeyFile);
    EXPECT_EQ(modPropagation::Key().gKeyLevelsAsStored[6], 40);
    EXPECT_EQ(repaints, 2);

    // The interference list: the key stays, the map is not drawn again.
    w.TabStrip1->setCurrentIndex(2);
    const QString shown = cov.gCovKeyFile;
    const int before = repaints;
    w.grdInt->selectRow(0);
    EXPECT_EQ(cov.gCovKeyFile, shown);
    EXPECT_EQ(repaints, before);

    // Composite display: a best-server row picks no key.
    w.TabStrip1->setCurrentIndex(1);
    cov.gCovKeyFile.clear();
    cov.gCovShowMode = 1;
    repaints = 0;
    w.grdBst->selectRow(1);
    EXPECT_TRUE(cov.gCovKeyFile.isEmpty());
    EXPECT_EQ(repaints, 0);
    frmCoverage::Repaint() = keep;
}

TEST_F(CoverageStations, LineWeightsAndShowStationSetTheDrawing)
{
    frmCoverage w;
    const float weights[4] = {0.0f, 0.2f, 0.6f, 1.0f};
    for (int i : {2, 0, 3, 1}) {
        w.OptLineWeight[static_cast<std::size_t>(i)]->click();
        EXPECT_FLOAT_EQ(Overlays().coverage.gCovLineWeight, weights[i]) << i;
    }
    EXPECT_EQ(Overlays().coverage.gCovShowMode, 0);   // opens on one station
    w.OptShow[1]->click();
    EXPECT_EQ(Overlays().coverage.gCovShowMode, 1);
    w.TabStrip1->setCurrentIndex(2);
    EXPECT_FALSE(w.Frame2->isVisibleTo(&w));   // the interference study is always the composite
    w.TabStrip1->setCurrentIndex(0);
    EXPECT_TRUE(w.Frame2->isVisibleTo(&w));
}

// Best Server > Add Station with four propagation files whose keys give two
// stations the colour a third one's key has: each station is listed and drawn
// in a colour of its own, the first keeping its key's and a colour no other
// station has kept wherever it is the key's.
TEST_F(CoverageStations, EachBestServerStationIsDrawnInAColourOfItsOwn)
{
    QTemporaryDir src;
    const auto colour = [](std::int32_t c) { return [c](propmgr::CoverageKey_Type& k) { k.BstSvrColor = c; }; };
    const std::int32_t red = 0x0000FF, blue = 0xFF0000, green = 0x00A000, own = 0x3366AA;
    const QStringList files{MakePropFile(src, QStringLiteral("KBS1"), -97.5, 70, colour(red)),
                            MakePropFile(src, QStringLiteral("KBS2"), -97.4, 80, colour(red)),
                            MakePropFile(src, QStringLiteral("KBS3"), -97.3, 75, colour(blue)),
                            MakePropFile(src, QStringLiteral("KBS4"), -97.6, 65, colour(own))};
    auto dialogs = std::make_shared<ScriptedDialogService>();
    dialogs->Queue(files);
    ScopedDialogService scoped(dialogs);
    frmCoverage w;
    w.TabStrip1->setCurrentIndex(1);
    w.cmdAddStation[frmCoverage::kBestServer]->click();
    ASSERT_EQ(dialogs->unscripted(), 0);

    const std::vector<PropStation_Type>& bst = Overlays().coverage.gBstStations;
    ASSERT_EQ(bst.size(), 4u);
    // KBS2 meets red taken (blue is the next free), KBS3 its blue taken (green next).
    const std::array<std::int32_t, 4> expected{red, blue, green, own};
    for (int i = 0; i < 4; ++i) {
        const PropStation_Type& st = bst[static_cast<std::size_t>(i)];
        EXPECT_EQ(st.Color, expected[static_cast<std::size_t>(i)]) << st.ID.toStdString();
        EXPECT_EQ(w.grdBst->item(i, 3)->background().color(), VbToQColor(expected[static_cast<std::size_t>(i)])) << i;
        ASSERT_FALSE(st.Lines.empty());
        for (const PropLine_Type& line : st.Lines)
            EXPECT_EQ(line.Color, st.Color) << st.ID.toStdString();
    }

    // The composite: each station wins somewhere, and is drawn in its own colour there.
    w.OptShow[1]->click();
    std::set<std::int32_t> drawn;
    for (const PropLine_Type& line : Overlays().coverage.gBstLines)
        drawn.insert(line.Color);
    EXPECT_EQ(drawn, (std::set<std::int32_t>{red, blue, green, own}));

    // Through the exchange file the colours come back as they were drawn.
    const QString cov = src.filePath(QStringLiteral("bst.cov"));
    ExportCoverageFile(cov);
    ReleaseCoverage();
    ImportCoverageFile(cov);
    ASSERT_EQ(Overlays().coverage.gBstStations.size(), 4u);
    for (int i = 0; i < 4; ++i)
        EXPECT_EQ(Overlays().coverage.gBstStations[static_cast<std::size_t>(i)].Color, expected[static_cast<std::size_t>(i)]) << i;

    // A file written while the stations shared their keys' colour: the later
    // ones are told apart on reading, their lines with them.
    for (PropStation_Type& st : Overlays().coverage.gBstStations) {
        st.Color = red;
        for (PropLine_Type& line : st.Lines)
            line.Color = red;
    }
    ExportCoverageFile(cov);
    ReleaseCoverage();
    ImportCoverageFile(cov);
    const std::vector<PropStation_Type>& back = Overlays().coverage.gBstStations;
    ASSERT_EQ(back.size(), 4u);
    const std::array<std::int32_t, 4> told{red, blue, green, 0xFF00FF};
    for (int i = 0; i < 4; ++i) {
        EXPECT_EQ(back[static_cast<std::size_t>(i)].Color, told[static_cast<std::size_t>(i)]) << i;
        ASSERT_FALSE(back[static_cast<std::size_t>(i)].Lines.empty());
        EXPECT_EQ(back[static_cast<std::size_t>(i)].Lines.back().Color, told[static_cast<std::size_t>(i)]) << i;
    }
}
