// Every column of the shipped AM station database, as the file declares its
// own tables (PRAGMA table_info), given each value a damaged or edited file
// can hold in one station's rows (KXSP's); then the AM searches as the
// search window runs them: by location around the station's site, by its
// call sign, each result table and the site look-up. None may fail (the
// window would show the error trap); every other system found before is
// found still; a place is shown only where the row holds one.
#include "app/am/windows/AMSearch.h"
#include "app/jobs/StationDbPacker.h"
#include "platform/db/Database.h"
#include "tests/testmain/BadValueWalk.h"
#include "tests/testmain/ErrorTrapSeen.h"

#include <QFile>
#include <QRegularExpression>
#include <QTemporaryDir>

#include <gtest/gtest.h>

#include <set>

namespace amsearchwalk {

// KXSP: N41:18:55 W095:59:52, its application, facility and owner.
constexpr double kLat = 41 + 18 / 60.0 + 55 / 3600.0;
constexpr double kLonWest = 95 + 59 / 60.0 + 52 / 3600.0;
constexpr qint64 kApplication = 16400844;
constexpr qint64 kFacility = 50313;
constexpr qint64 kParty = 507;
constexpr std::int32_t kSystem = 16166580;

// The systems each search found; a place shown is checked against the row.
std::set<qint64> Search(const QString& db)
{
    std::set<qint64> found;
    auto collect = [&db, &found] {
        amsrch::BuildDisplayTable(db, QString());
        db::Database d(db, db::OpenMode::ReadOnly);
        db::Statement st = d.Prepare(QStringLiteral(
            "SELECT r.ant_sys_id, r.[Latitude (NAD27)], r.[Longitude (NAD27)], typeof(s.dLat) IN ('integer', 'real') "
            "AND abs(s.dLat) <= 90, typeof(s.dLon) IN ('integer', 'real') AND abs(s.dLon) <= 180 FROM datadisptbl r "
            "LEFT JOIN am_ant_sys s ON s.ant_sys_id = r.ant_sys_id;"));
        const QRegularExpression place(QStringLiteral("^[NSEW]\\d"));
        while (st.Step()) {
            found.insert(st.GetInt64(0));
            if (place.match(st.GetText(1)).hasMatch()) {
                EXPECT_TRUE(st.GetInt(3)) << "system " << st.GetInt64(0) << " is shown at a latitude its row does "
                                          << "not hold: " << st.GetText(1).toStdString();
            }
            if (place.match(st.GetText(2)).hasMatch()) {
                EXPECT_TRUE(st.GetInt(4)) << "system " << st.GetInt64(0) << " is shown at a longitude its row does "
                                          << "not hold: " << st.GetText(2).toStdString();
            }
        }
    };
    amsrch::SearchByLocation(db, 25, kLat, kLonWest);
    collect();
    amsrch::VariousCriteria c;
    c.callSign = QStringLiteral("kxsp");
    amsrch::SearchByVarious(db, c);
    collect();
    amsrch::SiteOf(db, kSystem);
    return found;
}

}  // namespace amsearchwalk

TEST(AMSearchBadValueWalk, EveryColumnOfTheAMStationDatabaseCostsAtMostItsStation)
{
    using namespace amsearchwalk;
    amsrch::ResetAMDispFields();
    QTemporaryDir dir;
    const QString pristine = dir.filePath(QStringLiteral("pristine.sqlite"));
    const QString work = dir.filePath(QStringLiteral("work.sqlite"));
    StationDbPacker::Unpack(QStringLiteral(ORBALYX_DATA_DIR "/Database/2025_Oct_29.amd"), pristine);
    ASSERT_TRUE(QFile::copy(pristine, work));
    const std::set<qint64> before = Search(work);
    ASSERT_EQ(before.size(), 16u);

    std::vector<std::pair<QString, QStringList>> tables;
    {
        db::Database d(pristine, db::OpenMode::ReadOnly);
        db::Statement names = d.Prepare(QStringLiteral("SELECT name FROM sqlite_master WHERE type = 'table';"));
        while (names.Step()) {
            QStringList columns;
            db::Statement cols = d.Prepare(QStringLiteral("PRAGMA table_info(%1);").arg(names.GetText(0)));
            while (cols.Step())
                columns << cols.GetText(1).toLower();
            tables.emplace_back(names.GetText(0), columns);
        }
    }
    std::set<qint64> kxsp;
    {
        db::Database d(pristine, db::OpenMode::ReadOnly);
        db::Statement st =
            d.Prepare(QStringLiteral("SELECT ant_sys_id FROM am_ant_sys WHERE application_id = ?1;"));
        st.Bind(1, kApplication);
        while (st.Step())
            kxsp.insert(st.GetInt64(0));
    }
    int walked = 0;
    for (const auto& [table, columns] : tables) {
        const QString where = testutil::RowByKeys(columns, {{"application_id", kApplication},
                                                            {"facility_id", kFacility},
                                                            {"party_id", kParty},
                                                            {"ant_sys_id", kSystem}});
        if (where.isEmpty())
            continue;  // no row of the station
        auto walk = [&](const std::string& what, const QString& sql, const QVariant& v, bool bind) {
            SCOPED_TRACE(what);
            if (!testutil::EditedCopy(pristine, work, sql, v, bind))
                return;
            ++walked;
            modErrorTrap::ResetForTests();
            std::set<qint64> after;
            EXPECT_NO_THROW(after = Search(work));
            EXPECT_TRUE(testutil::NoErrorTrap(QString()));
            for (const qint64 sys : before)
                if (!kxsp.count(sys)) {
                    EXPECT_TRUE(after.count(sys)) << "system " << sys << " is no longer found";
                }
        };
        testutil::EachBadEdit(table, columns, where, walk);
    }
    EXPECT_GT(walked, 300);
}
