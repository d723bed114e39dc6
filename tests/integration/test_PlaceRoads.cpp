// Every road that takes or shows a place, walked with stations whose NAD 27
// and NAD 83 figures are known: a job is built through the new-job wizard in
// each service, and each road (the job's centre, the contour manager's
// map-centre insert, the station editor it opens, AutoScan's site, the drawn
// map read back through the pointer) is asked where it stands. Each answer is
// judged against the pair within 0.1 m: a road that shifts a place twice, or
// not at all, stands 15 to 40 m off at these stations.
//
// The roads are found from outside where the program lists them: the contour
// manager each service's menu item opens is searched for its map-centre
// button by the tip it shows, so a service that gains one is walked without a
// new row.
#include "app/am/AMContourGroup.h"
#include "app/am/windows/frmContourAM.h"
#include "app/am/windows/frmContourAMAsk.h"
#include "app/autoscan/windows/frmAutoScanContour.h"
#include "app/contours/ContourEngine.h"
#include "app/contours/TVContourEngine.h"
#include "app/contours/manager/ModalDialog.h"
#include "app/contours/manager/frmContour.h"
#include "app/contours/manager/frmContourAsk.h"
#include "app/contours/manager/frmContourJCDetails.h"
#include "app/contours/tv/frmTVContour.h"
#include "app/contours/tv/frmTVContourAsk.h"
#include "app/contours/tv/frmTVContourJCDetails.h"
#include "app/core/modGlobals.h"
#include "app/database/windows/frmNewJob.h"
#include "app/map/modMapState.h"
#include "app/map/windows/frmDispJobMap.h"
#include "app/shell/frmMain.h"
#include "app/terrain/windows/frmHAAT.h"
#include "components/am/station/AMStation.h"
#include "components/am/station/frmAMCreate.h"
#include "components/tools/latlon/QVXLatLon.h"
#include "platform/tools/GeoPlace.h"
#include "platform/ui/DrawSurface.h"
#include "tests/integration/ProgramFixture.h"

#include <QAbstractButton>
#include <QApplication>
#include <QCheckBox>
#include <QPointer>
#include <QPushButton>
#include <QTimer>
#include <QToolBar>
#include <QToolButton>

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <functional>
#include <optional>
#include <vector>

namespace integration {
namespace {

constexpr double kSecond = 1.0 / 3600.0;

// Metres between two places of one datum (flat over the metres that matter).
double MetresApart(const GeoPlace& a, const GeoPlace& b)
{
    return std::hypot((a.Lat() - b.Lat()) * 111132.0,
                      (a.Lon() - b.Lon()) * 111320.0 * std::cos(b.Lat() * 3.14159265358979323846 / 180.0));
}

// A station with its place in both datums and the service its job is built in.
// The NAD 83 figures are typed into the wizard as the user types them. Where a
// published NAD 27 figure is not at hand, it is the shipped NADCON grids' answer
// for the published NAD 83 place, read through GeoPlace (the grids' one reader),
// never through the road under test.
struct Station {
    const char* name;
    int mode;                 // ModeFM, ModeAM, ModeTV
    const char* lat;          // as typed: "N40:34:57.4"
    const char* lon;
    int channel;              // an AM job's frequency in kHz
    double lat83, lonW83;     // the published NAD 83 place
    // The published NAD 27 place, or 0 where the grids give it.
    double lat27 = 0, lonW27 = 0;

    GeoPlace Nad83() const { return GeoPlace::Nad83(lat83, -lonW83); }
    GeoPlace Nad27() const
    {
        return lat27 != 0 ? GeoPlace::Nad27(lat27, -lonW27) : *Nad83().In(Datum::NAD27);
    }
};

// WLED-TV's tower, Littleton NH, inside the shipped White Mountains terrain
// tile: its licence's NAD 83 place, 44 21 10.0 N, 71 44 13.0 W. Its NAD 27
// place is the shipped grids' answer for it, which is the shipped TV
// database's own NAD 27 record of the station to 0.05" (44 21 09.78 N,
// 71 44 14.68 W to the hundredth of a second: 38 m from the NAD 83 place). A
// job is built on it in each service.
constexpr double kWledLat83 = 44 + 21 / 60.0 + 10.0 * kSecond, kWledLonW83 = 71 + 44 / 60.0 + 13.0 * kSecond;

const Station kStations[] = {
    {"WLEDFM", ModeFM, "N44:21:10.0", "W071:44:13.0", 240, kWledLat83, kWledLonW83},
    {"WLEDAM", ModeAM, "N44:21:10.0", "W071:44:13.0", 1340, kWledLat83, kWledLonW83},
    {"WLEDTV", ModeTV, "N44:21:10.0", "W071:44:13.0", 48, kWledLat83, kWledLonW83},
    // The Help's first AM job, Gorham NH on 1340 kHz: its NAD 27 place the
    // shipped grids'.
    {"Gorham", ModeAM, "N44:23:14.0", "W071:10:37.0", 1340, 44 + 23 / 60.0 + 14 * kSecond, 71 + 10 / 60.0 + 37 * kSecond},
};

// Where a road stands, in the datum it shows; empty where the road is not
// there in the station's service. A road that cannot answer records why.
using Road = std::function<std::optional<GeoPlace>(frmMain&, const Station&)>;

class PlaceRoads : public ProgramFixture, public ::testing::WithParamInterface<Station> {
protected:
    void TearDown() override
    {
        contourmgr::ModalDriverForTesting() = {};
        ProgramFixture::TearDown();
    }

    // The mode button pressed until the station's service is on, and the job
    // built at its typed NAD 83 place.
    frmMain* BuildStationJob(const Station& s)
    {
        frmMain* w = StartShown();
        if (!w)
            return nullptr;
        // The toolbar is laid anew for each service: its button is looked up
        // at each press.
        for (int k = 0; k < 3 && Globals().gProgramMode != s.mode; ++k) {
            auto* bar = w->findChild<QToolBar*>(QStringLiteral("Toolbar1"));
            auto* mode = bar ? qobject_cast<QToolButton*>(bar->widgetForAction(w->pgmModeButton())) : nullptr;
            if (!mode)
                break;
            mode->click();
            Settle(300);
        }
        if (Globals().gProgramMode != s.mode) {
            ADD_FAILURE() << "the mode button does not reach mode " << s.mode;
            return nullptr;
        }
        frmNewJob* wizard = OpenNewJobWizard(*w);
        if (!wizard) {
            ADD_FAILURE() << "no new-job wizard";
            return nullptr;
        }
        const QString name = QString::fromLatin1(s.name).remove(QLatin1Char('-'));
        FillTypedJob(*wizard, {name, QString::fromLatin1(s.lat), QString::fromLatin1(s.lon), s.channel});
        if (::testing::Test::HasFatalFailure())
            return nullptr;
        const char* ext = s.mode == ModeAM ? ".amj" : s.mode == ModeTV ? ".tvj" : ".fmj";
        BuildWizardJob(*wizard, path(QStringLiteral("jobs/") + name + QString::fromLatin1(ext)));
        if (Globals().gJobDBPath.isEmpty()) {
            ADD_FAILURE() << "no job: " << Asked().join(" | ").toStdString();
            return nullptr;
        }
        return w;
    }
};

// The program's timers run for a while, as the fixture lets them.
struct Timers : ProgramFixture {
    using ProgramFixture::Settle;
};
void Settle(int ms) { Timers::Settle(ms); }

// The contour manager the service's own menu item opens.
QWidget* ContourManager(frmMain& w)
{
    w.menuItem(QStringLiteral("mnuToolsContourManager"))->trigger();
    Settle(200);
    switch (Globals().gProgramMode) {
    case ModeAM: return frmContourAM::Instance();
    case ModeTV: return frmTVContour::Instance();
    default: return frmContour::Instance();
    }
}

// The manager's map-centre insert, found by the tip it shows the user.
QAbstractButton* MapCentreButton(QWidget& manager)
{
    for (QAbstractButton* b : manager.findChildren<QAbstractButton*>())
        if (b->toolTip() == QLatin1String("Insert a record for the map center."))
            return b;
    return nullptr;
}

// What one road showed: its name and the place, in the datum it shows.
struct Reading {
    QString road;
    GeoPlace place;
};

// Map Center in the service's contour manager, its dialogs answered as the
// user answers them: the contour it makes, and in AM the station editor it
// opens on the way (which shows the station's NAD 27 site, as the FCC's AM
// tables keep it).
void MapCentreRoads(frmMain& w, std::vector<Reading>& out, const std::function<void()>& answerSiteElevation)
{
    QPointer<QWidget> manager = ContourManager(w);
    if (manager.isNull()) {
        ADD_FAILURE() << "the contour manager did not open";
        return;
    }
    QAbstractButton* centre = MapCentreButton(*manager);
    if (!centre) {
        ADD_FAILURE() << "the contour manager has no map-centre button";
        return;
    }
    const QString road = QStringLiteral("contour manager \"") + centre->text() + QStringLiteral("\"");
    switch (Globals().gProgramMode) {
    case ModeFM: {
        answerSiteElevation();
        contourmgr::ModalDriverForTesting() = [](QDialog& d) {
            if (auto* jc = qobject_cast<frmContourJCDetails*>(&d))
                jc->cmdOK->click();
            else if (auto* ask = qobject_cast<frmContourAsk*>(&d))
                ask->cmdOK->click();
            else
                d.reject();
        };
        const std::size_t before = ContourEngine().gContours.size();
        centre->click();
        Settle(500);
        if (ContourEngine().gContours.size() <= before) {
            ADD_FAILURE() << road.toStdString() << " made no contour";
            return;
        }
        const FMContourInfo& c = ContourEngine().gContours.back();
        out.push_back({road, GeoPlace::Nad83(c.Lat, c.Lon)});
        return;
    }
    case ModeTV: {
        answerSiteElevation();
        contourmgr::ModalDriverForTesting() = [](QDialog& d) {
            if (auto* jc = qobject_cast<frmTVContourJCDetails*>(&d)) {
                jc->cmdOK_Click();
            } else if (auto* ask = qobject_cast<frmTVContourAsk*>(&d)) {
                // "Add Contour Type:": the DTV service contour.
                for (QCheckBox* b : ask->TV_Contours)
                    b->setChecked(b->text().simplified() == QLatin1String("Channels 14 through 69: 41dBu F[50,90]"));
                ask->cmdOK_Click();
            } else {
                d.reject();
            }
        };
        const std::size_t before = TVContourEngine().gTVContours.size();
        centre->click();
        Settle(500);
        if (TVContourEngine().gTVContours.size() <= before) {
            ADD_FAILURE() << road.toStdString() << " made no contour";
            return;
        }
        const TVContourInfo& c = TVContourEngine().gTVContours.back();
        out.push_back({road, GeoPlace::Nad83(c.Lat, c.Lon)});
        return;
    }
    case ModeAM: {
        centre->click();
        amstation::frmAMCreate* editor = amstation::AMStation::Editor();
        if (!editor) {
            ADD_FAILURE() << road.toStdString() << " opened no station editor";
            return;
        }
        out.push_back({road + QStringLiteral(", its station editor"),
                       GeoPlace::Nad27(editor->LatLon->LatDDeg(), editor->LatLon->LonDDeg())});
        // "Add AM Contour Type:": the 2 mV/m contour alone.
        QTimer answer;
        answer.setInterval(20);
        QObject::connect(&answer, &QTimer::timeout, [] {
            auto* a = qobject_cast<frmContourAMAsk*>(QApplication::activeModalWidget());
            if (!a)
                return;
            a->TabStrip1->setCurrentIndex(0);
            for (QCheckBox* c : a->cbxContourVal)
                c->setChecked(false);
            for (QCheckBox* c : a->cbxContourProp)
                c->setChecked(false);
            a->cbxContourVal[6]->setChecked(true);
            a->cmdOK->click();
        });
        answer.start();
        editor->cmdApply->click();
        Settle(1500);
        answer.stop();
        const auto& group = AMContours().gAMContourGroup;
        if (!group || group->GetGroup().empty()) {
            ADD_FAILURE() << road.toStdString() << " made no contour";
            return;
        }
        const AMContourInfo& c = group->GetGroup().back();
        out.push_back({road, GeoPlace::Nad83(c.Lat, c.Lon)});
        return;
    }
    default:
        ADD_FAILURE() << "no service";
    }
}

// AutoScan's site as its contour window shows it after "Set Map Center".
void AutoScanRoad(frmMain& w, std::vector<Reading>& out)
{
    w.AutoScanContour();
    Settle(300);
    auto* scan = w.findChild<frmAutoScanContour*>();
    if (!scan) {
        ADD_FAILURE() << "the contour AutoScan window did not open";
        return;
    }
    scan->cmdMapCenter->click();
    out.push_back({QStringLiteral("AutoScan's site"), GeoPlace::Nad83(scan->QVXLatLon1->LatDDeg(), scan->QVXLatLon1->LonDDeg())});
    scan->close();
    Settle(100);
}

// The drawn map's centre read back through the pointer's read-out, the
// pointer on the middle of the map plane.
void DrawnMapRoad(std::vector<Reading>& out)
{
    frmDispJobMap* map = frmDispJobMap::Instance();
    if (!map) {
        ADD_FAILURE() << "no map";
        return;
    }
    map->Map1_MouseMove(0, 0, 0.0, 0.0);
    out.push_back({QStringLiteral("the map's pointer read-out at its centre"),
                   GeoPlace::Nad83(MapState().mouselat, MapState().mouselon)});
}

TEST_P(PlaceRoads, EveryRoadStandsOnTheStationsPlace)
{
    const Station& s = GetParam();
    frmMain* w = BuildStationJob(s);
    ASSERT_NE(w, nullptr);
    // The pair itself is a real shift here, so a road that drops or doubles
    // the conversion is seen.
    ASSERT_GT(MetresApart(s.Nad83(), GeoPlace::Nad83(s.Nad27().Lat(), s.Nad27().Lon())), 10.0);

    std::vector<Reading> read;
    read.push_back({QStringLiteral("the job's centre"), GeoPlace::Nad83(JobLat(), JobLon())});
    DrawnMapRoad(read);
    MapCentreRoads(*w, read, [this] {
        AnswerSiteElevation([](frmHAAT& d) {
            d.cmdDigital->click();
            d.cmdRef->click();
        });
    });
    if (s.mode == ModeFM)
        AutoScanRoad(*w, read);

    for (const Reading& r : read) {
        SCOPED_TRACE(r.road.toStdString());
        const GeoPlace want = r.place.GetDatum() == Datum::NAD83 ? s.Nad83() : s.Nad27();
        EXPECT_LT(MetresApart(r.place, want), 0.1)
            << s.name << ": " << r.road.toStdString() << " at " << r.place.Lat() << " " << r.place.Lon();
    }
}

INSTANTIATE_TEST_SUITE_P(Stations, PlaceRoads, ::testing::ValuesIn(kStations),
                         [](const ::testing::TestParamInfo<Station>& i) {
                             std::string n = i.param.name;
                             n.erase(std::remove(n.begin(), n.end(), '-'), n.end());
                             return n;
                         });

}  // namespace
}  // namespace integration
