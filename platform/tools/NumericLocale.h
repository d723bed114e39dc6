#pragma once
// The numbers of every file, setting, database, protocol message and window
// are written and read with a decimal point, whatever the user's desktop
// uses. Qt's application object sets the C library's locale from the
// environment (LANG, LC_ALL, LC_NUMERIC) when it is made, after which strtod,
// sscanf, printf and std::stod follow a decimal-comma desktop and read
// "28.3" as 28. Each program therefore calls FixNumericLocale once, right
// after it makes its application object (at the start of main where it makes
// none).
//
// Only the numeric category is fixed: the character type stays the user's,
// so UTF-8 names and texts keep working. Qt's default QLocale becomes the C
// locale, so that QLocale().toString and toDouble, and the widgets that use
// them (spin boxes, validators), show and take the same decimal point in
// every window; a date printed in the desktop's own form takes
// QLocale::system().
#include <QString>

#include <string_view>

void FixNumericLocale();

// True when the number a text begins with is followed at once (blanks aside)
// by a comma and a digit: "28,3", "1.234,5", "1,500 km", ",5". A number typed
// so is refused: a reader of the leading number would take the part before
// the comma, a wrong number that looks valid.
bool HasDecimalComma(std::string_view text);
bool HasDecimalComma(const QString& text);

// What a window says when it refuses a typed number for its comma.
QString DecimalCommaMessage(const QString& text);
