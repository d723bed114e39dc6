#pragma once
// Whether a window keeps what the user asked it to keep: one new value typed
// into one box; after OK the window opened again holds what it held at OK,
// after Cancel, Esc or its title bar what it held before.

#include <QByteArray>
#include <QString>
#include <QStringList>

#include <functional>
#include <map>
#include <set>

class QAbstractButton;
class QLineEdit;
class QWidget;

namespace crawlkeeps {

// `text` in place of what the box holds, typed key by key as the user types
// it over the box's selected text, the box entered and left as by the mouse
// and Tab; then what that started settled (CrawlSettle.h).
void TypeInto(QLineEdit* box, const QString& text);

// True for the commands whose window the crawl opens again by the same
// command to see what it kept (the settings windows).
bool Judged(const QString& command);

// The window `open` brings up (the command run again), once for each way of
// closing it; `asked` is the list of messages the program has shown so far.
// A failure names the window, the way it was closed and each box that did
// not hold what it should.
void Judge(const QString& where, const std::function<void()>& open, const QStringList& asked);

// A marker typed into the window `openAdd` brings up and stored by its OK
// is shown by the marker editor `openEditor` brings up; changed there and
// stored by its Update, it is shown so when the editor comes again.
void JudgeMarkers(const QString& where, const std::function<void()>& openAdd, const std::function<void()>& openEditor);

// A label typed into the label tool `open` brings up and stored by its Save
// is shown when the tool comes again. The tool has no Cancel: a new label
// typed and given up by Esc, the title bar or Quit is not, and the tool
// counts the labels it counted after Save.
void JudgeLabels(const QString& where, const std::function<void()>& open);

// A shape file added in the shape files' manager `open` brings up and
// stored by its OK is listed when the manager comes again; removed there and
// given up by Cancel, Esc or the title bar it is listed still; removed and
// stored by OK it is gone, and the manager lists what it listed before.
void JudgeShapeFiles(const QString& where, const std::function<void()>& open);

// A place of the job's places file chosen in the city boundaries' window
// `open` brings up and stored by its OK is shown chosen when the window comes
// again; taken out there and given up by Cancel, Esc or the title bar it is
// chosen still; taken out by Apply, then Cancel, it is chosen no more. A job
// without a places file is given one for the judgement and loses it after.
void JudgeCityBoundaries(const QString& where, const std::function<void()>& open);

// A field of the local database edited in the master database editor
// `open` brings up and stored by its Update is shown when the editor comes
// again; an edit given up by Cancel, Esc or Exit while it is pending is not.
// The local database is left as it was found.
void JudgeDatabaseEditor(const QString& where, const std::function<void()>& open);

// The choices of Select Cities `open` brings up (the source of the cities
// and their two counts) stored by its OK are what it stored and shows when it
// comes again; other choices given up by Esc or the title bar (it has no
// Cancel) are neither. The choices it held are put back by a last OK.
void JudgeSelectCities(const QString& where, const std::function<void()>& open);

// Why the crawl does not open again, to compare what it stored, the window
// of `title` whose OK, Apply or Update stores a setting or a record; empty
// for a window not so named.
QString NotReopened(const QString& title);

// Each of the windows so named, with its reason.
const std::map<QString, QString>& NotReopenedWindows();

// What the user's stored settings and the open job hold on disk, file by
// file: the settings files, the user's own files beside them (the places of
// the windows aside: every closing stores those; and the terrain) and the
// job's database and work files.
using Stores = std::map<QString, QByteArray>;
Stores StoresNow();

// What changed since `before`: each setting as "<file> [section] key", each
// other file by its name.
QStringList StoredSince(const Stores& before);

// True for the commands whose window the crawl opens again to compare what
// it stored: those Judged() takes, and those with a judge of their own (the
// markers, the labels, the shape files, the city boundaries, Select Cities,
// the contour editor).
bool Reopened(const QString& command);

// `action` of `window` (its OK, Apply, Update or an editor's Save) pressed
// as the user presses it, what is stored watched around it, and the window
// given up to 3 s to go (Apply, Update and Save leave it open).
// An action that stores a setting or a record (a file of those StoresNow
// reads changed, or the open job marked changed) makes a storing window: one
// the crawl opens again (`reopened`) is said so; one `named` names by its
// title has its reason said ("[ not kept ]"); any other is a fault naming
// the window, the action and what it stored. An action that stores nothing
// is neither.
QStringList PressWatchingStores(const QString& where, QWidget* window, QAbstractButton* action, bool reopened,
                                const std::map<QString, QString>& named = NotReopenedWindows());

// `open` taken as the user's step that brings a window (a button of another
// window pressed), and the OK of each window of the `classes` it brings,
// shown modally from within its own loop or shown once the step is done,
// pressed under PressWatchingStores: such a window is not opened again to
// compare what it stored, so one whose OK stores is a fault unless `named`
// gives its reason. One with no OK to press (none, or one not enabled as it
// comes) is said and closed by its Cancel. A window of another class is left
// to the step (which may answer it to go on), and given up by its Cancel
// when the step leaves it open. The faults, and in `pressed` the window
// classes whose OK was pressed.
QStringList PressOkOfWhatOpens(const QString& where, const std::function<void()>& open,
                               const std::set<QString>& classes,
                               const std::map<QString, QString>& named = NotReopenedWindows(),
                               std::set<QString>* pressed = nullptr);

}  // namespace crawlkeeps
