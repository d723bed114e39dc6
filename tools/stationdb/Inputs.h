// The FCC inputs the station-database builder reads, each into a StationSet.
// Bad input throws InputError (file, line, field); rows that are well formed
// but not stations the databases hold are refused with a reason in the set.
#pragma once

#include "tools/stationdb/StationSet.h"

#include <string>

namespace stationdb {

// FM Query / AM Query "pipe delimited" text: one row a line between a leading
// and a trailing "|". FM-band rows have 39 fields (LMS ids, NAD 83) or, in the
// older output, 37 (CDBS application number, NAD 27 as filed); AM rows 33
// (NAD 83). The FM, FX, FB and FL rows become FM stations; FA, FS and FR rows
// are counted as skipped; a row that cannot be used is refused on its own,
// naming its line and the fault, and the rest of the file is read.
void ReadQueryRows(const std::string& path, StationSet& set);

// The TV baseline of the FCC's 2015 incentive-auction study (TVStudy CSV
// export); longitude positive west; NAD 83.
void ReadTvBaseline(const std::string& path, StationSet& set);

// A folder of CDBS dump files ("fm_eng_data.dat", "tv_eng_data.dat",
// "am_ant_sys.dat", with "application.dat", "facility.dat", "ant_make.dat"
// and "ant_pattern.dat" where present); NAD 27. Throws when the folder holds
// none of the engineering tables.
void ReadCdbsDump(const std::string& folder, StationSet& set);

// A folder of LMS dump files (header line of column names; NAD 83): the FM
// stations of "application_facility.dat" with their "app_location.dat",
// "app_antenna.dat", "app_antenna_frequency.dat", "application.dat" and
// "license_filing_version.dat" rows.
void ReadLmsDump(const std::string& folder, StationSet& set);

// "BLED-20170426ABT" -> prefix "BLED", number "20170426ABT"; a number without
// a prefix ("0000179701") keeps it whole; "-" gives two empty texts.
void SplitFileNumber(const QString& fileNumber, QString& prefix, QString& arn);

}  // namespace stationdb
