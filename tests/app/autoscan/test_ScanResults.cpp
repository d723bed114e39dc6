// The result lists of the contour AutoScan windows and the number patterns.
#include "app/autoscan/ScanResults.h"

#include <gtest/gtest.h>

using namespace autoscan;

namespace {

// Checks how scan results become list rows, how a row is read back and how numbers are formatted,
// with no database or scan. Status and value tables are indexed by channel and turned into three
// lists by ShowNCEResults; the later tests insert single rows to fix the order.
TEST(ScanResults, NCEListsSplitAt95AndBlockedStandInChannelOrder)
{
    ChannelStatus st = NewStatusTable();
    ChannelValues v = NewValueTable();
    for (int c = 201; c <= 220; ++c)
        st[static_cast<std::size_t>(c)] = kClear;
    st[202] = 0, v[202] = 95.0f;
    st[203] = 0, v[203] = 95.01f;
    st[210] = kInInterfering;
    st[204] = kInProtected;
    st[206] = k207Conflict;
    const NCELists l = ShowNCEResults(st, v, 201, 220);
    EXPECT_EQ(l.possible, QStringList({"202\t095% clear"}));
    // The split uses the unrounded value: 95.01 is clear and 95.0 only possible, though both rows
    // print 095%.
    EXPECT_EQ(l.clear.last(), QStringLiteral("203\t095% clear"));
    EXPECT_EQ(l.blocked, QStringList({"204\tin protected contour", "206\t207 conflict", "210\tin interfering contour"}));
}

TEST(ScanResults, NCERowsCompareByTheShownPercent)
{
    struct Case {
        float v201, v205;
        const char* first;
    };
    // A new row's exact value is compared with the printed figure of the row already there. 96.3
    // beats a printed 096 and goes first, even against another 96.3; 96.0 and 95.6 don't and go
    // below.
    const Case cases[] = {{96.0f, 96.0f, "201"}, {96.3f, 96.3f, "205"}, {95.6f, 96.3f, "205"}, {96.3f, 95.6f, "201"}};
    for (const Case& c : cases) {
        QStringList l;
        InsertNCERow(l, 201, c.v201);
        InsertNCERow(l, 205, c.v205);
        EXPECT_EQ(l.first().left(3), QString::fromLatin1(c.first)) << c.v201 << " " << c.v205;
    }
}

TEST(ScanResults, TranslatorListsHighestFirstAndChannelOfRow)
{
    QStringList l;
    InsertTranslatorRow(l, 230, -3.2f);
    InsertTranslatorRow(l, 231, -0.5f);
    EXPECT_EQ(l, QStringList({"231\t-0.50", "230\t-3.20"}));
    // The leading channel number is read back whatever text follows it, and an empty row gives 0.
    EXPECT_EQ(ChannelOfRow(QStringLiteral("253\tin protected contour")), 253);
    EXPECT_EQ(ChannelOfRow(QString()), 0);
}

TEST(ScanResults, FormatPatterns)
{
    struct Case {
        double value;
        const char* pattern;
        const char* text;
    };
    // A 0 in the pattern forces a digit and a # drops it, so 0.4 prints as .4 under ###,###.0. The
    // point goes too when only # places follow and none is used: 100 under ##0.### is 100.
    const Case cases[] = {
        {100, "000.0## kW", "100.0 kW"},  {6.12345, "000.0## kW", "006.123 kW"}, {0.25, "00#.0## kW", "00.25 kW"},
        {412.6, "#### meters", "413 meters"}, {0, "#### meters", " meters"},     {87.4, "000", "087"},
        {0.4, "###,###.0", ".4"},         {1234567.0, "###,###.0", "1,234,567.0"}, {-0.5, "0.00", "-0.50"},
        {0.25, "##0.###", "0.25"},        {100, "##0.###", "100"},
    };
    for (const Case& c : cases)
        EXPECT_EQ(FormatNumber(c.value, QString::fromLatin1(c.pattern)), QString::fromLatin1(c.text)) << c.pattern;
}

}  // namespace
