#pragma once
// The one refusal of a number typed into a box, made when the window's
// action (OK, Calculate, Circle, Next) reads the box. A box read with a
// "leading number" reader or clamped into its range takes "-5", "" or "nan"
// as some other number without a word; read through here, a text is either
// the number typed, lying in the box's range, or it is refused with a
// message that names the box and what was typed, the box is given the focus
// with its text selected, and the window does nothing with it.

#include "app/core/ValueRange.h"

#include <QString>

#include <initializer_list>
#include <optional>

class QLineEdit;

namespace numberbox {

// The numbers a box takes (a fraction in a box of whole numbers is refused,
// not rounded): the engines' own type, so that a box feeding an engine's
// input is declared with the range the engine declares for it.
using Range = valuerange::Range;

// What the user is told of `text` typed into the box captioned `boxName`, or
// nullopt when it is a number in range (a decimal point whatever the
// desktop; no comma, nan or infinity; no blank box).
std::optional<QString> Refusal(const QString& text, const QString& boxName, const Range& range);

// `box` read as a number of `range`. On refusal the user is told under the
// box's window title (a decimal comma by RefuseDecimalComma, so that the
// watch of every box does not tell it twice), the box gets the focus with its
// text selected, and nullopt comes back.
std::optional<double> Read(QLineEdit* box, const QString& boxName, const Range& range);

// One box of a window's table of number boxes, read before the window's action.
struct Row {
    QLineEdit* box;
    const char* boxName;
    Range range;
    // An empty box is let pass unread: the window gives it its own meaning (0, or a value of
    // its own such as the grid's frequency), which the box shows as empty.
    bool mayBeEmpty;
};

// The enabled boxes of `rows` read in their order through Read: false at the first one refused
// (told by its name, given the focus), true when each holds one number of its range or is empty
// where it may be. A disabled box is not the user's to fix, so it is not read.
bool ReadRows(std::initializer_list<Row> rows);

// The caption and range a box's window reads it with, kept on the box itself
// so that the one reading it and whoever looks at the window (a walk through
// every window typing bad numbers) agree on what it takes. Read above keeps
// them too, each time it reads.
struct Declared {
    QString boxName;
    Range range;
};
// A declared box takes every key and every paste whole (TakeWhole): the one judge of its text is
// the reading at the window's action, which takes it whole or refuses it by the box's name.
void Declare(QLineEdit* box, const QString& boxName, const Range& range);
// `box` with no validator that drops keys (digits only, a number pattern) and no length that cuts
// a paste: "-5", "1e1" and "1000kHz" stay as typed, for the reading to take or refuse whole.
void TakeWhole(QLineEdit* box);
std::optional<Declared> DeclaredOf(const QLineEdit* box);

// `box` read with what was declared for it; a box never declared is refused
// under its object name, so that a forgotten declaration is seen, not taken.
std::optional<double> Read(QLineEdit* box);

}  // namespace numberbox
