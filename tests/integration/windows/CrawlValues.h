#pragma once
// The bad numbers a user types: each number box of a window that has an
// action of its own (OK, Apply, Calculate, Circle, Run, Next) is given a
// short table of texts that are no number or lie past any range, each
// followed by that action. The window either refuses the text with a message
// naming the box, or takes exactly what was typed where the box's validator
// holds it valid; a text clamped, rounded or dropped without a word fails,
// naming window, box and text, unless the table of known faults gives it.

#include <QString>
#include <QStringList>

#include <functional>
#include <set>
#include <string>
#include <vector>

class QLineEdit;
class QWidget;

namespace crawlvalues {

// True where this run judges the values: one screen per service is enough,
// the frames are judged at every screen.
bool JudgedHere();

// Each of `boxes` (the number boxes the crawl already typed into) of `window`
// given the table; `asked` is every message the program has shown so far.
// False once the window has gone (an action took a text and closed it).
// Where an action took a text and closed the window, the judge stops there
// and TakeLeftOpenEnded() says so: the road that opened the window opens it
// again, and the judge, handed it again, gives the box back what it held
// and goes on with the next text; once every box is judged, what it gave
// back is stored by the window's own OK.
bool JudgeBadNumbers(QWidget* window, const QString& where, const QList<QLineEdit*>& boxes,
                     const QStringList& asked);

// The editable line edits of `window` the table is not typed into (they
// hold a text that is no number and their window declares no number box)
// and that `left` does not leave aside: each is named in the judge's list
// of boxes not judged, or a text box of the judge's, or fails naming window
// and box. Once per window class.
void SayBoxesNotTyped(QWidget* window, const QString& where, const QList<QLineEdit*>& typed,
                      const std::function<bool(const QLineEdit*)>& left);

// Each place control `window` shows names the datum its window told it, on a row of its own the
// user sees whole: "(NAD 83)" or "(NAD 27)". A fault per control that names none or shows it cut.
QStringList PlaceDatumFaults(QWidget* window, const QString& where);

// True once, after a judge stopped at a window an action closed: the road
// that opened it is to open it again.
bool TakeLeftOpenEnded();

// True for a window whose class the judge stopped at and goes on with: the
// walk's other looks at it were taken the first time it came.
bool Resuming(const QWidget* window);

// Forgets the window classes judged so far in this process: the judge's own
// tests make windows of the names of real ones, which a walk run before them
// in the same process has already judged once and would pass over.
void ForgetJudgedWindows();

// What the error log took while the table was typed (each already judged
// with its box), handed over once so the walk's own check of the log
// leaves it aside.
std::vector<std::string> TakeTrappedWhileJudging();

// True for a message the program showed with a trapped error a bad number
// led to (judged with its box).
bool ToldOfATrappedError(const QString& message);

// The known faults met in this run and those of the table not met, said at
// the end of a service's crawl.
void SayKnownFaults();

}  // namespace crawlvalues
