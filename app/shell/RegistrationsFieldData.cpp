// The field measurement layer and the user underlays: their start-up, the
// menu commands that open their windows, the map's measurement layer and
// legend, the panel's hit test of measured points, and the legend's requests
// read on a timer.
#include "app/shell/Registrations.h"
#include "app/shell/RegistrationTables.h"

#include "app/core/modGlobals.h"
#include "app/core/modSettings.h"
#include "app/core/modStartup.h"
#include "app/core/windows/modUtilForm.h"
#include "app/draw/DrawHost.h"
#include "app/fielddata/frmCreateUnderlay.h"
#include "app/fielddata/frmFieldKey.h"
#include "app/fielddata/frmSelectUnderlays.h"
#include "app/fielddata/modFieldLayer.h"
#include "app/jobview/modHitTests.h"
#include "app/map/MapTarget.h"
#include "app/map/OverlayData.h"
#include "app/map/modMapState.h"
#include "app/map/modRepaint.h"
#include "app/shell/frmMain.h"
#include "components/mapdata/underlay/UserUnderlay.h"

#include <QDir>
#include <QPointer>
#include <QTimer>

namespace {

// The map's current view, as the map computes it for its layers.
void SetViewFromMap()
{
    const MapStateData& m = MapState();
    const MapTarget::Bounds b = MapTarget::GetBounds(m.MapWidth, m.MapHeight, m.Centre().Lat(), m.Centre().Lon());
    fieldlayer::SetView(b.north, b.east, b.south, b.west);
    userunderlay::State().view = {b.north, b.south, b.east, b.west};
}

void StartUnderlays()
{
    try {
        userunderlay::Init(Settings(), QDir(Globals().gTempFolder).filePath(QStringLiteral("Underlays")));
    } catch (const std::exception&) {
        // No underlay folder: the registration window reports its own failure.
    }
}

QPointer<underlaywin::frmCreate>& CreateWindow()
{
    static QPointer<underlaywin::frmCreate> w;
    return w;
}

// "Register Bitmap...": the list is rebuilt and the window shown without waiting.
void OpenRegisterBitmap()
{
    StartUnderlays();
    SetViewFromMap();
    if (!CreateWindow()) {
        auto* w = new underlaywin::frmCreate(modUtilForm::MainWindow());
        w->setAttribute(Qt::WA_DeleteOnClose);
        w->registered = [] { StartUnderlays(); };
        CreateWindow() = w;
    }
    CreateWindow()->show();
    CreateWindow()->raise();
}

// The legend's requests, read as the map window's timer would.
void StartLegendTimer()
{
    static QPointer<QTimer> timer;
    if (timer)
        return;
    timer = new QTimer(modUtilForm::MainWindow());
    QObject::connect(timer, &QTimer::timeout, [] {
        if (fieldlayer::Legend() && fieldlayer::PollLegend())
            RequestMapRepaint(0, false);
    });
    timer->start(250);
}

void StartFieldData()
{
    fieldlayer::SetOwner(modUtilForm::MainWindow());
    fieldlayer::Start(Settings());
    StartUnderlays();
}

// The user underlays to paint, for the view: the panel's user underlay row
// runs it before the map paints them.
void SelectUserUnderlays()
{
    SetViewFromMap();
    const userunderlay::Bounds_Type& v = userunderlay::State().view;
    if (!userunderlay::CViewOK(v))
        return;
    underlaywin::frmSelect dlg(modUtilForm::MainWindow());
    dlg.exec();
    RequestMapRepaint(0, false);
}

const CommandRow kFieldDataCommands[] = {
    {"FieldSelect", commandrules::kJobView,
     [] {
         SetViewFromMap();
         fieldlayer::ShowSelectFrm(false);
         RequestMapRepaint(0, false);
     }},
    {"FieldValues", commandrules::kAnyState,
     [] {
         fieldlayer::ShowValuesFrm();
         RequestMapRepaint(0, false);
     }},
    {"FieldImport", commandrules::kAnyState, [] { fieldlayer::ShowImportFrm(); }},
    {"RegisterBMP", commandrules::kAnyState, [] { OpenRegisterBitmap(); }},
    {"SelectUnderlays", commandrules::kAnyState, SelectUserUnderlays},
};

FieldDataType FieldDisplayList(double nLat, double eLon, double sLat, double wLon)
{
    fieldlayer::SetView(nLat, eLon, sLat, wLon);
    const fielddata::FieldDataType list = fieldlayer::GetFieldDataDisplayList();
    Overlays().field.DotFill = fieldlayer::DotFill();
    FieldDataType out;
    out.Data.reserve(list.Data.size());
    for (const auto& p : list.Data)
        out.Data.push_back(FieldTestDataType{p.Lat, p.Lon, p.Color});
    out.NumRecs = list.NumRecs;
    return out;
}

// What the map's field measurement layer asks of the field data.
void InstallFieldLayer()
{
    FieldMeasurementLink& link = Overlays().field;
    link.displayList = FieldDisplayList;
    link.keyDotSize = []() -> std::optional<float> {
        if (fieldwin::frmKey* k = fieldlayer::Legend())
            return k->DotSize;
        return std::nullopt;
    };
    link.keyInit = [] {
        if (fieldwin::frmKey* k = fieldlayer::Legend())
            k->Init();
    };
    // The first draw with the layer on and no legend: the legend comes up, and
    // the data sets are offered for the view once the repaint has finished.
    link.showKey = [] {
        if (fieldlayer::LegendOffered())
            return;   // closed by the user since the row was chosen
        fieldlayer::ShowLegend();
        StartLegendTimer();
        QTimer::singleShot(0, [] {
            fieldlayer::ShowSelectFrm(false);
            RequestMapRepaint(0, false);
        });
    };
    modRepaint::Hooks().fieldKeyOpen = [] { return fieldlayer::Legend() != nullptr; };
    modRepaint::Hooks().unloadFieldKey = [] { fieldlayer::UnloadLegend(); };
    hittests::SetFieldSource([] {
        std::vector<hittests::FieldPoint> out;
        for (const auto& p : fieldlayer::GetFieldDataDisplayList().Data)
            out.push_back({p.Lat, p.Lon, p.Val, p.Color, p.Freq});
        return out;
    });
}

}  // namespace

void RegisterFieldData()
{
    RegisterStartupStep(kHookMapModule, QStringLiteral("FieldData"), [] { StartFieldData(); });
    RegisterCommands(kFieldDataCommands);
    InstallFieldLayer();
}
