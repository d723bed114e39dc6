// Distance to the contour on each one-degree radial, and the radial helpers:
// the eight-radial smoothing of the radial terrain, the completion of a
// contour given on some azimuths only, and the refresh of records of the
// older file layout.
#pragma once

#include "app/contours/FMContourInfo.h"

#include <array>
#include <vector>

// Computes records 1..count (records[0..count-1]). Each record whose Visible
// is not a fixed-distance code gets either a full Dist_to_Cont (km) or
// Visible 10 with Dist_to_Cont untouched: 10 when its terrain cannot be had,
// when its radial count is 7 or less, or when the curves cannot answer on a
// radial. With terrainFlag the radial terrain is computed first. Mexican
// protected contours (rules 40-49, or the job centre under the Mexican
// proposed kind) are circles by class.
void GCI_DistToContour(int count, bool terrainFlag, std::vector<FMContourInfo>& records);
// One record: the step of the processing runner's "ProcessFMContours".
void Proc_DistToContour(bool terrainFlag, FMContourInfo& record);

// Keeps the radials at 0, 45, ..., 315 degrees and lays the others on the
// straight line between their two neighbours of those eight (single precision,
// each step added to the value just written).
void GCI_MexicanizeRadials(std::array<float, 360>& radialTerrain);

// The radius (km) of a Mexican protected circle by class; 92 and false for a
// class the table does not list.
float MexicanCircleKm(const QString& stnClass, bool* listed = nullptr);

// Completes a contour given on some azimuths (values of 0 or more; below 0 =
// no value) by straight lines between the nearest given azimuths, round
// through north. Given values never change.
void DistNtoDist360(std::array<float, 360>& dist);
// Fills the azimuths strictly between the given azimuths a < b.
void FillIn(std::array<float, 360>& dist, int a, int b);

// A record of the older file layout made current: copied field by field
// (numRads capped at 360), then, unless it is a fixed-distance contour, its
// radial terrain and distances computed again.
void UpdateContourStation(FMContourInfo& old, FMContourInfo& target);
