#pragma once
// The job map on one printed page at 1 : N: a map frame drawn by the map's
// own layer routines (the screen repaint's walk rows, on the printer) and a
// title band beside it with the title, the program and job information and
// the key. Portrait puts the 3600-twip band across the top, landscape down
// the right side; the frame keeps a 700-twip margin on its other sides.
//
// Page measures are twips (1/1440 inch); the printable area is the printer's
// page rectangle. The printer's user scale is kilometres on the ground about
// the map centre, x growing to the LEFT (as on the screen map) and y upwards:
// at 1 : N one twip is N / 56,700,000 km (567 twips to the centimetre).

#include "app/map/modDrawOrder.h"
#include "app/map/modRepaint.h"

#include "platform/tools/Nad83Place.h"

#include <QString>

#include <array>
#include <vector>
#include <cstdint>
#include <optional>

class DrawSurface;
class QPrinter;
namespace db {
class Cursor;
}

namespace printmap {

inline constexpr double kMarginTw = 700;
inline constexpr double kBandTw = 3600;
inline constexpr double kTwipsPerKm = 56'700'000;   // at 1 : 1

struct Page {
    bool portrait = true;
    double printableWTw = 0, printableHTw = 0;
    double frameWTw = 0, frameHTw = 0;
    double mapWKm = 0, mapHKm = 0;
    double kmPerTwip = 0, marginKm = 0;
    double pageLeftX = 0, pageTopY = 0, pageRightX = 0, pageBottomY = 0;
};

// The page of a printable area at scale 1 : printScale. Throws
// std::invalid_argument for an area too small to hold a frame.
Page ComputePage(double printableWTw, double printableHTw, bool portrait, double printScale);

// --- the title block's texts --------------------------------------------------------
QString PortraitTitle(int analysisFlags, int underlaySel);
QString LandscapeTitle(int analysisFlags);
// The landscape underlay line under the title ("" for none).
QString LandscapeUnderlayLine(int underlaySel);
// Status flags by panel row: 0 Licensed, 1 Construction Permit, 2
// Application, 3 Addition, 4 Vacant/Reserved, 5 Deleted, 6 Temp Authority.
QString StatusList(const std::array<bool, 7>& flags, bool portrait);
// True when text of this colour (red + 256 green + 65536 blue) reads on
// white paper; a key entry of a lighter colour prints its name in black
// beside a swatch of the colour.
bool ReadableOnWhite(std::int32_t color);
// Relation flags: co-channel, 1st, 2nd, 3rd adjacent, IF, TV6.
QString RelationList(const std::array<bool, 8>& flags);
// "NAD-83" unless the setting is exactly "NAD-27".
QString PrintDatumOf(const QString& setting);

// What one page prints besides the layers, gathered from the program's state
// before the page starts.
// The coverage level key as the printed key shows it: seven levels (the
// strongest first), their colours, the off flags of levels 1 to 6 and the
// people in each band when the coverage counted them.
struct CoverageKeyRows {
    std::array<std::int16_t, 7> levels{};
    std::array<std::int32_t, 7> colors{};
    std::array<bool, 7> off{};
    QString unit;   // printed right after each level, e.g. "dB(uV)"
    std::optional<std::array<std::int64_t, 7>> population;
};
// The level unit as printed: "dBu" reads "dB(uV)", "dBm" "dB(mW)".
QString PrintedLevelUnit(const QString& storedUnit);
// Population counts grouped "#,###,###" whatever the locale.
QString GroupedCount(std::int64_t n);

struct TitleInputs {
    int mode = 0;                 // ProgramMode
    int analysis = 0;             // gAnalysisFlags
    int underlay = 0;             // gUnderlaySel
    double printScale = 1'000'000;
    QString datum = QStringLiteral("NAD-83");
    bool ccRange = true;
    Nad83Place site;                   // the job's site
    QString owner, programLine, jobFile, masterDb, channelLine, rangeLine, comments, description;
    std::array<bool, 7> status{};
    std::array<bool, 8> relations{};
    // TV and AM: the status and channel lines' lists as their panel shows
    // them (the FM words and flags above would misstate them).
    QString statusText, relationText;
    CoverageKeyRows coverage;    // printed when analysis has bit 8 or underlay bit 32
};
TitleInputs GatherTitleInputs(int mode);

// The print walk: the screen walk of the mode's rows, on paper. It ignores the
// "noBorders" switch and draws nothing for layers that never print.
modRepaint::WalkTable PrintWalk(int mode);

// Prints the page on the surface (user scale already the page's): the layers
// slot by slot, polling the print's cancel flag before each, then (unless
// cancelled) the title block and the frame outline. `frame` carries the rows
// and switches of the layers. Returns false when cancelled.
// screenSymbolKm: the screen map's symbol size, put back while events run.
bool DrawPage(DrawSurface& P, const Page& page, const TitleInputs& in, const modRepaint::WalkTable& walk,
              modRepaint::RepaintFrame& frame, const modMapping::DrawOrder& order, double screenSymbolKm = 0);

// The whole print of the open job's map on the printer: one document of one
// page. True when printed or cancelled; false after a failure, which has been
// reported ("Printing Error"). The map's screen symbol size is restored on
// every path.
bool PrintMap(QPrinter& printer);
// The same with the walk given (tests, previews).
bool PrintMapWith(QPrinter& printer, const modRepaint::WalkTable& walk);

}  // namespace printmap
