// The sources of the FM station list (BuildFMList): the queries it reads the
// job's FM, channel 6 and AM stations with, a second connection to read them
// through, and the digests by which a list is known to be made from the same
// rows and setting as the last.
#pragma once

#include "app/allocation/StationListSource.h"
#include "app/allocation/modStationList.h"
#include "platform/db/Database.h"
#include "platform/db/QueryDigest.h"
#include "platform/db/Statement.h"

#include <QString>
#include <QVariant>
#include <QVariantList>

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <exception>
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
    bool AddTV6Extra(db::Database& job)
    {
        try {
            if (!job.TableExists(QStringLiteral("tv6x_data"))) {
                AddMark(-1);
                return true;
            }
            db::Statement st = job.Prepare(QStringLiteral(
                "SELECT application_id, effective_erp, haat_rc_mtr, vsd_service, tv_dom_status FROM tv6x_data;"));
            Begin(st);
            const std::size_t rows = Rows();
            while (st.Step())
                Row();
            SetRows(rows);  // not rows of the list
            return true;
        } catch (const std::exception&) {
            return false;
        }
    }
};

// The values of an FM source row, read from the values the digest has just
// read: a number stored as a number and a text of plain ASCII straight from
// SQLite; anything else (a Null, a number kept as text, other bytes) through
// Row, which gives it as it always has (and throws the same errors).
class FMSourceValues {
public:
    FMSourceValues(const Row& row, const SourceDigest& digest) : row_(row), digest_(digest) {}

    double Double(const Row::Column& c) const
    {
        double d = 0;
        return number(c, d) ? d : row_.Double(c);
    }
    std::optional<double> OptDouble(const Row::Column& c) const
    {
        double d = 0;
        return number(c, d) ? std::optional<double>(d) : row_.OptDouble(c);
    }
    std::int32_t Int32(const Row::Column& c) const { return whole<std::int32_t>(c); }
    std::int16_t Int16(const Row::Column& c) const { return whole<std::int16_t>(c); }
    std::string Text(const Row::Column& c) const
    {
        std::string_view t;
        return ascii(c, t) ? std::string(t) : row_.Text(c);
    }
    std::string NoNull(const Row::Column& c) const
    {
        std::string_view t;
        return ascii(c, t) ? std::string(t) : row_.NoNull(c);
    }

private:
    // A number rounded to a whole one of type T; out of T's range (or not a
    // stored number) Row reads it, and throws as it always has.
    template <class T>
    T whole(const Row::Column& c) const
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
    bool number(const Row::Column& c, double& d) const
    {
        const db::Statement& q = digest_.Query();
        switch (q.TypeAt(c.index)) {
        case db::Statement::ValueType::Integer: d = static_cast<double>(q.Int64At(c.index)); return true;
        case db::Statement::ValueType::Float: d = q.DoubleAt(c.index); return true;
        default: return false;
        }
    }
    bool ascii(const Row::Column& c, std::string_view& t) const
    {
        const db::Statement& q = digest_.Query();
        if (q.TypeAt(c.index) != db::Statement::ValueType::Text)
            return false;
        t = q.TextAt(c.index);
        if (!t.data())
            return false;
        return std::all_of(t.begin(), t.end(), [](char ch) { return (ch & 0x80) == 0; });
    }
    const Row& row_;
    const SourceDigest& digest_;
};

// A second connection to the job's file, read only, for the source rows of
// a list: none where the job is no file (in memory, temporary), or where
// this connection has objects of its own (temporary tables or views) that
// the source queries could mean.
std::optional<db::Database> SourceReader(db::Database& job);

// The list's source queries.
struct FMListQueries {
    FMListQueries(const JobView& view, const SqlCondition& where)
        : fm(QStringLiteral("SELECT station_channel, fac_callsign, comm_city, comm_state, vert_erp, facility_id, "
                            "asd_service, lat, lon, fm_dom_status, horiz_erp, haat_horiz_rc_mtr, station_class, "
                            "rule_73_215_req_ind, intl_class, border_code, application_id, party.party_name "
                            "FROM fm_data LEFT JOIN party ON party.party_id = fm_data.party_id WHERE (") +
             WithoutPartyJoin(where.text) + QStringLiteral(");")),
          tv6(QStringLiteral("SELECT lat, lon, fac_callsign, fac_zone, comm_city, comm_state, application_id, "
                             "party.party_name FROM tv6_data LEFT JOIN party ON party.party_id = tv6_data.party_id;")),
          am(QStringLiteral("SELECT ant_mode, lat, lon, fac_callsign, comm_city, comm_state, application_id, "
                            "party.party_name FROM am_data LEFT JOIN party ON party.party_id = am_data.party_id;")),
          values(where.values),
          tv6Wanted(TV6RowsWanted(view))
    {
    }
    // The queries, prepared on the connection they are read through.
    struct Prepared {
        db::Database* db = nullptr;
        std::optional<db::Statement> fm, tv6, am;
    };
    Prepared Prepare(db::Database& from) const
    {
        Prepared q;
        q.db = &from;
        q.fm.emplace(from.Prepare(fm));
        int i = 0;
        for (const QVariant& v : values)
            q.fm->Bind(++i, v);
        if (tv6Wanted)
            q.tv6.emplace(from.Prepare(tv6));
        q.am.emplace(from.Prepare(am));
        return q;
    }
    // Every source row read and hashed, nothing made; false where the channel
    // 6 engineering rows cannot be read (the digest does not tell then).
    bool Digest(db::Database& job, SourceDigest& sources) const
    {
        bool readable = true;
        Prepared q = Prepare(job);
        sources.Begin(*q.fm);
        while (q.fm->Step())
            sources.Row();
        if (q.tv6) {
            readable = sources.AddTV6Extra(job);
            sources.Begin(*q.tv6);
            while (q.tv6->Step())
                sources.Row();
        }
        sources.Begin(*q.am);
        while (q.am->Step())
            sources.Row();
        return readable;
    }
    QString fm, tv6, am;
    QVariantList values;
    bool tv6Wanted;
};

}  // namespace modStationList::fmlist
