// The separation AutoScan: for a station of the job's class at the map
// centre, the smallest clearance (distance less the minimum separation of
// 47 CFR 73.207, or 73.215 when that overlay alone is chosen) on every FM
// channel 200 to 300 against the job's FM stations and, where 73.207(c) or
// 73.525 applies, the TV channel 6 stations. No contours, no terrain.
//
// Deliberate difference from the classic scan: a channel whose examination
// fails (a database error, a field that is no number) is reported, listed as
// failed at the end of the list and never counted as an opening; the classic
// scan listed it as "0.00", an opening. The list compares clearances as it
// shows them, so equal clearances always keep their channel order.
#pragma once

#include "app/allocation/FMStation.h"
#include "app/autoscan/ScanQuery.h"
#include "platform/db/Database.h"

#include <QString>
#include <QStringList>

#include <exception>
#include <functional>
#include <memory>
#include <unordered_map>

class ProcessingProgress;

namespace autoscan {

inline constexpr int kSepFirstChannel = 200;
inline constexpr int kSepLastChannel = 300;
// The clearance of a channel that nothing constrains, km.
inline constexpr float kNoConstraint_km = 350.0f;

// True when the 73.215 tables apply: the 73.215 overlay alone (exactly 2).
bool Use215(std::int32_t analysisFlags);

// What one scan reads besides the job database.
struct SepScanInput {
    double lat = 0, lon = 0;          // site, NAD-83 degrees, east positive
    std::int16_t cls = -1;            // FM class number of the proposed station
    std::int16_t intlCls = -1;
    StationChoices choices;           // copied at the start (InitValues, Rescan)
    // Read at the moment of use: Translators, LPFMs, TV Ch 6, the analysis flags.
    std::function<bool()> xlators = PanelXlators;
    std::function<bool()> lpfms = PanelLPFMs;
    std::function<bool()> tv6 = PanelTV6;
    std::function<std::int32_t()> analysisFlags;
    bool czAsC0 = false;              // Map/gMapCZasC0 "1": C* looked up as C0
};

// The FM stations a scan may examine, read once with the channel-independent
// part of the station condition (statuses, classes, services) and grouped by
// channel: each channel then takes the stations of its related channels, the
// same stations its own condition selects. A row is read into a record (and
// measured) the first time a channel needs it; a row whose fields cannot be
// read fails every channel that needs it.
class SepStations {
public:
    // Throws on a database error.
    void Load(db::Database& job, const SepScanInput& in);
    // The smallest clearance of the FM stations on the channel; throws when a
    // needed row cannot be read.
    float MinClearance(const SepScanInput& in, int channel, bool rule215);

private:
    struct Row {
        StationValues values;
        bool read = false;
        std::exception_ptr error;
        std::unique_ptr<FMStation_Type> station;   // made when first needed
    };
    std::vector<Row> rows_;
    std::unordered_map<int, std::vector<std::size_t>> byChannel_;
    bool xlators_ = false, lpfms_ = false;
};

// The smallest clearance (km) on one channel over the loaded stations and,
// where 73.207(c) or 73.525 applies, the job's TV channel 6 stations;
// kNoConstraint_km when nothing constrains it. Throws on a database or field
// error.
float FindMinClearance(db::Database& job, SepStations& stations, const SepScanInput& in, int channel, bool rule215);

// One list item: the channel, a tab and the clearance "0.00".
QString ClearanceItem(int channel, float clearance_km);
// Inserts in descending order of clearance as shown (two decimals); equal
// clearances keep channel order.
void InsertIntoList(QStringList& list, int channel, float clearance_km);

struct SepScanResult {
    QStringList items;           // the valued items in list order
    QStringList failedItems;     // "<channel>\tfailed", in channel order
    int openings = 0;
    bool aborted = false;
    bool rule215 = false;
    QString statusText;          // the result line
    // The list as shown: the valued items, then the failed ones.
    QStringList shownItems() const { return items + failedItems; }
};

// The result line: "Scanning complete: N opening(s) found." and, when some
// channels failed, how many.
QString CompletionText(int openings, int failed);

// Callbacks of a running scan; every member is optional.
struct SepScanHooks {
    ProcessingProgress* progress = nullptr;        // stage text and yield, once per channel
    std::function<bool()> aborted;                 // tested once per channel, after the yield
    std::function<void(int channel, std::exception_ptr)> channelFailed;
    std::function<void(const SepScanResult&)> channelDone;   // after each channel is listed
};

// Channels 200 to 300 in rising order.
SepScanResult ScanChannels(db::Database& job, const SepScanInput& in, const SepScanHooks& hooks);

}  // namespace autoscan
