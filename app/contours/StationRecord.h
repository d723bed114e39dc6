// A station's rows as one contour request reads them: once, when the request
// starts, and then passed down through every step (rule, channel 6 test,
// status, facilities, contour name) instead of a key queried again at each.
// The key stays the record's identity.
#pragma once

#include <QString>
#include <QStringList>

#include <cstdint>
#include <memory>
#include <vector>

namespace db {
class Database;
class Statement;
}  // namespace db

// One row of a station table held as the statement returned it, read the way
// the statement reads it (case-blind column names; NULL reads as 0 / "").
class StationRow {
public:
    static StationRow FromStatement(const db::Statement& st);

    bool Empty() const { return names_.isEmpty(); }
    // The column's index, -1 when there is none.
    int FindColumn(const QString& name) const;
    // The same, throwing db::DbError when there is none.
    int ColumnIndex(const QString& name) const;
    bool IsNull(int col) const;
    double GetDouble(int col) const;
    QString GetText(int col) const;

private:
    struct Cell {
        bool null = true;
        double number = 0;
        QString text;
    };
    const Cell& At(int col) const;

    QStringList names_;
    std::vector<Cell> cells_;
};

struct StationRecord {
    std::int32_t Key = 0;
    QString DbPath;          // the database the rows came from
    StationRow Fm;           // fm_data (empty: none)
    bool InTV6 = false;      // tv6_data holds the key
    StationRow TV6;          // tv6_data, when InTV6
    StationRow TV6Engineering;   // tv6x_data (may be empty)
    bool InAM = false;       // am_data holds the key (looked for only when neither table above does)
};

// Reads the key's rows from an open database: one statement for an FM station
// (its fm_data row and whether tv6_data holds the key too), more only for the
// other services. Throws the database's error.
StationRecord ReadStationRecord(db::Database& d, std::int32_t key);
// The same from the database at dbPath (the open job's when empty).
StationRecord ReadStationRecord(std::int32_t key, const QString& dbPath);
// The record of a request by key: nullptr when the rows cannot be read (the
// steps then read by key and report the failure where they always did).
std::shared_ptr<const StationRecord> TryReadStationRecord(std::int32_t key, const QString& dbPath);
