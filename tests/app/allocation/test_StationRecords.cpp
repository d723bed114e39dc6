// The small rules every station list shares and the record copies.
#include "StationListFixture.h"

#include "app/allocation/FMRowWriter.h"
#include "app/allocation/StationRecords.h"
#include "app/core/modDegreesText.h"

#include <QLocale>

#include <functional>
#include <iterator>
#include <limits>
#include <optional>
#include <vector>

using namespace stationlist;

// ChannelRelation turns the distance between two FM channels into a code, and RelationText turns
// the code into the word the lists print. The distance counts alike upward and downward: 249 and
// 251 are both one channel from 250 and both give 1.
TEST(StationRules, ChannelRelationAgainstChannel250)
{
    struct Case {
        int channel;
        int relation;
        const char* text;
    };
    InitClasses();
    // A difference of 0 to 3 is its own code. Differences of 53 and 54 give 4: 250 - 197 = 53, 250
    // - 196 = 54, 303 - 250 = 53 and 304 - 250 = 54. The others here, 40 (290), 4 (254) and 55
    // (195), give -1 with an empty text. 254 and 195 lie just past a limit and catch one that has
    // moved by a channel.
    const Case cases[] = {{250, 0, "Co-Chan"}, {249, 1, "1st Adj"}, {251, 1, "1st Adj"}, {248, 2, "2nd Adj"},
                          {252, 2, "2nd Adj"}, {247, 3, "3rd Adj"}, {253, 3, "3rd Adj"}, {197, 4, "IF"},
                          {196, 4, "IF"},      {303, 4, "IF"},      {304, 4, "IF"},      {290, -1, ""},
                          {254, -1, ""},       {195, -1, ""}};
    for (const Case& c : cases) {
        EXPECT_EQ(ChannelRelation(250, c.channel), c.relation) << c.channel;
        EXPECT_EQ(RelationText(c.relation), c.text) << c.channel;
    }
    // No channel in the table leads to code 5, so its text is asked for directly.
    EXPECT_EQ(RelationText(5), "TV6");
}

TEST(StationRules, ClearanceStatesAtTheirBoundaries)
{
    // The limits are 0 and 10, and a value exactly on a limit belongs to the roomier side: 0.0 is
    // state 1 and 10.0 is state 0. A smaller state number means more room, so -0.001 is already 2
    // while 9.999 is still 1.
    const std::pair<double, int> cases[] = {{-0.001, 2}, {-50, 2}, {0.0, 1}, {9.999, 1}, {10.0, 0}, {250, 0}};
    for (const auto& [x, state] : cases)
        EXPECT_EQ(ClearanceState(x), state) << x;
}

TEST(StationRules, ChannelTextAndBearingRounding)
{
    // FM channels lie 0.2 MHz apart, starting with 88.1 MHz at channel 201. So 253 is 88.1 + 52 *
    // 0.2 = 98.5 and 300 is 88.1 + 99 * 0.2 = 107.9.
    EXPECT_EQ(ChannelText(201), QStringLiteral("201 : 88.1 MHz"));
    EXPECT_EQ(ChannelText(253), QStringLiteral("253 : 98.5 MHz"));
    EXPECT_EQ(ChannelText(300), QStringLiteral("300 : 107.9 MHz"));
    // Halves go to the even neighbour: 44.5 gives 44, where rounding halves up would give 45. The
    // result is not wrapped: 359.6 becomes 360 and not 0, so code that takes a rounded bearing
    // must accept 360 as well as 0.
    const std::pair<double, int> bearings[] = {{44.5, 44}, {45.5, 46}, {359.6, 360}, {2.5, 2}, {0.4, 0}};
    for (const auto& [b, r] : bearings)
        EXPECT_EQ(RoundBearing(b), r) << b;
}

TEST(StationRules, PositionTexts)
{
    // The sign becomes the hemisphere letter. Latitude has two degree digits and longitude three,
    // padded with zeros: -81.25 is 81 whole degrees and 0.25 * 60 = 15 minutes, hence W081:15:00.
    EXPECT_EQ(LatText(28.5), "N28:30:00");
    EXPECT_EQ(LonText(-81.25), "W081:15:00");
    EXPECT_EQ(LonText(-105.5), "W105:30:00");
    EXPECT_EQ(LatText(28.25), "N28:15:00");
    EXPECT_EQ(LatText(40.5), "N40:30:00");
    EXPECT_EQ(LonText(-89.25), "W089:15:00");
    EXPECT_EQ(LonText(12.5), "E012:30:00");
    // Within a degree of the equator or the meridian the hemisphere still
    // follows the sign.
    EXPECT_EQ(LatText(-0.5), "S00:30:00");
    EXPECT_EQ(LonText(-0.25), "W000:15:00");
}

TEST(StationRules, PositionTextsAreTheMapsTexts)
{
    // The lists' texts are the map's, wherever a second rounds up into the
    // next minute or degree, and for values no station has (NaN, a latitude
    // past 100 degrees, a longitude past 1000).
    const double extra[] = {0.0, -0.0, 59.99999, -179.999999, 89.9999999, 100.25, -1234.5,
                            std::numeric_limits<double>::quiet_NaN()};
    std::vector<double> values(std::begin(extra), std::end(extra));
    // A step of 0.0137 degree is 49.32 seconds, so the values fall at changing fractions of a
    // second, and the sweep of some 26,000 of them meets round-ups that a table of round numbers
    // would miss.
    for (double d = -180.0; d <= 180.0; d += 0.0137)
        values.push_back(d);
    // Both functions get the whole list, so LatText is also compared between 100 and 180 degrees,
    // where two degree digits no longer suffice. The rule kept here is equality with modMapping;
    // PositionTexts pins down the texts themselves.
    for (double d : values) {
        EXPECT_EQ(QString::fromStdString(LatText(d)), modMapping::LatDMS(d)) << d;
        EXPECT_EQ(QString::fromStdString(LonText(d)), modMapping::LonDMS(d)) << d;
    }
}

TEST(StationRules, AMWordsAndNumberTexts)
{
    // The number texts follow the default QLocale, as the functions take no locale argument.
    // Without this line the commas and points expected below would depend on the settings of the
    // machine.
    QLocale::setDefault(QLocale(QLocale::English, QLocale::UnitedStates));
    // Lower case codes are taken too, as "s", "r" and "a" show. The fallbacks differ: an unknown
    // or null status gives an empty word, a null hours code gives "Undefined" and a null pattern
    // code gives "Theo".
    EXPECT_EQ(AMStatusWord(QStringLiteral("s")), "Move");
    EXPECT_EQ(AMStatusWord(QStringLiteral("U")), "User");
    EXPECT_EQ(AMStatusWord(QStringLiteral("L")), "Licen");
    EXPECT_EQ(AMStatusWord(QStringLiteral("X")), "");
    EXPECT_EQ(AMStatusWord(QString()), "");
    EXPECT_EQ(AMHoursWord(QString()), "Undefined");
    EXPECT_EQ(AMHoursWord(QStringLiteral("r")), "Canadian Restricted");
    EXPECT_EQ(AMPatternWord(QString()), "Theo");
    EXPECT_EQ(AMPatternWord(QStringLiteral("a")), "Augm");
    // The writer rounds to two decimals at most, drops the zero before the point (.5) and leaves
    // the point standing when nothing follows it (100.). Code that parses or compares these texts
    // must expect both forms.
    EXPECT_EQ(HashNumberText(1234.567), "1,234.57");
    EXPECT_EQ(HashNumberText(0.5), ".5");
    EXPECT_EQ(HashNumberText(100), "100.");
    EXPECT_EQ(HashNumberText(12345.25), "12,345.25");
    // The reader gives 0 for an empty text and for one that is not a number as a whole, so its
    // result alone cannot tell a real 0 from a missing value.
    EXPECT_DOUBLE_EQ(HashNumberValue(QStringLiteral("1,950.12")), 1950.12);
    EXPECT_DOUBLE_EQ(HashNumberValue(QStringLiteral("")), 0.0);
    EXPECT_DOUBLE_EQ(HashNumberValue(QStringLiteral("612.5 mV/m")), 0.0);   // a number and words is none
    EXPECT_DOUBLE_EQ(HashNumberValue(QStringLiteral("n/a")), 0.0);
    // Frequencies are judged against 1000 by the size of the difference, in steps of ten that
    // include their end: 991 is 9 away and first adjacent, 1010 still is, 1011 is second and 1030
    // is the last third adjacent. Past 30 the text is a single space and not an empty string,
    // which matters to code that tests for empty.
    const std::pair<float, const char*> rel[] = {{1000, "CoChan"}, {1010, "1st Adj"}, {991, "1st Adj"},
                                                 {1011, "2nd Adj"}, {1020, "2nd Adj"}, {1030, "3rd Adj"},
                                                 {1031, " "}};
    for (const auto& [f, t] : rel)
        EXPECT_EQ(AMRelationText(f, 1000), t) << f;
}

TEST(StationRecordsTest, ClearingResetsEveryField)
{
    FMStation_Type fm;
    // These fields first get values a cleared record does not have, so a field that clearing skips
    // keeps its old value and shows up below. chan_adj and station_class_num are left alone
    // beforehand; they pin the 0 that a cleared record holds.
    fm.target_bearing = 33;
    fm.adjacency = "IF";
    fm.radius_207 = 12;
    fm.fac_callsign = "KXYZ";
    ClearStation(fm);
    EXPECT_EQ(fm.target_bearing, 0);
    EXPECT_EQ(fm.adjacency, "");
    EXPECT_EQ(fm.radius_207, 0);
    EXPECT_EQ(fm.fac_callsign, "");
    EXPECT_EQ(fm.chan_adj, 0);
    EXPECT_EQ(fm.station_class_num, 0);
    // Clearing matters for a TV record that is used again: DBRecToTVStation does not fill
    // party_name, D2A_clearance or chan_adj, so the values of an earlier row would stay in them.
    TVStation_Type tv;
    tv.chan_adj = 4;
    tv.D2A_clearance = 12;
    tv.party_name = "x";
    ClearTVStation(tv);
    EXPECT_EQ(tv.chan_adj, 0);
    EXPECT_EQ(tv.D2A_clearance, 0);
    EXPECT_EQ(tv.party_name, "");
}

// The class adds nothing to StationListTest but a suite name for the record copies. GoogleTest
// builds a new fixture object for each TEST_F, so members set by one test are not carried into the
// next.
class RecordCopyTest : public sltest::StationListTest {};

TEST_F(RecordCopyTest, TVRowWrittenAndReadBack)
{
    job.Open(JobPath());
    job.Exec(modStationList::TVCreateSql());
    TVStation_Type s;
    s.site = GeoPlace::Nad83(28.5, -81.25);
    s.station_channel = 27;
    s.fac_callsign = "WABC";
    s.tv_dom_status = "LIC";
    s.border_code = " ";
    s.target_distance = 80.4;
    s.target_bearing = 360;
    s.target_clearance = 30.4;
    s.D2A_clearance = -19.6;
    s.fac_zone = -1;
    s.vsd_service = "DT";
    s.comm_city = "ORLANDO";
    s.comm_state = "FL";
    s.effective_erp = 1000;
    s.application_id = 77;
    s.facility_id = 88;
    s.party_name = "Owner";
    s.chan_adj = 1;
    // Storing a row takes three steps in this order: AddNew opens it, the copy and the Set calls
    // fill it, Update stores it. The two offsets are given by hand while the row is still open.
    TableAppender t(job, QStringLiteral("tempdisplay"));
    t.AddNew();
    TVStationToDBRec(s, t);
    t.Set(QStringLiteral("offset_up"), 1.5);
    t.Set(QStringLiteral("offset_right"), -2.5);
    t.Update();

    db::Cursor c(job, QStringLiteral("SELECT * FROM tempdisplay;"));
    EXPECT_EQ(c.Text(QStringLiteral("lat83dms")), QStringLiteral("N28:30:00"));
    EXPECT_EQ(c.Text(QStringLiteral("lon83dms")), QStringLiteral("W081:15:00"));
    EXPECT_EQ(c.Int(QStringLiteral("D2D_clearance")), 30);   // whole km
    // Read as a whole number, -19.6 goes to the nearest, -20; cutting off the fraction would give
    // -19.
    EXPECT_EQ(c.Int(QStringLiteral("D2A_clearance")), -20);
    // The zone is a number in the record and a text in the row; the read below turns "-1" back
    // into -1.
    EXPECT_EQ(c.Text(QStringLiteral("fac_zone")), QStringLiteral("-1"));
    // The test gives the record no protected radius, and the row shows that as Null and not as 0,
    // so a query can tell an unknown radius from a zero.
    EXPECT_TRUE(c.IsNull(QStringLiteral("protected_radius")));
    // The row also holds the site in NAD 27. The tolerance of 0.001 degree leaves room for the
    // datum shift, so this checks that a plausible latitude is there, not the exact shift.
    EXPECT_NEAR(c.Double(QStringLiteral("lat27")), 28.5, 0.001);

    TVStation_Type r;
    // These three values differ from those of the source record (Owner, -19.6 and 1). If the read
    // took them from the row, or reset them, the last three checks would show it.
    r.party_name = "kept";
    r.D2A_clearance = 5;
    r.chan_adj = 9;
    DBRecToTVStation(c, r);
    EXPECT_EQ(r.fac_callsign, "WABC");
    EXPECT_EQ(r.site, s.site);
    EXPECT_DOUBLE_EQ(r.target_clearance, 30.4);  // the fraction is kept
    EXPECT_DOUBLE_EQ(r.target_distance, 80.4);
    EXPECT_EQ(r.target_bearing, 360);
    EXPECT_EQ(r.fac_zone, -1);
    EXPECT_DOUBLE_EQ(r.offset_up, 1.5);
    EXPECT_DOUBLE_EQ(r.offset_right, -2.5);
    EXPECT_EQ(r.party_name, "kept");  // not read
    EXPECT_EQ(r.D2A_clearance, 5);
    EXPECT_EQ(r.chan_adj, 9);
}

TEST_F(RecordCopyTest, AMRowReadBack)
{
    QLocale::setDefault(QLocale(QLocale::English, QLocale::UnitedStates));
    job.Open(JobPath());
    job.Exec(modStationList::AMCreateSql(QStringLiteral("tempdisplay")));
    struct Case {
        const char* pattern;  // nullptr: Null
        const char* customInd;
        const char* rmsStd;
        const char* wantPattern;
        float wantQ;
        float wantStd;
    };
    // The pattern text counts from its first letter, in either case: "Stan" and "s" give Standard.
    // Null falls to Theoretical, and so does " Stan", since a leading blank is not trimmed. The
    // row's q_Factor is used for an indicator of capital "Y"; "y", a blank and "N" give -9999
    // instead.
    const Case cases[] = {{"Stan", "Y", "1,950.12", "Standard", 12.5f, 1950.12f},
                          {"s", "y", "", "Standard", -9999.0f, 0.0f},
                          {"Augm", " ", "612.5 mV/m", "Augmented", -9999.0f, 0.0f},   // no number as a whole
                          {" Stan", "N", "7", "Theoretical", -9999.0f, 7.0f},
                          {nullptr, "N", "7", "Theoretical", -9999.0f, 7.0f}};
    for (const Case& k : cases) {
        // The table is emptied for each case because the cursor below reads its first row without
        // moving.
        job.Exec(QStringLiteral("DELETE FROM tempdisplay;"));
        // Three parameters carry the case: ?1 the pattern, ?2 the indicator and ?3 the standard
        // RMS; an invalid QVariant is stored as Null. The call sign is padded to 13 characters and
        // must come back without the blanks.
        job.Execute(QStringLiteral(
                        "INSERT INTO tempdisplay (fac_callsign, lat, lon, lon27, lat27, comm_city, comm_state, "
                        "frequency, station_class, target_distance, target_bearing, adjacency, party_name, offset_up, "
                        "offset_right, power, am_dom_status, ant_mode, domestic_pattern, q_Factor, "
                        "q_factor_custom_ind, bad_data_switch, dummy_data_switch, hours_operation, rms_Theoretical, "
                        "rms_Standard, rms_Augmented, intl_status, intl_class, ant_dir_ind, aug_count, tower_count, "
                        "ant_sys_id, facility_id, application_id) VALUES ('KAAA         ', 30, -90, -90.0001, "
                        "29.9999, 'City', 'LA', 1010, 'B', 12.5, 45, '1st Adj', 'Owner', 1, 2, 5, 'Licen', 'DAN', "
                        "?1, '12.5', ?2, 'N', 'N', 'Day', '1,000.', ?3, '', 'NOTIF', 'B', 'Y', 2, 3, 44, 55, 66);"),
                    k.pattern ? QVariant(QString::fromLatin1(k.pattern)) : QVariant(),
                    QString::fromLatin1(k.customInd), QString::fromLatin1(k.rmsStd));
        db::Cursor c(job, QStringLiteral("SELECT * FROM tempdisplay;"));
        AMStation_Type s;
        DBRecToAMStation(c, s);
        SCOPED_TRACE(k.wantPattern);
        EXPECT_EQ(s.fac_callsign, "KAAA");
        EXPECT_EQ(s.domestic_pattern, k.wantPattern);
        EXPECT_FLOAT_EQ(s.q_Factor, k.wantQ);
        EXPECT_FLOAT_EQ(s.rms_Standard, k.wantStd);
        // These values are the same for each case: '1,000.' reads as 1000 and an empty text as 0.
        // latdms is not among the inserted columns, and its Null reads as an empty text. The site
        // is lat and lon taken as NAD 83, not the slightly different lat27 and lon27.
        EXPECT_FLOAT_EQ(s.rms_Theoretical, 1000.0f);
        EXPECT_FLOAT_EQ(s.rms_Augmented, 0.0f);
        EXPECT_EQ(s.latdms, "");
        EXPECT_EQ(s.site, GeoPlace::Nad83(30, -90));
        EXPECT_EQ(s.application_id, 66);
        EXPECT_EQ(s.tower_count, 3);
    }
}

// The AM lists write their number texts in the user's own grouping and decimal characters
// (HashNumberText); they are read back whole in that same pattern, so a text that only begins
// with a number, or one grouped in another locale's way, is none (0), not its head.
TEST(StationRules, AMNumberTextsAreReadWholeInTheirOwnPattern)
{
    // A QLocale built without arguments is a copy of the present default. It is kept because the
    // loop changes the default for the whole process, and the last line puts it back.
    const QLocale before;
    struct Case {
        QLocale::Language language;
        QLocale::Country country;
        const char* text;
        double value;  // 0: none
    };
    const QLocale::Language en = QLocale::English, de = QLocale::German;
    const QLocale::Country us = QLocale::UnitedStates, dd = QLocale::Germany;
    // One text can be a number in one locale and none in the other: "1,5" is 1.5 in German, but in
    // US English the comma groups digits and one digit is no group. Groups need three digits,
    // which rules out "12,34.5" and "1,2345". A sign and blanks around the number are taken.
    // "2OOO" is written with the letter O.
    const Case cases[] = {
        {en, us, "12abc", 0},      {en, us, "2OOO", 0},        {en, us, "+95", 95},         {en, us, " \t95", 95},
        {en, us, "1e-400", 0},     {en, us, "1e400", 0},       {en, us, "1,5", 0},          {en, us, "", 0},
        {en, us, "1,950.12", 1950.12}, {en, us, "-1,234,567.5", -1234567.5}, {en, us, "100.", 100},
        {en, us, ".5", 0.5},       {en, us, "12,34.5", 0},     {en, us, "1,2345", 0},       {en, us, "1.950,12", 0},
        {de, dd, "1,5", 1.5},      {de, dd, "1.950,12", 1950.12}, {de, dd, "12.5", 0},      {de, dd, "1,950.12", 0},
        {de, dd, "12abc", 0},      {de, dd, " +95 ", 95},      {de, dd, ",5", 0.5},
    };
    for (const Case& c : cases) {
        QLocale::setDefault(QLocale(c.language, c.country));
        SCOPED_TRACE(QLocale().name().toStdString() + " [" + c.text + "]");
        EXPECT_DOUBLE_EQ(HashNumberValue(QString::fromLatin1(c.text)), c.value);
        // What the writer writes reads back as the number it shows.
        if (c.value != 0) {
            // Zero is left out because it stands for none here. The other values have no more than
            // two decimals, so the writer's rounding takes nothing away and the number comes back
            // unchanged.
            EXPECT_DOUBLE_EQ(HashNumberValue(QString::fromStdString(HashNumberText(c.value))), c.value);
        }
    }
    QLocale::setDefault(before);
}

// A field of a work-table row that a station record requires as a number is one number as a
// whole or the read fails naming the column and the text as it stands; a REAL stays exact. The
// AM q_Factor (its own number text) fails the same way; an RMS text that is no number reads as
// none (0), as an empty one does.
TEST_F(RecordCopyTest, AStationRowFieldThatIsNotOneNumberIsRefusedByItsNameAndText)
{
    const QLocale before;
    QLocale::setDefault(QLocale(QLocale::English, QLocale::UnitedStates));
    job.Open(JobPath());
    job.Exec(modStationList::TVCreateSql());
    {
        // The block ends the appender's life before the job gets its next table. The distance of
        // 80.4 matches none of the texts tried below, so a read that missed the replaced column
        // would show.
        TVStation_Type s;
        s.site = GeoPlace::Nad83(28.5, -81.25);
        s.target_distance = 80.4;
        TableAppender t(job, QStringLiteral("tempdisplay"));
        t.AddNew();
        TVStationToDBRec(s, t);
        t.Set(QStringLiteral("offset_up"), 1.5);
        t.Set(QStringLiteral("offset_right"), -2.5);
        t.Update();
    }
    job.Exec(modStationList::AMCreateSql(QStringLiteral("amrows")));
    // The indicator 'Y' matters: with another one the record gets -9999 in place of the column's
    // number, so 'Y' is what puts the q_Factor text to use.
    job.Exec(QStringLiteral(
        "INSERT INTO amrows (fac_callsign, lat, lon, lon27, lat27, comm_city, comm_state, frequency, station_class, "
        "target_distance, target_bearing, adjacency, party_name, offset_up, offset_right, power, am_dom_status, "
        "ant_mode, domestic_pattern, q_Factor, q_factor_custom_ind, bad_data_switch, dummy_data_switch, "
        "hours_operation, rms_Theoretical, rms_Standard, rms_Augmented, intl_status, intl_class, ant_dir_ind, "
        "aug_count, tower_count, ant_sys_id, facility_id, application_id) VALUES ('KAAA', 30, -90, -90.0001, "
        "29.9999, 'City', 'LA', 1010, 'B', 12.5, 45, '1st Adj', 'Owner', 1, 2, 5, 'Licen', 'DAN', 'Stan', '12.5', "
        "'Y', 'N', 'N', 'Day', '1,000.', '7', '', 'NOTIF', 'B', 'Y', 2, 3, 44, 55, 66);"));
    // The row with one column replaced by a bound text, as a text a job file could hold in it.
    const auto withText = [&](const QString& table, const QString& column, const QString& text) {
        // One column of the select list is swapped for the bound text under the same name, for
        // instance "?1 AS q_Factor". The text thus reaches the reader as written; stored in a
        // column of numeric affinity, SQLite would first turn "+95" into the number 95. Names are
        // compared exactly, so the column must be spelled as the table spells it.
        QStringList cols = job.Columns(table);
        for (QString& c : cols)
            if (c == column)
                c = QStringLiteral("?1 AS ") + column;
        return db::Cursor(job, QStringLiteral("SELECT %1 FROM %2;").arg(cols.join(QStringLiteral(", ")), table), text);
    };
    struct Case {
        const char* text;
        std::optional<double> value;  // nullopt: refused
        const char* said;             // what the refusal says of the text
    };
    // A sign and leading blanks are accepted; a comma and the words inf and nan are not. Numbers
    // out of range have messages of their own, because as a double 1e-400 would shrink to 0 and
    // 1e400 would grow to infinity, and neither is what the text says.
    const Case cases[] = {
        {"12abc", std::nullopt, "is not a number"},  {"2OOO", std::nullopt, "is not a number"},
        {"+95", 95.0, ""},                            {" \t95", 95.0, ""},
        {"1e-400", std::nullopt, "is a number too small to hold (not 0)"},
        {"1e400", std::nullopt, "is a number too large to hold"},
        {"1,5", std::nullopt, "is not a number"},     {"", std::nullopt, "is empty"},
        {"inf", std::nullopt, "is not a number"},     {"nan", std::nullopt, "is not a number"},
    };
    // A full message reads: Type mismatch: target_distance "12abc" is not a number. An empty text
    // shows as a pair of quotes with nothing between them.
    const auto refusal = [](const char* column, const char* text, const char* said) {
        return QStringLiteral("Type mismatch: %1 \"%2\" %3").arg(QLatin1String(column), QLatin1String(text), QLatin1String(said));
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::string("[") + c.text + "]");
        const QString text = QString::fromLatin1(c.text);
        db::Cursor tv = withText(QStringLiteral("tempdisplay"), QStringLiteral("target_distance"), text);
        TVStation_Type t;
        db::Cursor am = withText(QStringLiteral("amrows"), QStringLiteral("q_Factor"), text);
        AMStation_Type a;
        if (c.value) {
            DBRecToTVStation(tv, t);
            // The distance is compared without tolerance. offset_up shows that the columns beside
            // the replaced one still come from the stored row.
            EXPECT_EQ(t.target_distance, *c.value);
            EXPECT_EQ(t.offset_up, 1.5);
            DBRecToAMStation(am, a);
            EXPECT_FLOAT_EQ(a.q_Factor, static_cast<float>(*c.value));
        } else {
            // The message has to be compared, so a try block is used in place of EXPECT_THROW.
            // ADD_FAILURE is reached when the read returns; an exception of another type leaves
            // the test body and fails it as well.
            try {
                DBRecToTVStation(tv, t);
                ADD_FAILURE() << "read as " << t.target_distance;
            } catch (const db::DbError& e) {
                EXPECT_EQ(QString::fromUtf8(e.what()), refusal("target_distance", c.text, c.said));
            }
            try {
                DBRecToAMStation(am, a);
                ADD_FAILURE() << "read as " << a.q_Factor;
            } catch (const db::DbError& e) {
                EXPECT_EQ(QString::fromUtf8(e.what()), refusal("q_Factor", c.text, c.said));
            }
        }
        // The same text goes into an RMS column, where it must not throw: a text refused above
        // reads as 0 here, and the row's other numbers, 1000 and 12.5, are still read.
        db::Cursor rms = withText(QStringLiteral("amrows"), QStringLiteral("rms_Standard"), text);
        AMStation_Type r;
        DBRecToAMStation(rms, r);
        EXPECT_FLOAT_EQ(r.rms_Standard, static_cast<float>(c.value.value_or(0.0)));
        EXPECT_FLOAT_EQ(r.rms_Theoretical, 1000.0f);
        EXPECT_FLOAT_EQ(r.q_Factor, 12.5f);
    }
    QLocale::setDefault(before);
}

TEST_F(RecordCopyTest, AMStationDatabaseRecordsGoToTheirColumns)
{
    job.Open(JobPath());
    // Some columns declared char(1) receive two-digit numbers, such as 11 in hours_operation. That
    // works because SQLite does not enforce declared lengths.
    job.Exec(QStringLiteral(
        "CREATE TABLE am_ant_sys (ant_mode char(3), ant_sys_id int, application_id int, aug_count int, "
        "bad_data_switch char(1), domestic_pattern char(1), dummy_data_switch char(1), hours_operation char(1), "
        "dLat float, dLon float, q_Factor float, q_factor_custom_ind char(1), Power float, rms_Augmented float, "
        "tower_count int, am_dom_status char(1), ant_dir_ind char(1), grandfathered_ind char(1), "
        "specified_hrs_range varchar(20), rms_Standard float, rms_Theoretical float);"
        "CREATE TABLE am_augs (azimuth_deg float, radiation_aug float, span_deg float);"));
    AmAntSys_Type sys;
    for (int i = 0; i < 24; ++i)
        sys.f[static_cast<std::size_t>(i)] = i + 1;  // each field holds its own number
    TableAppender t(job, QStringLiteral("am_ant_sys"));
    t.AddNew();
    AmAntSysToDBRec(sys, t);
    t.Update();
    db::Cursor c(job, QStringLiteral("SELECT * FROM am_ant_sys;"));
    // The positions jump from 7 to 11: fields 8, 9 and 10 have no column in this table, and the
    // copy must pass over them without moving the later ones. As each field holds its own
    // position, a shift by one would show as a neighbour's number.
    const std::pair<const char*, int> want[] = {
        {"ant_mode", 1},        {"ant_sys_id", 2},       {"application_id", 3},     {"aug_count", 4},
        {"bad_data_switch", 5}, {"domestic_pattern", 6}, {"dummy_data_switch", 7},  {"hours_operation", 11},
        {"dLat", 12},           {"dLon", 13},            {"q_Factor", 14},          {"q_factor_custom_ind", 15},
        {"Power", 16},          {"rms_Augmented", 17},   {"tower_count", 18},       {"am_dom_status", 19},
        {"ant_dir_ind", 20},    {"grandfathered_ind", 21}, {"specified_hrs_range", 22}, {"rms_Standard", 23},
        {"rms_Theoretical", 24}};
    for (const auto& [col, field] : want)
        EXPECT_EQ(c.Int(QLatin1String(col)), field) << col;

    // This record is filled by position too. The three values differ, so finding 120.5 in
    // radiation_aug shows that the second one went to its column.
    AmAug_Type aug;
    aug.f = {QVariant(45.0), QVariant(120.5), QVariant(10.0)};
    TableAppender a(job, QStringLiteral("am_augs"));
    a.AddNew();
    AmAugsToDBRec(aug, a);
    a.Update();
    db::Cursor ac(job, QStringLiteral("SELECT * FROM am_augs;"));
    EXPECT_EQ(ac.Double(QStringLiteral("radiation_aug")), 120.5);

    // A column the table does not have is a failure, not a silent skip.
    TableAppender bad(job, QStringLiteral("am_augs"));
    bad.AddNew();
    EXPECT_THROW(bad.Set(QStringLiteral("no_such_column"), 1), db::DbError);
}

TEST_F(RecordCopyTest, AppenderStoresEachRowWhateverTheOrderOfItsNames)
{
    job.Open(JobPath());
    job.Exec(QStringLiteral("CREATE TABLE t (a int, b varchar(20), Cc varchar(20));"));
    TableAppender t(job, QStringLiteral("t"));
    // Each row names its columns in another order, in other letter cases, or
    // leaves one out; texts come as UTF-8 (malformed bytes included) or as
    // QString, and a later Set replaces an earlier SetText of its column.
    const std::string malformed("x\xff" "y");
    // set fills the open row; a, b and c are what the table must then hold, with an invalid
    // QVariant for Null.
    struct Row {
        std::function<void(TableAppender&)> set;
        QVariant a, b, c;
    };
    // The second row leaves b out and must get Null there, not the "one" of the row before. The
    // empty text for Cc in the first row stays a text and does not become Null. The third row puts
    // 3.5 into a text column. In the fourth the Null from Set wins over the earlier SetText.
    const Row rows[] = {
        {[](TableAppender& r) { r.Set(QStringLiteral("a"), 1); r.SetText(QStringLiteral("b"), "one"); r.SetText(QStringLiteral("Cc"), ""); },
         1, QStringLiteral("one"), QStringLiteral("")},
        {[](TableAppender& r) { r.SetText(QStringLiteral("Cc"), "\xc3\xa9t\xc3\xa9"); r.Set(QStringLiteral("a"), 2); },
         2, QVariant(), QString::fromUtf8("\xc3\xa9t\xc3\xa9")},
        {[&](TableAppender& r) { r.SetText(QStringLiteral("B"), malformed); r.Set(QStringLiteral("cc"), 3.5); r.Set(QStringLiteral("A"), 3); },
         3, QString::fromStdString(malformed), 3.5},
        {[](TableAppender& r) { r.SetText(QStringLiteral("b"), "gone"); r.Set(QStringLiteral("b"), QVariant()); r.Set(QStringLiteral("a"), 4); },
         4, QVariant(), QVariant()},
    };
    for (const Row& r : rows) {
        t.AddNew();
        r.set(t);
        // Get reads from the row that is still open, before Update stores it. Rows that expect
        // Null in b skip this check.
        if (r.b.isValid()) {
            EXPECT_EQ(t.Get(QStringLiteral("b")).toString(), r.b.toString());
        }
        t.Update();
    }
    db::Cursor c(job, QStringLiteral("SELECT a, b, Cc FROM t ORDER BY rowid;"));
    for (const Row& r : rows) {
        ASSERT_FALSE(c.Eof());
        EXPECT_EQ(c.Field(QStringLiteral("a")), r.a);
        // Null is compared apart from the text, because toString gives an empty string for Null as
        // well as for an empty text.
        EXPECT_EQ(c.Field(QStringLiteral("b")).isNull(), r.b.isNull()) << r.a.toInt();
        EXPECT_EQ(c.Field(QStringLiteral("b")).toString(), r.b.toString()) << r.a.toInt();
        EXPECT_EQ(c.Field(QStringLiteral("Cc")).isNull(), r.c.isNull()) << r.a.toInt();
        EXPECT_EQ(c.Field(QStringLiteral("Cc")).toString(), r.c.toString()) << r.a.toInt();
        c.MoveNext();
    }
    // The last Update closed its row, so a SetText without a new AddNew has no row to go to and
    // must throw.
    EXPECT_THROW(t.SetText(QStringLiteral("b"), "no row"), db::DbError);
}

TEST_F(RecordCopyTest, FMRowsReadThroughCursorsWithTheirColumnsInAnyOrder)
{
    // Cursors over the same FM list with the columns in other orders and
    // letter cases, read in turn, each row more than once: every read gives
    // that row's own values, and a cursor without a required column fails.
    InitClasses();
    job.Open(JobPath());
    job.Exec(modStationList::FMCreateSql(QStringLiteral("tempdisplay"), true));
    TableAppender t(job, QStringLiteral("tempdisplay"));
    // The values checked later follow from the index, so they can be worked out again: row 2 has
    // channel 223, distance 31.5 and offsets -2.5 and 4.5. Here the offsets travel in the record;
    // the TV tests set them on the row by hand.
    for (int i = 0; i < 3; ++i) {
        FMStation_Type s;
        s.fac_callsign = "KR" + std::to_string(i);
        s.service = "FM";
        s.station_channel = static_cast<std::int16_t>(221 + i);
        s.target_distance = 10.5 * (i + 1);
        s.offset_up = -1.25 * i;
        s.offset_right = 2.5 + i;
        s.chan_adj = static_cast<std::int16_t>(i);
        s.party_name = "Owner " + std::to_string(i);
        t.AddNew();
        FMStationToDBRec(s, t);
        t.Update();
    }
    const QStringList columns = job.Columns(QStringLiteral("tempdisplay"));
    QStringList reversed, upper;
    for (const QString& c : columns) {
        reversed.prepend(c);
        upper << c.toUpper();
    }
    db::Cursor plain(job, QStringLiteral("SELECT * FROM tempdisplay ORDER BY rowid;"));
    db::Cursor back(job, QStringLiteral("SELECT %1 FROM tempdisplay ORDER BY rowid;").arg(reversed.join(',')));
    db::Cursor loud(job, QStringLiteral("SELECT %1 FROM tempdisplay ORDER BY rowid;").arg(upper.join(',')));
    // Each cursor comes up twice, with others in between. A reader that kept the column positions
    // of the cursor before would take values from the wrong columns here.
    db::Cursor* cursors[] = {&plain, &back, &loud, &plain, &loud, &back};
    for (int row = 0; row < 3; ++row) {
        for (db::Cursor* c : cursors) {
            c->MoveFirst();
            for (int k = 0; k < row; ++k)
                c->MoveNext();
            FMStation_Type r;
            DBRecToFMStation(*c, r, false);
            SCOPED_TRACE(row);
            EXPECT_EQ(r.fac_callsign, "KR" + std::to_string(row));
            EXPECT_EQ(r.station_channel, 221 + row);
            EXPECT_DOUBLE_EQ(r.target_distance, 10.5 * (row + 1));
            EXPECT_DOUBLE_EQ(r.offset_up, -1.25 * row);
            EXPECT_DOUBLE_EQ(r.offset_right, 2.5 + row);
            EXPECT_EQ(r.chan_adj, row);
            EXPECT_EQ(r.party_name, "Owner " + std::to_string(row));
        }
    }
    // The rows are complete, but the query asks for two columns. Reading must fail on the missing
    // ones and not leave them blank.
    db::Cursor lacking(job, QStringLiteral("SELECT fac_callsign, party_name FROM tempdisplay;"));
    FMStation_Type r;
    EXPECT_THROW(DBRecToFMStation(lacking, r, false), db::DbError);
}

TEST_F(RecordCopyTest, StraightWriterStoresTheRowsTheAppenderStores)
{
    // The same records stored both ways, in tables of both column sets (and
    // one with its columns in another order): every column of every row has
    // the same storage type and value. A class number outside -1..19 is
    // refused, for FMStationToDBRec to report.
    InitClasses();
    job.Open(JobPath());
    const std::string malformed("K\xff" "Z");
    // Six records share a base that varies with the index, and some are altered further down.
    // Record 5, for example, has channel 226, distance 62.5, bearing 225 and a 207 clearance of
    // 62.5 - 100 = -37.5.
    std::vector<FMStation_Type> records(6);
    for (std::size_t i = 0; i < records.size(); ++i) {
        FMStation_Type& s = records[i];
        s.application_id = 100000000 + static_cast<int>(i);
        s.fac_callsign = "KAA" + std::to_string(i);
        s.site = GeoPlace::Nad83(39.5 + 0.1 * static_cast<double>(i), -95.25 - 0.1 * static_cast<double>(i));
        s.comm_city = "Town";
        s.comm_state = "KS";
        s.station_channel = static_cast<std::int16_t>(221 + i);
        s.station_class_num = static_cast<std::int16_t>(i);
        s.intl_class_num = -1;
        s.rule_73_215_req_ind = "Y";
        s.target_distance = 12.5 * static_cast<double>(i);
        s.target_bearing = static_cast<std::int16_t>(45 * i);
        s.radius_207 = 100;
        s.radius_215 = 0;
        s.target_clearance_207 = s.target_distance - 100;
        s.target_clearance_215 = s.target_distance;
        s.chan_adj = static_cast<std::int16_t>(i % 5);
        s.clear_207 = 2;
        s.clear_215 = 1;
        s.offset_up = -3.75;
        s.offset_right = 8.125;
        s.service = "FM";
        // A float such as 6.1f has no exact binary form and, widened to a double, is not 6.1. The
        // ways of storing must widen it alike or the cells differ.
        s.horiz_erp = 6.1f;
        s.vert_erp = 0.3f;
        s.facility_id = 77 + static_cast<int>(i);
        s.asd_service = "FM";
        s.haat_horiz_rc_mtr = 450.9f;
        s.fm_dom_status = "LIC";
        s.adjacency = "1st Adj";
        s.party_name = "Owner";
    }
    records[1].comm_city = "Ca\xc3\xb1on City";  // UTF-8 as stored
    records[1].party_name = malformed;             // bytes that are no UTF-8
    records[2].station_channel = 0;                // AM and TV 6 rows: no channel text
    // -1 here and 19 in the next record are the two ends of the class numbers the writer accepts.
    records[2].station_class_num = -1;
    records[3].station_channel = 6;                // outside the FM band
    records[3].intl_class_num = 19;
    records[4].fac_callsign.clear();
    records[4].border_code = "A";
    // SQLite stores a bound NaN as Null; whichever way the record is written, the cell must end up
    // the same.
    records[5].horiz_erp = std::numeric_limits<float>::quiet_NaN();

    struct Table {
        QString name;
        QString create;
    };
    // The third table changes the order of the columns, spells PARTY_NAME in capitals and has a
    // column extra, for which nothing is set above. A writer that counted on a fixed order would
    // fill the wrong cells.
    const Table tables[] = {
        {QStringLiteral("tempdisplay"), modStationList::FMCreateSql(QStringLiteral("tempdisplay"), true)},
        {QStringLiteral("TempCloseUpDisplay"), modStationList::FMCreateSql(QStringLiteral("TempCloseUpDisplay"), false)},
        {QStringLiteral("shuffled"),
         QStringLiteral("CREATE TABLE shuffled (application_id int, PARTY_NAME varchar(60), extra int, lat float, "
                        "channel_text varchar(15), fac_callsign char(13), latdms char(13), londms char(13), "
                        "lat27dms char(13), lon27dms char(13), lon float, lon27 float, lat27 float, "
                        "comm_city varchar(20), comm_state char(2), border_code char(1), station_channel int, "
                        "station_class varchar(2), intl_class varchar(2), rule_73_215_req_ind char(1), "
                        "target_distance float, target_bearing int, radius_207 float, radius_215 float, "
                        "target_clearance_207 float, target_clearance_215 float, chan_adj int, clear_207 int, "
                        "clear_215 int, offset_up float, offset_right float, service char(2), horiz_erp float, "
                        "vert_erp float, facility_id int, asd_service char(2), haat_horiz_rc_mtr float, "
                        "fm_dom_status varchar(6), adjacency varchar(8));")},
    };
    for (const Table& t : tables) {
        SCOPED_TRACE(t.name.toStdString());
        const QString straight = t.name + QStringLiteral("_straight");
        job.Exec(t.create);
        // The twin table is made from the same SQL under another name. The pattern takes in the
        // word TABLE and the blank after the name, so "TABLE shuffled " becomes "TABLE
        // shuffled_straight ". A create text must keep that form, or the name stays as it was and
        // the table already exists.
        job.Exec(QString(t.create).replace(QStringLiteral("TABLE %1 ").arg(t.name),
                                           QStringLiteral("TABLE %1 ").arg(straight)));
        // And a third stored from row images made in memory first.
        const QString imaged = t.name + QStringLiteral("_imaged");
        job.Exec(QString(t.create).replace(QStringLiteral("TABLE %1 ").arg(t.name),
                                           QStringLiteral("TABLE %1 ").arg(imaged)));
        TableAppender appender(job, t.name);
        FMRowWriter writer(job, straight);
        FMRowWriter fromImage(job, imaged);
        ASSERT_TRUE(writer.Usable());
        std::string image;
        for (const FMStation_Type& s : records) {
            appender.AddNew();
            FMStationToDBRec(s, appender);
            appender.Update();
            EXPECT_TRUE(writer.Write(s));
            EXPECT_TRUE(fromImage.Encode(s, image));
        }
        // The pointer is taken after the last successful Encode, because a growing string may move
        // its memory. Encode put the six images end to end, and WriteEncoded moves p past the one
        // it stores, so six calls must end exactly at the end of the string.
        const char* p = image.data();
        for (std::size_t i = 0; i < records.size(); ++i)
            fromImage.WriteEncoded(p);
        EXPECT_EQ(p, image.data() + image.size());
        // 20 and -2 lie one step outside the range. A refused Write must leave no row behind; the
        // row counts at the end of the loop would show one.
        FMStation_Type bad = records[0];
        bad.station_class_num = 20;
        EXPECT_FALSE(writer.Write(bad));
        bad = records[0];
        bad.intl_class_num = -2;
        EXPECT_FALSE(writer.Write(bad));
        EXPECT_FALSE(fromImage.Encode(bad, image));
        EXPECT_EQ(image.data() + image.size(), p);  // nothing appended

        const QStringList columns = job.Columns(t.name);
        QStringList cells;
        // A cell becomes a text such as real:12.5, integer:5 or null:NULL. With the type in it, an
        // integer 5 and a real 5.0 count as different, which a comparison of numbers would not
        // notice.
        for (const QString& c : columns)
            cells << QStringLiteral("typeof(%1) || ':' || quote(%1)").arg(db::Database::QuoteIdentifier(c));
        // This arg fills %1 and leaves %2 in place, to be filled with a table name for each of the
        // three statements.
        const QString select = QStringLiteral("SELECT %1 FROM %2 ORDER BY rowid;").arg(cells.join(QStringLiteral(", ")));
        db::Statement a = job.Prepare(select.arg(t.name));
        db::Statement b = job.Prepare(select.arg(straight));
        db::Statement c = job.Prepare(select.arg(imaged));
        int rows = 0;
        // The three statements step together in insertion order. ASSERT_TRUE stops at a missing
        // row, and the last Step calls after the loop find a surplus one.
        while (a.Step()) {
            ASSERT_TRUE(b.Step());
            ASSERT_TRUE(c.Step());
            for (int i = 0; i < columns.size(); ++i) {
                EXPECT_EQ(b.GetText(i), a.GetText(i)) << "row " << rows << ", " << columns.at(i).toStdString();
                EXPECT_EQ(c.GetText(i), a.GetText(i)) << "row " << rows << ", " << columns.at(i).toStdString();
            }
            ++rows;
        }
        EXPECT_FALSE(b.Step());
        EXPECT_FALSE(c.Step());
        EXPECT_EQ(rows, static_cast<int>(records.size()));
    }

    // A table that lacks a column the record writes: the writer refuses every
    // record, so the appender reports the column.
    job.Exec(QStringLiteral("CREATE TABLE lacking (application_id int, lat float);"));
    // Building the writer on such a table does not throw; it is merely not usable, and Write
    // returns false. A table that does not exist throws in the constructor.
    FMRowWriter lacking(job, QStringLiteral("lacking"));
    EXPECT_FALSE(lacking.Usable());
    EXPECT_FALSE(lacking.Write(records[0]));
    EXPECT_THROW(FMRowWriter(job, QStringLiteral("no_such_table")), db::DbError);
}
