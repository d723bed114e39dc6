// The AM job database: its schema, the check made when an AM job opens, and
// the user-defined stations stored in it. User stations get one key that is
// at once their ant_sys_id, application_id and facility_id, from 20,000,000
// up in steps of 5; keys below belong to stations of the AM station database.
#pragma once

#include "components/am/records/AmRecords.h"

#include <QString>
#include <QStringList>

namespace modAMJobDb {

inline constexpr int kFirstUserKey = 20000000;

// The station tables an AM job database must hold.
const QStringList& StationTables();

// The data-definition statements, tables and indexes in creation order.
QStringList SchemaStatements();
// Creates the empty database at `path` (which must not exist) in one
// transaction; throws and leaves no file when any statement fails.
void CreateEmptyAMJobDB(const QString& path);
// True when the file is a database holding the ten station tables (names
// compared without case).
bool ValidAMJobFile(const QString& path);

// Stores a user station under the next user key, all its rows in one
// transaction, and returns the key; 0 when there is no database at the path.
// Towers and augmentations hold at least the record's counts (throws
// otherwise, storing nothing).
int AddEditedRecordToAMJob(const QString& path, const AmFacility_Type& fac, const AmAntSys_Type& sys,
                           const AmTowerArray& towers, const AmAugArray& augs);
// Deletes the user station's rows from the eight tables that hold them, in
// one transaction; nothing when there is no database at the path.
void RemoveEditedRecordFromAMJob(const QString& path, int key);

}  // namespace modAMJobDb
