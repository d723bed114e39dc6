#pragma once
// Every box of the program that holds a number, watched for a decimal comma
// ("6,5" typed on a French or German desktop). A window that reads its boxes
// only when OK is pressed, or as each key is typed, would take the digits
// before the comma as the number, or compute its other boxes from them. So
// when the user leaves a box that held a number (or nothing) on entry and now
// holds a number with a decimal comma, and the window has not refused it
// itself, the user is told once (DecimalCommaMessage) and the window is given
// back the number the box held on entry, so that nothing is computed from the
// digits before the comma. A declared box (numberbox::Declare), which its
// window reads whole at its action, then shows again what was typed: the
// refused text stays in sight, and the action refuses it by the box.

class QLineEdit;
class QString;

namespace decimalcomma {

// Installs the watch over the whole application (once; later calls do
// nothing).
void InstallGuard();

// What the watch does when `box`, entered holding `entered`, is left: true
// when it refused the box's text (told the user and put `entered` back).
// `refusalsOnEntry` is DecimalCommaRefusals() as the box was entered.
bool CheckLeftBox(QLineEdit* box, const QString& entered, long refusalsOnEntry);

}  // namespace decimalcomma
