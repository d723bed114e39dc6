// The Help's first AM job as a user walks it: the mode button to AM, File >
// New Job for a typed site and frequency, Manage > Contours... > "Map Center"
// (the shipped default station, no file asked for) with the station editor's
// own values, and the 2 mV/m contour it draws over
// the constant conductivity (no conductivity map ships). The figures the Help
// gives are the ones the windows show.
#include "app/allocation/modPanelState.h"
#include "app/allocation/modStationList.h"
#include "app/am/AMContourGroup.h"
#include "app/am/modAMRequest.h"
#include "app/am/windows/frmContourAM.h"
#include "app/am/windows/frmEditContourAM.h"
#include "app/core/modGlobals.h"
#include "app/database/windows/frmNewJob.h"
#include "app/jobview/StationTableModel.h"
#include "app/jobview/windows/FrmDispGridOnly.h"
#include "app/jobview/windows/frmDispJobControl.h"
#include "app/jobview/windows/modStationGrid.h"
#include "app/map/windows/frmDispJobMap.h"
#include "app/shell/frmMain.h"
#include "components/am/station/AMStation.h"
#include "components/am/station/frmAMCreate.h"
#include "platform/db/Database.h"
#include "platform/db/Statement.h"
#include "platform/tools/GeoPlace.h"
#include "platform/ui/VbColor.h"
#include "tests/integration/ProgramFixture.h"
#include "tests/integration/StoredPowerColumns.h"
#include "tests/testmain/ErrorTrapSeen.h"

#include <QAction>
#include <QApplication>
#include <QCheckBox>
#include <QColor>
#include <QFileInfo>
#include <QImage>
#include <QLineEdit>
#include <QListWidget>
#include <QPointer>
#include <QPushButton>
#include <QTabBar>
#include <QTimer>
#include <QToolBar>
#include <QToolButton>

#include <algorithm>
#include <cmath>

#include <gtest/gtest.h>

namespace integration {
namespace {

class FirstAMJob : public ProgramFixture {};

TEST_F(FirstAMJob, TheHelpsAMRoadShowsItsFigures)
{
    frmMain* w = StartShown();
    ASSERT_NE(w, nullptr);
    ASSERT_NO_FATAL_FAILURE(PressModeButtonUntil(*w, ModeAM));
    ASSERT_EQ(Globals().gProgramMode, ModeAM);
    frmNewJob* wizard = OpenNewJobWizard(*w);
    ASSERT_NE(wizard, nullptr);
    ASSERT_NO_FATAL_FAILURE(
        FillTypedJob(*wizard, {QStringLiteral("Gorham"), QStringLiteral("N44:23:14.0"), QStringLiteral("W071:10:37.0"), 1340}));
    BuildWizardJob(*wizard, path(QStringLiteral("jobs/Gorham.amj")));
    ASSERT_FALSE(Globals().gJobDBPath.isEmpty()) << Asked().join(" | ").toStdString();

    w->menuItem(QStringLiteral("mnuToolsContourManager"))->trigger();
    QPointer<frmContourAM> manager = frmContourAM::Instance();
    ASSERT_FALSE(manager.isNull());
    // "Map Center" as the user presses it: the station editor opens on the
    // shipped default station, with no file dialog the Help does not name.
    const std::size_t dialogsBefore = dialogs->asked().size();
    ASSERT_NE(manager->cmdAddCenter, nullptr);
    manager->cmdAddCenter->click();
    for (std::size_t k = dialogsBefore; k < dialogs->asked().size(); ++k)
        ADD_FAILURE() << "a file dialog was opened: " << dialogs->asked()[k].title.toStdString();
    amstation::frmAMCreate* editor = amstation::AMStation::Editor();
    ASSERT_NE(editor, nullptr) << "no station editor";
    const QString frequency = editor->tbxFreq->text().trimmed(), power = editor->tbxPower->text().trimmed();
    // "Add AM Contour Type:": on "User Defined", the 2 mV/m contour alone.
    const int asked = AnswerAmContourTypeWithTwoMvAlone([editor] { editor->cmdApply->click(); }, [] { Settle(2000); });
    EXPECT_EQ(asked, 1);
    const auto& group = AMContours().gAMContourGroup;
    ASSERT_TRUE(group);
    ASSERT_EQ(group->GetGroup().size(), 1u) << Asked().join(" | ").toStdString();
    const AMContourInfo& contour = group->GetGroup().front();
    EXPECT_FLOAT_EQ(contour.mVm, 2.0f);
    const auto [nearest, farthest] = std::minmax_element(contour.Dist_to_Cont.begin(), contour.Dist_to_Cont.end());

    const QString help = QStringLiteral("doc/help/README.md"), section = QStringLiteral("## A first AM job");
    ExpectDocumentFigure(help, section, QStringLiteral("shows the job's frequency, ([0-9.]+) kHz"), frequency.toDouble(),
                         QStringLiteral("step 3's frequency of the station editor"));
    ExpectDocumentFigure(help, section, QStringLiteral("kHz, and ([0-9.]+) kW"), power.toDouble(),
                         QStringLiteral("step 3's power of the station editor"));
    ExpectDocumentFigure(help, section, QStringLiteral("2 mV/m contour reaches ([0-9.]+) km"), *farthest,
                         QStringLiteral("step 4's reach of the 2 mV/m contour"));
    EXPECT_LT(*farthest - *nearest, 0.5) << "a non-directional station's contour over one conductivity is a circle";

    // The contour stands on the place typed, in NAD 83 as it was typed, and
    // the station Map Center made keeps that place's NAD 27 site, as the FCC's
    // tables give an AM site. Before, the NAD 83 figures went into the NAD 27
    // fields and the contour shifted them again: 38.8 m east, its details
    // saying W071:10:35.
    const GeoPlace typed = GeoPlace::Nad83(44 + 23 / 60.0 + 14.0 / 3600, -(71 + 10 / 60.0 + 37.0 / 3600));
    const auto metres = [](double lat, double lon, const GeoPlace& to) {
        return std::hypot((lat - to.Lat()) * 111132.0, (lon - to.Lon()) * 111320.0 * std::cos(to.Lat() * M_PI / 180));
    };
    EXPECT_LT(metres(contour.Site.Lat(), contour.Site.Lon(), typed), 0.1) << contour.Site.Lat() << " " << contour.Site.Lon();
    {
        db::Database d(Globals().gJobDBPath, db::OpenMode::ReadOnly);
        db::Statement st = d.Prepare(QStringLiteral("SELECT dLat, dLon FROM am_ant_sys WHERE ant_sys_id = ?1"));
        st.Bind(1, contour.AntSys_ID);
        ASSERT_TRUE(st.Step());
        const GeoPlace site27 = typed.ToNad27();
        EXPECT_GT(metres(site27.Lat(), site27.Lon(), typed), 5.0);
        EXPECT_LT(metres(st.GetDouble(0), st.GetDouble(1), site27), 0.1);
    }
    // The station table lists the new station on the place typed (NAD 83)
    // and on its NAD 27 site, to the second.
    const auto table = stationgrid::gAMGrid();
    ASSERT_FALSE(table.isNull());
    int row = -1;
    for (int i = 0; i < table->Adodc1->rowCount() && row < 0; ++i)
        if (table->Adodc1->value(i, QStringLiteral("Ant Sys ID")).toInt() == contour.AntSys_ID)
            row = i;
    ASSERT_GE(row, 0);
    EXPECT_EQ(table->Adodc1->value(row, QStringLiteral("Latitude (NAD83)")).toString(), QStringLiteral("N44:23:14"));
    EXPECT_EQ(table->Adodc1->value(row, QStringLiteral("Longitude (NAD83)")).toString(), QStringLiteral("W071:10:37"));
    EXPECT_NE(table->Adodc1->value(row, QStringLiteral("Longitude (NAD27)")).toString(), QStringLiteral("W071:10:37"));

    // "Tick "Signal Contours" on the Job Control panel's Analysis tab and the
    // map draws it": not before, and then in the contour's colour.
    frmDispJobMap* map = frmDispJobMap::Instance();
    frmDispJobControl* panel = frmDispJobControl::Instance();
    ASSERT_NE(map, nullptr);
    ASSERT_NE(panel, nullptr);
    const QRgb colour = VbToQColor(contour.Color).rgb() & 0xFFFFFF;
    const auto contourPixels = [colour] { return PixelsAfterRefresh(colour); };
    const int unticked = contourPixels();
    const auto signal = panel->list(modPanelState::PanelList::LbAnalysisA)
                            ->findItems(QStringLiteral("Signal Contours"), Qt::MatchExactly);
    ASSERT_EQ(signal.size(), 1);
    EXPECT_NE(signal.front()->checkState(), Qt::Checked);
    signal.front()->setCheckState(Qt::Checked);
    EXPECT_GT(contourPixels(), unticked + 100) << "the contour is not drawn";
    ExpectDocumentText(help, section, QStringLiteral("km on every bearing\\. (Tick \"Signal Contours\")"),
                       QStringLiteral("Tick \"Signal Contours\""), QStringLiteral("step 4's way to draw the contour"));

    // Past the Help's road, which ends at the drawn contour: the manager's
    // Contour Details give the typed place.
    manager->SelectRows(1, 1);
    manager->mnuContourEdit_Click();
    frmEditContourAM* details = frmEditContourAM::Instance();
    ASSERT_NE(details, nullptr);
    EXPECT_EQ(details->Frame17->text(), QStringLiteral("Latitude/Longitude {NAD-83}"));
    EXPECT_TRUE(details->lblLat->text().contains(QStringLiteral("44:23:14"))) << details->lblLat->text().toStdString();
    EXPECT_TRUE(details->lblLon->text().contains(QStringLiteral("071:10:37"))) << details->lblLon->text().toStdString();
    // Exported from the details as the user exports them: "Export...", the
    // KML choice of the export window, the name given in the program's own
    // save dialog. The file's site placemark is the place typed, within 0.1 m.
    ASSERT_NE(details->cmdExportChoose, nullptr);
    const QString kml = path(QStringLiteral("Gorham.kml"));
    ExportThroughTheWindow(*details->cmdExportChoose, QStringLiteral("Current Contour to KML."), kml);
    const std::optional<GeoPlace> placed = KmlPlacemark(kml);
    ASSERT_TRUE(placed.has_value()) << "no site placemark";
    EXPECT_LT(metres(placed->Lat(), placed->Lon(), typed), 0.1) << placed->Lat() << " " << placed->Lon();
    details->cmdCancel_Click();
}

// A typed AM job (Lincoln NE, 1240 kHz) open, its working database edited by another program: one
// listed antenna system's power set negative, then to a text that is no
// number (each power column the job's own schema declares); the job saved,
// closed and opened again with File > Open each time. The job opens on its
// frequency; the station is named (call sign, field, value, why) and its
// system left out of the station table; its contour is refused naming the
// station; the other systems stay; no error trap shows.
TEST_F(FirstAMJob, AnEditedPowerInTheJobCostsItsSystemNotTheJob)
{
    frmMain* w = StartShown();
    ASSERT_NE(w, nullptr);
    ASSERT_NO_FATAL_FAILURE(PressModeButtonUntil(*w, ModeAM));
    frmNewJob* wizard = OpenNewJobWizard(*w);
    ASSERT_NE(wizard, nullptr);
    ASSERT_NO_FATAL_FAILURE(
        FillTypedJob(*wizard, {QStringLiteral("Lincoln"), QStringLiteral("N40:48:00.0"), QStringLiteral("W096:42:00.0"), 1240}));
    const QString job = path(QStringLiteral("jobs/Lincoln.amj"));
    BuildWizardJob(*wizard, job);
    ASSERT_FALSE(Globals().gJobDBPath.isEmpty()) << Asked().join(" | ").toStdString();
    const auto systems = [] {
        std::vector<int> keys;
        const auto table = stationgrid::gAMGrid();
        for (int i = 0; table && i < table->Adodc1->rowCount(); ++i)
            keys.push_back(table->Adodc1->value(i, QStringLiteral("Ant Sys ID")).toInt());
        return keys;
    };
    ASSERT_TRUE(WaitFor([&] { return modStationList::Current().NewDataCurrent && !systems().empty(); }, 60000));
    const std::vector<int> before = systems();

    int walked = 0;
    for (const integration::PowerColumn& c : integration::PowerColumnsOf(Globals().gJobDBPath)) {
        // The first listed system of the table, its facility and call sign.
        int key = 0, facility = 0;
        QString call;
        {
            db::Database d(Globals().gJobDBPath, db::OpenMode::ReadOnly);
            if (!d.ColumnExists(c.table, QStringLiteral("ant_sys_id")))
                continue;
            db::Statement st = d.Prepare(
                QStringLiteral("SELECT t.ant_sys_id, l.facility_id, TRIM(l.fac_callsign) FROM %1 t JOIN tempdisplay l "
                               "ON l.ant_sys_id = t.ant_sys_id WHERE TRIM(l.fac_callsign) <> '' ORDER BY t.rowid")
                    .arg(c.table));
            while (st.Step() && key == 0) {
                if (std::count(before.begin(), before.end(), st.GetInt(0)) == 1) {
                    key = st.GetInt(0);
                    facility = st.GetInt(1);
                    call = st.GetText(2);
                }
            }
            if (key == 0)
                continue;
        }
        for (const integration::BadPower& bad : integration::BadPowers()) {
            SCOPED_TRACE((c.table + QLatin1Char('.') + c.column + QLatin1Char(' ') + QLatin1String(bad.shown) +
                          QStringLiteral(" in ") + call)
                             .toStdString());
            const QString where = QStringLiteral("ant_sys_id = %1").arg(key);
            const std::optional<QVariant> kept =
                integration::EditByAnotherProgram(Globals().gJobDBPath, c.table, c.column, where, bad.value);
            ASSERT_TRUE(kept.has_value());
            ++walked;
            ASSERT_TRUE(SaveCloseAndOpenAgain(
                *w, job, [&] { return modStationList::Current().NewDataCurrent && !systems().empty(); }))
                << Asked().join(" | ").toStdString();
            const QString said = Asked().join(QStringLiteral(" | "));
            EXPECT_TRUE(testutil::NoErrorTrap(said));
            EXPECT_FALSE(said.contains(QLatin1String("Invalid or Damaged Jobfile"))) << said.toStdString();
            EXPECT_EQ(Globals().gProgramMode, ModeAM);
            EXPECT_EQ(modStationList::View().JobFreq, 1240.0f);
            const QString named = call + QStringLiteral(": ") + c.column + QLatin1Char(' ') + QLatin1String(bad.shown) +
                                  QLatin1Char(' ') + QLatin1String(bad.why);
            EXPECT_TRUE(said.contains(named)) << named.toStdString() << " | " << said.toStdString();
            std::vector<int> now = systems();
            EXPECT_EQ(std::count(now.begin(), now.end(), key), 0);
            EXPECT_EQ(now.size(), before.size() - 1);
            // The system's contour is refused, naming the station.
            AMContourInfo contour;
            try {
                modAMContour::GCIAM_ContourInfoByKey(key, facility, Globals().gJobDBPath, contour);
                ADD_FAILURE() << "a contour was made from the power " << bad.shown;
            } catch (const std::exception& e) {
                EXPECT_TRUE(QString::fromUtf8(e.what()).contains(call)) << e.what();
            }
            integration::EditByAnotherProgram(Globals().gJobDBPath, c.table, c.column, where, *kept);
        }
    }
    EXPECT_GE(walked, 2) << "no power column of the job's schema was walked";
}

}  // namespace
}  // namespace integration
