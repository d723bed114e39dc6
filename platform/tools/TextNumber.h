#pragma once
// The one reader of a number written in a text that comes from outside the program: a field of
// a file, a queue entry, a request, a note, a box. The whole text is the number or it is none:
// "2OOO" (letters O), "00x10" and "5abc" are no numbers, not 2, 0 and 5. Blanks (spaces, tabs,
// line ends) round it and a leading "+" are taken; a decimal point, never a comma, whatever the
// locale; no "inf", "nan" or hexadecimal. A number beyond what a double holds ("1e400") or so
// small that it would read as 0 ("1e-400") is told apart from a text that is no number, so the
// refusal can say which.
//
// No Qt here, so the server's file readers and the models below app/core read with it too.

#include <string>
#include <string_view>

namespace textnumber {

enum class Fault {
    None,        // the text is a number, in `value`
    Empty,       // nothing but blanks
    NotANumber,  // something else than one number
    TooLarge,    // a number past the greatest a double holds
    TooSmall,    // a number nearer 0 than the least a double holds, not 0 itself
};

struct Reading {
    double value = 0;
    Fault fault = Fault::Empty;
    bool ok() const { return fault == Fault::None; }
};

Reading Read(std::string_view text);

// What a refusal says of the text after the thing's name: "is not a number", "is a number too
// large to hold", "is a number too small to hold (not 0)", "is empty"; empty for a number.
std::string Said(Fault fault);

// The same, said of the text that was read: a text that is no number because of a comma in it
// says so, since to its writer the comma was a decimal comma or a thousands separator ("0,5",
// "2,000") and "is not a number" alone would leave the number unexplained.
std::string Said(Fault fault, std::string_view text);

}  // namespace textnumber
