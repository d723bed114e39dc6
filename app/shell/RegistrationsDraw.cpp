// The drawing tools and the map's information windows: the GPS tracking
// window, its receiver and what the map and the program's shutdown read of it.
#include "app/shell/Registrations.h"
#include "app/shell/RegistrationTables.h"

#include "app/core/modGlobals.h"
#include "app/core/modStartup.h"
#include "app/core/modUtils.h"
#include "app/core/windows/ImportProgressDialog.h"
#include "app/core/windows/modUtilForm.h"
#include "app/draw/DrawHost.h"
#include "app/draw/windows/frmDrawing.h"
#include "app/draw/windows/frmMarkerAdd.h"
#include "app/draw/windows/frmMarkerEdit.h"
#include "app/draw/windows/frmPolyMgr.h"
#include "app/draw/modMarkers.h"
#include "app/jobview/windows/frmDispJobControl.h"
#include "app/jobview/modOneClick.h"
#include "app/am/modConductivity.h"
#include "app/map/windows/frmDispJobMap.h"
#include "app/map/windows/frmEditCityLic.h"
#include "app/map/windows/frmInfoMapCenter.h"
#include "app/map/windows/frmOneClickSiteInfo.h"
#include "app/map/windows/frmShowAllSelect.h"
#include "app/allocation/modJobLayers.h"
#include "app/map/modMapState.h"
#include "app/map/windows/frmOptionsGPS.h"
#include "app/map/windows/frmPosn.h"
#include "app/map/modRepaint.h"
#include "app/core/modFileDialogs.h"
#include "app/shell/frmMain.h"
#include "platform/tools/GpsReceiver.h"

#include <QTimer>

namespace {

void OpenGpsWindow()
{
    if (frmOptionsGPS* f = frmOptionsGPS::Instance()) {
        f->show();
        f->raise();
        f->activateWindow();
        return;
    }
    auto* f = new frmOptionsGPS(modUtilForm::MainWindow());
    f->show();
    f->Form_Load();
}

void OpenCentreInfo()
{
    if (frmInfoMapCenter* f = frmInfoMapCenter::Instance()) {
        f->show();
        f->raise();
        f->SetVals();
        return;
    }
    auto* f = new frmInfoMapCenter(modUtilForm::MainWindow());
    f->show();
    f->Form_Load();
}

void OpenSiteInfo()
{
    if (frmOneClickSiteInfo* f = frmOneClickSiteInfo::Instance()) {
        f->show();
        f->raise();
        return;
    }
    auto* f = new frmOneClickSiteInfo(modUtilForm::MainWindow());
    f->Form_Load();
    f->show();
}

void OpenRecentre()
{
    if (frmPosn* f = frmPosn::Instance()) {
        f->show();
        f->raise();
        return;
    }
    auto* f = new frmPosn(modUtilForm::MainWindow());
    f->Form_Load();
    f->show();
}

void OpenMarkerAdd()
{
    if (frmMarkerAdd* f = frmMarkerAdd::Instance()) {
        f->show();
        f->raise();
        f->activateWindow();
        f->Form_Activate();
        return;
    }
    auto* f = new frmMarkerAdd(modUtilForm::MainWindow());
    f->Form_Load(Globals().gCallingForm);
    f->show();
}

void OpenDrawingTool()
{
    if (frmDrawing* f = frmDrawing::Instance()) {
        f->show();
        f->raise();
        return;
    }
    auto* f = new frmDrawing(modUtilForm::MainWindow());
    f->Form_Load();
    f->show();
}

void OpenMarkerEditor()
{
    if (frmMarkerEdit* f = frmMarkerEdit::Instance()) {
        f->show();
        f->raise();
        return;
    }
    auto* f = new frmMarkerEdit(modUtilForm::MainWindow());
    f->Form_Load();
    if (modUtilForm::HasScrnPosn("frmMarkerEdit"))
        modUtilForm::RestoreFormPosn(f, "frmMarkerEdit", false);
    f->show();
}

void OpenPolygonManager()
{
    if (frmPolyMgr* f = frmPolyMgr::Instance()) {
        f->show();
        f->raise();
        f->LoadPolys();
        return;
    }
    auto* f = new frmPolyMgr(modUtilForm::MainWindow());
    if (f->Form_Load(MapState().gMapLoaded))
        f->show();
}

void OpenShowAllFilter()
{
    if (frmShowAllSelect* f = frmShowAllSelect::Instance()) {
        f->show();
        f->raise();
        return;
    }
    auto* f = new frmShowAllSelect(modUtilForm::MainWindow());
    f->show();
    f->Form_Load();
}

// Modal: each opening lists the job's places afresh.
void OpenCityBoundaries()
{
    frmEditCityLic f(modUtilForm::MainWindow());
    f.setAttribute(Qt::WA_DeleteOnClose, false);
    f.Init(modJobLayers::Layers().gCOLStCo, modJobLayers::Layers().gCOLPlace);
    f.exec();
}

// One window of this folder in frmMain's registry: opened (or raised) by
// `open`, found through its Instance.
template <class F>
FormEntry Entry(void (*open)())
{
    return FoundWindow<F, &F::Instance>(open);
}

const WindowRow kDrawWindows[] = {
    {"frmDrawing", [] { return Entry<frmDrawing>(&OpenDrawingTool); }},
    {"frmMarkerEdit", [] { return Entry<frmMarkerEdit>(&OpenMarkerEditor); }},
    {"frmPolyMgr", [] { return Entry<frmPolyMgr>(&OpenPolygonManager); }},
    {"frmShowAllSelect", [] { return Entry<frmShowAllSelect>(&OpenShowAllFilter); }},
    {"frmEditCityLic",
     [] { return FormEntry{[](FormShow) { OpenCityBoundaries(); }, [] { return false; }, [] {}, [] { return false; }}; }},
    {"frmMarkerAdd", [] { return Entry<frmMarkerAdd>(&OpenMarkerAdd); }},
    {"frmPosn", [] { return Entry<frmPosn>(&OpenRecentre); }},
    {"frmInfoMapCenter", [] { return Entry<frmInfoMapCenter>(&OpenCentreInfo); }},
    {"frmOneClickSiteInfo", [] { return Entry<frmOneClickSiteInfo>(&OpenSiteInfo); }},
    {"frmOptionsGPS", [] { return Entry<frmOptionsGPS>(&OpenGpsWindow); }},
};

void RecentreJobMap(double lat, double lon)
{
    if (frmDispJobMap* m = frmDispJobMap::Instance())
        m->RecenterMap(GeoPlace::Nad83(lat, lon));
}

// What the drawing tools and the polygon manager ask of the program.
void InstallDrawHost()
{
    frmShowAllSelect::ApplyLayerHook() = [] {
        if (frmMain* m = MainForm())
            m->RunItem(QStringLiteral("AllFM"), QString());
    };
    ImportProgressWindowHook() = &MakeImportProgressDialog;
    DrawHost().polyManagerVisible = [] { return frmPolyMgr::Instance() && frmPolyMgr::Instance()->isVisible(); };
    DrawHost().polyManagerLoadPolys = [] {
        if (frmPolyMgr* f = frmPolyMgr::Instance())
            f->LoadPolys();
    };
    DrawHost().recenterMap = RecentreJobMap;
    DrawHost().measureMode = [] {
        if (frmMain* m = MainForm())
            m->RunItem(QStringLiteral("MeasureMode"), QString());
        if (DrawHost().clickToolbar)
            DrawHost().clickToolbar(QStringLiteral("MeasureMode"));
    };
}

// The markers: the job's site, their reload, and those a text file brings.
void InstallMarkerHooks()
{
    modMarkers::Hooks().jobSite = []() -> std::optional<GeoPlace> {
        if (!MapState().gMapLoaded)
            return std::nullopt;
        return MapState().Site();
    };
    modMarkers::Hooks().reloadMarkers = [] {
        if (MapPanel().loadMapArray)
            MapPanel().loadMapArray();
    };
    // Markers imported from a text file join the job and are drawn at once,
    // as markers added or edited in the marker windows are.
    modUtils::SetMarkersImportedHook([] {
        MarkJobChanged();
        if (modMarkers::Hooks().reloadMarkers)
            modMarkers::Hooks().reloadMarkers();
        RequestMapRepaint(100, false);
    });
}

// The site information windows: the one-click site window and the map
// centre's.
void InstallSiteInfoHooks()
{
    modSiteInfo::SiteHooks().recenterMap = RecentreJobMap;
    modSiteInfo::SiteHooks().openMarkerAdd = [] {
        Globals().gCallingForm = QStringLiteral("frmOneClickSiteInfo");
        OpenMarkerAdd();
    };
    modSiteInfo::SiteHooks().askTextFile = [] { return modFileDialogs::GetTXTDialog(); };
    // A click on the map while the site window is open: the panel gathers
    // the site from the map's read-out and hands it to the window.
    MapShell().updateMouseInfo = [](const GeoPlace& place) {
        if (frmDispJobControl* panel = frmDispJobControl::Instance())
            panel->UpdateMouseInfoForm(place.Lat(), place.Lon());
    };
    oneclick::OneClickHooks().readMap = [] {
        oneclick::MapReadings r;
        if (frmDispJobMap* m = frmDispJobMap::Instance()) {
            r.distance = m->Panel(1);
            r.bearing = m->Panel(4);
            r.landUse = m->Panel(12);
            r.hat_m = m->GetMouseHAT();
        }
        return r;
    };
    oneclick::OneClickHooks().showSite = [](const modSiteInfo::Site& site) {
        if (frmOneClickSiteInfo* f = frmOneClickSiteInfo::Instance())
            f->UpdateMouseInfo(site);
    };
    // The map-centre window's M3 conductivity, from the AM conductivity maps.
    modMapCentreInfo::SetConductivityLookup(
        [](double lat27, double lon27) { return modConductivity::GetM3ValueAtPoint(lat27, lon27); });
}

// GPS tracking: the receiver, its settings, and the map's reading of it.
void InstallGpsHooks()
{
    RegisterStartupStep(kHookClientApp, QStringLiteral("GpsReceiver"),
                        [] { GpsReceiver::Instance().SetClientApp(Globals().AppTitle); });
    GpsReceiver::SetSettingsEditor([](GpsSettings& s) { return EditGpsSettings(s, frmOptionsGPS::Instance()); });
    // A shutdown refused while the receiver reports brings the GPS window
    // back, so that "Shut Down" is one click away. A receiver that was started
    // but never answered (gpsd refusing the connection) tracks nothing and
    // does not hold the program.
    SetGpsActiveQuery([] {
        const bool active = GpsReceiver::Instance().Reporting();
        if (active)
            QTimer::singleShot(0, [] { OpenGpsWindow(); });
        return active;
    });
    modRepaint::Hooks().gpsReading = []() -> std::optional<modRepaint::GpsReading> {
        const GpsReceiver& rx = GpsReceiver::Instance();
        if (!rx.Active())
            return std::nullopt;
        return modRepaint::GpsReading{rx.Latitude(), rx.Longitude(), rx.Heading(), GpsTrack().gGPSCentered};
    };
}

}  // namespace

void RegisterDraw()
{
    RegisterWindows(kDrawWindows);
    InstallDrawHost();
    InstallMarkerHooks();
    InstallSiteInfoHooks();
    InstallGpsHooks();
}
