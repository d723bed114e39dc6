#pragma once
// What the window crawl must reach, and the roads to the windows no command
// of the main window opens by itself: the search results and the station
// database editor in the work area, the Job Control panel's lists and
// buttons, the buttons and pop-ups inside windows the commands open. Every
// window a road brings is handed to the crawl's own look at one window.

#include <QString>
#include <QStringList>

#include <functional>
#include <set>

class frmMain;
class QWidget;

namespace crawlreach {

// The crawl's look at one window that opened (judged, its buttons pressed,
// closed), told the road that led there; `byTitleBar` has it closed by its
// title bar whatever the pass (a child of the work area, which neither Esc
// nor the window manager closes, is closed by its own).
using Look = std::function<void(QWidget* window, const QString& road, bool byTitleBar)>;

// True when `name` (a window's object name) is the bare name of the
// namespaced `klass` and also a window class outside any namespace
// (amstation::frmAMAnt is named "frmAMAnt", the class of the AM results'
// pattern window): such a window does not count under that name.
bool NamesAnotherWindowClass(const QString& klass, const QString& name);

// The classes of the windows the look met on a road that came with an OK
// not yet pressed under the watch of what it stores (`wanted`, none for a
// road without): such a road is walked once more and the OK of each of
// those windows it brings pressed so (crawlkeeps::PressOkOfWhatOpens), the
// classes pressed told back (`pressed`). Empty: no road is walked again.
struct OkWatch {
    std::function<std::set<QString>(const QString& road)> wanted;
    std::function<void(const QString& road, const std::set<QString>& pressed)> pressed;
};

// Each road of the service (0 FM, 1 AM, 2 TV) walked once, the job open:
// those of the groups `groups` names (RoadGroups), or every one.
void WalkRoads(frmMain& w, int mode, const Look& look, const OkWatch& okWatch = {}, const QStringList& groups = {});
// The names of the groups of roads, in the order they are walked.
QStringList RoadGroups();

// Fails for every window the service must reach that `reached` (class and
// object names the look met) lacks, and for every window class of the
// source tree that neither the must-reach table nor the skip table names.
void ExpectReached(int mode, const std::set<QString>& reached, const QString& pass);

// The skip table's reasons checked as the crawl goes: from WatchSkipped()
// on, each skipped window shown is seen. ExpectPassingWindowsGone fails for
// a passing window (a message, the processing window) still shown once a
// step is done; ExpectSkipsHold, at the end of a service's walk, for a
// window said to have no road in the crawl's job that was shown all the
// same (its reason is untrue: it becomes a road); `atWalksEnd`: the walk's
// last commands (those that close and replace the job) were walked, and the
// job's coverage they leave is judged too.
void WatchSkipped();
void ExpectPassingWindowsGone(const QString& where);
void ExpectSkipsHold(int mode, const QString& pass, bool atWalksEnd);
// The skip reasons the source tree itself holds (a window no part of the
// program names has no road).
void ExpectTreeHoldsSkipReasons();

}  // namespace crawlreach
