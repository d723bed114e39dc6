/*
 * Covers the texts shown in the AM contour manager, its rule for group names and its row and group
 * commands by calling the ammgr functions directly, with no window open. The commands act on the
 * current group in the global contour state and take row numbers that count from one. A test fills
 * the current group, runs a command and compares record or group names in order, because both the
 * content and the order are part of what is promised.
 */
#include "app/am/windows/AMContourManager.h"

#include "tests/app/am/windows/AmWindowsFixture.h"

using namespace amwtest;

TEST(AMContourCells, SigmaColumnReadsTheConductivitySource)
{
    struct Case {
        const char* cond;
        const char* shown;
    };
    // The conductivity names are matched in exact case, whereas the csv extension is not. Neither
    // /tmp file is created by the test, yet both show as "User File", so here the text decides and
    // not the disk. A constant is shown as a number again: "+2" becomes 2.0 and 2.25 keeps its
    // second decimal.
    const Case cases[] = {{"2.0", "Const:2.0"},       {"0.5", "Const:0.5"},   {"2.25", "Const:2.25"},
                          {"R2", "R2"},               {"M3", "M3"},           {"/tmp/sig.csv", "User File"},
                          {"/tmp/SIGMA.CSV", "User File"}, {"a.csv", "M3"}, {"r2", "M3"},
                          {"", "M3"},
                          // A rule is read whole, as the contour engine reads it: no constant of 12.
                          {"12abc", "M3"}, {"+2", "Const:2.0"}};
    for (const auto& c : cases)
        EXPECT_EQ(ammgr::SigmaText(QString::fromLatin1(c.cond)), QString::fromLatin1(c.shown)) << c.cond;
}

TEST(AMContourCells, LevelColumnInEitherUnit)
{
    // dB(uV/m) = 20 log10(1000 x mV/m): 0.5 mV/m is 53.98, 2.5 mV/m 67.96.
    struct Case {
        float mVm;
        int units;
        const char* shown;
    };
    // Units 1 shows mV/m with four figures from 1 mV/m upwards, the decimals shrinking as the
    // value grows: 2.500, 25.00, 250.0, 2500. Units 0 shows dB with one decimal, so 53.98 reads
    // 54.0.
    const Case cases[] = {{0.5f, 1, "0.500"}, {0.5f, 0, "54.0"},  {2.5f, 0, "68.0"},  {2.5f, 1, "2.500"},
                          {25.f, 1, "25.00"}, {250.f, 1, "250.0"}, {2500.f, 1, "2500"}, {1.f, 0, "60.0"}};
    for (const auto& c : cases)
        EXPECT_EQ(ammgr::LevelText(c.mVm, c.units), QString::fromLatin1(c.shown)) << c.mVm << " " << c.units;
}

TEST(AMContourCells, GroupNameRules)
{
    struct Case {
        QString name;
        const char* problem;  // nullptr: accepted
    };
    const Case cases[] = {
        {"7th", "The first character of the Group Name may not be a number."},
        {QString(33, 'a'), "That name is too long.  32 characters maximum."},
        {"A.B", "' . ' is an invalid charater in a Group Name"},
        {"A/B", "' / ' is an invalid charater in a Group Name"},
        {"Group_2", nullptr},
        {QString(32, 'a'), nullptr},
    };
    for (const auto& c : cases) {
        // An empty result means that the name is accepted. The two long names mark the limit: 32
        // characters pass and 33 do not.
        const auto p = ammgr::GroupNameProblem(c.name);
        if (c.problem)
            EXPECT_EQ(p.value_or(QString()), QString::fromLatin1(c.problem)) << c.name.toStdString();
        else
            EXPECT_FALSE(p) << c.name.toStdString();
    }
}

class AMContourManagerTest : public AmWindowsTest {};

TEST_F(AMContourManagerTest, DeleteMovesRowsIntoDeletedHighestFirst)
{
    Fill({Rec("K1", 0.5f, 40.1), Rec("K2", 0.5f, 40.2), Rec("K3", 0.5f, 40.3), Rec("K4", 0.5f, 40.4),
          Rec("K5", 0.5f, 40.5)});
    // The bounds may come in either order. Rows 4, 3 and 2 are taken in that order, since removing
    // a row shifts only those below it and the numbers still to be handled stay right. This is
    // also why "Deleted" receives K4 first.
    ammgr::MoveToDeleted(4, 2);
    EXPECT_EQ(Names(AMContours().gAMContours), (QStringList{"K1", "K5"}));
    EXPECT_EQ(Names(AMContours().Find("Deleted")->GetGroup()), (QStringList{"K4", "K3", "K2"}));
    EXPECT_TRUE(JobFiles().gJobChanged);

    // In "Deleted" the rows go for good.
    ASSERT_TRUE(ammgr::SelectGroup("Deleted"));
    // "Deleted" now reads K4, K3, K2, so rows 1 and 2 are K4 and K3, and K2 is left.
    ammgr::DeleteForGood(1, 2);
    EXPECT_EQ(Names(AMContours().gAMContours), (QStringList{"K2"}));
}

TEST_F(AMContourManagerTest, HideShowAndHighlightTurnEachRecordOverAndMarkTheJob)
{
    Fill({Rec("K1", 0.5f, 40.1, -1), Rec("K2", 0.5f, 40.2, 0), Rec("K3", 0.5f, 40.3, 7)});
    ammgr::HideShow(1, 3);
    const auto& recs = AMContours().gAMContours;
    EXPECT_EQ(recs[0].Visible, 0);
    EXPECT_EQ(recs[1].Visible, -1);
    EXPECT_EQ(recs[2].Visible, 7);  // neither shown nor hidden: unchanged
    EXPECT_TRUE(JobFiles().gJobChanged);  // visibility is saved with the job

    // Highlighting adds a star to the name inside the record's id, and the second call must
    // restore the id exactly, application number included.
    ammgr::HighlightDim(1, 1);
    EXPECT_EQ(ContourName(AMContours().gAMContours[0].ID), "K1*");
    ammgr::HighlightDim(1, 1);
    EXPECT_EQ(AMContours().gAMContours[0].ID, MakeContourID("K1", 1234));
}

TEST_F(AMContourManagerTest, CopyThenPasteIntoAnotherGroupTwice)
{
    Fill({Rec("K1", 0.5f, 40.1), Rec("K2", 0.5f, 40.2)});
    const auto buffer = ammgr::CopyRange(2, 1);
    ASSERT_EQ(buffer.size(), 2u);
    ammgr::AddGroupNamed("B");
    ASSERT_TRUE(ammgr::SelectGroup("B"));
    // Pasting leaves the buffer as it is, so it can be used again. The second copy of a record
    // lands beside the first and not at the end of the list.
    ammgr::Paste(buffer);
    ammgr::Paste(buffer);
    EXPECT_EQ(Names(AMContours().gAMContours), (QStringList{"K1", "K1", "K2", "K2"}));
}

TEST_F(AMContourManagerTest, GroupsAreAddedBeforeDeletedRenamedInPlaceAndNeverLost)
{
    ammgr::AddGroupNamed("Group 1");
    // Three groups exist by now, yet the next default is Group_2: "Group 1" with a blank is a
    // different name and does not use up a number.
    EXPECT_EQ(ammgr::DefaultGroupName(), "Group_2");
    ammgr::AddGroupNamed("Alpha");
    EXPECT_EQ(GroupNames(), (QStringList{"Group_1", "Group 1", "Alpha", "Deleted"}));

    // A name that differs only in letter case would share the group's file.
    EXPECT_THROW(ammgr::AddGroupNamed("alpha"), std::runtime_error);
    // Renaming obeys the same case-blind rule as adding, and a refused call leaves the list as it
    // was.
    EXPECT_THROW(ammgr::RenameGroup("Group 1", "ALPHA"), std::runtime_error);
    EXPECT_EQ(GroupNames(), (QStringList{"Group_1", "Group 1", "Alpha", "Deleted"}));

    // Adding groups did not change the current one, so this record goes into Group_1 and must
    // still be there under the new name.
    Fill({Rec("K1", 0.5f)});
    ammgr::RenameGroup("Group_1", "Main");
    EXPECT_EQ(GroupNames(), (QStringList{"Main", "Group 1", "Alpha", "Deleted"}));
    EXPECT_EQ(AMContours().Find("Main")->Count(), 1);

    ASSERT_TRUE(ammgr::SelectGroup("Alpha"));
    ammgr::RemoveCurrentGroup();
    EXPECT_EQ(GroupNames(), (QStringList{"Main", "Group 1", "Deleted"}));
    // A group is current at once: the first.
    ASSERT_TRUE(AMContours().gAMContourGroup);
    EXPECT_EQ(AMContours().gAMContourGroup->Name, "Main");
}

TEST_F(AMContourManagerTest, RecordRowRuleNeedsARecord)
{
    Fill({Rec("K1", 0.5f)});
    struct Case {
        int index;
        bool ok;
    };
    // With one record, only index 1 is valid: 0 selects nothing, 2 is past the end and a negative
    // index is refused too.
    for (const auto& c : {Case{0, false}, Case{1, true}, Case{2, false}, Case{-1, false}}) {
        ammgr::Shared().gSelContourIndex = c.index;
        EXPECT_EQ(ammgr::HasSelectedRecord(), c.ok) << c.index;
    }
}
