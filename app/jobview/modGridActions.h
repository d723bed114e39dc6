// What the station table pop-up's items do with the right-clicked station
// (the selection in modPanelState): centre the map on it, hide or unhide it,
// delete a user-edited AM station. The main window's menu items call these
// inside the pop-up, while gPopupSource names the table.
#pragma once

#include "platform/tools/GeoPlace.h"

#include <QString>

#include <functional>
#include <optional>
#include <utility>

namespace gridactions {

// The station's site "Center Map Here" moves the map to, in the datum of the
// table it was read from (an AM job's systems keep NAD 27, its other tables
// NAD 83), or nothing when the pop-up source is no job map or table, or the
// row's service has no table. Throws when the station's row is missing.
std::optional<GeoPlace> StationCentre();
void mnuPUMapCenterHere_Click();

// FM jobs only: the hidden mark put in front of the call sign in fm_data, or
// taken away. gNewCallsign receives the new text; the job counts as changed.
void mnuPUGridHide_Click();
void mnuPUGridunHide_Click();

// AM jobs only, user-edited stations only (ids from 20,000,000 on): the
// station's rows go from every AM station table of the job.
void mnuPUGridDeleteEdited_Click();

// The hook that deletes an edited AM station (the AM subsystem's); without it
// the rows are deleted from the AM job tables that carry ant_sys_id.
void SetEditedRecordRemover(std::function<void(const QString& jobDbPath, long antSysId)> remover);

}  // namespace gridactions
