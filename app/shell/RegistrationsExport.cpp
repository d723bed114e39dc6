// The registrations of the export, import, print and option windows: the
// Tools menu's export and import items, the Print dialog and the print
// routines of the job map, the shared file questions of the drawing tools
// and the option dialogs. Called from RegisterEverything.

#include "app/shell/Registrations.h"

#include "app/shell/RegistrationTables.h"
#include "app/shell/SingleWindow.h"

#include "app/am/windows/frmEditContourAM.h"
#include "app/core/modErrorTrap.h"
#include "app/core/modFileDialogs.h"
#include "app/core/modGlobals.h"
#include "app/core/modLineWeights.h"
#include "app/core/modPlainFailure.h"
#include "app/core/modPrintState.h"
#include "app/core/windows/modUtilForm.h"
#include "app/core/modUtils.h"
#include "app/database/windows/frmDispData.h"
#include "app/draw/DrawHost.h"
#include "app/draw/DrawLayer.h"
#include "app/jobview/windows/modPrintTable.h"
#include "app/draw/modLineFile.h"
#include "app/draw/modMapLabelFile.h"
#include "app/export/ConductivityReport.h"
#include "app/export/MarkerExport.h"
#include "app/contours/ContourEngine.h"
#include "app/contours/editor/frmEditContour.h"
#include "app/contours/tv/frmTVEditContour.h"
#include "app/database/modSrch.h"
#include "app/export/windows/frmExportData.h"
#include "app/map/windows/frmDispJobMap.h"
#include "app/map/modMapState.h"
#include "app/jobview/windows/modStationGrid.h"
#include "app/options/frmMapScales.h"
#include "app/options/frmOptionsAMContour.h"
#include "app/options/frmOptionsColor.h"
#include "app/options/frmOptionsFields.h"
#include "app/options/frmOptionsMap.h"
#include "app/options/frmOptionsCensusBlocks.h"
#include "app/options/frmOptionsLineWt.h"
#include "app/options/frmSelectCity.h"
#include "app/print/AMReports.h"
#include "app/print/PrintMap.h"
#include "app/print/frmPrint.h"
#include "app/shell/frmMain.h"
#include "platform/ui/DrawSurface.h"
#include "platform/ui/MsgBox.h"

#include <QPointer>
#include <QPrintPreviewDialog>
#include <QPrinter>
#include "platform/tools/FileTools.h"
#include "platform/tools/WrittenOutput.h"

namespace {

// A file that cannot be written or read, or a map that is not installed, is
// told plainly; only a fault of the program reaches the trap.
void ExportTrap(const char* procedure)
{
    const std::string location = std::string("frmMain:") + procedure + ":1";
    if (modPlainFailure::TellPlainFailure(std::current_exception(), location))
        return;
    bool show = true;
    modErrorTrap::ErrTrap(location, show, std::current_exception());
}

// A menu item of the Tools menu that asks for a file and hands it on; every
// item does nothing while the program is busy.
void RegisterFileItem(const char* item, CommandRule rule, std::function<QString()> ask,
                      std::function<void(const QString&)> run)
{
    frmMain::RegisterCommand(QString::fromLatin1(item), rule, [item, ask, run](const QString&) {
        if (Globals().gBusy)
            return;
        try {
            const QString path = ask();
            if (!path.isEmpty())
                run(path);
        } catch (...) {
            ExportTrap(item);
        }
    });
}

// The map picture as a Windows bitmap, written whole or not at all.
void SaveJobViewBitmap(const QString& path)
{
    frmDispJobMap* map = frmDispJobMap::Instance();
    if (!map || !map->Map1)
        return;
    SaveFile file(path);
    if (file.open(QIODevice::WriteOnly) && map->Map1->image.save(&file, "BMP") && file.commit())
        return;
    QString why = WrittenOutput::WriteTrialFailure(path);
    if (why.isEmpty())
        why = file.errorString();
    MsgBox(QStringLiteral("The map picture could not be written: %1.\n\nFile: %2").arg(why, path),
           vbOKOnly + vbExclamation);
}

void SetOrientation(QPrinter& printer)
{
    printer.setPageOrientation(modPrintState::Print().gPrintLandscape ? QPageLayout::Landscape
                                                                      : QPageLayout::Portrait);
}

// The station table of the program mode on paper, in twips from the
// printable area's corner.
bool PrintStationTable(QPrinter& printer)
{
    SetOrientation(printer);
    DrawSurface surface(printer, true);
    const QRectF page = printer.pageRect(QPrinter::Inch);
    surface.Scale(0, 0, page.width() * 1440, page.height() * 1440);
    printgrid::Target t;
    t.surface = &surface;
    t.newPage = [&printer] { printer.newPage(); };
    t.cancelled = [] { return modPrintState::CancelRequested(); };
    const bool ok = printgrid::PrintGrid(t, modPrintState::Print().gPrintLandscape,
                                         modPrintState::Print().gPrintDescription);
    surface.End();
    return ok;
}

frmDispData* SearchResults()
{
    return frmDispData::Loaded(Globals().gProgramMode == ModeTV ? frmDispData::Service::TV : frmDispData::Service::FM);
}

// A modeless window of one instance, owned by the main window; opening it
// again brings it forward.
template <typename Form>
FormEntry Modeless()
{
    return SingleWindow<Form>([] { return new Form(modUtilForm::MainWindow()); }, false);
}

// A modal dialog owned by the main window, alive while it runs; `unload`
// ends it as its own buttons would.
template <typename Form>
FormEntry RunningDialog(void (*unload)(Form&))
{
    auto dialog = std::make_shared<QPointer<Form>>();
    FormEntry e;
    e.open = [dialog](FormShow) {
        Form f(modUtilForm::MainWindow());
        *dialog = &f;
        f.exec();
    };
    e.isLoaded = [dialog] { return !dialog->isNull(); };
    e.isVisible = [dialog] { return *dialog && (*dialog)->isVisible(); };
    e.unload = [dialog, unload] {
        if (*dialog)
            unload(**dialog);
    };
    return e;
}

// The drawing files' readers and writers stay silent for the job's own
// files; here the user chose the file, so what went wrong is said.
void Told(const QString& problem, const QString& path)
{
    if (!problem.isEmpty())
        throw PlainFailure(problem, path);
}

// What an import added is shown at once and saved with the job; the labels
// or lines read before a damaged part are kept, so both happen before the
// problem is told.
void Shown()
{
    MarkJobChanged();
    RequestMapRepaint(2, false);
}

int UserLineCount() { return gUserLines() ? gUserLines()->Count() : 0; }

// The conductivity profiles are taken around the job's site: none without a job.
QString AskConductivityFile()
{
    if (!MapState().gMapLoaded) {
        MsgBox(QStringLiteral("Open a job first: the conductivity profiles are taken around its site."),
               vbOKOnly + vbInformation);
        return QString();
    }
    return modFileDialogs::GetTXTDialog();
}

// The Tools menu's items that ask for a file and hand it on.
struct FileItem {
    const char* item;
    CommandRule rule;
    QString (*ask)();
    void (*run)(const QString& path);
};
const FileItem kFileItems[] = {
    {"mnuToolsExportLineWtColor", commandrules::kAnyState,
     [] { return modFileDialogs::GetLWCDialog(); }, ExportDataToLWC},
    {"mnuToolsImportLineWtColor", commandrules::kAnyState,
     [] { return modFileDialogs::PutLWCDialog(); }, ImportDataFromLWC},
    {"mnuToolsExportMapLabels", commandrules::kAnyState,
     [] { return modFileDialogs::GetMLFDialog(); },
     [](const QString& p) {
         QString problem;
         modMapping::PutMapLabelsInFile(p, true, &problem);
         Told(problem, p);
     }},
    {"mnuToolsImportMapLabels", commandrules::kAnyState,
     [] { return modFileDialogs::PutMLFDialog(); },
     [](const QString& p) {
         QString problem;
         const auto before = gMapLabels().Count();
         modMapping::GetMapLabelsFromFile(p, &problem);
         if (gMapLabels().Count() != before)
             Shown();
         Told(problem, p);
     }},
    {"mnuToolsExportMapLinesArrows", commandrules::kAnyState,
     [] { return modFileDialogs::GetMLineFDialog(); },
     [](const QString& p) {
         QString problem;
         modMapping::PutUserLinesInFile(p, true, &problem);
         Told(problem, p);
     }},
    {"mnuToolsImportMapLinesArrows", commandrules::kAnyState,
     [] { return modFileDialogs::PutMLineFDialog(); },
     [](const QString& p) {
         QString problem;
         const auto before = UserLineCount();
         modMapping::GetUserLinesFromFile(p, &problem);
         if (UserLineCount() != before)
             Shown();
         Told(problem, p);
     }},
    {"mnuToolsExportMarkerstoLatLon", commandrules::kViewOrSearch,
     [] { return modFileDialogs::GetTXTDialog(); },
     [](const QString& p) {
         if (!Globals().gJobDBPath.isEmpty())
             markerexport::ExportMarkerstoLatLonFile(p, Globals().gJobDBPath);
     }},
    {"mnuToolsImportMarkerstoLatLon", commandrules::kViewOrSearch,
     [] { return modFileDialogs::PutTXTDialog(); },
     [](const QString& p) { modUtils::ImportMarkersFromLatLon(p.toStdString()); }},
    {"mnuToolsExportView", commandrules::kJobView,
     [] { return modFileDialogs::GetBMPDialog(); }, SaveJobViewBitmap},
    // The ground conductivity around the job's site, radial by radial.
    {"mnuToolsExportConductivityToTXT", commandrules::kAnyState,
     AskConductivityFile,
     [](const QString& path) { condreport::MakeCondReportFile(MapState().Centre().Lat(), MapState().Centre().Lon(), path); }},
};

bool SearchShown() { return SearchResults() != nullptr; }

// What the Print dialog offers: each item's modes, routine and readiness.
const PrintRow kPrintItems[] = {
    {"Job Map", modPrintState::kAllModes, [](QPrinter& p) { return printmap::PrintMap(p); },
     [] { return frmDispJobMap::Instance() != nullptr && MapState().gMapLoaded; }},
    {"Station Table", modPrintState::kAllModes, PrintStationTable, [] { return MapState().gMapLoaded; }},
    {"Search Table", modPrintState::kAllModes,
     [](QPrinter& p) {
         SetOrientation(p);
         frmDispData* w = SearchResults();
         return w && w->PrintGrid(p);
     },
     SearchShown},
    {"Search Details", modPrintState::kAllModes,
     [](QPrinter& p) {
         SetOrientation(p);
         frmDispData* w = SearchResults();
         return w && w->PrintDetails(p);
     },
     SearchShown},
    {"AM Antenna Polar Plot", modPrintState::kModeAM, modAM::PrintAMPolarReport, modAM::AMReportReady},
    {"AM Tower Report", modPrintState::kModeAM, modAM::PrintAMArrayReport, modAM::AMReportReady},
};

// The job map's page as it will print, at the scale the Print dialog stores.
void ShowPrintPreview()
{
    if (!modPrintState::PrintItemAvailable(QStringLiteral("Job Map"), Globals().gProgramMode)) {
        MsgBox(QStringLiteral("Print Preview shows the job map: open a job first."), vbOKOnly + vbInformation);
        return;
    }
    QPrintPreviewDialog preview(modUtilForm::MainWindow());
    QObject::connect(&preview, &QPrintPreviewDialog::paintRequested, [](QPrinter* p) {
        modPrintState::Print().gCancelPrint = false;
        printmap::PrintMap(*p);
    });
    preview.exec();
}

// The windows this part opens by name: the Print dialog, the contour
// editors' export window (it reads the contour through the source the open
// editor set) and the option dialogs; the AM contour options are modal.
const WindowRow kExportWindows[] = {
    {"frmPrint", [] { return RunningDialog<frmPrint>([](frmPrint& f) { f.close(); }); }},
    {"frmExportData", Modeless<frmExportData>},
    {"frmOptionsLineWt", Modeless<frmOptionsLineWt>},
    {"frmMapScales", Modeless<frmMapScales>},
    {"frmSelectCity", Modeless<frmSelectCity>},
    {"frmOptionsCensusBlocks", Modeless<frmOptionsCensusBlocks>},
    {"frmOptionsColor", Modeless<frmOptionsColor>},
    {"frmOptionsMap", Modeless<frmOptionsMap>},
    {"frmOptionsFields", Modeless<frmOptionsFields>},
    {"frmOptionsAMContour", [] { return RunningDialog<frmOptionsAMContour>([](frmOptionsAMContour& f) { f.reject(); }); }},
};

// What the export window exports: the contour of the open editor, the
// current FM group and every group of the job for the summary.
exportdata::Source ContourExportSource()
{
    exportdata::Source fm;
    // The FM contour editor offers the record on show.
    fm.fmContour = []() -> std::optional<FMContourInfo> {
        const frmEditContour* editor = frmEditContour::Instance();
        if (!editor || !editor->Edited())
            return std::nullopt;
        return *editor->Edited();
    };
    // The AM contour editor offers the record the group holds.
    fm.amRecord = []() -> std::optional<AMContourInfo> {
        const frmEditContourAM* editor = frmEditContourAM::Instance();
        if (!editor)
            return std::nullopt;
        return editor->Stored();
    };
    // The TV and AM editors offer the contour they hold, as a ring.
    fm.tvContour = []() -> std::optional<contourexport::ContourShape> {
        const frmTVEditContour* editor = frmTVEditContour::Instance();
        if (!editor)
            return std::nullopt;
        const TVContourInfo& r = editor->WorkContour();
        return contourexport::FromTV(r.ID, r.Site, r.Dist_to_Cont, r.Color, 0);
    };
    fm.amContour = []() -> std::optional<contourexport::ContourShape> {
        const frmEditContourAM* editor = frmEditContourAM::Instance();
        if (!editor)
            return std::nullopt;
        return contourexport::FromFM(ReadAMCFile(editor->Stored()));
    };
    fm.fmGroup = [] {
        std::vector<contourexport::ContourShape> shapes;
        for (const FMContourInfo& r : ContourEngine().gContours)
            shapes.push_back(contourexport::FromFM(r));
        return shapes;
    };
    fm.fmGroupName = [] {
        const auto& g = ContourEngine().gContourGroup;
        return g ? g->Name : QString();
    };
    fm.fmGroups = [] {
        std::vector<contourcsv::SummaryGroup> groups;
        const auto& all = ContourEngine().gContourGroups;
        for (int i = 1; i <= all.Count(); ++i)
            if (const auto& g = all.Item(i))
                groups.push_back({g->Name, g->Records()});
        return groups;
    };
    // The summary's station-database answers come from the FM master database.
    fm.lookups.service = [](std::int32_t key) {
        QString path;
        return modSrch::GetApplicationStatus(key, path);
    };
    fm.lookups.facility = [](std::int32_t key) {
        QString path;
        return modSrch::GetApplicationFID(key, path);
    };
    fm.lookups.terrainName = [](int code) { return exportdata::TerrainSourceName(code); };
    return fm;
}

// After an Apply of the display fields the open grids are rebuilt.
void RefreshFieldGrids(int mode, bool stationTable)
{
    if (stationTable) {
        if (modUtilForm::IsFormLoaded(std::string("frmDispJobMap")))
            stationgrid::NewGridData();
        return;
    }
    if (mode == ModeTV)
        if (frmDispData* tv = frmDispData::Loaded(frmDispData::Service::TV))
            tv->requeryGrid(QString());
    if (frmDispData* fm = frmDispData::Loaded(frmDispData::Service::FM))
        fm->requeryGrid(QString());
}

}  // namespace

void RegisterExportPrintOptions()
{
    // The Tools menu's exports and imports.
    RegisterExportMenu();
    for (const FileItem& f : kFileItems)
        RegisterFileItem(f.item, f.rule, f.ask, f.run);
    RegisterExportLayers();
    // The drawing tools ask through the one family of file questions.
    DrawHost().getGEODialog = [](const QString& name) { return modFileDialogs::GetGEODialog(name); };
    DrawHost().getKMLDialog = [] { return modFileDialogs::GetKMLDialog(); };

    // Printing.
    RegisterPrintRoutines(kPrintItems);
    frmMain::RegisterCommand(QStringLiteral("PrintPreview"), commandrules::kAnyState, [](const QString&) { ShowPrintPreview(); });

    // The windows, and what the export window and the option dialogs reach.
    RegisterWindows(kExportWindows);
    exportdata::SetSource(ContourExportSource());
    // The map options' "Other Options:" buttons open their dialogs by name.
    mapoptions::OpenForm() = [](const QString& name) { frmMain::OpenRegisteredForm(name); };
    fieldoptions::RefreshGrids() = RefreshFieldGrids;
}
