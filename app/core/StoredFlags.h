// The program's stored on/off choices, each read by one reader that the
// window showing its tick and every engine taking it share, so a tick shown
// is the tick used: one word stored, the same word read back everywhere.
//
//   section    key                  form        default  shown by (Options > Map)
//   ---------  -------------------  ----------  -------  ------------------------------------------
//   Map        gMapOptReduceRadii   1/0         off      "Reduce 207/215 Radii by 0.5 km"
//   Map        gMapCZasC0           1/0         off      "Force C's with HAAT <451 meters to C0"
//   Map        MileScale            1/0         off      "Show Miles on Scale"
//   Map        MapScaleAuto         True/False  on       "Automatic" of the map scale
//   AMMap      FlatEarth            True/False  on       "Flat Earth." (AM distances)
//   AMTowGrid  Show                 True/False  off      "Display Tower Grid." (AM)
//   AMAugGrid  Show                 True/False  on       "Display Augmentation Grid." (AM)
//
// Stored under the program's title. A stored text is read by BooleanText
// ("True"/"False" in any case, or a number, non-zero on); any other text
// takes the default, so a hand-edited "yes" reads as the fresh profile does.
// Written in the key's own form, which older readers of the settings file
// (another instance, the path-loss server) expect. A fresh profile takes the
// FCC's own clearances: the reduced radii are the user's choice, shown
// unticked until made (the map, its print, the station records and the
// pointer's rings all draw the FCC radii then).
#pragma once

#include <QString>

#include <vector>

namespace storedflags {

struct Flag {
    const char* section;
    const char* key;
    bool byDefault;
    enum Form { OneZero, TrueFalse } form;
};

inline constexpr Flag kReduceRadii{"Map", "gMapOptReduceRadii", false, Flag::OneZero};
inline constexpr Flag kCZasC0{"Map", "gMapCZasC0", false, Flag::OneZero};
inline constexpr Flag kMileScale{"Map", "MileScale", false, Flag::OneZero};
inline constexpr Flag kMapScaleAuto{"Map", "MapScaleAuto", true, Flag::TrueFalse};
inline constexpr Flag kFlatEarth{"AMMap", "FlatEarth", true, Flag::TrueFalse};
inline constexpr Flag kAMTowerGrid{"AMTowGrid", "Show", false, Flag::TrueFalse};
inline constexpr Flag kAMAugGrid{"AMAugGrid", "Show", true, Flag::TrueFalse};

// Every flag of the table, in its order.
const std::vector<const Flag*>& All();
// "<section>/<key>": the name a window's control carries for its flag.
QString Name(const Flag& f);
// The flag of that name, or nullptr.
const Flag* ByName(const QString& name);

// The one reader and the one writer of a flag.
bool Read(const Flag& f);
void Write(const Flag& f, bool on);
// The text Write stores for `on`.
QString Text(const Flag& f, bool on);

// The dynamic property a window's check box or option button carries with
// the flag's Name: what it shows is the flag's value (or, for a button whose
// property ends "!", the flag's opposite), so a walker of the window can
// compare the tick with what the engines take.
inline constexpr const char* kControlProperty = "storedFlag";

}  // namespace storedflags
