// The coverage key window beside the map, as the shell wires it to the map's repaint: it shows
// the levels and people of the coverage station chosen in the coverage manager.
#include "app/allocation/modPanelState.h"
#include "app/coverage/modPropagation.h"
#include "app/coverage/stations/modCoverageStations.h"
#include "app/map/OverlayData.h"
#include "app/map/modRepaint.h"
#include "app/shell/Registrations.h"
#include "components/propmanager/PropFiles.h"
#include "platform/ui/MsgBox.h"
#include "tests/app/shell/ProgramTestState.h"

#include <QCoreApplication>
#include <QDir>
#include <QEvent>
#include <QFile>
#include <QTemporaryDir>

#include <gtest/gtest.h>

#include <cmath>

namespace {

// A propagation file of one 98.1 MHz station over 3 x 4 cells of 0.1 degree at 95 dBu, whose
// population file counts `people` + 10 k in level band k.
QString PropFileWithPeople(const QTemporaryDir& dir, const QString& base, double west, std::int32_t people)
{
    const double f = 98.1;
    propmgr::PathLossHead_Type h;
    h.Site.ID = base.toStdString();
    h.Site.Frequency = static_cast<float>(f);
    h.Site.Lat = 10.1;
    h.Site.Lon = west + 0.1;
    h.Site.BinSize = 0.1;
    h.Site.Radius = 10;
    h.Site.FilePath = (QStringLiteral("/jobs/") + base + QStringLiteral(".pathloss")).toStdString();
    h.North = 10.2;
    h.South = 10.0;
    h.West = west;
    h.East = west + 0.3;
    h.RowLat = h.North;
    h.LastColumn = 3;
    const auto head = propmgr::WritePathLossHead(h);
    QByteArray bytes(reinterpret_cast<const char*>(head.data()), static_cast<qsizetype>(head.size()));
    const auto cell = static_cast<std::int16_t>(std::lround(100 * (95.0 - 20 * std::log10(f) - 75.1)));
    for (int i = 0; i < 4 * 4; ++i) {
        bytes.append(static_cast<char>(cell & 0xFF));
        bytes.append(static_cast<char>((cell >> 8) & 0xFF));
    }
    propmgr::PropFileMembers m;
    m.index = dir.filePath(base + QStringLiteral(".index"));
    m.key = dir.filePath(base + QStringLiteral(".key"));
    m.bmp = dir.filePath(base + QStringLiteral(".bmp"));
    m.pop = dir.filePath(base + QStringLiteral(".pop"));
    QFile index(m.index);
    EXPECT_TRUE(index.open(QIODevice::WriteOnly));
    index.write(bytes);
    index.close();
    propmgr::CoverageKey_Type key;
    key.Level = {90, 85, 75, 70, 60, 50, 40};
    key.LevelColor = {100, 101, 102, 103, 104, 105, 106};
    propmgr::WriteCoverageKeyFile(m.key, h, key);
    QFile bmp(m.bmp);
    EXPECT_TRUE(bmp.open(QIODevice::WriteOnly));
    bmp.write("BM");
    bmp.close();
    propmgr::PopRanges ranges{};
    for (int k = 0; k < 8; ++k)
        ranges[static_cast<std::size_t>(k)].Population = people + 10 * k;
    propmgr::WritePopFile(m.pop, h, false, false, ranges);
    const QString qvprop = dir.filePath(base + QStringLiteral(".qvprop"));
    propmgr::PackPropFile(qvprop, m);
    return qvprop;
}

std::int64_t FirstBandPeople()
{
    const auto& pop = modPropagation::Key().gCovKeyPop;
    return pop ? (*pop)[0] : -1;
}

}  // namespace

// Two coverage stations added, the first one chosen (as the manager leaves it when the second
// is added): the key the repaint lays out counts the first one's people, not the second's,
// whose grid was read last; choosing the second shows its people; a key whose files are gone
// is taken off the map.
TEST(CoverageKeyRegistration, TheKeyCountsThePeopleOfTheStationChosen)
{
    QTemporaryDir root;
    ASSERT_TRUE(root.isValid());
    const auto store = programtest::UseTestFolders(QDir(root.path()), {"user", "src", "work"}, 14400);
    programtest::ResetProgramState();
    auto boxes = std::make_shared<ScriptedMsgBoxService>();
    SetMsgBoxService(boxes);
    modCoverageStations::ReleaseCoverage();
    RegisterCoverage();
    QTemporaryDir src, work;
    modCoverageStations::AddStation(modCoverageStations::ListKind::Coverage,
                                    PropFileWithPeople(src, QStringLiteral("KONE"), 0.0, 1000), work.path());
    modCoverageStations::AddStation(modCoverageStations::ListKind::Coverage,
                                    PropFileWithPeople(src, QStringLiteral("KTWO"), 0.2, 7000), work.path());
    CoverageState& cov = Overlays().coverage;
    ASSERT_EQ(cov.gCovStations.size(), 2u);
    ASSERT_EQ(cov.gCovKeyFile, cov.gCovStations[0].KeyFile);
    modPanelState::Panel().gAnalysisFlags = modPanelState::kAnalysisCoverage;
    const auto& hooks = modRepaint::Hooks();
    ASSERT_TRUE(hooks.coverageKeyReInit);
    hooks.coverageKeyReInit(true);
    EXPECT_TRUE(hooks.coverageKeyLoaded());
    EXPECT_EQ(FirstBandPeople(), 1000);

    cov.gCovKeyFile = cov.gCovStations[1].KeyFile;
    hooks.coverageKeyReInit(true);
    EXPECT_EQ(FirstBandPeople(), 7000);

    QFile::remove(cov.gCovStations[1].KeyFile);
    hooks.coverageKeyReInit(true);
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    EXPECT_FALSE(hooks.coverageKeyLoaded());

    modCoverageStations::ReleaseCoverage();
    modPanelState::ResetPanelState();
    programtest::EndProgramTest();
}
