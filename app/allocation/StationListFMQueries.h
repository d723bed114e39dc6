// The sources of the FM station list (BuildFMList): the queries it reads the
// job's FM, channel 6 and AM stations with, a second connection to read them
// through, and the digests by which a list is known to be made from the same
// rows and setting as the last. Only the family's own files include it; the
// bodies are in StationListFMQueries.cpp.
#pragma once

#include "app/allocation/StationListSource.h"
#include "app/allocation/modStationList.h"
#include "platform/db/Database.h"
#include "platform/db/QueryDigest.h"
#include "platform/db/Statement.h"

#include <QString>
#include <QVariantList>

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <limits>
#include <optional>
#include <string>
#include <string_view>
#include <type_traits>

namespace modStationList::fmlist {

using source::Row;

bool TV6RowsWanted(const JobView& view);

// The list joins the party itself, keeping stations without one (a What-If
// station is written with party 0, which the job may not hold). A join term
// in the caller's clause would drop those rows again, so it is taken as made.
QString WithoutPartyJoin(const QString& clause);

// The digest of everything a list is made from but its source rows.
// Without the origin: what the rows' other values are made from.
QString SettingDigest(const QString& create, const FMStation_Type& proposed, bool tv6, const QString& fmSql,
                      const SqlCondition& where, const FMBuildOptions& o, bool czAsC0, bool withOrigin = true);

// The source rows of a list, hashed as they are read: the same rows give the
// same digest whether they are only read or made into the list.
class SourceDigest : public db::QueryDigest {
public:
    using db::QueryDigest::QueryDigest;
    // The channel 6 engineering rows, read whole; false when they cannot be
    // read (the list then reads none of them, and the digest is not to be
    // trusted for them).
    bool AddTV6Extra(db::Database& job);
};

// The values of an FM source row, read from the values the digest has just
// read: a number stored as a number and a text of plain ASCII straight from
// SQLite; anything else (a Null, a number kept as text, other bytes) through
// Row, which gives it as it always has (and throws the same errors).
class FMSourceValues {
public:
    FMSourceValues(const Row& row, const SourceDigest& digest) : row_(row), digest_(digest) {}

    double Double(const Row::Column& c) const;
    std::optional<double> OptDouble(const Row::Column& c) const;
    std::int32_t Int32(const Row::Column& c) const;
    std::int16_t Int16(const Row::Column& c) const;
    std::string Text(const Row::Column& c) const;
    std::string NoNull(const Row::Column& c) const;
    // A station's power: a usable stored number as it stands, anything else
    // judged by Row::Power (which throws for one no study can use).
    std::optional<double> Power(const Row::Column& c) const;

private:
    // A number rounded to a whole one of type T; out of T's range (or not a
    // stored number) Row reads it, and throws as it always has.
    template <class T>
    T whole(const Row::Column& c) const;
    // The value as stored: a number, or a text of plain ASCII.
    bool number(const Row::Column& c, double& d) const;
    bool ascii(const Row::Column& c, std::string_view& t) const;
    const Row& row_;
    const SourceDigest& digest_;
};

// Defined here, inline: each is read for each value of every source row, and
// a call apiece costs the list a measurable part of its making.
inline double FMSourceValues::Double(const Row::Column& c) const
{
    double d = 0;
    return number(c, d) ? d : row_.Double(c);
}

inline std::optional<double> FMSourceValues::OptDouble(const Row::Column& c) const
{
    double d = 0;
    return number(c, d) ? std::optional<double>(d) : row_.OptDouble(c);
}

inline std::int32_t FMSourceValues::Int32(const Row::Column& c) const { return whole<std::int32_t>(c); }
inline std::int16_t FMSourceValues::Int16(const Row::Column& c) const { return whole<std::int16_t>(c); }

inline std::string FMSourceValues::Text(const Row::Column& c) const
{
    std::string_view t;
    return ascii(c, t) ? std::string(t) : row_.Text(c);
}

inline std::string FMSourceValues::NoNull(const Row::Column& c) const
{
    std::string_view t;
    return ascii(c, t) ? std::string(t) : row_.NoNull(c);
}

inline std::optional<double> FMSourceValues::Power(const Row::Column& c) const
{
    double d = 0;
    return number(c, d) && d >= 0 && d <= std::numeric_limits<double>::max() ? std::optional<double>(d)
                                                                              : row_.Power(c);
}

template <class T>
T FMSourceValues::whole(const Row::Column& c) const
{
    double d = 0;
    if (number(c, d)) {
        d = std::nearbyint(d);
        if (d >= std::numeric_limits<T>::min() && d <= std::numeric_limits<T>::max())
            return static_cast<T>(d);
    }
    if constexpr (std::is_same_v<T, std::int16_t>)
        return row_.Int16(c);
    else
        return row_.Int32(c);
}

inline bool FMSourceValues::number(const Row::Column& c, double& d) const
{
    const db::Statement& q = digest_.Query();
    switch (q.TypeAt(c.index)) {
    case db::Statement::ValueType::Integer: d = static_cast<double>(q.Int64At(c.index)); return true;
    case db::Statement::ValueType::Float: d = q.DoubleAt(c.index); return true;
    default: return false;
    }
}

inline bool FMSourceValues::ascii(const Row::Column& c, std::string_view& t) const
{
    const db::Statement& q = digest_.Query();
    if (q.TypeAt(c.index) != db::Statement::ValueType::Text)
        return false;
    t = q.TextAt(c.index);
    if (!t.data())
        return false;
    return std::all_of(t.begin(), t.end(), [](char ch) { return (ch & 0x80) == 0; });
}

// A second connection to the job's file, read only, for the source rows of
// a list: none where the job is no file (in memory, temporary), or where
// this connection has objects of its own (temporary tables or views) that
// the source queries could mean.
std::optional<db::Database> SourceReader(db::Database& job);

// The list's source queries.
struct FMListQueries {
    FMListQueries(const JobView& view, const SqlCondition& where);
    // The queries, prepared on the connection they are read through.
    struct Prepared {
        db::Database* db = nullptr;
        std::optional<db::Statement> fm, tv6, am;
    };
    Prepared Prepare(db::Database& from) const;
    // Every source row read and hashed, nothing made; false where the channel
    // 6 engineering rows cannot be read (the digest does not tell then).
    bool Digest(db::Database& job, SourceDigest& sources) const;
    QString fm, tv6, am;
    QVariantList values;
    bool tv6Wanted;
};

}  // namespace modStationList::fmlist
