// Every column of the shipped TV and FM station databases, as each file
// declares its own tables (PRAGMA table_info), given each value a damaged or
// edited file can hold in one station's rows; then the searches over it as
// the search windows run them: the basic search of the station's state, its
// result table and the look-up of one station by key. None may fail (the
// window would show the error trap); every other station the search found
// before is found still.
#include "DatabaseFixture.h"
#include "tests/testmain/BadValueWalk.h"
#include "tests/testmain/ErrorTrapSeen.h"

#include "app/jobs/StationDbPacker.h"

#include <QFile>
#include <QRegularExpression>

#include <set>

namespace {

// The station whose rows are changed, by the keys its tables know it by.
struct Target {
    qint64 application;
    qint64 facility;
    qint64 party;
    const char* state;
};

class SearchBadValueWalk : public DatabaseTest {
protected:
    // The shipped station database unpacked once, as the program's working copy.
    void Unpack(const char* shipped)
    {
        pristine = path(QStringLiteral("pristine.db"));
        StationDbPacker::Unpack(QStringLiteral(ORBALYX_DATA_DIR "/Database/") + QLatin1String(shipped), pristine);
        work = path(QStringLiteral("work.db"));
    }

    // The row of the target in a table, by the first key the table has; empty
    // when the table holds no row of it.
    QString RowOf(db::Database& d, const QString& table, const QStringList& columns, const Target& t) const
    {
        const QString where = testutil::RowByKeys(
            columns, {{"application_id", t.application}, {"facility_id", t.facility}, {"party_id", t.party}});
        if (where.isEmpty())
            return {};
        db::Statement st = d.Prepare(QStringLiteral("SELECT count(*) FROM %1 WHERE %2;").arg(table, where));
        return st.Step() && st.GetInt(0) > 0 ? where : QString();
    }

    // The search by the target's state, its result table and its look-up by
    // key: the application ids the search found.
    std::set<qint64> Search(bool tv, const Target& t)
    {
        modSrch::SearchInputs in;
        in.state = QLatin1String(t.state);
        std::set<qint64> found;
        if (tv) {
            modSrch::FillTVResult(work, modSrch::TVSearchQuery(in));
        } else {
            QStringList columns;
            {
                db::Database d(work, db::OpenMode::ReadOnly);
                columns = d.Columns(QStringLiteral("fm_data"));
            }
            modSrch::FillFMResult(work, modSrch::FMSearchQuery(in, columns),
                                  searchfields::FMColumnDefinition(searchfields::FMBasicColumnOrder()));
        }
        modSrch::BuildDisplayTable(work, tv, QString(), false);
        {
            db::Database d(work, db::OpenMode::ReadOnly);
            db::Statement st = d.Prepare(QStringLiteral("SELECT application_id FROM datadisptbl;"));
            while (st.Step())
                found.insert(st.GetInt64(0));
            if (!tv)
                ExpectShownAsStored(d);
        }
        // The look-up of the station by its key, as a station table's row or
        // a What-If asks for it.
        if (tv) {
            modSrch::FillTVResult(work, modSrch::TVLookupQuery(static_cast<std::int32_t>(t.application)));
        } else {
            QStringList columns;
            {
                db::Database d(work, db::OpenMode::ReadOnly);
                columns = d.Columns(QStringLiteral("fm_data"));
            }
            modSrch::FillFMResult(work, modSrch::FMLookupQuery(static_cast<std::int32_t>(t.application), columns),
                                  searchfields::FMColumnDefinition(searchfields::FMLookupColumnOrder()));
            QString where = work;
            modSrch::GetApplicationStatus(static_cast<std::int32_t>(t.application), where);
            modSrch::GetApplicationFID(static_cast<std::int32_t>(t.application), where);
        }
        modSrch::BuildDisplayTable(work, tv, QString(), false);
        return found;
    }

    // An FM result shows a channel or a place only where the station's row
    // holds one as a number: none is made of a NULL or a text.
    static void ExpectShownAsStored(db::Database& d)
    {
        db::Statement st = d.Prepare(QStringLiteral(
            "SELECT r.application_id, r.[Channel], r.[Latitude (NAD27)], r.[Longitude (NAD27)], f.station_channel, "
            "typeof(f.station_channel) IN ('integer', 'real'), typeof(f.lat) IN ('integer', 'real') AND abs(f.lat) <= "
            "90 * 14400, typeof(f.lon) IN ('integer', 'real') AND abs(f.lon) <= 180 * 14400 FROM datadisptbl r JOIN "
            "fm_data f ON f.application_id = r.application_id;"));
        const QRegularExpression channel(QStringLiteral("^(\\d+) : "));
        const QRegularExpression place(QStringLiteral("^[NSEW]\\d"));
        while (st.Step()) {
            const qint64 app = st.GetInt64(0);
            if (const QRegularExpressionMatch m = channel.match(st.GetText(1)); m.hasMatch()) {
                EXPECT_TRUE(st.GetInt(5)) << "application " << app << " is shown on a channel its row does not hold";
                EXPECT_EQ(m.captured(1).toDouble(), st.GetDouble(4)) << "application " << app;
            }
            if (place.match(st.GetText(2)).hasMatch()) {
                EXPECT_TRUE(st.GetInt(6)) << "application " << app << " is shown at a latitude its row does not hold: "
                                          << st.GetText(2).toStdString();
            }
            if (place.match(st.GetText(3)).hasMatch()) {
                EXPECT_TRUE(st.GetInt(7)) << "application " << app << " is shown at a longitude its row does not hold: "
                                          << st.GetText(3).toStdString();
            }
        }
    }

    void WalkAll(bool tv, const Target& t)
    {
        QFile::remove(work);
        ASSERT_TRUE(QFile::copy(pristine, work));
        const std::set<qint64> before = Search(tv, t);
        ASSERT_GT(before.size(), 2u);
        ASSERT_TRUE(before.count(t.application));

        std::vector<std::pair<QString, QStringList>> tables;
        {
            db::Database d(pristine, db::OpenMode::ReadOnly);
            db::Statement names = d.Prepare(QStringLiteral("SELECT name FROM sqlite_master WHERE type = 'table';"));
            while (names.Step()) {
                QStringList columns;
                db::Statement cols = d.Prepare(QStringLiteral("PRAGMA table_info(%1);").arg(names.GetText(0)));
                while (cols.Step())
                    columns << cols.GetText(1);
                tables.emplace_back(names.GetText(0), columns);
            }
        }
        int walked = 0;
        for (const auto& [table, columns] : tables) {
            QString where;
            {
                db::Database d(pristine, db::OpenMode::ReadOnly);
                where = RowOf(d, table, columns, t);
            }
            if (where.isEmpty())
                continue;  // no row of the station
            auto walk = [&](const std::string& what, const QString& sql, const QVariant& v, bool bind) {
                SCOPED_TRACE(what);
                if (!testutil::EditedCopy(pristine, work, sql, v, bind))
                    return;
                ++walked;
                modErrorTrap::ResetForTests();
                std::set<qint64> after;
                EXPECT_NO_THROW(after = Search(tv, t));
                EXPECT_TRUE(testutil::NoErrorTrap(QString()));
                for (const qint64 app : before)
                    if (app != t.application) {
                        EXPECT_TRUE(after.count(app)) << "application " << app << " is no longer found";
                    }
            };
            testutil::EachBadEdit(table, columns, where, walk);
        }
        EXPECT_GT(walked, 150);
    }

    QString pristine, work;
};

}  // namespace

// WHYY-TV of Delaware, of the shipped TV database.
TEST_F(SearchBadValueWalk, EveryColumnOfTheTVStationDatabaseCostsAtMostItsStation)
{
    Unpack("2025_Oct_29.tvd");
    WalkAll(true, {1497816, 72338, 0, "DE"});
}

// KFCA of South Dakota, of the shipped FM database.
TEST_F(SearchBadValueWalk, EveryColumnOfTheFMStationDatabaseCostsAtMostItsStation)
{
    Unpack("2025_Oct_29.fmd");
    WalkAll(false, {67959043, 768640, 23, "SD"});
}
