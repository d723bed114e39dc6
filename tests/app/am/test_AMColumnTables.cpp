/*
 * Checks that the tower and augmentation column tables take their visibility, order and width from
 * the settings store and write them back. Each test registers the tables first, then has
 * InitDisp_FieldNames fill them, and reads the results through the two accessors. Tables, registry
 * and store are shared by the tests, so the fixture empties all three around each one.
 */
#include "app/am/AMColumnTables.h"

#include "app/core/modGlobals.h"
#include "platform/tools/SettingsStore.h"

#include <gtest/gtest.h>

#include <QStringList>

using namespace amcolumns;

namespace {

class AMColumnTablesTest : public ::testing::Test {
protected:
    void SetUp() override { Clear(); }
    void TearDown() override { Clear(); }
    static void Clear()
    {
        ResetColumnTables();
        ClearDisplayFieldTables();
        // Twelve indexes cover the longest table, the towers' 0 to 11; the augmentation table uses
        // only 0 to 2.
        for (const char* key : {"gAMTowdisp", "gAMTowdispOrdr", "gAMTowColWidth", "gAMAugdisp", "gAMAugdispOrdr",
                                "gAMAugColWidth"})
            for (int i = 0; i < 12; ++i)
                Settings().DeleteSetting(Globals().AppTitle, QStringLiteral("Display"),
                                         QString::fromLatin1(key) + QString::number(i));
    }
    static QStringList Captions(const std::vector<DispField_Type>& t)
    {
        QStringList out;
        for (const auto& f : t)
            out << f.Caption;
        return out;
    }
};

}  // namespace

TEST_F(AMColumnTablesTest, NothingStoredShowsEveryColumnInTableOrder)
{
    RegisterColumnTables();
    InitDisp_FieldNames();
    EXPECT_EQ(Captions(gAMTowDispFields()),
              (QStringList{"Tower Number", "Elect Height", "Field Ratio", "Orientation", "Phasing", "Spacing",
                           "Top Loaded", "Topload-a", "Topload-b", "Topload-c", "Topload-d", "Reference"}));
    EXPECT_EQ(Captions(gAMAugDispFields()), (QStringList{"Azimuth", "Radiation", "Span"}));
    EXPECT_EQ(gAMTowDispFields()[11].FieldName, "Tower_ref_switch");
    EXPECT_EQ(gAMAugDispFields()[1].FieldName, "radiation_aug");
    for (const auto* t : {&gAMTowDispFields(), &gAMAugDispFields()})
        for (std::size_t i = 0; i < t->size(); ++i) {
            EXPECT_TRUE((*t)[i].Disp);
            EXPECT_EQ((*t)[i].DispOrdr, static_cast<int>(i));
            EXPECT_EQ((*t)[i].ColWidth, 0);
        }
}

// The choices are stored under the tables' own keys (the store ignores the
// case of "Disp"): a hidden column takes the place of the next shown one.
TEST_F(AMColumnTablesTest, StoredChoicesAreReadAndSavedBack)
{
    RegisterColumnTables();
    Settings().SaveSetting(Globals().AppTitle, QStringLiteral("Display"), QStringLiteral("gAMTowDisp3"), "False");
    Settings().SaveSetting(Globals().AppTitle, QStringLiteral("Display"), QStringLiteral("gAMAugColWidth2"), "900");
    InitDisp_FieldNames();
    const auto& tow = gAMTowDispFields();
    // Column 3 is hidden and keeps 3, Phasing at index 4 then also gets 3, and each later column
    // listed sits one below its index.
    const int want[] = {0, 1, 2, 3, 3, 4, 5};
    for (int i = 0; i < 7; ++i)
        EXPECT_EQ(tow[static_cast<std::size_t>(i)].DispOrdr, want[i]) << i;
    EXPECT_FALSE(tow[3].Disp);
    EXPECT_EQ(gAMAugDispFields()[2].ColWidth, 900);

    gAMAugDispFields()[0].Disp = false;
    // Saving goes through the registry, so the change made through the accessor must reach the
    // registered table.
    for (const auto& t : RegisteredDisplayFieldTables())
        SaveDisplayFields(t);
    // The reset comes before the reload so that the values checked below have to come from the
    // store, not from memory.
    ResetColumnTables();
    InitDisp_FieldNames();
    EXPECT_FALSE(gAMAugDispFields()[0].Disp);
    EXPECT_FALSE(gAMTowDispFields()[3].Disp);
    EXPECT_EQ(gAMAugDispFields()[2].ColWidth, 900);
}
