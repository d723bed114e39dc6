// A name the user typed or a file brought (a polygon, marker, label, station
// or job name, a file name) as a message or a list shows it.
//
// Isolated: it stands between U+2068 FIRST STRONG ISOLATE and U+2069 POP
// DIRECTIONAL ISOLATE (Unicode's bidirectional algorithm, UAX #9), so a
// right-to-left name takes neither the count nor the colon around it into
// its own direction, and an override inside it ends with it.
//
// Seen: a character that draws nothing or changes how the rest draws is shown
// by its code in place of being obeyed: a control character (a tab, a line
// break, an escape, C1 codes) and a format character (Unicode's category Cf:
// the direction marks, embeddings, overrides and isolates, the zero-width
// characters, the byte-order mark) become "<U+202E>". A name holding U+202E
// then no longer reads as another ("Alive.kml").
#pragma once

#include <QString>

// True for a control or a format character (the ones ShownName shows by code).
bool IsHiddenCharacter(char32_t c);
// How many of the name's characters are control or format characters.
qsizetype HiddenCharacters(const QString& name);
// The name with each control or format character as "<U+XXXX>".
QString VisibleName(const QString& name);
// The name as one line of plain text: each run of control characters (C0,
// DEL, C1) becomes one space, and the ends are trimmed. True when it changed.
bool ControlRunsToSpaces(QString& name);
// The visible name, isolated from the text around it. A name longer than
// `atMost` characters (0: no limit) is cut there and ends in "...".
QString ShownName(const QString& name, qsizetype atMost = 0);
// The same between double quotes: "\"" + ShownName + "\"".
QString QuotedName(const QString& name, qsizetype atMost = 0);
// A name as a list's cell or a tab shows it, alone: as ShownName gives it when
// it holds a control or format character or a right-to-left letter, else as
// it is, since a plain left-to-right name alone in its cell has nothing to be
// isolated from and a copy of the cell keeps no marks it did not need.
QString ListedName(const QString& name);
