#pragma once
// General utilities of the program: free space, GUIDs, field splitting, line
// weights for screen and printer, colours, key filters for number boxes, file
// names, a line log and zip extraction. No widgets: what needs a window lives
// in app/core/windows/modUtilsWindows.h.

#include <cstdint>
#include <filesystem>
#include <functional>
#include <optional>
#include <string>

class QVariant;
class QPaintDevice;
class DrawSurface;

namespace modUtils {

// True when the free space of the drive holding the temporary work folder, in
// whole MB (free bytes / 1048576, rounded), is less than sizeMB.
bool CheckFreeSpace(long sizeMB);
bool CheckFreeSpace(long sizeMB, const std::filesystem::path& folder);

// A new GUID in registry form: 38 characters, "{8-4-4-4-12}" upper-case hex.
// Empty text on failure (reported through the trap).
std::string CreateGUID();

// Field n (from 1) of text split at the delimiter, trimmed of blanks; empty
// when the text or delimiter is empty, n <= 0, or there are fewer fields.
std::string GetDelimField(const std::string& text, const std::string& delimiter, int n);

// Pen width in device pixels for a weight in screen pixels: on a printer the
// weight times screen twips-per-pixel over the printer's, rounded half to even;
// elsewhere unchanged; at least 1.
long GetLineWeight(const DrawSurface& target, long weight);
long GetLineWeight(const QPaintDevice* target, long weight);

// Half intensity: each of red, green and blue halved, rounded down.
std::int32_t DimColor(std::int32_t color);

// Key filters of number boxes (key codes as characters: 8 backspace, 7, 10).
// IntKeyPress: digits, 8, 7, 10 pass; anything else becomes 0.
void IntKeyPress(int& keyAscii);
// DecimalKeyPress: as IntKeyPress plus "."; no sign, no limit on points.
void DecimalKeyPress(int& keyAscii);
// The colour dialog and the beeping key filter are the windows' own
// (app/core/windows/modUtilsWindows.h).

// A database value as text; null (or an invalid variant) gives "".
std::string NoNull(const QVariant& value);
std::string NoNull(const std::optional<std::string>& value);

// Arcsine in radians; |x| > 1 goes to the trap (location "modUtils:ArcSin:")
// and gives 0.
double ArcSin(double x);

// Appends the line and CR LF to the file, creating it; a failure goes to the
// trap and writes nothing.
void LogToFile(const std::string& path, const std::string& line);

// The first "<base><nnn>.<ext>" (nnn = 001..999, lower case) not present in the
// file path's folder (names compared without case); "<base><nnn>" when
// the path has no extension. Empty when all are taken or the folder
// cannot be read.
std::string GetUniqueFileSpec(const std::string& fileSpec);

// The text without \ / : * ? < > | and double quotes.
std::string RemoveInvalidFilenameChars(const std::string& text);

// Extracts every file of the zip archive into targetFolder through a scratch
// folder in the temporary work folder, then deletes the archive. False (and
// the trap asked) when the archive cannot be read, an entry's name would leave
// the folder, or a file of the same name already exists in the target.
bool UnzipMulti(const std::string& archivePath, const std::string& targetFolder);

// Reads a LatLon file ("lat,lon,\"name\"" per line, decimal degrees) into
// the open job's `markers` table (the job database of the current job, or the
// one given). Coordinates are stored as whole 1/14400 degrees. A marker whose
// name (compared as LIKE does, without case; wildcards in the name are taken
// literally), latitude and longitude are already stored is skipped; blank
// lines and lines without three fields or with non-numeric coordinates are
// skipped. A position outside -90..90 / -180..180 refuses the whole file
// with a plain message naming the file and the line, and so does a file in
// which no line reads, an empty file (blanks only) and a binary one (a NUL
// byte, its line named): nothing is added then. Nothing happens when the file or the job
// database does not exist. When at least one marker was added the imported
// hook runs (the job is marked changed, the panel reloads its markers and a
// redraw is armed). Returns the number of markers added; other errors go to
// the trap, which asks.
// A marker name longer than kMaxMarkerName (the job's markers.name column)
// is cut to it, and each run of control characters in a name becomes one
// space; the lines changed are named in one message. The markers are added
// all at once (a long file shows its progress, and Cancel adds none).
inline constexpr int kMaxMarkerName = 128;
int ImportMarkersFromLatLon(const std::string& path);
int ImportMarkersFromLatLon(const std::string& path, const std::string& jobDbPath);
void SetMarkersImportedHook(std::function<void()> hook);

}  // namespace modUtils
