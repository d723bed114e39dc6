// Contour requests: the one road by which a user action puts FM contours
// into the open job. A request settles the contour kind, builds the records,
// drops those the current group already holds, has their distances computed
// in the processing runner ("ProcessFMContours") and stores them in the
// current group (or puts an edited record back), then refreshes the contour
// manager and the map.
//
// Keys: a station's application_id; -999 the proposed site at the map centre
// ("Proposed"); -9 the stations short-spaced to the job ("Affected"); -50 the
// FM stations of the station table ("Table"); -99 the single-contour editor's
// record; -98 a record changed in "Edit Multiple Contours".
#pragma once

#include "app/contours/ContourSets.h"

#include <QString>

#include <cstdint>

void GetContourInfo(std::int32_t key);
// The contours of a TV channel 6 station (kinds 3, 4 and 5 only).
void GetTV6ContourInfo(std::int32_t key);

// The name of the next proposed-site contour of the current group:
// "Proposed-", "Canadian-", "PuertoRican-", "Mexican-" or "Prop-" by the
// contour kind, followed by one more than the highest number in use.
QString NextPropID();

// The record under edit (gContours at gContourIndex); empty when cancelled.
void GCI_EditedContour(ContourRecords& records, QString& result);
void GCI_EditedMultiContour(ContourRecords& records, QString& result);

// Computes the records' distances one by one (terrain first with
// terrainFlag) as a batch of the processing display (ContourDialogue). False,
// with the records as they were, when the batch did not run to its end.
bool ProcessFMContours(ContourRecords& records, bool terrainFlag);
