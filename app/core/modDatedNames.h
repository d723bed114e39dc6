// Dated database names. A station database file, and the archive that brings
// it, carries its issue date in its first eleven characters:
//
//   chars 1-4  year     "2011"
//   char  5    "_"      (not examined)
//   chars 6-8  month    "Jan" .. "Dec" (English abbreviation)
//   char  9    "_"      (not examined)
//   chars 10-11 day     "05"
//
// e.g. 2011_Jan_05.fmd, 2011_Jan_05_Structure.rtr, AM archive AM_2011_Jan_05.zip.
// 22 February 1955 is the no-date value: it stands for "no date known" wherever
// database dates are compared, and only files dated after it count.
#pragma once

#include <QDate>
#include <QString>

QDate NoDateValue();

// The date of a dated name; the no-date value for names of 10 characters or
// fewer, and (logged to the error log, no question) for names whose pieces are
// not a date.
QDate GetDateValueFromFileName(const QString& name);
// The same without logging: std::nullopt-like invalid QDate when unreadable.
QDate ParseDatedName(const QString& name);

// The newest dated file in the database folder (archive: its subfolder
// "archive") whose name ends, without regard to case, with the trimmed ending;
// files without a readable date are passed over; of equal dates the first by
// name wins. "" when none is dated after the no-date value. An error (such as a
// missing folder) goes to the error trap and gives "".
QString GetLatestDB(const QString& ending, bool archive);
// The newest antenna structure database ("_structure.rtr") and airport database
// ("_airport.mdb") in the database folder. A matching name whose date cannot be
// read ends the search with "" (logged, no question).
QString GetLatestStructureDB();
QString GetLatestAirportDB();
