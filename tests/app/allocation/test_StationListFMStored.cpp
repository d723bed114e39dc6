// What the job records of its FM station list (tempdisplay) when a build
// makes the same rows from changed sources or settings: the table stays as
// it is, and the record says what it is made from now.
#include "StationListFixture.h"

#include <functional>
#include <string>

#include <sqlite3.h>

using namespace sltest;
using modStationList::BuildOutcome;

namespace {

constexpr double kRecordSiteLat = 40.0;
constexpr double kRecordSiteLon = -98.0;

class FMListRecordTest : public StationListTest {
protected:
    void SetUp() override
    {
        StationListTest::SetUp();
        CreateFMJob();
        AddParty(1, QStringLiteral("Prairie Broadcasting"));
        AddFM({1, QStringLiteral("KONE"), 240, QStringLiteral("A"), {}, {}, QStringLiteral("KS"),
               Place(kRecordSiteLat, kRecordSiteLon, 50, 20)});
        AddFM({2, QStringLiteral("KTWO"), 241, QStringLiteral("C3"), {}, {}, QStringLiteral("NE"),
               Place(kRecordSiteLat, kRecordSiteLon, 120, 250)});
        AddAMData(900, QStringLiteral("KAMX"), QStringLiteral("DAN"), Place(kRecordSiteLat, kRecordSiteLon, 9, 300));
        // A connection with temporary tables of its own reads the sources
        // and makes the rows itself, and keeps a table whose rows came out
        // the same.
        job.Exec(QStringLiteral("CREATE TEMP TABLE chosen (id INTEGER);"));
        ProposeFM(kRecordSiteLat, kRecordSiteLon, 240, QStringLiteral("C2"), QStringLiteral("B"));
    }

    // The job's record of the list: its digests, or empty.
    std::string Record()
    {
        const std::optional<QVariant> v = job.QueryValue(
            QStringLiteral("SELECT digest FROM station_list_digest WHERE table_name = 'tempdisplay';"));
        return v ? v->toString().toStdString() : std::string();
    }
    qint64 RootPage()
    {
        return job.QueryValue(QStringLiteral("SELECT rootpage FROM sqlite_master WHERE name = 'tempdisplay';"))
            ->toLongLong();
    }
};

}  // namespace

// A change of a source row or of the setting that leaves every row as it
// was: the table is not stored again, and the job's record of it is the one
// a first build from the changed sources records, so the next build answers
// from the table without making a row and writes nothing.
TEST_F(FMListRecordTest, SameRowsFromChangedSourcesKeepTheTableKnownByWhatTheyAreNowMadeFrom)
{
    struct Change {
        const char* what;
        std::function<void()> make;
    };
    const Change changes[] = {
        // The list trims call signs: the row reads the same.
        {"a call sign stored with a space after it",
         [&] { job.Exec(QStringLiteral("UPDATE fm_data SET fac_callsign = 'KONE ' WHERE application_id = 1;")); }},
        // No class C station is listed, so the C* choice moves no separation.
        {"the C* option", [&] { modMinSep::SetCZasC0Reader([] { return true; }); }},
    };
    for (const Change& change : changes) {
        SCOPED_TRACE(change.what);
        ASSERT_EQ(modStationList::NewData(job), BuildOutcome::Complete);
        const std::string before = Record();
        ASSERT_FALSE(before.empty());
        const std::map<QString, std::map<QString, QVariant>> rows = Rows();
        ASSERT_EQ(rows.size(), 3u);
        const qint64 root = RootPage();

        change.make();
        ASSERT_EQ(modStationList::NewData(job), BuildOutcome::Complete);
        EXPECT_EQ(Rows(), rows);
        EXPECT_EQ(RootPage(), root) << "the table was stored again";
        const std::string updated = Record();
        EXPECT_NE(updated, before);
        // Known now by what it is made from: built again, nothing is written.
        const auto written = sqlite3_total_changes64(job.handle());
        ASSERT_EQ(modStationList::NewData(job), BuildOutcome::Complete);
        EXPECT_EQ(sqlite3_total_changes64(job.handle()), written);
        EXPECT_EQ(Record(), updated);

        // What a first build from the changed sources records.
        job.Exec(QStringLiteral("DROP TABLE tempdisplay;"));
        ASSERT_EQ(modStationList::NewData(job), BuildOutcome::Complete);
        EXPECT_EQ(Rows(), rows);
        EXPECT_EQ(Record(), updated);
    }
}
