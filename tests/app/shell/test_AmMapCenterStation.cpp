// Manage > Contours... > Map Center in an AM job: "Create an AM Station" on
// the map's centre, and OK keeps what it made: the station is a row of the
// station table and its contour is in the job's contour group, or the
// program says why the contour cannot be made.
#include "app/am/windows/frmContourAM.h"
#include "app/am/windows/frmContourAMAsk.h"
#include "app/am/AMContourGroup.h"
#include "components/am/station/AMStation.h"
#include "components/am/station/frmAMCreate.h"
#include "components/tools/latlon/QVXLatLon.h"
#include "app/jobview/StationTableModel.h"
#include "app/am/jobdb/modAMJobDb.h"
#include "app/core/AppFolders.h"
#include "app/core/modErrorTrap.h"
#include "app/core/modGlobals.h"
#include "app/core/modMainWindow.h"
#include "app/core/windows/modUtilForm.h"
#include "app/jobs/JobHooks.h"
#include "app/jobs/windows/frmProcessing.h"
#include "app/jobview/windows/FrmDispGridOnly.h"
#include "app/jobview/windows/frmDispJobControl.h"
#include "app/jobview/windows/modStationGrid.h"
#include "app/map/windows/frmDispJobMap.h"
#include "app/shell/Registrations.h"
#include "app/shell/frmMain.h"
#include "platform/db/Database.h"
#include "platform/tools/Archiver.h"
#include "platform/tools/GeoPlace.h"
#include "platform/tools/SettingsStore.h"
#include "platform/ui/Dialogs.h"
#include "platform/ui/MsgBox.h"
#include "tests/app/shell/ProgramJob.h"
#include "tests/app/shell/ProgramTestState.h"
#include "tests/components/am/station/FourTowerArray.h"
#include "app/jobs/modAMStationFile.h"
#include "platform/db/Statement.h"

#include <QCoreApplication>
#include <QDir>
#include <QEventLoop>
#include <QPointer>
#include <QApplication>
#include <QCheckBox>
#include <QLineEdit>
#include <QTabWidget>
#include <QPushButton>
#include <QTemporaryDir>

#include <algorithm>
#include <cmath>
#include <QTimer>

#include <gtest/gtest.h>

namespace {

void SettleMapCenter()
{
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    QEventLoop loop;
    QTimer::singleShot(400, &loop, &QEventLoop::quit);
    loop.exec();
}

// The contour request answered as the user would, whenever it comes up: the
// first proposed contour. `requests` counts the times it was asked.
struct ContourAnswer {
    int requests = 0;
    QTimer timer;
    ContourAnswer()
    {
        timer.setInterval(20);
        QObject::connect(&timer, &QTimer::timeout, [this] {
            if (auto* a = qobject_cast<frmContourAMAsk*>(QApplication::activeModalWidget())) {
                a->TabStrip1->setCurrentIndex(1);
                for (QCheckBox* c : a->cbxContourProp)
                    c->setChecked(false);
                a->cbxContourProp[0]->setChecked(true);
                ++requests;
                a->cmdOK->click();
            }
        });
        timer.start();
    }
};

std::size_t ContourCount()
{
    return AMContours().gAMContourGroup ? AMContours().gAMContourGroup->GetGroup().size() : 0;
}

// OK pressed in the open editor, and the program left to settle.
void PressOk()
{
    amstation::frmAMCreate* editor = amstation::AMStation::Editor();
    ASSERT_NE(editor, nullptr) << "no station editor";
    editor->cmdApply->click();
    for (int i = 0; i < 5; ++i)
        SettleMapCenter();
}

// Metres between two places in one datum (flat over the few metres that
// matter here).
double MetresApart(double lat1, double lon1, double lat2, double lon2)
{
    constexpr double kDeg = 3.14159265358979323846 / 180.0;
    const double north = (lat2 - lat1) * 111132.0;
    const double east = (lon2 - lon1) * 111320.0 * std::cos(lat1 * kDeg);
    return std::hypot(north, east);
}

// The program with the AM job of one licensed station, WTST on 660 kHz, open.
class AmMapCenterStation : public ::testing::Test {
protected:
    void SetUp() override
    {
        program = programtest::OpenJobInProgram(programtest::MakeKiloAMJob(r));
        ASSERT_NE(program, nullptr);
        table = stationgrid::gAMGrid();
        ASSERT_FALSE(table.isNull());
        SettleMapCenter();
    }
    void TearDown() override
    {
        if (program)
            program->RunItem("CloseJob");
        programtest::EndProgramTest();
    }
    QTemporaryDir root;
    QDir r{root.path()};
    const programtest::ProgramTestRun run =
        programtest::StartProgramTest(r, {"user", "work", "config", "res", "jobs", "build"}, 14400, ModeAM);
    frmMain* program = nullptr;
    QPointer<FrmDispGridOnly> table;
};

}  // namespace

TEST_F(AmMapCenterStation, OkKeepsTheStationAndItsContour)
{
    {
        frmMain& w = *program;
        const int rowsBefore = table->Adodc1->rowCount();
        const std::size_t contoursBefore = ContourCount();

        w.RunItem("Contours");
        QPointer<frmContourAM> manager = frmContourAM::Instance();
        ASSERT_FALSE(manager.isNull());
        manager->cmdAddCenter_Click();
        amstation::frmAMCreate* editor = amstation::AMStation::Editor();
        ASSERT_NE(editor, nullptr) << "no station editor";
        const QString call = editor->tbxSiteID->text().trimmed();
        ContourAnswer answer;
        editor->cmdApply->click();
        for (int i = 0; i < 5; ++i)
            SettleMapCenter();

        answer.timer.stop();
        QStringList shown;
        for (const auto& a : run.boxes->asked())
            shown << a.text;
        ASSERT_FALSE(table.isNull());
        const StationTableModel& m = *table->Adodc1;
        EXPECT_EQ(m.rowCount(), rowsBefore + 1) << shown.join(" | ").toStdString();
        bool listed = false;
        for (int i = 0; i < m.rowCount(); ++i)
            for (int c = 0; c < m.columnCount(); ++c)
                listed = listed || m.value(i, c).toString().trimmed() == call;
        EXPECT_TRUE(listed) << call.toStdString();
        const std::size_t contoursAfter = ContourCount();
        const bool toldWhy = std::any_of(shown.begin(), shown.end(),
                                         [](const QString& t) { return t.contains(QStringLiteral("contour")); });
        EXPECT_TRUE(contoursAfter > contoursBefore || toldWhy) << answer.requests << " " << shown.join(" | ").toStdString();
    }
}

// The four-tower array made at Map Center (FourTowerArray.h): the row the job
// keeps and the contour made from it are of the pattern the window showed,
// the hand's; the contour is Map Center's new station's alone: a later save
// of another station of the job, or a save after an add that failed, makes
// none.
TEST_F(AmMapCenterStation, TheArraysContourIsOfItsPatternAndIsMadeOnce)
{
    {
        frmMain& w = *program;
        ContourAnswer answer;
        w.RunItem("Contours");
        QPointer<frmContourAM> manager = frmContourAM::Instance();
        ASSERT_FALSE(manager.isNull());
        // A station of the job, the first listed under `call`, opened in the
        // editor through What If.
        auto edit = [&](const QString& call) {
            ASSERT_FALSE(table.isNull());
            const StationTableModel& m = *table->Adodc1;
            int row = -1;
            for (int i = 0; i < m.rowCount() && row < 0; ++i)
                for (int c = 0; c < m.columnCount(); ++c)
                    if (m.value(i, c).toString().trimmed() == call)
                        row = i;
            ASSERT_GE(row, 0) << call.toStdString();
            table->DataGrid1->selectRow(row);
            table->DataGrid1_SelChange();
            w.RunItem("WhatIf");
            ASSERT_NE(amstation::AMStation::Editor(), nullptr);
        };

        // Map Center's array: one contour, of the window's pattern.
        const std::size_t before = ContourCount();
        manager->cmdAddCenter_Click();
        amstation::frmAMCreate* editor = amstation::AMStation::Editor();
        ASSERT_NE(editor, nullptr);
        const QString call = editor->tbxSiteID->text().trimmed();
        editor->optDirectional[1]->click();
        editor->tbxPower->setFocus();
        editor->tbxPower->selectAll();
        editor->tbxPower->insert(QStringLiteral("5"));
        fourtowers::TypeTowers(amstation::TowerForm());
        PressOk();
        EXPECT_EQ(answer.requests, 1);
        ASSERT_EQ(ContourCount(), before + 1);
        const AMContourInfo made = AMContours().gAMContourGroup->GetGroup().back();
        // A directional station's contour is of its standard pattern
        // (47 CFR 73.185(a)(2)).
        EXPECT_NEAR(made.Pattern[0], fourtowers::kStd0, 0.005);
        EXPECT_NEAR(made.Pattern[25], fourtowers::kStd125, 0.005);
        {
            db::Database d(Globals().gJobDBPath, db::OpenMode::ReadOnly);
            db::Statement st = d.Prepare(QStringLiteral("SELECT rms_theoretical, power, ant_mode, q_factor, "
                                                        "ant_dir_ind FROM am_ant_sys WHERE ant_sys_id = ?1"));
            st.Bind(1, made.AntSys_ID);
            ASSERT_TRUE(st.Step());
            EXPECT_NEAR(st.GetValue(0).toDouble(), fourtowers::kRmsTheo, 0.005);
            EXPECT_EQ(st.GetValue(1).toDouble(), fourtowers::kPowerKw);
            // Read as the station lists read it: a directional mode (first
            // letter "D"), unlimited hours; the Q the window showed, 10 sqrt(5).
            EXPECT_EQ(st.GetValue(2).toString().trimmed(), QStringLiteral("DA1"));
            EXPECT_NEAR(st.GetValue(3).toDouble(), 22.3607, 0.0001);
            EXPECT_EQ(st.GetValue(4).toString().trimmed(), QStringLiteral("Y"));
        }

        // A station of the job saved again: the contour list gains nothing.
        edit(call);
        PressOk();
        EXPECT_EQ(answer.requests, 1);
        EXPECT_EQ(ContourCount(), before + 1);

        // Map Center whose station the job refuses: no contour, then or at
        // the next save.
        modAMStationFile::AMEditorHooks& hooks = modAMStationFile::AMEditor();
        const auto add = hooks.addEditedRecordToAMJob;
        hooks.addEditedRecordToAMJob = [](const QString&, const AmFacility_Type&, const AmAntSys_Type&,
                                          const AmTowerArray&, const AmAugArray&) -> int {
            throw std::runtime_error("the job database is locked");
        };
        manager->cmdAddCenter_Click();
        PressOk();
        hooks.addEditedRecordToAMJob = add;
        edit(call);
        PressOk();
        EXPECT_EQ(answer.requests, 1);
        EXPECT_EQ(ContourCount(), before + 1);
    }
}

// The first array made at Map Center on a new installation: the contour type
// window comes up with every box clear, and OK pressed so made no contour and
// said nothing, so the user made the station again. Now the window says no
// contour is ticked and stays; the contour ticked then is made, and the
// station is in the job once.
TEST_F(AmMapCenterStation, TheFirstArraysContourWindowWithNothingTickedSaysSoAndStays)
{
    frmMain& w = *program;
    const int rowsBefore = table->Adodc1->rowCount();
    const std::size_t contoursBefore = ContourCount();
    w.RunItem("Contours");
    QPointer<frmContourAM> manager = frmContourAM::Instance();
    ASSERT_FALSE(manager.isNull());
    manager->cmdAddCenter_Click();
    amstation::frmAMCreate* editor = amstation::AMStation::Editor();
    ASSERT_NE(editor, nullptr);
    editor->optDirectional[1]->click();
    fourtowers::TypeTowers(amstation::TowerForm());

    // The window as it first comes: on the Proposed page, nothing ticked;
    // OK, then (if still up) the first contour ticked and OK.
    int shownWindows = 0, okPresses = 0;
    QTimer answer;
    answer.setInterval(20);
    QObject::connect(&answer, &QTimer::timeout, [&] {
        auto* a = qobject_cast<frmContourAMAsk*>(QApplication::activeModalWidget());
        if (!a)
            return;
        if (okPresses == 0) {
            ++shownWindows;
            a->TabStrip1->setCurrentIndex(1);
            for (QCheckBox* c : a->cbxContourProp)
                c->setChecked(false);
        } else {
            a->cbxContourProp[0]->setChecked(true);
        }
        ++okPresses;
        a->cmdOK->click();
    });
    answer.start();
    run.boxes->Clear();
    PressOk();
    answer.stop();

    QStringList shown;
    for (const auto& a : run.boxes->asked())
        shown << a.text;
    EXPECT_EQ(shownWindows, 1);
    EXPECT_EQ(okPresses, 2) << shown.join(" | ").toStdString();
    EXPECT_TRUE(shown.contains(QStringLiteral("No contour is ticked on the Proposed page: tick the contours to make, "
                                              "or press Cancel to make none.")))
        << shown.join(" | ").toStdString();
    EXPECT_EQ(ContourCount(), contoursBefore + 1) << shown.join(" | ").toStdString();
    ASSERT_FALSE(table.isNull());
    EXPECT_EQ(table->Adodc1->rowCount(), rowsBefore + 1);
}

// Map Center in the Kilo job (centred at 41 15 N, 96 30 W, NAD 83): the
// station it makes stands on the job's centre. The editor and the job's
// station row hold its NAD 27 site, as an AM station's site is kept; the
// contour made from it is centred, like the job, in NAD 83. Before, the NAD 83
// centre went into the NAD 27 fields and the contour shifted it again, some
// 30 m off the centre.
TEST_F(AmMapCenterStation, TheMapCenterStationStandsOnTheJobsCentreInEachDatum)
{
    frmMain& w = *program;
    const GeoPlace centre = GeoPlace::Nad83(41.25, -96.5);
    const std::optional<GeoPlace> centre27 = centre.In(Datum::NAD27);
    ASSERT_TRUE(centre27);
    // The shipped grids move this place by metres: a missing or doubled shift shows.
    ASSERT_GT(MetresApart(centre.Lat(), centre.Lon(), centre27->Lat(), centre27->Lon()), 5.0);

    ContourAnswer answer;
    w.RunItem("Contours");
    QPointer<frmContourAM> manager = frmContourAM::Instance();
    ASSERT_FALSE(manager.isNull());
    const std::size_t before = ContourCount();
    manager->cmdAddCenter_Click();
    amstation::frmAMCreate* editor = amstation::AMStation::Editor();
    ASSERT_NE(editor, nullptr);
    // The editor holds the NAD 27 site.
    EXPECT_LT(MetresApart(editor->LatLon->LatDDeg(), editor->LatLon->LonDDeg(), centre27->Lat(), centre27->Lon()),
              0.1);
    PressOk();
    ASSERT_EQ(ContourCount(), before + 1);
    const AMContourInfo made = AMContours().gAMContourGroup->GetGroup().back();
    EXPECT_LT(MetresApart(made.Site.Lat(), made.Site.Lon(), centre.Lat(), centre.Lon()), 0.1)
        << made.Site.Lat() << " " << made.Site.Lon();

    db::Database d(Globals().gJobDBPath, db::OpenMode::ReadOnly);
    db::Statement st = d.Prepare(QStringLiteral("SELECT dLat, dLon FROM am_ant_sys WHERE ant_sys_id = ?1"));
    st.Bind(1, made.AntSys_ID);
    ASSERT_TRUE(st.Step());
    // The row keeps what the editor showed; its NAD 83 place is the contour's.
    const GeoPlace row27 = GeoPlace::Nad27(st.GetValue(0).toDouble(), st.GetValue(1).toDouble());
    EXPECT_LT(MetresApart(row27.Lat(), row27.Lon(), centre27->Lat(), centre27->Lon()), 0.1);
    const GeoPlace row83 = row27.ToNad83();
    EXPECT_LT(MetresApart(row83.Lat(), row83.Lon(), made.Site.Lat(), made.Site.Lon()), 0.1);
}
