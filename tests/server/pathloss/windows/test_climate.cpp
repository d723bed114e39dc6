// One radio climate numbering from the server's grid to the propagation manager and the coverage
// key: the model's own, 1 Equatorial to 7 Maritime Temperate over sea.
#include "tests/server/pathloss/PathLossFixture.h"

#include "app/coverage/stations/modCoverageStations.h"
#include "components/propmanager/PropFiles.h"
#include "components/propmanager/windows/frmPropManager.h"
#include "components/propmanager/modPropMgrMain.h"
#include "platform/ui/Dialogs.h"
#include "platform/ui/MsgBox.h"
#include "server/pathloss/PathLossJob.h"

#include <QComboBox>

#include <gtest/gtest.h>

using namespace pathloss;

namespace {

TEST(PathLossClimate, AGridOfClimateFiveReadsContinentalTemperateInTheManagerAndTheKey)
{
    struct Case { std::int16_t climate; const char* name; };
    const Case cases[] = {{5, "Continental Temperate"}, {1, "Equatorial"}, {7, "Maritime Temperate, Over Sea"}};
    for (const Case& c : cases) {
        ServerFolders f;
        PathLossHead_Type req = Request(46.5, -121.5, 2, 98.1f, "KCLIM");
        req.ITM.RadioClimate = c.climate;
        const fs::path queued = f.Queue(req);
        ASSERT_EQ(RunJob(queued, f.output, f.cache, f.Opener(), {}), JobOutcome::Finished) << c.climate;

        // The manager lists the server's grid and shows its climate.
        ScopedMsgBoxService boxes{std::make_shared<ScriptedMsgBoxService>()};
        ScopedDialogService dialogs{std::make_shared<ScriptedDialogService>()};
        propmgr::ResetPropMgrForTesting();
        propmgr::PropMgr().pathLossFolder = QString::fromStdString(f.output.string());
        {
            propmgr::frmPropManager w;
            ASSERT_EQ(w.Files().size(), 1u);
            EXPECT_EQ(w.CboRadioClimate->currentText(), QString::fromLatin1(c.name)) << c.climate;
        }
        propmgr::ResetPropMgrForTesting();

        // The key copies the grid's header; its report names the same climate.
        const auto head = propmgr::ReadPathLossHeadFile(
            QString::fromStdString((f.output / (queued.stem().string() + ".pathloss")).string()));
        ASSERT_TRUE(head);
        EXPECT_EQ(head->ITM.RadioClimate, c.climate);
        const QString keyFile = QString::fromStdString((f.output / "KCLIM.key").string());
        propmgr::WriteCoverageKeyFile(keyFile, *head, propmgr::CoverageKey_Type{});
        const QString report = QString::fromLatin1(modCoverageStations::LRReportText(QStringLiteral("KCLIM"), keyFile));
        EXPECT_TRUE(report.contains(QStringLiteral("Radio Climate:").leftJustified(33, QLatin1Char(' ')) +
                                    QLatin1Char('\t') + QString::fromLatin1(c.name) + QStringLiteral("\r\n")))
            << report.toStdString();
    }
}

}  // namespace
