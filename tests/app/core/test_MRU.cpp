// The recent-job lists.
#include "StartupFixture.h"

#include "platform/tools/XmlStore.h"

#include <QFile>

class MRUTest : public StartupFixture {
protected:
    void SetUp() override
    {
        StartupFixture::SetUp();
        Globals().gUserFolder = user;
    }
};

TEST_F(MRUTest, NewestFirstSixthPushesOldestOutReopenMovesToTop)
{
    for (int i = 1; i <= 6; ++i)
        UpdateMRU(QStringLiteral("/jobs/job%1.fmj").arg(i));
    EXPECT_EQ(MRUList(), (QStringList{"/jobs/job6.fmj", "/jobs/job5.fmj", "/jobs/job4.fmj", "/jobs/job3.fmj",
                                      "/jobs/job2.fmj"}));
    UpdateMRU("/jobs/job3.fmj");
    EXPECT_EQ(MRUList(), (QStringList{"/jobs/job3.fmj", "/jobs/job6.fmj", "/jobs/job5.fmj", "/jobs/job4.fmj",
                                      "/jobs/job2.fmj"}));
    EXPECT_EQ(Globals().gLastJobFile, "/jobs/job3.fmj");
    UpdateMRU("/jobs/job3.fmj");
    EXPECT_EQ(MRUList().count("/jobs/job3.fmj"), 1);
    UpdateMRU("   ");
    EXPECT_EQ(MRUList().first(), "/jobs/job3.fmj");
}

TEST_F(MRUTest, ShortListKeepsEmptyPlaces)
{
    UpdateMRU("/a.fmj");
    UpdateMRU("/b.fmj");
    EXPECT_EQ(MRUList(), (QStringList{"/b.fmj", "/a.fmj", "", "", ""}));
}

TEST_F(MRUTest, ListsAreKeptPerModeInMRUFile)
{
    UpdateMRU("/fm1.fmj");
    SaveMRU(ModeFM);
    ClearMRU();
    UpdateMRU("/am1.amj");
    SaveMRU(ModeAM);

    LoadMRU(ModeFM);
    EXPECT_EQ(MRUList().first(), "/fm1.fmj");
    EXPECT_EQ(log->lastMRU.first(), "/fm1.fmj");   // shown in the File menu
    LoadMRU(ModeAM);
    EXPECT_EQ(MRUList().first(), "/am1.amj");
    LoadMRU(ModeTV);
    EXPECT_EQ(MRUList(), QStringList(5, QString()));
    EXPECT_TRUE(Globals().gLastJobFile.isEmpty());

    XmlStore s(MRUFilePath());
    EXPECT_EQ(s.GetValue("FM/File1"), "/fm1.fmj");
    EXPECT_EQ(s.GetValue("AM/File1"), "/am1.amj");
}

TEST_F(MRUTest, DamagedFileIsSetAsideNotLost)
{
    {
        QFile f(MRUFilePath());
        ASSERT_TRUE(f.open(QIODevice::WriteOnly));
        f.write("<not xml");
    }
    LoadMRU(ModeFM);
    EXPECT_EQ(MRUList(), QStringList(5, QString()));
    EXPECT_TRUE(QFile::exists(MRUFilePath() + ".bad"));
    UpdateMRU("/x.fmj");
    SaveMRU(ModeFM);
    EXPECT_EQ(XmlStore(MRUFilePath()).GetValue("FM/File1"), "/x.fmj");
}

TEST(MRUCaptionTest, AccessKeyThenPath)
{
    EXPECT_EQ(MRUCaption(1, "/jobs/a.fmj"), "&1 /jobs/a.fmj");
    EXPECT_EQ(MRUCaption(5, "/jobs/e.fmj"), "&5 /jobs/e.fmj");
}
