#include "CrawlCommands.h"

#include "app/shell/frmMain.h"

#include <QAction>

#include <gtest/gtest.h>

#include <vector>

namespace crawlcommands {

namespace {

constexpr unsigned kFM = 1u, kAM = 2u, kTV = 4u, kAll = kFM | kAM | kTV;

struct Skip {
    const char* key;
    unsigned modes;
    const char* why;
    // Skipped only in a pass whose inputs are not judged: in one that is,
    // an earlier input of the judge makes the command's state, and the walk
    // must then run it.
    bool onlyUnjudged = false;
};

// The keys the walk does not press, by service, each with its reason.
const std::vector<Skip>& Skips()
{
    static const std::vector<Skip> skips{
        {"Bye", kAll, "ends the program (File > Exit)"},
        {"PgmMode", kAll, "acts only with no job open, and the walk always has its job open"},
        // Where the inputs are judged, a right-click on the Polygon
        // Manager's rows takes its "Recenter" as the user takes it: the
        // map's move is then undone and redone.
        {"UndoMove", kAll, "the walk moves the map only by the judge's inputs: there is no move to undo", true},
        {"RedoMove", kAll, "the walk moves the map only by the judge's inputs: there is no move to redo", true},
        {"Map", kAll, "its item stands in the View submenu, hidden in every mode, and no button carries it"},
        {"mERP", kAM | kTV, "the Calculators' Maximum ERP is hidden here and its drop-down item is FM's"},
        {"GPS", kAM | kTV, "the GPS button is FM's; Options > GPS opens the same window by its own item"},
        {"Calc", kAM, "the calculators' drop-down button is on the FM and TV toolbars only"},
        {"Cont", kAM, "an item of the calculators' drop-down, which the AM toolbar has not"},
        {"TRou", kAM, "an item of the calculators' drop-down, which the AM toolbar has not"},
        {"AM", kAM | kTV, "AM stations are shown on FM maps only"},
        {"noAM", kAM | kTV, "AM stations are shown on FM maps only"},
        {"FillCircles", kAM, "an AM map has no station circles"},
        {"EmptyCircles", kAM, "an AM map has no station circles"},
        {"AutoScan", kAM | kTV, "the AutoScans are FM's"},
        {"AutoScanContour", kAM | kTV, "the AutoScans are FM's"},
        {"Coverage", kAM, "the Coverage Manager serves FM and TV jobs"},
        {"mnuToolsImportCoverage_cov", kAM, "coverage files serve FM and TV jobs"},
        {"WhatIf", kTV, "What If enters FM stations (AM: the station editor); a TV job has none"},
        {"AddToFMDU", kAM, "the FM D/U study takes FM stations; the item is hidden in AM"},
        {"AddToPropQueue", kAM, "the path-loss queue takes FM and TV stations; the item is hidden in AM"},
        {"AddToTV6", kAll, "enabled only while the TV6 analyser is open, which no command of the walk leaves open"},
        {"ExportSearch", kAll, "enabled only with search results in front; the roads reach the searches, not the menu"},
        {"mnuToolsExportProfile", kAll, "enabled only with a terrain profile open"},
        {"mnuToolsExportITM", kAll, "enabled only with a terrain profile open"},
        // The FM walk's job has propagation results in the Coverage Manager's
        // lists, the TV walk's the same from a coverage file it imports; an
        // AM job has no coverage at all: its menus carry no coverage command.
        {"mnuToolsExportCoverage_COV", kAM, "the coverage commands serve FM and TV jobs; their items are off in AM, where no road brings coverage"},
        {"mnuToolsExportCoverage_CSV", kAM, "the coverage commands serve FM and TV jobs; their items are off in AM, where no road brings coverage"},
        {"mnuToolsExportCoverageContour", kAM, "the coverage commands serve FM and TV jobs; their items are off in AM, where no road brings coverage"},
        {"AllFM", kAll, "run by the Show All FM filter's own Apply, which the walk presses, not by a main window item"},
        {"NotAllFM", kAll, "no item or button of this program runs it"},
        {"NoUnderlay", kAll, "no item or button of this program runs it (the underlays are the panel's)"},
        {"PopulationUnderlay", kAll, "no item or button of this program runs it (the underlays are the panel's)"},
        {"TerrainUnderlay", kAll, "no item or button of this program runs it (the underlays are the panel's)"},
        {"Analysis207MS", kAll, "no item or button of this program runs it (the studies are the panel's)"},
        {"Analysis215Cont", kAll, "no item or button of this program runs it (the studies are the panel's)"},
        {"Analysis215MS", kAll, "no item or button of this program runs it (the studies are the panel's)"},
        {"AnalysisNone", kAll, "no item or button of this program runs it (the studies are the panel's)"},
        {"SelectUnderlays", kAll, "run by the Job Control panel's underlay list, which the roads walk"},
        {"LossAreaStudy", kAll, "run by the in-house Test window's study, which the work area's double click opens"},
    };
    return skips;
}

const Skip* SkipOf(const QString& key, unsigned mode, bool inputsJudged)
{
    for (const Skip& s : Skips())
        if (key == QLatin1String(s.key) && (s.modes & mode) && !(s.onlyUnjudged && inputsJudged))
            return &s;
    return nullptr;
}

unsigned ModeBit(int mode) { return mode == 1 ? kAM : mode == 2 ? kTV : kFM; }

}  // namespace

std::set<QString> WalkedKeys(const frmMain& w, int mode, const std::set<QString>& crawled)
{
    std::set<QString> walked;
    for (const QString& name : crawled) {
        if (name.startsWith(QLatin1String("menu:"))) {
            walked.insert(name.mid(5));
            continue;
        }
        if (const QAction* a = w.menuItem(name)) {
            if (const QString key = a->property(kCommandKeyProperty).toString(); !key.isEmpty())
                walked.insert(key);
            continue;
        }
        // A toolbar button runs the key it carries; a toggle's button carries
        // either key of its pair, the other once pressed.
        if (const ToolButtonModel* b = w.toolbar().Find(name)) {
            walked.insert(b->tag);
            ToolbarModel other = w.toolbar();
            other.SetButtonState(name, b->tag, 1, mode);
            if (const ToolButtonModel* o = other.Find(name))
                walked.insert(o->tag);
        }
    }
    return walked;
}

void ExpectEveryCommandWalked(const std::set<QString>& walked, int mode, const QString& pass, bool inputsJudged)
{
    QStringList missing, stale;
    for (const QString& key : frmMain::CommandKeys()) {
        // Where the inputs are judged, a command the judge's own inputs enable
        // (a context item that moves the map, taken once in a run of every
        // service) may be walked or not: a later service's walk meets it
        // disabled.
        if (inputsJudged && SkipOf(key, ModeBit(mode), false) && !SkipOf(key, ModeBit(mode), true))
            continue;
        const bool skipped = SkipOf(key, ModeBit(mode), inputsJudged) != nullptr;
        if (walked.count(key) && skipped)
            stale << key;
        else if (!walked.count(key) && !skipped)
            missing << key;
    }
    EXPECT_TRUE(missing.isEmpty()) << "mode " << mode << " (" << pass.toStdString()
                                   << "): commands no item or button of the walk runs, and no skip names: "
                                   << missing.join(QLatin1String(", ")).toStdString();
    EXPECT_TRUE(stale.isEmpty()) << "mode " << mode << " (" << pass.toStdString()
                                 << "): skipped commands the walk did run: " << stale.join(QLatin1String(", ")).toStdString();
}

}  // namespace crawlcommands
