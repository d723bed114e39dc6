// What a contour request builds: the contour kind (the "Add Contour Type:"
// choice), the interfering contours the pair kinds add, the five contour
// colours and the protected level of the job's own class (47 CFR 73.215(a)).
#pragma once

#include <QString>

#include <cstdint>

struct StationRecord;

// Contour kinds (the question's options).
namespace ContourKind {
inline constexpr int kAffected = 0, kAffectedCanada = 1, kProposed = 2, kUser = 3, k70_60_54 = 4, kGradeAB = 5,
                     kProposedCanada = 6, kProposedPuertoRico = 7, kProposedMexico = 8, kAffectedMexico = 9,
                     kAffectedPuertoRico = 10;
}

// Indices of gIntChoice, in the order of their settings keys.
enum IntChoice {
    IntB, IntB1, IntOther, IntC_Can, IntOther_Can, IntB_Mex, IntB1_Mex, IntOther_Mex,
    IncB_PR, IncB1_PR, IncA_PR, CoChan_PR, FirstAdj_PR, Adj23_PR, kIntChoiceCount
};
const char* IntChoiceKey(int choice);

// Protected level (dBu) of a class on a channel: 60 in the reserved band
// (channel 220 and below), else 54 for "B", 57 for "B1", 60 for the rest.
int ProtectedLevel(int chan, const QString& stnClass);

// First step of every request: gJobProtLevel from the job channel and class,
// and the colours from the settings. Returns the short-spacing factor (1.5 in
// the reserved band, else 1.0).
float SetUpContourRequest();

// Shows the question when Con_Ask is "1" (pre-selecting the pair options by
// the key) and loads gIntChoice. True when the question was shown.
// `station`: the rows of a station key (key > 0), read by the request.
bool GCI_WhatContours(std::int32_t key, const StationRecord* station = nullptr);
