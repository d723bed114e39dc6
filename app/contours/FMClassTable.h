// The FM class table: for each FM class (indexed by its class number, -1
// "Unknown" to 16 "DB") the largest and smallest ERP, the reference HAAT at
// which the largest ERP reaches the reference distance to the class contour
// (47 CFR 73.211(b)(1), 73.811, 73.853), and that distance. Filled once at
// start-up by InitContour; read-only afterwards.
//
// Maximum ERP of a class at a height (GetMaxERP) and of a translator by the
// HAAT tables of 47 CFR 74.1235(b) (GetDXmERP).
#pragma once

#include "app/core/FmZones.h"
#include "app/core/ValueRange.h"

#include <QString>

#include <array>
#include <cstdint>
#include <optional>

// The FM ERP range kFMErp_kW is the classes' (app/core/FmZones.h).

struct FMClassInfo {
    QString ClassName;
    float MaxERP = 0;         // kW
    float MinERP = 0;         // kW
    std::int16_t RefHAAT = 0; // m
    float RefDist = 0;        // km
};

// Fills the 18 rows.
void InitContour();
// The row of a class number; nullopt for a number without a row (17 "C*", 18
// "x2" and anything outside -1..16), so no reader indexes past the table.
std::optional<FMClassInfo> FMClassRow(int classNumber);
// The whole table, row 0 for class number -1.
const std::array<FMClassInfo, 18>& FMClassTable();

// Maximum ERP (kW) of a class at HAAT + offset metres: the class maximum up to
// the reference HAAT, above it the ERP whose 60 dBu F(50,50) contour lies at
// the reference distance, rounded to the class's ERP step. 0 for the
// translator class numbers 15, 18, 19 and for a class without a row (after
// the error report).
float GetMaxERP(int classNumber, int channel, float haatM, int offsetM);

// Maximum translator ERP (W) at a HAAT (m), rounded to whole metres, from the
// Zone I-A table (zone 1) or the table of the other zones; Con_DXZone "0"
// asks the user for the zone.
float GetDXmERP(float haatM);
// The same tables without the zone question: zoneIA picks the first table.
float TranslatorMaxERPWatts(float haatM, bool zoneIA);

// Asks (through ContourDialogue) whether a translator site takes the first
// table of 47 CFR 74.1235(b): east of the Mississippi River or in Zone I-A
// (Puerto Rico, the Virgin Islands and California south of 40 degrees north
// latitude, 47 CFR 73.205(b)). True for Yes; throws when nobody can be asked.
bool AskTranslatorZoneIA();
