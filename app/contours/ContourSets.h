// The contour records a request builds: the proposed site at the job centre,
// one station, or every station of a key list, each with the levels, curves,
// roles and colours of its contour kind. Protected and interfering levels
// follow 47 CFR 73.215(a): protected 60 dBu (57 for class B1, 54 for class B
// above channel 220) on F(50,50); interfering on F(50,10) at the protected
// level -20 dB co-channel, -6 dB first adjacent, +40 dB second and third
// adjacent. Canadian sets follow the US-Canada agreement (protected 54, class
// C 58; second adjacent +20).
//
// Records are returned in a vector (record i at [i-1]); every builder
// replaces the caller's records.
#pragma once

#include "app/contours/ContourEngine.h"

#include <array>
#include <cstdint>
#include <functional>
#include <variant>
#include <vector>

using ContourRecords = std::vector<FMContourInfo>;

// The proposed site at the job centre, with the facilities the job-centre
// dialogs settled for it.
struct JobCentreSite {
    JobCentreInput answers;
};

// What a set is built of: one station's rows, the job centre, or every
// station of a key list (each used entry carrying its station's rows, as a
// list's request reads them).
using ContourSource =
    std::variant<std::reference_wrapper<const StationRecord>, JobCentreSite, std::reference_wrapper<const ShortsList>>;

// What a set is built under, as the request's kind question left it: the
// contour kind, the interfering groups chosen, the job's protected level and
// the colours of the slots. The builders read these from here, never from the
// engine, so the records of a request are those of its own choice whatever
// request came after.
struct ContourKindChoice {
    int kind = 0;
    std::array<bool, 14> intChoice{};
    int protLevel = 60;
    ContourColours colours = kDefaultContourColours;
};
// The engine's current choice (the last request's).
ContourKindChoice EngineKindChoice();

// The job-centre record from the job-centre dialogs' answers, the map centre,
// the job channel and class and the contour settings. False after an error
// (trapped; the record is then incomplete), among them an ERP outside
// kFMErp_kW or an antenna AMSL or HAAT outside modPropagation's
// kAntennaAmsl_m and kAntennaHaat_m, refused by name.
bool GCI_loadJobCenter(FMContourInfo& record, const JobCentreInput& answers, int kind);
// The job centre's protected record and the interfering groups chosen for the
// contour kind (count records). False after an error (trapped).
bool GCI_JobCenterContour(ContourRecords& records, int count, const JobCentreInput& answers,
                          const ContourKindChoice& choice);

// Set builders, under the choice's kind (the job centre's record) and colours.
void GCI_AddServiceContour(const ContourSource& source, ContourRecords& records, float level, int curve,
                           const ContourKindChoice& choice);
void GCI_Add70_60_54Contour(const ContourSource& source, ContourRecords& records, const ContourKindChoice& choice);
void GCI_Add68_47Contour(const ContourSource& source, ContourRecords& records, const ContourKindChoice& choice);

// Role builders, each stamping the colour of its slot.
void GCI_AddProposedProtCont(FMContourInfo& record, int kind, const ContourColours& colours);
void GCI_AddAffectedProtCont(FMContourInfo& record, const ContourColours& colours);
// Stamps records[0..2] with the co-channel, first and second/third adjacent
// interfering contours of a class group (0 class B, 1 class B1, 2 others).
void GCI_AddProposedIntCont(std::vector<FMContourInfo>& scratch, int group, const ContourColours& colours);
void GCI_AddAffectedIntCont(FMContourInfo& record, int protLevel, const ContourColours& colours);

// The protected/interfering pair kinds (every kind but 3, 4 and 5).
void GCI_AddPIContour(const ContourSource& source, ContourRecords& records, const ContourKindChoice& choice);
