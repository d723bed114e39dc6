// Checks, unpacking and selection of packed station databases, and the local
// user database across runs.
#include "JobsFixture.h"

#include "app/jobs/LocalDb.h"
#include "app/jobs/StationDbCheck.h"
#include "platform/tools/FileTools.h"

#include <QFileInfo>

namespace {

// The tables named; the station tables (fm_data, tv_eng_data, am_ant_sys)
// hold one station unless `stations` is false.
void makeTables(const QString& file, const QStringList& tables, const QString& version = QString(),
                bool stations = true)
{
    // The connection closes when the function returns, so that the caller can check or pack a
    // finished file.
    db::Database d(file, db::OpenMode::ReadWriteCreate);
    for (const QString& t : tables) {
        // The information table gets a version column because the INSERT at the end writes to it;
        // one simple column is enough for the others.
        if (t.toLower() == "information")
            d.Exec("CREATE TABLE " + t + " (version varchar(10));");
        else
            d.Exec("CREATE TABLE " + t + " (application_id int);");
        if (stations && QStringList{"fm_data", "tv_eng_data", "am_ant_sys"}.contains(t.toLower()))
            d.Exec("INSERT INTO " + t + " (application_id) VALUES (1);");
    }
    // The test is isNull, not isEmpty: leaving the argument out writes no row, while an empty
    // string writes a row with an empty version. A version given without information among the
    // tables makes the INSERT fail.
    if (!version.isNull())
        d.Execute("INSERT INTO information (version) VALUES (?1)", version);
}

// An FM station database with one station, as a chosen database must hold.
void makeFMStations(const QString& file)
{
    MakeFMStationDb(file);
    db::Database d(file, db::OpenMode::ReadWrite);
    // Without this row GetFMDDialog refuses the file, as it wants at least one station in fm_data.
    AddFM(d, {1, 40.8, 96.7, QStringLiteral("KAAA"), 1, QStringLiteral("BLH1"), 11});
}

QStringList columnsOf(const QString& file, const QString& table)
{
    db::Database d(file, db::OpenMode::ReadOnly);
    return d.Columns(table);
}

}  // namespace

TEST_F(JobsTest, FMCheckCountsTablesAndRecordsTheVersion)
{
    struct Case {
        QStringList tables;
        bool pass;
        bool hasTV6x;
    };
    // tv6x_data is optional: the second case passes without it and only clears the flag. FM_DATA
    // there shows that table names match in upper case too. The third case lacks both tv6_data and
    // tv6x_data, so 4 tables are found and the file fails.
    const Case cases[] = {
        {{"fm_data", "am_data", "tv6_data", "tv6x_data", "information", "party"}, true, true},
        {{"FM_DATA", "am_data", "tv6_data", "information", "party", "other"}, true, false},
        {{"fm_data", "am_data", "information", "party"}, false, false},
    };
    int n = 0;
    for (const Case& c : cases) {
        const QString file = path(QString("fm%1.fdb").arg(n++));
        makeTables(file, c.tables, "1.6");
        msg->Clear();
        // The flag starts as the opposite of the expected value, so a check that leaves it
        // untouched fails the case.
        DbState().gFMDBHasTV6x = !c.hasTV6x;
        EXPECT_EQ(ValidFMDFile(file), c.pass) << file.toStdString();
        if (c.pass) {
            EXPECT_EQ(DbState().gFMDBHasTV6x, c.hasTV6x);
            EXPECT_FLOAT_EQ(DbState().gFMDBVersion, 1.6f);
            EXPECT_TRUE(msg->asked().empty());
        } else {
            ASSERT_EQ(msg->asked().size(), 1u);
            EXPECT_EQ(msg->asked()[0].text, "Error 1012.\r\nBad Table Count!\r\nFound 4 Need 6 in database " + file);
            EXPECT_EQ(msg->asked()[0].title, "FM Database Error");
            EXPECT_EQ(msg->asked()[0].buttons, vbOKOnly + vbExclamation);
        }
    }
    msg->Clear();
    // A file that is not there ends in error 1011, apart from 1012 for a file that lacks tables.
    EXPECT_FALSE(ValidFMDFile(path("missing.fdb")));
    EXPECT_EQ(shown(), QStringList{"Error 1011.\r\nInvalid or Damaged Master Database!"});

    QFile junk(path("junk.fdb"));
    ASSERT_TRUE(junk.open(QIODevice::WriteOnly));
    junk.write(QByteArray(4096, 'x'));
    junk.close();
    msg->Clear();
    EXPECT_FALSE(ValidFMDFile(path("junk.fdb")));
    // A file of 4096 x characters is reported as having no tables, not as missing. value(0) yields
    // an empty text when no box was shown, so the test then fails instead of reading past the
    // list.
    EXPECT_TRUE(shown().value(0).contains("Found 0 Need 6"));
}

TEST_F(JobsTest, FMCheckAddsTheColumnsOfItsVersion)
{
    struct Case {
        QString version;
        bool facility;
        bool vertErp;
    };
    // Thresholds: facility_id and asd_service below 1.22, vert_erp below 1.6.
    const Case cases[] = {{"1.21", true, true}, {"1.22", false, true}, {"1.6", false, false}, {"", true, true}};
    int n = 0;
    for (const Case& c : cases) {
        const QString file = path(QString("v%1.fdb").arg(n++));
        {
            db::Database d(file, db::OpenMode::ReadWriteCreate);
            d.Exec("CREATE TABLE fm_data (application_id int, app_service char(2)); CREATE TABLE am_data (a int);"
                   "CREATE TABLE tv6_data (a int); CREATE TABLE party (a int);"
                   "CREATE TABLE information (version varchar(10));");
            // An empty version leaves information without a row, which counts as version 0 and so
            // lies below both thresholds.
            if (!c.version.isEmpty())
                d.Execute("INSERT INTO information (version) VALUES (?1)", c.version);
        }
        ASSERT_TRUE(ValidFMDFile(file));
        const QStringList cols = columnsOf(file, "fm_data");
        // The comparison is strict: 1.21 and 1.22 are below 1.6 and gain vert_erp, while 1.6
        // itself does not.
        EXPECT_EQ(cols.contains("vert_erp"), c.vertErp) << c.version.toStdString();
        // The upgrade of every check adds facility_id and asd_service anyway.
        EXPECT_TRUE(cols.contains("facility_id") && cols.contains("asd_service"));
    }
}

// A station database's version is one number as a whole, or it is no version (0, as a missing
// one), logged with the file and the text as stored: "1,5" is not version 1 nor "2OOO" version 2.
TEST_F(JobsTest, AVersionThatIsNotOneNumberIsNoVersionAndIsLogged)
{
    struct Case {
        const char* version;
        float fm;
        const char* logged;   // what the log says of the text; nullptr: nothing
    };
    // A leading plus sign, blanks and a tab are accepted, so both forms of 95 are read as 95.
    // Letters after the digits, the letter O in place of a zero and a decimal comma spoil the
    // whole text; the digits before them are not used. 1e-400 and 1e400 are well formed but out of
    // range, and get their own wording. An empty version is 0 without a log line.
    const Case cases[] = {
        {"12abc", 0.0f, "is not a number"},  {"2OOO", 0.0f, "is not a number"}, {"+95", 95.0f, nullptr},
        {" \t95", 95.0f, nullptr},           {"1e-400", 0.0f, "is a number too small to hold (not 0)"},
        {"1e400", 0.0f, "is a number too large to hold"}, {"1,5", 0.0f, "is not a number"},
        {"", 0.0f, nullptr},                 {"1.22", 1.22f, nullptr},
    };
    const QStringList fm{"fm_data", "am_data", "tv6_data", "tv6x_data", "information", "party"};
    const QStringList tv{"tv_eng_data", "dtv_facility", "facility", "application", "information", "party"};
    const QStringList am{"am_ant_sys", "am_augs", "am_eng_data", "information", "am_towers", "amcmnts",
                         "application", "party", "intl_tracking", "fac_party", "facility"};
    int n = 0;
    for (const Case& c : cases) {
        SCOPED_TRACE(std::string("[") + c.version + "]");
        // The number in the names keeps the files of one case apart from the others, in the folder
        // and also in the log, which is read whole.
        const QString f = path(QString("fm%1.fdb").arg(n)), t = path(QString("tv%1.tdb").arg(n)),
                      a = path(QString("am%1.adb").arg(n));
        ++n;
        makeTables(f, fm, QString::fromLatin1(c.version));
        makeTables(t, tv, QString::fromLatin1(c.version));
        makeTables(a, am, QString::fromLatin1(c.version));
        // Set again in each pass, because a valid version overwrites it: 2.5 after the check
        // proves that the AM version was not touched.
        DbState().gAMDBVersion = 2.5f;
        ASSERT_TRUE(ValidFMDFile(f));
        ASSERT_TRUE(ValidTVDFile(t));
        ASSERT_TRUE(ValidAMDFile(a));
        EXPECT_FLOAT_EQ(DbState().gFMDBVersion, c.fm);
        EXPECT_FLOAT_EQ(DbState().gTVDBVersion, c.fm);
        // The AM check differs from the other two: without a usable version FM and TV go to 0,
        // while AM keeps its earlier value.
        EXPECT_FLOAT_EQ(DbState().gAMDBVersion, c.fm != 0.0f ? c.fm : 2.5f);   // none: left as it was
        // No version is below every upgrade: its columns are added.
        EXPECT_EQ(columnsOf(f, "fm_data").contains("vert_erp"), c.fm < 1.6f);
        // The log grows from case to case. The searched line holds the file path, so a line from
        // an earlier case cannot match.
        const QString log = QString::fromUtf8(FileTools::ReadFile(QString::fromStdString(modErrorTrap::ErrorLogPath().string())));
        for (const QString& file : {f, t, a}) {
            const QString line = QStringLiteral("%1: its version \"%2\" %3; it is taken as no version.")
                                     .arg(file, QString::fromLatin1(c.version).trimmed(), QLatin1String(c.logged ? c.logged : ""));
            EXPECT_EQ(log.contains(line), c.logged != nullptr) << line.toStdString();
        }
    }
    // A bad version only goes to the log: the file still passes and no box is shown.
    EXPECT_TRUE(msg->asked().empty());
}

TEST_F(JobsTest, OtherChecksUseTheirOwnTablesAndTexts)
{
    makeTables(path("s.tmp"), {"structure", "information", "FCCMonSta"}, "1");
    EXPECT_TRUE(ValidStructFile(path("s.tmp")));
    makeTables(path("s2.tmp"), {"information", "other"}, "1");
    // Only the tables on the check's own list count: other adds nothing, so information alone
    // gives 1 of the 2 needed.
    EXPECT_FALSE(ValidStructFile(path("s2.tmp")));
    ASSERT_EQ(msg->asked().size(), 1u);
    EXPECT_EQ(msg->asked()[0].text, "Error 1112.\r\nBad Table Count!\r\nFound 1 Need 2 in database " + path("s2.tmp"));
    EXPECT_EQ(msg->asked()[0].title, "ASR Database Error.");

    const QStringList am{"am_ant_sys", "am_augs", "am_eng_data", "information", "am_towers", "amcmnts",
                         "application", "party", "intl_tracking", "fac_party", "facility"};
    DbState().gAMDBVersion = 2.5f;
    makeTables(path("a.adb"), am, "x1");
    EXPECT_TRUE(ValidAMDFile(path("a.adb")));
    EXPECT_FLOAT_EQ(DbState().gAMDBVersion, 2.5f);   // not a number: left as it was
    // mid(0, 10) drops facility, the last of the eleven names, hence Found 10 Need 11.
    makeTables(path("a2.adb"), am.mid(0, 10), "3");
    msg->Clear();
    EXPECT_FALSE(ValidAMDFile(path("a2.adb")));
    EXPECT_EQ(shown(), QStringList{"Error 2012.\r\nBad Table Count!\r\nFound 10 Need 11 in database " + path("a2.adb")});
    // The FM master database copied over the AM one is told as what it is.
    makeTables(path("fm.adb"), {"fm_data", "am_data", "tv6_data", "tv6x_data", "information", "party"}, "1.6");
    msg->Clear();
    // The FM tables share just information and party with the AM list, which makes the 2 of 11.
    // The hint is added to the normal text after a line break.
    EXPECT_FALSE(ValidAMDFile(path("fm.adb")));
    EXPECT_EQ(shown(), QStringList{"Error 2012.\r\nBad Table Count!\r\nFound 2 Need 11 in database " + path("fm.adb") +
                                   "\r\nThe file holds the tables of the FM master database, not of the AM database: "
                                   "put the AM database back in its place (from the program's own data or a copy) or "
                                   "choose another."});

    makeTables(path("t.fdb"), {"tv_eng_data", "dtv_facility", "facility", "application", "information"}, "abc");
    // party is missing here and the file still passes, so these five tables are enough for TV. The
    // version abc becomes 0 instead of keeping an old value.
    EXPECT_TRUE(ValidTVDFile(path("t.fdb")));
    EXPECT_FLOAT_EQ(DbState().gTVDBVersion, 0.0f);
    // Five tables, but not the one of its stations: refused at once, not at
    // the first search.
    makeTables(path("t2.fdb"), {"dtv_facility", "facility", "application", "information", "party"}, "3");
    msg->Clear();
    // The second argument is the name to show: the text has to speak of the file the user chose,
    // while the check reads the copy given first.
    EXPECT_FALSE(ValidTVDFile(path("t2.fdb"), "/data/tv_2024.tvd"));
    EXPECT_EQ(shown(), QStringList{QDir::toNativeSeparators("/data/tv_2024.tvd") +
                                   " cannot be used as the TV master database: it has no table tv_eng_data, which "
                                   "holds its stations."});
}

TEST_F(JobsTest, UnpackGivesCheckedWorkCopies)
{
    makeFMStations(path("src.db"));
    StationDbPacker::Pack(path("src.db"), path("db/2011_Jan_05.fmd"));
    // The packed file is made read-only to see that the copy does not inherit this: the check adds
    // columns, so its work copy has to be writable.
    QFile(path("db/2011_Jan_05.fmd")).setPermissions(QFileDevice::ReadOwner);
    // The local user database's work copy shares the folder and survives its clean-ups.
    const QString localWork = QDir(Globals().gFMWorkFolder).filePath("radlocal.tmp");
    QFile lw(localWork);
    ASSERT_TRUE(lw.open(QIODevice::WriteOnly));
    lw.close();
    std::vector<QString> statuses;
    const QString first = testFMD(path("db/2011_Jan_05.fmd"), [&](const QString& s) { statuses.push_back(s); });
    ASSERT_FALSE(first.isEmpty());
    EXPECT_TRUE(first.endsWith(".fdb"));
    EXPECT_TRUE(QFileInfo(first).isWritable());
    EXPECT_EQ(statuses.front(), "Initializing Database");
    EXPECT_EQ(statuses.back(), "Synchronizing Tables");
    EXPECT_EQ(QFileInfo(first).path(), Globals().gFMWorkFolder);
    DbState().gFMWorkDBPath = first;

    // A TV unpack in the same folder leaves the FM work copy alone.
    makeTables(path("tv.db"), {"tv_eng_data", "dtv_facility", "facility", "application", "information", "party"}, "2");
    StationDbPacker::Pack(path("tv.db"), path("db/x.tvd"));
    const QString tv = testTVD(path("db/x.tvd"));
    EXPECT_FALSE(tv.isEmpty());
    EXPECT_TRUE(QFileInfo::exists(first));
    EXPECT_TRUE(QFileInfo::exists(localWork));
    // Its pattern databases are expanded beside the work copy, not into the
    // folder of the packed file.
    EXPECT_EQ(DbState().gTVAzimuthDBPath, QFileInfo(tv).dir().filePath(QStringLiteral("x.azm")));
    // Both names take the base of the packed file: x.tvd gives x.azm and x.ele.
    EXPECT_EQ(DbState().gTVElevationDBPath, QFileInfo(tv).dir().filePath(QStringLiteral("x.ele")));

    // A zero-byte packed file and a corrupt one give no work copy.
    QFile empty(path("db/empty.fmd"));
    ASSERT_TRUE(empty.open(QIODevice::WriteOnly));
    empty.close();
    EXPECT_TRUE(testFMD(path("db/empty.fmd")).isEmpty());
    // nothing.amd was never created, so a missing packed file gives an empty path too.
    EXPECT_TRUE(testAMD(path("db/nothing.amd")).isEmpty());
}

TEST_F(JobsTest, SelectionRefusesABadDatabaseAndKeepsThePreviousOne)
{
    // The database in use.
    makeFMStations(path("good.db"));
    StationDbPacker::Pack(path("good.db"), path("db/2011_Jan_05.fmd"));
    // The dialog takes the name by reference and can write the choice back, so it needs a variable
    // and not a temporary.
    QString name = path("db/2011_Jan_05.fmd");
    // Passing true asks for the full sequence: unpack, check, then take into use. As a name is
    // given, no file dialog opens.
    const QString work = GetFMDDialog(true, name);
    ASSERT_FALSE(work.isEmpty());
    EXPECT_EQ(DbState().gFMWorkDBPath, work);
    // Two paths are kept: gFMDBPath is the packed file that was chosen, gFMWorkDBPath the unpacked
    // copy.
    EXPECT_EQ(Globals().gFMDBPath, path("db/2011_Jan_05.fmd"));
    // No .pat beside it: the database comes without patterns; nothing is
    // asked and no pattern database is taken.
    EXPECT_TRUE(shown().isEmpty()) << shown().join(" | ").toStdString();
    EXPECT_TRUE(dialogs->asked().empty());
    EXPECT_EQ(store->GetSetting(Globals().AppTitle, "Contour", "Con_PatternDatabase", QString()), QString());

    struct Case {
        QString file;
        QString firstMessage;
    };
    makeTables(path("bad.db"), {"fm_data", "am_data", "information", "party"}, "1.6");
    StationDbPacker::Pack(path("bad.db"), path("db/bad.fmd"));
    QFile zero(path("db/zero.fmd"));
    ASSERT_TRUE(zero.open(QIODevice::WriteOnly));
    zero.close();
    QFile corrupt(path("db/corrupt.fmd"));
    ASSERT_TRUE(corrupt.open(QIODevice::WriteOnly));
    // The length of 34 includes the closing zero byte: 2 leading bytes, 31 characters and the
    // terminator. The file is not empty, so it gets past the empty-file reason and fails at
    // unpacking.
    corrupt.write(QByteArray("\x78\xda garbage that is no zlib stream", 34));
    corrupt.close();
    // Packed, but not an SQLite file inside; and packed with the five other
    // tables but not fm_data, the one that holds the stations.
    QFile text(path("text.db"));
    ASSERT_TRUE(text.open(QIODevice::WriteOnly));
    text.write("call,channel\nKNTK,221\n");
    text.close();
    StationDbPacker::Pack(path("text.db"), path("db/text.fmd"));
    // Only the station table is missing here. The expected answer is the text that names fm_data,
    // not the bad table count.
    makeTables(path("nomain.db"), {"am_data", "tv6_data", "tv6x_data", "information", "party"}, "1.6");
    StationDbPacker::Pack(path("nomain.db"), path("db/nomain.fmd"));
    // All six tables, but no station in fm_data.
    makeTables(path("nostations.db"), {"fm_data", "am_data", "tv6_data", "tv6x_data", "information", "party"}, "1.6",
               false);
    StationDbPacker::Pack(path("nostations.db"), path("db/nostations.fmd"));
    auto named = [](const QString& file, const char* why) {
        return QDir::toNativeSeparators(file) + " cannot be used as the FM master database: " + why + ".";
    };
    const Case cases[] = {
        {path("db/bad.fmd"), "Error 1012.\r\nBad Table Count!\r\nFound 4 Need 6 in database " + path("db/bad.fmd")},
        {path("db/zero.fmd"), named(path("db/zero.fmd"), "the file is empty")},
        {path("db/corrupt.fmd"), QDir::toNativeSeparators(path("db/corrupt.fmd")) +
                                     " cannot be used as the FM master database: it is not a packed station database "
                                     "(Packed file is damaged"},
        {path("db/text.fmd"), named(path("db/text.fmd"), "it is not an SQLite database, or holds no tables")},
        {path("db/nomain.fmd"), named(path("db/nomain.fmd"), "it has no table fm_data, which holds its stations")},
        {path("db/nostations.fmd"), named(path("db/nostations.fmd"), "its table fm_data, which holds its stations, is empty")},
    };
    for (const Case& c : cases) {
        msg->Clear();
        QString n = c.file;
        EXPECT_TRUE(GetFMDDialog(true, n).isEmpty());
        const QStringList texts = shown();
        // One box, naming the chosen file (not its work copy) and the reason.
        ASSERT_EQ(texts.size(), 1) << c.file.toStdString() << ": " << texts.join(" / ").toStdString();
        // A closing full stop marks a complete expected text. The entries for bad.fmd and
        // corrupt.fmd have none, so only their start is compared; for corrupt.fmd the unpacker's
        // own detail follows.
        if (c.firstMessage.endsWith('.'))
            EXPECT_EQ(texts[0], c.firstMessage);
        else
            EXPECT_TRUE(texts[0].startsWith(c.firstMessage)) << texts[0].toStdString();
        EXPECT_EQ(modErrorTrap::ErrorRate(), 0);
        // The work copies end in .fdb, so this catches a message that names the internal file.
        EXPECT_FALSE(texts[0].contains(".fdb")) << "names the work copy";
        EXPECT_EQ(Globals().gFMDBPath, path("db/2011_Jan_05.fmd"));
        // The new database replaces the old one only after it has passed: a refusal leaves both
        // paths, and the old work file on disk, as they were.
        EXPECT_EQ(DbState().gFMWorkDBPath, work);
        EXPECT_TRUE(QFileInfo::exists(work));
    }

    // A TV and an AM database without stations are refused the same way, and
    // the database in use before stays in use.
    {
        makeTables(path("tvgood.db"), {"tv_eng_data", "dtv_facility", "facility", "application", "information", "party"},
                   "2");
        StationDbPacker::Pack(path("tvgood.db"), path("db/tvgood.tvd"));
        QString tvName = path("db/tvgood.tvd");
        const QString tvWork = GetTVDDialog(true, tvName);
        ASSERT_FALSE(tvWork.isEmpty());
        const QStringList amTables{"am_ant_sys", "am_augs", "am_eng_data", "information", "am_towers", "amcmnts",
                                   "application", "party", "intl_tracking", "fac_party", "facility"};
        makeTables(path("amgood.db"), amTables, "1");
        StationDbPacker::Pack(path("amgood.db"), path("db/amgood.amd"));
        QString amName = path("db/amgood.amd");
        const QString amWork = GetAMDDialog(true, amName);
        ASSERT_FALSE(amWork.isEmpty());

        // The last argument, false, leaves tv_eng_data without a row: the table count passes and
        // only the station test can refuse the file.
        makeTables(path("tvempty.db"), {"tv_eng_data", "dtv_facility", "facility", "application", "information", "party"},
                   "2", false);
        StationDbPacker::Pack(path("tvempty.db"), path("db/tvempty.tvd"));
        makeTables(path("amempty.db"), amTables, "1", false);
        StationDbPacker::Pack(path("amempty.db"), path("db/amempty.amd"));
        msg->Clear();
        QString tvEmpty = path("db/tvempty.tvd");
        EXPECT_TRUE(GetTVDDialog(true, tvEmpty).isEmpty());
        QString amEmpty = path("db/amempty.amd");
        EXPECT_TRUE(GetAMDDialog(true, amEmpty).isEmpty());
        EXPECT_EQ(shown(), (QStringList{QDir::toNativeSeparators(path("db/tvempty.tvd")) +
                                            " cannot be used as the TV master database: its table tv_eng_data, which "
                                            "holds its stations, is empty.",
                                        QDir::toNativeSeparators(path("db/amempty.amd")) +
                                            " cannot be used as the AM database: its table am_ant_sys, which holds "
                                            "its stations, is empty."}));
        EXPECT_EQ(DbState().gTVWorkDBPath, tvWork);
        EXPECT_EQ(DbState().gTVDBPath, path("db/tvgood.tvd"));
        EXPECT_EQ(DbState().gAMWorkDBPath, amWork);
        EXPECT_EQ(DbState().gAMDBPath, path("db/amgood.amd"));
    }

    // Choose only: nothing unpacked, nothing changed.
    QString only = path("db/bad.fmd");
    // With false the path comes back without unpacking or a check: even bad.fmd, refused above, is
    // returned.
    EXPECT_EQ(GetFMDDialog(false, only), path("db/bad.fmd"));
    EXPECT_EQ(DbState().gFMWorkDBPath, work);
    // Refused while busy.
    Globals().gBusy = true;
    QString again = path("db/2011_Jan_05.fmd");
    // The file is the good one that was accepted before, so the empty result comes from gBusy
    // alone.
    EXPECT_TRUE(GetFMDDialog(true, again).isEmpty());
}

TEST_F(JobsTest, PatternFilesBesideTheDatabaseAreRecorded)
{
    makeFMStations(path("good.db"));
    // The upper-case ending must not keep the .pat and .fam files from being found, and gDataFile
    // keeps it as given.
    StationDbPacker::Pack(path("good.db"), path("db/2011_Jan_05.FMD"));
    // One record each: a pattern (454 bytes) and its description (67).
    for (const auto& [n, bytes] : {std::pair{"db/2011_Jan_05.pat", 454}, std::pair{"db/2011_Jan_05.fam", 67}}) {
        QFile f(path(n));
        ASSERT_TRUE(f.open(QIODevice::WriteOnly));
        f.write(QByteArray(bytes, '\0'));
    }
    QString name = path("db/2011_Jan_05.FMD");
    EXPECT_FALSE(GetFMDDialog(true, name).isEmpty());
    EXPECT_TRUE(msg->asked().empty());
    // Finding the files is enough to store their paths under Contour; no question is put to the
    // user.
    EXPECT_EQ(store->GetSetting(Globals().AppTitle, "Contour", "Con_PatternDatabase", QString()),
              path("db/2011_Jan_05.pat"));
    EXPECT_EQ(store->GetSetting(Globals().AppTitle, "Contour", "Con_AntDescript", QString()), path("db/2011_Jan_05.fam"));
    EXPECT_EQ(Globals().gDataFile, "2011_Jan_05.FMD");
}

TEST_F(JobsTest, LocalDatabaseLivesAcrossRuns)
{
    auto& g = Globals();
    // gLocalDBPath is the packed file that lasts between runs. Opening unpacks it to
    // gLocalWorkDBPath, and closeLocaldb packs that copy back, so changes are made in the work
    // copy.
    g.gLocalDBPath = path("user/LocalFMData.fmd");
    QDir().mkpath(path("user"));

    // First run: a new empty database is made and opened.
    OpenLocalDatabaseAtStartup();
    ASSERT_FALSE(g.gLocalWorkDBPath.isEmpty());
    EXPECT_TRUE(QFileInfo::exists(g.gLocalDBPath));
    EXPECT_FALSE(QFileInfo::exists(path("user/LocalFMData.bak")));
    {
        // The block ends the connection before closeLocaldb packs the file and removes the work
        // copy.
        db::Database d(g.gLocalWorkDBPath, db::OpenMode::ReadWrite);
        d.Exec("INSERT INTO markers (name, lat, lon) VALUES ('mine', 1, 2)");
    }
    closeLocaldb();
    EXPECT_FALSE(QFileInfo::exists(g.gLocalWorkDBPath));
    // Closing keeps the previous packed file as .bak, here the empty one of the first open, and
    // writes the new one with the marker.
    EXPECT_TRUE(QFileInfo::exists(path("user/LocalFMData.bak")));

    // Second run: the marker is still there.
    OpenLocalDatabaseAtStartup();
    ASSERT_FALSE(g.gLocalWorkDBPath.isEmpty());
    {
        db::Database d(g.gLocalWorkDBPath, db::OpenMode::ReadOnly);
        EXPECT_EQ(d.QueryValue("SELECT name FROM markers")->toString(), "mine");
    }
    closeLocaldb();
}

TEST_F(JobsTest, DamagedLocalDatabaseIsNeitherEmptiedNorPackedOverTheBackup)
{
    auto& g = Globals();
    g.gLocalDBPath = path("user/LocalFMData.fmd");
    QDir().mkpath(path("user"));
    OpenLocalDatabaseAtStartup();
    {
        db::Database d(g.gLocalWorkDBPath, db::OpenMode::ReadWrite);
        d.Exec("INSERT INTO markers (name, lat, lon) VALUES ('kept', 1, 2)");
    }
    closeLocaldb();
    // One close leaves the empty first file as the backup. A second open and close is needed to
    // get the marker into it.
    OpenLocalDatabaseAtStartup();
    closeLocaldb();   // the .bak now holds the marker too
    const QByteArray goodBackup = [&] {
        QFile f(path("user/LocalFMData.bak"));
        f.open(QIODevice::ReadOnly);
        return f.readAll();
    }();

    QFile bad(g.gLocalDBPath);
    ASSERT_TRUE(bad.open(QIODevice::WriteOnly | QIODevice::Truncate));
    bad.write("not a packed database");
    bad.close();

    // The damaged file cannot be unpacked, so the backup is opened instead and the bad file is
    // kept under .damaged.
    OpenLocalDatabaseAtStartup();
    ASSERT_FALSE(g.gLocalWorkDBPath.isEmpty());   // opened from the backup
    {
        db::Database d(g.gLocalWorkDBPath, db::OpenMode::ReadOnly);
        EXPECT_EQ(d.QueryValue("SELECT name FROM markers")->toString(), "kept");
    }
    EXPECT_TRUE(QFileInfo::exists(path("user/LocalFMData.damaged")));
    closeLocaldb();
    QFile after(path("user/LocalFMData.bak"));
    ASSERT_TRUE(after.open(QIODevice::ReadOnly));
    // Had this close made its usual backup from the damaged file, the last good copy would be
    // gone; equal bytes prove that the backup was left alone.
    EXPECT_EQ(after.readAll(), goodBackup);

    // With no usable backup either, nothing is opened and nothing is replaced.
    QFile::remove(path("user/LocalFMData.bak"));
    ASSERT_TRUE(bad.open(QIODevice::WriteOnly | QIODevice::Truncate));
    bad.write("still not a database");
    bad.close();
    OpenLocalDatabaseAtStartup();
    // An empty work path means that no local database is open. Making a new empty one, as on the
    // first run, would replace the user's file, so that must not happen here.
    EXPECT_TRUE(g.gLocalWorkDBPath.isEmpty());
    // Closing with nothing open has to write nothing; the packed file is then compared with the
    // bytes written above.
    closeLocaldb();
    QFile same(g.gLocalDBPath);
    ASSERT_TRUE(same.open(QIODevice::ReadOnly));
    EXPECT_EQ(same.readAll(), QByteArray("still not a database"));
}

TEST_F(JobsTest, TVAndAMDialogsRememberTheirChoiceForTheRun)
{
    makeTables(path("tv.db"), {"tv_eng_data", "dtv_facility", "facility", "application", "information", "party"}, "1.6");
    QDir().mkpath(path("other"));
    StationDbPacker::Pack(path("tv.db"), path("other/2012_Mar_01.tvd"));
    // The answer waits in the queue until the call below asks for it; the empty name makes that
    // call ask.
    dialogs->Queue(path("other/2012_Mar_01.tvd"));
    QString none;
    const QString work = GetTVDDialog(true, none);
    ASSERT_FALSE(work.isEmpty());
    EXPECT_EQ(none, path("other/2012_Mar_01.tvd"));
    EXPECT_EQ(DbState().gTVWorkDBPath, work);
    EXPECT_EQ(DbState().gTVDBPath, path("other/2012_Mar_01.tvd"));
    EXPECT_EQ(DbState().tvDataFile, "2012_Mar_01.tvd");
    EXPECT_EQ(Globals().DatabaseFolder, path("other"));   // the default follows the choice
    ASSERT_EQ(dialogs->asked().size(), 1u);
    EXPECT_EQ(dialogs->asked()[0].title, "Select TV Master DataBase");
    EXPECT_FLOAT_EQ(DbState().gTVDBVersion, 1.6f);

    // A cancelled AM choice changes nothing.
    dialogs->QueueCancel();
    QString am;
    EXPECT_TRUE(GetAMDDialog(true, am).isEmpty());
    EXPECT_TRUE(DbState().gAMDBPath.isEmpty());
    EXPECT_TRUE(msg->asked().empty());
    // An unknown task name gives false.
    EXPECT_FALSE(RunUnpackTask("NoSuchTask"));
}
