// The basic search's checks and queries without a window: the channel checks
// and texts, the TV search's bound inputs and wildcard runs, and the AM
// details table.
#include "DatabaseFixture.h"

#include "app/database/modSrch.h"
#include "platform/db/SqlText.h"
#include "tests/testmain/AmStationDb.h"
#include "tests/testmain/GrowthRatio.h"

#include <vector>

namespace {

class SearchTest : public DatabaseTest {};

TEST_F(SearchTest, ChannelChecksByMode)
{
    // The channel column is 0 in the rows whose text does not count, to fit the fallback in the
    // loop below. The rows pin down that the text is read as one number: "2.21e2" counts as 221
    // and " +229 " as 229, while "250.5" and "250kHz" are refused rather than cut to 250.
    struct Case {
        int mode;
        const char* text;
        modSrch::ChannelCheck want;
        int channel;   // what a text that counts reads as
    } cases[] = {
        {ModeFM, "150", modSrch::ChannelCheck::Invalid, 0},
        // Short or long, the whole text is read: "25" is no FM channel, not a text not yet counted.
        {ModeFM, "25", modSrch::ChannelCheck::Invalid, 0},
        {ModeFM, "250", modSrch::ChannelCheck::Counts, 250},
        {ModeFM, "301", modSrch::ChannelCheck::Invalid, 0},
        {ModeFM, "2.21e2", modSrch::ChannelCheck::Counts, 221},
        {ModeFM, " +229 ", modSrch::ChannelCheck::Counts, 229},
        {ModeFM, "250.5", modSrch::ChannelCheck::Invalid, 0},
        {ModeFM, "250kHz", modSrch::ChannelCheck::Invalid, 0},
        {ModeTV, "7", modSrch::ChannelCheck::Counts, 7},
        {ModeTV, "70", modSrch::ChannelCheck::Invalid, 0},
        {ModeTV, "1e1", modSrch::ChannelCheck::Counts, 10},
        {ModeTV, "-5", modSrch::ChannelCheck::Invalid, 0},
        {ModeTV, "6,5", modSrch::ChannelCheck::Invalid, 0},
        {ModeTV, "", modSrch::ChannelCheck::NotCounted, 0},
        {ModeTV, "  ", modSrch::ChannelCheck::NotCounted, 0},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(modSrch::CheckChannel(c.mode, c.text), c.want) << c.text;
        // ChannelOf gives no value for a text that does not count; value_or(0) turns that into 0,
        // so such rows share one comparison with the rest.
        EXPECT_EQ(modSrch::ChannelOf(c.mode, c.text).value_or(0), c.channel) << c.text;
    }
}

TEST_F(SearchTest, FormatChanFollowsTheFCCNumbering)
{
    // 47 CFR 73.201: channel 201 is 88.1 MHz, channel 300 is 107.9 MHz, 0.2 MHz apart.
    struct Case {
        int ch;
        // The expected frequency is 88.1 + (ch - 201) * 0.2, so 221 gives 88.1 + 4.0 = 92.1.
        // Channel 0 goes through the same sum, 88.1 - 40.2 = 47.9, which shows that no range check
        // is applied to it.
        const char* text;
    } cases[] = {{201, "201 : 88.1 MHz"}, {221, "221 : 92.1 MHz"}, {300, "300 : 107.9 MHz"}, {0, "0 : 47.9 MHz"}};
    for (const auto& c : cases)
        EXPECT_EQ(modSrch::FormatChan(c.ch), c.text);
}

TEST_F(SearchTest, TVTextInputsAreBoundAndMatchLiterally)
{
    const QString master = MakeTVMaster(path("tv.tdb"));
    {
        // The inserting connection closes with this block, before the read-only one below opens
        // the same file.
        db::Database d(master, db::OpenMode::ReadWrite);
        // Application 90 is what the owner "1000 Television" is found by. If "%" or "_" got
        // through as wildcards, "100%" and "1_00" would match that name as well and bring 90 into
        // the results.
        d.Exec("INSERT INTO application VALUES (90, 703, 0, 'KNIN', 'X', 'KS', 9, 'BLCT-4')");
        d.Exec("INSERT INTO fac_party VALUES (701, 10), (702, 11), (703, 12)");
        d.Execute("INSERT INTO party VALUES (10, ?1, NULL)", QString("O'Brien Media"));
        d.Execute("INSERT INTO party VALUES (11, ?1, NULL)", QString("100% Television"));
        d.Execute("INSERT INTO party VALUES (12, ?1, NULL)", QString("1000 Television"));
    }
    // The inputs go by position: call sign, owner, city, a fourth left empty here, and the
    // channel.
    struct Case {
        modSrch::SearchInputs in;
        std::vector<int> apps;
    } cases[] = {
        {{"", "O'Brien", "", "", ""}, {72}},   // an apostrophe is part of the text
        {{"", "100%", "", "", ""}, {80}},      // "%" is no wildcard
        {{"", "1_00", "", "", ""}, {}},        // nor "_"
        {{"", "[", "", "", ""}, {}},           // nor does "[" break the query
        {{"", "|", "", "", ""}, {}},
        {{"KS_V", "", "", "", ""}, {}},        // in a call sign neither
        {{"", "", "APP%", "", ""}, {}},        // nor in a city
        {{"ksv", "", "", "", ""}, {72}},
    };
    db::Database d(master, db::OpenMode::ReadOnly);
    for (const auto& c : cases) {
        SCOPED_TRACE(c.in.owner.toStdString() + c.in.callSign.toStdString() + c.in.city.toStdString());
        const modSrch::Query q = modSrch::TVSearchQuery(c.in);
        // The query text must be one that an ORDER BY can follow, with the application id in
        // column 0. The sort keeps the list comparison independent of the order in which rows are
        // found.
        auto st = d.Prepare(q.sql + " ORDER BY application_id");
        // SQLite counts parameters from 1 and the vector from 0, so params[0] goes to ?1.
        for (std::size_t i = 0; i < q.params.size(); ++i)
            st.Bind(static_cast<int>(i) + 1, q.params[i]);
        std::vector<int> got;
        while (st.Step())
            got.push_back(st.GetInt(0));
        EXPECT_EQ(got, c.apps);
    }
}

// Runs of "*" and "?" typed into a box find what they find as typed, and a
// pasted run of thousands of "*" costs no more per row than one.
TEST_F(SearchTest, TVWildcardRunsFindWhatTheyReadAndCostAsOne)
{
    const QString master = MakeTVMaster(path("tv.tdb"));
    db::Database d(master, db::OpenMode::ReadWrite);
    d.Exec("INSERT INTO application VALUES (90, 703, 0, 'KNIN', 'X', 'KS', 9, 'BLCT-4')");
    // Runs either SQL, the search's own or the literal comparison below, and returns the
    // application ids in sorted order so that the two lists can be compared directly.
    auto found = [&d](const QString& sql, const std::vector<QVariant>& params) {
        auto st = d.Prepare(sql + " ORDER BY application_id");
        for (std::size_t i = 0; i < params.size(); ++i)
            st.Bind(static_cast<int>(i) + 1, params[i]);
        std::vector<int> got;
        while (st.Step())
            got.push_back(st.GetInt(0));
        return got;
    };
    // The typed text is put in upper case and may match anywhere in the call sign. A run of
    // wildcards shrinks to one "_" per "?", followed by a single "%" if the run holds a "*" or
    // touches either end: in "K**?*V" the run "**?*" becomes "_%", giving "%K_%V%". "S?V" has no
    // "*" between its letters, so there the length stays exact.
    struct Case {
        const char* typed;
        const char* bound;   // the pattern the search binds
    } cases[] = {
        {"K**?*V", "%K_%V%"}, {"k*?*?*n", "%K__%N%"},     {"?*?S", "__%S%"}, {"**", "%"},
        {"?????????", "_________%"}, {"S?V", "%S_V%"}, {"N*?*?", "%N__%"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.typed);
        const modSrch::Query q = modSrch::TVSearchQuery({QString::fromLatin1(c.typed), "", "", "", ""});
        // One filled box gives one parameter; the assertion stops the test before params[0] is
        // read from an empty list.
        ASSERT_EQ(q.params.size(), 1u);
        EXPECT_EQ(q.params[0].toString(), QLatin1String(c.bound));
        // The same answer as the typed pattern taken literally, run by run.
        const QVariant literal = db::LikePattern("*" + QString::fromLatin1(c.typed).toUpper() + "*");
        // The literal pattern keeps its runs as typed, so equal ids show that shortening a run
        // changes its cost but not what it finds. Upper case is needed on both sides, in the
        // pattern and in the column.
        EXPECT_EQ(found(q.sql, q.params),
                  found("SELECT application_id FROM application WHERE upper(fac_callsign) LIKE ?1" +
                            db::LikeEscapeClause(),
                        {literal}));
    }
    {
        // These 2000 rows give the timing below enough rows to test the pattern against. Their
        // call signs run from W1000 to W2999, so application 71 stays the only answer to "KSEV".
        // One transaction spares a commit per row.
        db::Transaction tx(d);
        for (int i = 1000; i < 3000; ++i)
            d.Execute("INSERT INTO application VALUES (?1, 0, 0, ?2, 'TOWN', 'KS', 30, 'BLCDT')", i,
                      QString("W%1").arg(i));
        tx.Commit();
    }
    // The query is built here, before the returned function runs, so the timing covers the
    // matching and not the making of the pattern. The query is captured by value because it ends
    // with this call, while the helper outlives it.
    auto search = [&](int stars) {
        const modSrch::Query q = modSrch::TVSearchQuery({QString(stars, '*') + "KSEV", "", "", "", ""});
        return [&found, q] { EXPECT_EQ(found(q.sql, q.params), std::vector<int>{71}); };
    };
    // If runs shrink, 1 and 30000 stars bind the same pattern and take about the same time. Left
    // as typed, the long run would be worked through for row after row.
    EXPECT_LT(testsupport::TimeRatio(search(1), search(30000)), testsupport::kLinearGrowthBound);
}

// The job layout keeps the site as dLat/dLon (east positive); the FCC's
// tables as degrees, minutes, seconds and hemisphere letters.
TEST_F(SearchTest, AMDetailsGiveOneRowPerAntennaSystem)
{
    // Both layouts must lead to the same expected rows, so the expectations below are written
    // once.
    for (const bool fccLayout : {false, true}) {
        SCOPED_TRACE(fccLayout);
        const QString file = path(fccLayout ? "fcc.amd" : "am.amd");
        {
            db::Database d(file, db::OpenMode::ReadWriteCreate);
            testutil::CreateAmStationTables(d);
            // Applications 1 and 2 share facility 50. Application 1 has the antenna systems 901
            // and 902, application 2 has 903, and all three are expected in the result.
            testutil::AddAmRows(
                d, {{"application", "(1, 50, 'BL-1', 'BL', 'LIC', 'KAAM', 1000)"},
                    {"application", "(2, 50, 'BP-2', 'BP', 'CP', 'KAAM', 1000)"},
                    {"facility", "(50, 'OMAHA', 'NE', 'KAAM', 'OMAHA', 'US', 1000, 'NE', 'LIC')"},
                    {"am_eng_data", "(1, 50, 'B', 'B', 'C', 'U', '', '')"},
                    {"am_eng_data", "(2, 50, 'D', 'D', 'C', 'D', '', '')"},
                    {"am_ant_sys", "(1, 901, 'DAN', 0, 's', 'N', 41.25, -96.0, -1, 'N', 'N', 'n', 300, 310, 320, "
                                   "' L ', 'Y', 'N', 3, 5, '')"},
                    {"am_ant_sys", "(1, 902, 'ND', 2, 'A', 'N', 41.25, -96.0, 1234.5, 'N', 'N', 'D', 300, 310, 320, "
                                   "'L', 'N', 'N', 1, 50, '')"},
                    {"am_ant_sys", "(2, 903, 'DAHD', 0, '', 'N', 41.25, -96.5, 2.5, 'N', 'N', 'X', 300, 310, 320, "
                                   "'L', 'Y', 'N', 2, 1, '')"}});
            // A comment of 300 characters, for application 1 only: its two rows must show it cut
            // to 255, and the row of application 2 must show none.
            d.Execute(testutil::AmInsert("amcmnts") + "(1, ?1)", QString(300, QChar('c')));
            if (fccLayout) {
                // The same rows with the site in the FCC's columns instead.
                d.Exec("ALTER TABLE am_ant_sys ADD COLUMN lat_deg int");
                d.Exec("ALTER TABLE am_ant_sys ADD COLUMN lat_min int");
                d.Exec("ALTER TABLE am_ant_sys ADD COLUMN lat_sec float");
                d.Exec("ALTER TABLE am_ant_sys ADD COLUMN lat_dir char(1)");
                d.Exec("ALTER TABLE am_ant_sys ADD COLUMN lon_deg int");
                d.Exec("ALTER TABLE am_ant_sys ADD COLUMN lon_min int");
                d.Exec("ALTER TABLE am_ant_sys ADD COLUMN lon_sec float");
                d.Exec("ALTER TABLE am_ant_sys ADD COLUMN lon_dir char(1)");
                // This has to run before the decimal columns are dropped, because the longitude
                // minutes are worked out from dLon: -96.5 becomes 96 degrees 30 minutes, and its
                // sign moves into the letter W. The latitude 41.25 becomes 41 degrees 15 minutes
                // N.
                d.Exec("UPDATE am_ant_sys SET lat_deg = 41, lat_min = 15, lat_sec = 0, lat_dir = 'N', lon_deg = 96, "
                       "lon_min = CASE WHEN dLon = -96.5 THEN 30 ELSE 0 END, lon_sec = 0, lon_dir = 'W'");
                // The FCC's tables carry no index on the decimal site (SQLite drops no indexed column).
                d.Exec("DROP INDEX s_lat_lon");
                d.Exec("ALTER TABLE am_ant_sys DROP COLUMN dLat");
                d.Exec("ALTER TABLE am_ant_sys DROP COLUMN dLon");
            }
        }
        // The details land in tmpTbl inside the file whose name is returned, which is why the
        // check below reopens that same file.
        const QString used = modSrch::FillAMDetails(1, file);
        EXPECT_EQ(used, file);
        db::Database d(file, db::OpenMode::ReadOnly);
        auto st = d.Prepare("SELECT [Ant Mode], [Domestic Pattern], [Op Hours], [Class], [RMS mV/m (Std)], "
                            "[RMS mV/m (Theo)], [Q Factor], [Freq kHz], [Aug Count], [Comments], [Domestic Status], "
                            "ant_sys_id, [Latitude (NAD27)], [Longitude (NAD27)] FROM tmpTbl");
        // The members follow the order of the selected columns. The values show the conversions: a
        // Q of -1 reads "--", 1234.5 gets a thousands comma, an augmentation count of 0 is blank,
        // lower case codes are accepted, and " L " is trimmed. An unknown hours code yields the
        // marker text instead of an error.
        struct Row {
            const char *mode, *kind, *hours, *cls, *std, *theo, *q, *freq, *aug;
            int commentLength;
            const char* status;
            int ant;
            const char *lat, *lon;
        } want[] = {
            {"DA-N", "Standard", "Nighttime", "B", "310.0", "", "--", "1,000", "", 255, "L", 901, "N41:15:00", "W096:00:00"},
            {"ND", "Augmented", "Daytime", "B", "", "", "1,234.5", "1,000", "2", 255, "L", 902, "N41:15:00", "W096:00:00"},
            {"DAHD", "Unknown", "?? AS_RST!hours_operaton ??", "D", "", "300.0", "2.5", "1,000", "", 0, "L", 903,
             "N41:15:00", "W096:30:00"},
        };
        int n = 0;
        for (const Row& r : want) {
            // An assertion, so that the columns of a missing row are not read.
            ASSERT_TRUE(st.Step());
            EXPECT_EQ(st.GetText(0), r.mode);
            EXPECT_EQ(st.GetText(1), r.kind);
            EXPECT_EQ(st.GetText(2), r.hours);
            EXPECT_EQ(st.GetText(3), r.cls);
            EXPECT_EQ(st.GetText(4), r.std);
            EXPECT_EQ(st.GetText(5), r.theo);
            EXPECT_EQ(st.GetText(6), r.q);
            EXPECT_EQ(st.GetText(7), r.freq);
            EXPECT_EQ(st.GetText(8), r.aug);
            EXPECT_EQ(st.GetText(9).size(), r.commentLength);
            EXPECT_EQ(st.GetText(10), r.status);
            EXPECT_EQ(st.GetInt(11), r.ant);
            // Degrees take two digits for latitude and three for longitude, so -96.5 reads
            // W096:30:00.
            EXPECT_EQ(st.GetText(12), r.lat);
            EXPECT_EQ(st.GetText(13), r.lon);
            ++n;
        }
        EXPECT_FALSE(st.Step());
        EXPECT_EQ(n, 3);
    }
}

}  // namespace
