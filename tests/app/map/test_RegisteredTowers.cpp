// The registered-towers layer on a structure database built here.
#include "app/map/RegisteredTowers.h"

#include "app/jobs/modDbState.h"
#include "app/map/MapTarget.h"
#include "app/map/modLabelPlacement.h"
#include "platform/db/Database.h"
#include "tests/app/map/MapTestSupport.h"

#include <QTemporaryDir>

#include <gtest/gtest.h>

using namespace RegisteredTowers;
using maptest::MapImage;
using maptest::SetMap;

namespace {

constexpr double kTowerLat = 41.25626, kTowerLon = -95.94043, kTowerScale = 1'000'000;

class RegisteredTowersTest : public maptest::MapTest {
protected:
    // Builds one small database that serves all the tests of this fixture. The layer is not handed
    // the connection, only the path through the shared database state.
    void SetUp() override
    {
        MapTest::SetUp();
        // Placed labels are kept in a list shared by the program. Labels left from another test
        // would be counted here and could push new ones aside.
        maplabels::gPlacedLabels().clear();
        db::Database d(dir.filePath(QStringLiteral("work.tmp")));
        d.Exec(QStringLiteral("CREATE TABLE Structure (s_ID TEXT, lat REAL, lon REAL, Height REAL, Site_AMSL REAL, "
                              "Type TEXT, Status TEXT); CREATE TABLE information (creation_date INTEGER);"
                              "CREATE TABLE FCCMonSta (officename TEXT, lat REAL, lon REAL)"));
        // Monitoring stations are stored in degrees, whereas the structures below are stored in
        // seconds of arc, hence their factor of 3600.
        d.Execute(QStringLiteral("INSERT INTO FCCMonSta VALUES ('Kansas City', ?1, ?2)"), kTowerLat + 0.1, kTowerLon);
        d.Execute(QStringLiteral("INSERT INTO information VALUES (20240105)"));
        struct Row {
            const char* id;
            double dLat, dLon, height;
            const char* status;
        };
        // 0.1 degree (11 km) apart north-south so that labels never overlap.
        const Row rows[] = {{"1001", -0.2, 0, 100, "C"}, {"1002", -0.1, 0, 50, "g"},
                            {"1003", 0.0, 0, 200, "T"},  {"1004", 0.1, 0, 300, ""},
                            {"1005", 0.2, 0, 30, "C"},   {"1006", 3.0, 0, 100, "C"}};
        // Tower 1006 lies 3 degrees north, about 330 km, while the map made in Drawn reaches only
        // some 106 km from its centre, so it appears in none of the expected lists.
        for (const Row& r : rows)
            d.Execute(QStringLiteral("INSERT INTO Structure VALUES (?1, ?2, ?3, ?4, 350, 'TOWER', ?5)"),
                      QString::fromLatin1(r.id), (kTowerLat + r.dLat) * 3600, (kTowerLon + r.dLon) * 3600, r.height,
                      QString::fromLatin1(r.status));
        DbState().gStructWorkDBPath = dir.filePath(QStringLiteral("work.tmp"));
    }
    void TearDown() override
    {
        ResetDbState();
        maplabels::gPlacedLabels().clear();
        MapTest::TearDown();
    }
    // Returns the label texts in the order they were placed. It reads the list of placed labels
    // instead of pixels, so a tower counts as drawn when its label was recorded.
    QStringList Drawn()
    {
        // Cleared for every call, as labels from the previous filter would otherwise be returned
        // again.
        maplabels::gPlacedLabels().clear();
        MapImage m(800, 800, kTowerScale);
        DrawASR(m.surface, m.width_km, m.height_km, 1.0, kTowerLat, kTowerLon, 150, true);
        QStringList ids;
        for (const auto& r : maplabels::gPlacedLabels())
            ids << r->Text();
        return ids;
    }
    QTemporaryDir dir;
};

TEST_F(RegisteredTowersTest, FilterByStatusAndHeightMinimumAboveMaximumActsSwapped)
{
    // With height, type and elevation switched off, a label is just the status letter and the
    // number, such as "C_#1001". The status "g" is shown as a capital, and an empty status gives
    // no prefix.
    SetMap("Map", "gMapOptASRHeight", QStringLiteral("0"));
    SetMap("Map", "gMapOptASRType", QStringLiteral("0"));
    SetMap("Map", "gMapOptASRSAMSL", QStringLiteral("0"));
    struct Case {
        const char* min;
        const char* max;
        const char* term;
        QStringList expected;
    };
    // The term switch at "0" leaves out only the tower with status T. The limits 50 and 200 keep
    // the towers of exactly 50 m and 200 m and drop those of 30 m and 300 m.
    const Case cases[] = {
        {"0", "999", "1", {"C_#1001", "G_#1002", "T_#1003", "#1004", "C_#1005"}},
        {"0", "999", "0", {"C_#1001", "G_#1002", "#1004", "C_#1005"}},
        {"50", "200", "1", {"C_#1001", "G_#1002", "T_#1003"}},  // bounds inclusive
        {"200", "50", "1", {"C_#1001", "G_#1002", "T_#1003"}},  // swapped
    };
    for (const Case& c : cases) {
        SetMap("Map", "gMinASRHt", QLatin1String(c.min));
        SetMap("Map", "gMaxASRHt", QLatin1String(c.max));
        SetMap("Map", "gMapOptASRTerm", QLatin1String(c.term));
        EXPECT_EQ(Drawn(), c.expected) << c.min << "-" << c.max << " term " << c.term;
    }
}

TEST_F(RegisteredTowersTest, MonitoringStationsOnlyWhenSwitchedOn)
{
    // Nothing has been stored for the switch yet, so this image shows its default, which is off.
    MapImage off(300, 300, kTowerScale);
    DrawFCCMonSta(*off.surface, off.width_km, off.height_km, 5.0, kTowerLat, kTowerLon, false);
    EXPECT_EQ(off.Inked(), 0);
    SetMap("Map", "gMapOptFCCMonSta", QStringLiteral("1"));
    SetMap("Colors", "cRegTwr", QStringLiteral("255"));
    MapImage on(300, 300, kTowerScale);
    DrawFCCMonSta(*on.surface, on.width_km, on.height_km, 5.0, kTowerLat, kTowerLon, false);
    EXPECT_GT(on.Inked(), 0);
    EXPECT_DOUBLE_EQ(on.surface->Font.pointSizeF(), 9.0);  // 14 - 5 km a mm
    EXPECT_TRUE(maplabels::gPlacedLabels().empty());       // names are not recorded
}

TEST(RegisteredTowerLabels, PartsInOrderWithoutTrailingComma)
{
    // Heights are held as text. The elevation above sea level is the sum of site and structure:
    // 300 + 152.4 = 452.4.
    const TowerRow row{"C", "1234567", "152.4", "TOWER", "300"};
    struct Case {
        LabelOptions o;
        const char* text;
    };
    // The four flags stand for number, height, type and elevation above sea level, in the order
    // the parts appear in the label.
    const Case cases[] = {
        {{true, true, true, true}, "C_#1234567, 152.4-m AGL, TOWER, 452.4-m AMSL"},
        {{true, false, false, false}, "C_#1234567"},
        {{false, true, false, true}, "C_152.4-m AGL, 452.4-m AMSL"},
    };
    for (const Case& c : cases)
        EXPECT_EQ(TowerLabel(QStringLiteral("C_"), row, c.o), QLatin1String(c.text));
    // Without a site elevation there is no sum to show: the number stays empty instead of falling
    // back to the structure's height alone.
    TowerRow noAmsl = row;
    noAmsl.siteAmsl.clear();
    EXPECT_EQ(TowerLabel(QString(), noAmsl, {false, false, false, true}), QStringLiteral("-m AMSL"));
}

TEST_F(RegisteredTowersTest, CreationDateIsNotCutTo16Bits)
{
    // The date is one whole number, year first, and 20240105 is far above the 16-bit limit of
    // 32767. A file that does not exist gives -9999.
    EXPECT_EQ(GetMDBFileDate(dir.filePath(QStringLiteral("work.tmp"))), 20240105);
    EXPECT_EQ(GetMDBFileDate(dir.filePath(QStringLiteral("missing.mdb"))), -9999);
    EXPECT_EQ(GetStructFileDate(dir.filePath(QStringLiteral("missing_structure.rtr"))), -9999);
}

}  // namespace
