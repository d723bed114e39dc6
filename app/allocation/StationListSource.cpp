#include "app/allocation/StationListSource.h"

#include "app/allocation/StationRecords.h"
#include "platform/db/DbError.h"

#include <sqlite3.h>

#include <cmath>
#include <limits>

namespace modStationList::source {

Row::Row(db::Statement& st) : st_(st)
{
    for (int i = st.ColumnCount() - 1; i >= 0; --i) {
        idx_.insert(st.ColumnName(i).toLower(), i);
        exact_.insert(st.ColumnName(i), i);
    }
}

int Row::index(const QString& column) const
{
    const auto hit = exact_.constFind(column);
    if (hit != exact_.constEnd())
        return *hit;
    const auto it = idx_.constFind(column.toLower());
    if (it == idx_.constEnd())
        throw db::DbError(QStringLiteral("Item not found in this collection: %1").arg(column), 3265);
    return *it;
}

QVariant Row::Value(const QString& column) const { return st_.GetValue(index(column)); }

double Row::Double(const QString& column) const
{
    const QVariant v = Value(column);
    if (v.isNull())
        throw db::DbError(QStringLiteral("Invalid use of Null: %1").arg(column), 94);
    bool ok = false;
    const double d = v.toDouble(&ok);
    if (!ok)
        throw db::DbError(QStringLiteral("Type mismatch: %1").arg(column), 13);
    return d;
}

std::int32_t Row::Int32(const QString& column) const
{
    const double d = std::nearbyint(Double(column));
    if (d < std::numeric_limits<std::int32_t>::min() || d > std::numeric_limits<std::int32_t>::max())
        throw db::DbError(QStringLiteral("Overflow: %1").arg(column), 6);
    return static_cast<std::int32_t>(d);
}

std::int16_t Row::Int16(const QString& column) const
{
    const double d = std::nearbyint(Double(column));
    if (d < std::numeric_limits<std::int16_t>::min() || d > std::numeric_limits<std::int16_t>::max())
        throw db::DbError(QStringLiteral("Overflow: %1").arg(column), 6);
    return static_cast<std::int16_t>(d);
}

// A stored text of plain ASCII as it stands (the lists read a dozen texts per
// row); nullopt for anything else, which goes through QVariant as before.
std::optional<std::string> Row::asciiText(int col) const
{
    if (st_.IsNull(col))  // also refuses a statement without a current row
        return std::nullopt;
    sqlite3_stmt* h = st_.handle();
    if (sqlite3_column_type(h, col) != SQLITE_TEXT)
        return std::nullopt;
    const auto* p = reinterpret_cast<const char*>(sqlite3_column_text(h, col));
    const int n = sqlite3_column_bytes(h, col);
    if (!p)
        return std::nullopt;
    for (int i = 0; i < n; ++i)
        if ((p[i] & 0x80) != 0)
            return std::nullopt;
    return std::string(p, static_cast<std::size_t>(n));
}

std::string Row::Text(const QString& column) const
{
    if (auto t = asciiText(index(column)))
        return *t;
    const QVariant v = Value(column);
    if (v.isNull())
        throw db::DbError(QStringLiteral("Invalid use of Null: %1").arg(column), 94);
    return v.toString().toStdString();
}

std::optional<double> Row::OptDouble(const QString& column) const
{
    const QVariant v = Value(column);
    if (v.isNull())
        return std::nullopt;
    bool ok = false;
    const double d = v.toDouble(&ok);
    if (!ok)
        return std::nullopt;
    return d;
}

std::string Row::NoNull(const QString& column) const
{
    if (auto t = asciiText(index(column)))
        return *t;
    const QVariant v = Value(column);
    return v.isNull() ? std::string() : v.toString().toStdString();
}

Measure MeasureFrom(const GeoCalc& geo, double originLat, double originLon, double lat, double lon)
{
    Measure m;
    double range = 0, bearing = 0;
    geo.RangeBearing(originLat, lon, lat, originLon, range, bearing);
    m.bearing = stationlist::RoundBearing(bearing);
    m.distance_km = geo.LatLonToKm(originLat, originLon, lat, lon, m.north_km, m.west_km);
    return m;
}

}  // namespace modStationList::source
