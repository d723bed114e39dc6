#include "app/contours/StationRecord.h"

#include "app/core/modGlobals.h"
#include "platform/db/Database.h"
#include "platform/tools/TextNumber.h"

namespace {

void ReadCell(const db::Statement& st, int c, TextField& f) { f.value = st.GetText(c); }
void ReadCell(const db::Statement& st, int c, NumberField& f)
{
    if (st.TypeAt(c) == db::Statement::ValueType::Text) {
        const QString text = st.GetText(c);
        const textnumber::Reading r = textnumber::Read(text.toStdString());
        if (!r.ok() && r.fault != textnumber::Fault::Empty)
            f.storedText = text;
    }
    f.value = st.GetDouble(c);
}

// The row's fields from the statement's current row, each column found by its
// name without case. `missing`: the first column the table lacks.
template <typename Row>
Row FromStatement(const db::Statement& st, QString& missing)
{
    Row row;
    row.Found = true;
    const int n = st.ColumnCount();
    row.ForEachField([&](auto& field) {
        for (int c = 0; c < n; ++c) {
            if (st.ColumnName(c).compare(QLatin1String(field.column), Qt::CaseInsensitive) != 0)
                continue;
            // The type first: a read as text or number may convert the value.
            if (!st.IsNull(c))
                ReadCell(st, c, field);
            return;
        }
        if (missing.isEmpty())
            missing = QLatin1String(field.column);
    });
    return row;
}

// A row that must have every column of its type fails on the first it lacks,
// as a query naming that column would.
template <typename Row>
void RequireColumns(const Row& row, const QString& missing)
{
    if (Row::kEveryColumn && row.Found && !missing.isEmpty())
        throw db::DbError(QStringLiteral("no such column: ") + missing, 1);
}

template <typename Row>
Row ReadRow(db::Database& d, const QString& sql, std::int32_t key, QString& missing)
{
    db::Statement st = d.Prepare(sql);
    st.Bind(1, key);
    return st.Step() ? FromStatement<Row>(st, missing) : Row();
}

bool HasRow(db::Database& d, const QString& sql, std::int32_t key)
{
    db::Statement st = d.Prepare(sql);
    st.Bind(1, key);
    return st.Step();
}

}  // namespace

StationRecord ReadStationRecord(db::Database& d, std::int32_t key)
{
    StationRecord r;
    r.Key = key;
    r.DbPath = d.path();
    // One statement answers both questions an FM station's request asks; a
    // database without tv6_data answers the first alone.
    bool tv6Known = false;
    QString fmMissing, tvMissing, engineeringMissing;
    try {
        db::Statement st = d.Prepare(QStringLiteral(
            "SELECT fm_data.*, EXISTS (SELECT 1 FROM tv6_data WHERE application_id = ?1) AS orbalyx_in_tv6"
            " FROM fm_data WHERE application_id = ?1"));
        st.Bind(1, key);
        if (st.Step()) {
            r.InTV6 = st.GetInt(st.ColumnCount() - 1) != 0;
            tv6Known = true;
            r.Fm = FromStatement<FmStationRow>(st, fmMissing);
        }
    } catch (const db::DbError&) {
        r.Fm = ReadRow<FmStationRow>(d, QStringLiteral("SELECT * FROM fm_data WHERE application_id = ?1"), key, fmMissing);
    }
    if (!tv6Known || r.InTV6) {
        try {
            r.TV6 = ReadRow<TvStationRow>(d, QStringLiteral("SELECT * FROM tv6_data WHERE application_id = ?1"), key, tvMissing);
        } catch (const db::DbError&) {
            if (!r.Fm.Found)
                throw;
        }
        r.InTV6 = r.TV6.Found;
        if (r.InTV6) {
            try {
                r.TV6Engineering = ReadRow<TvEngineeringRow>(
                    d, QStringLiteral("SELECT * FROM tv6x_data WHERE application_id = ?1"), key, engineeringMissing);
            } catch (const db::DbError&) {
                // The engineering row may be missing altogether.
            }
        }
    }
    RequireColumns(r.Fm, fmMissing);
    RequireColumns(r.TV6, tvMissing);
    if (!r.Fm.Found && !r.InTV6)
        r.InAM = HasRow(d, QStringLiteral("SELECT * FROM am_data WHERE application_id = ?1"), key);
    return r;
}

StationRecord ReadStationRecord(std::int32_t key, const QString& dbPath)
{
    db::Database d(dbPath.isEmpty() ? Globals().gJobDBPath : dbPath, db::OpenMode::ReadOnly);
    return ReadStationRecord(d, key);
}
