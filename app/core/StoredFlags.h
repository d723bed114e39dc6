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
//   shown by the census block options
//   CensusBlock 0                   True/False  on       "All Population" (off: the groups ticked)
//   CensusBlock 1, 4 .. 10          1/0         on       each population group's box
//   CensusBlock 18andOlder          1/0         off      "Born on or before 04/01/1992." (2010)
//   CensusBlock ColorBy             True/False  on       "Color Code by Population Density"
//   CensusBlock DotFill             1/0         on       "Fill the Census Blocks"
//   CensusBlock BlockCount          1/0         off      "Display Individual Pop Counts ..."
//   shown by the colour options
//   Colors     PrintWhiteAsBlack    1/0         on       "Print White as Black"
//   shown by the city options
//   Map        gMapOptUseCensusCity True/False  on       "Use Census Database, ..." (off: city file)
//   shown by the contour options (FM/TV; the census pair by the AM window too)
//   Contour    Con_LimitFreespace   1/0         off      "Limit Freespace to 1.61km."
//   Contour    Con_IntB, Con_IntB1  1/0         off      "Include Interfering for Class B", "... B1"
//   Contour    Con_IntOther         1/0         on       "Include Interfering for Non-B's"
//   Contour    Con_Ask              1/0         on       "Ask Before Adding Contour"
//   Contour    Con_SpreadCensusData 1/0         on       "Use Spread Census Data."
//   Contour    Con_HRCensusData     1/0         off      "Use Census Block Data [x]."
//   Contour    Con_IDName           1/0         on       the contour's name as its label
//   Contour    Con_IDChan, IDStatus 1/0         off      its channel, its status as its label
//   AMContour  Con_Ask              1/0         on       "Ask Before Adding Contour" (AM)
//   held in memory, stored at the session's end; shown by the database options
//   Settings   gDBoptLoadOnStartup  1/0         off      "Load Default Database on Program Start."
//   Settings   gDBoptMRUDef         1/0         on       "Set Most-Recently-Used Database as Default."
//   Settings   gDBoptUseLocal       1/0         on       "Use Local Database Corrections"
//   held in memory only; shown by the GPS window (off at each opening)
//   GPS        TrackByCursor        -           off      "Track by Cursor." (off: "Track by Map Center.")
//   shown by the map options' datum box (on: its entry 1)
//   Map        gMapDatum            NAD-83/NAD-27 on     "NAD-83" (off: "NAD-27"; any other text: NAD-83)
//
// Stored under the program's title. A stored text is read as "True"/"False"
// in any case, or a number, on when it rounds to non-zero; any other text
// takes the default, so a hand-edited "yes" reads as the fresh profile does.
// Written in the key's own form, which older readers of the settings file
// (another instance, the path-loss server) expect. A fresh profile takes the
// FCC's own clearances: the reduced radii are the user's choice, shown
// unticked until made (the map, its print, the station records and the
// pointer's rings all draw the FCC radii then).
#pragma once

#include <QString>
#include <QVariant>

#include <optional>

#include <vector>

class SettingsStore;

namespace storedflags {

struct Flag {
    const char* section;
    const char* key;
    bool byDefault;
    // Unstored: held in memory only, never written to the settings. Words:
    // stored as `onWord` or `offWord`, any other text read as the default.
    enum Form { OneZero, TrueFalse, Unstored, Words } form;
    // A flag the program holds in memory while it runs: its reader and writer
    // are over the value held (`held`, `hold`), which the session's start
    // takes from the settings and the session's end writes back in the form
    // (see LoadHeld, SaveHeld). Null for a flag read from the settings each time.
    bool (*held)() = nullptr;
    void (*hold)(bool) = nullptr;
    const char* onWord = nullptr;
    const char* offWord = nullptr;
};

inline constexpr Flag kReduceRadii{"Map", "gMapOptReduceRadii", false, Flag::OneZero};
inline constexpr Flag kCZasC0{"Map", "gMapCZasC0", false, Flag::OneZero};
inline constexpr Flag kMileScale{"Map", "MileScale", false, Flag::OneZero};
inline constexpr Flag kMapScaleAuto{"Map", "MapScaleAuto", true, Flag::TrueFalse};
inline constexpr Flag kFlatEarth{"AMMap", "FlatEarth", true, Flag::TrueFalse};
inline constexpr Flag kAMTowerGrid{"AMTowGrid", "Show", false, Flag::TrueFalse};
inline constexpr Flag kAMAugGrid{"AMAugGrid", "Show", true, Flag::TrueFalse};

inline constexpr Flag kCensusAllPopulation{"CensusBlock", "0", true, Flag::TrueFalse};
// The population groups a block's count may be made of, in the window's order.
inline constexpr Flag kCensusGroups[8] = {
    {"CensusBlock", "1", true, Flag::OneZero}, {"CensusBlock", "4", true, Flag::OneZero},
    {"CensusBlock", "5", true, Flag::OneZero}, {"CensusBlock", "6", true, Flag::OneZero},
    {"CensusBlock", "7", true, Flag::OneZero}, {"CensusBlock", "8", true, Flag::OneZero},
    {"CensusBlock", "9", true, Flag::OneZero}, {"CensusBlock", "10", true, Flag::OneZero}};
inline constexpr Flag kCensusAdults{"CensusBlock", "18andOlder", false, Flag::OneZero};
inline constexpr Flag kCensusColorByDensity{"CensusBlock", "ColorBy", true, Flag::TrueFalse};
inline constexpr Flag kCensusFillBlocks{"CensusBlock", "DotFill", true, Flag::OneZero};
inline constexpr Flag kCensusBlockCounts{"CensusBlock", "BlockCount", false, Flag::OneZero};
inline constexpr Flag kPrintWhiteAsBlack{"Colors", "PrintWhiteAsBlack", true, Flag::OneZero};
inline constexpr Flag kUseCensusCities{"Map", "gMapOptUseCensusCity", true, Flag::TrueFalse};
inline constexpr Flag kConLimitFreespace{"Contour", "Con_LimitFreespace", false, Flag::OneZero};
inline constexpr Flag kConIncludeB{"Contour", "Con_IntB", false, Flag::OneZero};
inline constexpr Flag kConIncludeB1{"Contour", "Con_IntB1", false, Flag::OneZero};
inline constexpr Flag kConIncludeOther{"Contour", "Con_IntOther", true, Flag::OneZero};
inline constexpr Flag kConAsk{"Contour", "Con_Ask", true, Flag::OneZero};
inline constexpr Flag kConSpreadCensus{"Contour", "Con_SpreadCensusData", true, Flag::OneZero};
inline constexpr Flag kConBlockCensus{"Contour", "Con_HRCensusData", false, Flag::OneZero};
inline constexpr Flag kConIDName{"Contour", "Con_IDName", true, Flag::OneZero};
inline constexpr Flag kConIDChan{"Contour", "Con_IDChan", false, Flag::OneZero};
inline constexpr Flag kConIDStatus{"Contour", "Con_IDStatus", false, Flag::OneZero};
inline constexpr Flag kAMConAsk{"AMContour", "Con_Ask", true, Flag::OneZero};

// Shown by the drawing tool (Options > Drawing): where a drawn line has its
// arrow head, as the map draws it.
//   Map        ArrowStart           True/False  off      "At Start of Line"
//   Map        ArrowEnd             True/False  on       "At End of Line"
inline constexpr Flag kArrowAtStart{"Map", "ArrowStart", false, Flag::TrueFalse};
inline constexpr Flag kArrowAtEnd{"Map", "ArrowEnd", true, Flag::TrueFalse};

// Held in memory (the database options; the GPS window's tracking mode).
namespace held {
bool DBLoadOnStartup();
void DBLoadOnStartup(bool on);
bool DBMRUDefault();
void DBMRUDefault(bool on);
bool DBUseLocal();
void DBUseLocal(bool on);
bool GpsTrackByCursor();
void GpsTrackByCursor(bool on);
}  // namespace held

// shown by the database options (held in memory, stored at the session's end)
inline constexpr Flag kDBLoadOnStartup{"Settings", "gDBoptLoadOnStartup", false, Flag::OneZero,
                                       &held::DBLoadOnStartup, &held::DBLoadOnStartup};
inline constexpr Flag kDBMRUDefault{"Settings", "gDBoptMRUDef", true, Flag::OneZero, &held::DBMRUDefault,
                                    &held::DBMRUDefault};
inline constexpr Flag kDBUseLocal{"Settings", "gDBoptUseLocal", true, Flag::OneZero, &held::DBUseLocal,
                                  &held::DBUseLocal};
// shown by the GPS window: set back to the map centre at each opening of it
inline constexpr Flag kGpsTrackByCursor{"GPS", "TrackByCursor", false, Flag::Unstored, &held::GpsTrackByCursor,
                                        &held::GpsTrackByCursor};

// shown by the map options' datum box (entry 0 "NAD-27" off, entry 1 "NAD-83" on):
// the datum the windows show positions in; a stored text other than exactly
// "NAD-27" shows them in NAD-83.
inline constexpr Flag kDatumNAD83{"Map", "gMapDatum", true, Flag::Words, nullptr, nullptr, "NAD-83", "NAD-27"};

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
// The text of the flag's value as Read takes it ("NAD-83" for the datum).
QString ReadText(const Flag& f);
// The flag's value as stored in the settings (its default when none is).
bool Stored(const Flag& f);
// What a stored text of the flag is taken as: the one reading every place
// that holds the text (a window's own copy of the settings) goes through.
bool Take(const Flag& f, const QString& text);
// The same, or nothing for a text that reads as no value (taken as the
// default): a window may name such a text to the user.
std::optional<bool> Reading(const Flag& f, const QString& text);
// The session's start and end: each flag held in memory (and not Unstored)
// takes its stored value, and is stored from the value held.
void LoadHeld();
void SaveHeld();

// The dynamic property a window's check box or option button carries with
// the flag's Name: what it shows is the flag's value (or, for a button whose
// property ends "!", the flag's opposite), so a walker of the window can
// compare the tick with what the engines take.
inline constexpr const char* kControlProperty = "storedFlag";

// A stored choice of one of a few whole numbers, shown by a combo box (its
// index i shows the i-th value) or a group of option buttons (each carries
// the value it stands for). Its one reader takes a stored text that is one of
// the values, else the default; the one writer stores the value as a number.
// A choice among what is installed (the terrain sources) has no fixed list:
// any whole number from `lo` to `hi` is one of its values, and its combo box
// holds each item's value as the item's data. A default known only at run
// time (what is installed, the program's mode) is given to the reader by the
// one place that knows it, which every engine calls.
//
//   section    key                  values       default  shown by (the contour options)
//   ---------  -------------------  -----------  -------  ------------------------------------------
//   Contour    Con_CalcMeth         0, 1         1        "Slope Method", "FCC Method"
//   Contour    Con_DXZone           1, -1, 0     0        "Always in Zone I-A ...", "Never in Zone.",
//                                                         "Ask for Zone before Adding Contour." (2: -1)
//   Contour    Con_TRes             1 .. 32767   a source holding tiles (0: 1)   the terrain source
//   Contour    Con_NumRads          8 .. 360     360      "Radials": 8, 12, 24, 36, 72, 180, 360
//   Contour    Con_FMTV             0, 1         the mode's (TV 0, else 1)  radial extent TV / FM
//   Contour    Con_Default          0, 2 .. 10   0        the default contour set (1: 0)
//   Contour    Con_UserCurve        0, 1         0        the user contour's curve: F(50,50), F(50,10)
//   AMContour  Cond_Source          0 .. 3       M3 installed 0, else 2   "M3", "R2", "Constant", "User File"
//   Files      CurrentCensus        1, 2         the census installed (other: 1)   "2000", "2010"
//   AMContour  Con_Default          0 .. 3       0        the AM default contour
struct Choice {
    const char* section;
    const char* key;
    int byDefault;
    int values[8];
    int count;
    // A stored number older writers used for one of the values, read as it.
    int alias = 0;
    int aliasOf = 0;
    // Values built at run time: every whole number lo..hi (none when lo > hi).
    int lo = 0;
    int hi = -1;
    // What a stored text that is none of the values reads as, where the
    // engines always took any other text as one of them (else the default).
    std::optional<int> stray = std::nullopt;
};

inline constexpr Choice kConCalcMethod{"Contour", "Con_CalcMeth", 1, {0, 1}, 2};
// "2" is what the translator search stored for "not in Zone I-A".
inline constexpr Choice kConTranslatorZone{"Contour", "Con_DXZone", 0, {1, -1, 0}, 3, 2, -1};

// Shown by the ITM options: the Longley-Rice polarization (0 horizontal,
// 1 vertical) and radio climate (1 to 7, in the model's numbering).
//   ITM        iHor                 0, 1         0        "Horizontal", "Vertical"
//   ITM        iRadioClimate        1 .. 7       5        "1 Equatorial" .. "7 Maritime temperate, over sea"
inline constexpr Choice kItmPolarization{"ITM", "iHor", 0, {0, 1}, 2};
inline constexpr Choice kItmClimate{"ITM", "iRadioClimate", 5, {1, 2, 3, 4, 5, 6, 7}, 7};
// Shown by the profiler options: the terrain the profile reads, by its
// terrain code, in the window's order (0: the contours' own choice).
//   Profile    Prf_TRes             0, 2, 9, 7, 1, 3  0   "As the contours (Contour options)", ...
inline constexpr Choice kProfileTerrain{"Profile", "Prf_TRes", 0, {0, 2, 9, 7, 1, 3}, 6};
// Shown by the map options: the terrain source the map's underlay draws and
// the map centre's details read, by its terrain code, a 16-bit number ("0",
// as older versions stored the 30" source, reads as 1; a code that is no
// source's, as -1, draws no terrain). Unstored, or a text that is no number:
// the first source installed, given by the terrain folder.
//   Map        Map_iTRes            1, 2, 3, 7, 8, 9  (first installed)
inline constexpr Choice kMapTerrain{"Map", "Map_iTRes", 1, {}, 0, 0, 1, -32768, 32767};

const std::vector<const Choice*>& AllChoices();
QString Name(const Choice& c);
const Choice* ChoiceByName(const QString& name);
// The one reader; the second form for a choice whose default is known only
// at run time, given by the one place that knows it.
int Read(const Choice& c);
int Read(const Choice& c, int byDefault);
// Where the default is known only to a folder above this one (whether a map
// is installed), that folder gives it here at start-up; Read(c) asks it when
// nothing, or nothing the choice takes, is stored.
void SetDefault(const Choice& c, int (*byDefault)());
// Where a folder above holds the value in memory as well (the census set
// up), it takes each value written here at once, so the engines compute on
// what was just chosen, not on what the program started with.
void SetTaker(const Choice& c, void (*take)(int value));
// Where a value may be offered only when it is there to use (a census year
// whose set is installed), a folder above says which; without it every value
// is offered. A window offers the others greyed.
void SetOffered(const Choice& c, bool (*offered)(int value));
bool Offered(const Choice& c, int value);
void Write(const Choice& c, int value);
// `value` is one of the choice's values.
bool Holds(const Choice& c, int value);
// The value item `index` of the choice's combo box shows: the item's data
// (`itemData`, QComboBox::itemData) where it holds a whole number, as a combo
// box built at run time has it, else the index-th value of the table.
std::optional<int> ComboValue(const Choice& c, int index, const QVariant& itemData = {});

// The dynamic property a combo box carries with the choice's Name, or an
// option button with "<Name>=<value>": what it shows is the choice's value.
inline constexpr const char* kChoiceProperty = "storedChoice";

// What a check box, option button or combo box of a settings window carries
// in kControlProperty (or kChoiceProperty) when nothing keeps its state: it
// acts within the window alone (shows, enables or fills another control),
// and the window shows it afresh each time it opens. Every other such control
// of a settings window names the flag or choice it shows, so a walker of the
// window can tell a choice nobody keeps from one somebody forgot to name.
inline constexpr const char* kKeptByNothing = "-";

// The contour options windows' choices (FM/TV and AM).
inline constexpr Choice kConTerrain{"Contour", "Con_TRes", 1, {}, 0, 0, 1, 1, 32767};
inline constexpr Choice kConRadials{"Contour", "Con_NumRads", 360, {8, 12, 24, 36, 72, 180, 360}, 7};
inline constexpr Choice kConRadialExtent{"Contour", "Con_FMTV", 1, {0, 1}, 2};
// "1" names no set of its own: the pair of the affected station.
// The options offer 0, 2 .. 5; the question before a contour the others.
inline constexpr Choice kConDefault{"Contour", "Con_Default", 0, {}, 0, 1, 0, 0, 10};
inline constexpr Choice kConUserCurve{"Contour", "Con_UserCurve", 0, {0, 1}, 2};
inline constexpr Choice kCondSource{"AMContour", "Cond_Source", 0, {0, 1, 2, 3}, 4};
// Any year but 2010 is the 2000 set, as the census module always took it
// ("0", 1990, is offered by no census installed).
inline constexpr Choice kCurrentCensus{"Files", "CurrentCensus", 1, {1, 2}, 2, 0, 1, 0, -1, 1};
inline constexpr Choice kAMConDefault{"AMContour", "Con_Default", 0, {0, 1, 2, 3}, 4};

// A choice read from a store and under a title the caller holds (the
// path-loss server reads its client's request so): the one reader above, so
// the value taken is the one the client's windows show.
int Read(const Choice& c, const SettingsStore& store, const QString& app);

// Shown by the GPS receiver's settings dialog (the GPS window's "GPS
// Settings..."): the receiver's source and serial rate, as the receiver
// reads them (GpsReceiver::Stored, whose list of rates this one is).
//   GPS        Source               0, 1         0        "gpsd service", "Serial device (NMEA 0183)"
//   GPS        Baud                 4800 .. 115200  4800  the rates the dialog lists
inline constexpr Choice kGpsSource{"GPS", "Source", 0, {0, 1}, 2};
inline constexpr Choice kGpsBaud{"GPS", "Baud", 4800, {4800, 9600, 19200, 38400, 57600, 115200}, 6};

}  // namespace storedflags
