// The basic station search fed what a user may type or paste into its boxes:
// call sign, owner, city, state and channel, one per line of the input. The
// FM and TV searches run as the search window runs them (a state is two
// characters at most, a channel the mode refuses is not searched) over two
// small station databases, through the result and display tables.
#include "FuzzTarget.h"

#include "app/core/modGlobals.h"
#include "app/database/SearchFields.h"
#include "app/database/modSrch.h"
#include "app/jobs/JobSchema.h"
#include "platform/db/Database.h"

#include <QDir>
#include <QFile>

namespace {

// Holds the paths, not open connections; Search opens the FM file by path for its column list and
// hands the paths on to the search functions.
struct Masters {
    QString fm, tv;
};

// Made once per process: a few FM and TV stations whose texts the typed
// patterns can meet (a "%", an apostrophe, mixed case).
const Masters& MastersOnce()
{
    // The lambda runs on the first call and its result is kept, so later inputs skip the building
    // and share the same two files.
    static const Masters m = [] {
        Masters out;
        const QDir dir(fuzz::ScratchFolder());
        out.fm = dir.filePath(QStringLiteral("search-fm.db"));
        out.tv = dir.filePath(QStringLiteral("search-tv.db"));
        // Files from an earlier run would still have their tables and rows, and creating them
        // again would fail.
        QFile::remove(out.fm);
        QFile::remove(out.tv);
        {
            db::Database d(out.fm, db::OpenMode::ReadWriteCreate);
            // The tables come from the program's own job definitions, so the searches meet the
            // same columns as in a job.
            for (const TableDef& t : FMJobTables())
                d.Exec(t.CreateSql());
            // The percent sign and the underscore are wildcards in SQL LIKE and the apostrophe
            // ends an SQL string, so these names show whether typed text is taken literally.
            const char* rows[][4] = {{"WAAA", "O'Brien Radio", "Lincoln", "NE"},
                                     {"KB2X", "100% Music", "Omaha", "ne"},
                                     {"wccc", "Prairie_Air", "Kearney", "KS"}};
            int id = 0;
            for (const auto& r : rows) {
                ++id;
                d.Execute(QStringLiteral("INSERT INTO party (party_id, party_name) VALUES (?1, ?2)"), id,
                          QString::fromLatin1(r[1]));
                // Parameter 1 fills three columns, so application, party and facility share one id
                // and the row leads to the party just added. The channels are 219 plus id: 220,
                // 221 and 222.
                d.Execute(QStringLiteral("INSERT INTO fm_data (application_id, party_id, lat, lon, fac_callsign, "
                                         "station_channel, station_class, comm_city, comm_state, facility_id) "
                                         "VALUES (?1, ?1, ?2, ?3, ?4, ?5, 'A', ?6, ?7, ?1)"),
                          id, 41.0 * 14400 + id * 900, 97.0 * 14400 - id * 700, QString::fromLatin1(r[0]),
                          219 + id, QString::fromLatin1(r[2]), QString::fromLatin1(r[3]));
            }
        }
        {
            db::Database d(out.tv, db::OpenMode::ReadWriteCreate);
            for (const TableDef& t : TVJobTables())
                d.Exec(t.CreateSql());
            const char* rows[][4] = {{"WLED-TV", "Lit Media", "LITTLETON", "NH"},
                                     {"KSEV", "100% Television", "Omaha", "NE"},
                                     {"k*vn", "O'Brien_TV", "Salina", "ks"}};
            int id = 0;
            for (const auto& r : rows) {
                ++id;
                // Facilities are numbered 101 to 103, apart from the application ids 1 to 3, so a
                // mix-up of the two would find nothing. The channels are 5 plus 9 times id: 14, 23
                // and 32.
                d.Execute(QStringLiteral("INSERT INTO application (application_id, app_service, facility_id, "
                                         "fac_callsign, comm_city, comm_state, station_channel) VALUES (?1, 'DT', "
                                         "?2, ?3, ?4, ?5, ?6)"),
                          id, 100 + id, QString::fromLatin1(r[0]), QString::fromLatin1(r[2]),
                          QString::fromLatin1(r[3]), 5 + 9 * id);
                // In the TV tables the owner is reached through this link from facility to party,
                // where the FM row names its party directly.
                d.Execute(QStringLiteral("INSERT INTO fac_party (facility_id, party_id, party_type) VALUES (?1, ?2, "
                                         "'OWNR')"),
                          100 + id, id);
                d.Execute(QStringLiteral("INSERT INTO facility (facility_id, fac_callsign) VALUES (?1, ?2)"), 100 + id,
                          QString::fromLatin1(r[0]));
                d.Execute(QStringLiteral("INSERT INTO party (party_id, party_name) VALUES (?1, ?2)"), id,
                          QString::fromLatin1(r[1]));
                d.Execute(QStringLiteral("INSERT INTO tv_eng_data (application_id, facility_id, station_channel) "
                                         "VALUES (?1, ?2, ?3)"),
                          id, 100 + id, 5 + 9 * id);
            }
        }
        return out;
    }();
    return m;
}

modSrch::SearchInputs Typed(const QByteArray& bytes)
{
    const QStringList lines = QString::fromUtf8(bytes).split(QLatin1Char('\n'));
    // A missing line counts as an empty box and lines after the fifth are ignored, so input of any
    // length gives a full set of fields.
    auto line = [&lines](int i) { return i < lines.size() ? lines[i].trimmed() : QString(); };
    // The state box takes two characters.
    return {line(0), line(1), line(2), line(3).left(2), line(4)};
}

// The same five fields are tried in FM and then in TV. Each mode has its own check of the channel,
// so an input may run in one, both or neither.
void Search(const QByteArray& bytes)
{
    const Masters& m = MastersOnce();
    const modSrch::SearchInputs in = Typed(bytes);
    if (modSrch::InputsCount(ModeFM, in) && modSrch::CheckChannel(ModeFM, in.channel) != modSrch::ChannelCheck::Invalid) {
        QStringList columns;
        {
            // The column names are taken from the table itself for the query. The block ends this
            // connection before FillFMResult is given the same file.
            db::Database d(m.fm, db::OpenMode::ReadOnly);
            columns = d.Columns(QStringLiteral("fm_data"));
        }
        modSrch::FillFMResult(m.fm, modSrch::FMSearchQuery(in, columns),
                              searchfields::FMColumnDefinition(searchfields::FMBasicColumnOrder()));
        modSrch::BuildDisplayTable(m.fm, false, QString(), false);
    }
    if (modSrch::InputsCount(ModeTV, in) && modSrch::CheckChannel(ModeTV, in.channel) != modSrch::ChannelCheck::Invalid) {
        // The TV display table is built only when the search found rows, while the FM branch
        // builds it in either case.
        if (modSrch::FillTVResult(m.tv, modSrch::TVSearchQuery(in)) > 0)
            modSrch::BuildDisplayTable(m.tv, true, QString(), false);
    }
}

std::vector<QByteArray> SearchSeeds()
{
    // Several seeds aim at stored rows: the second describes KSEV of Omaha on channel 23, the
    // third the FM owner O'Brien on 220. The others try runs of wildcards, an underscore and a
    // lone backslash as the city.
    return {QByteArrayLiteral("WLED\n\n\n\n"), QByteArrayLiteral("k*?v\n100%\nomaha\nNE\n23"),
            QByteArrayLiteral("\nO'Brien\n\n\n220"), QByteArrayLiteral("****?*\n\n\n\n14"),
            QByteArrayLiteral("W_A\n\n\\\nKS\n250")};
}

}  // namespace

ORBALYX_FUZZ_TARGET({"search", Search, SearchSeeds, 400});
