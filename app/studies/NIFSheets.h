#pragma once
// The NIF list's texts: the sum form of its labels and the station
// spreadsheet (one header line, one line per station, each starting with an
// empty field).

#include "components/am/nif/AmNifStation.h"

#include <QString>

// At most four decimals, trailing zeros dropped, the point kept, then
// "mV/m": 3 -> "3.mV/m", 12.345678 -> "12.3457mV/m".
QString NIFSumForm(double v);
// 15 significant digits, no trailing zeros or point, no exponent.
QString NIFNumber(double v, int digits = 15);
QString NIFSheetHeader();
QString NIFSheetLine(const AmNifStation_Type& s);

struct NIFSums {
    double rss50 = -1, rss25 = -1, rss0 = -1;
};
// The summary sheet of a site: "Lat = ", "Lon = ", "Freq = ", the three
// sums, the header and the stations. Nothing is written for an empty list;
// the file is replaced only once all of it is written (throws when it
// cannot be).
void WriteNIFSummarySheet(const QString& path, double lat, double lon, double freq, const NIFSums& sums,
                          const AmNifStationList& stations);
