#pragma once
// A station database that SQLite finds damaged while it is searched (its
// working copy cut short or overwritten by another program): told to the
// user by its files and what to do, never as an internal error.

#include <QString>

#include <exception>
#include <optional>

namespace damageddb {

// True when the failure is SQLite's finding that a file is damaged or no
// database at all (SQLITE_CORRUPT, SQLITE_NOTADB, a short read).
bool IsDamagedDatabase(const std::exception_ptr& e);

// The text for a damaged working copy `workPath` unpacked from the station
// database `packedPath` (empty when the search read a job's own database,
// then `workPath` is the job file the user knows); nullopt when the failure
// is no damaged database.
std::optional<QString> DamagedSearchText(const std::exception_ptr& e, const QString& workPath, const QString& packedPath);

}  // namespace damageddb
