// Downloads over HTTP and the check for newer station databases, against a
// server on 127.0.0.1.
#include "LocalHttpServer.h"
#include "StartupFixture.h"

#include "app/core/modDBUpdate.h"
#include "app/core/modDatedNames.h"
#include "app/core/modDownload.h"

#include <QFile>

namespace {
// A file that cannot be opened also gives an empty array, so callers compare with content that is
// not empty.
QByteArray readAll(const QString& path)
{
    QFile f(path);
    return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
}
// Hidden files are listed too, so a leftover part file with a dot name would make the lists
// differ.
bool onlyTarget(const QString& folder, const QString& name)
{
    return QDir(folder).entryList(QDir::Files | QDir::Hidden) == QStringList{name};
}
} // namespace

// Downloads go to a folder of their own below the root, so that a listing of it shows just what a
// download left behind. Each test gets a fresh server, whose answers are set per path.
class DownloadTest : public StartupFixture {
protected:
    void SetUp() override
    {
        StartupFixture::SetUp();
        dir = QDir(root.path()).filePath("dl");
        QDir().mkpath(dir);
        target = QDir(dir).filePath("2011_Jan_05.zip");
    }
    QString dir, target;
    LocalHttpServer server;
};

TEST_F(DownloadTest, CompleteBodyIsRenamedIntoPlace)
{
    const std::string body(100000, 'z');
    server.Set("/Orbalyx-FM/2011_Jan_05.zip", {200, body, false});
    // Base() ends with a slash, so the path is appended without one, while Set takes it with a
    // leading slash.
    EXPECT_TRUE(DownloadURLToFile(QString::fromStdString(server.Base()) + "Orbalyx-FM/2011_Jan_05.zip", target));
    EXPECT_EQ(readAll(target), QByteArray::fromStdString(body));
    EXPECT_TRUE(onlyTarget(dir, "2011_Jan_05.zip"));
}

TEST_F(DownloadTest, FailuresLeaveNoFileAndKeepAnOlderOne)
{
    // A 200 status with an empty body counts as a failure just like the 500. The path missing.zip
    // is never set, which is what brings the 404.
    server.Set("/empty.zip", {200, "", false});
    server.Set("/error.zip", {500, "oops", false});
    struct Case {
        std::string url;
        const char* what;
    };
    const Case cases[] = {
        {server.Base() + "missing.zip", "404 page"},
        {server.Base() + "error.zip", "server error"},
        {server.Base() + "empty.zip", "empty body"},
        {"http://127.0.0.1:" + std::to_string(UnusedLocalPort()) + "/x.zip", "nobody listening"},
    };
    for (const auto& c : cases) {
        // Starting without a target makes the existence check below speak for this case alone.
        QFile::remove(target);
        EXPECT_FALSE(DownloadURLToFile(QString::fromStdString(c.url), target)) << c.what;
        EXPECT_FALSE(QFile::exists(target)) << c.what;
        EXPECT_TRUE(QDir(dir).isEmpty(QDir::Files | QDir::Hidden)) << c.what;   // no part file left
    }
    {
        QFile f(target);
        ASSERT_TRUE(f.open(QIODevice::WriteOnly));
        f.write("older archive");
    }
    // The second half starts with a file in place: a failed download must leave its content as it
    // was, so the target may be replaced only once the new body is known to be good.
    EXPECT_FALSE(DownloadURLToFile(QString::fromStdString(server.Base() + "missing.zip"), target));
    EXPECT_EQ(readAll(target), "older archive");
    EXPECT_TRUE(boxes->asked().empty());
}

TEST_F(DownloadTest, ADroppedTransferNeverReplacesTheFileInPlace)
{
    {
        QFile f(target);
        ASSERT_TRUE(f.open(QIODevice::WriteOnly));
        f.write("older archive");
    }
    // The status is 200 and data does arrive before the break, so neither of them proves a
    // complete transfer. Success has to depend on the whole body having come in.
    server.Set("/cut.zip", {200, std::string(200000, 'c'), false});
    server.CutShort("/cut.zip");
    EXPECT_FALSE(DownloadURLToFile(QString::fromStdString(server.Base() + "cut.zip"), target));
    EXPECT_EQ(readAll(target), "older archive");
    EXPECT_TRUE(onlyTarget(dir, "2011_Jan_05.zip"));   // no part file left beside it
}

TEST_F(DownloadTest, SilentServerTimesOut)
{
    server.Set("/hang.zip", {200, "", true});
    // One-second limits keep the test short; the server holds its answer back, so the call can end
    // only by running out of time. DownloadToFile also returns an error text, which must be filled
    // on failure.
    DownloadOptions o;
    o.connectTimeoutSec = 1;
    o.totalTimeoutSec = 1;
    const DownloadResult r = DownloadToFile(QString::fromStdString(server.Base() + "hang.zip"), target, o);
    EXPECT_FALSE(r.ok);
    EXPECT_FALSE(r.error.isEmpty());
    EXPECT_FALSE(QFile::exists(target));
}

TEST_F(DownloadTest, OversizedAnswerIsRefused)
{
    server.Set("/big", {200, std::string(5000, 'b'), false});
    DownloadOptions o;
    // 5000 bytes against a limit of 1000: the result is no value at all, not the first 1000 bytes.
    o.maxBytes = 1000;
    EXPECT_FALSE(DownloadToMemory(QString::fromStdString(server.Base() + "big"), o).has_value());
}

TEST(ListingTest, NewestQualifyingLink)
{
    // Only the first link of a line is read, so the 2013 date is passed over. The extension must
    // be lower case, which drops the ZIP of 2012. With an empty prefix that leaves December 2010
    // and January 2011, and the later one wins. With "AM_" the folder before the name is ignored,
    // so 1 April beats 9 March.
    const QByteArray page =
        "<html>\n"
        "<a href=\"2010_Dec_01.zip\">2010_Dec_01.zip</a>\n"
        "<a href=\"2011_Jan_05.zip\">x</a> <a href=\"2013_Jan_05.zip\">second link of the line</a>\n"
        "<a href=\"2012_Jan_05.ZIP\">upper-case extension</a>\n"
        "<a href=\"2012-Jan_05.zip\">first _ not fifth</a>\n"
        "<a href=\"AM_2012_Mar_09.zip\">AM archive</a>\n"
        "<a href=\"dl/AM_2012_Apr_01.zip\">AM archive in a folder</a>\n"
        "<a href=\"ASR_2014_Jan_01.zip\">structure</a>\n";
    EXPECT_EQ(LatestDateInListing(page, ""), QDate(2011, 1, 5));
    EXPECT_EQ(LatestDateInListing(page, "AM_"), QDate(2012, 4, 1));
    EXPECT_EQ(LatestDateInListing(page, "ASR_"), QDate(2014, 1, 1));
    // A page without a qualifying link gives NoDateValue(), which is older than the dates used
    // here and so can never pass for an update.
    EXPECT_EQ(LatestDateInListing(page, "AIR_"), NoDateValue());
    EXPECT_EQ(LatestDateInListing("", ""), NoDateValue());
}

// Sets up a state in which nothing is due: four local databases of 5 January 2011 and listings
// that are equal or older. Each test then changes just what it needs, so a prompt can be traced to
// that change.
class UpdateCheckTest : public StartupFixture {
protected:
    void SetUp() override
    {
        StartupFixture::SetUp();
        db = UseDatabaseFolder();
        // A short limit keeps a check against a server that does not answer from holding up the
        // tests.
        Globals().gDownloadTimeoutSec = 3;
        for (const char* f : {"2011_Jan_05.fmd", "2011_Jan_05.amd", "2011_Jan_05_Structure.rtr",
                              "2011_Jan_05_Airport.mdb"})
            ASSERT_TRUE(Touch(QDir(db).filePath(f)));
        listFM("2011_Jan_05.zip");
        server.Set("/Orbalyx-AM/", {200, "<a href=\"AM_2011_Jan_05.zip\">a</a>\n", false});
        // Structure and airport archives share one listing and are told apart by prefix. The
        // structure archive is a year older than the local file, the airport archive has the same
        // date.
        server.Set("/Orbalyx-opt/", {200, "<a href=\"ASR_2010_Jan_05.zip\">a</a>\n"
                                          "<a href=\"AIR_2011_Jan_05.zip\">b</a>\n", false});
        Globals().gUpdateServerURL = QString::fromStdString(server.Base());
    }
    // Replaces the whole FM listing with a single link, so the archive named here is the newest on
    // line.
    void listFM(const std::string& archive)
    {
        server.Set("/Orbalyx-FM/", {200, "<a href=\"" + archive + "\">" + archive + "</a>\n", false});
    }
    QString db;
    LocalHttpServer server;
};

TEST_F(UpdateCheckTest, NewerArchiveBringsThePromptAndYesOpensTheOptions)
{
    // Only the FM archive is newer than its local file; one of the four is enough for the prompt.
    listFM("2011_Feb_01.zip");
    boxes->QueueAnswer(vbYes);
    EXPECT_TRUE(CheckDatabaseUpdateStatus());
    ASSERT_EQ(boxes->asked().size(), 1u);
    EXPECT_EQ(boxes->asked()[0].text, "There are New Databases Available.\r\nDo you wish to update now?");
    EXPECT_EQ(boxes->asked()[0].title, "Database Update:");
    EXPECT_EQ(log->runItems, QStringList{"dbOptions|"});
    // Each listing request carries a fresh random key.
    for (const auto& r : server.Requests())
        EXPECT_NE(r.find("?rndkey="), std::string::npos) << r;
}

TEST_F(UpdateCheckTest, NoPromptForEqualDatesOr404OrNoServer)
{
    struct Case {
        const char* what;
        std::function<void()> arrange;
    };
    // The order matters: the first case relies on the address from SetUp, and each later one
    // overwrites the address that the case before it left behind.
    const Case cases[] = {
        {"equal dates", [] {}},
        {"404 listing", [&] { Globals().gUpdateServerURL = QString::fromStdString(server.Base()) + "nothing/"; }},
        {"unreachable",
         [] { Globals().gUpdateServerURL = QStringLiteral("http://127.0.0.1:%1/").arg(UnusedLocalPort()); }},
        {"not set", [] { Globals().gUpdateServerURL.clear(); }},
    };
    for (const auto& c : cases) {
        c.arrange();
        EXPECT_FALSE(CheckDatabaseUpdateStatus()) << c.what;
    }
    EXPECT_TRUE(boxes->asked().empty());
    EXPECT_TRUE(log->runItems.isEmpty());
}

TEST_F(UpdateCheckTest, StatusRowsCompareLocalAndOnLineDates)
{
    listFM("2011_Feb_01.zip");
    // Without a local AM file the local date falls back to NoDateValue(), so the listed archive of
    // 5 January 2011 counts as newer although its date equals that of the other local files.
    QFile::remove(QDir(db).filePath("2011_Jan_05.amd"));
    const auto rows = DatabaseUpdateStatus(Globals().gUpdateServerURL);
    // The rows come in a fixed order: FM, AM, structure, airport.
    EXPECT_TRUE(rows[0].newer);
    EXPECT_EQ(rows[0].onlineDate, QDate(2011, 2, 1));
    EXPECT_EQ(rows[1].localDate, NoDateValue());   // no local AM file
    EXPECT_TRUE(rows[1].newer);
    EXPECT_FALSE(rows[2].newer);                    // local structure database is newer
    EXPECT_FALSE(rows[3].newer);                    // equal dates
}

TEST_F(UpdateCheckTest, StartupRunsTheCheckAndGoesOnWithoutAServer)
{
    listFM("2012_Jan_05.zip");
    // Address and folder are saved as settings and not put into Globals(), so the start itself has
    // to load them before the check can find anything.
    store->SaveSetting("Orbalyx", "Settings", "gUpdateServerURL", QString::fromStdString(server.Base()));
    store->SaveSetting("Orbalyx", "Folders", "DatabaseFolder", db);
    // The answer is No, so the prompt appears but no item is run, and the start goes on.
    boxes->QueueAnswer(vbNo);
    ASSERT_FALSE(Main({}).has_value());
    ASSERT_EQ(boxes->asked().size(), 1u);
    EXPECT_EQ(boxes->asked()[0].title, "Database Update:");
    EXPECT_TRUE(log->runItems.isEmpty());
    // The second start must begin without the first one's window and recorded boxes, or the check
    // for no questions below would see the earlier prompt.
    Restart();
    UnloadMainWindow();
    boxes->Clear();

    store->SaveSetting("Orbalyx", "Settings", "gUpdateServerURL",
                       QStringLiteral("http://127.0.0.1:%1/").arg(UnusedLocalPort()));
    ASSERT_FALSE(Main({}).has_value());
    EXPECT_TRUE(boxes->asked().empty());
    // An unreachable server must neither ask anything nor keep the main window from being shown.
    EXPECT_TRUE(log->calls.contains("ShowMain"));
}
