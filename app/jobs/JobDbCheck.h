// Checks of a job database when its job is opened, the channel repair they
// offer, and the one-field write of the job's information row.
//
//   ValidJobFile    FM job: 5 or 6 of fm_data am_data tv6_data tv6x_data
//                   information party; TChan 200..300 (repair value 221)
//   ValidTVJobFile  TV job: exactly 10 of am_data markers information
//                   application fac_party facility gen_app_indicators party
//                   supp_facility intl_tracking dtv_facility tv_eng_data;
//                   TChan 2..69 (repair value: the channel of the job's
//                   station at its site, else 13)
// Both require one information row, whole (TChan, TLat, TLon, each present
// and convertible; a creation date, comments, source, scan range, centre
// offset or FM job's class that does not read is set aside,
// JobRecordSettings.h),
// TLat within -90..90 and TLon within -180..180, and no station power (FM
// fm_data max_horiz_erp, horiz_erp, vert_erp and tv6x_data effective_erp; TV
// tv_eng_data effective_erp and dtv_allotment erp) that is negative or not a
// number. A refusal shows "Invalid or
// Damaged Jobfile!" with the job file and, for a bad field, the field and
// what is wrong with it. An FM job that passes is brought to the current
// schema.
//
// The repair question says what Yes sets. A repair changes the job database
// only and is noted in JobFiles().repairedAtOpen: the open then counts the job
// as changed, and the job file is written when the user saves it. The caller
// has made the job current (gJobDBPath, gJobFilePath), so the file is named.
#pragma once

#include "platform/tools/Range.h"

#include <QString>
#include <QStringList>
#include <QVariant>

namespace db {
class Database;
}

bool ValidJobFile(const QString& path);
bool ValidTVJobFile(const QString& path);

// Whether the job database opens and holds the tables of a job of `mode`
// (0 FM, 1 AM, 2 TV) as the checks above count them; an AM job holds all ten
// station tables of its kind, as the AM job check asks. It shows and asks
// nothing and changes nothing, so a job file can be refused on it before the
// job open till then is closed.
bool HasJobTablesOf(const QString& path, int mode);

// "<field>: <why>" when a site is off the globe (latitude outside -90..90,
// longitude outside -180..180, or not a number); empty when it lies on it.
QString SiteProblem(double lat, double lon, const char* latField, const char* lonField);
// The AM broadcast band of the FCC's rules (47 CFR 73.14), in whole kHz.
inline constexpr valuerange::Range kAMBand_kHz{530, 1700, false, true};
// A frequency of that band on its 10 kHz raster (1005 kHz is none).
bool IsAMFrequency(double kHz);
// What is wrong with an AM job database's information row (TFreq off the
// 530..1700 kHz band or its 10 kHz raster, a site off the globe, a field
// of TFreq, TLat, TLon that does not read), as the refusal says it; empty
// when it reads. A station's power is no part of it: one no study can use
// costs that station where it is read.
QString AMJobInformationProblem(const QString& path);

// The station powers no study can use (negative, a text that is no number,
// an infinity) in the power columns of a program mode (0 FM, 1 AM, 2 TV),
// one line each ("<table.column>: <why> (station ...)"), at most `limit`:
// named when a station database is chosen. A job holding such a station
// opens; its station lists, contours and studies set the station aside.
QStringList StationPowerProblems(db::Database& database, int mode, int limit);
// What the job check would refuse in a job database just built, its channel
// aside (a channel is repaired at the open): the information row, the site;
// the refused field and why (as the refusal names them), or "" when the job
// will open.
QString BuiltJobProblem(const QString& path, int mode);

// Writes one column of the first information row. True when it was stored.
// Any failure (no file, not a database, no row, no such column) shows
// "Update Failed!" and answers False; a missing file is a failure too, so a
// repair is never reported as done when nothing was written.
bool UpdateInfoTable(const QString& path, const QString& column, const QVariant& value);
