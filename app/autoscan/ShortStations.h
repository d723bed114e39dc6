// The short-station searches of the contour AutoScans and the separation
// tests of the NCE window: which stations of the job lie closer to the
// proposed site than a search distance for their class and channel relation
// (only those get contours), and whether a channel is clear of, or in
// conflict with, the selected stations by the 73.207 / 73.215 separations.
//
// Deliberate differences from the classic searches:
//   - a search that fails on a channel marks that channel kSearchFailed (and
//     a failure of the whole range every undecided channel), never "clear";
//   - a station whose class text is no FM class is searched as class A (the
//     line method's reading) and logged, instead of ending the channel's
//     search with an error dialog;
//   - the lists have no 16-bit limit.
#pragma once

#include "app/allocation/FMStation.h"
#include "app/autoscan/ScanQuery.h"
#include "app/core/Contour.h"
#include "platform/db/Database.h"

#include <array>
#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <vector>

namespace autoscan {

// Channel status codes of the contour AutoScans.
inline constexpr std::int16_t kUndecided = 0;
inline constexpr std::int16_t k207Conflict = 1;
inline constexpr std::int16_t k215Conflict = 2;
inline constexpr std::int16_t kClear = 3;
inline constexpr std::int16_t kInProtected = 5;
inline constexpr std::int16_t kPartlyClear = 6;
inline constexpr std::int16_t kInInterfering = 7;
inline constexpr std::int16_t kSearchFailed = 9;

// Per-channel tables, indexed by the channel number itself.
inline constexpr int kChannelSlots = 360;
using ChannelStatus = std::vector<std::int16_t>;
using ChannelValues = std::vector<float>;
inline ChannelStatus NewStatusTable() { return ChannelStatus(kChannelSlots, 0); }
inline ChannelValues NewValueTable() { return ChannelValues(kChannelSlots, 0.0f); }

// One possibly affected station of the commercial, NCE and translator searches.
struct AffectedStation_Type {
    Nad83Place site;                      // the station's site, from its row
    std::int32_t application_id = 0;
    std::int16_t station_channel = 0;
    std::int16_t station_class = -1;
    std::shared_ptr<Contour> protectedContour;   // translator scan: filled by the contour stage
};

// One possibly affected station of the line method, with the NCE engine's
// contour reach toward the site.
struct LINEAffectedStation_Type {
    Nad83Place site;                      // the station's site, from its row
    std::int32_t application_id = 0;
    std::int16_t station_channel = 0;
    std::int16_t station_class = -1;
    float AntAMSL = 0;                    // m
    std::string borderTag;                // "AC", "AM" or the station's border code
    std::string callsign;
    std::array<float, 4> ContourLevel{};  // dBu: protected, co-, first-, second/third-adjacent interfering
    std::array<int, 4> ContourCurve{};    // 0 F(50,50), 1 F(50,10)
    std::array<float, 4> ContourDist{};   // km from the station toward the site
    double bearing = 0;                   // degrees, from the station toward the site
    double distance = 0;                  // km
    double RadialERP = 0;                 // kW toward the site
    double RadialHAAT = 0;                // m along that radial
    bool contourFailed = false;           // the reach could not be computed
};

// What a contour-AutoScan search reads: the job, the proposed station
// (ProposedStation), the channel range and the station choices.
struct ContourSearch {
    db::Database* job = nullptr;          // the scan table is prepared on it
    FMStation_Type proposed;              // site, classes; the channel is set per test
    int firstChan = 201, lastChan = 220;  // ScanFirstChan, ScanLastChan
    StationChoices choices;
    std::function<bool()> xlators = PanelXlators;
    std::function<bool()> lpfms = PanelLPFMs;
    std::function<bool()> tv6 = PanelTV6;
    bool czAsC0 = false;
    // Unknown station classes and other passed-over faults (default: error log).
    std::function<void(const std::string&)> log;
    // The window's affected-station list of the commercial and NCE members.
    std::vector<AffectedStation_Type> affected;
};

// The line method (NCE engine): the stations of one channel whose clearance
// against the NCE search distance is negative; throws on a database error.
std::vector<LINEAffectedStation_Type> LINEFindShortStationsForChannelNCE(ContourSearch& s, std::int16_t cls,
                                                                        int channel);
// Appends unless the application id is already listed (first occurrence kept).
void LINEAddAffectedID(std::vector<LINEAffectedStation_Type>& list, const LINEAffectedStation_Type& st);
// The union over the undecided channels of the range; a channel with no such
// station becomes kClear, a channel whose search failed kSearchFailed.
std::vector<LINEAffectedStation_Type> LINEFindShortStationsNCE(ContourSearch& s, std::int16_t cls,
                                                              ChannelStatus& status);

// The commercial (73.207 separations) and NCE (search distance, channels
// below 221) members: possibly affected stations go to s.affected.
void FindShortStationsForChannelCom(ContourSearch& s, std::int16_t cls, int channel);
void FindShortStationsForChannelNCE(ContourSearch& s, std::int16_t cls, int channel);
void FindShortStationsCom(ContourSearch& s, std::int16_t cls, ChannelStatus& status);
void FindShortStationsNCE(ContourSearch& s, std::int16_t cls, ChannelStatus& status);
void AddAffectedID(std::vector<AffectedStation_Type>& list, const AffectedStation_Type& st);

// --- the separation tests of one channel (status and value written) -------
void CheckFor207Clear(ContourSearch& s, int channel, std::int16_t& status, float& value);
void CheckFor207ConflictNCE(ContourSearch& s, int channel, std::int16_t& status, float& value);
void CheckFor215Conflict(ContourSearch& s, int channel, std::int16_t& status, float& value);
void CheckFor215ConflictNCE(ContourSearch& s, int channel, std::int16_t& status, float& value);
// Each runs its test for the undecided channels of its range: channels 220 to
// 300 for Filter207Clears, firstChan to lastChan for the others.
void Filter207Clears(ContourSearch& s, ChannelStatus& status, ChannelValues& values);
void Filter207ConflictsNCE(ContourSearch& s, ChannelStatus& status, ChannelValues& values);
void Filter215Conflicts(ContourSearch& s, ChannelStatus& status, ChannelValues& values);
void Filter215ConflictsNCE(ContourSearch& s, ChannelStatus& status, ChannelValues& values);

// The share (percent) of the proposed contour's area outside the other: 100
// with no overlap or a missing contour, 0 when wholly inside. Throws for a
// proposed contour of area 0.
float ContourOverlapPercentage(const Contour* proposed, const Contour* other);

// The class a search uses for a station class text that is no class (A), logged.
std::int16_t SearchClass(ContourSearch& s, std::int16_t cls, const FMStation_Type& st);

}  // namespace autoscan
