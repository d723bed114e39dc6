// What a contour request builds: the contour kind (the "Add Contour Type:"
// choice), the interfering contours the pair kinds add, the five contour
// colours and the protected level of the job's own class (47 CFR 73.215(a)).
#pragma once

#include <QString>

#include <cstdint>

class ContourRequest;

// Contour kinds (the question's options).
namespace ContourKind {
inline constexpr int kAffected = 0, kAffectedCanada = 1, kProposed = 2, kUser = 3, k70_60_54 = 4, kGradeAB = 5,
                     kProposedCanada = 6, kProposedPuertoRico = 7, kProposedMexico = 8, kAffectedMexico = 9,
                     kAffectedPuertoRico = 10;
}

// The set of records a contour kind builds.
enum class ContourSet {
    ProtectedInterfering,   // a protected contour and the chosen interfering ones (every other kind)
    User,                   // one contour at the user's level and curve (kUser)
    Fixed70_60_54,          // the 70, 60 and 54 dBu contours (k70_60_54)
    GradeAB,                // the TV Grade A and B contours (kGradeAB)
};
ContourSet SetOfKind(int contourKind);

// Indices of gIntChoice, in the order of their settings keys.
enum IntChoice {
    IntB, IntB1, IntOther, IntC_Can, IntOther_Can, IntB_Mex, IntB1_Mex, IntOther_Mex,
    IncB_PR, IncB1_PR, IncA_PR, CoChan_PR, FirstAdj_PR, Adj23_PR, kIntChoiceCount
};
const char* IntChoiceKey(int choice);
// What the engine takes for an include flag nothing has stored yet; the
// question shows the same, so a tick seen is the tick used.
const char* IntChoiceDefault(int choice);

// Protected level (dBu) of a class on a channel: 60 in the reserved band
// (channel 220 and below), else 54 for "B", 57 for "B1", 60 for the rest.
int ProtectedLevel(int chan, const QString& stnClass);

// The short-spacing factor of the job: 1.5 in the reserved band (channel 220
// and below), else 1.0.
float ShortSpacingFactor();

// First step of every request: gJobProtLevel from the job channel and class,
// and the colours from the settings. Returns ShortSpacingFactor().
float SetUpContourRequest();

// Shows the question when Con_Ask is "1" (pre-selecting the pair options by
// the request: proposed for the job centre, affected and proposed by a
// station's channel) and loads gIntChoice. True when the question was shown.
bool GCI_WhatContours(const ContourRequest& request);
