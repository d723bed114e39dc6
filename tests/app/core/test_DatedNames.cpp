// Dated database names and the newest-file searches of the database folder.
#include "StartupFixture.h"

#include "app/core/modDatedNames.h"

#include <QFile>

namespace {
// Counts entries by their line ends. A log that cannot be opened counts as 0, so a
// before-and-after difference also holds before the first entry has been written.
int errorLogLines()
{
    QFile f(QString::fromStdString(modErrorTrap::ErrorLogPath().string()));
    if (!f.open(QIODevice::ReadOnly))
        return 0;
    return f.readAll().count('\n');
}
} // namespace

using DatedNamesTest = StartupFixture;

TEST_F(DatedNamesTest, DateOfADatedName)
{
    struct Case {
        const char* name;
        QDate date;
        bool logged;
    };
    // The first 11 characters decide and the rest is ignored. Shorter names, such as "2011_Jan_0"
    // or "fcc.pat", give no date silently; names long enough but unreadable as a date, such as
    // "2011_Feb_30.fmd", also write one log entry.
    const Case cases[] = {
        {"2011_Jan_05.zip", QDate(2011, 1, 5), false},
        {"2011_Jan_05.fmd", QDate(2011, 1, 5), false},
        {"2011_Jan_05", QDate(2011, 1, 5), false},
        {"2011_Jan_05_Structure.rtr", QDate(2011, 1, 5), false},
        {"2009_dec_31_Airport.mdb", QDate(2009, 12, 31), false},
        {"2011-Jan-05x", QDate(2011, 1, 5), false},   // characters 5 and 9 are not examined
        {"2011_Jan_0", NoDateValue(), false},         // 10 characters
        {"", NoDateValue(), false},
        {"fcc.pat", NoDateValue(), false},
        {"LocalFMData.fmd", NoDateValue(), true},
        {"2011_Feb_30.fmd", NoDateValue(), true},
    };
    for (const auto& c : cases) {
        const int before = errorLogLines();
        EXPECT_EQ(GetDateValueFromFileName(c.name), c.date) << c.name;
        // The log grows from case to case, so the increase is compared and not the total.
        EXPECT_EQ(errorLogLines() - before, c.logged ? 1 : 0) << c.name;
    }
    EXPECT_TRUE(boxes->asked().empty());
    EXPECT_EQ(NoDateValue(), QDate(1955, 2, 22));
}

class LatestDBTest : public StartupFixture {
protected:
    void SetUp() override
    {
        StartupFixture::SetUp();
        db = UseDatabaseFolder();
    }
    // Results are compared as whole paths, so the expected side is built from the same folder
    // string.
    QString at(const char* name) const { return QDir(db).filePath(name); }
    QString db;
};

TEST_F(LatestDBTest, NewestDatedFileWithTheEnding)
{
    // Four names must lose: 2010 and 2009 are older, LocalFMData has no date, and 1950 lies before
    // NoDateValue(). The 2012 file is newest of all but has another ending.
    for (const char* f : {"2010_Dec_01.fmd", "2011_Jan_05.FMD", "2009_Jun_30.fmd", "LocalFMData.fmd",
                          "2012_Feb_01.amd", "1950_Jan_01.fmd"})
        ASSERT_TRUE(Touch(at(f)));
    EXPECT_EQ(GetLatestDB("fmd", false), at("2011_Jan_05.FMD"));
    // Blanks and a leading dot in the wanted ending are dropped, and the file's ".FMD" matches in
    // either case.
    EXPECT_EQ(GetLatestDB(" .fmd ", false), at("2011_Jan_05.FMD"));
    EXPECT_EQ(GetLatestDB("amd", false), at("2012_Feb_01.amd"));
    EXPECT_EQ(GetLatestDB("tvd", false), "");
    EXPECT_TRUE(boxes->asked().empty());
}

TEST_F(LatestDBTest, EqualDatesKeepTheFirstByName)
{
    ASSERT_TRUE(Touch(at("2011_Jan_05_a.fmd")));
    ASSERT_TRUE(Touch(at("2011_Jan_05_b.fmd")));
    EXPECT_EQ(GetLatestDB("fmd", false), at("2011_Jan_05_a.fmd"));
}

TEST_F(LatestDBTest, OnlyDatesAfterTheNoDateValueCount)
{
    // This date equals NoDateValue(), 22 February 1955, so the file looks undated to the search;
    // one day later is the earliest that counts.
    ASSERT_TRUE(Touch(at("1955_Feb_22.fmd")));
    EXPECT_EQ(GetLatestDB("fmd", false), "");
    ASSERT_TRUE(Touch(at("1955_Feb_23.fmd")));
    EXPECT_EQ(GetLatestDB("fmd", false), at("1955_Feb_23.fmd"));
}

TEST_F(LatestDBTest, ArchiveSubfolder)
{
    // The newer file in the main folder must not win: with true, the 2008 file in the archive is
    // the answer.
    ASSERT_TRUE(Touch(at("2011_Jan_05.fmd")));
    ASSERT_TRUE(Touch(QDir(db).filePath("archive/2008_Mar_03.fmd")));
    EXPECT_EQ(GetLatestDB("fmd", true), QDir(db).filePath("archive/2008_Mar_03.fmd"));
}

TEST_F(LatestDBTest, MissingFolderGoesToTheTrap)
{
    Globals().DatabaseFolder = QDir(db).filePath("gone");
    EXPECT_EQ(GetLatestDB("fmd", false), "");
    ASSERT_EQ(boxes->asked().size(), 1u);
    EXPECT_TRUE(boxes->asked()[0].text.contains("Attempt to Continue?"));
}

TEST_F(LatestDBTest, StructureAndAirportDatabases)
{
    ASSERT_TRUE(Touch(at("2010_Jan_01_Structure.rtr")));
    ASSERT_TRUE(Touch(at("2011_May_02_structure.RTR")));
    ASSERT_TRUE(Touch(at("2011_May_02_Airport.mdb")));
    EXPECT_EQ(GetLatestStructureDB(), at("2011_May_02_structure.RTR"));
    EXPECT_EQ(GetLatestAirportDB(), at("2011_May_02_Airport.mdb"));
    // A matching name without a readable date ends the search, logged only.
    ASSERT_TRUE(Touch(at("Old_Structure.rtr")));
    // GetLatestDB passes over an undated name; here one undated match outweighs the two dated
    // files.
    EXPECT_EQ(GetLatestStructureDB(), "");
    EXPECT_TRUE(boxes->asked().empty());
}
