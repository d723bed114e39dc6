// Checks of the unpacked station databases before they are used. Each answers
// True when the file exists and holds the tables the program reads (names
// compared without regard to case), and otherwise shows its own message box
// and answers False; callers add no message of their own.
//
//   ValidFMDFile    fm_data am_data tv6_data tv6x_data information party   5 or 6
//   ValidTVDFile    tv_eng_data dtv_facility facility application
//                   information party                                       5 or 6
//   ValidStructFile structure information                                  2
//   ValidAMDFile    am_ant_sys am_augs am_eng_data information am_towers
//                   amcmnts application party intl_tracking fac_party
//                   facility                                               11
//
// The FM, TV and AM checks record the version in information.version
// (DbState().gFMDBVersion, ...). ValidFMDFile also adds the fm_data columns an
// older database lacks (facility_id and asd_service below version 1.22,
// vert_erp below 1.6), runs the schema upgrades, and records whether the
// station database holds tv6x_data. While Globals().gProcessingTask is "NoOp"
// it is checking the local user database: the marker and tv6x_data upgrades
// run too and the tv6x flag is left alone.
#pragma once

#include <QString>

bool ValidFMDFile(const QString& path);
bool ValidTVDFile(const QString& path);
bool ValidStructFile(const QString& path);
bool ValidAMDFile(const QString& path);
// The same checks of the work copy of a file the user chose, named in the
// messages as shownAs: a file that is no SQLite database, or lacks the table
// of its stations (fm_data, tv_eng_data), is refused in one plain message
// naming it and the reason.
bool ValidFMDFile(const QString& path, const QString& shownAs);
bool ValidTVDFile(const QString& path, const QString& shownAs);
bool ValidAMDFile(const QString& path, const QString& shownAs);

