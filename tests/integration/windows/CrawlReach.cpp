// The windows the crawl must reach in each service, the ones it leaves
// alone (each with its reason), the check that the two tables name every
// window class of the source tree, and the roads to the windows the main
// window's commands do not open by themselves. A road takes the user's
// steps: a menu command, a button, a ticked list row, a pop-up item.
#include "CrawlReach.h"
#include "CrawlSettle.h"
#include "CrawlKeeps.h"
#include "CrawlValues.h"

#include "app/contours/manager/ContourManager.h"
#include "app/contours/manager/ContourManagerCore.h"
#include "app/contours/StationRecord.h"
#include "app/contours/StationRule.h"
#include "app/core/modGlobals.h"
#include "app/map/modMapJob.h"
#include "app/contours/manager/ContourManagerCore.h"
#include "app/contours/manager/frmContour.h"
#include "app/contours/tv/frmTVContour.h"
#include "app/map/modMapState.h"
#include "app/map/OverlayData.h"
#include "app/terrain/windows/frmHAAT.h"
#include "components/tools/latlon/QVXLatLon.h"
#include "components/tools/rngbear/frmRngBear.h"
#include "app/database/windows/frmSrchBasic.h"
#include "app/am/modAM.h"
#include "app/am/windows/frmDispAMData.h"
#include "app/dbeditor/frmSrchBasicAM.h"
#include "app/jobs/modDbState.h"
#include "app/jobview/StationTableModel.h"
#include "app/jobview/windows/FrmDispGridOnly.h"
#include "app/jobview/windows/frmDispJobControl.h"
#include "app/map/windows/frmDispJobMap.h"
#include "app/shell/frmMain.h"
#include "platform/db/Database.h"
#include "platform/tools/FileExpander.h"
#include "platform/ui/Dialogs.h"

#include <QAbstractButton>
#include <QAction>
#include <QApplication>
#include <QCheckBox>
#include <QComboBox>
#include <QDirIterator>
#include <QElapsedTimer>
#include <QFile>
#include <QKeyEvent>
#include <QLabel>
#include <QGroupBox>
#include <QLineEdit>
#include <QListWidget>
#include <QMdiArea>
#include <QMdiSubWindow>
#include <QMenu>
#include <QMouseEvent>
#include <QPointer>
#include <QPushButton>
#include <QRadioButton>
#include <QRegularExpression>
#include <QSlider>
#include <QTabWidget>
#include <QTemporaryDir>
#include <QTableWidget>
#include <QThread>
#include <QTimer>

#include <gtest/gtest.h>

#include <algorithm>
#include <functional>
#include <iostream>
#include <map>
#include <tuple>
#include <vector>

namespace crawlreach {
namespace {

constexpr unsigned kFM = 1u << ModeFM;
constexpr unsigned kAM = 1u << ModeAM;
constexpr unsigned kTV = 1u << ModeTV;
constexpr unsigned kAll = kFM | kAM | kTV;

// The windows each service must reach in every pass, by class (qualified
// only where the tree holds two classes of one name), with the services that
// must reach it.
struct MustReach {
    const char* window;
    unsigned services;
};
const std::vector<MustReach>& MustReachTable()
{
    static const std::vector<MustReach> table{
        // The main window's commands.
        {"frmAbout", kAll},
        {"frmAutoScan", kFM},
        {"frmAutoScanContour", kFM},
        {"frmCalcContour", kFM | kTV},
        {"frmCalcERP", kFM | kTV},
        {"frmContour", kFM},
        {"frmContourAM", kAM},
        {"frmContourAMAsk", kAM},
        {"frmContourUserDef", kFM},
        {"frmCoverage", kFM},
        {"frmDispTgt", kAll},
        {"frmDispZoom", kAll},
        {"frmDrawOrder", kAll},
        {"frmDrawing", kAll},
        {"frmEditAnt", kFM | kTV},
        {"frmEditCityLic", kAll},
        {"frmEditContour", kFM},
        {"frmEditContourAM", kAM},
        {"frmEditMultiContour", kFM},
        {"frmExportData", kFM | kTV},
        {"frmExportLayers", kAll},
        {"frmFolders", kAll},
        {"frmInfoMapCenter", kAll},
        {"frmItmOptions", kAll},
        {"frmLRPopStudy", kFM | kTV},
        {"frmLabel", kAll},
        {"frmMapScales", kAll},
        {"frmMarkerEdit", kAll},
        {"frmMouseContour", kFM},
        {"frmNIFList", kAM},
        {"frmNewJob", kAll},
        {"frmOneClickSiteInfo", kAll},
        {"frmOptionsAMContour", kAM},
        {"frmOptionsColor", kAll},
        {"frmOptionsContour", kFM | kTV},
        {"frmOptionsDB", kAll},
        {"frmOptionsFields", kAll},
        {"frmOptionsGPS", kAll},
        {"frmOptionsLineWt", kAll},
        {"frmOptionsMap", kAll},
        {"frmPickRadials", kTV},
        {"frmPolyMgr", kAll},
        {"frmPosn", kAll},
        {"frmPrint", kAll},
        {"frmProfileOptions", kAll},
        {"frmRngBear", kAll},
        {"frmSelectCity", kAll},
        {"frmShapeFiles", kAll},
        {"frmShowAllSelect", kFM},
        {"frmSrchBasic", kFM | kTV},
        {"frmSrchBasicAM", kAM},
        {"frmTRough", kFM | kTV},
        {"frmTVContour", kTV},
        {"frmTVContourAsk", kTV},
        {"frmTVEditContour", kTV},
        {"frmTVEditMultiContour", kTV},
        {"frmTechSupport", kAll},
        {"frmTest", kAll},
        {"frmTip", kAll},
        {"frmTopoMap", kAll},
        {"frmUnitConvert", kAll},
        {"frmWhatIf", kFM},
        {"frmImport", kAll},
        {"frmInclude", kAll},
        {"frmSetValues", kAll},
        {"frmPropManager", kAll},
        {"frmHelp", kAll},
        {"frmCreate", kAll},
        {"frmAMCreate", kAM},
        {"frmRMSReport", kAM},
        {"frmSkyWaveTest", kAM},
        // Through the roads below.
        {"frmDispData", kFM | kTV},
        {"frmDispAMData", kAM},
        {"frmEditDatabase", kFM},
        {"frmEditFind", kFM},
        {"frmEditSortby", kFM},
        {"frmFM_DU", kFM},
        {"frmTV6Int", kFM},
        {"frmLPFMGrid", kFM},
        {"frmEditPolygon", kAll},
        {"frmTopoInfo", kAll},
        {"frmExportLayersPreview", kAll},
        {"frmTV6Input", kFM},
        {"frmWGask", kFM},
        {"frmWG", kFM},
        {"frmKey", kFM | kAM},
        {"frmKeyScale", kAll},
        {"frmKeyLULC", kAll},
        {"fieldwin::frmSelect", kAll},
        {"underlaywin::frmSelect", kAll},
        {"frmTower", kAM},
        {"frmTowerMap", kAM},
        {"amstation::frmAMAnt", kAM},
        {"frmAugment", kAM},
        {"frmShortList", kFM | kAM},
        {"frmEditShort", kFM},
        {"frmAntPattern", kFM | kTV},
        {"frmMarkerAdd", kAll},
        {"frmAutoScanContourTranslator", kFM},
        {"frmOptionsCensusBlocks", kAll},
        {"frmAMAnt", kAM},
        // Over the crawl's own terrain (its FM and AM jobs lie off the shipped tiles).
        {"frmHAAT", kFM | kTV},
        {"frmContourJCDetails", kFM},
        {"frmContourAsk", kFM},
        {"frmTVContourJCDetails", kTV},
        {"frmRadProfile", kFM},
        {"frmProfile", kAll},
        {"placedb::frmSelect", kAll},
        // From the station table with the Job Control range widened and the AM stations shown.
        {"frm215Status", kFM},
        {"frmContourAMinFMAsk", kFM},
    };
    return table;
}

// The window classes the crawl does not reach, and why.
const std::map<QString, QString>& SkipTable()
{
    static const std::map<QString, QString> skips{
        {"frmMain", "the main window: the crawl's own ground, judged as it starts"},
        {"frmSplash", "the start-up splash: the crawl requires it gone once the job is open"},
        {"FrmDispGridOnly", "the job's station table: always open, the ground every road starts from"},
        {"frmDispJobControl", "the job's control panel: always open, the ground of the panel's roads"},
        {"frmDispJobMap", "the job's map: always open, the ground of the map's roads"},
        // Windows whose road needs what the crawl's jobs do not hold yet.
        {"frmKeyCoverage", "the coverage underlay's key: needs a coverage study run first (minutes of path loss)"},
        {"frmTV6Options", "its one button, the channel 6 analyser's Options..., is hidden: no road a user takes"},
        {"frmMessage", "the small modeless message window: no part of the program shows it (its one user is its own "
                       "unit test), so no road leads to it"},
        {"frmProcessing", "the processing window: shown while a database unpacks, gone before a user can act on it"},
        {"frmError", "the error report window: comes only with a trapped error, which fails the crawl itself"},
    };
    return skips;
}

// --- the source tree's window classes ----------------------------------------------------------

// The text with comments, string and character literals blanked, so that
// braces and words inside them count for nothing.
QString CodeOnly(const QString& text)
{
    QString out = text;
    enum { Code, Line, Block, Str, Chr } state = Code;
    for (qsizetype i = 0; i < out.size(); ++i) {
        const QChar c = out[i];
        const QChar next = i + 1 < out.size() ? out[i + 1] : QChar();
        switch (state) {
        case Code:
            if (c == '/' && next == '/')
                state = Line;
            else if (c == '/' && next == '*')
                state = Block;
            else if (c == '"')
                state = Str;
            else if (c == '\'' && !(i > 0 && out[i - 1].isDigit()))
                state = Chr;
            else
                continue;
            out[i] = ' ';
            break;
        case Line:
            if (c == '\n')
                state = Code;
            else
                out[i] = ' ';
            break;
        case Block:
            if (c == '*' && next == '/') {
                out[i] = out[i + 1] = ' ';
                ++i;
                state = Code;
            } else if (c != '\n') {
                out[i] = ' ';
            }
            break;
        case Str:
        case Chr:
            if (c == '\\') {
                out[i] = ' ';
                if (i + 1 < out.size())
                    out[++i] = ' ';
            } else {
                if (c == (state == Str ? QChar('"') : QChar('\'')))
                    state = Code;
                out[i] = ' ';
            }
            break;
        }
    }
    return out;
}

struct ClassDecl {
    QString qualified;   // namespaces::name, anonymous namespaces left out
    QString base;        // the first base's last name
};

// Every class defined with a base in the headers and sources under app/ and
// components/ of the tree this test was built from.
std::map<QString, std::vector<ClassDecl>> ClassesOfTree()
{
    std::map<QString, std::vector<ClassDecl>> byName;
    static const QRegularExpression token(
        QStringLiteral(R"(\bnamespace\s+(\w*)\s*\{|\bclass\s+(\w+)\s*(?:final\s*)?:\s*(?:public\s+|protected\s+|private\s+)?((?:\w+::)*\w+)|\{|\})"));
    for (const char* top : {"app", "components"}) {
        QDirIterator it(QStringLiteral(ORBALYX_SOURCE_DIR "/") + QLatin1String(top), {"*.h", "*.cpp"}, QDir::Files,
                        QDirIterator::Subdirectories);
        while (it.hasNext()) {
            QFile f(it.next());
            if (!f.open(QIODevice::ReadOnly))
                continue;
            const QString code = CodeOnly(QString::fromUtf8(f.readAll()));
            // The namespaces open, each with the brace depth it opened at.
            std::vector<std::pair<QString, int>> spaces;
            int depth = 0;
            for (auto m = token.globalMatch(code); m.hasNext();) {
                const auto t = m.next();
                const QString all = t.captured(0);
                if (all.startsWith(QLatin1String("namespace"))) {
                    spaces.emplace_back(t.captured(1), depth++);
                } else if (all == QLatin1String("{")) {
                    ++depth;
                } else if (all == QLatin1String("}")) {
                    --depth;
                    if (!spaces.empty() && spaces.back().second == depth)
                        spaces.pop_back();
                } else {
                    QStringList names;
                    for (const auto& [space, at] : spaces)
                        if (!space.isEmpty())
                            names << space;
                    names << t.captured(2);
                    byName[t.captured(2)].push_back(
                        {names.join(QStringLiteral("::")), t.captured(3).section(QStringLiteral("::"), -1)});
                }
            }
        }
    }
    return byName;
}

// The window classes (frm..., from QDialog, QWidget or QMainWindow, directly
// or through classes of the tree), each by its bare name where that is
// unique in the tree, else qualified; `qualified` receives every one qualified.
std::vector<QString> WindowClassesOfTree(std::set<QString>* qualified = nullptr)
{
    const auto byName = ClassesOfTree();
    std::function<bool(const QString&, int)> isWindow = [&](const QString& base, int hops) {
        if (base == QLatin1String("QDialog") || base == QLatin1String("QWidget") ||
            base == QLatin1String("QMainWindow"))
            return true;
        const auto it = byName.find(base);
        if (it == byName.end() || hops > 8)
            return false;
        return std::any_of(it->second.begin(), it->second.end(),
                           [&](const ClassDecl& d) { return d.base != base && isWindow(d.base, hops + 1); });
    };
    std::vector<QString> out;
    for (const auto& [name, decls] : byName) {
        if (!name.startsWith(QLatin1String("frm")) && !name.startsWith(QLatin1String("Frm")))
            continue;
        std::set<QString> windows;
        for (const ClassDecl& d : decls)
            if (isWindow(d.base, 0))
                windows.insert(d.qualified);
        if (qualified)
            qualified->insert(windows.begin(), windows.end());
        if (windows.size() == 1)
            out.push_back(name);
        else
            out.insert(out.end(), windows.begin(), windows.end());
    }
    return out;
}

// --- the roads -----------------------------------------------------------------------------------

bool Is(const QWidget* w, const char* klass)
{
    return w && (QLatin1String(w->metaObject()->className()) == QLatin1String(klass) ||
                 w->objectName() == QLatin1String(klass));
}

// A window of the class shown: on its own or as a child of the work area.
QWidget* Shown(frmMain& w, const char* klass)
{
    for (QWidget* t : QApplication::topLevelWidgets())
        if (t->isVisible() && Is(t, klass))
            return t;
    for (QMdiSubWindow* s : w.mdiArea()->subWindowList())
        if (s->isVisible() && Is(s->widget(), klass))
            return s->widget();
    return nullptr;
}

QAbstractButton* ButtonOf(QWidget* window, const QString& caption)
{
    for (QAbstractButton* b : window->findChildren<QAbstractButton*>())
        if (b->isVisible() && b->isEnabled() && b->text().remove(QLatin1Char('&')) == caption)
            return b;
    return nullptr;
}

// The window's button of that caption pressed; a failure where it has none to press.
void Press(QWidget* window, const QString& caption)
{
    if (QAbstractButton* b = window ? ButtonOf(window, caption) : nullptr)
        b->click();
    else
        ADD_FAILURE() << (window ? window->metaObject()->className() : "no window") << ": no \""
                      << caption.toStdString() << "\" to press";
}

// A left click on a table's cell, as the user chooses a row.
void ClickCell(QTableWidget* grid, int row, int column)
{
    // Scrolled into view first, as the user brings the row up.
    grid->scrollTo(grid->model()->index(row, column));
    const QPoint at = grid->visualRect(grid->model()->index(row, column)).center();
    for (QEvent::Type type : {QEvent::MouseButtonPress, QEvent::MouseButtonRelease}) {
        QMouseEvent e(type, QPointF(at), grid->viewport()->mapToGlobal(QPointF(at)), Qt::LeftButton,
                      type == QEvent::MouseButtonPress ? Qt::LeftButton : Qt::NoButton, Qt::NoModifier);
        QApplication::sendEvent(grid->viewport(), &e);
    }
}

class Roads {
public:
    Roads(frmMain& w, int mode, const Look& look, const OkWatch& okWatch)
        : w_(w), mode_(mode), look_(look), okWatch_(okWatch)
    {
    }

    // The groups of roads `only` names (none: every group), in their order.
    void WalkAll(const QStringList& only);
    // The groups of roads, by name, in the order they are walked.
    static const std::vector<std::pair<const char*, void (Roads::*)()>>& Groups();

private:
    // Takes the user's step `act`, then hands the look every window it
    // brought: one shown modally from within its own loop, the others (their
    // own windows and children of the work area) once the step is done. A
    // window `use` answers (true) is used by the road instead of looked at.
    void Road(const QString& road, const std::function<void()>& act,
              const std::function<bool(QWidget*)>& use = {});
    // The main window's command by its name, as its menu item or tool button.
    void Command(const QString& name);
    // The command as the user reaches it from a window of the job: the main
    // window made active (the menu bar clicked), its menus opened.
    void MenuCommand(const QString& name);
    // A row of the Job Control panel's list ticked (or cleared), as a click on its box.
    void TickPanelRow(modPanelState::PanelList list, const QString& row, bool on);

    void SearchResults();
    void DatabaseEditor();
    void PanelRoads();
    void ButtonsInWindows();
    // The AM station creator's directional types and their companion windows.
    void AMCreatorTypes();
    // The contour managers' "Affected": the short list, and its FM station's editor.
    void ShortLists();
    // The pattern editor's Open... of an FCC pattern database: the pattern picker.
    void PatternPicker();
    // One-Click Site Information, a site clicked on the map, Mark...
    void MarkAClickedSite();
    // In an AM job, a database of the user's own whose directional station
    // has its towers, chosen by Tools > Select Database...; a double click on
    // that station's row of the search results shows its pattern. The
    // shipped database is chosen again after.
    void DirectionalPattern();
    // The job made a translator in the Job Control panel, then Tools > Contour AutoScan....
    void TranslatorScan();
    void TerrainRoads();
    void CityFileBuilder();
    // In an FM job, the station table's Add to Contour List on the stations
    // a user brings into it: one whose row leaves its rule undecided (the
    // Job Control range widened) and an AM station (View > Show AM
    // Stations), whose AM search results' pop-up asks the AM contour.
    void StationTableContours();
    // Manage > Contours > Proposed: the first `answered` windows it asks
    // answered with OK, the next one looked at.
    void Proposed(int answered);

    frmMain& w_;
    int mode_;
    const Look& look_;
    const OkWatch& okWatch_;
    // The windows met and still alive (a window gone is forgotten: a new
    // one may come at its address), and how many were met in all.
    std::set<QWidget*> met_;
    std::size_t meetings_ = 0;
    // The owner of the roads' connections: they end with the walk.
    QObject connections_;
    // Files the roads hand to the program's file dialogs.
    QTemporaryDir files_;
};

void Roads::Command(const QString& name)
{
    QAction* a = w_.menuItem(name);
    if (!a)
        a = w_.toolAction(name);
    ASSERT_NE(a, nullptr) << name.toStdString();
    if (a->menu())
        emit a->menu()->aboutToShow();
    ASSERT_TRUE(a->isEnabled()) << name.toStdString() << " not enabled";
    a->trigger();
}

void Roads::MenuCommand(const QString& name)
{
    w_.raise();
    w_.activateWindow();
    QElapsedTimer waited;
    waited.start();
    while (QApplication::activeWindow() != &w_ && waited.elapsed() < 2000)
        AwaitSettled();
    AwaitSettled();
    if (QAction* a = w_.menuItem(name))
        for (QObject* o : a->associatedObjects())
            if (auto* menu = qobject_cast<QMenu*>(o))
                emit menu->aboutToShow();
    if (QAction* a = w_.menuItem(name); a && !a->isEnabled())
        std::cout << "[ grey     ] " << name.toStdString() << " with "
                  << (QApplication::activeWindow() ? QApplication::activeWindow()->objectName().toStdString()
                                                   : std::string("no window"))
                  << " active\n";
    Command(name);
}

void Roads::Road(const QString& road, const std::function<void()>& act, const std::function<bool(QWidget*)>& use)
{
    std::set<QWidget*> before;
    for (QWidget* t : QApplication::topLevelWidgets())
        if (t->isVisible())
            before.insert(t);
    const auto subs = w_.mdiArea()->subWindowList();
    const QString where = QStringLiteral("mode %1 road %2").arg(mode_).arg(road);
    const std::size_t metBefore = meetings_;
    std::vector<QWidget*> metHere;
    crawlvalues::TakeLeftOpenEnded();
    auto meet = [&](QWidget* m, bool child) {
        met_.insert(m);
        metHere.push_back(m);
        ++meetings_;
        QObject::connect(m, &QObject::destroyed, &connections_, [this, m] { met_.erase(m); });
        if (!use || !use(m))
            look_(m, where, child);
    };
    QTimer modal;
    modal.setInterval(50);
    QObject::connect(&modal, &QTimer::timeout, [&] {
        QWidget* m = QApplication::activeModalWidget();
        if (m && !before.count(m) && !met_.count(m) && m->isVisible()) {
            modal.stop();
            meet(m, false);
            modal.start();
        }
    });
    modal.start();
    std::cout << "[ road     ] " << where.toStdString() << std::endl;
    act();
    // The road's window may come a moment later on a busy machine: wait for
    // it, within a bound, rather than for a fixed pause.
    auto opened = [&] {
        if (meetings_ > metBefore)
            return true;
        for (QWidget* t : QApplication::topLevelWidgets())
            if (t->isVisible() && !before.count(t) && !met_.count(t) && !qobject_cast<QMenu*>(t) && t != &w_)
                return true;
        for (QMdiSubWindow* s : w_.mdiArea()->subWindowList())
            if (!subs.contains(s) && s->isVisible() && s->widget())
                return true;
        return false;
    };
    AwaitSettled();
    QElapsedTimer waited;
    waited.start();
    // A bound against a hang: a loaded machine takes its time.
    while (!opened() && waited.elapsed() < 30000)
        AwaitSettled();
    modal.stop();
    std::vector<QPointer<QWidget>> shown;
    for (QWidget* t : QApplication::topLevelWidgets())
        if (t->isVisible() && !before.count(t) && !met_.count(t) && !qobject_cast<QMenu*>(t) && t != &w_)
            shown.emplace_back(t);
    for (QMdiSubWindow* s : w_.mdiArea()->subWindowList())
        if (!subs.contains(s) && s->isVisible() && s->widget())
            shown.emplace_back(s->widget());
    for (const QPointer<QWidget>& t : shown)
        if (t && t->isVisible() && !met_.count(t))
            meet(t, t->parentWidget() != nullptr);
    EXPECT_GT(meetings_, metBefore) << where.toStdString() << " opened no window";
    // A window the bad numbers closed: the road walked again (the judge
    // ends a window's table within a bound), its windows met afresh.
    if (crawlvalues::TakeLeftOpenEnded()) {
        for (QWidget* m : metHere)
            met_.erase(m);
        Road(road, act, use);
        return;
    }
    // The OK of the windows it brought, pressed under the watch of what it
    // stores: the road walked once more (a road whose window it uses
    // itself walks its own roads from there).
    if (const std::set<QString> classes = !use && okWatch_.wanted ? okWatch_.wanted(where) : std::set<QString>{};
        !classes.empty()) {
        std::cout << "[ road     ] " << where.toStdString() << " (its windows' OK, what it stores)" << std::endl;
        std::set<QString> pressed;
        for (const QString& fault :
             crawlkeeps::PressOkOfWhatOpens(where, act, classes, crawlkeeps::NotReopenedWindows(), &pressed))
            ADD_FAILURE() << fault.toStdString();
        if (okWatch_.pressed)
            okWatch_.pressed(where, pressed);
    }
}

void Roads::TickPanelRow(modPanelState::PanelList list, const QString& row, bool on)
{
    frmDispJobControl* panel = frmDispJobControl::Instance();
    ASSERT_NE(panel, nullptr);
    QListWidget* lw = panel->list(list);
    ASSERT_NE(lw, nullptr);
    // Its page brought to the front, as the user finds the list.
    for (QWidget* p = lw; p; p = p->parentWidget())
        if (panel->TabStrip1->indexOf(p) >= 0)
            panel->TabStrip1->setCurrentWidget(p);
    const auto items = lw->findItems(row, Qt::MatchExactly);
    ASSERT_FALSE(items.isEmpty()) << "no row \"" << row.toStdString() << "\" in " << lw->objectName().toStdString();
    items.front()->setCheckState(on ? Qt::Checked : Qt::Unchecked);
}

// Database > Basic Search with the job's own call sign, Search pressed: the
// results come as a child of the work area. In FM only the call sign's first
// two letters are typed: the database holds one KNTK, and a call sign is
// found wherever it holds the letters typed, so the results hold KNTK among
// the other KN stations (the keys meet more than one row).
void Roads::SearchResults()
{
    const QString call = mode_ == ModeAM ? QStringLiteral("KFOR") : mode_ == ModeTV ? QStringLiteral("WLED")
                                                                                      : QStringLiteral("KN");
    const char* search = mode_ == ModeAM ? "frmSrchBasicAM" : "frmSrchBasic";
    ASSERT_NO_FATAL_FAILURE(w_.RunItem(QStringLiteral("SrchBasic")));
    AwaitSettled();
    QWidget* form = Shown(w_, search);
    ASSERT_NE(form, nullptr) << "mode " << mode_ << ": no " << search;
    QPointer<QWidget> keep(form);
    QLineEdit* box = mode_ == ModeAM ? static_cast<frmSrchBasicAM*>(form)->CallSign
                                     : static_cast<frmSrchBasic*>(form)->CallSign;
    crawlkeeps::TypeInto(box, call);
    QAbstractButton* go = ButtonOf(form, QStringLiteral("Search"));
    ASSERT_NE(go, nullptr);
    Road(QStringLiteral("Basic Search > Search"), [go] { go->click(); });
    if (keep)
        keep->close();
}

// Edit > Master Database (the FM master database, offered in an FM job
// only), then its Find and Sort buttons, then the editor itself.
void Roads::DatabaseEditor()
{
    if (mode_ != ModeFM)
        return;
    Road(QStringLiteral("Edit > Master Database"), [this] { Command(QStringLiteral("mnuEditMasterdb")); },
         [this](QWidget* m) {
             if (!Is(m, "frmEditDatabase"))
                 return false;
             QPointer<QWidget> editor(m);
             for (const char* caption : {"Find...", "Sort..."}) {
                 QAbstractButton* b = editor ? ButtonOf(editor, QString::fromLatin1(caption)) : nullptr;
                 EXPECT_NE(b, nullptr) << "frmEditDatabase: no " << caption;
                 if (b)
                     Road(QStringLiteral("Master Database > ") + QLatin1String(caption), [b] { b->click(); });
             }
             if (editor)
                 look_(editor, QStringLiteral("mode %1 road Edit > Master Database").arg(mode_), true);
             return true;
         });
    // What the editor's Update stores is shown when it comes again (on the
    // screen the values are judged on).
    if (crawlvalues::JudgedHere()) {
        std::cout << "[ step     ] Edit > Master Database (what the editor keeps)" << std::endl;
        crawlkeeps::JudgeDatabaseEditor(QStringLiteral("mode %1 road Edit > Master Database").arg(mode_),
                                        [this] { Command(QStringLiteral("mnuEditMasterdb")); });
    }
}

// The Job Control panel: the D/U row of Analysis, the TV channel 6 row, the
// LPFM grid's button.
void Roads::PanelRoads()
{
    using modPanelState::PanelList;
    if (mode_ == ModeFM) {
        Road(QStringLiteral("Job Control > Analysis > Desired/Undesired"),
             [this] { TickPanelRow(PanelList::LbAnalysisB, QStringLiteral("Desired/Undesired"), true); });
        TickPanelRow(PanelList::LbAnalysisB, QStringLiteral("Desired/Undesired"), false);
        // The channel 6 analyser and its FM station's editor.
        Road(QStringLiteral("Job Control > Analysis > TV Channel 6"),
             [this] { TickPanelRow(PanelList::LbAnalysisA, QStringLiteral("TV Channel 6"), true); },
             [this](QWidget* m) {
                 if (!Is(m, "frmTV6Int"))
                     return false;
                 QPointer<QWidget> analyser(m);
                 // The skip of its options window holds: the one button to it is hidden.
                 for (QAbstractButton* b : m->findChildren<QAbstractButton*>()) {
                     if (b->text().remove(QLatin1Char('&')) == QLatin1String("Options...")) {
                         EXPECT_FALSE(b->isVisible()) << "frmTV6Int: \"Options...\" shown, frmTV6Options is skipped as unreachable";
                     }
                 }
                 Road(QStringLiteral("TV Channel 6 > Edit FM..."),
                      [&] { Press(analyser, QStringLiteral("Edit FM...")); });
                 // The FM station's editor keeps what its OK stores in the
                 // study: opened again by the same button (on the screen the
                 // values are judged on).
                 if (analyser && crawlvalues::JudgedHere()) {
                     std::cout << "[ step     ] TV Channel 6 > Edit FM... (what the station keeps)" << std::endl;
                     crawlkeeps::Judge(QStringLiteral("mode %1 road TV Channel 6 > Edit FM...").arg(mode_), [analyser] {
                         if (analyser)
                             Press(analyser, QStringLiteral("Edit FM..."));
                     }, {});
                 }
                 if (analyser)
                     look_(analyser, QStringLiteral("mode %1 road Job Control > Analysis > TV Channel 6").arg(mode_),
                           false);
                 return true;
             });
        TickPanelRow(PanelList::LbAnalysisA, QStringLiteral("TV Channel 6"), false);
        Road(QStringLiteral("Job Control > Analysis > White/Gray"),
             [this] { TickPanelRow(PanelList::LbAnalysisB, QStringLiteral("White/Gray"), true); });
        TickPanelRow(PanelList::LbAnalysisB, QStringLiteral("White/Gray"), false);
        // The setup answered as the user starts a study: a station kind
        // ticked, "Run New Analysis...": the list of the study's stations.
        // The setup (met once already: it is kept for the program's run) is
        // answered from within its own loop.
        Road(QStringLiteral("Job Control > Analysis > White/Gray > Run New Analysis..."), [this] {
            QTimer answer;
            answer.setInterval(50);
            QObject::connect(&answer, &QTimer::timeout, [&answer] {
                QWidget* setup = QApplication::activeModalWidget();
                if (!Is(setup, "frmWGask") || !setup->isVisible())
                    return;
                answer.stop();
                if (auto* nce = setup->findChild<QCheckBox*>(QStringLiteral("ckNCE")))
                    nce->setChecked(true);
                std::cout << "[ step     ] White-Gray Setup > Run New Analysis..." << std::endl;
                Press(setup, QStringLiteral("Run New Analysis..."));
            });
            answer.start();
            // Cleared first: the road is walked again to press its windows' OK.
            TickPanelRow(PanelList::LbAnalysisB, QStringLiteral("White/Gray"), false);
            TickPanelRow(PanelList::LbAnalysisB, QStringLiteral("White/Gray"), true);
        });
        TickPanelRow(PanelList::LbAnalysisB, QStringLiteral("White/Gray"), false);
        // The setup keeps its values for the program's run: what it holds
        // when it comes again is what it was left with (its own button
        // starts the study, so Cancel, Esc and its title bar are judged).
        static bool setupJudged = false;
        if (!setupJudged) {
            setupJudged = true;
            std::cout << "[ step     ] Job Control > Analysis > White/Gray (what the setup keeps)" << std::endl;
            crawlkeeps::Judge(QStringLiteral("mode %1 road Job Control > Analysis > White/Gray").arg(mode_), [this] {
                TickPanelRow(PanelList::LbAnalysisB, QStringLiteral("White/Gray"), true);
                TickPanelRow(PanelList::LbAnalysisB, QStringLiteral("White/Gray"), false);
            }, {});
        }
        frmDispJobControl* panel = frmDispJobControl::Instance();
        ASSERT_NE(panel, nullptr);
        Road(QStringLiteral("Job Control > X"), [panel] { panel->cmdTest->click(); });
    }
    // The field-measurement layer's row: its key and the choice of data sets
    // come with the map's next paint.
    if (mode_ == ModeFM || mode_ == ModeAM) {
        // The measurements are drawn with the map's details only: shown
        // first, as a user who wants them on the map shows them.
        const bool detailsHidden = !MapState().BordersYes;
        if (detailsHidden)
            Command(QStringLiteral("mnuBorders"));
        Road(QStringLiteral("Job Control > Analysis > Field Measurements"), [this] {
            TickPanelRow(PanelList::LbAnalysisA, QStringLiteral("Field Measurements"), false);
            TickPanelRow(PanelList::LbAnalysisA, QStringLiteral("Field Measurements"), true);
            AwaitSettled();
        });
        TickPanelRow(PanelList::LbAnalysisA, QStringLiteral("Field Measurements"), false);
        AwaitSettled();
        if (detailsHidden)
            Command(QStringLiteral("mnuBorders"));
    }
    // The user underlay row asks which of the registered underlays to paint,
    // and says so when none is registered (the crawl's user has none).
    Road(QStringLiteral("Job Control > Underlay > User"), [this] {
        TickPanelRow(PanelList::LbUnderlayA, QStringLiteral("User"), false);
        TickPanelRow(PanelList::LbUnderlayA, QStringLiteral("User"), true);
        AwaitSettled();
    });
    TickPanelRow(PanelList::LbUnderlayA, QStringLiteral("User"), false);
    AwaitSettled();
    // The underlays' colour keys come with the map's next paint.
    for (const char* row : {"Terrain", "LULC"}) {
        Road(QStringLiteral("Job Control > Underlay > ") + QLatin1String(row), [this, row] {
            TickPanelRow(PanelList::LbUnderlayB, QString::fromLatin1(row), true);
            AwaitSettled();
        });
        TickPanelRow(PanelList::LbUnderlayB, QString::fromLatin1(row), false);
    }
}

// Buttons and pop-up items inside windows the commands open.
void Roads::ButtonsInWindows()
{
    // `after` is run on the window the road went through, still open, once
    // the road is walked.
    auto inside = [this](const QString& command, const char* klass, const QString& road,
                         const std::function<void(QWidget*)>& press,
                         const std::function<void(QWidget*)>& after = {}) {
        auto through = [&](QWidget* m) {
            if (!Is(m, klass))
                return false;
            QPointer<QWidget> parent(m);
            Road(road, [&] { press(parent); });
            if (after && parent && parent->isVisible())
                after(parent);
            if (parent)
                parent->close();
            return true;
        };
        // A window a command left open is used as the user finds it.
        if (QWidget* open = Shown(w_, klass))
            through(open);
        else
            Road(road, [this, command] { Command(command); }, through);
    };
    // The topo map manager's information button.
    inside(QStringLiteral("mnuToolsTopo"), "frmTopoMap", QStringLiteral("Topo Maps > Topo Map Information..."),
           [](QWidget* m) { Press(m, QStringLiteral("Topo Map Information...")); });
    // Export Layers' Preview.
    inside(QStringLiteral("mnuToolsExportLayers"), "frmExportLayers", QStringLiteral("Export Layers > Preview"),
           [](QWidget* m) {
               // Preview waits for a layer ticked: the first one that can be.
               if (auto* layers = m->findChild<QListWidget*>())
                   for (int i = 0; i < layers->count(); ++i)
                       if (layers->item(i)->flags() & Qt::ItemIsEnabled) {
                           layers->item(i)->setCheckState(Qt::Checked);
                           break;
                       }
               Press(m, QStringLiteral("Preview"));
           });
    // A field-measurement import of a user file: a short drive test of two
    // frequencies north-east of the job's site, read through Open...; the
    // frequencies to keep are asked (frmInclude), and given up there.
    inside(QStringLiteral("mnuToolsFieldImport"), "frmImport", QStringLiteral("Import Field Measurements > Open..."),
           [this](QWidget* m) {
               const QString csv = files_.filePath(QStringLiteral("crawl-drive.csv"));
               QFile f(csv);
               ASSERT_TRUE(f.open(QIODevice::WriteOnly));
               f.write("-96.61,40.63,55.5,94.1\n-96.57,40.66,61.0,101.5\n-96.52,40.70,48.25,94.1\n");
               f.close();
               for (QRadioButton* r : m->findChildren<QRadioButton*>())
                   if (r->text() == QLatin1String("User File") || r->text() == QLatin1String("dB(mW)"))
                       r->click();
               // The window is kept for the program's run with what it was left holding (an
               // earlier service's crawl typed into it): the file's columns are given, as the
               // user gives them for this file.
               const std::pair<const char*, const char*> columns[] = {
                   {"Lon Column:", "0"}, {"Lat Column:", "1"}, {"Data Column:", "2"}, {"Freq Column:", "3"}};
               for (QGroupBox* g : m->findChildren<QGroupBox*>())
                   for (const auto& [caption, column] : columns)
                       if (g->title() == QLatin1String(caption))
                           if (auto* e = g->findChild<QLineEdit*>())
                               e->setText(QLatin1String(column));
               auto* dialogs = dynamic_cast<ScriptedDialogService*>(&CurrentDialogService());
               ASSERT_NE(dialogs, nullptr);
               dialogs->Queue(csv);
               Press(m, QStringLiteral("Open..."));
           });
    // The polygon manager: a polygon added, its row's "Show/Edit Details...".
    inside(QStringLiteral("mnuToolsPolygonManager"), "frmPolyMgr", QStringLiteral("Polygons > Show/Edit Details..."),
           [this](QWidget* m) {
               // "Add New" reads a polygon file: a small off-centre outline
               // north-east of the job's site, chosen in the file dialog.
               const QString kml = files_.filePath(QStringLiteral("crawl.kml"));
               QFile f(kml);
               ASSERT_TRUE(f.open(QIODevice::WriteOnly));
               f.write("<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n"
                       "<kml xmlns=\"http://www.opengis.net/kml/2.2\"><Document><Placemark><name>Crawl Outline</name>"
                       "<Polygon><outerBoundaryIs><LinearRing><coordinates>"
                       "-96.61,40.60,0 -96.52,40.62,0 -96.55,40.71,0 -96.63,40.66,0 -96.61,40.60,0"
                       "</coordinates></LinearRing></outerBoundaryIs></Polygon></Placemark></Document></kml>\n");
               f.close();
               auto* dialogs = dynamic_cast<ScriptedDialogService*>(&CurrentDialogService());
               ASSERT_NE(dialogs, nullptr);
               dialogs->Queue(kml);
               Press(m, QStringLiteral("Add New"));
               AwaitSettled();
               auto* grid = m->findChild<QTableWidget*>();
               ASSERT_TRUE(grid && grid->rowCount() > 0) << "frmPolyMgr: no polygon row after Add New";
               ClickCell(grid, grid->rowCount() - 1, 0);
               AwaitSettled();
               for (QAction* a : m->findChildren<QAction*>())
                   if (a->text() == QLatin1String("Show/Edit Details..."))
                       a->trigger();
           },
           [this](QWidget* m) {
               // The polygon's details keep what OK stores in its record:
               // opened again from its row (once a service, on the screen
               // the values are judged on).
               static bool judged = false;
               if (judged || !crawlvalues::JudgedHere())
                   return;
               judged = true;
               QPointer<QWidget> manager(m);
               std::cout << "[ step     ] Polygons > Show/Edit Details... (what the details keep)" << std::endl;
               crawlkeeps::Judge(QStringLiteral("mode %1 road Polygons > Show/Edit Details...").arg(mode_), [manager] {
                   auto* grid = manager ? manager->findChild<QTableWidget*>() : nullptr;
                   if (!grid || grid->rowCount() == 0)
                       return;
                   ClickCell(grid, grid->rowCount() - 1, 0);
                   AwaitSettled();
                   for (QAction* a : manager->findChildren<QAction*>())
                       if (a->text() == QLatin1String("Show/Edit Details..."))
                           a->trigger();
               }, {});
           });
}

// In an AM job, the station table's pop-up "Add New Station...": the
// creator made directional ("DA"), which brings the companions its Show/Hide
// boxes name, then its Augmented type, which adds the augmentation table.
void Roads::AMCreatorTypes()
{
    if (mode_ != ModeAM)
        return;
    Road(QStringLiteral("Station table > Add New Station..."),
         [this] {
             QAction* add = w_.menuItem(QStringLiteral("mnuPUGridAddNew"));
             ASSERT_NE(add, nullptr);
             add->trigger();
         },
         [this](QWidget* m) {
             if (!Is(m, "frmAMCreate"))
                 return false;
             QPointer<QWidget> creator(m);
             Road(QStringLiteral("Create an AM Station > DA"), [&] { Press(creator, QStringLiteral("DA")); });
             if (creator)
                 Road(QStringLiteral("Create an AM Station > DA > Augmented"),
                      [&] { Press(creator, QStringLiteral("Augmented")); });
             if (creator)
                 look_(creator, QStringLiteral("mode %1 road Station table > Add New Station...").arg(mode_), false);
             if (creator && creator->isVisible())
                 creator->close();
             return true;
         });
}

// The contour manager's "Affected" lists the short-spaced stations before
// any contour is computed; in FM a row's "Edit Station Record" opens the
// station's editor. Closing the list gives up the study.
void Roads::ShortLists()
{
    if (mode_ == ModeTV)
        return;
    const char* manager = mode_ == ModeAM ? "frmContourAM" : "frmContour";
    Road(QStringLiteral("Manage > Contours..."), [this] { MenuCommand(QStringLiteral("mnuToolsContourManager")); },
         [this, manager](QWidget* m) {
             if (!Is(m, manager))
                 return false;
             QPointer<QWidget> parent(m);
             Road(QStringLiteral("Contours > Affected"), [&] { Press(parent, QStringLiteral("Affected")); },
                  [this](QWidget* list) {
                      if (!Is(list, "frmShortList"))
                          return false;
                      QPointer<QWidget> shorts(list);
                      auto* grid = list->findChild<QTableWidget*>();
                      EXPECT_TRUE(grid && grid->rowCount() > 0) << "frmShortList: no station listed";
                      if (mode_ == ModeFM && grid && grid->rowCount() > 0) {
                          ClickCell(grid, grid->rowCount() - 1, 1);
                          AwaitSettled();
                          for (QAction* a : list->findChildren<QAction*>())
                              if (a->text() == QLatin1String("Edit Station Record"))
                                  Road(QStringLiteral("Contour Shorts List > Edit Station Record"),
                                       [a] { a->trigger(); });
                      }
                      if (shorts)
                          look_(shorts, QStringLiteral("mode %1 road Contours > Affected").arg(mode_), false);
                      return true;
                  });
             if (auto* core = qobject_cast<ContourManagerCore*>(parent.data()); core && core->isVisible())
                 core->cmdQuit_Click();
             return true;
         });
}

// The antenna pattern editor (as the contour editors' "Edit Antenna" opens
// it), its Open... given a pattern database of no record (none ships).
void Roads::PatternPicker()
{
    if (mode_ == ModeAM)
        return;
    Road(QStringLiteral("Contour editor > Edit Antenna"),
         [this] {
             contourmgr::EditAntPatternAs(mode_ == ModeTV ? QStringLiteral("frmTVEditContour")
                                                          : QStringLiteral("frmEditContour"));
         },
         [this](QWidget* m) {
             if (!Is(m, "frmEditAnt"))
                 return false;
             QPointer<QWidget> editor(m);
             auto* dialogs = dynamic_cast<ScriptedDialogService*>(&CurrentDialogService());
             EXPECT_NE(dialogs, nullptr);
             const QString patterns = files_.filePath(QStringLiteral("fcc.pat"));
             {
                 QFile f(patterns);
                 EXPECT_TRUE(f.open(QIODevice::WriteOnly));
             }
             Road(QStringLiteral("Antenna Pattern Editor > Open..."), [&] {
                 if (dialogs)
                     dialogs->Queue(patterns);
                 Press(editor, QStringLiteral("Open..."));
             });
             if (editor && editor->isVisible())
                 editor->close();
             return true;
         });
}

// One-Click Site Information reads the site the user clicks on the map;
// its Mark... places a marker there.
void Roads::MarkAClickedSite()
{
    Road(QStringLiteral("View > One-Click Site Information..."), [this] { MenuCommand(QStringLiteral("mnuMouseInfo")); },
         [this](QWidget* m) {
             if (!Is(m, "frmOneClickSiteInfo"))
                 return false;
             QPointer<QWidget> info(m);
             frmDispJobMap* map = frmDispJobMap::Instance();
             EXPECT_TRUE(map && map->Map1) << "no job map to click on";
             if (map && map->Map1) {
                 // North-west of the map's middle, off the job's site.
                 QWidget* picture = map->Map1;
                 const QPointF at(picture->width() * 0.37, picture->height() * 0.41);
                 QMouseEvent move(QEvent::MouseMove, at, picture->mapToGlobal(at), Qt::NoButton, Qt::NoButton,
                                  Qt::NoModifier);
                 QApplication::sendEvent(picture, &move);
                 for (QEvent::Type type : {QEvent::MouseButtonPress, QEvent::MouseButtonRelease}) {
                     QMouseEvent e(type, at, picture->mapToGlobal(at), Qt::LeftButton,
                                   type == QEvent::MouseButtonPress ? Qt::LeftButton : Qt::NoButton, Qt::NoModifier);
                     QApplication::sendEvent(picture, &e);
                 }
                 AwaitSettled();
             }
             if (info)
                 Road(QStringLiteral("One-Click Site Information > Mark..."),
                      [&] { Press(info, QStringLiteral("Mark...")); });
             if (info && info->isVisible())
                 info->close();
             return true;
         });
}

void Roads::DirectionalPattern()
{
    if (mode_ != ModeAM)
        return;
    // KFAB Omaha's night system (DAN), given two towers: 90 degrees apart
    // on a line at 37 degrees, the second fed at 0.8 and 95 degrees, and the
    // RMS and Q of its standard pattern (its row holds none).
    constexpr int kSystem = 13234871;
    const QString shipped = DbState().gAMDBPath;
    const QString copy = files_.filePath(QStringLiteral("Towers.db"));
    const QString mine = files_.filePath(QStringLiteral("Towers.amd"));
    ASSERT_TRUE(QFile::copy(DbState().gAMWorkDBPath, copy)) << DbState().gAMWorkDBPath.toStdString();
    {
        db::Database d(copy, db::OpenMode::ReadWrite);
        ASSERT_EQ(d.Execute(QStringLiteral("UPDATE am_ant_sys SET tower_count = 2, rms_theoretical = 1852.4, "
                                           "rms_standard = 1945.0, q_factor = 15.8, q_factor_custom_ind = 'N' "
                                           "WHERE ant_sys_id = ?1"), kSystem), 1);
        for (const auto& [num, field, phase, spacing, bearing] :
             {std::tuple{1, 1.0, 0.0, 0.0, 0.0}, std::tuple{2, 0.8, 95.0, 90.0, 37.0}})
            d.Execute(QStringLiteral("INSERT INTO am_towers (ant_sys_id, elec_hgt_deg, field_ratio, orientation_deg, "
                                     "phasing_deg, spacing_deg, top_loaded_switch, tower_num, tower_ref_switch) "
                                     "VALUES (?1, 90.0, ?2, ?3, ?4, ?5, '0', ?6, '0')"),
                      kSystem, field, bearing, phase, spacing, num);
    }
    FileExpander::Pack(copy, mine);
    auto* dialogs = dynamic_cast<ScriptedDialogService*>(&CurrentDialogService());
    ASSERT_NE(dialogs, nullptr);
    auto choose = [&](const QString& file) {
        dialogs->Queue(file);
        MenuCommand(QStringLiteral("mnuSearchDB"));
        QElapsedTimer t;
        t.start();
        while ((Globals().gBusy || DbState().gAMDBPath != file) && t.elapsed() < 30000)
            AwaitSettled();
        AwaitSettled();
    };
    ASSERT_NO_FATAL_FAILURE(choose(mine));
    ASSERT_EQ(DbState().gAMDBPath, mine);
    ASSERT_NO_FATAL_FAILURE(w_.RunItem(QStringLiteral("SrchBasic")));
    AwaitSettled();
    QPointer<QWidget> form(Shown(w_, "frmSrchBasicAM"));
    ASSERT_FALSE(form.isNull()) << "no frmSrchBasicAM";
    crawlkeeps::TypeInto(static_cast<frmSrchBasicAM*>(form.data())->CallSign, QStringLiteral("KFAB"));
    QAbstractButton* go = ButtonOf(form, QStringLiteral("Search"));
    ASSERT_NE(go, nullptr);
    Road(QStringLiteral("Basic Search > Search (KFAB, the user's database)"), [go] { go->click(); },
         [this](QWidget* m) {
             if (!Is(m, "frmDispAMData"))
                 return false;
             QPointer<QWidget> results(m);
             auto* grid = m->findChild<QTableWidget*>();
             int row = -1;
             for (int r = 0; grid && r < grid->rowCount() && row < 0; ++r)
                 if (const QTableWidgetItem* it = grid->item(r, grid->columnCount() - 1);
                     it && it->text().toInt() == kSystem)
                     row = r;
             EXPECT_GE(row, 0) << "frmDispAMData: no row of KFAB's directional system";
             {
                 // What the row's pattern is made of, said where it shows none.
                 const QString db = static_cast<frmDispAMData*>(m)->SearchDB;
                 std::string why;
                 double most = 0;
                 try {
                     AmAntSys_Type sys;
                     AmTowerArray towers;
                     AmAugArray augs;
                     AmPattern_Type pattern;
                     modAM::InitAMAnt(db.isEmpty() ? DbState().gAMWorkDBPath : db, kSystem, sys, towers, augs, pattern,
                                      modAM::State().gAMGWave);
                     const int kind = modAM::PatternKind(sys);
                     const auto& field = kind == 1 ? pattern.EO : kind == 2 ? pattern.EA : pattern.ET;
                     most = *std::max_element(field.begin(), field.end());
                     why = "kind " + std::to_string(kind) + ", towers " + std::to_string(towers.size());
                 } catch (const std::exception& e) {
                     why = e.what();
                 }
                 std::cout << "[ pattern  ] " << db.toStdString() << ": " << why << ", largest field " << most << "\n";
             }
             if (row >= 0) {
                 Road(QStringLiteral("AM search results > a directional station's row double-clicked"), [&] {
                     grid->scrollTo(grid->model()->index(row, 0));
                     const QPoint at = grid->visualRect(grid->model()->index(row, 0)).center();
                     const QPointF g = grid->viewport()->mapToGlobal(QPointF(at));
                     for (QEvent::Type type : {QEvent::MouseButtonPress, QEvent::MouseButtonRelease,
                                               QEvent::MouseButtonDblClick, QEvent::MouseButtonRelease}) {
                         QMouseEvent e(type, QPointF(at), g, Qt::LeftButton,
                                       type == QEvent::MouseButtonRelease ? Qt::NoButton : Qt::LeftButton,
                                       Qt::NoModifier);
                         QApplication::sendEvent(grid->viewport(), &e);
                     }
                 });
             }
             if (results)
                 look_(results, QStringLiteral("mode %1 road Basic Search > Search (KFAB)").arg(mode_), true);
             return true;
         });
    if (form)
        form->close();
    ASSERT_NO_FATAL_FAILURE(choose(shipped));
    EXPECT_EQ(DbState().gAMDBPath, shipped);
}

// The job's class set to a translator's (DX) in the Job Control panel's
// class list: its Contour AutoScan is the translator scan's. The class is
// put back after.
void Roads::TranslatorScan()
{
    if (mode_ != ModeFM)
        return;
    frmDispJobControl* panel = frmDispJobControl::Instance();
    ASSERT_NE(panel, nullptr);
    QComboBox* classes = panel->cboClass;
    const int kept = classes->currentIndex();
    auto choose = [classes](int i) {
        classes->setCurrentIndex(i);
        emit classes->activated(i);
        AwaitSettled();
    };
    const int dx = classes->findText(QStringLiteral("DX"));
    ASSERT_GE(dx, 0) << "the panel's class list holds no DX";
    choose(dx);
    Road(QStringLiteral("Job Control > Class DX, Tools > Contour AutoScan..."),
         [this] { MenuCommand(QStringLiteral("mnuAutoScanContour")); });
    choose(kept);
}

// Answered as the user answers it to go on: OK pressed (a failure where
// it cannot be).
void AnswerOK(QWidget* m)
{
    QAbstractButton* ok = ButtonOf(m, QStringLiteral("OK"));
    // OK may wait for what the window reads as it opens.
    QElapsedTimer t;
    t.start();
    while (!ok && t.elapsed() < 5000) {
        AwaitSettled();
        ok = ButtonOf(m, QStringLiteral("OK"));
    }
    if (ok) {
        ok->click();
    } else {
        QStringList texts;
        for (QLabel* l : m->findChildren<QLabel*>())
            texts << l->text();
        for (QLineEdit* e : m->findChildren<QLineEdit*>())
            texts << QStringLiteral("[") + e->text() + QStringLiteral("]");
        ADD_FAILURE() << m->metaObject()->className() << ": no OK to press; it shows: "
                      << texts.join(QStringLiteral(" | ")).toStdString();
        m->close();
    }
}

// The contour manager of the job's service, opened as the user opens it.
ContourManagerCore* OpenContourManager(frmMain& w, int mode)
{
    w.RunItem(QStringLiteral("Contours"));
    AwaitSettled();
    return qobject_cast<ContourManagerCore*>(Shown(w, mode == ModeTV ? "frmTVContour" : "frmContour"));
}

// The questions Proposed asks of the proposed facility, in the order they come.
const std::vector<const char*>& ProposedAsks(int mode)
{
    static const std::vector<const char*> fm{"frmHAAT", "frmContourJCDetails", "frmContourAsk"};
    static const std::vector<const char*> tv{"frmHAAT", "frmTVContourJCDetails", "frmTVContourAsk"};
    return mode == ModeTV ? tv : fm;
}

// One of the first `answered` questions of Proposed, or the site's radials
// asked on the way: answered with OK.
bool AnsweredOnTheWay(QWidget* m, int mode, int answered)
{
    const auto& asks = ProposedAsks(mode);
    bool answer = Is(m, "frmPickRadials");
    for (int i = 0; i < answered && i < static_cast<int>(asks.size()); ++i)
        answer = answer || Is(m, asks[static_cast<std::size_t>(i)]);
    if (!answer)
        return false;
    // The site's heights wait for the antenna's, where the job's station
    // gives none: the terrain's site elevation copied, 150 m above the
    // ground typed.
    if (auto* heights = qobject_cast<frmHAAT*>(m); heights && !heights->cmdOK->isEnabled() &&
                                                    heights->tbxAGL->text().trimmed().isEmpty()) {
        Press(heights, QStringLiteral("Copy"));
        crawlkeeps::TypeInto(heights->tbxAGL, QStringLiteral("150"));
    }
    AnswerOK(m);
    return true;
}

void Roads::Proposed(int answered)
{
    ContourManagerCore* manager = OpenContourManager(w_, mode_);
    ASSERT_NE(manager, nullptr) << "mode " << mode_ << ": no contour manager";
    const QString road = QStringLiteral("Contours > Proposed") +
                         (answered > 0 ? QStringLiteral(" > OK x%1").arg(answered) : QString());
    Road(road, [manager] { manager->cmdAddCenter->click(); },
         [this, answered](QWidget* m) { return AnsweredOnTheWay(m, mode_, answered); });
}

// The windows over the job's own terrain: the site's heights, the proposed
// facility and its contour levels, the proposed contour's radial profile,
// the profiler's terrain profile.
void Roads::TerrainRoads()
{
    if (mode_ != ModeAM) {
        for (int answered = 0; answered < 3; ++answered)
            ASSERT_NO_FATAL_FAILURE(Proposed(answered));
    }
    if (mode_ == ModeFM) {
        // The proposed contour made (every question answered with OK), its
        // row chosen, "Show/Edit Details...", the editor's Profile.
        ContourManagerCore* manager = OpenContourManager(w_, mode_);
        ASSERT_NE(manager, nullptr) << "no FM contour manager";
        Road(QStringLiteral("Contours > Proposed > OK x3 > Show/Edit Details..."),
             [manager] {
                 manager->cmdAddCenter->click();
                 AwaitSettled();
                 QTableWidget* grid = manager->MSFlexGrid1;
                 int row = -1;
                 for (int r = 0; r < grid->rowCount(); ++r)
                     for (int c = 0; c < grid->columnCount(); ++c)
                         if (grid->item(r, c) && grid->item(r, c)->text().contains(QLatin1String("Proposed")))
                             row = r;
                 ASSERT_GE(row, 0) << "no proposed contour in the FM contour manager";
                 ClickCell(grid, row, 0);
                 AwaitSettled();
                 manager->mnuContourEdit_Click();
             },
             [this](QWidget* m) {
                 if (AnsweredOnTheWay(m, mode_, 3))
                     return true;
                 if (!Is(m, "frmEditContour"))
                     return false;
                 QPointer<QWidget> editor(m);
                 // Its "HAT Radials" page brought to the front, as the user finds the button.
                 for (QTabWidget* tabs : m->findChildren<QTabWidget*>())
                     for (int i = 0; i < tabs->count(); ++i)
                         if (tabs->tabText(i) == QLatin1String("HAT Radials"))
                             tabs->setCurrentIndex(i);
                 AwaitSettled();
                 Road(QStringLiteral("Contour editor > HAT Radials > Profile"),
                      [&] { Press(editor, QStringLiteral("Profile")); });
                 if (editor)
                     editor->close();
                 return true;
             });
    }
    if (ContourManagerCore* manager = mode_ == ModeTV   ? static_cast<ContourManagerCore*>(frmTVContour::Instance())
                                      : mode_ == ModeFM ? static_cast<ContourManagerCore*>(frmContour::Instance())
                                                        : nullptr;
        manager && manager->isVisible())
        manager->cmdQuit_Click();
    // The Lat/Lon Profiler from the job's site to a point 11 km north-east
    // of it (on the crawl's own terrain in FM and AM), Calculate, Draw Profile.
    Road(QStringLiteral("Lat/Lon Profiler"), [this] { Command(QStringLiteral("mnuToolsCalculator")); },
         [this](QWidget* m) {
             if (!Is(m, "frmRngBear"))
                 return false;
             QPointer<frmRngBear> calc(static_cast<frmRngBear*>(m));
             // The job's own site, as its information holds it: the map's
             // centre is where the walk's keys and wheel over the map last
             // took it, which may lie off the crawl's terrain.
             double lat = MapState().Centre().Lat(), lon = MapState().Centre().Lon();
             {
                 db::Database job(Globals().gJobDBPath, db::OpenMode::ReadOnly);
                 const mapjob::JobInformation info = mapjob::ReadInformation(job, mode_);
                 lat = info.TLat;
                 lon = info.TLon;
             }
             calc->QVXLatLonA->setLatDDeg(lat);
             calc->QVXLatLonA->setLonDDeg(lon);
             calc->QVXLatLonB->setLatDDeg(lat + 0.071);
             calc->QVXLatLonB->setLonDDeg(lon + 0.093);
             Press(calc, QStringLiteral("Calculate"));
             AwaitSettled();
             Road(QStringLiteral("Lat/Lon Profiler > Draw Profile"),
                  [&] { Press(calc, QStringLiteral("Draw Profile")); });
             if (calc)
                 calc->close();
             return true;
         });
}

// Options > Cities... > "Create New City File...": the user's own city
// database, built from the places of the map's view.
void Roads::CityFileBuilder()
{
    Road(QStringLiteral("Cities..."), [this] { Command(QStringLiteral("mnuOptCities")); }, [this](QWidget* m) {
        if (!Is(m, "frmSelectCity"))
            return false;
        QPointer<QWidget> cities(m);
        Road(QStringLiteral("Cities... > Create New City File..."),
             [&] { Press(cities, QStringLiteral("Create New City File...")); });
        if (cities)
            cities->close();
        return true;
    });
}

void Roads::StationTableContours()
{
    if (mode_ != ModeFM)
        return;
    FrmDispGridOnly* table = nullptr;
    for (FrmDispGridOnly* g : w_.findChildren<FrmDispGridOnly*>())
        if (g->isStationTable() && g->isVisible())
            table = g;
    ASSERT_NE(table, nullptr) << "no station table in the FM job";
    frmDispJobControl* panel = frmDispJobControl::Instance();
    ASSERT_NE(panel, nullptr);
    const int idColumn = table->Adodc1->column(QStringLiteral("application_id"));
    ASSERT_GE(idColumn, 0) << "the station table has no application_id column";
    // The job's stations of an undecided rule and its AM stations, by key.
    std::set<qint64> undecided, am;
    {
        db::Database job(Globals().gJobDBPath, db::OpenMode::ReadOnly);
        db::Statement keys = job.Prepare(QStringLiteral("SELECT application_id FROM fm_data"));
        while (keys.Step())
            if (const qint64 key = keys.GetInt64(0);
                Status_Rule(ReadStationRecord(job, static_cast<std::int32_t>(key)), false) == 0)
                undecided.insert(key);
        db::Statement amKeys = job.Prepare(QStringLiteral("SELECT application_id FROM am_data"));
        while (amKeys.Step())
            am.insert(amKeys.GetInt64(0));
    }
    const auto rowOf = [&](const std::set<qint64>& keys) {
        for (int r = 0; r < table->Adodc1->rowCount(); ++r)
            if (keys.count(table->Adodc1->value(r, idColumn).toLongLong()))
                return r;
        return -1;
    };
    const auto settleUntil = [](const std::function<bool()>& done) {
        QElapsedTimer waited;
        waited.start();
        while (!done() && waited.elapsed() < 10000)
            AwaitSettled();
    };
    // The user's pick of a row, as a click on it.
    const auto pick = [&](int row) {
        table->setCurrentRow(row);
        table->DataGrid1_SelChange();
        AwaitSettled();
    };
    const int range = panel->sliderClearance->value(), most = panel->sliderClearance->maximum();
    panel->ApplyRangeEntry(QStringLiteral("750"));
    settleUntil([&] { return rowOf(undecided) >= 0; });
    const int undecidedRow = rowOf(undecided);
    EXPECT_GE(undecidedRow, 0) << "at a range of 750 km the station table shows none of the job's "
                               << undecided.size() << " stations of an undecided rule";
    if (undecidedRow >= 0) {
        pick(undecidedRow);
        // The contours asked for first are taken as offered; the rule and
        // pattern are the question looked at (its Cancel ends the request:
        // the station lies off the crawl's terrain).
        Road(QStringLiteral("Job Control > Set Range to: 750 > a station of an undecided rule > Add to Contour List"),
             [this] { w_.RunItem(QStringLiteral("AddToContourList")); },
             [this](QWidget* m) { return Is(m, "frmContourAsk") && AnsweredOnTheWay(m, mode_, 3); });
    }
    QAction* showAM = w_.menuItem(QStringLiteral("mnuAM"));
    ASSERT_NE(showAM, nullptr);
    // The item toggles: pressed again after when the AM stations were hidden.
    const bool amShown = rowOf(am) >= 0;
    if (!amShown) {
        showAM->trigger();
        settleUntil([&] { return rowOf(am) >= 0; });
    }
    // A station whose AM database rows give a non-directional system: the
    // shipped database holds no towers of the directional ones, whose
    // contour the program refuses, saying why.
    std::set<qint64> ndSystems;
    std::set<QString> ndCalls;
    {
        db::Database amDb(DbState().gAMWorkDBPath, db::OpenMode::ReadOnly);
        db::Statement st = amDb.Prepare(QStringLiteral(
            "SELECT a.ant_sys_id, TRIM(f.fac_callsign) FROM am_ant_sys a JOIN application p ON p.application_id = "
            "a.application_id JOIN facility f ON f.facility_id = p.facility_id WHERE a.ant_dir_ind = 'N'"));
        while (st.Step()) {
            ndSystems.insert(st.GetInt64(0));
            ndCalls.insert(st.GetText(1));
        }
    }
    int amRow = -1;
    const int callColumn = table->Adodc1->column(QStringLiteral("Callsign"));
    for (int r = 0; r < table->Adodc1->rowCount() && amRow < 0; ++r)
        if (am.count(table->Adodc1->value(r, idColumn).toLongLong()) &&
            ndCalls.count(table->Adodc1->value(r, callColumn).toString().trimmed()))
            amRow = r;
    EXPECT_GE(amRow, 0) << "with AM stations shown the station table holds none of the job's " << am.size()
                        << " AM stations with a non-directional system in the AM database";
    if (amRow >= 0) {
        pick(amRow);
        Road(QStringLiteral("View > Show AM Stations > an AM station > Add to Contour List"),
             [this] { w_.RunItem(QStringLiteral("AddToContourList")); },
             [this, &ndSystems](QWidget* m) {
                 if (!Is(m, "frmDispAMData"))
                     return false;
                 QPointer<frmDispAMData> results(static_cast<frmDispAMData*>(m));
                 QTableWidget* grid = results->DataGrid1;
                 EXPECT_GT(grid->rowCount(), 0) << "the AM search results list no facility";
                 // Its non-directional system's row (the key is the last column).
                 int row = -1;
                 for (int r = 0; r < grid->rowCount() && row < 0; ++r)
                     if (const QTableWidgetItem* it = grid->item(r, grid->columnCount() - 1);
                         it && ndSystems.count(it->text().toLongLong()))
                         row = r;
                 EXPECT_GE(row, 0) << "the AM search results list no non-directional system";
                 if (row >= 0) {
                     grid->setCurrentCell(row, 0);
                     AwaitSettled();
                     // The pop-up's one item picked, as the user picks it.
                     Road(QStringLiteral("AM search results > Add to Contour List"),
                          [&] {
                              // Gone by the time the road is walked again for its window's OK: nothing to pick.
                              if (results)
                                  results->DataGrid1_MouseDown(Qt::RightButton, [] { return true; });
                          });
                 }
                 if (results && results->isVisible())
                     look_(results, QStringLiteral("mode %1 road View > Show AM Stations").arg(mode_), true);
                 return true;
             });
    }
    if (!amShown)
        showAM->trigger();
    panel->sliderClearance->setMaximum(most);
    panel->SetRange(range);
    settleUntil([&] { return (rowOf(am) >= 0) == amShown && rowOf(undecided) < 0; });
}

const std::vector<std::pair<const char*, void (Roads::*)()>>& Roads::Groups()
{
    static const std::vector<std::pair<const char*, void (Roads::*)()>> groups{
        {"SearchResults", &Roads::SearchResults},
        {"DatabaseEditor", &Roads::DatabaseEditor},
        {"PanelRoads", &Roads::PanelRoads},
        {"ButtonsInWindows", &Roads::ButtonsInWindows},
        {"AMCreatorTypes", &Roads::AMCreatorTypes},
        {"ShortLists", &Roads::ShortLists},
        {"PatternPicker", &Roads::PatternPicker},
        {"MarkAClickedSite", &Roads::MarkAClickedSite},
        {"DirectionalPattern", &Roads::DirectionalPattern},
        {"TranslatorScan", &Roads::TranslatorScan},
        {"TerrainRoads", &Roads::TerrainRoads},
        {"CityFileBuilder", &Roads::CityFileBuilder},
        {"StationTableContours", &Roads::StationTableContours},
    };
    return groups;
}

void Roads::WalkAll(const QStringList& only)
{
    for (const auto& [name, walk] : Groups())
        if (only.isEmpty() || only.contains(QLatin1String(name))) {
            ASSERT_NO_FATAL_FAILURE((this->*walk)());
        }
}

}  // namespace

bool NamesAnotherWindowClass(const QString& klass, const QString& name)
{
    static const std::set<QString> qualified = [] {
        std::set<QString> q;
        WindowClassesOfTree(&q);
        return q;
    }();
    // Only a namespaced class that bears the bare name of a class outside
    // any namespace: other windows are met under their object names too
    // (the TV population study is "frmLRPopStudy").
    return klass.endsWith(QStringLiteral("::") + name) && qualified.count(name) != 0;
}

void WalkRoads(frmMain& w, int mode, const Look& look, const OkWatch& okWatch, const QStringList& groups)
{
    Roads(w, mode, look, okWatch).WalkAll(groups);
}

QStringList RoadGroups()
{
    QStringList names;
    for (const auto& [name, walk] : Roads::Groups())
        names << QLatin1String(name);
    return names;
}

namespace {

// The skipped windows seen as they are shown, by class: those whose reason
// says no road of the crawl's job opens them must never be; the passing
// ones (a message, the processing window) must be gone again by the end of
// the step that showed them.
class SkipWatch : public QObject {
public:
    std::map<QString, int> shown;
    std::vector<std::pair<QString, QPointer<QWidget>>> passing;

protected:
    bool eventFilter(QObject* o, QEvent* e) override
    {
        if (e->type() != QEvent::Show || !o->isWidgetType() || !static_cast<QWidget*>(o)->isWindow())
            return false;
        const QString klass = QString::fromLatin1(o->metaObject()->className());
        if (!SkipTable().count(klass))
            return false;
        ++shown[klass];
        if (klass == QLatin1String("frmMessage") || klass == QLatin1String("frmProcessing"))
            passing.emplace_back(klass, static_cast<QWidget*>(o));
        return false;
    }
};

SkipWatch& Watch()
{
    static SkipWatch* watch = new SkipWatch;
    return *watch;
}

}  // namespace

void WatchSkipped()
{
    static bool on = false;
    if (!on) {
        on = true;
        qApp->installEventFilter(&Watch());
    }
}

void ExpectPassingWindowsGone(const QString& where)
{
    for (const auto& [klass, w] : Watch().passing)
        EXPECT_TRUE(!w || !w->isVisible())
            << where.toStdString() << ": " << klass.toStdString()
            << " still shown once the step is done: it waits for the user, so it is no passing window ("
            << SkipTable().at(klass).toStdString() << " does not hold)";
    Watch().passing.clear();
}

// The files under app/ and components/ whose code (comments and strings
// aside) names `word`, their paths from the tree's top.
QStringList FilesNaming(const QString& word)
{
    QStringList out;
    const QRegularExpression whole(QStringLiteral("\\b") + QRegularExpression::escape(word) + QStringLiteral("\\b"));
    for (const char* top : {"app", "components"}) {
        QDirIterator it(QStringLiteral(ORBALYX_SOURCE_DIR "/") + QLatin1String(top), {"*.h", "*.cpp"}, QDir::Files,
                        QDirIterator::Subdirectories);
        while (it.hasNext()) {
            const QString path = it.next();
            QFile f(path);
            if (f.open(QIODevice::ReadOnly) && CodeOnly(QString::fromUtf8(f.readAll())).contains(whole))
                out << path.mid(QStringLiteral(ORBALYX_SOURCE_DIR "/").size());
        }
    }
    out.sort();
    return out;
}

void ExpectTreeHoldsSkipReasons()
{
    // The message window has no road: the program names it only in its own files.
    EXPECT_EQ(FilesNaming(QStringLiteral("frmMessage")).join(QStringLiteral(", ")).toStdString(),
              "app/core/windows/frmMessage.cpp, app/core/windows/frmMessage.h")
        << "frmMessage is used by the program now: its skip reason does not hold (make it a road)";
}

void ExpectSkipsHold(int mode, const QString& pass, bool atWalksEnd)
{
    ExpectPassingWindowsGone(QStringLiteral("mode %1 %2 at the end").arg(mode).arg(pass));
    // Windows no road of the crawl's job opens: had one come, its road is
    // there to be walked.
    for (const char* klass : {"frmKeyCoverage", "frmError"})
        EXPECT_EQ(Watch().shown[QLatin1String(klass)], 0)
            << "mode " << mode << " " << pass.toStdString() << ": " << klass
            << " opened in the crawl's job, so its skip reason does not hold (make it a road): "
            << SkipTable().at(QLatin1String(klass)).toStdString();
    // The coverage key comes with a coverage, best-server or interference
    // study drawn: none was made in the crawl's job.
    const CoverageState& cov = Overlays().coverage;
    EXPECT_TRUE(!atWalksEnd || (cov.gCovStations.empty() && cov.gBstStations.empty() && cov.gIntStations.empty()))
        << "mode " << mode << " " << pass.toStdString()
        << ": a coverage study was made in the crawl's job, so frmKeyCoverage can come: make it a road";
    std::cout << "[ skip held ] mode " << mode << " " << pass.toStdString() << ": frmMessage shown "
              << Watch().shown[QStringLiteral("frmMessage")] << " times, frmProcessing "
              << Watch().shown[QStringLiteral("frmProcessing")]
              << " times, each gone by the end of its step; frmKeyCoverage, frmError never shown; no coverage "
                 "study made"
              << "\n";
}

void ExpectReached(int mode, const std::set<QString>& reached, const QString& pass)
{
    std::set<QString> tabled;
    QStringList met;
    // A class of a name unique in the tree is met under its qualified class
    // name or its bare object name; one of a shared name only qualified.
    const std::vector<QString> classes = WindowClassesOfTree();
    const auto shared = [&](const QString& name) {
        return std::any_of(classes.begin(), classes.end(),
                           [&](const QString& c) { return c.endsWith(QStringLiteral("::") + name); });
    };
    auto wasReached = [&](const QString& name) {
        if (reached.count(name))
            return true;
        return !name.contains(QLatin1String("::")) && !shared(name) &&
               std::any_of(reached.begin(), reached.end(),
                           [&](const QString& r) { return r.endsWith(QStringLiteral("::") + name); });
    };
    for (const MustReach& m : MustReachTable()) {
        tabled.insert(QLatin1String(m.window));
        if (!(m.services & (1u << mode)))
            continue;
        const QString name = QLatin1String(m.window);
        if (wasReached(name))
            met << name;
        else
            ADD_FAILURE() << "mode " << mode << " " << pass.toStdString() << ": " << m.window << " not reached";
    }
    std::cout << "[ reached  ] mode " << mode << " " << pass.toStdString() << ": " << met.join(", ").toStdString()
              << "\n";
    QStringList beyond;
    for (const QString& r : reached)
        if (!met.contains(r) && (r.contains(QLatin1String("frm")) || r.contains(QLatin1String("Frm"))))
            beyond << r;
    std::cout << "[ met also ] mode " << mode << " " << pass.toStdString() << ": " << beyond.join(", ").toStdString()
              << "\n";
    for (const QString& klass : classes)
        EXPECT_TRUE(tabled.count(klass) || SkipTable().count(klass))
            << klass.toStdString() << ": a window class in neither the must-reach nor the skip table";
    std::cout << "[ skipped  ] windows:";
    for (const auto& [klass, why] : SkipTable())
        std::cout << " " << klass.toStdString() << " (" << why.toStdString() << ");";
    std::cout << "\n";
}

}  // namespace crawlreach
