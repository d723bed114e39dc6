// The census block: the census set chosen and checked at start-up, the
// population of every polygon and contour through it, the answer to "is
// census data available" for the menus, and a job's state and county outlines
// named by FIPS code.
#include "app/core/StoredFlags.h"
#include "app/shell/Registrations.h"

#include "app/core/StoredFlags.h"
#include "app/core/FmZones.h"
#include "app/core/IPopulationSource.h"
#include "app/core/modStartup.h"
#include "app/coverage/modCensus.h"
#include "app/coverage/modFIPS.h"
#include "app/coverage/windows/frmWGask.h"
#include "app/coverage/windows/modWhiteGrayStudy.h"
#include "app/coverage/modLossAreaStudy.h"
#include "app/coverage/modWhiteGrayMap.h"
#include "app/contours/ContourEngine.h"
#include "app/contours/ContourGroup.h"
#include "app/map/modMapState.h"
#include "app/underlays/CensusBlockUnderlay.h"
#include "app/map/modRepaint.h"
#include "app/map/files/JobMapFiles.h"
#include "app/map/MapSettings.h"
#include "app/map/MapTarget.h"
#include "app/options/frmSelectCity.h"
#include "components/mapdata/placedb/frmSelect.h"
#include "app/jobs/JobArchive.h"
#include "app/jobs/JobHooks.h"
#include "app/jobs/windows/frmProcessing.h"
#include "app/jobview/windows/frmDispJobControl.h"
#include "app/shell/RegistrationTables.h"
#include "app/shell/frmMain.h"
#include "app/shell/modShellHooks.h"
#include "app/allocation/modPanelState.h"
#include "app/contours/ContourStudies.h"
#include "app/jobs/modDbState.h"
#include "platform/ui/MsgBox.h"
#include "app/core/modErrorTrap.h"
#include "platform/ui/Dialogs.h"

#include <QDir>
#include <QFileInfo>
#include <QTimer>

namespace {

// The candidates of the current FM database with the panel's FM status
// choices, offered in the selection window when asked, each ticked one with
// its contour at the study's value.
std::vector<modWhiteGray::WGStation> PickWhiteGrayStations(const modWhiteGray::WGSettings& s, bool showList,
                                                           float& range)
{
    const auto& p = modPanelState::Panel();
    QStringList statuses;
    auto add = [&statuses](bool on, std::initializer_list<const char*> codes) {
        if (on)
            for (const char* c : codes)
                statuses << QString::fromLatin1(c);
    };
    add(p.gShowLI, {"LIC"});
    add(p.gShowCP, {"CP", "CPMOD", "CP MOD"});
    add(p.gShowAP, {"APP"});
    add(p.gShowAD, {"ADD"});
    add(p.gShowVA, {"VAC", "RSV"});
    add(p.gShowDE, {"DEL"});
    add(p.gShowSTA, {"STA"});
    return modWhiteGray::PickStudyStations(DbState().gFMWorkDBPath, s, statuses, showList, range);
}

// The study's contour group stands just ahead of "Deleted" in the FM groups,
// so it is saved with the job and listed by the contour manager.
void AddWhiteGrayContourGroup(const QString& name)
{
    auto& groups = ContourEngine().gContourGroups;
    const int deleted = groups.IndexOfKey(QStringLiteral("Deleted"));
    // No FM job open, or a name the job's files cannot carry: the study runs
    // without a group.
    if (deleted == 0 || groups.Contains(name) || !JobArchive::GroupNameProblem(name).isEmpty())
        return;
    auto g = std::make_shared<ContourGroup>();
    g->Name = name;
    groups.Add(g, name, deleted);
    SetJobChanged(true);
}

QString AskWhiteGrayAnalysisFile()
{
    FileDialogOptions o;
    o.title = QStringLiteral("Save Analysis To:");
    o.filter = QStringLiteral("Database File (*.mdb)");
    o.defaultSuffix = QStringLiteral("mdb");
    o.confirmOverwrite = false;
    QString path = CurrentDialogService().GetSaveFileName(o).value_or(QString());
    if (!path.isEmpty() && QFileInfo(path).suffix().isEmpty())
        path += QStringLiteral(".mdb");
    return path;
}

// What the study needs of the panel, the map, the contour groups and the runner.
modWhiteGray::WGStudyHooks WhiteGrayHooks()
{
    modWhiteGray::WGStudyHooks h;
    h.mapRange = [] { return static_cast<float>(modPanelState::Panel().MapRange); };
    h.mapCentre = []() -> std::optional<GeoPlace> {
        if (!JobMap().jobCentre)
            return std::nullopt;
        return JobMap().jobCentre();
    };
    h.pickStations = PickWhiteGrayStations;
    h.contourGroups = [] {
        QStringList names;
        const auto& groups = ContourEngine().gContourGroups;
        for (int i = 1; i <= groups.Count(); ++i)
            names << groups.Item(i)->Name;
        return names;
    };
    h.addContourGroup = AddWhiteGrayContourGroup;
    h.addToContourGroup = [](const QString& group, const FMContourInfo& record) {
        auto& groups = ContourEngine().gContourGroups;
        if (groups.Contains(group))
            groups.Item(group)->PutInGroup(record);
        ContourEngine().gRefreshContourGrid = true;
        SetJobChanged(true);
    };
    h.saveAnalysisTo = AskWhiteGrayAnalysisFile;
    h.runProcessing = [] {
        frmMain::UnloadRegisteredForm(QStringLiteral("frmContour"));
        RunSharedProcessingTask(modWhiteGray::kWGTask);
    };
    h.updateDisplay = [] {
        if (frmDispJobControl* p = frmDispJobControl::Instance())
            p->UpdateDisp(1000, true);
    };
    return h;
}

FormEntry WhiteGrayAskEntry()
{
    return FormEntry{[](FormShow) {
                         try {
                             modWhiteGray::ProcessWG();
                         } catch (...) {
                             bool show = true;
                             modErrorTrap::ErrTrap("Module; modWhiteGray: ProcessWG Line:", show,
                                                   std::current_exception());
                         }
                     },
                     [] { return frmWGask::Shared().isVisible(); }, {}, {}};
}

// The panel's "White/Gray" row runs the study; what it needs of the panel,
// the map and the runner is handed to it here.
void InstallWhiteGray()
{
    modWhiteGray::SetStudyHooks(WhiteGrayHooks());
    modRepaint::Hooks().whiteGray = [](modRepaint::RepaintFrame& f) {
        modWhiteGray::ShowWGResults(f.P, f.W, f.H, f.cntrLat, f.cntrLon, MapState().sliderPosition);
    };
    frmWGask::Shared().cancelled = [] {
        if (frmDispJobControl* p = frmDispJobControl::Instance())
            p->SetRow(modPanelState::PanelList::LbAnalysisB, 5, false);
    };
    RegisterProcessingTask(modWhiteGray::kWGTask, [](frmProcessing& r) { modWhiteGray::P_ProcessWG(r); });
    frmMain::RegisterForm(QStringLiteral("frmWGask"), WhiteGrayAskEntry());
}

// The loss/gain area study: the area polygon, the study database (an
// existing one is replaced only after the user agrees and the new study is
// complete), the study in the runner, then its report. A study that fails
// writes no report and never says "Done!".
void ProcessLA()
{
    auto& st = modLossAreaStudy::State();
    // Each question starts at the file chosen last time, else in the job's folder.
    FileDialogOptions askArea;
    askArea.title = QStringLiteral("Specify Gain or Loss Area Polygon:");
    askArea.filter = QStringLiteral("Polygon File (*.geo)");
    askArea.fileName = st.gLAPolyFile;
    const QString area = CurrentDialogService().GetOpenFileName(askArea).value_or(QString());
    if (area.isEmpty())
        return;
    st.gLAPolyFile = area;
    FileDialogOptions askData;
    askData.title = QStringLiteral("Save Loss-Gain Area Analysis To:");
    askData.filter = QStringLiteral("Database File (*.mdb)");
    askData.defaultSuffix = QStringLiteral("mdb");
    askData.fileName = st.gLADataFile;
    QString data = CurrentDialogService().GetSaveFileName(askData).value_or(QString());
    if (data.isEmpty())
        return;
    if (QFileInfo(data).suffix().isEmpty())
        data += QStringLiteral(".mdb");
    st.gLADataFile = data;
    static bool studyDone = false;
    studyDone = false;
    RegisterProcessingTask(modLossAreaStudy::kLATask, [](frmProcessing& r) {
        const auto& s = modLossAreaStudy::State();
        try {
            modLossAreaStudy::RunLossAreaStudy(s.gLAPolyFile, s.gLADataFile, [&r](int percent, const QString& stage) {
                r.SetDoing(stage);
                r.SetProgress(percent);
                r.Pump();
            });
            studyDone = true;
        } catch (...) {
            bool show = true;
            modErrorTrap::ErrTrap("Module; modLossAreaStudy: P_ProcessLA Line:", show, std::current_exception());
        }
    });
    RunSharedProcessingTask(modLossAreaStudy::kLATask);
    if (!studyDone)
        return;
    try {
        modLossAreaStudy::MakeLossAreaReport(st.gLADataFile);
        MsgBox(QStringLiteral("Done!"), vbOKOnly);
    } catch (...) {
        bool show = true;
        modErrorTrap::ErrTrap("Module; modLossAreaStudy: MakeLossAreaReport Line:", show, std::current_exception());
    }
}

}  // namespace

void RunLossAreaStudy() { ProcessLA(); }

// "Create New City File..." of the city options: the places of the map view
// from the places index the map's city layer reads, offered in the city
// database builder's window.
static void ShowCityFileBuilder()
{
    const bool census2010 = storedflags::Read(storedflags::kCurrentCensus) == 2;
    const QString shipped = QDir(JobMapFiles::NationalMapFolder()).filePath(QStringLiteral("Places.mdb"));
    QString index = MapSettings::Get(QStringLiteral("Folders"),
                                     census2010 ? QStringLiteral("PlacesIndex2010") : QStringLiteral("PlacesIndex2000"),
                                     shipped);
    if (!QFileInfo::exists(index))
        index = shipped;
    placedb::clsControl::SetPlacesDatabasePath(index);
    const MapStateData& m = MapState();
    const MapTarget::Bounds b = MapTarget::GetBounds(m.MapWidth, m.MapHeight, m.Centre().Lat(), m.Centre().Lon());
    placedb::clsControl c;
    c.SetnLat(b.north);
    c.SetsLat(b.south);
    c.SeteLon(b.east);
    c.SetwLon(b.west);
    c.Show(false);
}

// The map's census layer names once the states in view that the census in
// use does not cover, so an empty stretch of map is not taken for no people.
static void NoteUncovered(double n, double s, double e, double w)
{
    static QStringList told;
    QStringList fresh;
    try {
        for (const QString& state : modCensus::StatesWithoutCensus(n, s, e, w))
            if (!told.contains(state))
                fresh << state;
    } catch (...) {
        return;   // an index that cannot be read: the layer shows what it has
    }
    if (fresh.isEmpty())
        return;
    told << fresh;
    // Not from inside the paint: the message waits for the event loop.
    QTimer::singleShot(0, [fresh] {
        MsgBox(QStringLiteral("No census data is installed for %1: census counts are shown only where census "
                              "data covers the map.")
                   .arg(fresh.join(QStringLiteral(", "))),
               vbOKOnly + vbInformation, QStringLiteral("Census Counts"));
    });
}

void RegisterCensus()
{
    underlays::CensusBlocks().noteUncovered = NoteUncovered;
    frmSelectCity::SetCityFileBuilder([] { ShowCityFileBuilder(); });
    // After the map module's step of the same hook: the settings and folders
    // are loaded, and nothing has asked for a population yet.
    RegisterStartupStep(kHookMapModule, QStringLiteral("Census"), [] { modCensus::InstallCensus(); });
    // A census year chosen in the options is the one every count then takes.
    storedflags::SetTaker(storedflags::kCurrentCensus, [](int) { modCensus::ReInit(); });
    // A year whose set is not installed is no choice: taken, it would leave
    // the program without a census at all.
    storedflags::SetOffered(storedflags::kCurrentCensus, [](int year) { return modCensus::Installed(year); });
    InstallWhiteGray();
    // The in-house tools' "LossArea Study" button runs this command.
    frmMain::RegisterCommand(QStringLiteral("LossAreaStudy"), commandrules::kAnyState, [](const QString&) { ProcessLA(); });
    ShellHooks().censusAvailable = [] { return gCensusAvailable; };
    SetOutlineHooks(OutlineHooks{[] { modFIPS::ReleaseOutlines(); },
                                 [](const QString& path) { modFIPS::ReadStates(path); },
                                 [](const QString& path) { modFIPS::ReadCounties(path); }});
    // The FM zones follow state lines: the windows that choose a class ask the
    // national outlines which state holds the site.
    FmZones::SetStateAtHook(modFIPS::NationalStateFipsAt);
}
