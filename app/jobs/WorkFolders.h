// Clean-up of stale job work files in a folder. The job database creators run
// it on the folder of a new database, start-up on each work folder, and the
// station database unpacking on its work folder.
//
// Files it knows, by extension (compared exactly, lower case):
//   ctr mco mst mr1 mr2 mrr mhy mpl  kept when they are the open job's
//                                    companion (folder and base name of
//                                    gJobDBPath, same extension)
//   tdb                              kept when it is the open job's database
//   fdb                              kept when it is the current FM or TV
//                                    station database work copy
// Every other file, and every subfolder, is left alone. Errors are ignored: a
// file that cannot be deleted stays and the walk goes on.
#pragma once

#include <QString>

void CleanUpDir(const QString& folder);
