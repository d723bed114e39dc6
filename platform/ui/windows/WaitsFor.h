#pragma once
// A window's main (default) button greyed says what it waits for: on its tip
// and on a line of the window beside it, where a keyboard user, whom Tab
// takes past a greyed button, reads it too. Both go once the button is on.

#include <QString>

#include <functional>

class QLabel;
class QPushButton;

namespace waitsfor {

// Ties the button to its line: each time the button is greyed or put back on
// (and now), while it is the window's default and greyed, its tip and the
// line give what `why` says; else the line is hidden and the tip cleared.
void Say(QPushButton* button, QLabel* line, std::function<QString()> why);

// The same, now: for a window that makes a button its default after greying
// it, or whose reason changes while the button stays greyed.
void Update(QPushButton* button);

}  // namespace waitsfor
