#include "app/coverage/frmKeyCoverage.h"

#include <gtest/gtest.h>

using modPropagation::CovKeyArrays;

namespace {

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
        EXPECT_EQ(frmKeyCoverage::PopTexts(k), c.pops);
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
