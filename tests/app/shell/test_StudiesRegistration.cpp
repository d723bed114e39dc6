// The studies' hooks and windows as the program wires them.
#include "app/allocation/modPanelState.h"
#include "app/core/modGlobals.h"
#include "app/shell/Registrations.h"
#include "app/jobs/modDbState.h"
#include "app/map/modMapState.h"
#include "app/shell/frmMain.h"
#include "app/studies/StudyHooks.h"
#include "app/studies/windows/frmNIFList.h"
#include "components/tools/latlon/QVXLatLon.h"
#include "platform/db/Database.h"
#include "platform/tools/DatumShift.h"
#include "platform/tools/GeoCalc.h"
#include "platform/ui/MsgBox.h"
#include "tests/testmain/AmNifTables.h"

#include <QApplication>
#include <QPushButton>
#include <QTemporaryDir>

#include <gtest/gtest.h>

#include <cmath>
#include <filesystem>

namespace {

using modPanelState::Panel;
using modPanelState::PanelList;

TEST(StudiesRegistration, ClosingTheDUCalculatorClearsThePanelRow)
{
    ResetGlobals();
    modPanelState::ResetPanelState();
    ResetStudyHooks();
    RegisterStudies();
    ASSERT_TRUE(StudyHooks().duClosed);
    Panel().fillList(PanelList::LbAnalysisB, {"a", "b", "c", "d", "e", "White/Gray", "Desired/Undesired"});
    Panel().setRowSelected(PanelList::LbAnalysisB, 6, true);
    Panel().setRowSelected(PanelList::LbAnalysisB, 5, true);
    StudyHooks().duClosed();
    EXPECT_FALSE(Panel().rowSelected(PanelList::LbAnalysisB, 6));
    EXPECT_TRUE(Panel().rowSelected(PanelList::LbAnalysisB, 5));
    ResetStudyHooks();
    modPanelState::ResetPanelState();
}

}  // namespace

namespace {

// The NIF list opened over an AM job measures from the job's centre as it stands in the AM
// tables' NAD 27: the map's NAD 83 centre is shown and studied at its NAD 27 figures. Places
// given in both datums as published (the NADCON grid's own example, data/nadcon/README.md; two
// towers whose NAD 27 FM record and NAD 83 TV record data/stations ships).
TEST(StudiesRegistration, TheNIFListOfAnAMJobStudiesTheJobCentreInNad27)
{
    struct Pair {
        const char* name;
        double lat27, lon27, lat83, lon83;
    };
    constexpr double s = 1.0 / 3600.0;
    const Pair pairs[] = {
        {"NADCON example", 46.0656290, -120.0669370, 46.0654821, -120.0680908},
        {"WUFT tower", 29 + 42 / 60.0 + 34 * s, -(82 + 23 / 60.0 + 40 * s), 29.709689, -82.394274},
        {"WINK tower", 26 + 48 / 60.0 + 1 * s, -(81 + 45 / 60.0 + 48 * s), 26.800621, -81.763138},
    };
    if (DatumShift::Instance().GridFolder() != std::filesystem::path(ORBALYX_DATA_DIR "/nadcon"))
        DatumShift::Instance().SetGridFolder(ORBALYX_DATA_DIR "/nadcon");
    QTemporaryDir dir;
    ASSERT_TRUE(dir.isValid());
    ScopedMsgBoxService boxes(std::make_shared<ScriptedMsgBoxService>());
    for (const Pair& p : pairs) {
        SCOPED_TRACE(p.name);
        ResetGlobals();
        ResetDbState();
        ResetMapState();
        frmMain::ClearForms();
        frmMain::ClearCommands();
        RegisterStudies();
        // One station, its NAD 27 site north-east of the centre, where either datum's shift
        // changes the distance by tens of metres.
        const QString amDb = dir.filePath(QString::fromLatin1(p.name) + QStringLiteral(".db"));
        {
            db::Database d(amDb, db::OpenMode::ReadWriteCreate);
            d.Exec(QString::fromLatin1(testutil::kAmNifTables));
            d.Execute(QStringLiteral("INSERT INTO am_ant_sys VALUES (1, 101, ?1, ?2, 'L', 1, 0, 'N', 0, 1, 900, 'U')"),
                      p.lat27 + 0.9, p.lon27 + 0.7);
            d.Execute(QStringLiteral("INSERT INTO application VALUES (101, 830, 'KONE', 1001)"));
            d.Execute(QStringLiteral("INSERT INTO facility VALUES (1001, 830, 'KONE', 'US')"));
            d.Execute(QStringLiteral("INSERT INTO am_towers VALUES (1, 1, 90, 1, 0, 0, 0, '0', 0, 0, 0, 0, '0', 0)"));
        }
        DbState().gAMWorkDBPath = amDb;
        Globals().gJobDBPath = dir.filePath(QStringLiteral("job.tdb"));
        Globals().gProgramMode = ModeAM;
        MapState().SetCentre(GeoPlace::Nad83(p.lat83, p.lon83));
        MapState().JobFreq = 830;

        ASSERT_TRUE(frmMain::OpenRegisteredForm(QStringLiteral("frmNIFList")));
        frmNIFList* w = nullptr;
        for (QWidget* top : QApplication::topLevelWidgets())
            if (auto* f = qobject_cast<frmNIFList*>(top); f && f->isVisible())
                w = f;
        ASSERT_NE(w, nullptr);
        EXPECT_EQ(w->Site->DatumShown(), QStringLiteral("(NAD 27)"));
        ASSERT_TRUE(w->Site->Place());
        // Shown to a tenth of a second (about 3 m), as the boxes show it.
        EXPECT_NEAR(w->Site->Place()->Lat(), p.lat27, 0.1 * s);
        EXPECT_NEAR(w->Site->Place()->Lon(), p.lon27, 0.1 * s);

        w->findChild<QPushButton*>(QStringLiteral("cmdOK"))->click();
        ASSERT_EQ(w->Stations().size(), 1u);
        const GeoCalc sphere(true);
        auto from = [&](double lat, double lon) {
            double d = 0, bearing = 0;
            sphere.RangeBearing(p.lat27 + 0.9, lon, lat, p.lon27 + 0.7, d, bearing);
            return d;
        };
        // The fixture tells the datums apart: their distances part by more than ten metres.
        ASSERT_GT(std::abs(from(p.lat83, p.lon83) - from(p.lat27, p.lon27)), 0.010);
        EXPECT_NEAR(w->Stations()[0].Dist, from(p.lat27, p.lon27), 0.004);
        w->close();
        QApplication::processEvents();
    }
    frmMain::ClearForms();
    frmMain::ClearCommands();
    ResetStudyHooks();
    ResetGlobals();
    ResetDbState();
    ResetMapState();
}

}  // namespace
