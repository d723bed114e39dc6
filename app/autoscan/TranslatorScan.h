// The translator contour AutoScan: a block of FM channels (201-220 or
// 221-300) for an FM translator at a site, sorted into possible locations
// (with the smallest share of the translator's interfering contour that stays
// outside the protected contours it faces), channels within three of a
// station whose protected contour holds the site, and channels short to a
// 73.207 intermediate-frequency separation (47 CFR 74.1204(g)).
//
// Deliberate differences from the classic scan: the scratch database is
// removed on every way out, Cancel included; a station whose class text is no
// FM class is searched as class A and logged instead of ending the channel's
// search; the station list has no 16-bit limit.
#pragma once

#include "app/autoscan/ScanContours.h"
#include "app/autoscan/ShortStations.h"
#include "app/core/ValueRange.h"

#include <QString>

#include <vector>

namespace autoscan {

// The translator's ERP: above nothing, to the 250 W a translator may radiate
// (47 CFR 74.1235).
inline constexpr valuerange::Range kTranslatorErp_kW{0, 0.25, true};

// Channel status codes of the translator scan.
inline constexpr std::int16_t kTxPossible = 0;
inline constexpr std::int16_t kTxIFShort = 1;
inline constexpr std::int16_t kTxInside = 2;

struct TranslatorScanInput {
    double lat = 0, lon = 0;      // site, NAD-83 degrees
    QString channelRange;         // cboChannels: "201-220", anything else 221-300
    QString power;                // txtPower, kW
    QString haat;                 // lblHAAT, m
    QString amsl;                 // lblAMSL, m
    QString jobDbPath;
};

// The translator's interfering contour levels (dBu) facing a class:
// co-channel, first adjacent, second and third adjacent (47 CFR 74.1204(a)).
std::array<float, 3> TranslatorInterferingLevels(std::int16_t facedClass);
// A station's protected contour (dBu, F(50,50)): 54 for B, 57 for B1, else 60.
float ProtectedLevel(std::int16_t cls);

// The IF test of one channel: flag 1 and the shortfall (km, below 0) when the
// smallest 73.207 IF clearance is negative.
void CheckForIFConflict(ContourSearch& s, int channel, std::int16_t& flag, float& shortfall);
// The translator's station search of one channel into s.affected.
void FindShortStationsForChannel(ContourSearch& s, int channel);

enum class TranslatorScanEnd { Complete, Cancelled };

struct TranslatorScanResult {
    TranslatorScanEnd end = TranslatorScanEnd::Complete;
    ChannelStatus status = NewStatusTable();
    ChannelValues values = NewValueTable();
    QString statusText;
};

// One scan; throws when an input text is no number (the lists stay as they were).
TranslatorScanResult AutoScanContours(ContourSearch& s, const TranslatorScanInput& in, const ScanContours& contours,
                                      const ContourScanHooks& hooks);

}  // namespace autoscan
