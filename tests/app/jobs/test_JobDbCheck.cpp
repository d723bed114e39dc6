// Job database checks, repair, the information field update and the schema
// upgrades of older files.
#include "JobsFixture.h"

#include "app/jobs/JobDbCheck.h"
#include "app/jobs/JobHooks.h"
#include "app/jobs/SchemaUpgrade.h"
#include "platform/tools/FileTools.h"

#include <QDate>
#include <QFileInfo>

namespace {

// An FM job database as an older release wrote it: fm_data without fac_type,
// facility_id and asd_service, markers without the dot and ring columns, no
// tv6x_data.
void makeOldFMJob(const QString& file, int tchan, double tlat = 40.0, double tlon = 100.0)
{
    db::Database d(file, db::OpenMode::ReadWriteCreate);
    d.Exec("CREATE TABLE am_data (application_id int NOT NULL, lat int, lon int);"
           "CREATE TABLE tv6_data (application_id int NOT NULL, lat int, lon int);"
           "CREATE TABLE party (party_id int NOT NULL);"
           "CREATE TABLE fm_data (application_id int NOT NULL, app_service char(2), lat int, lon int);"
           "CREATE TABLE markers (name varchar(128), jdate char(5), lat int, lon int);"
           "CREATE TABLE information (CDate timestamp, Comments varchar(255), Source varchar(255), TChan int, "
           "TLat float, TLon float, TClass char(2), TIClass char(2), OffSetN float, OffSetW float, ScanRange int);"
           "INSERT INTO fm_data VALUES (1, 'FM', 0, 0);"
           "INSERT INTO fm_data VALUES (2, 'FL', 0, 0);");
    d.Execute("INSERT INTO information VALUES ('2004-05-06', 'c', 'O07B|x|1.2', ?1, ?2, ?3, 'A', '', 0, 0, 350)",
              tchan, tlat, tlon);
}

QStringList cols(const QString& file, const QString& table)
{
    db::Database d(file, db::OpenMode::ReadOnly);
    return d.Columns(table);
}

}  // namespace

TEST_F(JobsTest, OldJobGainsTheMissingColumnsOnce)
{
    const QString file = path("old.tdb");
    makeOldFMJob(file, 250);
    int saves = 0;
    SetSaveJobSilently([&] { ++saves; return true; });

    ASSERT_TRUE(ValidJobFile(file));
    EXPECT_FALSE(DbState().gJobHasTV6x);            // counted before the upgrade
    EXPECT_FALSE(DbState().gJobHasAntennaData);
    EXPECT_EQ(cols(file, "fm_data"), (QStringList{"application_id", "app_service", "lat", "lon", "fac_type",
                                                  "facility_id", "asd_service"}));
    EXPECT_EQ(cols(file, "markers"),
              (QStringList{"name", "jdate", "lat", "lon", "ShowDot", "ShowRing", "RingRadius"}));
    {
        db::Database d(file, db::OpenMode::ReadWrite);
        EXPECT_TRUE(d.TableExists("tv6x_data"));
        EXPECT_EQ(d.QueryValue("SELECT asd_service FROM fm_data WHERE application_id = 2")->toString(), "FL");
        d.Exec("UPDATE fm_data SET asd_service = 'ED' WHERE application_id = 1");
    }
    // A second run changes nothing, and an edited asd_service survives.
    ASSERT_TRUE(ValidJobFile(file));
    EXPECT_TRUE(DbState().gJobHasTV6x);
    EXPECT_EQ(cols(file, "fm_data").size(), 7);
    EXPECT_EQ(cols(file, "markers").size(), 7);
    db::Database d(file, db::OpenMode::ReadOnly);
    EXPECT_EQ(d.QueryValue("SELECT asd_service FROM fm_data WHERE application_id = 1")->toString(), "ED");
    EXPECT_EQ(saves, 0);
    EXPECT_TRUE(msg->asked().empty());
}

TEST_F(JobsTest, OutOfRangeChannelIsRepairedOnRequest)
{
    struct Case {
        QVariant tchan;
        int answer;
        bool pass;
        int stored;
        QString shown;   // the channel as the question shows it
    };
    // FM channels 200..300; the repair value is 221. An empty channel field
    // is no channel either, and offered the same repair.
    const Case cases[] = {{200, 0, true, 200, ""},       {300, 0, true, 300, ""},
                          {199, vbYes, true, 221, "199"}, {301, vbNo, false, 301, "301"},
                          {QStringLiteral(""), vbYes, true, 221, "''"}, {QVariant(), vbYes, true, 221, "''"},
                          {QStringLiteral(" "), vbNo, false, 0, "''"}};
    int n = 0;
    for (const Case& c : cases) {
        SCOPED_TRACE(n);
        const QString file = path(QString("j%1.tdb").arg(n++));
        makeOldFMJob(file, 250);
        {
            db::Database d(file, db::OpenMode::ReadWrite);
            d.Execute("UPDATE information SET TChan = ?1", c.tchan);
        }
        int saves = 0;
        SetSaveJobSilently([&] { ++saves; return true; });
        msg->Clear();
        if (c.answer)
            msg->QueueAnswer(c.answer);
        EXPECT_EQ(ValidJobFile(file), c.pass);
        db::Database d(file, db::OpenMode::ReadOnly);
        EXPECT_EQ(d.QueryValue("SELECT TChan FROM information")->toInt(), c.stored);
        if (c.answer) {
            ASSERT_EQ(msg->asked().size(), 1u);
            EXPECT_EQ(msg->asked()[0].text, "Invalid or Damaged Jobfile!\r\n" + file + "\r\ninformation.TChan: " +
                                                 c.shown +
                                                 " is not an FM channel (200 to 300).\r\nAttempt to Repair?\r\n"
                                                 "Yes sets information.TChan to 221 (the program's repair value); "
                                                 "the job file is written when you save the job.");
            EXPECT_EQ(msg->asked()[0].buttons, vbYesNo);
        }
        // The repair waits for the user's save; the open is told what was set.
        EXPECT_EQ(saves, 0);
        EXPECT_EQ(JobFiles().repairedAtOpen,
                  c.answer == vbYes ? QString("information.TChan %1 -> 221").arg(c.shown) : QString());
        JobFiles().repairedAtOpen.clear();
    }
}

TEST_F(JobsTest, JobCheckRefusesBadSitesAndDamagedFiles)
{
    struct Case {
        double lat, lon;
        bool pass;
    };
    const Case cases[] = {{90, 180, true}, {-90, -180, true}, {90.5, 0, false}, {0, 180.5, false}, {0, -180.5, false}};
    int n = 0;
    for (const Case& c : cases) {
        const QString file = path(QString("s%1.tdb").arg(n++));
        makeOldFMJob(file, 250, c.lat, c.lon);
        msg->Clear();
        EXPECT_EQ(ValidJobFile(file), c.pass) << c.lat << " " << c.lon;
        if (!c.pass) {
            ASSERT_EQ(shown().size(), 1);
            EXPECT_TRUE(shown()[0].startsWith("Invalid or Damaged Jobfile!\r\n" + file + "\r\ninformation.TL"))
                << shown()[0].toStdString();
        }
    }
    msg->Clear();
    EXPECT_FALSE(ValidJobFile(path("none.tdb")));
    EXPECT_EQ(shown(), QStringList{"Invalid or Damaged Jobfile!"});

    // A Null comment or source, or a creation date that is none, costs the
    // note, not the job, of an FM and a TV job: each takes what a new job
    // has, named in one box and logged, and the open counts the job changed.
    // An empty comment or source is a text and opens as it is.
    const QString today = QDate::currentDate().toString(Qt::ISODate);
    for (const bool tv : {false, true}) {
        const QString file = path(tv ? "notes.tvdb" : "notes.tdb");
        if (tv) {
            ASSERT_TRUE(CreateEmptyTVJobDB(file, true));
            db::Database d(file, db::OpenMode::ReadWrite);
            d.Exec("INSERT INTO information (CDate, Comments, Source, TChan, TLat, TLon, OffSetN, OffSetW, ScanRange) "
                   "VALUES ('', NULL, '', 48, 44.35, 71.74, 0, 0, 350)");
        } else {
            makeOldFMJob(file, 250);
            db::Database d(file, db::OpenMode::ReadWrite);
            d.Exec("UPDATE information SET CDate = 'yesterday', Comments = NULL, Source = NULL");
        }
        SCOPED_TRACE(file.toStdString());
        msg->Clear();
        JobFiles().repairedAtOpen.clear();
        const QString comments = QStringLiteral("information.Comments: NULL is no text; the job opens with a new "
                                                "job's comments, 'No Comments'.");
        const QStringList lines =
            tv ? QStringList{"information.CDate: the field is empty; the job's creation date is taken as today, " +
                                 today + ".",
                             comments}
               : QStringList{"information.CDate: 'yesterday' is not a date; the job's creation date is taken as "
                             "today, " + today + ".",
                             comments,
                             "information.Source: NULL is no text; the job opens naming no database it was built "
                             "from."};
        EXPECT_TRUE(tv ? ValidTVJobFile(file) : ValidJobFile(file));
        ASSERT_EQ(shown().size(), 1) << shown().join(" | ").toStdString();
        EXPECT_EQ(shown()[0], file + "\r\n" + lines.join("\r\n") +
                                  "\r\nThe rest of the job opens as it was saved; the job file keeps the new value "
                                  "once you save the job.");
        EXPECT_EQ(JobFiles().repairedAtOpen, lines.join("; "));
        const QString log = QString::fromUtf8(
            FileTools::ReadFile(QString::fromStdString(modErrorTrap::ErrorLogPath().string())));
        for (const QString& line : lines)
            EXPECT_TRUE(log.contains(file + ": set aside " + line)) << line.toStdString();
        db::Database d(file, db::OpenMode::ReadOnly);
        auto st = d.Prepare("SELECT CDate, Comments, Source FROM information");
        ASSERT_TRUE(st.Step());
        EXPECT_EQ(st.GetValue(0).toString(), today);
        EXPECT_EQ(st.GetValue(1).toString(), "No Comments");
        EXPECT_FALSE(st.GetValue(2).isNull());
        EXPECT_EQ(st.GetValue(2).toString(), "");
    }
    JobFiles().repairedAtOpen.clear();
}

// A job whose information row has a field it cannot have is refused with one
// message naming the job file, the field and why, by the FM, TV and AM
// checks alike; nothing is repaired or saved without the user's Yes.
TEST_F(JobsTest, ABadInformationFieldIsRefusedByName)
{
    enum class Kind { FM, TV, AM };
    struct Case {
        Kind kind;
        const char* column;
        QVariant value;
        const char* says;   // what follows "information."
    };
    const Case cases[] = {
        {Kind::FM, "TLon", QStringLiteral("NaN"), "TLon: 'NaN' is not a number."},
        {Kind::FM, "TChan", QStringLiteral("ch 7"), "TChan: 'ch 7' is not a number."},
        {Kind::FM, "TLat", 95.5, "TLat: 95.5 is outside -90 to 90."},
        {Kind::TV, "TLon", QStringLiteral("NaN"), "TLon: 'NaN' is not a number."},
        {Kind::TV, "TLat", 95.5, "TLat: 95.5 is outside -90 to 90."},
        {Kind::TV, "TLon", -181.25, "TLon: -181.25 is outside -180 to 180."},
        {Kind::AM, "TFreq", 0, "TFreq: 0 kHz is not an AM frequency (530 to 1700 kHz, in steps of 10)."},
        {Kind::AM, "TFreq", 1800, "TFreq: 1800 kHz is not an AM frequency (530 to 1700 kHz, in steps of 10)."},
        {Kind::AM, "TFreq", 1245, "TFreq: 1245 kHz is not an AM frequency (530 to 1700 kHz, in steps of 10)."},
        {Kind::AM, "TFreq", QStringLiteral("NaN"), "TFreq: 'NaN' is not a number."},
        {Kind::AM, "TLat", 95.5, "TLat: 95.5 is outside -90 to 90."},
    };
    int n = 0;
    for (const Case& c : cases) {
        const QString file = path(QString("bad%1.tdb").arg(n++));
        if (c.kind == Kind::FM) {
            makeOldFMJob(file, 250);
        } else if (c.kind == Kind::TV) {
            ASSERT_TRUE(CreateEmptyTVJobDB(file, true));
            db::Database d(file, db::OpenMode::ReadWrite);
            d.Exec("INSERT INTO information (CDate, Comments, Source, TChan, TLat, TLon, OffSetN, OffSetW, ScanRange) "
                   "VALUES ('2020-01-02', 'c', 's|p|1', 48, 44.35, 71.74, 0, 0, 350)");
        } else {
            db::Database d(file, db::OpenMode::ReadWriteCreate);
            d.Exec("CREATE TABLE information (cdate timestamp, comments varchar(255), Source varchar(255), TFreq float, "
                   "TLat float, TLon float, OffSetN float, OffSetW float, ScanRange int);"
                   "INSERT INTO information VALUES ('2020-01-02', 'c', 's', 1240, 40.8, -96.7, 0, 0, 350)");
        }
        {
            db::Database d(file, db::OpenMode::ReadWrite);
            d.Execute(QStringLiteral("UPDATE information SET %1 = ?1").arg(QLatin1String(c.column)), c.value);
        }
        msg->Clear();
        int saves = 0;
        SetSaveJobSilently([&] { ++saves; return true; });
        const QString expected = "Invalid or Damaged Jobfile!\r\n" + file + "\r\ninformation." + QLatin1String(c.says);
        // A refused site says what to do on the lines after it.
        const auto head = [](const QString& text) { return text.section(QStringLiteral("\r\n"), 0, 2); };
        if (c.kind == Kind::AM) {
            EXPECT_EQ(head(AMJobInformationProblem(file)), expected);
            continue;
        }
        EXPECT_FALSE(c.kind == Kind::FM ? ValidJobFile(file) : ValidTVJobFile(file)) << c.says;
        ASSERT_EQ(shown().size(), 1) << c.says;
        EXPECT_EQ(head(shown()[0]), expected);
        EXPECT_EQ(saves, 0);
    }

    // The job being opened is named by its job file, not its work copy.
    const QString work = path("work.tdb");
    makeOldFMJob(work, 250, 95.5);
    Globals().gJobDBPath = work;
    Globals().gJobFilePath = QStringLiteral("/home/user/Jobs/Littleton.fmj");
    msg->Clear();
    EXPECT_FALSE(ValidJobFile(work));
    ASSERT_EQ(shown().size(), 1);
    EXPECT_TRUE(shown()[0].startsWith("Invalid or Damaged Jobfile!\r\n/home/user/Jobs/Littleton.fmj\r\n"));
    Globals().gJobDBPath.clear();
    Globals().gJobFilePath.clear();

    // An AM job that reads gives no problem; the band's two ends are AM frequencies.
    for (double f : {530.0, 1240.0, 1700.0}) {
        const QString file = path(QString("am%1.tdb").arg(f));
        db::Database d(file, db::OpenMode::ReadWriteCreate);
        d.Exec("CREATE TABLE information (cdate timestamp, comments varchar(255), Source varchar(255), TFreq float, "
               "TLat float, TLon float, OffSetN float, OffSetW float, ScanRange int)");
        d.Execute("INSERT INTO information VALUES ('2020-01-02', 'c', 's', ?1, 40.8, -96.7, 0, 0, 350)", f);
        EXPECT_EQ(AMJobInformationProblem(file), QString()) << f;
    }
}

// A station power no study can use (a negative ERP, a text that is not a
// number, an infinite one) costs that station, not the job: the job check
// takes the job saying nothing (the lists and contours set the station aside),
// and the station database's check names it by table, column and station, in
// FM, TV and AM alike. A bad value of the job's own record still refuses it.
TEST_F(JobsTest, AStationPowerNoStudyCanUseLeavesTheJobToItsReaders)
{
    enum class Kind { FM, TV, AM };
    const auto make = [&](Kind kind, const QString& file) {
        if (kind == Kind::FM) {
            ASSERT_TRUE(CreateEmptyJobDB(file, true));
            db::Database d(file, db::OpenMode::ReadWrite);
            d.Exec("INSERT INTO information (CDate, Comments, Source, TChan, TLat, TLon, TClass, OffSetN, OffSetW, "
                   "ScanRange) VALUES ('2020-01-02', 'c', 's|p|1', 250, 44.35, -71.74, 'A', 0, 0, 350);"
                   "INSERT INTO fm_data (application_id, max_horiz_erp, horiz_erp, vert_erp) VALUES (7, 6, 6, 6);"
                   "INSERT INTO fm_data (application_id, max_horiz_erp, horiz_erp, vert_erp) VALUES (9, 3, 3, NULL);"
                   "INSERT INTO tv6x_data (application_id, effective_erp) VALUES (11, 100)");
        } else if (kind == Kind::TV) {
            ASSERT_TRUE(CreateEmptyTVJobDB(file, true));
            db::Database d(file, db::OpenMode::ReadWrite);
            d.Exec("INSERT INTO information (CDate, Comments, Source, TChan, TLat, TLon, OffSetN, OffSetW, ScanRange) "
                   "VALUES ('2020-01-02', 'c', 's|p|1', 48, 44.35, 71.74, 0, 0, 350);"
                   "INSERT INTO tv_eng_data (application_id, effective_erp) VALUES (21, 1000);"
                   "INSERT INTO tv_eng_data (application_id, effective_erp) VALUES (23, 0.25);"
                   "INSERT INTO dtv_allotment (state, city, digital_channel, erp) VALUES ('NH', 'Keene', 49, 50)");
        } else {
            db::Database d(file, db::OpenMode::ReadWriteCreate);
            d.Exec("CREATE TABLE information (cdate timestamp, comments varchar(255), Source varchar(255), TFreq float, "
                   "TLat float, TLon float, OffSetN float, OffSetW float, ScanRange int);"
                   "INSERT INTO information VALUES ('2020-01-02', 'c', 's', 1240, 40.8, -96.7, 0, 0, 350);"
                   "CREATE TABLE am_ant_sys (ant_sys_id int NOT NULL, application_id int NOT NULL, power float);"
                   "INSERT INTO am_ant_sys VALUES (1, 31, 1);"
                   "INSERT INTO am_ant_sys VALUES (2, 33, 0.5)");
        }
    };
    struct Case {
        Kind kind;
        const char* update;   // one edit of the sound job
        QVariant value;
        const char* says;     // what follows the file's line
    };
    const Case cases[] = {
        {Kind::FM, "UPDATE fm_data SET horiz_erp = ?1 WHERE application_id = 9", -3.5,
         "fm_data.horiz_erp: -3.5 kW is negative (station application_id 9)."},
        {Kind::FM, "UPDATE fm_data SET vert_erp = ?1 WHERE application_id = 7", QStringLiteral("NaN"),
         "fm_data.vert_erp: 'NaN' is not a number (station application_id 7)."},
        {Kind::FM, "UPDATE fm_data SET max_horiz_erp = ?1 WHERE application_id = 9", QStringLiteral("1e999"),
         "fm_data.max_horiz_erp: 'inf' is not a number (station application_id 9)."},
        {Kind::FM, "UPDATE tv6x_data SET effective_erp = ?1", -100,
         "tv6x_data.effective_erp: -100 kW is negative (station application_id 11)."},
        {Kind::TV, "UPDATE tv_eng_data SET effective_erp = ?1 WHERE application_id = 23", -0.25,
         "tv_eng_data.effective_erp: -0.25 kW is negative (station application_id 23)."},
        {Kind::TV, "UPDATE tv_eng_data SET effective_erp = ?1 WHERE application_id = 21", QStringLiteral("NaN"),
         "tv_eng_data.effective_erp: 'NaN' is not a number (station application_id 21)."},
        {Kind::TV, "UPDATE dtv_allotment SET erp = ?1", QStringLiteral("fifty"),
         "dtv_allotment.erp: 'fifty' is not a number (station rowid 1)."},
        {Kind::AM, "UPDATE am_ant_sys SET power = ?1 WHERE ant_sys_id = 2", -0.5,
         "am_ant_sys.power: -0.5 kW is negative (station application_id 33)."},
        {Kind::AM, "UPDATE am_ant_sys SET power = ?1 WHERE ant_sys_id = 1", QStringLiteral("NaN"),
         "am_ant_sys.power: 'NaN' is not a number (station application_id 31)."},
    };
    const auto refusal = [&](Kind kind, const QString& file) {
        msg->Clear();
        if (kind == Kind::AM)
            return AMJobInformationProblem(file);
        const bool taken = kind == Kind::FM ? ValidJobFile(file) : ValidTVJobFile(file);
        const QString said = shown().join(QStringLiteral(" | "));
        EXPECT_EQ(taken, said.isEmpty()) << said.toStdString();
        return said;
    };
    int n = 0;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.says);
        const QString file = path(QString("power%1.tdb").arg(n++));
        make(c.kind, file);
        {
            db::Database d(file, db::OpenMode::ReadWrite);
            ASSERT_EQ(d.Execute(QString::fromLatin1(c.update), c.value), 1);
        }
        const bool ofTheRecord = QString::fromLatin1(c.says).startsWith(QLatin1String("information."));
        if (ofTheRecord) {
            EXPECT_EQ(refusal(c.kind, file),
                      "Invalid or Damaged Jobfile!\r\n" + file + "\r\n" + QLatin1String(c.says));
            continue;
        }
        EXPECT_EQ(refusal(c.kind, file), QString());
        db::Database d(file, db::OpenMode::ReadOnly);
        const int mode = c.kind == Kind::FM ? ModeFM : c.kind == Kind::TV ? ModeTV : ModeAM;
        const QString says = QString::fromLatin1(c.says);
        EXPECT_EQ(StationPowerProblems(d, mode, 5), QStringList{says.left(says.size() - 1)});
    }

    // The sound jobs, and no power, a blank one and 0 kW, are read.
    for (const char* edit : {"", "UPDATE fm_data SET horiz_erp = NULL", "UPDATE fm_data SET vert_erp = ''",
                             "UPDATE fm_data SET horiz_erp = 0"}) {
        const QString file = path(QString("powerfm%1.tdb").arg(n++));
        make(Kind::FM, file);
        if (*edit) {
            db::Database d(file, db::OpenMode::ReadWrite);
            d.Exec(edit);
        }
        msg->Clear();
        EXPECT_TRUE(ValidJobFile(file)) << edit << shown().join(" | ").toStdString();
    }
    const QString tv = path("powertv.tdb");
    make(Kind::TV, tv);
    msg->Clear();
    EXPECT_TRUE(ValidTVJobFile(tv)) << shown().join(" | ").toStdString();
    const QString am = path("poweram.tdb");
    make(Kind::AM, am);
    EXPECT_EQ(AMJobInformationProblem(am), QString());
}

TEST_F(JobsTest, TVJobCheckCountsItsTables)
{
    ASSERT_TRUE(CreateEmptyTVJobDB(path("tv.tdb"), true));
    {
        db::Database d(path("tv.tdb"), db::OpenMode::ReadWrite);
        d.Exec("INSERT INTO information (CDate, Comments, Source, TChan, TLat, TLon, OffSetN, OffSetW, ScanRange) "
               "VALUES ('2020-01-02', 'c', 's|p|1', 70, 40, 100, 0, 0, 350)");
    }
    msg->QueueAnswer(vbYes);
    EXPECT_TRUE(ValidTVJobFile(path("tv.tdb")));
    EXPECT_TRUE(DbState().gJobHasAntennaData);
    {
        db::Database d(path("tv.tdb"), db::OpenMode::ReadWrite);
        EXPECT_EQ(d.QueryValue("SELECT TChan FROM information")->toInt(), 13);
        d.Exec("CREATE TABLE supp_facility (a int)");
    }
    msg->Clear();
    EXPECT_FALSE(ValidTVJobFile(path("tv.tdb")));   // 11 counted tables
    EXPECT_EQ(shown(), QStringList{"Invalid or Damaged Jobfile!"});
}

// The check a job file passes before the job open till then is closed: its
// database opens and holds the tables of a job of the program's mode (an FM
// job's 5 or 6, a TV job's 10, all ten of an AM job's station tables). It
// asks nothing and changes nothing.
TEST_F(JobsTest, AJobDatabaseHasTheTablesOfItsOwnModeAlone)
{
    ASSERT_TRUE(CreateEmptyJobDB(path("fm.tdb"), true));
    makeOldFMJob(path("oldfm.tdb"), 250);
    ASSERT_TRUE(CreateEmptyTVJobDB(path("tv.tdb"), true));
    const QStringList am{"am_ant_sys", "am_augs", "am_eng_data", "am_towers", "AMCmnts",
                         "application", "fac_party", "facility", "intl_tracking", "party"};
    for (const char* name : {"am.tdb", "amextra.tdb", "amshort.tdb"}) {
        db::Database d(path(name), db::OpenMode::ReadWriteCreate);
        for (const QString& t : am)
            if (QString::fromLatin1(name) != "amshort.tdb" || t != "am_towers")
                d.Exec(QStringLiteral("CREATE TABLE %1 (id integer)").arg(t));
        if (QString::fromLatin1(name) == "amextra.tdb")
            d.Exec("CREATE TABLE markers (id integer)");
    }
    ASSERT_TRUE(CreateEmptyTVJobDB(path("tv11.tdb"), true));
    {
        db::Database d(path("tv11.tdb"), db::OpenMode::ReadWrite);
        d.Exec("CREATE TABLE supp_facility (a int)");
    }
    FileTools::WriteFileAtomic(path("text.tdb"), QByteArray("Call,Channel,Lat,Lon\r\n").repeated(300));
    FileTools::WriteFileAtomic(path("empty.tdb"), QByteArray());
    struct Case {
        const char* file;
        bool fm, am, tv;
    };
    const Case cases[] = {
        {"fm.tdb", true, false, false},     {"oldfm.tdb", true, false, false}, {"tv.tdb", false, false, true},
        {"tv11.tdb", false, false, false},  {"am.tdb", false, true, false},    {"amextra.tdb", false, true, false},
        {"amshort.tdb", false, false, false}, {"text.tdb", false, false, false}, {"empty.tdb", false, false, false},
        {"missing.tdb", false, false, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.file);
        const QByteArray before = FileTools::FileExists(path(c.file)) ? FileTools::ReadFile(path(c.file)) : QByteArray();
        EXPECT_EQ(HasJobTablesOf(path(c.file), ModeFM), c.fm);
        EXPECT_EQ(HasJobTablesOf(path(c.file), ModeAM), c.am);
        EXPECT_EQ(HasJobTablesOf(path(c.file), ModeTV), c.tv);
        EXPECT_TRUE(shown().isEmpty()) << shown().join(" | ").toStdString();
        EXPECT_EQ(FileTools::FileExists(path(c.file)) ? FileTools::ReadFile(path(c.file)) : QByteArray(), before);
    }
}

TEST_F(JobsTest, InformationUpdateReportsOnlyRealWrites)
{
    makeOldFMJob(path("i.tdb"), 250);
    {
        db::Database d(path("i.tdb"), db::OpenMode::ReadWrite);
        d.Exec("INSERT INTO information (TChan) VALUES (260)");   // a second row stays untouched
    }
    EXPECT_TRUE(UpdateInfoTable(path("i.tdb"), "tchan", 255));
    db::Database d(path("i.tdb"), db::OpenMode::ReadOnly);
    auto st = d.Prepare("SELECT TChan FROM information ORDER BY rowid");
    ASSERT_TRUE(st.Step());
    EXPECT_EQ(st.GetInt(0), 255);
    ASSERT_TRUE(st.Step());
    EXPECT_EQ(st.GetInt(0), 260);

    struct Case {
        QString file;
        QString column;
    };
    makeOldFMJob(path("e.tdb"), 250);
    {
        db::Database e(path("e.tdb"), db::OpenMode::ReadWrite);
        e.Exec("DELETE FROM information");
    }
    // A missing file is a failure too: nothing was written.
    const Case fails[] = {{path("missing.tdb"), "TChan"}, {path("i.tdb"), "NoSuchColumn"}, {path("e.tdb"), "TChan"}};
    for (const Case& c : fails) {
        msg->Clear();
        EXPECT_FALSE(UpdateInfoTable(c.file, c.column, 1));
        ASSERT_EQ(msg->asked().size(), 1u);
        EXPECT_EQ(msg->asked()[0].text, "Update Failed!");
        EXPECT_EQ(msg->asked()[0].buttons, vbOKOnly + vbCritical);
    }
}

TEST_F(JobsTest, UpgradesDoNothingWithoutAFileAndMakeReadWriteClearsReadOnly)
{
    UpdateVariousTables(path("none.tdb"));
    UpdateMarkerTable(path("none.tdb"));
    UpdateTV6xTable(path("none.tdb"));
    MakeReadWrite(path("none.tdb"));
    EXPECT_FALSE(QFileInfo::exists(path("none.tdb")));

    makeOldFMJob(path("ro.tdb"), 250);
    QFile(path("ro.tdb")).setPermissions(QFileDevice::ReadOwner);
    MakeReadWrite(path("ro.tdb"));
    db::Database d(path("ro.tdb"), db::OpenMode::ReadWrite);
    EXPECT_NO_THROW(d.Exec("UPDATE information SET TChan = 201"));
}
