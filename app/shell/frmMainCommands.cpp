// frmMain's own commands, with which the command table starts: each key with
// its rule and its handler. The rule's state is what must hold before the
// command runs (a key that arrives while it does not hold does nothing); the
// whole rule is what enables the menu bar's items and the toolbar's buttons
// that run the key (ComputeCommandStates reads it through BuiltinCommandRule).
// Every menu item, toolbar button, pop-up item and dropped file reaches the
// table's commands, these and those the subsystems register, through RunItem.
#include "app/shell/frmMain.h"

#include "app/core/modErrorTrap.h"
#include "app/core/modGlobals.h"
#include "app/core/modPrintState.h"
#include "app/core/modStartup.h"
#include "app/core/modUtils.h"
#include "app/core/windows/modUtilForm.h"
#include "app/jobs/DbSelect.h"
#include "app/jobs/modAMStationFile.h"
#include "app/jobs/modDbState.h"
#include "app/jobs/modJobFile.h"
#include "app/jobs/windows/frmProcessing.h"
#include "app/shell/ShellToolWindows.h"
#include "app/shell/modCommandStates.h"
#include "app/shell/modShellHooks.h"
#include "platform/ui/MsgBox.h"

#include <QFileInfo>
#include <QPrintDialog>
#include <QPrinter>

#include <tuple>

std::optional<CommandRule> frmMain::CommandRuleOf(const QString& key)
{
    const auto& table = CommandTable();
    if (const auto it = table.find(key); it != table.end())
        return it->second.rule;
    return std::nullopt;
}

std::optional<CommandRule> BuiltinCommandRule(const QString& key) { return frmMain::CommandRuleOf(key); }

QStringList frmMain::CommandKeys()
{
    // The main window's own first, then those only a subsystem registers.
    QStringList keys;
    for (const bool own : {true, false})
        for (const auto& [key, command] : CommandTable())
            if (command.rule.has_value() == own)
                keys << key;
    return keys;
}

std::map<QString, frmMain::TableCommand> frmMain::BuiltinCommands()
{
    static const std::map<QString, TableCommand> table = [] {
        using S = CommandState;
        using V = CommandView;
        using R = CommandRule;
        // The rule of the commands that act on the job in front of the user.
        const R kAny = commandrules::kAnyState;
        const R kView{S::Always, V::JobView, kAllModes};
        std::map<QString, TableCommand> t;
        auto add = [&t](const char* key, R rule, int trapLine, TableCommand::Run run) {
            t.emplace(QString::fromLatin1(key), TableCommand{rule, trapLine, std::move(run)});
        };
        // A registered window, opened as the menus open it.
        auto window = [&add](const char* key, R rule, int trapLine, const char* form, const char* what,
                             FormShow how, bool ignoreErrors) {
            add(key, rule, trapLine, [form, what, how, ignoreErrors](frmMain& f, const QString&, const QString&) {
                f.OpenForm(QString::fromLatin1(form), QString::fromLatin1(what), how, ignoreErrors);
            });
        };

        // Map mouse modes.
        int mode = 0;
        for (const char* key : {"MeasureMode", "LabelMode", "DrawMode", "EditMode", "CloseupMode"})
            add(key, kView, 10,
                [mode = mode++](frmMain& f, const QString& k, const QString&) { f.MouseMode(k, mode); });

        // Display toggles: the button and the menu caption first (where the
        // key has a pair), then the map.
        // The AM stations are shown on FM maps only; an AM map has no circles.
        const R amShown{S::Always, V::JobView, kFMMode};
        const R circles{S::Always, V::JobView, kFMMode | kTVMode};
        for (const auto& [key, pair, rule] : std::initializer_list<std::tuple<const char*, const char*, R>>{
                 {"AM", "AM", amShown}, {"noAM", "AM", amShown}, {"FillCircles", "Fill", circles},
                 {"EmptyCircles", "Fill", circles}, {"Map", "MapGrid", kView}, {"Calls", "Calls", kView},
                 {"noCalls", "Calls", kView}, {"ChannelColor", "Colors", kView}, {"ClearColor", "Colors", kView},
                 {"Borders", "Borders", kView}, {"noBorders", "Borders", kView}, {"AllFM", "", kAny},
                 {"NotAllFM", "", kAny}})
            add(key, rule, 20, [pair = QString::fromLatin1(pair)](frmMain& f, const QString& k, const QString&) {
                if (!pair.isEmpty())
                    f.SetButtonState(pair, k, EnabTrue);
                if (JobMap().mainToolbarButtonClick)
                    JobMap().mainToolbarButtonClick(k);
            });
        for (const auto& [key, rule] : std::initializer_list<std::pair<const char*, R>>{
                 {"NoUnderlay", kAny}, {"PopulationUnderlay", kAny}, {"TerrainUnderlay", kAny}, {"Analysis207MS", kAny},
                 {"Analysis215Cont", kAny}, {"Analysis215MS", kAny}, {"AnalysisNone", kAny}, {"CityOfLicense", kView}})
            add(key, rule, 20, [](frmMain&, const QString& k, const QString&) {
                if (JobMap().mainToolbarButtonClick)
                    JobMap().mainToolbarButtonClick(k);
            });

        // Plain window launchers.
        window("GPS", kView, 30, "frmOptionsGPS", "The GPS options", FormShow::Modeless, false);
        window("mERP", kAny, 30, "frmCalcERP", "The maximum ERP calculator", FormShow::Modeless, false);
        window("RecenterMap", R{S::JobMap, V::MapView, kAllModes}, 30, "frmPosn", "The recentre dialog", FormShow::Modeless, true);
        window("JobSettings", R{S::JobMap, V::JobView, kAllModes}, 30, "frmDispTgt", "The job information window", FormShow::Modeless, true);
        window("EditMarkers", R{S::Always, V::ViewOrLocalDb, kAllModes}, 30, "frmMarkerEdit", "The marker editor", FormShow::Modeless, true);
        window("Print", kAny, 30, "frmPrint", "Printing", FormShow::Modal, false);
        window("Prof", kAny, 90, "frmRngBear", "The Lat/Lon Profiler", FormShow::Modeless, true);
        window("Calc", kAny, 90, "frmRngBear", "The Lat/Lon Profiler", FormShow::Modeless, true);

        // Delegated commands. With no job open there is nothing to save (the
        // command is disabled then; a key that arrives anyway changes nothing).
        add("SaveJob", R{S::JobOpen, V::JobView, kAllModes}, 40, [](frmMain& f, const QString&, const QString&) { f.SaveJob(false); });
        add("CloseJob", kView, 40, [](frmMain& f, const QString&, const QString&) { f.CloseJob(false); });
        add("MapOptions", R{S::Always, V::JobOpen, kAllModes}, 40, [](frmMain& f, const QString&, const QString&) { f.MapOptions(); });
        add("AutoScan", R{S::Always, V::JobView, kFMMode}, 40, [](frmMain& f, const QString&, const QString&) { f.AutoScan(); });
        // A low-power FM station has no contour AutoScan.
        add("AutoScanContour", R{S::Always, V::FullServiceView, kFMMode}, 40, [](frmMain& f, const QString&, const QString&) { f.AutoScanContour(); });
        add("dbOptions", kAny, 40, [](frmMain& f, const QString&, const QString&) { f.dbOptions(); });
        add("SelFields", kAny, 40, [](frmMain& f, const QString&, const QString&) { f.fieldOptions(); });
        add("Cont", kAny, 40, [](frmMain& f, const QString&, const QString&) { f.mnuToolsContourCalc_Click(); });
        add("TRou", kAny, 40, [](frmMain& f, const QString&, const QString&) { f.mnuToolsTRough_Click(); });
        for (const auto& [key, rule] : {std::pair{"UndoMove", R{S::Always, V::UndoQueue, kAllModes}},
                                        std::pair{"RedoMove", R{S::Always, V::RedoQueue, kAllModes}}})
            add(key, rule, 40, [](frmMain&, const QString& k, const QString&) {
                if (JobMap().rdqChange)
                    JobMap().rdqChange(k);
            });

        for (const char* key : {"OpenJob", "NewJob"})
            add(key, kAny, 50, [](frmMain& f, const QString& k, const QString& param) { f.OpenOrNewJob(k, param); });
        add("PgmMode", R{S::NoJob, V::Any, kAllModes}, 60, [](frmMain& f, const QString&, const QString&) {
            f.UnloadAllBut({QStringLiteral("frmProcessing"), QStringLiteral("frmTest")}, false);
            CyclePgmMode();
        });
        add("Bye", kAny, 60, [](frmMain& f, const QString&, const QString&) { f.ExitProgram(); });
        for (const char* key : {"SrchBasic", "SearchDB"})
            add(key, kAny, 70, [](frmMain& f, const QString& k, const QString& param) { f.SearchDatabase(k, param); });
        add("Contours", kView, 80, [](frmMain& f, const QString&, const QString&) { f.OpenContourManager(); });
        add("Coverage", R{S::Always, V::JobView, kFMMode | kTVMode}, 80, [](frmMain& f, const QString&, const QString&) {
            if (DbState().gJobHasAntennaData && Globals().gProgramMode == ModeFM) {
                if (f.JobMapLoaded())
                    f.OpenForm(QStringLiteral("frmCoverage"), QStringLiteral("The coverage manager"));
            } else {
                MsgBox(QStringLiteral("This Vandrik Job does not support Coverage."), vbOKOnly + vbCritical,
                       QStringLiteral("Job Error"));
            }
        });
        // TV jobs have no What If (it enters FM stations; AM edits the station).
        add("WhatIf", R{S::Always, V::JobView, kFMMode | kAMMode}, 80, [](frmMain& f, const QString&, const QString&) { f.WhatIf(); });
        add("UCon", kAny, 90, [](frmMain&, const QString&, const QString&) { shelltools::ShowUnitConverter(); });
        add("PrintSetup", kAny, 90, [](frmMain& f, const QString&, const QString&) { f.PrintSetup(); });
        add("CacheOptions", kAny, 90, [](frmMain& f, const QString&, const QString&) {
            shelltools::ShowFolders(true);
            f.show();
        });
        for (const char* key : {"SortAsc", "SortDesc"})
            add(key, R{S::Always, V::ViewOrSearch, kAllModes}, 90, [](frmMain& f, const QString& k, const QString&) {
                if (f.formToSort && modUtilForm::IsFormLoaded(f.formToSort.data()))
                    QMetaObject::invokeMethod(
                        f.formToSort.data(), "SortGrid",
                        Q_ARG(QString, k == "SortAsc" ? QStringLiteral("asc") : QStringLiteral("desc")));
            });
        return t;
    }();
    return table;
}

void frmMain::OpenOrNewJob(const QString& k, const QString& OptParm)
{
    auto& g = Globals();
    // The file is picked before the open job is closed: a cancelled
    // dialog leaves the user's job open as it was.
    const bool pick = k == "OpenJob" && OptParm.isEmpty();
    const QString picked = pick ? OpenJobDialog() : OptParm;
    if (pick && picked.isEmpty())
        return;
    // The new-job wizard closes the open job (asking to save it) only
    // once the new job is built: a cancelled wizard leaves it open.
    // A file that will not open (refused, or held elsewhere and the user
    // said No) leaves the open job as it was: it is checked first.
    if (k == "OpenJob" && !modJobFile::CheckJobFileForOpen(picked))
        return;
    if (k == "OpenJob" && CloseJob(false) == 2) {
        modJobFile::ForgetCheckedOpen();
        return;
    }
    if (modUtils::CheckFreeSpace(5)) {
        modJobFile::ForgetCheckedOpen();
        MsgBox(QStringLiteral("You do not have enough free disk space to perform this function"));
        return;
    }
    if (k == "NewJob") {
        const QString caller = g.gCallingForm;
        g.gCallingForm.clear();
        // The open job keeps its file until the wizard closes it: a
        // job without one would be saved through a Save As dialog
        // that reopens it and unloads the wizard with it.
        if (g.gJobDBPath.isEmpty())
            g.gJobFilePath.clear();
        OpenForm("frmNewJob", "The new-job wizard");
        g.gCallingForm = caller;
        return;
    }
    if (picked.isEmpty())
        return;
    // A job of another service (typed into the open dialog, dropped, a
    // recent job) opens in its own service's mode, as the mode button would
    // have set it: the open job is closed by now.
    const int before = g.gProgramMode;
    if (const int own = modJobFile::ServiceOfJobFile(picked); own >= 0 && own != g.gProgramMode) {
        UnloadAllBut({QStringLiteral("frmProcessing"), QStringLiteral("frmTest")}, false);
        ChangeModeTo(own);
    }
    g.gJobFilePath = picked;
    RunSharedProcessingTask(QStringLiteral("OpenJob"));
    // A refused open leaves the program in the mode it was in, not in the
    // refused file's with no job.
    if (g.gJobDBPath.isEmpty() && g.gProgramMode != before)
        ChangeModeTo(before);
    My_Buttons();
}

void frmMain::SearchDatabase(const QString& k, const QString& OptParm)
{
    const int mode = Globals().gProgramMode;
    auto& s = DbState();
    QString* work = mode == ModeAM ? &s.gAMWorkDBPath : mode == ModeTV ? &s.gTVWorkDBPath : &s.gFMWorkDBPath;
    auto choose = [mode](QString name) {
        return mode == ModeAM ? GetAMDDialog(true, name) : mode == ModeTV ? GetTVDDialog(true, name)
                                                                           : GetFMDDialog(true, name);
    };
    if (k == "SrchBasic") {
        if (mode != ModeFM && mode != ModeAM && mode != ModeTV)
            return;
        if (!QFileInfo::exists(*work)) {
            *work = choose(QString());
            if (work->isEmpty())
                return;
        }
        OpenForm(mode == ModeAM ? "frmSrchBasicAM" : "frmSrchBasic", "The basic database search");
        return;
    }
    if (modUtils::CheckFreeSpace(50)) {
        MsgBox(QStringLiteral("You do not have enough free disk space to perform this function"));
        return;
    }
    const QString previous = *work;
    const QString result = choose(OptParm);
    *work = result.isEmpty() ? previous : result;
    if (mode != ModeAM && mode != ModeTV && !result.isEmpty() && FormLoaded("frmSrchBasic"))
        OpenForm("frmSrchBasic", "The basic database search");
}

void frmMain::OpenContourManager()
{
    const int mode = Globals().gProgramMode;
    if ((mode == ModeFM || mode == ModeAM) && !DbState().gJobHasAntennaData) {
        MsgBox(QStringLiteral("This Vandrik Job does not support Contours."), vbOKOnly + vbCritical,
               QStringLiteral("Job Error"));
        return;
    }
    if (!JobMapLoaded())
        return;
    if (mode == ModeFM) {
        try {
            OpenForm("frmContour", "The FM contour manager", FormShow::Modeless, false);
        } catch (const std::exception& e) {
            modErrorTrap::WriteErrorLog(std::string(e.what()) + "\r\nIn " + modErrorTrap::ProgramTitle() +
                                        "::" + modErrorTrap::ProgramFileName() +
                                        "\r\nRunitem Line 1070\r\nError Number: " +
                                        std::to_string(ErrObject::FromException(e).Number));
        }
    } else if (mode == ModeAM) {
        OpenForm("frmContourAM", "The AM contour manager");
    } else if (mode == ModeTV) {
        OpenForm("frmTVContour", "The TV contour manager");
    }
}

void frmMain::WhatIf()
{
    if (Globals().gProgramMode == ModeAM) {
        if (modAMStationFile::AMstaActive()) {
            MsgBox(QStringLiteral("AM Editor is already active."), vbOKOnly + vbInformation);
            return;
        }
        // The selected station is read by the AM subsystem and handed to
        // the editor, which this system does not have.
        if (ShellHooks().readSelectedAMStation) {
            AmFacility_Type fac;
            AmAntSys_Type sta;
            AmTowerArray twrs;
            AmAugArray augs;
            if (ShellHooks().readSelectedAMStation(fac, sta, twrs, augs))
                modAMStationFile::EditAMStation(fac, sta, twrs, augs);
        }
        return;
    }
    // The dialog enters FM stations into the job's FM table; a TV job
    // has none to enter.
    if (JobMapLoaded() && Globals().gProgramMode != ModeTV)
        OpenForm("frmWhatIf", "The what-if window", FormShow::Modal, false);
}

// The printer set-up; a cancel and any error are passed over. The dialog's
// button reads "Print" but prints nothing: what it kept is said.
void frmMain::PrintSetup()
{
    try {
        QPrinter printer;
        if (const QString last = modPrintState::Print().currentPrinter;
            !last.isEmpty() && last != QLatin1String("PDF File"))
            printer.setPrinterName(last);
        printer.setPageOrientation(modPrintState::Print().gPrintLandscape ? QPageLayout::Landscape
                                                                           : QPageLayout::Portrait);
        QPrintDialog dialog(&printer, this);
        dialog.setWindowTitle(QStringLiteral("Print Setup"));
        if (dialog.exec() == QDialog::Accepted)
            MsgBox(shelltools::KeepPrintSetup(printer), vbOKOnly + vbInformation, QStringLiteral("Print Setup"));
    } catch (...) {
    }
}
