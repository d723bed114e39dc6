/*
 * Checks how ContourOptions turns stored text into option values and what it writes back, against
 * a SettingsStore in a temporary directory. The fixture plants and reads raw text beneath
 * ContourOptions, so a test sees both the value after Load and the text after Save. Three outcomes
 * are kept apart: an absent key takes its default and Save writes it; some numbers are corrected
 * silently and the correction is saved; a refused value is reported, replaced by its default in
 * memory and left in the store. SelectTerrainSource is tested last, on its own.
 */
#include "app/contours/ContourOptions.h"
#include "platform/tools/SettingsStore.h"

#include <QTemporaryDir>

#include <gtest/gtest.h>

#include <memory>

namespace {

const QString kApp = QStringLiteral("Orbalyx");
const QString kContour = QStringLiteral("Contour");

class ContourOptionsTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        // A fatal failure here keeps the test body from running, so no test goes on without a
        // store.
        ASSERT_TRUE(tmp.isValid());
        store = std::make_unique<SettingsStore>(tmp.filePath(QStringLiteral("settings")));
    }
    // Writes past ContourOptions, so a test can plant text that Save would not produce.
    void Put(const char* key, const char* value)
    {
        store->SaveSetting(kApp, kContour, QString::fromLatin1(key), QString::fromLatin1(value));
    }
    // The marker default tells a key that was never written from one holding a default value.
    QString Get(const char* key, const QString& section = kContour)
    {
        return store->GetSetting(kApp, section, QString::fromLatin1(key), QStringLiteral("<absent>"));
    }
    // Declared before the store so that it is destroyed after it: the directory must outlive the
    // store that uses it.
    QTemporaryDir tmp;
    std::unique_ptr<SettingsStore> store;
};

TEST_F(ContourOptionsTest, EmptyStoreGivesTheDocumentedDefaults)
{
    ContourOptions o;
    EXPECT_TRUE(o.Load(*store, kApp, QStringLiteral("1")).isEmpty());
    struct Case {
        const char* key;
        int value;
    };
    const Case cases[] = {{"Con_CalcMeth", 1},  {"Con_NumRads", 360},  {"Con_TRes", 1},   {"Con_NumPoints", 51},
                          {"Con_LimitFreespace", 0}, {"Con_Default", 0}, {"Con_Ask", 1},  {"Con_IntB", 0},
                          {"Con_IntB1", 0},     {"Con_IntOther", 1},   {"Con_DXZone", 0}, {"Con_IDName", 1},
                          {"Con_IDChan", 0},    {"Con_IDStatus", 0},   {"Cond_Source", 0},
                          {"Con_SpreadCensusData", 1}, {"Con_HRCensusData", 0}, {"Con_MinAGL", 30},
                          {"Con_Color0", 65535}, {"Con_Color1", 16776960}, {"Con_Color2", 16711935},
                          {"Con_Color3", 255},  {"Con_Color4", 65280},  {"Con_Color5", 65280},
                          {"Con_FMTV", 1}};
    for (const Case& c : cases)
        EXPECT_EQ(o.Int(QString::fromLatin1(c.key)), c.value) << c.key;
    EXPECT_DOUBLE_EQ(o.Number(QStringLiteral("Cond_User")), 2.0);
    EXPECT_EQ(o.Text(QStringLiteral("Con_UserDef")), QStringLiteral("User Defined"));
    // Opening writes nothing; OK writes the defaults.
    EXPECT_EQ(Get("Con_FMTV"), QStringLiteral("<absent>"));
    o.Save(*store, kApp);
    EXPECT_EQ(Get("Con_FMTV"), QStringLiteral("1"));
    EXPECT_EQ(Get("Con_Color3"), QStringLiteral("255"));
    // Cond_User is saved under AMContour, not Contour, and the number 2.0 becomes "2".
    EXPECT_EQ(Get("Cond_User", QStringLiteral("AMContour")), QStringLiteral("2"));
}

TEST_F(ContourOptionsTest, CorrectionsOnReading)
{
    struct Case {
        const char* key;
        const char* stored;
        int shown;
    };
    // Con_NumRads moves either way: 10 drops to 8, while 101 rises to 180 and 270 to 360. Halves
    // in Con_NumPoints go to the even neighbour, so 2.5 gives 2 and 3.5 gives 4; rounding halves
    // up would give 3 for the first.
    const Case cases[] = {{"Con_Default", "1", 0},   {"Con_NumRads", "10", 8},    {"Con_NumRads", "270", 360},
                          {"Con_NumRads", "-5", 360}, {"Con_NumRads", "101", 180}, {"Con_CalcMeth", "-1", 1},
                          {"Con_CalcMeth", "7", 1},  {"Con_TRes", "0", 1},        {"Con_TRes", "9", 9},
                          {"Con_NumPoints", "2.5", 2}, {"Con_NumPoints", "3.5", 4}};
    for (const Case& c : cases) {
        Put(c.key, c.stored);
        ContourOptions o;
        // A corrected number is not a problem to report, unlike a refused one.
        EXPECT_TRUE(o.Load(*store, kApp, QStringLiteral("0")).isEmpty()) << c.key;
        EXPECT_EQ(o.Int(QString::fromLatin1(c.key)), c.shown) << c.key << "=" << c.stored;
        o.Save(*store, kApp);
        EXPECT_EQ(Get(c.key), QString::number(c.shown)) << c.key;
    }
}

TEST_F(ContourOptionsTest, BadKeyTakesItsDefaultAndIsNotWrittenOver)
{
    Put("Con_Ask", "yes");
    Put("Con_NumPoints", "120");
    Put("Con_IntB", "7");
    // A plain number can be refused too: 2 is reported for this key, not corrected.
    Put("Con_FMTV", "2");
    Put("Con_Color0", "123");
    ContourOptions o;
    const QStringList problems = o.Load(*store, kApp, QStringLiteral("1"));
    // "7" in a tick's key is on, as the flag's one reader and every engine
    // take it: not refused, so the window never shows off what is used on.
    ASSERT_EQ(problems.size(), 2);
    // The indexes rely on the order of the messages, Con_Ask before Con_FMTV.
    EXPECT_TRUE(problems[0].contains(QStringLiteral("Con_Ask")));
    EXPECT_TRUE(problems[0].contains(QStringLiteral("\"yes\"")));
    EXPECT_TRUE(problems[1].contains(QStringLiteral("Con_FMTV")));
    EXPECT_EQ(o.Int(QStringLiteral("Con_IntB")), 1);
    EXPECT_FALSE(o.WasRefused(QStringLiteral("Con_IntB")));
    EXPECT_EQ(o.Int(QStringLiteral("Con_Ask")), 1);
    // The value alone cannot show the refusal, since a stored "1" would also read as 1.
    EXPECT_TRUE(o.WasRefused(QStringLiteral("Con_Ask")));
    // Keys after the bad one are still read.
    EXPECT_EQ(o.Int(QStringLiteral("Con_NumPoints")), 120);
    EXPECT_EQ(o.Int(QStringLiteral("Con_Color0")), 123);

    o.SetInt(QStringLiteral("Con_IntB"), 1);
    o.Save(*store, kApp);
    EXPECT_EQ(Get("Con_Ask"), QStringLiteral("yes"));   // left for the user to see
    EXPECT_EQ(Get("Con_FMTV"), QStringLiteral("2"));
    EXPECT_EQ(Get("Con_IntB"), QStringLiteral("1"));    // chosen again
    EXPECT_EQ(Get("Con_NumPoints"), QStringLiteral("120"));
    EXPECT_EQ(Get("Con_Color0"), QStringLiteral("123"));
}

// A stored option is its whole text or it is refused and told, its default taken; before, "2OOO"
// points per radial were 2 and "5abc" five.
TEST_F(ContourOptionsTest, AnOptionThatIsNotOneNumberIsToldAndTakesItsDefault)
{
    struct Case {
        const char* stored;
        int shown;  // Con_NumPoints, default 51
        bool told;
    };
    // "2OOO" holds letters O, not zeros. 1e-400 and 1e400 fall outside the range of a double and
    // are refused rather than read as zero or infinity. Surrounding blanks, a plus sign and an
    // exponent are accepted when the whole text is one number: 1.2e2 is 120.
    const Case cases[] = {{"2OOO", 51, true},  {"00x10", 51, true}, {"5abc", 51, true},  {"+120", 120, false},
                          {" \t120 ", 120, false}, {"1e-400", 51, true}, {"1e400", 51, true}, {"12,5", 51, true},
                          {"1.2e2", 120, false}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.stored);
        Put("Con_NumPoints", c.stored);
        // The same text goes into a second key, so a refusal must give two messages and two
        // different defaults, 51 and 65535.
        Put("Con_Color0", c.stored);
        ContourOptions o;
        const QStringList problems = o.Load(*store, kApp, QStringLiteral("0"));
        EXPECT_EQ(o.Int(QStringLiteral("Con_NumPoints")), c.shown);
        EXPECT_EQ(o.Int(QStringLiteral("Con_Color0")), c.told ? 65535 : c.shown);
        ASSERT_EQ(problems.size(), c.told ? 2 : 0) << problems.join(QLatin1Char('\n')).toStdString();
        if (c.told) {
            // Either message may come first; the size check above makes both indexes valid.
            EXPECT_TRUE(problems[0].contains(QStringLiteral("Con_NumPoints")) ||
                        problems[1].contains(QStringLiteral("Con_NumPoints")));
        }
    }
}

TEST_F(ContourOptionsTest, TerrainSourceWithoutDataFallsBackAndSaysSo)
{
    // Code 0 marks a source without data, so only index 1, with code 2, can be chosen.
    const std::vector<TerrainChoice> choices = {{0, QStringLiteral("No 1-sec Data")},
                                                {2, QStringLiteral("USGS 3-Second")},
                                                {0, QStringLiteral("No GLOBE Data")},
                                                {0, QStringLiteral("No FCC Data")}};
    // The stored value is matched against the codes, not the positions: 2 finds index 1, and an
    // exact match carries no message.
    const auto same = SelectTerrainSource(2, choices);
    ASSERT_TRUE(same);
    EXPECT_EQ(same->index, 1);
    EXPECT_TRUE(same->message.isEmpty());
    // 1 is the position of the usable source but no entry's code, and 0 is a code that means no
    // data, so both fall back just as -1 and 9 do.
    for (int stored : {1, 0, -1, 9}) {
        const auto other = SelectTerrainSource(stored, choices);
        ASSERT_TRUE(other) << stored;
        EXPECT_EQ(other->index, 1);
        EXPECT_EQ(other->code, 2);
        EXPECT_TRUE(other->message.contains(QStringLiteral("USGS 3-Second"))) << stored;
    }
    // With no usable source there is nothing to fall back to, and the result is empty.
    EXPECT_FALSE(SelectTerrainSource(1, {{0, QStringLiteral("No 1-sec Data")}}));
}

}  // namespace
