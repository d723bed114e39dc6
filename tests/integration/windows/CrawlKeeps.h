#pragma once
// Whether a window keeps what the user asked it to keep: one new value typed
// into one box; after OK the window opened again holds what it held at OK,
// after Cancel, Esc or its title bar what it held before.

#include <QString>
#include <QStringList>

#include <functional>

namespace crawlkeeps {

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
// is shown when the tool comes again.
void JudgeLabels(const QString& where, const std::function<void()>& open);

}  // namespace crawlkeeps
