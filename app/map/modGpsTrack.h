#pragma once
// The GPS tracking window's logic without widgets: the poll rate, the fix
// light, the tracking run's log (its name, header and fix lines), the reader
// of a log into the map's trail, and the receiver's fix stored as a marker of
// the open job.

#include "app/core/ValueRange.h"
#include "app/core/clsLatLon.h"

#include <QString>
#include <QStringList>

#include <cstdint>
#include <optional>
#include <vector>

namespace modGpsTrack {

// Colours of the fix light and of trail points (0x00BBGGRR).
constexpr std::int32_t kGreen = 65280;
constexpr std::int32_t kYellow = 65535;
constexpr std::int32_t kRed = 255;

// The seconds between polls: a receiver polled every 5 s to once an hour
// (the longest the window's timer is given).
inline constexpr valuerange::Range kPollRate_s{5, 3600};

// The poll interval of a rate in seconds, rounded to whole milliseconds from
// its single-precision thousandfold; a rate outside kPollRate_s throws
// std::out_of_range.
int PollInterval_ms(double rate_s);

// Green for a fix with HDOP below 2, yellow for a poorer fix, red for none.
std::int32_t FixLightColour(bool fixValid, float hdop);

// The shortest decimal text of the value rounded to `digits` significant
// digits ("0.9", "545.4", "48.1173", "-3").
QString GeneralNumber(double value, int digits);

inline const QString kLogHeader = QStringLiteral(
    "UTCdate, UTCTime, Latitude, Longitude, Heading, AMSL, Speed, Magnetic Variation, Number of Satellites, HDOP, Val");
inline const QString kLogHeaderShort = QStringLiteral(
    "UTCdate, UTCTime, Latitude, Longitude, Heading, AMSL, Speed, Magnetic Variation, Number of Satellites, HDOP");

struct FixRecord {
    QString utcDate, utcTime;
    double lat_deg = 0, lon_deg = 0;
    float heading_deg = 0, amsl_m = 0, speed_mph = 0;
    QString magneticVariation;
    int satellites = 0;
    float hdop = 0;
};
// One log line: ten fields joined by "," without blanks or quoting.
QString FixLine(const FixRecord& f);

// The next free log of a tracking run for the job file: in its folder,
// "<base>gps<nnn>" in lower case without extension (a dot inside the base
// name belongs to it), nnn from 001; when all 999 are taken the stem gets a
// suffix 1, 2, ... before the counter. Nothing when there is no job file or
// its folder cannot be read.
std::optional<QString> NewLogPath(const QString& jobFilePath);

// The tracking run's log, kept for the life of the program.
struct LogState {
    bool LogStarted = false;
    QString LogPath;
};
LogState& Log();
void ResetLog();

// Starts the run's log with its header when it is not started. False when no
// name can be found (no job open): the run then has no log, and the next
// valid fix tries again.
bool CreateSaveLog(const QString& jobFilePath);
// Appends the fix line when the log is started.
void AppendFix(const FixRecord& f);

// The fields of a line split at every delimiter (no quoting).
QStringList ParseText(const QString& text, QChar delim);

// A trail point: Value "hhh|ccccccccc" (heading, colour).
void AddToGPSTrail(std::vector<clsLatLon>& trail, int az_deg, double lat_deg, double lon_deg, std::int32_t colour);

struct LogReadResult {
    bool validHeader = false;
    int added = 0;
    int outOfRange = 0;   // latitude, longitude or heading out of range: skipped
    int damaged = 0;      // fewer than ten fields, a number field that is not all one number, or a
                          // heading beyond 16 bits: skipped
    QStringList refused;  // each line skipped for a field that is not a number: line, field and text
};
// Reads a log into the trail (appending in file order). Throws when the
// file cannot be opened.
LogReadResult ReadGpsLog(const QString& path, std::vector<clsLatLon>& trail);

// 1/14400 degree, half to even.
std::int32_t MarkerUnits(double deg);

enum class MarkResult { Added, Duplicate, NoJob };
// Stores the fix as a marker of the job database unless a marker of the same
// name (letter case aside) stands at the same position. A separate
// connection, closed before returning. Throws on a database failure.
MarkResult AddMarker(const QString& jobDbPath, double lat_deg, double lon_deg, const QString& name);

}  // namespace modGpsTrack
