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
void FixNumericLocale();
