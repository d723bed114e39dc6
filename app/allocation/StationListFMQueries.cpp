/*
 * Builds the SQL that reads the FM station list's sources, and the digests that tell whether rows
 * and setting are the same as before. FMListQueries fixes the query texts and bound values;
 * Prepare makes statements of them on the connection it is given, and Digest runs them in the
 * order FM, channel 6, AM, hashing each row. SettingDigest covers what the rows do not hold:
 * options, proposed station, separation tables, texts and grid folder. SourceReader opens the
 * second connection, or answers nullopt where there can be none.
 */
#include "app/allocation/StationListFMQueries.h"

#include "app/allocation/TableAppender.h"
#include "app/allocation/modMinSep.h"
#include "app/core/modLookupTables.h"
#include "platform/db/EarlyPages.h"
#include "platform/db/FileMoment.h"
#include "platform/tools/DatumShift.h"

#include <QRegularExpression>
#include <QVariant>

#include <array>
#include <exception>
#include <random>

namespace modStationList::fmlist {

namespace {

// A mark of this run of the program, drawn once.
const std::array<std::uint64_t, 2>& RunMark()
{
    // Drawn at the first call and unchanged until the process ends, so digests can agree within
    // one run but, short of a chance match, not between two.
    static const std::array<std::uint64_t, 2> mark = [] {
        std::random_device r;
        std::array<std::uint64_t, 2> m{};
        for (auto& w : m)
            w = (static_cast<std::uint64_t>(r()) << 32) ^ r();
        return m;
    }();
    return mark;
}

}  // namespace

bool TV6RowsWanted(const JobView& view)
{
    if (!view.tv6Selected)
        return false;
    // Channel 220 passes whatever its class and 221 fails; on 253 the class decides, so "A" passes
    // and "L1" does not.
    const int c = view.JobChan;
    if (c >= 201 && c <= 220)
        return true;
    const QString cls = view.JobClass.trimmed();
    return c == 253 && cls != QLatin1String("L1") && cls != QLatin1String("L2");
}

QString WithoutPartyJoin(const QString& clause)
{
    static const QRegularExpression join(QStringLiteral("party\\.party_id\\s*=\\s*fm_data\\.party_id"),
                                         QRegularExpression::CaseInsensitiveOption);
    // The term becomes a true one rather than nothing, so the SQL around it stays valid: "x AND
    // party.party_id = fm_data.party_id" turns into "x AND 1 = 1".
    return QString(clause).replace(join, QStringLiteral("1 = 1"));
}

QString SettingDigest(const QString& create, const FMStation_Type& proposed, bool tv6, const QString& fmSql,
                      const SqlCondition& where, const FMBuildOptions& o, bool czAsC0, bool withOrigin)
{
    db::ByteDigest d;
    d.AddValue(RunMark());
    d.AddValue(withOrigin);
    d.AddText(create);
    d.AddText(o.table);
    // Without the origin the digest stays equal while only the site moves, which is when kept rows
    // need no more than measuring again.
    if (withOrigin) {
        d.AddValue(o.originLat);
        d.AddValue(o.originLon);
    }
    d.AddValue(o.classCStarRule);
    d.AddValue(proposed.station_channel);
    d.AddValue(proposed.station_class_num);
    d.AddValue(proposed.intl_class_num);
    d.AddValue(tv6);
    d.AddText(fmSql);
    for (const QVariant& v : where.values) {
        // The type goes in with the text because a number 5 and a text "5" print alike, yet SQL
        // may compare them differently.
        d.AddValue(v.typeId());
        d.AddText(v.toString());
    }
    d.AddValue(czAsC0);
    const minsep::SepTables& t = modMinSep::Tables();
    for (const minsep::Table* table : {&t.us207, &t.us215, &t.canada, &t.mexico, &t.prvi, &t.tv6, &t.lptv6,
                                       &t.lplptv6, &t.tv, &t.nceSearch, &t.txSearch})
        d.Add(table->data(), table->size() * sizeof(std::int16_t));
    for (const bool available : t.available)
        d.AddValue(available);
    for (int n = -1; n <= 19; ++n)
        d.AddText(FMClassName(n));
    for (int r = -1; r <= 5; ++r)
        d.AddText(QString::fromStdString(stationlist::RelationText(r)));
    d.AddText(QString::fromStdString(DatumShift::Instance().GridFolder().string()));
    return d.Hex(0);
}

bool SourceDigest::AddTV6Extra(db::Database& job)
{
    try {
        if (!job.TableExists(QStringLiteral("tv6x_data"))) {
            // Having no such table is a known state of the sources, so it is marked and counts as
            // read.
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
        // An error becomes false instead of leaving the function, so Digest still goes on to the
        // channel 6 and AM rows.
        return false;
    }
}

std::optional<db::Database> SourceReader(db::Database& job)
{
    const std::optional<std::string> file = db::MainFileAlone(job);
    if (!file)
        return std::nullopt;
    try {
        // (One thread at a time uses it: this one, then the making thread.)
        db::Database reader(QString::fromStdString(*file), db::OpenMode::ReadOnlyOneThread);
        // Its pages read in place rather than copied: it is opened afresh for
        // each list, with nothing in its cache.
        reader.Exec(QStringLiteral("PRAGMA mmap_size = 268435456;"));
        return reader;
    } catch (const std::exception&) {
        return std::nullopt;
    }
}

// --- the source queries ---

FMListQueries::FMListQueries(const JobView& view, const SqlCondition& where)
    : fm(QStringLiteral("SELECT station_channel, fac_callsign, comm_city, comm_state, vert_erp, facility_id, "
                        "asd_service, app_service, lat, lon, fm_dom_status, horiz_erp, max_horiz_erp, haat_horiz_rc_mtr, station_class, "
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

FMListQueries::Prepared FMListQueries::Prepare(db::Database& from) const
{
    Prepared q;
    // Only a pointer is kept, so the connection must outlive the Prepared.
    q.db = &from;
    q.fm.emplace(from.Prepare(fm));
    // SQLite numbers parameters from 1, hence the increment before each bind. The values must
    // stand in the order of the clause's placeholders.
    int i = 0;
    for (const QVariant& v : values)
        q.fm->Bind(++i, v);
    if (tv6Wanted)
        q.tv6.emplace(from.Prepare(tv6));
    q.am.emplace(from.Prepare(am));
    return q;
}

bool FMListQueries::Digest(db::Database& job, SourceDigest& sources) const
{
    bool readable = true;
    Prepared q = Prepare(job);
    sources.Begin(*q.fm);
    while (q.fm->Step())
        sources.Row();
    if (q.tv6) {
        // AddTV6Extra points the digest at a statement of its own, so Begin for the channel 6
        // query has to come after it.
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

}  // namespace modStationList::fmlist
