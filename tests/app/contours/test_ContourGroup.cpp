/*
 * Checks how a named contour group orders its records and how edits to it are accepted or refused.
 * Small records, each with a site and a one-letter ID, go in through PutInGroup, and the IDs
 * joined in stored order show the result. The last test goes through the engine's add and delete
 * calls, which also have to set the job's changed flag when they alter the list.
 */
#include "ContourFixture.h"

namespace {

FMContourInfo At(double lat, double lon, const char* id)
{
    FMContourInfo r;
    r.Site = GeoPlace::Nad83(lat, lon);
    r.ID = QString::fromLatin1(id);
    return r;
}

// Joins the IDs in stored order, so one string comparison checks both content and sequence.
QString Order(const ContourGroup& g)
{
    QString s;
    for (const FMContourInfo& r : g.Records())
        s += r.ID;
    return s;
}

}  // namespace

TEST(ContourGroupTest, SitesStandTogether)
{
    ContourGroup g;
    EXPECT_EQ(g.PutInGroup(At(1, 1, "A")), 0);   // no name: nothing stored
    EXPECT_EQ(g.Count(), 0);
    g.Name = QStringLiteral("G");
    EXPECT_EQ(g.PutInGroup(At(1, 1, "A")), 1);
    EXPECT_EQ(g.PutInGroup(At(2, 2, "B")), 2);
    // The result is the one-based position: "a" shares A's site, so it goes in at 2 and pushes B
    // to 3.
    EXPECT_EQ(g.PutInGroup(At(1, 1, "a")), 2);
    EXPECT_EQ(g.PutInGroup(At(1, 1, "x")), 3);
    EXPECT_EQ(Order(g), QStringLiteral("AaxB"));
    EXPECT_EQ(g.PutInGroup(At(1, 1.0000001, "C")), 5);   // another longitude is another site
}

TEST(ContourGroupTest, RemoveAndReplace)
{
    ContourGroup g;
    g.Name = QStringLiteral("G");
    EXPECT_TRUE(g.RemoveFromGroup(1));   // empty group
    for (const char* id : {"A", "B", "C"})
        g.PutInGroup(At(g.Count() + 1, 0, id));
    struct Case {
        int index;
        bool result;
        const char* left;
    };
    // Positions run from 1 to Count(), so with three records both 0 and 4 are refused and ABC
    // stays as it was.
    EXPECT_FALSE(g.RemoveFromGroup(0));
    EXPECT_FALSE(g.RemoveFromGroup(4));
    EXPECT_FALSE(g.ReplaceInGroup(At(9, 9, "Z"), 0));
    EXPECT_FALSE(g.ReplaceInGroup(At(9, 9, "Z"), 4));
    EXPECT_EQ(Order(g), QStringLiteral("ABC"));
    EXPECT_TRUE(g.RemoveFromGroup(3));
    EXPECT_EQ(Order(g), QStringLiteral("AB"));
    EXPECT_TRUE(g.ReplaceInGroup(At(9, 9, "Z"), 1));
    EXPECT_EQ(Order(g), QStringLiteral("ZB"));
    EXPECT_TRUE(g.RemoveFromGroup(1));
    // Position 1 works twice because the remaining record moves up after each removal.
    EXPECT_TRUE(g.RemoveFromGroup(1));
    EXPECT_EQ(g.Count(), 0);
}

using SiteListTest = ctest::ContourTest;

TEST_F(SiteListTest, AddAndDeleteKeepTheWorkingCopy)
{
    for (int i = 1; i <= 3; ++i)
        AddContourSite(At(i, 0, "S"));
    JobFiles().gJobChanged = false;
    AddContourSite(At(4, 0, "T"));
    EXPECT_EQ(Held().size(), 4u);
    EXPECT_EQ(ContourEngine().gContourIndex, 4);
    EXPECT_TRUE(JobFiles().gJobChanged);

    // The flag is cleared again so that the two refused deletes can be seen to leave it alone.
    JobFiles().gJobChanged = false;
    DeleteContourSite(0);
    DeleteContourSite(5);
    EXPECT_EQ(Held().size(), 4u);
    EXPECT_FALSE(JobFiles().gJobChanged);
    DeleteContourSite(2);
    EXPECT_EQ(Held().size(), 3u);
    EXPECT_TRUE(JobFiles().gJobChanged);

    // Without a working group the add must store nothing, so the held list stays at three.
    ContourEngine().gContourGroup.reset();
    AddContourSite(At(5, 0, "U"));
    EXPECT_EQ(Held().size(), 3u);
}
