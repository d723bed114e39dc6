// The station key lists of the group requests: the stations short-spaced to
// the job ("Affected"; for a translator job the stations near it on related
// channels) and the FM stations of the station table ("Table"). A list whose
// entry 1 has Key -1 holds no station.
#pragma once

#include "app/contours/ContourEngine.h"

// Stations closer than factor x their 73.207 separation (hidden, AM, TV and
// IF rows left out), last row of the station list first. Mexican stations
// (rules 40-49) are in use only inside the separation itself.
void GetShortKeys(ShortsList& list, bool showList, float factor);
// The "FM" and "ED" rows of the station table in its order, hidden rows left
// out; the -1 entry when there is no station table or no such row.
void GetTableKeys(ShortsList& list, bool showList);
// Translators, LPFM and full-service stations of a translator job on the job
// channel or within three channels, nearer the map centre than the limit of
// their class and relation.
void GCI_GetShortTranslators(ShortsList& list);
