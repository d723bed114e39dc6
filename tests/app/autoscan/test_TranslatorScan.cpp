// The translator contour AutoScan over given circular contours.
#include "tests/app/autoscan/TranslatorScanFixture.h"

#include "app/autoscan/ScanResults.h"
#include "app/autoscan/TranslatorScan.h"
#include "app/contours/ContourEngine.h"

#include <map>

using namespace astest;
using namespace autoscan;

namespace {

QStringList Channels(const QStringList& rows)
{
    QStringList c;
    for (const QString& r : rows)
        c << r.left(3);
    return c;
}

TEST_F(TranslatorScanTest, IFShortsOnlyFromATenthOfAKilowatt)
{
    // 47 CFR 74.1204(g): a translator counts as class A at the IF channels;
    // 73.207(b)(1) Table 1, A to B1, 10.6/10.8 MHz: 12 km.
    const double shortfall = KmFromSite(Place(8, 90)) - 12;
    TranslatorLists low, high;
    Run(QStringLiteral("0.09"), low);
    EXPECT_TRUE(low.ifShort.isEmpty());
    Run(QStringLiteral("0.1"), high);
    ASSERT_EQ(Channels(high.ifShort), QStringList({"226", "227"}));
    EXPECT_NEAR(high.ifShort[0].section(QLatin1Char('\t'), 1).toDouble(), shortfall, 0.006);
}

TEST_F(TranslatorScanTest, SiteInsideAProtectedContourAndOverlapShares)
{
    TranslatorLists l;
    const TranslatorScanResult r = Run(QStringLiteral("0.25"), l);
    EXPECT_EQ(r.end, TranslatorScanEnd::Complete);
    EXPECT_EQ(Channels(l.inside), QStringList({"247", "248", "249", "250", "251", "252", "253"}));
    EXPECT_EQ(l.inside[0].section(QLatin1Char('\t'), 1), QStringLiteral("1.00"));
    // The 20 km co-channel contour (37 dBu, facing B1) holds the whole 5 km
    // circle: 100 - 25/400 x 100 = 93.75 percent clear on 280; the 2 km and
    // 1 km adjacent contours miss it.
    ASSERT_FALSE(l.acceptable.isEmpty());
    EXPECT_EQ(l.acceptable.last(), QStringLiteral("280\t93.75"));
    EXPECT_EQ(l.acceptable.size() + l.inside.size() + l.ifShort.size(), 80);
    EXPECT_EQ(l.acceptable.first(), QStringLiteral("221\t100.00"));
    // The hidden station 5 km south on 240 would have put 237..243 inside.
    for (const QString& row : l.inside)
        EXPECT_FALSE(row.startsWith(QLatin1String("24")) && row.left(3).toInt() < 247);
    EXPECT_EQ(ScratchFolders(), 0);
}

TEST_F(TranslatorScanTest, CancelKeepsThePreviousListsAndRemovesTheScratchDatabase)
{
    TranslatorLists l;
    l.acceptable << QStringLiteral("previous");
    ContourScanHooks h;
    int asked = 0;
    h.cancelled = [&asked] { return ++asked > 2; };   // after the IF test and the search
    const TranslatorScanResult r = Run(QStringLiteral("0.25"), l, h);
    EXPECT_EQ(r.end, TranslatorScanEnd::Cancelled);
    EXPECT_EQ(l.acceptable, QStringList({"previous"}));
    EXPECT_EQ(ScratchFolders(), 0);
}

TEST_F(TranslatorScanTest, AnInputThatIsNoNumberEndsTheScan)
{
    TranslatorLists l;
    EXPECT_THROW(Run(QStringLiteral("abc"), l), ErrObject);
}

}  // namespace
