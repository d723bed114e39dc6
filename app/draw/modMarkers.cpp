/*
 * Keeps map markers in the markers table of a database file: finds, adds, lists, changes, deletes
 * and copies them. Each operation opens the database by path for itself, so no connection is
 * shared between calls. Adding and copying first look for a marker with the same name and position
 * and return false if there is one.
 */
#include "app/draw/modMarkers.h"

#include "platform/db/Database.h"

#include <QFileInfo>
#include <QVariant>

#include <cmath>
#include <stdexcept>

namespace modMarkers {

// Turns degrees into whole units of 1/14400 degree, a quarter of an arc second: 45.5 becomes
// 655200. Matching compares these integers exactly, so positions must be rounded the same way
// everywhere.
std::int32_t MarkerUnits(double deg)
{
    return static_cast<std::int32_t>(std::nearbyint(deg * 14400.0));
}

// Name and both coordinates must agree; NOCASE ignores the case of ASCII letters only.
bool MarkerExists(const QString& jobDbPath, const QString& name, std::int32_t lat, std::int32_t lon)
{
    db::Database job(jobDbPath, db::OpenMode::ReadOnly);
    const auto n = job.QueryValue(
        QStringLiteral("SELECT COUNT(*) FROM markers WHERE name = ?1 COLLATE NOCASE AND lat = ?2 AND lon = ?3"), name,
        lat, lon);
    return n && n->toLongLong() > 0;
}

bool AddMarker(const QString& jobDbPath, const Marker& m)
{
    // A missing database throws, because false already means that the marker exists.
    if (jobDbPath.isEmpty() || !QFileInfo::exists(jobDbPath))
        throw std::runtime_error("no job database is open");
    if (MarkerExists(jobDbPath, m.name, m.lat, m.lon))
        return false;
    db::Database job(jobDbPath, db::OpenMode::ReadWrite);
    job.Execute(QStringLiteral("INSERT INTO markers (name, lat, lon, ShowDot, ShowRing, RingRadius) "
                               "VALUES (?1, ?2, ?3, ?4, ?5, ?6)"),
                m.name, m.lat, m.lon, m.showDot, m.showRing, m.ringRadius);
    return true;
}

std::vector<MarkerRow> ReadMarkers(const QString& dbPath)
{
    std::vector<MarkerRow> rows;
    db::Database d(dbPath, db::OpenMode::ReadOnly);
    db::Statement st =
        d.Prepare(QStringLiteral("SELECT rowid, name, lat, lon, ShowDot, ShowRing, RingRadius FROM markers ORDER BY rowid"));
    while (st.Step()) {
        MarkerRow r;
        r.rowid = st.GetInt64(0);
        r.m.name = st.GetText(1);
        r.m.lat = st.GetInt(2);
        r.m.lon = st.GetInt(3);
        r.m.showDot = !st.IsNull(4) && st.GetInt(4) != 0;
        r.m.showRing = !st.IsNull(5) && st.GetInt(5) != 0;
        // Remembers NULL apart from a stored 0, since both give ringRadius 0; CopyMarker needs the
        // difference to write NULL again.
        r.radiusNull = st.IsNull(6);
        r.m.ringRadius = r.radiusNull ? 0 : st.GetInt(6);
        rows.push_back(r);
    }
    return rows;
}

// Replaces all six fields without looking for duplicates. The radius is written as a number, so a
// NULL one does not survive an update.
void UpdateMarker(const QString& dbPath, std::int64_t rowid, const Marker& m)
{
    db::Database d(dbPath, db::OpenMode::ReadWrite);
    d.Execute(QStringLiteral("UPDATE markers SET name = ?1, lat = ?2, lon = ?3, ShowDot = ?4, ShowRing = ?5, "
                             "RingRadius = ?6 WHERE rowid = ?7"),
              m.name, m.lat, m.lon, m.showDot, m.showRing, m.ringRadius, static_cast<qint64>(rowid));
}

void DeleteMarker(const QString& dbPath, std::int64_t rowid)
{
    db::Database d(dbPath, db::OpenMode::ReadWrite);
    d.Execute(QStringLiteral("DELETE FROM markers WHERE rowid = ?1"), static_cast<qint64>(rowid));
}

bool CopyMarker(const MarkerRow& row, const QString& toDbPath)
{
    if (MarkerExists(toDbPath, row.m.name, row.m.lat, row.m.lon))
        return false;
    db::Database d(toDbPath, db::OpenMode::ReadWrite);
    d.Execute(QStringLiteral("INSERT INTO markers (name, lat, lon, ShowDot, ShowRing, RingRadius) "
                             "VALUES (?1, ?2, ?3, ?4, ?5, ?6)"),
              row.m.name, row.m.lat, row.m.lon, row.m.showDot, row.m.showRing,
              row.radiusNull ? QVariant() : QVariant(row.m.ringRadius));
    return true;
}

MarkerHooks& Hooks()
{
    // Built on the first call and shared by all callers, so a hook set through the reference is
    // seen everywhere.
    static MarkerHooks hooks;
    return hooks;
}

}  // namespace modMarkers
