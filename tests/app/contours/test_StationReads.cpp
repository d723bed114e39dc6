// A contour request reads each station's row once, however many steps the
// station passes through (rule, channel 6 test, status, facilities, name).
#include "ContourFixture.h"

#include "app/contours/ContourChoice.h"
#include "platform/db/StatementObserver.h"

#include <QRegularExpression>

#include <atomic>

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

}  // namespace
