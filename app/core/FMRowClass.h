// The class of an FM station row (fm_data of a station or job database) from
// its columns: every reader of FM rows takes a row's class from here, so a
// translator is a translator in the station table, the channel searches, the
// studies and the exports alike.
//
// FM translators and boosters are protected by their contours (47 CFR
// 74.1204), not by the distances of 47 CFR 73.207; the separation tables carry
// them as the classes DX and DB (0 km against full-service classes, the 73.807
// distances against LPFM). Licence files record many of them by their power
// class ("D"), which would hold them to class D distances, so the service
// decides: FX gives DX and FB gives DB. Every other row keeps its recorded
// class: the LPFM classes L1 and L2 (service FL), the noncommercial class D
// stations (service FM, class D) of 47 CFR 73.512, and a row What If edited
// (service "ED"), which keeps the class the user gave it.
//
// The service is app_service, the column every station and job database has
// (asd_service is missing from older ones, and a job's copy of it is not
// rewritten by What If).
#pragma once

#include <QString>

namespace fmrow {

// The class of a row from its recorded class and its app_service, trimmed.
QString Class(const QString& stationClass, const QString& appService);

// The same in SQL over a row's station_class and app_service columns, each
// named with the prefix ("" or "fm_data."): an expression to select, filter
// and sort by.
QString ClassSql(const QString& prefix = {});

}  // namespace fmrow
