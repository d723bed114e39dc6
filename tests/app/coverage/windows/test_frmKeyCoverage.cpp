/*
 * Checks the coverage key window in two ways: through static builders that turn key values into
 * row texts without a window, and through live windows. The live windows draw on shared values
 * reached by modPropagation::Key() and IntKey(), so a test fills these first, then calls ReInit or
 * ReInitInterference, and puts empty values back at its end. The builders are handed local keys
 * and need none of that shared state.
 */
#include "app/coverage/windows/frmKeyCoverage.h"

#include <gtest/gtest.h>

using modPropagation::CovKeyArrays;

namespace {

// Builds a seven-band key whose levels fall by 10 from 70. The numbers in disabled are zero-based
// array positions, so they must lie in 0 to 6.
CovKeyArrays KeyWithPeople(std::initializer_list<int> disabled)
{
    CovKeyArrays k;
    k.gCovKeyLevels = {70, 60, 50, 40, 30, 20, 10};
    k.gCovKeyPop = std::array<std::int64_t, 7>{1500, 0, 300, 400, 500, 600, 700};
    for (int i : disabled)
        k.gCovKeyDisable[static_cast<std::size_t>(i)] = 1;
    return k;
}

}  // namespace

TEST(KeyCoverage, PopulationColumnCarriesDisabledBandsToTheNextShown)
{
    struct Case {
        std::initializer_list<int> disabled;
        QStringList pops;
    } cases[] = {
        // Band 1 has nobody: blank, not "0".
        {{}, {"1,500", "", "300", "400", "500", "600", "700"}},
        // Bands 2 and 3 off: their people show in band 4's row.
        {{2, 3}, {"1,500", "", "1,200", "600", "700"}},
        // Bands 5 and 6 off: their people show nowhere.
        {{5, 6}, {"1,500", "", "300", "400", "500"}},
    };
    for (const Case& c : cases) {
        const CovKeyArrays k = KeyWithPeople(c.disabled);
        // With positions 2 and 3 off, 300 + 400 is carried on to 500 and the row reads 1,200. With
        // 5 and 6 off no shown row follows, so 600 and 700 are dropped.
        EXPECT_EQ(frmKeyCoverage::PopTexts(k), c.pops);
        // A zero count keeps its place as an empty string; leaving it out would shift the later
        // counts against the level rows.
        EXPECT_EQ(frmKeyCoverage::PopTexts(k).size(), frmKeyCoverage::RowTexts(k).size());
    }
    CovKeyArrays none = KeyWithPeople({});
    none.gCovKeyPop.reset();
    EXPECT_TRUE(frmKeyCoverage::PopTexts(none).isEmpty());
}

TEST(KeyCoverage, TheColumnShowsOnlyWhenAskedAndCounted)
{
    modPropagation::Key() = KeyWithPeople({});
    frmKeyCoverage w;
    EXPECT_FALSE(w.PopShown());
    const int narrow = w.width();
    w.ReInit(true);
    EXPECT_TRUE(w.PopShown());
    EXPECT_GT(w.width(), narrow);

    // Asked, but the key has no counts: narrow, with one more line saying so.
    const int rowsHeight = w.height();
    modPropagation::Key().gCovKeyPop.reset();
    w.ReInit(true);
    EXPECT_FALSE(w.PopShown());
    EXPECT_EQ(w.width(), narrow);
    EXPECT_GT(w.height(), rowsHeight);
    modPropagation::Key() = CovKeyArrays{};
}

TEST(KeyCoverage, LevelsShowInTheKeysOwnUnits)
{
    CovKeyArrays k = KeyWithPeople({});
    EXPECT_EQ(frmKeyCoverage::RowTexts(k).value(0), QStringLiteral("70 dB(uV) and above"));
    // A key kept in dB(mW): its own levels, not the field strengths the tracer compares.
    k.keyUnits = 2;
    k.gKeyLevelsAsStored = {-30, -42, -50, -61, -70, -80, -90};
    const QStringList rows = frmKeyCoverage::RowTexts(k);
    EXPECT_EQ(rows.value(0), QStringLiteral("-30 dB(mW) and above"));
    // The upper bound of a row is the level of the row before it: -42 up to -30.
    EXPECT_EQ(rows.value(1), QStringLiteral("-42 to -30 dB(mW)"));
}

TEST(KeyCoverage, TheMapsChoicesPickTheLayout)
{
    using L = frmKeyCoverage::Layout;
    struct Case {
        int analysis, underlay;
        L layout;
    } cases[] = {
        {8, 0, L::Coverage},     {8 | 32, 0, L::Coverage},      {32, 32, L::Coverage},  {16 | 32, 0, L::Unchanged},
        {32, 0, L::Interference}, {32 | 4, 2, L::Interference}, {0, 0, L::None},        {4, 16, L::None},
    };
    // The underlay can change the answer: analysis 32 gives Interference with underlay 0 but
    // Coverage with underlay 32.
    for (const Case& c : cases)
        EXPECT_EQ(frmKeyCoverage::LayoutFor(c.analysis, c.underlay), c.layout) << c.analysis << " " << c.underlay;
}

TEST(KeyCoverage, TheInterferenceKeyShowsClassesPeopleAndTheWeakestCarrier)
{
    modPropagation::IntKeyValues k;
    k.IntModerate = -20;
    k.IntSevere = -12.5f;
    k.PopIntOK = 1234567;
    k.PopIntMod = 0;
    k.PopIntSev = 42;
    k.MinCarrierLevel = -75;
    k.KeyUnits = 1;
    // The minus signs are dropped, and the last two rows both show IntSevere.
    EXPECT_EQ(frmKeyCoverage::IntRowTexts(k), (QStringList{"20 dB", "12.5 dB", "12.5 dB"}));
    EXPECT_EQ(frmKeyCoverage::IntPopTexts(k), (QStringList{"1,234,567", "", "42"}));
    EXPECT_EQ(frmKeyCoverage::MinCarrierText(k), QStringLiteral("-75 dB(mW)"));
    // Unit codes differ between the two keys: dB(mW) is 1 here and 2 in CovKeyArrays.
    k.KeyUnits = 0;
    k.MinCarrierLevel = 40;
    EXPECT_EQ(frmKeyCoverage::MinCarrierText(k), QStringLiteral("40 dB(uV)"));

    modPropagation::IntKey() = k;
    frmKeyCoverage w;
    EXPECT_EQ(w.windowTitle(), QStringLiteral("Coverage Key"));
    w.ReInitInterference();
    EXPECT_TRUE(w.InterferenceShown());
    EXPECT_EQ(w.windowTitle(), QStringLiteral("Interference Key"));
    w.ReInit(false);
    EXPECT_FALSE(w.InterferenceShown());
    modPropagation::IntKey() = {};
}
