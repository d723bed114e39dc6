/*
 * Reads typed values out of the current row of a stepped statement and measures stations from a
 * list's origin. A Row learns the column names when it is built and then follows the statement:
 * each read returns what the row under the last Step holds. Readers try the stored number or plain
 * ASCII text first and turn to a QVariant when that gives nothing. The required readers throw
 * BadValue with the field, the shown value and the reason, so a list builder can set one row aside
 * and go on.
 */
#include "app/allocation/StationListSource.h"

#include "app/allocation/StationRecords.h"
#include "app/core/StoredPower.h"
#include "app/core/StoredValueText.h"
#include "platform/db/DbError.h"


#include <cmath>
#include <limits>

namespace modStationList::source {

// The three parts go into one arg call, so a percent sign inside a stored value is not taken for a
// placeholder.
BadValue::BadValue(const QString& field, const QString& value, const QString& why, int code, const QString& message)
    : db::DbError(message.isEmpty() ? QStringLiteral("%1 %2 %3").arg(field, value, why) : message, code),
      field_(field), value_(value), why_(why)
{
}

QString ShownValue(const QVariant& v) { return StoredValueText(v); }

Row::Row(db::Statement& st) : st_(st)
{
    // Running from the last column to the first lets the earlier column overwrite the later one.
    // With "ID" at 0 and "id" at 2, idx_ ends with "id" at 0, while exact_ keeps both positions.
    for (int i = st.ColumnCount() - 1; i >= 0; --i) {
        idx_.insert(st.ColumnName(i).toLower(), i);
        exact_.insert(st.ColumnName(i), i);
    }
}

int Row::index(const QString& column) const
{
    // An exact match spares the lower-casing and can tell apart names that differ in case: with
    // "ID" at 0 and "id" at 2, "id" gives 2 but "Id" falls through to idx_ and gives 0.
    const auto hit = exact_.constFind(column);
    if (hit != exact_.constEnd())
        return *hit;
    const auto it = idx_.constFind(column.toLower());
    if (it == idx_.constEnd())
        throw db::DbError(QStringLiteral("Item not found in this collection: %1").arg(column), 3265);
    return *it;
}

Row::Column Row::Find(const QString& column) const { return Column{index(column), column}; }

QVariant Row::Value(const QString& column) const { return st_.GetValue(index(column)); }

QVariant Row::value(const Column& c) const { return st_.GetValue(c.index); }

// A value stored as a number, as the double its QVariant would give; nullopt
// for anything else (Null, text, blob, no current row), which the caller reads
// through QVariant.
std::optional<double> Row::storedNumber(int col) const
{
    using T = db::Statement::ValueType;
    // Tested before TypeAt, so a statement without a current row takes the QVariant path.
    if (!st_.HasRowValues())
        return std::nullopt;
    switch (st_.TypeAt(col)) {
    case T::Integer: return static_cast<double>(st_.Int64At(col));
    case T::Float: return st_.DoubleAt(col);
    default: return std::nullopt;
    }
}

double Row::Double(const Column& c) const
{
    // A stored number returns without a finite test; DoubleIn and the integer readers put their
    // own limits on it.
    if (const auto d = storedNumber(c.index))
        return *d;
    const QVariant v = value(c);
    if (v.isNull())
        throw BadValue(c.name, ShownValue(v), QStringLiteral("is empty"), 94,
                       QStringLiteral("Invalid use of Null: %1").arg(c.name));
    const textnumber::Reading r = stationlist::FieldNumber(v);
    if (!r.ok())
        throw BadValue(c.name, ShownValue(v), QString::fromStdString(textnumber::Said(r.fault)), 13,
                       QString::fromUtf8(stationlist::FieldNotANumber(c.name, v, r.fault).what()));
    return r.value;
}

std::int32_t Row::Int32(const Column& c) const
{
    // Rounding comes before the range test, and the test before the cast, because casting a double
    // outside the integer's range is undefined. Halves go to even: 2.5 gives 2 and 3.5 gives 4.
    const double d = std::nearbyint(Double(c));
    if (d < std::numeric_limits<std::int32_t>::min() || d > std::numeric_limits<std::int32_t>::max())
        throw BadValue(c.name, ShownValue(value(c)), QStringLiteral("is too large"), 6,
                       QStringLiteral("Overflow: %1").arg(c.name));
    return static_cast<std::int32_t>(d);
}

std::int16_t Row::Int16(const Column& c) const
{
    // 32767.4 rounds to 32767 and passes; 32767.5 rounds to 32768 and throws.
    const double d = std::nearbyint(Double(c));
    if (d < std::numeric_limits<std::int16_t>::min() || d > std::numeric_limits<std::int16_t>::max())
        throw BadValue(c.name, ShownValue(value(c)), QStringLiteral("is too large"), 6,
                       QStringLiteral("Overflow: %1").arg(c.name));
    return static_cast<std::int16_t>(d);
}

// A stored text of plain ASCII as it stands (the lists read a dozen texts per
// row); nullopt for anything else, which goes through QVariant as before.
std::optional<std::string> Row::asciiText(int col) const
{
    if (!st_.HasRowValues() || st_.TypeAt(col) != db::Statement::ValueType::Text)
        return std::nullopt;
    const std::string_view t = st_.TextAt(col);
    if (!t.data())
        return std::nullopt;
    // A byte with its high bit set is outside ASCII and needs decoding, which is left to the
    // QVariant path.
    for (const char c : t)
        if ((c & 0x80) != 0)
            return std::nullopt;
    return std::string(t);
}

std::string Row::Text(const Column& c) const
{
    if (auto t = asciiText(c.index))
        return std::move(*t);
    const QVariant v = value(c);
    if (v.isNull())
        throw BadValue(c.name, ShownValue(v), QStringLiteral("is empty"), 94,
                       QStringLiteral("Invalid use of Null: %1").arg(c.name));
    return v.toString().toStdString();
}

std::optional<double> Row::OptDouble(const Column& c) const
{
    if (const auto d = storedNumber(c.index))
        return d;
    // A fault becomes nullopt here instead of BadValue, so a descriptive column cannot cost the
    // row.
    const textnumber::Reading r = stationlist::FieldNumber(value(c));
    return r.ok() ? std::optional<double>(r.value) : std::nullopt;
}

std::string Row::NoNull(const Column& c) const
{
    if (auto t = asciiText(c.index))
        return std::move(*t);
    const QVariant v = value(c);
    return v.isNull() ? std::string() : v.toString().toStdString();
}

std::int32_t Row::IntIn(const QString& column, std::int32_t lo, std::int32_t hi, const QString& rangeText) const
{
    const Column c = Find(column);
    // The limits apply to the rounded number: with hi at 69, a stored 69.4 is taken as 69, while
    // 69.5 becomes 70 and throws.
    const std::int32_t n = Int32(c);
    if (n < lo || n > hi)
        throw BadValue(c.name, ShownValue(value(c)), rangeText, 6);
    return n;
}

double Row::DoubleIn(const QString& column, double lo, double hi, const QString& rangeText) const
{
    const Column c = Find(column);
    const double d = Double(c);
    // NaN would pass both comparisons, since each is false for it, hence the separate finite test.
    if (!std::isfinite(d) || d < lo || d > hi)
        throw BadValue(c.name, ShownValue(value(c)), rangeText, 6);
    return d;
}

std::optional<double> Row::Power(const Column& c) const
{
    if (const auto d = storedNumber(c.index)) {
        // An unusable power stored as a number throws with code 6; one that came as text or
        // another type throws with 13 below.
        if (const QString why = storedpower::Fault(*d); !why.isEmpty())
            throw BadValue(c.name, ShownValue(*d), why, 6);
        return d;
    }
    const QVariant v = value(c);
    if (const QString why = storedpower::Fault(v); !why.isEmpty())
        throw BadValue(c.name, ShownValue(v), why, 13);
    return storedpower::Figure(v);
}

Measure MeasureFrom(const GeoCalc& geo, double originLat, double originLon, double lat, double lon)
{
    // Range and bearing from the origin is the local-plane measure of these
    // same two points: one call gives the distance, offsets and bearing.
    Measure m;
    double bearing = 0;
    // The call fills the offsets and the bearing by reference. The bearing needs a local double
    // because Measure keeps it as whole degrees.
    m.distance_km = geo.LatLonToKm(originLat, originLon, lat, lon, m.north_km, m.west_km, bearing);
    m.bearing = stationlist::RoundBearing(bearing);
    return m;
}

Measure MeasureFrom(const GeoCalc& geo, double originLat, double originLon, const GeoPlace& site)
{
    // The origin's coordinates are taken as NAD 83, so the site is converted first; mixing datums
    // would shift the distance and bearing.
    const GeoPlace at = site.ToNad83();
    return MeasureFrom(geo, originLat, originLon, at.Lat(), at.Lon());
}

}  // namespace modStationList::source
