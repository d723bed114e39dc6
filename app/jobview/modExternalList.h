// The external station list: stations gathered one at a time from an FM job's
// station table and saved as a CSV file. Program-wide; not part of a job.
#pragma once

#include "app/allocation/clsSPRIL.h"

#include <QString>

#include <vector>

namespace externallist {

// gExternalList, in the order of adding; empty when Nothing.
std::vector<clsSPRIL>& List();
bool Contains(long appId);

// How the submenu opens for a station: which items are enabled.
struct SubmenuState {
    bool add = true;
    bool remove = false;
    bool clear = false;
    bool save = false;
};
SubmenuState mnuPUGridExternalList_Click(long selAppId);

// The station's kind in the open FM job: -1 none, 70 TV channel 6, 80 AM, 0 FM.
int StationKind(const QString& jobDbPath, long appId);

void mnuPUGridExternalListAdd_Click();
void mnuPUGridExternalListRemove_Click();
void mnuPUGridExternalListClear_Click();
void mnuPUGridExternalListSave_Click();

// Writes the list (header and one line per entry, CRLF) whole, by temporary
// file and rename.
void WriteList(const QString& path, const std::vector<clsSPRIL>& entries);

}  // namespace externallist
