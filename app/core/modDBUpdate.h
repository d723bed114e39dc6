// The check for newer station databases on the database update server.
//
// The server (base address a setting, ending in "/") offers one listing page
// per family; each links dated archives named <prefix>yyyy_Mmm_dd.zip:
//
//   family                      local file (database folder)   listing        prefix
//   FM master database          newest "*.fmd"                 Orbalyx-FM/    ""
//   AM master database          newest "*.amd"                 Orbalyx-AM/    "AM_"
//   antenna structure database  newest "*.rtr"                 Orbalyx-opt/   "ASR_"
//   airport database            newest "*_airport.mdb"         Orbalyx-opt/   "AIR_"
#pragma once

#include <QByteArray>
#include <QDate>
#include <QString>

#include <array>

// The newest archive date linked on a listing page already fetched: in each line
// only its first link (between `href="` and the next `">`) counts; with a prefix
// the link must contain it and only what follows it is kept; the rest must be
// exactly 15 characters, end in ".zip" and have its first "_" as 5th character.
// The no-date value when nothing qualifies.
QDate LatestDateInListing(const QByteArray& page, const QString& prefix);
// Fetches the listing page afresh (a random "?rndkey=" and no-cache headers) and
// returns its newest archive date; the no-date value when the page cannot be
// fetched (logged, nothing shown) or links no suitable archive.
QDate WhatIsLatestOnlineDB(const QString& listingUrl, const QString& prefix);

struct DatabaseFamilyStatus {
    QString localFile;
    QDate localDate;
    QDate onlineDate;
    bool newer = false;   // on-line strictly later than local
};

// Local and on-line dates of the four families. A server that cannot be
// reached at all is asked once only: the later families then stay unknown.
std::array<DatabaseFamilyStatus, 4> DatabaseUpdateStatus(const QString& serverBase);

// Start-up check: when the update server is set and one family is newer on
// line, asks "There are New Databases Available." / "Do you wish to update
// now?" (title "Database Update:") and on Yes runs the main window's command
// "dbOptions". Returns true when the question was asked.
bool CheckDatabaseUpdateStatus();
