// The station databases that come with the program. The resource folder's
// "Database" subfolder holds a dated FM database with its pattern files
// (".pat", ".fam"), a TV and an AM database, built from public FCC data.
//
// At start-up, a database folder that holds no database of a service gets the
// shipped one of that service (the database folder is the user's own and
// writable; the resource folder may be read-only). A user who has never chosen
// an FM database (the setting gDataFile is empty: a fresh user folder) then has
// the newest FM, TV and AM databases of the database folder selected and
// unpacked, as if each had been named to its selection dialog: no question is
// asked, and the FM choice becomes the remembered default.
#pragma once

#include <QString>
#include <QStringList>

// The folder of the shipped databases: <resource folder>/Database.
QString ShippedDatabaseFolder();

// Copies the shipped files of each service the database folder lacks (no
// dated ".fmd", ".tvd" or ".amd" there); returns the files copied. A copy
// that fails is logged and skipped.
QStringList ProvideShippedDatabases();

// The start-up step: ProvideShippedDatabases, then the selection of a database
// of each service: FM the remembered gDataFile while it is in the database
// folder, else the newest; TV and AM the newest.
void UseShippedStationDatabases();
