// Building the database of a new TV job around a site from the TV station
// database: the AM stations, DTV allotments and TV engineering records in the
// box around the site (coordinates moved from NAD 27 to NAD 83), the facility,
// application, DTV facility, facility-party and indicator rows of the copied
// stations, their parties, and the information row.
//
// Rows are copied inside SQLite, one INSERT OR IGNORE ... SELECT per table with
// explicit column lists, the station database attached read-only beside the
// job database: a row the job table refuses (a repeated key, a required column
// left empty) is left out and the copy goes on. As for FM jobs, the database is
// built under a temporary name and replaces an older one only when complete.
#pragma once

#include "app/jobs/NewFMJob.h"

#include <QString>

#include <cstdint>

// scanRange km; site in degrees NAD 83, longitude positive west; channel a TV
// channel text (2..69). Refused input gives False with no message and no file.
bool MakeNewTVJob(std::int16_t scanRange, double siteLat, double siteLonW, const QString& channel,
                  const QString& jobFolder, const QString& jobDbName, bool keepFolder, NewJobWizardText& wizard);

// The biased search box of a TV job: whole degrees of latitude + 90 and
// longitude + 180, each rounded half to even; north limited to 75, south to -15.
// The site is given in the datum of the rows the box selects (the TV station
// database's NAD 27), longitude positive west.
struct BiasedBox {
    qint64 N1 = 0, N2 = 0, E1 = 0, E2 = 0;
};
BiasedBox TVSearchBox(double siteLat, double siteLonW, float scanRange_km);
