// TV contour definitions: the band of a channel, the protected and
// interfering contour values of a pair of TV services (47 CFR 73.622(e),
// 73.623(c), 74.705, 74.706, 74.707, 74.708), the fixed contours a user can
// ask for, and the "Add Contour Type:" choices turned into partly filled
// records. Pure: no settings store, no database, no dialog.
#pragma once

#include "app/contours/TVContourInfo.h"

#include <QString>
#include <QStringList>

#include <array>
#include <cstdint>
#include <functional>
#include <optional>
#include <vector>

// 0 low VHF (2-6), 1 high VHF (7-13), 2 UHF (14-69), -1 no TV channel.
int GetTVBand(int channel);

// Service codes of a pair of stations.
namespace TVService {
inline constexpr int kDigitalTV = 0;
inline constexpr int kDigitalLPTV = 1;
inline constexpr int kAnalogLPTV = 2;
inline constexpr int kDigitalClassA = 3;
inline constexpr int kAnalogClassA = 4;
inline constexpr int kNone = -1;   // a service with no rules
}  // namespace TVService

// Channel relation of the undesired station to the desired channel N:
// 0 N, 1 N+1, 2 N-1, 3 N+2, 4 N-2, 5 N+3, 6 N-3, 7 N+4, 8 N-4, 9 N+7, 10 N-7,
// 11 N+8, 12 N-8, 13 N+14, 14 N+15; -1 for any other difference.
int TVRelationOfChannels(int desiredChan, int undesiredChan);

struct TVContourDefn {
    float ProtdBu = 0;      // protected contour of the desired station, 0 none
    int ProtCurve = 2;
    float IntdBu = 0;       // interfering contour of the undesired station, 0 none
    int IntCurve = 1;
    bool Valid() const { return ProtdBu != 0 && IntdBu != 0; }
};

// The two contour values of a desired/undesired pair. mask: 0 stringent, 1
// simple emission mask of a digital low-power or Class A undesired station;
// offsetCarrier: the undesired analog station has an offset carrier. Both
// values are 0 when no rule covers the pair.
TVContourDefn GetTVContourDefn(int desiredSvc, int undesiredSvc, int band, int mask, bool offsetCarrier,
                               int relation);

// The interfering contour value of the "Add Contour Type:" dialog's fourth page.
// band 0..2, services 0 "DTV", 1 "DLP,A,X", 2 "ALP,A,X", stringent mask,
// relation 0..11 of the dialog. nullopt for the combinations no rule covers
// (co-channel analog into analog, first adjacent from a full-power digital or
// an analog station).
std::optional<float> GetTVIntContour(int band, int protectedSvc, int interferingSvc, bool stringent, int relation);

// The dialog's captions of its twelve interfering relations.
QString TVIntRelationCaption(int relation);

// One fixed contour of the dialog (bit b of Con_TVContours).
struct TVFixedContour {
    const char* what;
    float dBu;
    std::int16_t curve;
    bool useDepAngle;
    std::int32_t color;
};
const std::array<TVFixedContour, 12>& TVFixedContours();

// The "Add Contour Type:" choices read through setting(key, default) turned into
// records holding only their level, curve, colour and pattern flags: the
// fixed contours by bit, the user-defined ones, then the interfering ones by
// relation. Relations no rule covers are left out and named in leftOut.
std::vector<TVContourInfo> TVChosenContours(const std::function<QString(const QString&, const QString&)>& setting,
                                            QStringList* leftOut = nullptr);
