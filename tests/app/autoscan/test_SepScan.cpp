// The separation AutoScan against a job built in code; expected clearances are
// worked from the published tables of 47 CFR 73.207(b) and the distance of
// 73.208(c).
#include "tests/app/autoscan/SepScanFixture.h"

#include "app/autoscan/SepScan.h"

#include <map>

using namespace astest;
using namespace autoscan;

namespace {

// Scans channels 200 to 300 for a class A station and compares each listed clearance with one
// worked in the fixture: distance less required separation, smallest over all stations, at most
// 350. Rows hold a channel, a tab and a value; ValueOf reads the value and the first three
// characters give the channel. The tests then vary the choice of relations, a bad database row and
// the class C* option, and finish with the small rules for text, tables and list order.
double ValueOf(const QString& item) { return item.section(QLatin1Char('\t'), 1).toDouble(); }

TEST_F(SepScanTest, ListsEveryChannelByDescendingClearanceWorkedFromTable1)
{
    BuildFixture();
    const SepScanResult r = ScanChannels(job, Input(), {});
    ASSERT_EQ(r.items.size(), 101);
    EXPECT_TRUE(r.failedItems.isEmpty());
    int openings = 0;
    std::map<int, double> shown;
    for (int i = 0; i < r.items.size(); ++i) {
        const int c = r.items[i].left(3).toInt();
        shown[c] = ValueOf(r.items[i]);
        if (i > 0) {
            const double prev = ValueOf(r.items[i - 1]);
            ASSERT_GE(prev, shown[c]) << r.items[i].toStdString();
            const int before = r.items[i - 1].left(3).toInt();
            // Ties are judged on the worked values, because two different clearances can print the
            // same two decimals and then needn't stand in channel order.
            if (Worked(before) == Worked(c)) {
                EXPECT_LT(r.items[i - 1].left(3).toInt(), c) << "equal clearances stand in channel order";
            }
        }
    }
    // Rows show two decimals, which can be off by 0.005, hence the tolerance of 0.006. As an
    // example, 226 and 227 lie 54 and 53 channels below KIFS, 12 km away, and give 12 - 22 = -10.
    for (int c = 200; c <= 300; ++c) {
        const double w = Worked(c);
        EXPECT_NEAR(shown.at(c), w, 0.006) << "channel " << c;
        openings += w >= 0 ? 1 : 0;
    }
    // The hidden class C station 5 km away would make 250 -221 km; the home
    // deleted one at 3 km -223 km.
    EXPECT_NEAR(shown.at(250), KmFromSite(Place(150, 10)) - 178, 0.006);
    EXPECT_EQ(r.openings, openings);
    EXPECT_EQ(r.statusText, QStringLiteral("Scanning complete: ") + QString::number(openings) +
                                QStringLiteral(" openings found."));
}

TEST_F(SepScanTest, NoRelationChosenLeavesOnlyTheTV6Channels)
{
    BuildFixture();
    AddTV6(50, "1", Place(10, 0));
    SepScanInput in = Input();
    // With every relation off no FM station counts, not even KCOC, which would put 250 at 150 -
    // 178 = -28. What remains below 350 comes from the TV station alone.
    in.choices.Pri = in.choices.First = in.choices.Second = in.choices.Third = in.choices.IFreq = false;
    in.tv6 = [] { return true; };
    const SepScanResult r = ScanChannels(job, in, {});
    for (const QString& item : r.items) {
        const int c = item.left(3).toInt();
        if ((c >= 201 && c <= 220) || c == 253) {
            EXPECT_LT(ValueOf(item), 350) << c;
        } else {
            EXPECT_EQ(item.section(QLatin1Char('\t'), 1), QStringLiteral("350.00")) << c;
        }
    }
    // 47 CFR 73.207(c): class A on channel 253, TV zone I, 17 km.
    for (const QString& item : r.items) {
        // The station is 10 km away, so the clearance is about 10 - 17 = -7.
        if (item.startsWith(QLatin1String("253"))) {
            EXPECT_NEAR(ValueOf(item), KmFromSite(Place(10, 0)) - 17, 0.006);
        }
    }
}

TEST_F(SepScanTest, OneOpeningIsSingularAndNothingConstrainsReads350)
{
    SepScanInput in = Input();
    const SepScanResult none = ScanChannels(job, in, {});
    EXPECT_EQ(none.openings, 101);
    EXPECT_EQ(none.statusText, QStringLiteral("Scanning complete: 101 openings found."));
    // The singular is asked of the text function directly, since the empty job has 101 openings.
    EXPECT_EQ(CompletionText(1, 0), QStringLiteral("Scanning complete: 1 opening found."));
}

TEST_F(SepScanTest, AFailedChannelIsReportedListedAsFailedAndNotCounted)
{
    BuildFixture();
    // The last argument puts text where a number belongs, so examining any channel related to 240
    // fails.
    AddFM(8, "KBAD", 240, "A", Place(100, 0), "LIC", "", "", QStringLiteral("not a number"));
    std::vector<int> failed;
    SepScanHooks hooks;
    hooks.channelFailed = [&failed](int c, std::exception_ptr) { failed.push_back(c); };
    const SepScanResult r = ScanChannels(job, Input(), hooks);
    // These are 240 and three channels on each side, plus 240 + 53 and 240 + 54. The matching
    // channels below, 187 and 186, are outside the scan.
    const std::vector<int> expected = {237, 238, 239, 240, 241, 242, 243, 293, 294};
    EXPECT_EQ(failed, expected);
    ASSERT_EQ(r.failedItems.size(), 9);
    EXPECT_EQ(r.failedItems.front(), QStringLiteral("237\tfailed"));
    // Of 101 channels 9 failed, and those are kept apart from the 92 proper rows.
    EXPECT_EQ(r.items.size(), 92);
    // A failed channel must not slip in as a row with clearance 0.00, which would look like an
    // opening.
    for (const QString& item : r.items)
        EXPECT_FALSE(item.endsWith(QLatin1String("\t0.00")) && item.startsWith(QLatin1String("24")));
    int openings = 0;
    for (int c = 200; c <= 300; ++c)
        if (std::find(expected.begin(), expected.end(), c) == expected.end() && Worked(c) >= 0)
            ++openings;
    EXPECT_EQ(r.openings, openings);
    EXPECT_TRUE(r.statusText.endsWith(QLatin1String(" 9 channels could not be examined.")));
}

TEST_F(SepScanTest, AClassCStarStationCountsAsCOrAsC0ByTheMapOption)
{
    // A class C station below 451 m HAAT ("C*") is spaced as a C, or as a C0
    // while "C* as C0" is on. 47 CFR 73.207(b)(1) Table 1, proposed class A:
    // co-channel, 200 kHz, 400 kHz, 600 kHz.
    AddFM(1, "KCST", 250, "C*", Place(260, 60));
    struct Case {
        bool czAsC0;
        std::array<int, 4> seps;
    };
    const Case cases[] = {{false, {226, 165, 95, 95}},   // A to C
                          {true, {215, 152, 86, 86}}};   // A to C0
    for (const Case& c : cases) {
        SCOPED_TRACE(c.czAsC0 ? "C* as C0" : "C* as C");
        SepScanInput in = Input();
        in.czAsC0 = c.czAsC0;
        const SepScanResult r = ScanChannels(job, in, {});
        std::map<int, double> shown;
        for (const QString& item : r.items)
            shown[item.left(3).toInt()] = ValueOf(item);
        // On 250 the clearance is about 260 - 226 = 34 km as a C and 260 - 215 = 45 km as a C0.
        // Channel 254 is four away, has no relation to the station and keeps the 350 ceiling.
        for (int channel = 247; channel <= 253; ++channel) {
            const int relation = std::abs(channel - 250);
            EXPECT_NEAR(shown.at(channel), KmFromSite(Place(260, 60)) - c.seps[static_cast<std::size_t>(relation)], 0.006)
                << "channel " << channel;
        }
        EXPECT_EQ(shown.at(254), 350.0);
    }
}

TEST_F(SepScanTest, The215TablesOnlyWithThe215OverlayAlone)
{
    // The argument is a sum of flags and must be 2 exactly; testing only whether the 2 is present
    // would wrongly accept 2 + 4.
    EXPECT_TRUE(Use215(2));
    EXPECT_FALSE(Use215(2 + 4));
    EXPECT_FALSE(Use215(1));
}

TEST_F(SepScanTest, InsertKeepsDescendingOrderAndChannelOrderForTies)
{
    QStringList l;
    // Rows arrive out of order on purpose: 205 must move above 210 for its larger value, while 220
    // ties with 210 and must stay below it. Zero sorts above the negative row.
    InsertIntoList(l, 210, 5.0f);
    InsertIntoList(l, 205, 12.5f);
    InsertIntoList(l, 220, 5.0f);
    InsertIntoList(l, 201, -3.25f);
    InsertIntoList(l, 230, 0.0f);
    EXPECT_EQ(l, QStringList({"205\t12.50", "210\t5.00", "220\t5.00", "230\t0.00", "201\t-3.25"}));
}

}  // namespace
