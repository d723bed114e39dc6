// A contour request reads each station's row once, however many steps the
// station passes through (rule, channel 6 test, status, facilities, name).
#include "ContourFixture.h"

#include "app/contours/ContourChoice.h"
#include "app/contours/StationRecord.h"
#include "app/contours/StationRule.h"
#include "platform/db/StatementObserver.h"

#include <QRegularExpression>

#include <atomic>
#include <functional>
#include <optional>
#include <vector>

namespace {

class StationReadTest : public ctest::ContourTest {
protected:
    void SetUp() override
    {
        ContourTest::SetUp();
        Contour("Con_NumRads", "36");
        Contour("Con_IDStatus", "1");   // the contour's name carries the station's status too
        db::SetStatementObserverForTests([this](const QString& sql) {
            static const QRegularExpression stationTable(
                QStringLiteral("^\\s*SELECT\\b.*\\b(fm_data|tv6_data|tv6x_data|am_data)\\b"),
                QRegularExpression::CaseInsensitiveOption | QRegularExpression::DotMatchesEverythingOption);
            if (stationTable.match(sql).hasMatch())
                ++reads;
        });
    }
    void TearDown() override
    {
        db::SetStatementObserverForTests({});
        ContourTest::TearDown();
    }
    // Stations around the job site, short-spaced in the station list.
    void AddShortStations(int count)
    {
        db::Database d(jobDb);
        d.Exec(QStringLiteral("CREATE TABLE IF NOT EXISTS tempdisplay (application_id INTEGER, target_distance REAL,"
                              " radius_207 REAL, fac_callsign TEXT, service TEXT, adjacency TEXT)"));
        const char* classes[] = {"A", "B1", "C3", "C2"};
        for (int i = 0; i < count; ++i) {
            ctest::FmRow r;
            r.key = 1000 + i;
            r.cls = QString::fromLatin1(classes[i % 4]);
            r.chan = 249 + i % 3;
            r.lat = 40.0 + 0.013 * i;
            r.lonEast = -100.2 + 0.007 * i;
            r.call = QStringLiteral("W%1").arg(i);
            AddFm(r);
            d.Execute(QStringLiteral("INSERT INTO tempdisplay VALUES (?1, ?2, 100, ?3, 'FM', 'CO')"), r.key,
                      10.0 + i, r.call);
        }
    }

    std::atomic<int> reads{0};
};

TEST_F(StationReadTest, AffectedReadsEachStationRowOnce)
{
    constexpr int kStations = 50;
    AddShortStations(kStations);
    Contour("Con_Default", "0");
    GetContourInfo(-9);
    // A protected and an interfering contour per station.
    ASSERT_EQ(Held().size(), 2u * kStations);
    EXPECT_TRUE(msg->asked().empty());
    EXPECT_EQ(reads.load(), kStations);
}

TEST_F(StationReadTest, OneStationRequestReadsItsRowOnce)
{
    AddShortStations(1);
    Contour("Con_Ask", "1");   // the kind question reads whether the station is channel 6 and its channel
    ContourEngine().questions.askContourType = [](std::int32_t) {};
    Contour("Con_Default", "2");
    GetContourInfo(1000);
    ASSERT_EQ(Held().size(), 4u);
    EXPECT_EQ(Held()[0].Station_Rule, 4);
    EXPECT_EQ(ContourName(Held()[0].ID), QStringLiteral("W0_LIC"));
    EXPECT_EQ(reads.load(), 1);
}

// The station table's two roads to contours: "Add to Contour List" on one
// station (its rule and its contours from the one read) and the table's FM
// stations (each station's rows read once, as the request is made).
TEST_F(StationReadTest, TheStationTableReadsEachStationsRowOnce)
{
    AddShortStations(3);
    Contour("Con_Default", "2");
    ContourEngine().host.stationTable = [] {
        std::vector<StationTableRow> rows;
        for (int key : {1002, 1000, 1001})
            rows.push_back({key, QStringLiteral("W%1").arg(key - 1000), QStringLiteral("FM")});
        rows.push_back({7, QStringLiteral("WAM"), QStringLiteral("AM")});
        return std::optional(rows);
    };
    struct Case {
        const char* what;
        std::function<void()> ask;
        int reads;
        std::size_t held;   // records added
    };
    const Case cases[] = {
        // One station: its protected and three interfering contours; a list: a pair per station.
        {"Add to Contour List", [] { EXPECT_TRUE(AddFMJobStationContours(1001)); }, 1, 4},
        {"the table's stations", [] { GetContourInfo(ContourRequestKind::Table); }, 3, 6},
    };
    for (const Case& c : cases) {
        const std::size_t before = Held().size();
        reads = 0;
        c.ask();
        EXPECT_EQ(reads.load(), c.reads) << c.what;
        EXPECT_EQ(Held().size() - before, c.held) << c.what;
    }
    EXPECT_TRUE(msg->asked().empty());
}

// Every field of the typed rows takes its own column: each column of the
// fixture holds a value no other one does, so a field read from a swapped
// column fails.
TEST_F(StationReadTest, EachFieldTakesItsOwnColumn)
{
    {
        db::Database d(jobDb);
        d.Execute(QStringLiteral(
            "INSERT INTO fm_data (application_id, fm_dom_status, intl_status, station_class, fac_callsign, antenna_id,"
            " border_code, rule_73_215_req_ind, da_ind, lat, lon, station_channel, horiz_erp, vert_erp, max_horiz_erp,"
            " haat_horiz_rc_mtr, rcamsl_horiz_mtr, ant_rotation) VALUES (71, 'CP', 'USED', 'C2', 'KXYZ', 24680, 'M',"
            " 'Y', 'N', 587520, 1548000, 253, 3.25, 2.75, 4.5, 123.5, 456.25, 37)"));
        d.Execute(QStringLiteral("INSERT INTO tv6_data (application_id, lat, lon, fac_callsign, antenna_id)"
                                 " VALUES (72, 612000, 1267200, 'WTVX', 13579)"));
        d.Execute(QStringLiteral("INSERT INTO tv6x_data (application_id, ant_rotation, haat_rc_mtr, rcamsl_horiz_mtr,"
                                 " effective_erp) VALUES (72, 212, 301.5, 644.75, 9.5)"));
    }
    const StationRecord fm = ReadStationRecord(71, QString());
    ASSERT_TRUE(fm.Fm.Found);
    EXPECT_FALSE(fm.InTV6);
    struct TextCase {
        const char* column;
        const TextField& field;
        const char* value;
    };
    const TextCase texts[] = {{"fm_dom_status", fm.Fm.DomStatus, "CP"},   {"intl_status", fm.Fm.IntlStatus, "USED"},
                              {"station_class", fm.Fm.StationClass, "C2"}, {"fac_callsign", fm.Fm.CallSign, "KXYZ"},
                              {"antenna_id", fm.Fm.AntennaId, "24680"},    {"border_code", fm.Fm.BorderCode, "M"},
                              {"rule_73_215_req_ind", fm.Fm.Rule215, "Y"}, {"da_ind", fm.Fm.DaInd, "N"}};
    for (const TextCase& c : texts)
        EXPECT_EQ(c.field.value, QString::fromLatin1(c.value)) << c.column;
    struct NumberCase {
        const char* column;
        const NumberField& field;
        double value;
    };
    const StationRecord tv = ReadStationRecord(72, jobDb);
    ASSERT_TRUE(tv.InTV6);
    const NumberCase numbers[] = {
        {"lat", fm.Fm.Lat, 587520},          {"lon", fm.Fm.Lon, 1548000},
        {"station_channel", fm.Fm.Channel, 253}, {"horiz_erp", fm.Fm.HorizErp, 3.25},
        {"vert_erp", fm.Fm.VertErp, 2.75},    {"max_horiz_erp", fm.Fm.MaxHorizErp, 4.5},
        {"haat_horiz_rc_mtr", fm.Fm.Haat, 123.5}, {"rcamsl_horiz_mtr", fm.Fm.RcAmsl, 456.25},
        {"ant_rotation", fm.Fm.Rotation, 37}, {"tv6 lat", tv.TV6.Lat, 612000},
        {"tv6 lon", tv.TV6.Lon, 1267200},     {"tv6x ant_rotation", tv.TV6Engineering.Rotation, 212},
        {"tv6x haat_rc_mtr", tv.TV6Engineering.Haat, 301.5}, {"tv6x rcamsl_horiz_mtr", tv.TV6Engineering.RcAmsl, 644.75},
        {"tv6x effective_erp", tv.TV6Engineering.Erp, 9.5}};
    for (const NumberCase& c : numbers)
        EXPECT_EQ(c.field.value, c.value) << c.column;
    EXPECT_EQ(tv.TV6.CallSign.value, QStringLiteral("WTVX"));
    EXPECT_EQ(tv.TV6.AntennaId.value, QStringLiteral("13579"));
}

// NULL is no value; a column that the station's table lacks is an error of
// the read, reported where the record is read. The engineering table may lack
// any of its columns.
TEST_F(StationReadTest, NullIsNoValueAndAMissingColumnFailsTheRead)
{
    const QString other = tmp.filePath(QStringLiteral("other.db"));
    {
        db::Database d(other);
        d.Exec(QStringLiteral("CREATE TABLE fm_data (application_id INTEGER, station_class TEXT, antenna_id INTEGER);"
                              "CREATE TABLE tv6_data (application_id INTEGER, lat INTEGER, lon INTEGER,"
                              " fac_callsign TEXT, antenna_id INTEGER);"
                              "CREATE TABLE tv6x_data (application_id INTEGER, haat_rc_mtr REAL);"
                              "INSERT INTO fm_data VALUES (5, 'A', NULL);"
                              "INSERT INTO tv6_data VALUES (6, 1, 2, NULL, NULL);"
                              "INSERT INTO tv6x_data VALUES (6, 310.5);"
                              "CREATE TABLE am_data (application_id INTEGER);"));
    }
    try {
        ReadStationRecord(5, other);
        ADD_FAILURE() << "a row without its columns was read";
    } catch (const db::DbError& e) {
        EXPECT_TRUE(QString::fromUtf8(e.what()).contains(QStringLiteral("fm_dom_status"))) << e.what();
    }
    const StationRecord tv = ReadStationRecord(6, other);
    ASSERT_TRUE(tv.InTV6);
    EXPECT_FALSE(tv.TV6.CallSign.value.has_value());
    EXPECT_EQ(tv.TV6Engineering.Haat.value, 310.5);
    EXPECT_FALSE(tv.TV6Engineering.Rotation.value.has_value());
}

// A station whose rows cannot be read ends its request at the request's trap,
// once: no step goes on to look the key up again.
TEST_F(StationReadTest, AStationThatCannotBeReadIsReportedOnce)
{
    AddShortStations(1);
    {
        db::Database d(jobDb);
        d.Exec(QStringLiteral("DROP TABLE fm_data; DROP TABLE tv6_data;"));
    }
    Contour("Con_Ask", "1");
    bool kindAsked = false;
    ContourEngine().questions.askContourType = [&kindAsked](std::int32_t) { kindAsked = true; };
    Contour("Con_Default", "2");
    GetContourInfo(1000);
    EXPECT_TRUE(Held().empty());
    EXPECT_FALSE(kindAsked) << "the request went on without its station";
    ASSERT_EQ(msg->asked().size(), 1u);
    EXPECT_TRUE(msg->asked().front().text.contains(QStringLiteral("GetContourInfo"))) << msg->asked().front().text.toStdString();
}

}  // namespace

// A job row whose status another program emptied is a station of no status,
// as the contours ask it: no error trap asks about it.
TEST_F(StationReadTest, AnEmptyStatusIsNoStatusAndAsksNothing)
{
    {
        db::Database d(jobDb);
        d.Execute(QStringLiteral("INSERT INTO fm_data (application_id, fm_dom_status, station_class, fac_callsign, lat,"
                                 " lon, station_channel) VALUES (81, NULL, 'A', 'KNUL', 587520, 1548000, 253),"
                                 " (82, 'LIC', 'A', 'KLIC', 587520, 1548000, 254)"));
    }
    msg->Clear();
    modErrorTrap::ResetForTests();
    EXPECT_EQ(GetApplicationStatus(ReadStationRecord(81, jobDb)), QString());
    EXPECT_EQ(GetApplicationStatus(ReadStationRecord(82, jobDb)), QStringLiteral("LIC"));
    EXPECT_TRUE(msg->asked().empty()) << msg->asked().front().text.toStdString();
    EXPECT_EQ(modErrorTrap::ErrorRate(), 0);
}
