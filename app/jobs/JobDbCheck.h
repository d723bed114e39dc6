// Checks of a job database when its job is opened, the channel repair they
// offer, and the one-field write of the job's information row.
//
//   ValidJobFile    FM job: 5 or 6 of fm_data am_data tv6_data tv6x_data
//                   information party; TChan 200..300 (repair value 221)
//   ValidTVJobFile  TV job: exactly 10 of am_data markers information
//                   application fac_party facility gen_app_indicators party
//                   supp_facility intl_tracking dtv_facility tv_eng_data;
//                   TChan 2..69 (repair value 13)
// Both require a whole information row (CDate, TChan, Comments, Source, TLat,
// TLon, [TClass], OffSetN, OffSetW, ScanRange, each present and convertible),
// TLat within -90..90 and TLon within -180..180. A refusal shows "Invalid or
// Damaged Jobfile!" (the FM check sends a broken information row to the error
// trap instead). An FM job that passes is brought to the current schema.
//
// The caller has made the job current (gJobDBPath, gJobFilePath), since a
// repair saves it.
#pragma once

#include <QString>
#include <QVariant>

bool ValidJobFile(const QString& path);
bool ValidTVJobFile(const QString& path);

// Writes one column of the first information row. True when it was stored.
// Any failure (no file, not a database, no row, no such column) shows
// "Update Failed!" and answers False; a missing file is a failure too, so a
// repair is never reported as done when nothing was written.
bool UpdateInfoTable(const QString& path, const QString& column, const QVariant& value);
