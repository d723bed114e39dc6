// The database folder clean-up, the database list files and the listing pages
// of the download server (served here from 127.0.0.1).
#include "JobsFixture.h"

#include "app/core/modDBUpdate.h"
#include "app/core/modDatedNames.h"
#include "app/jobs/DatabaseFolder.h"
#include "platform/tools/XmlStore.h"

#include "tests/app/core/LocalHttpServer.h"

#include <QFileInfo>

namespace {

void touch(const QString& file)
{
    QDir().mkpath(QFileInfo(file).path());
    QFile f(file);
    f.open(QIODevice::WriteOnly);
}

QStringList names(const QString& folder) { return QDir(folder).entryList(QDir::Files, QDir::Name); }

}  // namespace

TEST_F(JobsTest, OlderIssuesMoveIntoTheArchive)
{
    const QString db = Globals().DatabaseFolder;
    for (const char* n : {"2011_Jan_05.fmd", "2011_Jan_05.pat", "2011_Jan_05.fam", "2010_Dec_01.fmd",
                          "2010_Dec_01.pat", "2010_Dec_01.fam", "StdFMAnt.pat", "fcc.pat",
                          "2011_Jan_05_Structure.rtr", "2009_Mar_03_Structure.rtr", "2011_Jan_05_notes.txt"})
        touch(QDir(db).filePath(n));
    // An issue already archived is never deleted to make room for a second copy.
    {
        QDir().mkpath(QDir(db).filePath("archive"));
        QFile kept(QDir(db).filePath("archive/2010_Dec_01.pat"));
        ASSERT_TRUE(kept.open(QIODevice::WriteOnly));
        kept.write("archived copy");
    }
    touch(QDir(db).filePath("archive/2008_Feb_02.amd"));
    touch(QDir(db).filePath("archive/2009_Feb_02.amd"));
    CleanupDatabaseFolder();
    // The user's undated fcc.pat stays where it is, as does the issue whose
    // name is already in the archive.
    EXPECT_EQ(names(db), (QStringList{"2009_Feb_02.amd", "2010_Dec_01.pat", "2011_Jan_05.fam", "2011_Jan_05.fmd",
                                      "2011_Jan_05.pat", "2011_Jan_05_Structure.rtr", "2011_Jan_05_notes.txt",
                                      "StdFMAnt.pat", "fcc.pat"}));
    EXPECT_EQ(names(QDir(db).filePath("archive")),
              (QStringList{"2008_Feb_02.amd", "2009_Mar_03_Structure.rtr", "2010_Dec_01.fam", "2010_Dec_01.fmd",
                           "2010_Dec_01.pat"}));
    QFile kept(QDir(db).filePath("archive/2010_Dec_01.pat"));
    ASSERT_TRUE(kept.open(QIODevice::ReadOnly));
    EXPECT_EQ(kept.readAll(), QByteArray("archived copy"));
}

TEST_F(JobsTest, NewestEntryOfADatabaseList)
{
    auto write = [&](const QString& file, const QStringList& links) {
        XmlStore s;
        s.SetValue("Data/Zorvane/count", QString::number(links.size()));
        for (int i = 0; i < links.size(); ++i)
            s.SetValue(QString("Data/Zorvane/link%1").arg(i + 1), links[i]);
        s.Save(file);
    };
    write(path("l1.xml"), {"2010_Dec_01.zip", "2011_Jan_05.zip", "readme.txt"});
    EXPECT_EQ(NewestDatabase("", path("l1.xml")), "2011_Jan_05.zip");
    write(path("l2.xml"), {"a/2011_Jan_05.zip", "b/2011_Jan_05.zip", "dl/AM_2011_Jan_05.zip", "dl/AM_2010_Jan_05.zip"});
    EXPECT_EQ(NewestDatabase("AM_", path("l2.xml")), "dl/AM_2011_Jan_05.zip");
    EXPECT_EQ(NewestDatabase("/2011", path("l2.xml")), "b/2011_Jan_05.zip");   // equal dates: the later entry
    write(path("l3.xml"), {});
    EXPECT_EQ(NewestDatabase("", path("l3.xml")), "");
    EXPECT_EQ(NewestDatabase("", path("none.xml")), "");
    EXPECT_EQ(ReadFromXML(path("none.xml"), "Data/x"), "");
    EXPECT_TRUE(msg->asked().empty());
}

// The list's count is one number as a whole: one that only begins with a number is no count and
// is told with its key and its text as it stands (before, "2abc" read two entries); an empty one
// is no entry, as before, without a word.
TEST_F(JobsTest, ADatabaseListCountThatIsNotOneNumberIsToldByItsText)
{
    struct Case {
        const char* count;
        const char* newest;
        const char* said;   // nullptr: nothing told
    };
    const Case cases[] = {
        {"2abc", "", "is not a number"},    {"2OOO", "", "is not a number"}, {"+2", "2011_Jan_05.zip", nullptr},
        {" \t2", "2011_Jan_05.zip", nullptr}, {"1e-400", "", "is a number too small to hold (not 0)"},
        {"1e400", "", "is a number too large to hold"}, {"1,5", "", "is not a number"}, {"", "", nullptr},
        {"1", "2010_Dec_01.zip", nullptr},
    };
    int n = 0;
    for (const Case& c : cases) {
        SCOPED_TRACE(std::string("[") + c.count + "]");
        const QString file = path(QString("count%1.xml").arg(n++));
        XmlStore s;
        s.SetValue("Data/Zorvane/count", QString::fromLatin1(c.count));
        s.SetValue("Data/Zorvane/link1", "2010_Dec_01.zip");
        s.SetValue("Data/Zorvane/link2", "2011_Jan_05.zip");
        s.Save(file);
        msg->Clear();
        EXPECT_EQ(NewestDatabase("", file), c.newest);
        if (!c.said) {
            EXPECT_TRUE(msg->asked().empty());
            continue;
        }
        ASSERT_EQ(msg->asked().size(), 1u);
        const QString told = QStringLiteral("Data/Zorvane/count \"%1\" %2").arg(QString::fromLatin1(c.count).trimmed(), QLatin1String(c.said));
        EXPECT_TRUE(msg->asked()[0].text.contains(told)) << msg->asked()[0].text.toStdString();
    }
}

TEST_F(JobsTest, OnlineListingGivesTheNewestArchiveDate)
{
    LocalHttpServer server;
    server.Set("/Orbalyx-FM/",
               {200,
                "<html>\n<a href=\"2010_Dec_01.zip\">old</a>\n<a href=\"2011_Jan_05.zip\">new</a> "
                "<a href=\"2012_Jan_05.zip\">second link</a>\n<a href=\"2011_Jan_05.ZIP\">case</a>\n"
                "<a href=\"AM_2013_Jan_05.zip\">am</a>\n</html>\n"});
    server.Set("/Orbalyx-AM/", {200, "<a href=\"dl/AM_2011_Feb_07.zip\">am</a>\n"});
    Globals().gDownloadTimeoutSec = 5;
    const QString base = QString::fromStdString(server.Base());
    EXPECT_EQ(WhatIsLatestOnlineDB(base + "Orbalyx-FM/", ""), QDate(2011, 1, 5));
    EXPECT_EQ(WhatIsLatestOnlineDB(base + "Orbalyx-AM/", "AM_"), QDate(2011, 2, 7));
    // A failed download (here a 404) is "no newer database", never a box.
    EXPECT_EQ(WhatIsLatestOnlineDB(base + "missing/", ""), NoDateValue());
    EXPECT_TRUE(msg->asked().empty());
    for (const std::string& r : server.Requests())
        EXPECT_NE(r.find("?rndkey="), std::string::npos) << r;
}
