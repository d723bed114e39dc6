#pragma once
// Reading option values from their stored texts, shared by the option
// dialogs: the number a whole text is, rounded half to even, and
// which values were read at all, so a dialog writes back only what it read
// or the user changed and never turns an unreadable value into 0 or 1.

#include <QString>

#include <optional>

namespace optionvalues {

// The text read whole as one number (textnumber::Read: a "+" and blanks round
// it taken; "5 metres", "5abc" and "2OOO" are none); nothing when it is not one.
std::optional<double> OptionNumber(const QString& text);
// The same rounded to a whole number, halves to the even neighbour
// ("2.5" 2, "3.5" 4).
std::optional<long> OptionWhole(const QString& text);

}  // namespace optionvalues

class QWidget;

namespace optionvalues {

// Where an option dialog opens and what it leaves behind: its stored left and
// top, and its entry in the list of open windows.
void EnterWindow(QWidget* dialog, const char* formName);
void LeaveWindow(const QWidget* dialog, const char* formName);

}  // namespace optionvalues
