#pragma once
// "Do All" of the NIF list: the NIF sums at the site of every qualifying
// station of a list, one spreadsheet per station beside the summary sheet.

#include "app/studies/NIFSheets.h"

#include <QString>
#include <QStringList>

#include <cstdint>
#include <functional>
#include <optional>
#include <vector>

namespace db {
class Database;
}

// True for a station "Do All" leaves out: a US class C station on a local
// channel (47 CFR 73.27: 1230, 1240, 1340, 1400, 1450, 1490 kHz), or one
// radiating less than 141 mV/m at 1 km.
bool NIFDoAllSkips(const AmNifStation_Type& s);

struct NIFStationSite {
    double lat = 0;
    double lon = 0;  // east positive
    double freq = 0; // kHz
    QString call;    // trimmed; "NoCall" when empty
};
// The station's antenna site (table am_ant_sys) and its call sign and
// frequency (table facility); nullopt when either record is missing.
std::optional<NIFStationSite> NIFLookupSite(db::Database& amDb, std::int32_t antId, std::int32_t facId);

// <folder>/<call>_<n>.csv with the smallest n >= 1 not yet taken.
QString NIFFreeSheetPath(const QString& folder, const QString& call);

// The sheet of one station's site: its place and frequency, the three sums,
// the header and the stations of that site.
void WriteNIFStationSheet(const QString& path, const NIFStationSite& site, const NIFSums& sums,
                          const AmNifStationList& stations);

struct NIFSiteResult {
    AmNifStationList stations;
    NIFSums sums;
};
using NIFSiteCalc = std::function<NIFSiteResult(double lat, double lon, double freq)>;

struct NIFDoAllOutcome {
    QStringList written;  // in list order
    int missing = 0;      // stations whose site or facility was not found
    bool cancelled = false;
};

// Computes every qualifying station of `list` in list order at its own site
// and writes its sheet into `folder` (an existing file is never replaced).
// `cancelled` is asked before each station. Throws when the AM database or a
// sheet cannot be opened or written.
NIFDoAllOutcome NIFMakeAll(const QString& folder, const AmNifStationList& list, const QString& amDbPath,
                           const NIFSiteCalc& calc, const std::function<bool()>& cancelled = {});
