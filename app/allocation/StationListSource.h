#pragma once
// Helpers the station-list builders share: reading the rows of a source query
// by column name and measuring a station from the list's origin. (The units
// and longitude sign of the job tables' lat/lon are JobCoordinates.h.)

#include "platform/db/DbError.h"
#include "platform/db/Statement.h"
#include "platform/tools/GeoCalc.h"
#include "platform/tools/GeoPlace.h"

#include <QHash>
#include <QString>
#include <QVariant>

#include <cstdint>
#include <optional>
#include <string>

namespace modStationList::source {

// A value of a source row the list cannot take: the field, the value as it
// is stored ("NULL" for none) and why, in the user's words. The list sets
// the row aside and names it; it still is a DbError (its code 94 for a
// Null, 13 for no number, 6 for a value out of range) for a reader that
// takes one bad value as the end of its work.
class BadValue : public db::DbError {
public:
    // `message` is what() (the reader's own words as before); empty gives
    // "<field> <value> <why>".
    BadValue(const QString& field, const QString& value, const QString& why, int code, const QString& message = {});
    const QString& field() const { return field_; }
    const QString& value() const { return value_; }
    const QString& why() const { return why_; }

private:
    QString field_;
    QString value_;
    QString why_;
};

// A stored value as the user is shown it: NULL, or the text quoted (cut
// after 40 characters).
QString ShownValue(const QVariant& v);

// The current row of a stepped statement, columns by name (without case; the
// first of two equal names wins). Indexes are looked up once.
//
// A list reads a dozen values from each of tens of thousands of rows: a loop
// finds its columns once (Find) and reads them by Column. Numbers stored as
// numbers and plain ASCII texts are read straight from SQLite; any other
// value (a number kept as text, other bytes) reads as it does by name.
class Row {
public:
    // A result column found by name: its position, and its name for messages.
    struct Column {
        int index = -1;
        QString name;
    };

    explicit Row(db::Statement& st);
    // Throws, naming the column, when the query has no such column.
    Column Find(const QString& column) const;

    QVariant Value(const QString& column) const;
    bool IsNull(const QString& column) const { return Value(column).isNull(); }

    // Required values: a Null, or a text that is not one number as a whole
    // (stationlist::FieldNumber), throws BadValue, naming the column and the
    // text.
    double Double(const QString& column) const { return Double(Find(column)); }
    std::int32_t Int32(const QString& column) const { return Int32(Find(column)); }
    std::int16_t Int16(const QString& column) const { return Int16(Find(column)); }
    std::string Text(const QString& column) const { return Text(Find(column)); }

    // Optional values: nullopt (no value) for a Null or a text that is not one
    // number as a whole.
    std::optional<double> OptDouble(const QString& column) const { return OptDouble(Find(column)); }
    // The text, or "" for Null.
    std::string NoNull(const QString& column) const { return NoNull(Find(column)); }

    double Double(const Column& c) const;
    std::int32_t Int32(const Column& c) const;
    std::int16_t Int16(const Column& c) const;
    std::string Text(const Column& c) const;
    std::optional<double> OptDouble(const Column& c) const;
    std::string NoNull(const Column& c) const;
    // A required whole number within lo..hi; outside it throws BadValue with
    // `rangeText` as the why ("is not a TV channel (2 to 69)").
    std::int32_t IntIn(const QString& column, std::int32_t lo, std::int32_t hi, const QString& rangeText) const;
    // A required number within lo..hi (a coordinate).
    double DoubleIn(const QString& column, double lo, double hi, const QString& rangeText) const;
    // A station's power (kW): nullopt for none (Null or blank); a value no
    // study can use (storedpower::Fault) throws BadValue naming it.
    std::optional<double> Power(const QString& column) const { return Power(Find(column)); }
    std::optional<double> Power(const Column& c) const;

private:
    int index(const QString& column) const;
    QVariant value(const Column& c) const;
    std::optional<double> storedNumber(int col) const;
    std::optional<std::string> asciiText(int col) const;
    db::Statement& st_;
    QHash<QString, int> idx_;    // lower-case names
    QHash<QString, int> exact_;  // names as the query gives them
};

// A station measured from an origin: distance and offsets from the local
// plane (the distance the list stores), the bearing from range and bearing
// (both are the one local-plane measure of the origin and the station, so it
// is made once).
struct Measure {
    double distance_km = 0;
    std::int16_t bearing = 0;  // whole degrees, halves to even
    double north_km = 0;
    double west_km = 0;
};
Measure MeasureFrom(const GeoCalc& geo, double originLat, double originLon, double lat, double lon);
// The same for a station's site, measured where the origin is: in NAD 83.
Measure MeasureFrom(const GeoCalc& geo, double originLat, double originLon, const GeoPlace& site);

}  // namespace modStationList::source
