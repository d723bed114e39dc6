#pragma once
// The NIF list's texts: the sum form of its labels and the station
// spreadsheet (one header line, one line per station, each starting with an
// empty field).

#include "components/am/nif/AmNifStation.h"

#include <QString>

// At most four decimals, trailing zeros dropped, the point kept, then
// "mV/m": 3 -> "3.mV/m", 12.345678 -> "12.3457mV/m".
QString NIFSumForm(double v);
// 15 significant digits, no trailing zeros or point, no exponent; a value
// that could not be computed (NaN) is an empty text.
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

// Where "Save As..." writes a chosen name: the list file, and beside it the
// spreadsheet named as the list file with ".csv" appended ("a.AM_NIF" gives
// "a.AM_NIF.csv"). A name the user typed with ".csv" names the spreadsheet
// itself: the list then takes the name's stem with ".AM_NIF" ("nif1.csv"
// gives "nif1.AM_NIF" and "nif1.csv"), so no binary list file wears a
// spreadsheet's extension and no ".csv.csv" is made.
struct NIFSavePaths {
    QString list, sheet;
};
NIFSavePaths NIFSaveAsPaths(const QString& chosen);
