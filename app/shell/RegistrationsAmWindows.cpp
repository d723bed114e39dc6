// The AM windows' part of the wiring: the AM contour manager ("Contours" in
// AM mode) and its editor, and the AM search results window behind the basic
// AM search, the lookups by key and the pattern window.
#include "app/shell/Registrations.h"
#include "platform/tools/GeoPlace.h"
#include "app/shell/RegistrationTables.h"

#include "app/am/modAMRequest.h"
#include "app/am/windows/AMContourPrint.h"
#include "app/am/windows/AMSearch.h"
#include "app/am/windows/frmContourAM.h"
#include "app/am/windows/frmContourAMAsk.h"
#include "app/am/windows/frmDispAMData.h"
#include "app/am/windows/frmEditContourAM.h"
#include "app/antenna/frmAMAnt.h"
#include "app/core/modGlobals.h"
#include "app/core/modPrintState.h"
#include "app/core/modSettings.h"
#include "app/core/windows/modUtilForm.h"
#include "app/database/windows/SearchForms.h"
#include "app/database/windows/frmNewJob.h"
#include "app/database/modSrch.h"
#include "app/dbeditor/frmSrchBasicAM.h"
#include "app/jobview/windows/ChannelControls.h"
#include "app/allocation/modPanelState.h"
#include "app/map/modMapState.h"
#include "app/map/modMapping.h"
#include "app/shell/frmMain.h"
#include "app/studies/windows/frmShortList.h"
#include "components/tools/latlon/QVXLatLon.h"

#include <QLineEdit>
#include <QMdiArea>
#include <QMdiSubWindow>

#include <cmath>

namespace {

FormEntry EditorEntry()
{
    return FoundWindow<frmEditContourAM, &frmEditContourAM::Instance>([] { frmEditContourAM::Open(); });
}

FormEntry ResultsEntry()
{
    return FoundWindow<frmDispAMData, &frmDispAMData::Loaded>([] {
        frmDispAMData* w = frmDispAMData::Get();
        w->show();
        w->raise();
    });
}

// The basic AM search's request, run by the results window.
void RunAMSearch(const AMSearchRequest& r)
{
    frmDispAMData* w = frmDispAMData::Get();
    w->hide();
    switch (r.kind) {
    case AMSearchRequest::ByLocation:
        // The lat/lon control gives east-positive longitudes; the station
        // tables keep them positive west.
        w->NewAMSearchByLocation(r.databasePath, r.range_km, r.lat, -r.lon);
        break;
    case AMSearchRequest::ByFacility: {
        // The facility query names the facility id as a number.
        const QString digits = r.facilityQuery.section(QLatin1Char('='), -1).remove(QLatin1Char(';')).trimmed();
        w->NewAMSearchByFacility(digits.toLongLong(), r.databasePath);
        break;
    }
    case AMSearchRequest::ByVarious: {
        amsrch::VariousCriteria c;
        c.owner = amsrch::Undouble(r.owner);
        c.callSign = amsrch::Undouble(r.callSign);
        c.city = amsrch::Undouble(r.city);
        c.state = amsrch::Undouble(r.state);
        c.freq_kHz = r.freq_kHz;
        try {
            c.hours = amsrch::HoursCodesOf(r.hoursFilter);
        } catch (const std::exception&) {
            c.hours.clear();
        }
        w->AMSearchByVarious(r.databasePath, c);
        break;
    }
    }
}

// The level picker: modal over the main window, afresh for each request.
FormEntry AskEntry()
{
    return FormEntry{[](FormShow) {
                         frmContourAMAsk dlg(modUtilForm::MainWindow());
                         dlg.exec();
                     },
                     [] { return modUtilForm::IsFormLoaded("frmContourAMAsk"); }, [] {},
                     [] { return modUtilForm::IsFormLoaded("frmContourAMAsk"); }};
}

const WindowRow kAmWindows[] = {
    {"frmContourAM", ManagerWindow<frmContourAM>},
    {"frmEditContourAM", EditorEntry},
    {"frmDispAMData", ResultsEntry},
    {"frmContourAMAsk", AskEntry},
};

// "Affected": the stations found are reviewed in the short-list window.
void ReviewShortList(std::vector<modAMNewJob::ShortListKey>& list)
{
    ShortsList entries;
    for (const auto& k : list) {
        ShortsListEntry e;
        e.Relation = static_cast<std::int16_t>(k.Relation);
        e.Aux = k.Facility_ID;
        e.AltKey = k.AntSys_ID;
        e.Key = k.App_ID;
        e.StnClassText = k.Class;
        e.Use = k.Include;
        entries.push_back(e);
    }
    const MapStateData& m = MapState();
    ShortRowContext c;
    c.jobDb = Globals().gJobDBPath;
    c.programMode = ModeAM;
    c.centreLat = m.Centre().Lat();
    c.centreLonEast = m.Centre().Lon();
    c.jobFreq = m.JobFreq;
    frmShortList w(entries, c, modUtilForm::MainWindow());
    w.exec();
    list.clear();
    for (const ShortsListEntry& e : w.Result())
        list.push_back(modAMNewJob::ShortListKey{e.Relation, e.Aux, e.AltKey, e.Key, e.StnClassText, e.Use});
    modMapping::UpdateDisplay(100, true);
}

// The AM contour editor's census reports in the Print dialog.
const PrintRow kAmPrintItems[] = {
    {"Selected Contour Summary Report", modPrintState::kModeAM,
     [](QPrinter& p) { return PrintSelectedContourReport(p, false); }, SelectedContourReportReady},
    {"Selected Contour Detailed Report", modPrintState::kModeAM,
     [](QPrinter& p) { return PrintSelectedContourReport(p, true); }, SelectedContourReportReady},
};

// The basic AM search: its results window, its columns, its requery.
void InstallAMSearch()
{
    RegisterDisplayFieldTable(amsrch::AMDisplayFieldTable());
    frmSrchBasicAM::ResultsHook() = RunAMSearch;
    frmSrchBasicAM::ColumnsHook() = [] {
        std::vector<std::pair<QString, QString>> cols;
        for (const auto& f : amsrch::gAMDispFields())
            cols.emplace_back(f.Caption, f.SqlType);
        return cols;
    };
    modSrch::AMResultsRequery() = [](const QString& dbPath) {
        frmDispAMData* w = frmDispAMData::Get();
        w->SearchDB = dbPath;
        w->requeryAMGrid(QString());
    };
}

void AddResultsWindow(QWidget* w)
{
    if (frmMain* m = MainForm()) {
        const QSize size = w->size();  // the saved or default size the window chose
        QMdiSubWindow* sub = m->mdiArea()->addSubWindow(w);
        // Within the work area, whose frame takes a title bar more than
        // the window asked for: the grid at its foot stays on the screen.
        sub->resize(size.boundedTo(m->mdiArea()->viewport()->size()));
        // Its saved corner was judged against the screen before it had a
        // frame: judged again against the work area, as the FM results are.
        modUtilForm::RestoreFormPosn(w, "frmDispAMData", false);
        sub->hide();
    }
}

void ShowResultPattern(const QString& tid, const std::array<float, 72>& field, bool open)
{
    QWidget* main = modUtilForm::MainWindow();
    frmAMAnt* shown = main ? main->findChild<frmAMAnt*>() : nullptr;
    // A window the user did not ask for does not open over the search.
    if (!open && !(shown && shown->isVisible()))
        return;
    // Opened first: a window loading afresh starts its values at 305.5.
    if (open)
        frmMain::OpenRegisteredForm(QStringLiteral("frmAMAnt"));
    amant::gAMAntField() = field;
    if (main)
        if (auto* f = main->findChild<frmAMAnt*>()) {
            f->TID = tid;
            f->updateList();
        }
}

void AddResultToContourList(std::int32_t antSys, std::int32_t app, std::int32_t fac)
{
    auto& p = modPanelState::Panel();
    p.gSelAntSysID = antSys;
    p.gSelFacID = fac;
    p.gSelAppID = app;
    // The pop-up speaks for an AM station shown beside the job's map: in an
    // FM job the command makes that station's contour in the FM job.
    const QString caller = QStringLiteral("frmDispJobMap:AMinFMContour|Grid");
    const QString keptCaller = Globals().gCallingForm, keptSource = p.gPopupSource;
    Globals().gCallingForm = caller;
    p.gPopupSource = caller;
    if (frmMain* m = MainForm())
        m->RunItem(QStringLiteral("AddToContourList"), QString());
    Globals().gCallingForm = keptCaller;
    modPanelState::Panel().gPopupSource = keptSource;
}

void TakeNewJobSelection(const QString& call, double freq, double lat, double lonWest)
{
    frmNewJob* j = frmNewJob::Loaded();
    if (!j)
        return;
    if (j->tbxJName)
        j->tbxJName->setText(call);
    if (j->DispAMFreq1)
        j->DispAMFreq1->setFrequency(static_cast<int>(std::lround(freq)));
    // The AM tables hold NAD 27; the wizard's centre is NAD 83.
    if (j->QVXLatLon1)
        j->TakeStationSite(GeoPlace::Nad27(lat, -lonWest));
}

// What the AM search results window asks of the program.
void InstallAMResultsHost()
{
    AMResultsHost& h = AMResultsWindows();
    h.addWindow = AddResultsWindow;
    h.setSortTarget = [](QWidget* w) {
        if (frmMain* m = MainForm())
            m->formToSort = w;
    };
    h.showPattern = ShowResultPattern;
    h.addToContourList = AddResultToContourList;
    h.newJobSelection = TakeNewJobSelection;
    h.fillByApplication = [](std::int32_t applicationId, const QString& dbPath) {
        return modSrch::FillAMDetails(applicationId, dbPath);
    };
}

}  // namespace

void RegisterAmWindows()
{
    RegisterWindows(kAmWindows);
    // Contours added by the requests show in the manager at once.
    modAMContour::RequestHooks& r = modAMContour::Requests();
    r.reviewShortList = ReviewShortList;
    auto previous = r.groupChanged;
    r.groupChanged = [previous] {
        if (previous)
            previous();
        frmContourAM::Refresh();
    };
    RegisterPrintRoutines(kAmPrintItems);
    InstallAMSearch();
    InstallAMResultsHost();
}
