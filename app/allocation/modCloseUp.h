#pragma once
// The close-up station list: the work table `TempCloseUpDisplay` of the open
// job database, rebuilt at every repaint of the map's close-up window for the
// close-up centre (View().closeUpCentre). In FM mode it holds the FM set
// of the job station list less fac_type, with every distance, bearing, offset
// and clearance measured from the close-up centre while the separations still
// come from the proposed FM station; in AM mode the AM set measured from the
// centre, with frequency windows instead of exact frequencies; in TV mode the
// TV set of the job list, distances, bearings, offsets and clearances
// measured from the centre, the separations those of the proposed channel.
//
// The rebuild shares the job list's guards: one transaction, a refused drop
// retried and then reported (the program is never ended), and no second build
// while one runs. Unlike the job list it leaves NewDataCurrent, the station
// table, the menus and the proposed-station globals alone.

#include "app/allocation/modStationList.h"

namespace modCloseUp {

using modStationList::BuildOutcome;

// By program mode: AM -> NewAMCloseupData, TV -> NewTVCloseupData, else
// NewFMCloseupData.
BuildOutcome NewCloseupData(db::Database& job);
BuildOutcome NewFMCloseupData(db::Database& job);
BuildOutcome NewAMCloseupData(db::Database& job);
BuildOutcome NewTVCloseupData(db::Database& job);

}  // namespace modCloseUp
