// The program's settings values: loading them at start-up, writing them back at
// shutdown, and the folders the program works in.
//
// Stored through SettingsStore under the program's title (Globals().AppTitle)
// or the shared title "Common"; sections and keys are compared without case.
//
//   title   section    key                  default
//   ------  ---------  -------------------  -----------------------------------
//   prog    Settings   gDataFile            ""
//   prog    Settings   gDBoptLoadOnStartup  "0"   ("1" = set)
//   prog    Settings   gDBoptMRUDef         "1"
//   prog    Settings   gDBoptUseLocal       "1"
//   prog    Settings   gabby                True
//   prog    Settings   ReportOwnerLine      ""
//   prog    Settings   gGPStgtColor         16777215 (white)
//   prog    Settings   gUpdateServerURL     ""    (no update check while empty)
//   prog    Settings   gDownloadTimeout     30    (seconds)
//   prog    Files      gDbBuilderEXE        ""
//   prog    Folders    gJobDIR              <per-user>/Jobs          written back
//   prog    Folders    DatabaseFolder       <per-user>/Database      written back
//   prog    Folders    M3Folder             <per-user>/M3 (<resource>/M3 while only it holds the maps)
//   prog    Folders    ShapefileFolder      <per-user>/Shapefiles    written back
//   Common  Folders    ResourceFolder       <install folder>         written back
//   Common  Folders    CacheFolder          <per-user>/qvXCache      written back
//   Common  Folders    CoverageFolder       the job folder           written back
//   Common  Folders    gAntPatDIR           <resource folder>
//   Common  Folders    Temp                 this run's work folder; cleared at exit
//
// The shipped data folder is read-only in a normal installation, so the folders
// the program writes into (jobs, databases, cache) default to the per-user folder.
#pragma once

#include <QString>

#include <functional>
#include <optional>
#include <initializer_list>
#include <vector>

class SettingsStore;

inline const QString kCommonApp = QStringLiteral("Common");

// The store every setting of the program goes through.
SettingsStore& Settings();

// A stored Boolean: "True" or "False" in any case, or a number (non-zero is
// true); nothing for any other text.
std::optional<bool> BooleanText(const QString& text);
// Logs once a run for each setting `what` ("<title> [<section>] <key>")
// that its stored `text` was not `wanted` and the default `def` is used.
void LogSettingNotTaken(const QString& what, const QString& text, const QString& wanted, const QString& def);
// Tests point the program at a store of their own (nullptr: the default one).
void SetSettingsStoreForTesting(SettingsStore* store);

// The maker's support e-mail address and web page, as the settings give them
// (section "Support", keys "SupportEmail" and "WebPage"). The program ships
// none: empty where none is set, and a text that would name one leaves it out.
QString SupportEmail();
QString SupportWebPage();

// From now on a settings folder that cannot be written (read-only, full) is
// said once; the program goes on with the settings it can read and its
// defaults, and keeps this run's changes in memory (start-up calls it first).
void KeepSettingsInMemoryWhenUnwritable();

// Reads the "Settings" and "Files" values of the program into Globals().
void LoadRegSettings();
// Writes the values held in memory back, and every registered display table.
// A failing write is skipped; the others are still written.
void SaveRegSettings();
// Settles the program's folders (see the table above), writing back defaults
// for empty settings and creating the cache folder. Throws StartupAbort when
// the resource folder is missing and the user will not locate it.
void LoadFolders();

// One column of a results grid or station table.
struct DispField_Type {
    QString FieldName;   // "table.field"
    QString Caption;
    bool Disp = true;
    int DispOrdr = 0;    // place among the shown columns, from 0
    QString SqlType;
    int ColWidth = 0;    // twips; below 150 means not yet set
};

// Orders a grid's columns for a fresh user folder: the captions in `leads`
// first, in that order, then every other column in table order. Returns how
// many of the leads were found.
int LeadColumnsWith(std::vector<DispField_Type>& fields, std::initializer_list<const char*> leads);

// A display-field table whose user values live in section "Display" under
// <ShowKey>n, <OrderKey>n and <WidthKey>n. The subsystem owning the table
// registers it once; start-up loads it and shutdown saves it.
struct DisplayFieldTable {
    QString ShowKey;    // "gdisp", "gMapdisp", ...
    QString OrderKey;   // "gdispOrdr", ...
    QString WidthKey;   // "gColWidth", ...
    std::vector<DispField_Type>* Fields = nullptr;
};
void RegisterDisplayFieldTable(const DisplayFieldTable& table);
void ClearDisplayFieldTables();   // tests
// The tables registered so far (the map checks a station-table sort against them).
const std::vector<DisplayFieldTable>& RegisteredDisplayFieldTables();
// Reads the user values of every registered table: shown flag default True,
// order default the table's own order where it has one (LeadColumnsWith),
// else the number of shown entries before n, width default 0. A value
// that does not convert throws (the load ends there).
void InitDisp_FieldNames();
void LoadDisplayFields(const DisplayFieldTable& table);
void SaveDisplayFields(const DisplayFieldTable& table);

// A whole-number setting (a terrain code, a climate, a colour, a count): the
// stored text read whole as one number (textnumber::Read: "3 km" or "5abc" is
// none) and cut toward zero. A stored value outside
// lo..hi (1e308, 2147483648, a negative colour) or no number at all gives
// `def` instead, and the error log names the setting once per run, so a
// damaged settings file never reaches an integer conversion.
long long SettingInt(const QString& title, const QString& section, const QString& key, long long def,
                     long long lo, long long hi);
// The same rule for a text already read from elsewhere (a section of the
// contour options, a job's table): `what` names it in the log line.
long long IntInRange(const QString& text, long long def, long long lo, long long hi, const QString& what);
// A setting that is any number (a height, a level, a scale): the same rule
// without the cut, "a number from lo to hi" in the log.
double NumberInRange(const QString& text, double def, double lo, double hi, const QString& what);
// A stored text read whole as one number, or nullopt (nothing logged): for a
// reader that keeps its default and says the fault its own way.
std::optional<double> StoredNumber(const QString& text);
// Tests: the settings already logged may be logged again.
void ResetSettingRangeLog();

// The cache folder path with "qvXCache" as its last part.
QString CacheFolderFrom(const QString& setting);
