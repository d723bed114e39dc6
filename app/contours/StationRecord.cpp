#include "app/contours/StationRecord.h"

#include "app/core/modGlobals.h"
#include "platform/db/Database.h"

namespace {

StationRow ReadRow(db::Database& d, const QString& sql, std::int32_t key)
{
    db::Statement st = d.Prepare(sql);
    st.Bind(1, key);
    return st.Step() ? StationRow::FromStatement(st) : StationRow();
}

}  // namespace

StationRow StationRow::FromStatement(const db::Statement& st)
{
    StationRow row;
    const int n = st.ColumnCount();
    row.cells_.resize(static_cast<std::size_t>(n));
    for (int c = 0; c < n; ++c) {
        row.names_ << st.ColumnName(c);
        Cell& cell = row.cells_[static_cast<std::size_t>(c)];
        // The type first: a read as text or number may convert the value.
        cell.null = st.IsNull(c);
        cell.number = st.GetDouble(c);
        cell.text = st.GetText(c);
    }
    return row;
}

int StationRow::FindColumn(const QString& name) const
{
    for (int i = 0; i < names_.size(); ++i)
        if (names_[i].compare(name, Qt::CaseInsensitive) == 0)
            return i;
    return -1;
}

int StationRow::ColumnIndex(const QString& name) const
{
    const int i = FindColumn(name);
    if (i < 0)
        throw db::DbError(QStringLiteral("No column named ") + name, 25);   // SQLITE_RANGE, as the statement says it
    return i;
}

const StationRow::Cell& StationRow::At(int col) const
{
    if (col < 0 || col >= static_cast<int>(cells_.size()))
        throw db::DbError(QStringLiteral("No column %1").arg(col), 25);
    return cells_[static_cast<std::size_t>(col)];
}

bool StationRow::IsNull(int col) const { return At(col).null; }
double StationRow::GetDouble(int col) const { return At(col).number; }
QString StationRow::GetText(int col) const { return At(col).text; }

StationRecord ReadStationRecord(db::Database& d, std::int32_t key)
{
    StationRecord r;
    r.Key = key;
    r.DbPath = d.path();
    // One statement answers both questions an FM station's request asks; a
    // database without tv6_data answers the first alone.
    bool tv6Known = false;
    try {
        db::Statement st = d.Prepare(QStringLiteral(
            "SELECT fm_data.*, EXISTS (SELECT 1 FROM tv6_data WHERE application_id = ?1) AS orbalyx_in_tv6"
            " FROM fm_data WHERE application_id = ?1"));
        st.Bind(1, key);
        if (st.Step()) {
            r.InTV6 = st.GetInt(st.ColumnCount() - 1) != 0;
            tv6Known = true;
            r.Fm = StationRow::FromStatement(st);
        }
    } catch (const db::DbError&) {
        r.Fm = ReadRow(d, QStringLiteral("SELECT * FROM fm_data WHERE application_id = ?1"), key);
    }
    if (!tv6Known || r.InTV6) {
        try {
            r.TV6 = ReadRow(d, QStringLiteral("SELECT * FROM tv6_data WHERE application_id = ?1"), key);
        } catch (const db::DbError&) {
            if (r.Fm.Empty())
                throw;
        }
        r.InTV6 = !r.TV6.Empty();
        if (r.InTV6) {
            try {
                r.TV6Engineering = ReadRow(d, QStringLiteral("SELECT * FROM tv6x_data WHERE application_id = ?1"), key);
            } catch (const db::DbError&) {
                // The engineering row may be missing altogether.
            }
        }
    }
    if (r.Fm.Empty() && !r.InTV6)
        r.InAM = !ReadRow(d, QStringLiteral("SELECT * FROM am_data WHERE application_id = ?1"), key).Empty();
    return r;
}

StationRecord ReadStationRecord(std::int32_t key, const QString& dbPath)
{
    db::Database d(dbPath.isEmpty() ? Globals().gJobDBPath : dbPath, db::OpenMode::ReadOnly);
    return ReadStationRecord(d, key);
}

std::shared_ptr<const StationRecord> TryReadStationRecord(std::int32_t key, const QString& dbPath)
{
    try {
        return std::make_shared<const StationRecord>(ReadStationRecord(key, dbPath));
    } catch (...) {
        return nullptr;
    }
}
