// Program-wide lookup tables filled once at start-up and read everywhere:
// FM class names, channel-relation names, the toolbar key table, the land-use
// class table and the table of standard normal deviates.
#pragma once

#include <QString>
#include <QStringList>

#include <array>
#include <cstdint>
#include <string>
#include <string_view>

// The FM class table: the class text of each class number 0 to 19. "x2" and
// "x3" are lower case, so no upper-cased class text reaches them.
inline constexpr std::array<std::string_view, 20> kFMClassText = {
    "L2", "L1", "A3", "A1", "A", "AA", "B1", "B", "C3", "C2",
    "C1", "C0", "C", "D", "DM", "DX", "DB", "C*", "x2", "x3"};

// The classes a user gives an FM job's proposed station (the job control
// panel's and the new-job wizard's class boxes), lowest first.
inline const QStringList kJobFMClasses = {"DX", "L2", "L1", "A3", "A", "B1", "B", "C3", "C2", "C1", "C0", "C"};
// The classes the job control panel offers once an FM job's map is open (the
// secondary D classes besides), and its international classes (" ": none). A
// job's stored class is one of them, or the panel cannot show it.
inline const QStringList kOpenJobFMClasses = {"D",  "DM", "DB", "DX", "L2", "L1", "A3", "A",
                                              "B1", "B",  "C3", "C2", "C1", "C0", "C"};
inline const QStringList kJobFMIntlClasses = {" ", "D", "L2", "L1", "A1", "A", "AA", "B1", "B", "C1", "C"};

// The class number of an FM class text: trimmed (blanks and tabs),
// upper-cased, then the first of classes 0 to 18 with exactly that text; -1
// when the text is no known class. "C3" -> 8, "DB" -> 16, "C*" -> 17.
std::int16_t ClassStrToNum(std::string_view classText);
std::int16_t ClassStrToNum(const QString& classText);

// The international class that goes with a domestic FM class ("C3" -> "B1",
// "C2" -> "B", "C0" -> "C", the D classes -> "D"); "" for a class with none.
QString IntlClassOfClass(const QString& classText);

// FM class names. gClassNames holds 21 texts, index 0 to 20; FM class number c
// (-1 to 19) is entry c + 1, so FMClassName(-1) is the single blank.
extern QStringList gClassNames;
QString FMClassName(int classNumber);     // "" outside -1..19
int ClassNameToNumber(const QString& name); // -2 when the text is no class name

// Channel-relation names: gAdjNames index 0 "" then "Co-Chan" ... "TV6";
// relation r (-1 none, 0 co-channel, 1-3 adjacent, 4 IF, 5 TV channel 6) is entry r + 1.
extern QStringList gAdjNames;
QString RelationName(int relation);

// The lower band edge of a TV channel in MHz (47 CFR 73.603: 2-4 from 54, 5-6
// from 76, 7-13 from 174, 14 and up from 470, 6 MHz each); 0 for a number
// that is no TV channel.
int TVChannelLowerEdgeMHz(int channel);

// The toolbar key table: one entry per toolbar command, in the table's order.
extern QStringList gToolbarKeys;

// Land use / land cover classes 1 to 24 (USGS LULC classification), entry 0
// unused: gLULCDesc the short label, gLULCKey the long class name (also the
// settings key of the class colour, section "Colors"; the mouse read-out shows
// it) and gLULCColor the default colour as a Windows colour reference
// (red + 256 green + 65536 blue).
inline constexpr int kLULCClasses = 24;
extern std::array<QString, kLULCClasses + 1> gLULCDesc;
extern std::array<QString, kLULCClasses + 1> gLULCKey;
extern std::array<std::uint32_t, kLULCClasses + 1> gLULCColor;

// Standard normal deviate exceeded with probability p percent, for whole
// percent 0 to 99, rounded to two decimals; entry 0 is 0.
extern std::array<double, 100> gNormalDeviate;

void InitClasses();
void InitToolbarKeys();
void InitLULCNames();
void InitNormalDeviateTable();
