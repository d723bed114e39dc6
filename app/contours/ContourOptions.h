// The contour options as the options dialog edits them: every key of the
// "Contour" section (and the three conductivity keys of "AMContour") read
// into a working copy, changed by the dialog, and written back on OK.
//
//   key                  section    default        read
//   -------------------  ---------  -------------  ------------------------------
//   Con_CalcMeth         Contour    1              whole; |v|, above 1 -> 1
//   Con_NumRads          Contour    360            whole; to its list count
//   Con_Default          Contour    0              whole; 1 -> 0; 0,2,3,4,5 only
//   Con_Ask              Contour    1              strict 0..2
//   Con_AskJob           Contour    1              strict 0..2
//   Con_AutoHAAT         Contour    1              strict 0..2
//   Con_MinAGL           Contour    30             whole
//   Con_UserDef          Contour    "User Defined" text
//   Con_TRes             Contour    1              whole; 0 -> 1
//   Con_IntB/IntB1       Contour    0              whole 0..2
//   Con_IntOther         Contour    1              whole 0..2
//   Con_DXZone           Contour    0              whole (-1 never, 0 ask, 1 always)
//   Con_IDName           Contour    1              whole 0..2
//   Con_IDChan/IDStatus  Contour    0              whole 0..2
//   Cond_Source          AMContour  0              whole
//   Cond_User            AMContour  2.0            single (mS/m)
//   Cond_File            AMContour  ""             text
//   Con_LimitFreespace   Contour    0              strict 0..2
//   Con_SpreadCensusData Contour    1              strict 0..2
//   Con_HRCensusData     Contour    0              strict 0..2
//   Con_Color0..5        Contour    yellow, cyan, magenta, red, green, green  (RGB long)
//   Con_NumPoints        Contour    51             whole
//   Con_FMTV             Contour    by mode        strict 0 (3.2-16.1 km, TV) or 1 (3.0-16.0 km, FM)
//
// "whole" is the leading number of the text rounded half to even into a
// signed 16-bit value; "strict" requires the whole text to be a number. A
// value that cannot be read or lies outside its range takes its default and
// is reported by name; it is not written back unless the user changes it,
// so OK never overwrites a setting the dialog could not read.
#pragma once

#include <QString>
#include <QStringList>

#include <cstdint>
#include <map>
#include <optional>
#include <vector>

class SettingsStore;

struct ContourOptionKey {
    const char* section;
    const char* key;
    const char* def;   // nullptr: supplied by the caller (Con_FMTV)
    enum Read { Whole, Strict, Single, Long, Text } read;
};

// Every key in the order OK writes them.
const std::vector<ContourOptionKey>& ContourOptionKeys();

// The radial counts of the radials list and the count a stored value shows as
// (0..10 -> 8, 11..19 -> 12, 20..31 -> 24, 32..63 -> 36, 64..100 -> 72,
// 101..269 -> 180, anything else 360).
int RadialListCount(int stored);

// One terrain source of the options list: its code (below 1 when the reader
// serves no data) and the text shown.
struct TerrainChoice {
    int code = 0;
    QString text;
};
// The entry to select for a stored terrain source code: the entry of that
// code when it has data; otherwise the first entry with data, with a message
// for the user saying so; nullopt when no entry has data.
struct TerrainSelection {
    int index = -1;
    int code = 0;
    QString message;   // empty when the stored source was found
};
std::optional<TerrainSelection> SelectTerrainSource(int stored, const std::vector<TerrainChoice>& choices);

class ContourOptions {
public:
    // Reads every key from the store under the application title. fmtvDefault
    // is the radial segment taken when Con_FMTV is not stored (the program
    // mode's own: "1" FM, "0" TV). Returns one message per key that could not
    // be read, each naming the key and the default taken instead.
    QStringList Load(const SettingsStore& store, const QString& app, const QString& fmtvDefault);

    int Int(const QString& key) const;
    double Number(const QString& key) const;
    QString Text(const QString& key) const;
    // Sets a value as the user chose it; it is written by Save.
    void SetInt(const QString& key, int value);
    void SetNumber(const QString& key, double value);
    void SetText(const QString& key, const QString& value);

    // True when the key's stored text could not be used.
    bool WasRefused(const QString& key) const;

    // Writes, in the order of ContourOptionKeys, every value that was read
    // or has been set since; a refused key that was not set is left alone.
    void Save(SettingsStore& store, const QString& app) const;

private:
    struct Slot {
        QString text;   // the stored text form of the working value
        bool refused = false;
        bool set = false;
    };
    const Slot& At(const QString& key) const;
    Slot& At(const QString& key);
    std::map<QString, Slot> values_;
};
