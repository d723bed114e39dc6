// The local user database: the user's own FM, AM and channel 6 station rows
// and map markers, kept packed in LocalFMData.fmd (the per-user copy) and
// expanded into a work copy in the FM work folder while the program runs
// (Globals().gLocalWorkDBPath). At shutdown the work copy is packed back and
// the file as it was at start becomes LocalFMData.bak.
//
// A packed file that is there but cannot be expanded or fails the check is
// never replaced by an empty database: start-up then opens the backup instead
// (and the shutdown leaves that good backup alone), or, with no usable backup
// either, runs without a local database so nothing is packed over the file.
#pragma once

#include <QString>

// Expands and checks the packed file; the work copy's path, or "".
QString openLocaldb(const QString& packedPath);
// Packs gLocalWorkDBPath back into gLocalDBPath (the previous file becomes the
// backup unless it was found damaged), then deletes the work copy. Nothing
// when no work copy is open. The pack is written whole before it replaces the
// file, so a failed pack leaves the previous file and the work copy in place.
void closeLocaldb();
// Makes a new empty local database, packs it to gLocalDBPath and opens it.
void makenewLOdb();
// The start-up step: open the local database, or make one when there is none.
void OpenLocalDatabaseAtStartup();

// The backup path of a packed path: its last four characters replaced by ".bak".
QString LocalBackupPath(const QString& packedPath);

// Registers the database steps with start-up and shutdown: the local user
// database at the "LocalDatabase" hook, the default FM database unpack at the
// "UnpackOnStartup" hook, and the pack-back of the local database at shutdown.
void RegisterDatabaseStartupSteps();
