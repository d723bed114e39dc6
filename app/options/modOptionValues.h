#pragma once
// Reading option values from their stored texts, shared by the option
// dialogs: the leading decimal number of a text rounded half to even, and
// which values were read at all, so a dialog writes back only what it read
// or the user changed and never turns an unreadable value into 0 or 1.

#include <QString>

#include <optional>

namespace optionvalues {

// The longest leading decimal number of the text ("5 metres" gives 5, "2.5"
// 2.5); nothing when the text does not begin with a number.
std::optional<double> LeadingNumber(const QString& text);
// The same rounded to a whole number, halves to the even neighbour
// ("2.5" 2, "3.5" 4).
std::optional<long> LeadingWhole(const QString& text);

}  // namespace optionvalues

class QWidget;

namespace optionvalues {

// Where an option dialog opens and what it leaves behind: its stored left and
// top, and its entry in the list of open windows.
void EnterWindow(QWidget* dialog, const char* formName);
void LeaveWindow(const QWidget* dialog, const char* formName);

}  // namespace optionvalues
