// Housekeeping of the station database folder and the database list files of
// the download server. The dated-name rules, the listing-page check
// (WhatIsLatestOnlineDB) and GetLatestDB live in app/core (modDatedNames,
// modDBUpdate); this module builds on them.
#pragma once

#include <QString>

// One value of an XML file under a slash-separated key; "" when the file is
// missing or unreadable or the key holds nothing (logged, nothing shown).
QString ReadFromXML(const QString& file, const QString& key);

// The newest entry of a database list file: "Data/Zorvane/count" entries under
// "Data/Zorvane/link1", "link2", ... With a search text, entries containing it
// (exact case) are dated by their last 15 characters; without, only entries
// that are exactly a dated archive name ("2011_Jan_05.zip") count. Of equal
// dates the later entry wins. "" when nothing qualifies.
QString NewestDatabase(const QString& searchText, const QString& listFile);

// Keeps the database folder down to the newest issue of each family (.fmd with
// its .pat/.fam companions, _Structure.rtr, _Airport.mdb, .amd): older issues
// move into its subfolder "archive"; a family with no issue in the folder first
// gets its newest archived issue back. A file whose name holds "StdFMAnt"
// never moves, nor does a file without the program's dated name; an issue
// whose name is already in the archive stays in the folder.
void CleanupDatabaseFolder();
