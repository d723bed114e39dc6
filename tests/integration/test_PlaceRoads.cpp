// Every road that takes or shows a place, walked with stations whose NAD 27
// and NAD 83 figures are known: a job is built through the new-job wizard in
// each service, and each road is asked where it stands:
//   the job's centre; the drawn map's centre, read back through the map's
//   pointer read-out; the contour manager's map-centre insert in each service
//   (and, in AM, the station editor it opens, which shows the NAD 27 site);
//   AutoScan's site after "Set Map Center"; the station table's pop-up
//   "Add to Contour List" and "What If..." (the FM station editor) on a
//   database station.
// Each answer is judged against the pair within 0.1 m, in the datum the road
// shows: a road that shifts a place twice, or not at all, stands 15 to 40 m
// off at these stations. FM stations are the one exception the stored layout
// fixes: an FM job keeps a station's site on a grid of 1/14400 degree, so an
// FM station's road is judged against the job's stored grid point, and that
// point against the shift of the station database's own (see kFmGridDeg).
//
// The roads are found from outside where the program lists them: the contour
// manager each service's menu item opens is searched for its map-centre
// button by the tip it shows the user, and the station table's items are
// chosen from its own pop-up, so a service that gains one is walked without a
// new row.
#include "app/allocation/windows/frmWhatIf.h"
#include "app/am/AMContourGroup.h"
#include "app/am/windows/frmContourAM.h"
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
#include "app/allocation/modPanelState.h"
#include "app/core/modGlobals.h"
#include "app/core/modSettings.h"
#include "app/jobs/JobHooks.h"
#include "app/jobs/modDbState.h"
#include "app/jobview/StationTableModel.h"
#include "app/jobview/windows/FrmDispGridOnly.h"
#include "app/jobview/windows/modStationGrid.h"
#include "app/database/windows/frmNewJob.h"
#include "app/jobview/windows/frmDispJobControl.h"
#include "app/coverage/windows/frmWGask.h"
#include "app/coverage/windows/frmWG.h"
#include "app/coverage/modWhiteGrayState.h"
#include "app/map/modMapState.h"
#include "app/map/windows/frmDispJobMap.h"
#include "app/map/windows/frmInfoMapCenter.h"
#include "app/shell/frmMain.h"
#include "app/terrain/windows/frmHAAT.h"
#include "app/terrain/windows/frmProfile.h"
#include "components/am/station/AMStation.h"
#include "components/am/station/frmAMCreate.h"
#include "components/tools/rngbear/Comm.h"
#include "components/tools/rngbear/frmRngBear.h"
#include "components/tools/latlon/QVXLatLon.h"
#include "platform/db/Database.h"
#include "platform/db/Statement.h"
#include "platform/tools/Archiver.h"
#include "platform/tools/GeoPlace.h"
#include "platform/ui/DrawSurface.h"
#include "tests/integration/ProgramFixture.h"
#include "tests/testmain/PublishedPairs.h"

#include <QAbstractButton>
#include <QApplication>
#include <QCheckBox>
#include <QDir>
#include <QGroupBox>
#include <QLabel>
#include <QListWidget>
#include <QMouseEvent>
#include <QPointer>
#include <QPushButton>
#include <QRegularExpression>
#include <QTableView>
#include <QTimer>
#include <QToolBar>
#include <QToolButton>

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <functional>
#include <map>
#include <optional>
#include <ostream>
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
    // Terrain ships under the place (the map-centre insert takes the site's
    // heights from it).
    bool terrain = true;
    // The job's station table lists a station of the shipped database (the
    // shipped FM stations are Nebraska's and Florida's).
    bool listed = true;

    GeoPlace Nad83() const { return GeoPlace::Nad83(lat83, -lonW83); }
    GeoPlace Nad27() const { return *Nad83().In(Datum::NAD27); }
};

// WLED-TV's tower, Littleton NH, inside the shipped White Mountains terrain
// tile: its licence's NAD 83 place, 44 21 10.0 N, 71 44 13.0 W. Its NAD 27
// place is the shipped grids' answer for it, which is the shipped TV
// database's own NAD 27 record of the station to 0.05" (44 21 09.78 N,
// 71 44 14.68 W to the hundredth of a second: 38 m from the NAD 83 place). A
// job is built on it in each service.
constexpr double kWledLat83 = 44 + 21 / 60.0 + 10.0 * kSecond, kWledLonW83 = 71 + 44 / 60.0 + 13.0 * kSecond;

const Station kStations[] = {
    {"WLEDFM", ModeFM, "N44:21:10.0", "W071:44:13.0", 240, kWledLat83, kWledLonW83, true, false},
    {"WLEDAM", ModeAM, "N44:21:10.0", "W071:44:13.0", 1340, kWledLat83, kWledLonW83},
    {"WLEDTV", ModeTV, "N44:21:10.0", "W071:44:13.0", 23, kWledLat83, kWledLonW83},
    // KNTK, 93.7 MHz, Firth NE, at its licence's NAD 83 place (FCC FM
    // Query, October 2025, BLH-20110826AAK), its NAD 27 place the shipped
    // grids'; no terrain ships under it, so the proposal's heights cannot be
    // taken there and its map-centre insert is walked at WLED-TV's tower.
    {"KNTK", ModeFM, "N40:34:57.4", "W096:37:16.3", 229, 40 + 34 / 60.0 + 57.4 * kSecond, 96 + 37 / 60.0 + 16.3 * kSecond,
     false},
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

// The texts of the message boxes shown so far.
std::string BoxTexts()
{
    QStringList t;
    if (auto* b = dynamic_cast<ScriptedMsgBoxService*>(&CurrentMsgBoxService()))
        for (const auto& a : b->asked())
            t << a.text;
    return t.join(QStringLiteral(" | ")).toStdString();
}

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
        out.push_back({road, c.Site.Place()});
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
            ADD_FAILURE() << road.toStdString() << " made no contour: " << BoxTexts();
            return;
        }
        const TVContourInfo& c = TVContourEngine().gTVContours.back();
        out.push_back({road, c.Site.Place()});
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
        AnswerAmContourTypeWithTwoMvAlone([editor] { editor->cmdApply->click(); }, [] { Settle(1500); });
        const auto& group = AMContours().gAMContourGroup;
        if (!group || group->GetGroup().empty()) {
            ADD_FAILURE() << road.toStdString() << " made no contour";
            return;
        }
        const AMContourInfo& c = group->GetGroup().back();
        out.push_back({road, c.Site});
        return;
    }
    default:
        ADD_FAILURE() << "no service";
    }
}

// A cell of the station table as the grid shows it, by its caption.
QString Cell(const QTableView& grid, int row, const QString& caption)
{
    const QAbstractItemModel* m = grid.model();
    for (int c = 0; c < m->columnCount(); ++c)
        if (m->headerData(c, Qt::Horizontal).toString() == caption)
            return m->data(m->index(row, c)).toString().trimmed();
    return {};
}

// The station table's row of the database station nearest the job's site
// (the first by distance with a call sign: the station itself where the job
// stands on it), or -1.
int StationRow(const QTableView& grid)
{
    int best = -1;
    double nearest = 1e9;
    for (int r = 0; r < grid.model()->rowCount(); ++r) {
        const double d = Cell(grid, r, QStringLiteral("Distance")).toDouble();
        if (!Cell(grid, r, QStringLiteral("Callsign")).isEmpty() && d < nearest) {
            nearest = d;
            best = r;
        }
    }
    return best;
}

// The station table's pop-up on the picked row, right-clicked as the user
// does, and its item `item` chosen.
void ChooseFromTablePopup(frmMain& w, FrmDispGridOnly& table, const char* item)
{
    bool shown = false;
    stationgrid::SetPopupShower([&](const std::map<QString, stationgrid::ItemState>& states) {
        shown = true;
        const auto it = states.find(QString::fromLatin1(item));
        if (it == states.end() || !it->second.enabled.value_or(true) || !it->second.visible.value_or(true)) {
            ADD_FAILURE() << item << " is not offered";
            return;
        }
        w.menuItem(QString::fromLatin1(item))->trigger();
    });
    table.DataGrid1_MouseDown(Qt::RightButton);
    stationgrid::SetPopupShower({});
    EXPECT_TRUE(shown) << "no pop-up";
}

// An FM job keeps each station's site as the FCC's station database does, on
// a grid of 1/14400 degree (7.7 m of latitude by 5.9 m of longitude here), but
// in NAD 83: the job's builder shifts the database's NAD 27 grid point and
// stores the nearest NAD 83 grid point. A station's contour stands on that
// stored point (within 0.1 m), which is within half a grid step of the NAD 83
// place of the database's NAD 27 point; nothing finer is kept.
constexpr double kFmGridDeg = 1.0 / 14400.0;

// "Add to Contour List" from the station table's pop-up on a station's row: the
// contour it adds, its centre, and where the job's and the station database's
// own records put the station (the pair its centre is judged against).
void StationContourRoad(frmMain& w, const Station& s, std::vector<Reading>& out, std::vector<Reading>& pairs)
{
    if (s.mode == ModeAM)
        return;
    FrmDispGridOnly* table = stationgrid::GridOfMode(s.mode).data();
    if (!table) {
        ADD_FAILURE() << "no station table";
        return;
    }
    const int row = StationRow(*table->DataGrid1);
    if (row < 0) {
        ADD_FAILURE() << "no database station in the station table";
        return;
    }
    const QString call = Cell(*table->DataGrid1, row, QStringLiteral("Callsign"));
    table->setCurrentRow(row);
    const std::int32_t key = modPanelState::Panel().gSelAppID;
    contourmgr::ModalDriverForTesting() = [](QDialog& d) {
        if (auto* ask = qobject_cast<frmContourAsk*>(&d)) {
            ask->cmdOK->click();
        } else if (auto* tv = qobject_cast<frmTVContourAsk*>(&d)) {
            for (QCheckBox* b : tv->TV_Contours)
                b->setChecked(b->text().simplified() == QLatin1String("Channels 14 through 69: 41dBu F[50,90]"));
            tv->cmdOK_Click();
        } else {
            d.reject();
        }
    };
    const QString road = QStringLiteral("\"Add to Contour List\" on ") + call;
    if (s.mode == ModeTV) {
        const std::size_t before = TVContourEngine().gTVContours.size();
        ChooseFromTablePopup(w, *table, "mnuPUGridAddToContourList");
        Settle(300);
        if (TVContourEngine().gTVContours.size() <= before) {
            ADD_FAILURE() << road.toStdString() << " made no contour: " << BoxTexts();
            return;
        }
        const TVContourInfo& c = TVContourEngine().gTVContours.back();
        // The TV database keeps the station's NAD 27 site as it is filed.
        db::Database d(DbState().gTVWorkDBPath, db::OpenMode::ReadOnly);
        db::Statement st =
            d.Prepare(QStringLiteral("SELECT biased_lat, biased_long FROM tv_eng_data WHERE application_id = ?1"));
        st.Bind(1, key);
        if (!st.Step()) {
            ADD_FAILURE() << call.toStdString() << " (" << key << ") is not in the TV database";
            return;
        }
        const GeoPlace site27 = GeoPlace::Nad27(st.GetDouble(0) - 90.0, 180.0 - st.GetDouble(1));
        out.push_back({road, c.Site.Place()});
        pairs.push_back({road, *site27.In(Datum::NAD83)});
        return;
    }
    const std::size_t before = ContourEngine().gContours.size();
    ChooseFromTablePopup(w, *table, "mnuPUGridAddToContourList");
    Settle(300);
    if (ContourEngine().gContours.size() <= before) {
        ADD_FAILURE() << road.toStdString() << " made no contour: " << BoxTexts();
        return;
    }
    const FMContourInfo& c = ContourEngine().gContours.back();
    // The job's stored NAD 83 grid point and the database's NAD 27 one.
    std::optional<GeoPlace> job83, db27;
    {
        db::Database d(Globals().gJobDBPath, db::OpenMode::ReadOnly);
        db::Statement st = d.Prepare(QStringLiteral("SELECT lat, lon FROM fm_data WHERE application_id = ?1"));
        st.Bind(1, key);
        if (st.Step())
            job83 = GeoPlace::Nad83(st.GetDouble(0) * kFmGridDeg, -st.GetDouble(1) * kFmGridDeg);
    }
    {
        db::Database d(DbState().gFMWorkDBPath, db::OpenMode::ReadOnly);
        db::Statement st = d.Prepare(QStringLiteral("SELECT lat, lon FROM fm_data WHERE application_id = ?1"));
        st.Bind(1, key);
        if (st.Step())
            db27 = GeoPlace::Nad27(st.GetDouble(0) * kFmGridDeg, -st.GetDouble(1) * kFmGridDeg);
    }
    if (!job83 || !db27) {
        ADD_FAILURE() << call.toStdString() << " (" << key << ") is not in the job's and the station database's fm_data";
        return;
    }
    const GeoPlace shifted = *db27->In(Datum::NAD83);
    EXPECT_LE(std::fabs(job83->Lat() - shifted.Lat()), kFmGridDeg / 2 + 1e-9) << call.toStdString();
    EXPECT_LE(std::fabs(job83->Lon() - shifted.Lon()), kFmGridDeg / 2 + 1e-9) << call.toStdString();
    EXPECT_GT(MetresApart(shifted, GeoPlace::Nad83(db27->Lat(), db27->Lon())), 10.0) << call.toStdString();
    out.push_back({road, c.Site.Place()});
    pairs.push_back({road, *job83});

    // The station editor on the same row: the table's pop-up "What If...",
    // read as it opens and closed with Cancel, once for each datum the map
    // options offer it (Options > Map's "gMapDatum"). It shows the site in
    // the datum its frame names.
    for (const char* datum : {"NAD-83", "NAD-27"}) {
        Settings().SaveSetting(Globals().AppTitle, QStringLiteral("Map"), QStringLiteral("gMapDatum"),
                               QString::fromLatin1(datum));
        const QString editor = QStringLiteral("\"What If...\" on ") + call + QStringLiteral(", map datum ") +
                               QString::fromLatin1(datum);
        std::optional<GeoPlace> shown;
        QString frame;
        int ticks = 0;
        QTimer reader;
        reader.setInterval(20);
        QObject::connect(&reader, &QTimer::timeout, [&] {
            auto* d = qobject_cast<frmWhatIf*>(QApplication::activeModalWidget());
            // Read once the window has loaded its station, a few ticks on.
            if (!d || ++ticks < 5)
                return;
            frame = d->fraLatLon->title();
            const double lat = d->QVXLatLon1->LatDDeg(), lon = d->QVXLatLon1->LonDDeg();
            shown = frame.endsWith(QLatin1String("NAD-27")) ? GeoPlace::Nad27(lat, lon) : GeoPlace::Nad83(lat, lon);
            d->cmdCancel->click();
        });
        reader.start();
        ChooseFromTablePopup(w, *table, "mnuPUGridWhatIf");
        reader.stop();
        if (!shown) {
            ADD_FAILURE() << editor.toStdString() << " did not open";
            continue;
        }
        EXPECT_TRUE(frame.endsWith(QLatin1String(datum))) << frame.toStdString();
        out.push_back({editor, *shown});
        pairs.push_back({editor, *job83->In(shown->GetDatum())});
    }
}

// The station table's pop-up "Center Map Here" on the database station's row:
// the map's centre it moves to, judged against the station's own record as
// the job keeps it (an AM job's systems in NAD 27, an FM job's sites on their
// NAD 83 grid point), or as the TV database files it in NAD 27. It moves the
// map, so it is the last road walked.
void CenterMapHereRoad(frmMain& w, const Station& s, std::vector<Reading>& out, std::vector<Reading>& pairs)
{
    FrmDispGridOnly* table = stationgrid::GridOfMode(s.mode).data();
    const int row = table ? StationRow(*table->DataGrid1) : -1;
    if (row < 0) {
        ADD_FAILURE() << "no database station in the station table";
        return;
    }
    const QString call = Cell(*table->DataGrid1, row, QStringLiteral("Callsign"));
    table->setCurrentRow(row);
    const std::int32_t key = modPanelState::Panel().gSelAppID;
    std::optional<GeoPlace> record;
    {
        const bool tv = s.mode == ModeTV;
        db::Database d(tv ? DbState().gTVWorkDBPath : Globals().gJobDBPath, db::OpenMode::ReadOnly);
        db::Statement st = d.Prepare(s.mode == ModeAM ? QStringLiteral("SELECT dLat, dLon FROM am_ant_sys WHERE application_id = ?1")
                                     : tv ? QStringLiteral("SELECT biased_lat, biased_long FROM tv_eng_data WHERE application_id = ?1")
                                          : QStringLiteral("SELECT lat, lon FROM fm_data WHERE application_id = ?1"));
        st.Bind(1, key);
        if (st.Step())
            record = s.mode == ModeAM ? *GeoPlace::Nad27(st.GetDouble(0), st.GetDouble(1)).In(Datum::NAD83)
                     : tv ? *GeoPlace::Nad27(st.GetDouble(0) - 90.0, 180.0 - st.GetDouble(1)).In(Datum::NAD83)
                          : GeoPlace::Nad83(st.GetDouble(0) * kFmGridDeg, -st.GetDouble(1) * kFmGridDeg);
    }
    if (!record) {
        ADD_FAILURE() << call.toStdString() << " (" << key << ") has no site record";
        return;
    }
    ChooseFromTablePopup(w, *table, "mnuPUMapCenterHere");
    Settle(300);
    const QString road = QStringLiteral("\"Center Map Here\" on ") + call;
    out.push_back({road, GeoPlace::Nad83(MapState().Centre().Lat(), MapState().Centre().Lon())});
    pairs.push_back({road, *record});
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

// The drawn map's centre read back through the pointer's read-out: the
// pointer on the middle pixel of the picture the map drew.
void DrawnMapRoad(std::vector<Reading>& out)
{
    frmDispJobMap* map = frmDispJobMap::Instance();
    if (!map || !map->Map1->surface) {
        ADD_FAILURE() << "no map";
        return;
    }
    Settle(300);
    const DrawSurface& surface = *map->Map1->surface;
    const QImage& image = map->Map1->image;
    // Cleared first, so a move the map passed over is not read as its answer.
    MapState().SetPointer(GeoPlace::Nad83(0.0, 0.0));
    map->Map1_MouseMove(0, 0, surface.FromPixelX(image.width() / 2.0), surface.FromPixelY(image.height() / 2.0));
    out.push_back({QStringLiteral("the map's pointer read-out at the middle of its picture"),
                   MapState().Pointer()});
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
    if (s.terrain)
        MapCentreRoads(*w, read, [this] {
        AnswerSiteElevation([](frmHAAT& d) {
            d.cmdDigital->click();
            d.cmdRef->click();
        });
    });
    if (s.mode == ModeFM)
        AutoScanRoad(*w, read);
    // Roads whose station is another than the tower's: the place each is
    // judged against, by road.
    std::vector<Reading> judgedAgainst;
    if (s.listed)
        StationContourRoad(*w, s, read, judgedAgainst);
    if (s.listed)
        CenterMapHereRoad(*w, s, read, judgedAgainst);

    for (const Reading& r : read) {
        SCOPED_TRACE(r.road.toStdString());
        GeoPlace want = r.place.GetDatum() == Datum::NAD83 ? s.Nad83() : s.Nad27();
        for (const Reading& j : judgedAgainst)
            if (j.road == r.road)
                want = j.place;
        EXPECT_LT(MetresApart(r.place, want), 0.1)
            << s.name << ": " << r.road.toStdString() << " at " << r.place.Lat() << " " << r.place.Lon();
    }
}

// A failing case names its station.
void PrintTo(const Station& s, std::ostream* os) { *os << s.name; }

INSTANTIATE_TEST_SUITE_P(Stations, PlaceRoads, ::testing::ValuesIn(kStations),
                         [](const ::testing::TestParamInfo<Station>& i) {
                             std::string n = i.param.name;
                             n.erase(std::remove(n.begin(), n.end(), '-'), n.end());
                             return n;
                         });

// A job whose centre is typed on the wizard's NAD 27 entry, at a tower whose
// figures in both datums are published: the map stands at the tower's NAD 83
// place, as the program's own Map Center Information window shows it in each
// datum the map options offer. Taken as typed, the map would stand 32 m off.
class MapCentreTypedInNad27 : public ProgramFixture {
protected:
    // WUFT's tower: its FM record is filed in NAD 27, whole seconds.
    const published::Pair& tower = published::kPairs[1];
    const GeoPlace at27 = GeoPlace::Nad27(tower.at27.lat, tower.at27.lon);
    const GeoPlace at83 = GeoPlace::Nad83(tower.at83.lat, tower.at83.lon);

    // An FM job on WUFT's tower typed on the wizard's NAD 27 entry, built and opened.
    void BuildWuftFmJob(frmMain& w)
    {
        ASSERT_EQ(Globals().gProgramMode, ModeFM);
        frmNewJob* wizard = OpenNewJobWizard(w);
        ASSERT_NE(wizard, nullptr);
        FillTypedJob(*wizard, {QStringLiteral("WUFT"), QStringLiteral("N29:42:34.0"), QStringLiteral("W082:23:40.0"),
                               240, true});
        ASSERT_FALSE(HasFatalFailure());
        BuildWizardJob(*wizard, path(QStringLiteral("jobs/WUFT.fmj")));
        ASSERT_FALSE(Globals().gJobDBPath.isEmpty()) << BoxTexts();
    }
};

TEST_F(MapCentreTypedInNad27, TheMapStandsAtTheTowersPublishedPlaceInEitherDatumShown)
{
    ASSERT_STREQ(tower.name, "WUFT tower");
    ASSERT_GT(MetresApart(at83, GeoPlace::Nad83(at27.Lat(), at27.Lon())), 10.0);

    frmMain* w = StartShown();
    ASSERT_NE(w, nullptr);
    ASSERT_NO_FATAL_FAILURE(BuildWuftFmJob(*w));

    for (const char* datum : {"NAD-83", "NAD-27"}) {
        SCOPED_TRACE(datum);
        Settings().SaveSetting(Globals().AppTitle, QStringLiteral("Map"), QStringLiteral("gMapDatum"),
                               QString::fromLatin1(datum));
        w->menuItem(QStringLiteral("mnuMapCenterInfo"))->trigger();
        Settle(200);
        frmInfoMapCenter* info = frmInfoMapCenter::Instance();
        ASSERT_TRUE(info && info->isVisible()) << "Map Center Information did not open";
        const std::optional<GeoPlace> shown = info->QVXLatLon1->Place();
        ASSERT_TRUE(shown.has_value());
        EXPECT_EQ(shown->GetDatum(), DatumNamed(QString::fromLatin1(datum)));
        const GeoPlace& want = shown->GetDatum() == Datum::NAD27 ? at27 : at83;
        EXPECT_LT(MetresApart(*shown, want), 0.15) << "shown at " << shown->Lat() << " " << shown->Lon();
        info->close();
        Settle(100);
    }
}

// The job's site as the save writes it back: the Information row keeps the
// tower's published NAD 83 place, and the offsets to the centre, run from the
// site the map holds, stay nil. A site kept as the typed NAD 27 figures would
// put the centre 32 m off it in the file.
TEST_F(MapCentreTypedInNad27, TheSavedJobKeepsItsSiteAtTheTowersNad83Place)
{
    const published::Pair& tower = published::kPairs[1];
    ASSERT_STREQ(tower.name, "WUFT tower");
    const GeoPlace at83 = GeoPlace::Nad83(tower.at83.lat, tower.at83.lon);

    frmMain* w = StartShown();
    ASSERT_NE(w, nullptr);
    ASSERT_NO_FATAL_FAILURE(BuildWuftFmJob(*w));
    EXPECT_EQ(MapState().Site().GetDatum(), Datum::NAD83);
    EXPECT_LT(MetresApart(MapState().Site(), at83), 0.1);

    w->menuItem(QStringLiteral("mnuFileSaveJob"))->trigger();
    Settle(300);
    ASSERT_FALSE(JobFiles().gJobChanged) << BoxTexts();
    const QString unpacked = path(QStringLiteral("saved"));
    ASSERT_TRUE(QDir().mkpath(unpacked));
    QString database;
    for (const QString& m : Archiver().Unpack(Globals().gJobFilePath, unpacked))
        if (m.endsWith(QLatin1String(".tdb")))
            database = m;
    ASSERT_FALSE(database.isEmpty()) << "no job database in " << Globals().gJobFilePath.toStdString();
    db::Database d(database, db::OpenMode::ReadOnly);
    db::Statement st = d.Prepare(QStringLiteral("SELECT TLat, TLon, OffSetN, OffSetW FROM Information LIMIT 1"));
    ASSERT_TRUE(st.Step());
    // An FM job keeps its longitude positive west.
    const GeoPlace kept = GeoPlace::Nad83(st.GetDouble(0), -st.GetDouble(1));
    EXPECT_LT(MetresApart(kept, at83), 0.1) << "kept at " << kept.Lat() << " " << kept.Lon();
    EXPECT_LT(std::fabs(st.GetDouble(2)), 0.001) << "km north";
    EXPECT_LT(std::fabs(st.GetDouble(3)), 0.001) << "km west";
}

// The same NAD 27 centre typed for an AM job: a station added from the station table's pop-up
// starts at the job centre in the AM records' NAD 27, and the Lat/Lon Profiler's first end at the
// job centre in the datum the profiler is told, in either map datum. Taken as the map's NAD 83
// figures, each would stand 32 m off.
TEST_F(MapCentreTypedInNad27, AnAMStationAddedAndTheProfilersFirstEndStandAtTheCentreInTheDatumShown)
{
    ASSERT_STREQ(tower.name, "WUFT tower");

    frmMain* w = StartShown();
    ASSERT_NE(w, nullptr);
    ASSERT_NO_FATAL_FAILURE(PressModeButtonUntil(*w, ModeAM));
    frmNewJob* wizard = OpenNewJobWizard(*w);
    ASSERT_NE(wizard, nullptr);
    FillTypedJob(*wizard, {QStringLiteral("WUFT"), QStringLiteral("N29:42:34.0"), QStringLiteral("W082:23:40.0"), 850,
                           true});
    ASSERT_FALSE(HasFatalFailure());
    BuildWizardJob(*wizard, path(QStringLiteral("jobs/WUFT.amj")));
    ASSERT_FALSE(Globals().gJobDBPath.isEmpty()) << BoxTexts();

    for (const char* datum : {"NAD-83", "NAD-27"}) {
        SCOPED_TRACE(datum);
        Settings().SaveSetting(Globals().AppTitle, QStringLiteral("Map"), QStringLiteral("gMapDatum"),
                               QString::fromLatin1(datum));
        w->RunItem(QStringLiteral("Prof"));
        Settle(200);
        frmRngBear* profiler = Comm::Window();
        ASSERT_TRUE(profiler && profiler->isVisible()) << "the Lat/Lon Profiler did not open";
        const std::optional<GeoPlace> first = profiler->QVXLatLonA->Place();
        ASSERT_TRUE(first.has_value());
        EXPECT_EQ(first->GetDatum(), DatumNamed(QString::fromLatin1(datum)));
        const GeoPlace& want = first->GetDatum() == Datum::NAD27 ? at27 : at83;
        EXPECT_LT(MetresApart(*first, want), 0.15) << "its first end at " << first->Lat() << " " << first->Lon();
        profiler->close();
        Settle(100);
    }

    QAction* add = w->menuItem(QStringLiteral("mnuPUGridAddNew"));
    ASSERT_NE(add, nullptr);
    add->trigger();
    Settle(200);
    amstation::frmAMCreate* creator = amstation::AMStation::Editor();
    ASSERT_NE(creator, nullptr) << "Add New Station... opened no station creator";
    const std::optional<GeoPlace> site = creator->LatLon->Place();
    ASSERT_TRUE(site.has_value());
    EXPECT_EQ(site->GetDatum(), Datum::NAD27);
    EXPECT_LT(MetresApart(*site, at27), 0.15) << "the new station at " << site->Lat() << " " << site->Lon();
    creator->cmdClose->click();
    Settle(100);
}

// The same NAD 27 centre typed for an FM job: What If?, opened from the menu bar on the job's
// own station, stands at the job centre in the datum its frame names, as does its "Move to
// Map Center", in either map datum; the station added under the NAD 27 setting is stored at the
// tower's published NAD 83 place. Shown to a tenth of a second (1.5 m) and stored on the job's
// grid of 1/14400 degree (each figure within half a step); a NAD 27 place taken as NAD 83 stands
// 32 m, three and a half steps, off.
TEST_F(MapCentreTypedInNad27, WhatIfStandsAtTheCentreInTheDatumShownAndAddsItAtItsNad83Place)
{
    ASSERT_STREQ(tower.name, "WUFT tower");

    frmMain* w = StartShown();
    ASSERT_NE(w, nullptr);
    ASSERT_NO_FATAL_FAILURE(BuildWuftFmJob(*w));
    const QString job = Globals().gJobDBPath;

    for (const char* datum : {"NAD-83", "NAD-27"}) {
        SCOPED_TRACE(datum);
        Settings().SaveSetting(Globals().AppTitle, QStringLiteral("Map"), QStringLiteral("gMapDatum"),
                               QString::fromLatin1(datum));
        const bool add = DatumNamed(QString::fromLatin1(datum)) == Datum::NAD27;
        std::vector<std::pair<const char*, std::optional<GeoPlace>>> shown;
        QString frame;
        bool reached = false;
        QTimer look;
        look.setInterval(20);
        QObject::connect(&look, &QTimer::timeout, [&] {
            auto* d = qobject_cast<frmWhatIf*>(QApplication::activeModalWidget());
            if (!d || reached)
                return;
            reached = true;
            look.stop();
            const QPointer<frmWhatIf> alive(d);
            frame = d->fraLatLon->title();
            shown.push_back({"as it opens", d->QVXLatLon1->Place()});
            d->QVXLatLon1->txtLatM->setText(QStringLiteral("40"));  // moved off, then back
            d->cmdMapCtr->click();
            shown.push_back({"after Move to Map Center", d->QVXLatLon1->Place()});
            if (add) {
                d->txtERP->setText(QStringLiteral("6"));
                d->txtAMSL->setText(QStringLiteral("60"));
                d->cmdAdd->click();
                EXPECT_TRUE(WaitFor([&] { return !alive || !alive->isVisible(); }, 60000)) << "Add did not close it";
            }
            if (alive && alive->isVisible())
                alive->cmdCancel->click();
        });
        look.start();
        w->menuItem(QStringLiteral("mnuDisplayWhatIf"))->trigger();
        look.stop();
        ASSERT_TRUE(reached) << "no What If window";
        EXPECT_TRUE(frame.endsWith(QLatin1String(datum))) << frame.toStdString();
        const GeoPlace& want = add ? at27 : at83;
        for (const auto& [when, place] : shown) {
            ASSERT_TRUE(place.has_value()) << when;
            EXPECT_EQ(place->GetDatum(), want.GetDatum()) << when;
            EXPECT_LT(MetresApart(*place, want), 1.6) << when << ": at " << place->Lat() << " " << place->Lon();
        }
    }

    db::Database d(job, db::OpenMode::ReadOnly);
    db::Statement st = d.Prepare(QStringLiteral("SELECT lat, lon FROM fm_data WHERE application_id >= 100000001"));
    ASSERT_TRUE(st.Step()) << "no station was added";
    // Each figure within half the grid's step (and the datums' 0.1 m) of the published one.
    constexpr double kHalfStep = 0.55 / 14400;
    EXPECT_NEAR(st.GetDouble(0) / 14400, at83.Lat(), kHalfStep) << "stored north of the tower's place";
    EXPECT_NEAR(-st.GetDouble(1) / 14400, at83.Lon(), kHalfStep) << "stored east of the tower's place";
}

// The same NAD 27 centre typed for an FM job, then the Job Control panel's White/Gray row
// ticked, its setup answered as a user starts a study (NCE stations, the list shown, Run New
// Analysis...) and the list cancelled: the study stood at the tower's published NAD 83 place,
// the datum of its stations' contours and of the census. Taken as typed it stands 32 m off.
TEST_F(MapCentreTypedInNad27, TheWhiteGrayStudyStandsAtTheTowersPublishedNad83Place)
{
    ASSERT_STREQ(tower.name, "WUFT tower");

    frmMain* w = StartShown();
    ASSERT_NE(w, nullptr);
    ASSERT_NO_FATAL_FAILURE(BuildWuftFmJob(*w));
    modWhiteGray::ResetStateForTesting();
    frmDispJobControl* panel = frmDispJobControl::Instance();
    ASSERT_NE(panel, nullptr);
    QListWidget* list = panel->list(modPanelState::PanelList::LbAnalysisB);
    ASSERT_NE(list, nullptr);
    const auto rows = list->findItems(QStringLiteral("White/Gray"), Qt::MatchExactly);
    ASSERT_FALSE(rows.isEmpty()) << "no White/Gray row on the panel";

    bool setUp = false, listed = false;
    QTimer answer;
    answer.setInterval(50);
    QObject::connect(&answer, &QTimer::timeout, [&] {
        QWidget* modal = QApplication::activeModalWidget();
        if (auto* setup = qobject_cast<frmWGask*>(modal); setup && setup->isVisible() && !setUp) {
            setUp = true;
            setup->ckNCE->setChecked(true);
            setup->ckShowList->setChecked(true);
            setup->cmdOK->click();
        } else if (auto* pick = qobject_cast<frmWG*>(modal); pick && pick->isVisible()) {
            listed = true;
            pick->cmdCancel->click();
        }
    });
    answer.start();
    rows.front()->setCheckState(Qt::Checked);
    EXPECT_TRUE(WaitFor([&] { return setUp && !modWhiteGray::State().busy && !QApplication::activeModalWidget(); },
                        60000));
    answer.stop();
    ASSERT_TRUE(setUp) << "no white/gray setup";
    EXPECT_TRUE(listed) << "no station list; asked: " << Asked().join(QStringLiteral(" | ")).toStdString();
    const GeoPlace& studied = modWhiteGray::State().centre.Place();
    EXPECT_LT(MetresApart(studied, at83), 0.15) << "studied at " << studied.Lat() << " " << studied.Lon();
    rows.front()->setCheckState(Qt::Unchecked);
}

// The place a profile window line shows ("A: 44.35278 N, 71.73694 W (NAD-83)"), in the datum it names.
std::optional<GeoPlace> ShownEnd(const QLabel& line)
{
    static const QRegularExpression form(QStringLiteral(R"(^[AB]: ([0-9.]+) ([NS]), ([0-9.]+) ([EW]) \((NAD-27|NAD-83)\))"));
    const QRegularExpressionMatch m = form.match(line.text());
    if (!m.hasMatch()) {
        ADD_FAILURE() << "the profile shows no end in \"" << line.text().toStdString() << "\"";
        return std::nullopt;
    }
    const double lat = m.captured(1).toDouble() * (m.captured(2) == QLatin1String("S") ? -1 : 1);
    const double lon = m.captured(3).toDouble() * (m.captured(4) == QLatin1String("W") ? -1 : 1);
    return GeoPlace(lat, lon, DatumNamed(m.captured(5)));
}

// A TV job at WLED-TV's tower, inside the shipped terrain: its licence's NAD 83 place, and the TV
// database's own NAD 27 record of it (44 21 09.78 N, 71 44 14.68 W, good to 0.05"), 38 m apart.
// Under each map datum setting the profile window, drawn from the Lat/Lon Profiler and from a
// measure dragged on the map from its centre, names that datum and shows both ends in it: the
// centre at the tower's figures in that datum, the profiler's far end as typed, the measure's far
// end where the pointer let go. Shown in the other datum, an end would stand 38 m off.
class ProfileEndsInTheMapDatum : public ProgramFixture {};

TEST_F(ProfileEndsInTheMapDatum, FromTheProfilerAndFromAMeasureOnTheMap)
{
    const GeoPlace tower83 = GeoPlace::Nad83(kWledLat83, -kWledLonW83);
    const GeoPlace tower27 = GeoPlace::Nad27(44 + 21 / 60.0 + 9.78 * kSecond, -(71 + 44 / 60.0 + 14.68 * kSecond));
    ASSERT_GT(MetresApart(tower83, GeoPlace::Nad83(tower27.Lat(), tower27.Lon())), 30.0);
    // Five decimals shown, the NAD 27 record to 0.05".
    const double within_m = 2.5;

    frmMain* w = StartShown();
    ASSERT_NE(w, nullptr);
    ASSERT_NO_FATAL_FAILURE(PressModeButtonUntil(*w, ModeTV));
    frmNewJob* wizard = OpenNewJobWizard(*w);
    ASSERT_NE(wizard, nullptr);
    FillTypedJob(*wizard, {QStringLiteral("WLEDTV"), QStringLiteral("N44:21:10.0"), QStringLiteral("W071:44:13.0"), 23});
    ASSERT_FALSE(HasFatalFailure());
    BuildWizardJob(*wizard, path(QStringLiteral("jobs/WLEDTV.tvj")));
    ASSERT_FALSE(Globals().gJobDBPath.isEmpty()) << BoxTexts();
    frmDispJobMap* map = frmDispJobMap::Instance();
    ASSERT_TRUE(map && map->Map1->surface) << "no map";

    const auto profileShown = [] {
        frmProfile* p = frmProfile::Instance(false);
        return p && p->isVisible() && p->HasProfile() ? p : nullptr;
    };
    const auto expectEnd = [](const QLabel& line, const GeoPlace& want, double within, const char* end) {
        const std::optional<GeoPlace> shown = ShownEnd(line);
        if (!shown)
            return;
        const std::string text = line.text().toStdString();
        EXPECT_EQ(DatumText(shown->GetDatum()).toStdString(), DatumText(want.GetDatum()).toStdString()) << end << ": " << text;
        EXPECT_LT(MetresApart(*shown, want), within) << end << ": " << text;
    };
    for (const Datum datum : {Datum::NAD83, Datum::NAD27}) {
        SCOPED_TRACE(DatumText(datum).toStdString());
        Settings().SaveSetting(Globals().AppTitle, QStringLiteral("Map"), QStringLiteral("gMapDatum"), DatumText(datum));
        const GeoPlace& tower = datum == Datum::NAD27 ? tower27 : tower83;

        // The Lat/Lon Profiler: its first end the map centre, the other typed in the datum it names.
        w->RunItem(QStringLiteral("Prof"));
        Settle(200);
        frmRngBear* profiler = Comm::Window();
        ASSERT_TRUE(profiler && profiler->isVisible()) << "the Lat/Lon Profiler did not open";
        ASSERT_TRUE(TypeLatLon(*profiler->QVXLatLonB, QStringLiteral("N44:24:00.0"), QStringLiteral("W071:40:00.0")));
        profiler->cmdCalc->click();
        profiler->cmdProfile->click();
        Settle(200);
        frmProfile* profile = profileShown();
        ASSERT_NE(profile, nullptr) << "the profiler drew no profile: " << BoxTexts();
        expectEnd(*profile->lblA, tower, within_m, "the profiler's A");
        expectEnd(*profile->lblB, GeoPlace(44.4, -(71 + 40 / 60.0), datum), 1.0, "the profiler's B as typed");
        profile->close();
        profiler->close();
        Settle(100);

        // A measure dragged on the map from its centre, and the profile it offers taken.
        QWidget& picture = *map->Map1;
        const DrawSurface& surface = *map->Map1->surface;
        const QPointF centre(surface.ToPixelX(0.0), surface.ToPixelY(0.0));
        const QPointF far = centre + QPointF(90, -60);
        const auto send = [&picture](QEvent::Type type, const QPointF& at, Qt::MouseButton button, Qt::MouseButtons held) {
            QMouseEvent e(type, at, picture.mapToGlobal(at), button, held, Qt::NoModifier);
            QCoreApplication::sendEvent(&picture, &e);
        };
        send(QEvent::MouseMove, centre, Qt::NoButton, Qt::NoButton);
        send(QEvent::MouseButtonPress, centre, Qt::LeftButton, Qt::LeftButton);
        send(QEvent::MouseMove, (centre + far) / 2, Qt::NoButton, Qt::LeftButton);
        send(QEvent::MouseMove, far, Qt::NoButton, Qt::LeftButton);
        const GeoPlace letGo = MapState().Pointer();
        boxes->QueueAnswer(vbYes);   // "Show profile?"
        send(QEvent::MouseButtonRelease, far, Qt::LeftButton, Qt::NoButton);
        Settle(200);
        profile = profileShown();
        ASSERT_NE(profile, nullptr) << "the measure drew no profile: " << BoxTexts();
        expectEnd(*profile->lblA, tower, within_m, "the measure's A");
        expectEnd(*profile->lblB, letGo.InOrAsIs(datum), 1.0, "the measure's B");
        profile->close();
        Settle(100);
    }
}

}  // namespace
}  // namespace integration
