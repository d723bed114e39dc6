// The coverage key window beside the map, as the shell wires it to the map's repaint: it shows
// the levels and people of the coverage station chosen in the coverage manager.
#include "app/allocation/modPanelState.h"
#include "app/coverage/modPropagation.h"
#include "app/coverage/stations/modCoverageStations.h"
#include "app/map/OverlayData.h"
#include "app/map/modRepaint.h"
#include "app/shell/Registrations.h"
#include "platform/ui/MsgBox.h"
#include "tests/app/shell/ProgramTestState.h"
#include "tests/testmain/CoverageFile.h"

#include <QApplication>
#include <QCoreApplication>
#include <QScreen>
#include <QWidget>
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
    testutil::CoverageFile c;
    c.base = base;
    c.siteLat_deg = 10.1;
    c.siteLon_deg = west + 0.1;
    c.north_deg = 10.2;
    c.south_deg = 10.0;
    c.west_deg = west;
    c.east_deg = west + 0.3;
    c.indexRows = 4;
    c.columns = 4;
    c.dBu = [](int, int) { return std::optional<double>(95.0); };
    for (int k = 0; k < 8; ++k)
        c.people[static_cast<std::size_t>(k)].Population = people + 10 * k;
    return testutil::WriteCoverageFile(dir.path(), c);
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
    const auto run = programtest::StartProgramTest(QDir(root.path()), {"user", "src", "work"}, 14400, ModeNone);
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

    // Shown without people, moved by the user to the screen's lower right corner, then asked
    // with people: it grows where it stands and is pulled back wholly onto the screen.
    QWidget* key = nullptr;
    for (QWidget* w : QApplication::topLevelWidgets())
        if (w->isVisible() && w->windowTitle() == QStringLiteral("Coverage Key"))
            key = w;
    ASSERT_NE(key, nullptr);
    hooks.coverageKeyReInit(false);
    const QRect screen = key->screen()->availableGeometry();
    const QRect shown = key->frameGeometry();
    key->move(screen.right() - shown.width() - 3, screen.bottom() - shown.height() - 7);
    const int narrow = key->frameGeometry().width();
    hooks.coverageKeyReInit(true);
    ASSERT_GT(key->frameGeometry().width(), narrow);
    EXPECT_TRUE(screen.contains(key->frameGeometry())) << key->frameGeometry().x() << " + " << key->frameGeometry().width();
    EXPECT_EQ(key->frameGeometry().right(), screen.right()) << "moved no further than it must";

    QFile::remove(cov.gCovStations[1].KeyFile);
    hooks.coverageKeyReInit(true);
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    EXPECT_FALSE(hooks.coverageKeyLoaded());

    modCoverageStations::ReleaseCoverage();
    modPanelState::ResetPanelState();
    programtest::EndProgramTest();
}
