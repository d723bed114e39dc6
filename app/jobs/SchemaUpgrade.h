// In-place upgrades of job databases, FM station databases and the local user
// database written by older program versions. Each is safe on a current file:
// a column or table that already exists makes its statement fail, and that
// refusal is the normal outcome, ignored. A path with no file does nothing.
//
//   UpdateVariousTables  fm_data gains fac_type varchar(3), facility_id int and
//                        asd_service char(2); asd_service is filled from
//                        app_service only when this call added it
//   UpdateMarkerTable    markers gains ShowDot Bit, ShowRing Bit, RingRadius int
//   UpdateTV6xTable      the table tv6x_data is created
//
// Added columns come after the existing ones; every reader names columns.
#pragma once

#include <QString>

void UpdateVariousTables(const QString& path);
void UpdateMarkerTable(const QString& path);
void UpdateTV6xTable(const QString& path);

// Clears the read-only flag of a file expanded or unpacked from a packed one,
// so it can be written. Nothing when no file is there; a file whose
// permissions cannot be changed goes to the error trap.
void MakeReadWrite(const QString& path);
