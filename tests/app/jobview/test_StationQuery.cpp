/*
 * Checks the SQL text that stationquery builds from the panel's switches, the map choices and the
 * stored show-all settings. The clause tests set the shared panel through SetFM or SetTV, build a
 * WHERE clause and compare its wording; the two SQLite tests pass the same kind of clause through
 * ForSqlite and run it against small tables to see which stations come back. The last test covers
 * the whole SELECT statement: column order, range limit and sort. Wording is compared blank for
 * blank, so a change of spacing in the builder fails here even where the SQL means the same.
 */
#include "JobviewFixture.h"

#include "app/core/FMRowClass.h"
#include "app/jobs/JobSchema.h"
#include "app/jobview/modStationQuery.h"
#include "platform/db/Database.h"
#include "platform/db/Statement.h"

#include <set>

using modPanelState::PanelList;
using stationquery::MapChoices;

namespace {

// The helpers write to the one panel that modPanelState::Panel() hands out, so a case must call
// its helper before it builds a clause, or it reads the switches of the case before.
class StationQueryTest : public jvtest::JobviewTest {
protected:
    // Second and third adjacent, the IF relation and the remaining statuses are switched off here,
    // so a clause can name no channels but the job's own and its first neighbours, and no statuses
    // but LI and CP.
    void SetFM(bool co, bool first, bool xl, bool lp, bool li, bool cp)
    {
        auto& p = modPanelState::Panel();
        p.gShowCoChan = co;
        p.gShow1stAdj = first;
        p.gShow2ndAdj = p.gShow3rdAdj = p.gShowIFreq = false;
        p.gShowXlators = xl;
        p.gShowLPFMs = lp;
        p.gShowLI = li;
        p.gShowCP = cp;
        p.gShowAP = p.gShowAD = p.gShowVA = p.gShowDE = p.gShowSTA = false;
    }
    // Takes row numbers of the two lists, not flags: relations are rows of LbAffected2, statuses
    // rows of LbAffected1.
    void SetTV(std::initializer_list<int> relations, std::initializer_list<int> statuses)
    {
        auto& p = modPanelState::Panel();
        // The lists are filled with the TV rows before any row is selected. The refill must also
        // clear the last case's selection: channel 14 expects 15 alone, although the case before
        // it had selected row 0 as well.
        p.fillList(PanelList::LbAffected2, modPanelState::PanelRows(PanelList::LbAffected2, ModeTV));
        p.fillList(PanelList::LbAffected1, modPanelState::PanelRows(PanelList::LbAffected1, ModeTV));
        for (int r : relations)
            p.setRowSelected(PanelList::LbAffected2, r, true);
        for (int r : statuses)
            p.setRowSelected(PanelList::LbAffected1, r, true);
    }
    // Neighbours go in pairs, upper before lower, and the clause keeps that order: for 221 the
    // first pair is 222, 220, which is how the expected texts list them.
    static std::array<int, 10> Adj(int c) { return {c + 1, c - 1, c + 2, c - 2, c + 3, c - 3, c + 53, c - 53, c + 54, c - 54}; }
};

TEST_F(StationQueryTest, FMClauseReadsAsTheWorkedExamples)
{
    struct Case {
        bool xl, lp;
        const char* clause;
    };
    // The cases differ in the class tests alone. With xl off the clause gains the DX test, with lp
    // off the L1 and L2 tests; with both on no class test appears. The border_code test stands in
    // the same brackets as the statuses, joined by OR, so a row with border code A passes whatever
    // its status.
    const Case cases[] = {
        {true, true,
         " ( station_channel=221 OR station_channel=222 OR station_channel=220  )  AND  ( border_code LIKE 'A' OR "
         "fm_dom_status LIKE 'LI*' OR fm_dom_status LIKE 'CP*'  )  AND (asd_service NOT LIKE 'FS' OR app_service NOT "
         "LIKE 'FS')  AND party.party_id = fm_data.party_id "},
        {false, false,
         " ( station_channel=221 OR station_channel=222 OR station_channel=220 ) AND (station_class NOT LIKE 'DX')  "
         "AND (station_class NOT LIKE 'L1') AND  (station_class NOT LIKE 'L2')  AND  ( border_code LIKE 'A' OR "
         "fm_dom_status LIKE 'LI*' OR fm_dom_status LIKE 'CP*'  )  AND (asd_service NOT LIKE 'FS' OR app_service NOT "
         "LIKE 'FS')  AND party.party_id = fm_data.party_id "},
        {false, true,
         " ( station_channel=221 OR station_channel=222 OR station_channel=220 ) AND (station_class NOT LIKE 'DX')  "
         "AND  ( border_code LIKE 'A' OR fm_dom_status LIKE 'LI*' OR fm_dom_status LIKE 'CP*'  )  AND (asd_service NOT "
         "LIKE 'FS' OR app_service NOT LIKE 'FS')  AND party.party_id = fm_data.party_id "},
        {true, false,
         " ( station_channel=221 OR station_channel=222 OR station_channel=220 ) AND (station_class NOT LIKE 'L1') AND "
         " (station_class NOT LIKE 'L2')  AND  ( border_code LIKE 'A' OR fm_dom_status LIKE 'LI*' OR fm_dom_status "
         "LIKE 'CP*'  )  AND (asd_service NOT LIKE 'FS' OR app_service NOT LIKE 'FS')  AND party.party_id = "
         "fm_data.party_id "},
    };
    MapChoices map;
    map.JobChan = 221;
    for (const auto& c : cases) {
        SetFM(true, true, c.xl, c.lp, true, true);
        // Each class test is over the row's class as fmrow::Class gives it.
        EXPECT_EQ(stationquery::BuildFMWhereClause(modPanelState::Panel(), map, Adj(221)),
                  QString::fromLatin1(c.clause).replace(QStringLiteral("station_class"), fmrow::ClassSql()))
            << c.xl << c.lp;
    }
}

// Covers the two ways the channel list can fall away: no relation selected, and the show-all
// choice, which ignores the relations.
TEST_F(StationQueryTest, FMClauseWithoutRelationsOrWithShowAll)
{
    MapChoices map;
    map.JobChan = 221;
    // With no relation on, the clause asks for channel 1, which no FM station has (they run from
    // 200 to 300), so the statement stays valid and finds nothing.
    SetFM(false, false, true, true, true, false);
    EXPECT_TRUE(stationquery::BuildFMWhereClause(modPanelState::Panel(), map, Adj(221)).startsWith(" (station_channel=1) AND "));

    // Show-all drops the channel test altogether, so the clause begins with the status group. CP
    // is missing from it because SetFM above switched it off.
    map.AllFM = true;
    const QString plain = stationquery::BuildFMWhereClause(modPanelState::Panel(), map, Adj(221));
    EXPECT_EQ(plain, QStringLiteral("  ( border_code LIKE 'A' OR fm_dom_status LIKE 'LI*'  )  AND (asd_service NOT LIKE "
                                    "'FS' OR app_service NOT LIKE 'FS')  AND party.party_id = fm_data.party_id "));

    // Exclusion 0 keeps what lies outside its range: channel 210 fails both "< 200" and "> 220"
    // and is left out, 221 stays. Class switch 12 brings two tests, DM and D.
    Set("ShowAllFM", "ckExChan_0", QStringLiteral("1"));
    Set("ShowAllFM", "ckExClass_12", QStringLiteral("1"));
    EXPECT_TRUE(stationquery::BuildFMWhereClause(modPanelState::Panel(), map, Adj(221))
                    .startsWith(QStringLiteral(" (station_channel < 200 OR station_channel > 220) AND  (station_class NOT "
                                               "LIKE 'DM') AND (station_class NOT LIKE 'D') AND  ( border_code")
                                    .replace(QStringLiteral("station_class"), fmrow::ClassSql())));

    // A bound that is not a whole number never reaches the SQL: its range is left out.
    for (const char* bad : {"220; DROP TABLE fm_data", "2x0", "", "21.5"}) {
        // ckExChan_0 is still on from above, so a missing range can come only from the refused
        // bound. "21.5" is a number but not a whole one, and is refused like the others.
        Set("ShowAllFM", "UpperChan_0", QString::fromLatin1(bad));
        const QString s = stationquery::BuildFMWhereClause(modPanelState::Panel(), map, Adj(221));
        EXPECT_FALSE(s.contains(QLatin1String("station_channel <"))) << bad;
        EXPECT_FALSE(s.contains(QLatin1String("DROP"))) << bad;
    }
}

// A switch of the show-all settings is on only where its stored text is the number 1 read whole:
// a text that only begins with 1 (a hand-edited "1abc", a decimal comma's "1,5") leaves the
// exclusion off, as does any other text.
TEST_F(StationQueryTest, AShowAllSwitchIsOnOnlyWhereItsTextIsTheNumberOne)
{
    MapChoices map;
    map.JobChan = 221;
    map.AllFM = true;
    SetFM(false, false, true, true, true, false);
    // "1OO" is written with two letters O. A sign, leading blanks or ".0" still give the number 1;
    // "2" is a number but not 1, and "1e-400" is too small for a double and counts as off.
    const struct {
        const char* stored;
        bool on;
    } cases[] = {
        {"1abc", false}, {"1OO", false}, {"+1", true},  {" \t1", true}, {"1e-400", false},
        {"1,5", false},  {"", false},    {"1.0", true}, {"12abc", false}, {"2", false},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.stored);
        // One channel switch and one class switch get the same text, so both are held to the same
        // reading.
        Set("ShowAllFM", "ckExChan_1", QString::fromLatin1(c.stored));
        Set("ShowAllFM", "ckExClass_7", QString::fromLatin1(c.stored));
        const QString s = stationquery::BuildFMWhereClause(modPanelState::Panel(), map, Adj(221));
        EXPECT_EQ(s.contains(QLatin1String("station_channel <")), c.on) << s.toStdString();
        // The search needs the word NOT: the border test "border_code LIKE 'A'" is in the clause
        // whether the switch is on or off.
        EXPECT_EQ(s.contains(QLatin1String("NOT LIKE 'A'")), c.on) << s.toStdString();
    }
}

TEST_F(StationQueryTest, TVClauseKeepsNeighboursInsideTheBand)
{
    struct Case {
        int chan;
        std::initializer_list<int> relations;
        std::initializer_list<int> statuses;
        const char* clause;
    };
    // Neighbours stop at the edges of the TV bands: channel 14 gives 15 but not 13, and 6 gives 5
    // but not 7. Rows 7 and 8 reach 14 and 15 channels up, so 40 gives 54 and 55, while row 7 from
    // 60 would be 74, past the last channel, 69. Status rows 5 and 9 add no status test, just as
    // an empty selection does.
    const Case cases[] = {
        {30, {0, 1}, {0, 1},
         " (a.station_channel=30 OR a.station_channel=31 OR a.station_channel=29 ) AND ( t.tv_dom_status LIKE 'LI*' OR "
         " t.tv_dom_status LIKE 'OPE*' OR  t.tv_dom_status LIKE 'CP*' OR  t.tv_dom_status LIKE 'GRA*'  )  AND "
         "t.application_id = a.application_id"},
        {14, {1}, {2}, " (a.station_channel=15 ) AND ( t.tv_dom_status LIKE 'AP*'  )  AND t.application_id = a.application_id"},
        {6, {1}, {}, " (a.station_channel=5 )  AND t.application_id = a.application_id"},
        {40, {7, 8}, {8}, " (a.station_channel=54 OR a.station_channel=55 ) AND ( t.tv_dom_status LIKE ''  )  AND "
                          "t.application_id = a.application_id"},
        // No relation, or relations with no channel inside the band: the empty list.
        {30, {}, {9}, " (a.station_channel=1)  AND t.application_id = a.application_id"},
        {60, {7}, {5}, " (a.station_channel=1)  AND t.application_id = a.application_id"},
    };
    for (const auto& c : cases) {
        SetTV(c.relations, c.statuses);
        MapChoices map;
        map.JobChan = c.chan;
        EXPECT_EQ(stationquery::BuildTVWhereClause(modPanelState::Panel(), map), QString::fromLatin1(c.clause)) << c.chan;
    }
}

// Runs the FM clause against the real job tables, which shows what the text comparison cannot:
// that the columns exist and that the wildcards work.
TEST_F(StationQueryTest, FMClauseSelectsTheExpectedStationsOnSqlite)
{
    db::Database job(tmp.filePath(QStringLiteral("job.tdb")));
    for (const TableDef& t : FMJobTables())
        job.Exec(t.CreateSql());
    // The clause joins party to fm_data by party_id, so without this owner no station would be
    // found.
    job.Execute(QStringLiteral("INSERT INTO party (party_id, party_name) VALUES (1, 'Owner');"));
    // The service is stored in both asd_service and app_service; stations that don't name one get
    // FM.
    struct Station {
        int id;
        int chan;
        const char* cls;
        const char* status;
        const char* border;
        const char* service = "FM";
    };
    // 9 a translator and 10 a noncommercial class D as the licence files
    // record them (class "D", services FX and FM).
    const Station stations[] = {
        {1, 221, "A", "LIC", ""},   {2, 222, "C3", "CP", ""},  {3, 220, "DX", "LIC", ""},  {4, 221, "L1", "LIC", ""},
        {5, 223, "A", "LIC", ""},   {6, 221, "A", "APP", ""},  {7, 221, "A", "APP", "A"},  {8, 220, "B", "CPMOD", ""},
        {9, 222, "D", "LIC", "", "FX"}, {10, 220, "D", "LIC", ""},
    };
    for (const auto& s : stations)
        job.Execute(QStringLiteral("INSERT INTO fm_data (application_id, party_id, station_channel, station_class, "
                                   "fm_dom_status, border_code, asd_service, app_service, fac_callsign) "
                                   "VALUES (?, 1, ?, ?, ?, ?, ?, ?, 'K');"),
                    s.id, s.chan, QString::fromLatin1(s.cls), QString::fromLatin1(s.status), QString::fromLatin1(s.border),
                    QString::fromLatin1(s.service), QString::fromLatin1(s.service));
    struct Case {
        bool xl, lp;
        std::set<int> ids;
    };
    // Station 5 is out in each case because 223 is two channels off, and 6 because APP is not
    // asked for; 7 has the same status but comes in by its border code. With xl off, 3 (DX) and 9
    // go: 9 is stored as class D, but its service FX makes it a translator, while 10, class D with
    // service FM, stays. Station 4 (L1) follows lp.
    const Case cases[] = {{true, true, {1, 2, 3, 4, 7, 8, 9, 10}},
                          {false, false, {1, 2, 7, 8, 10}},
                          {false, true, {1, 2, 4, 7, 8, 10}}};
    MapChoices map;
    map.JobChan = 221;
    for (const auto& c : cases) {
        SetFM(true, true, c.xl, c.lp, true, true);
        // The builder writes Access wildcards such as 'LI*', which SQLite's LIKE takes as a
        // literal star; unless ForSqlite converts them, LIC and CPMOD would not match.
        const QString where = stationquery::ForSqlite(stationquery::BuildFMWhereClause(modPanelState::Panel(), map, Adj(221)));
        db::Statement st = job.Prepare(QStringLiteral("SELECT fm_data.application_id FROM fm_data, party WHERE ") + where + ";");
        // The query has no ORDER BY, so the ids are gathered in a set and compared without regard
        // to row order.
        std::set<int> got;
        while (st.Step())
            got.insert(st.GetInt(0));
        EXPECT_EQ(got, c.ids) << c.xl << c.lp;
    }
}

TEST_F(StationQueryTest, TVClauseSelectsTheExpectedStationsOnSqlite)
{
    db::Database job(tmp.filePath(QStringLiteral("tv.tdb")));
    job.Exec(QStringLiteral("CREATE TABLE tv_eng_data (application_id int, tv_dom_status varchar(6));"
                            "CREATE TABLE application (application_id int, station_channel int);"));
    // Around channel 30 with relation rows 0 and 1, station 4 on 33 is too far off. Station 3
    // (APP) and station 5 (empty status) are on fitting channels but fail the status test; 6 comes
    // in because OPER matches 'OPE*'.
    const std::tuple<int, int, const char*> rows[] = {{1, 30, "LIC"}, {2, 31, "CP"},  {3, 29, "APP"},
                                                      {4, 33, "LIC"}, {5, 30, ""},    {6, 31, "OPER"}};
    for (const auto& [id, chan, status] : rows) {
        job.Execute(QStringLiteral("INSERT INTO tv_eng_data VALUES (?, ?);"), id, QString::fromLatin1(status));
        job.Execute(QStringLiteral("INSERT INTO application VALUES (?, ?);"), id, chan);
    }
    SetTV({0, 1}, {0, 1});
    MapChoices map;
    map.JobChan = 30;
    const QString where = stationquery::ForSqlite(stationquery::BuildTVWhereClause(modPanelState::Panel(), map));
    // The aliases t and a must stay as they are, since the clause names its columns through them.
    db::Statement st = job.Prepare(QStringLiteral("SELECT t.application_id FROM tv_eng_data t, application a WHERE ") + where + ";");
    std::set<int> got;
    while (st.Step())
        got.insert(st.GetInt(0));
    EXPECT_EQ(got, (std::set<int>{1, 2, 6}));
}

TEST_F(StationQueryTest, RecordSourceListsShownColumnsFirstThenHiddenThenKeys)
{
    // A reference to the shared field table, so the changes made below outlast their block; the
    // later cases look only at the end of the statement.
    auto& fm = stationtables::gMapDispFields();
    MapChoices map;
    const QString all = stationquery::BuildRecordSource(ModeFM, true, fm, 30, map);
    EXPECT_TRUE(all.startsWith("SELECT fac_callsign AS [Callsign], latdms AS [Latitude (NAD83)], "));
    EXPECT_TRUE(all.endsWith("ASD_Service AS [ASD_Service], application_id FROM tempdisplay  WHERE "
                             "target_clearance_207 <= 30 AND Service <> 'AM' ORDER BY target_clearance_207;"));

    for (auto& f : fm)
        f.Disp = false;
    fm[17].Disp = true;   // Distance
    fm[17].DispOrdr = 0;
    fm[0].Disp = true;    // Callsign
    fm[0].DispOrdr = 1;
    // DispOrdr decides the order, not the place in the table: field 17 comes before field 0.
    // Hidden columns still follow, starting with latdms. The second argument is false here, which
    // leaves off both the ORDER BY and the closing semicolon.
    const QString two = stationquery::BuildRecordSource(ModeFM, false, fm, 30, map);
    EXPECT_TRUE(two.startsWith("SELECT target_distance AS [Distance], fac_callsign AS [Callsign], latdms AS "));
    EXPECT_TRUE(two.endsWith("application_id FROM tempdisplay  WHERE target_clearance_207 <= 30 AND Service <> 'AM'"));

    struct Case {
        int mode;
        bool allFM, allTV, amOn;
        const char* affect;
        int range;
        const char* order;
        const char* tail;
    };
    // In FM show-all, ckAffect "0" puts a fixed 350 in place of the range 12, and "1" uses the 12;
    // both limit the distance. Without show-all the limit is on clearance, which may be negative,
    // as -4 shows. The test that keeps AM out appears in FM alone, and only while AMon is off. In
    // AM a range of 0 means no limit, so there is no WHERE. An empty Orderby takes the mode's own
    // sort.
    const Case cases[] = {
        {ModeFM, true, false, false, "0", 12, "", " FROM tempdisplay  WHERE target_distance <= 350 AND Service <> 'AM' ORDER BY target_clearance_207;"},
        {ModeFM, true, false, true, "1", 12, "", " FROM tempdisplay  WHERE target_distance <= 12 ORDER BY target_clearance_207;"},
        {ModeFM, false, false, true, "1", -4, "target_distance desc", " FROM tempdisplay  WHERE target_clearance_207 <= -4 ORDER BY target_distance desc;"},
        {ModeTV, false, true, false, "1", 80, "", " FROM tempdisplay  WHERE target_distance <= 80 ORDER BY D2A_clearance;"},
        {ModeTV, false, false, false, "1", 5, "", " FROM tempdisplay  WHERE D2A_clearance <= 5 ORDER BY D2A_clearance;"},
        {ModeAM, false, false, false, "1", 0, "", "facility_id, ant_sys_id, application_id FROM tempdisplay  ORDER BY target_distance;"},
        {ModeAM, false, false, false, "1", 250, "", " FROM tempdisplay  WHERE target_distance <= 250 ORDER BY target_distance;"},
    };
    for (const auto& c : cases) {
        Set("ShowAllFM", "ckAffect", QString::fromLatin1(c.affect));
        MapChoices m;
        m.AllFM = c.allFM;
        m.AllTV = c.allTV;
        m.AMon = c.amOn;
        m.Orderby = QString::fromLatin1(c.order);
        const QString s = stationquery::BuildRecordSource(c.mode, true, stationtables::FieldsOfMode(c.mode), c.range, m);
        // Only the end is compared, because the column list before it depends on the mode's field
        // table.
        EXPECT_TRUE(s.endsWith(QString::fromLatin1(c.tail))) << s.toStdString();
    }
}

}  // namespace
