// A new TV job built around a site from a TV station database made here.
#include "JobsFixture.h"

#include "JobShapes.h"
#include "app/jobs/JobDbCheck.h"
#include "app/jobs/NewTVJob.h"
#include "app/jobs/StationDbCheck.h"
#include "tests/platform/tools/NadconPair.h"

#include <QFileInfo>

namespace {

int count(db::Database& d, const QString& sql)
{
    return d.QueryValue(sql)->toInt();
}

class NewTVJobTest : public JobsTest {
protected:
    void SetUp() override
    {
        JobsTest::SetUp();
        const QString file = QDir(Globals().gFMWorkFolder).filePath("tv.fdb");
        db::Database d(file, db::OpenMode::ReadWriteCreate);
        for (const TableDef& t : TVJobTables())
            if (t.name != "information" && t.name != "markers")
                d.Exec(t.CreateSql());
        d.Exec("CREATE TABLE information (version varchar(10)); INSERT INTO information VALUES ('1.6');");
        // Site 40 N 100 W, 100 km: the biased box is 129..131 by 279..281.
        d.Exec("INSERT INTO tv_eng_data (application_id, facility_id, station_channel, biased_lat, biased_long) VALUES "
               "(1001, 50, 7, 130.0, 280.0), (1002, 50, 7, 130.5, 280.5), (1003, 60, 9, 132.0, 280.0),"
               "(1004, 70, 9, 131.0, 281.0)");
        d.Exec("INSERT INTO application (application_id, app_service, facility_id) VALUES "
               "(1001, 'DT', 50), (1002, 'DT', 50), (1005, 'DT', 50), (1003, 'DT', 60)");
        d.Exec("INSERT INTO facility (facility_id, fac_callsign) VALUES (50, 'KAAA'), (60, 'KBBB')");
        d.Exec("INSERT INTO dtv_facility (facility_id, dtv_channel) VALUES (50, 30)");
        d.Exec("INSERT INTO fac_party (facility_id, party_id, party_type) VALUES (50, 7, 'LICEN'), (60, 8, 'LICEN')");
        d.Exec("INSERT INTO party (party_id, party_name) VALUES (7, 'Seven'), (8, 'Eight')");
        d.Exec("INSERT INTO gen_app_indicators (application_id, edu_comm_flg) VALUES (1001, 'Y'), (1003, 'N')");
        d.Exec("INSERT INTO am_data (application_id, biased_lat, biased_long) VALUES (1, 130.2, 279.8), (2, 135, 280)");
        d.Exec("INSERT INTO dtv_allotment (state, city, digital_channel, biased_lat, biased_long) VALUES "
               "('KS', 'TOWN', 22, 130.1, 280.1)");
        DbState().gTVWorkDBPath = file;
        DbState().gTVDBPath = path("db/2011_Jan_05.tvd");
        DbState().gTVDBVersion = 1.6f;
        QDir().mkpath(path("jobs"));
    }
    NewJobWizardText wizard;
};

}  // namespace

TEST_F(NewTVJobTest, CopiesTheBoxAndTheRelatedRows)
{
    ASSERT_TRUE(MakeNewTVJob(100, 40.0, 100.0, "7", path("jobs"), "tv.tdb", false, wizard));
    // Exactly the TV job tables: the station database's links leave nothing behind.
    EXPECT_EQ(jobshapes::text(jobshapes::shapeOf(path("jobs/tv.tdb"))), jobshapes::text(jobshapes::kTVJob));
    db::Database d(path("jobs/tv.tdb"), db::OpenMode::ReadOnly);
    // Both ends of the box are included: 1004 sits on its north-east corner.
    EXPECT_EQ(count(d, "SELECT COUNT(*) FROM tv_eng_data"), 3);
    EXPECT_EQ(count(d, "SELECT COUNT(*) FROM tv_eng_data WHERE application_id = 1003"), 0);
    EXPECT_EQ(count(d, "SELECT COUNT(*) FROM am_data"), 1);
    EXPECT_EQ(count(d, "SELECT COUNT(*) FROM dtv_allotment"), 1);
    // One facility row per engineering row of the facility; applications once.
    EXPECT_EQ(count(d, "SELECT COUNT(*) FROM facility WHERE facility_id = 50"), 2);
    EXPECT_EQ(count(d, "SELECT COUNT(*) FROM application"), 3);
    EXPECT_EQ(count(d, "SELECT COUNT(*) FROM dtv_facility"), 2);
    EXPECT_EQ(count(d, "SELECT COUNT(*) FROM fac_party"), 2);
    EXPECT_EQ(count(d, "SELECT COUNT(*) FROM party WHERE party_id = 7"), 2);
    EXPECT_EQ(count(d, "SELECT COUNT(*) FROM gen_app_indicators"), 1);

    // NAD 83 in biased degrees.
    double lon83 = 0, lat83 = 0;
    ASSERT_TRUE(nadcon::Nad27ToNad83(DatumShift::Instance(), -100.0, 40.0, lon83, lat83));
    EXPECT_NEAR(d.QueryValue("SELECT biased_lat FROM tv_eng_data WHERE application_id = 1001")->toDouble(),
                lat83 + 90.0, 1e-9);
    EXPECT_NEAR(d.QueryValue("SELECT biased_long FROM tv_eng_data WHERE application_id = 1001")->toDouble(),
                -lon83 + 180.0, 1e-9);

    auto info = d.Prepare("SELECT TChan, Source, TClass, Comments FROM information");
    ASSERT_TRUE(info.Step());
    EXPECT_EQ(info.GetInt(0), 7);
    EXPECT_EQ(info.GetText(1), SourceTag() + "|" + path("db/2011_Jan_05.tvd") + "|1.6");
    EXPECT_TRUE(info.IsNull(2));
    EXPECT_EQ(info.GetText(3), "No Comments");
    EXPECT_FALSE(info.Step());
}

TEST_F(NewTVJobTest, RefusedInputAndBoxBounds)
{
    struct Case {
        QString channel;
        double lat, lonW;
        bool ok;
    };
    const Case cases[] = {{"1", 40, 100, false},  {"70", 40, 100, false}, {"2", 40, 100, true},
                          {"69", 40, 100, true},  {"7", 76.5, 100, false}, {"7", 0, 0, false},
                          {"7", 0, 80, true}};
    for (const Case& c : cases) {
        QFile::remove(path("jobs/tv.tdb"));
        EXPECT_EQ(MakeNewTVJob(100, c.lat, c.lonW, c.channel, path("jobs"), "tv.tdb", false, wizard), c.ok)
            << c.channel.toStdString() << " " << c.lat;
        EXPECT_EQ(QFileInfo::exists(path("jobs/tv.tdb")), c.ok);
    }
    EXPECT_TRUE(msg->asked().empty());
    EXPECT_EQ(TVSearchBox(74, 100, 350).N1, 165);
    EXPECT_EQ(TVSearchBox(-14, 100, 350).N2, 75);
    const BiasedBox zero = TVSearchBox(40.0, 100.0, 0);
    EXPECT_EQ(zero.N1, zero.N2);
    EXPECT_EQ(zero.E1, zero.E2);
}

// The rows of a chosen database whose power no study can use are named, at
// most five: five are all named, plainly; a sixth makes it "the first 5".
TEST_F(NewTVJobTest, FiveRefusedRowsAreAllNamedAndASixthMakesThemTheFirstFive)
{
    {
        db::Database d(DbState().gTVWorkDBPath, db::OpenMode::ReadWrite);
        d.Exec("INSERT INTO tv_eng_data (application_id, facility_id, station_channel, biased_lat, biased_long, "
               "effective_erp) VALUES (2001, 81, 11, 133.1, 283.2, 'NaN'), (2002, 82, 12, 134.1, 284.2, 'NaN'), "
               "(2003, 83, 13, 135.1, 285.2, 'NaN'), (2004, 84, 14, 136.1, 286.2, 'NaN'), "
               "(2005, 85, 15, 137.1, 287.2, 'NaN'), (2006, 86, 16, 138.1, 288.2, 'NaN')");
    }
    struct Case {
        int refused;
        bool saysFirst;
    };
    for (const Case c : {Case{6, true}, Case{5, false}}) {
        SCOPED_TRACE(c.refused);
        if (c.refused == 5) {
            db::Database d(DbState().gTVWorkDBPath, db::OpenMode::ReadWrite);
            d.Exec("UPDATE tv_eng_data SET effective_erp = 12.5 WHERE application_id = 2006");
        }
        msg->Clear();
        ASSERT_TRUE(ValidTVDFile(DbState().gTVWorkDBPath, path("db/WHNT.tvd")));
        ASSERT_EQ(msg->asked().size(), 1u);
        const QString text = msg->asked()[0].text;
        EXPECT_EQ(text.contains("These station rows hold a power no study can use (the first 5):"), c.saysFirst)
            << text.toStdString();
        EXPECT_EQ(text.contains("These station rows hold a power no study can use:"), !c.saysFirst)
            << text.toStdString();
        for (int app = 2001; app <= 2005; ++app)
            EXPECT_TRUE(text.contains(QString("(station application_id %1)").arg(app))) << app;
        EXPECT_FALSE(text.contains("application_id 2006"));
    }
}

// A station row whose power no study can use: the station database is
// taken with the row named, and a job whose box holds the row is built and
// opens (the row costs its station where the job's lists read it, not the
// job), as one whose box leaves it out does.
TEST_F(NewTVJobTest, ARowWithAPowerNoStudyCanUseIsNamedWhenChosenAndTheJobIsBuilt)
{
    {
        db::Database d(DbState().gTVWorkDBPath, db::OpenMode::ReadWrite);
        d.Exec("UPDATE tv_eng_data SET effective_erp = 'NaN' WHERE application_id = 1002");
        d.Exec("UPDATE tv_eng_data SET effective_erp = 45.5 WHERE application_id = 1001");
    }
    ASSERT_TRUE(ValidTVDFile(DbState().gTVWorkDBPath, path("db/WHNT.tvd")));
    ASSERT_EQ(msg->asked().size(), 1u);
    const QString named = msg->asked()[0].text;
    EXPECT_TRUE(named.contains(QDir::toNativeSeparators(path("db/WHNT.tvd")))) << named.toStdString();
    EXPECT_TRUE(named.contains("tv_eng_data.effective_erp: 'NaN' is not a number (station application_id 1002)"))
        << named.toStdString();
    EXPECT_TRUE(named.contains("leaves it out of its station list, contours and studies")) << named.toStdString();

    for (const auto& [lat, file] : {std::pair{40.0, "tv.tdb"}, std::pair{38.2, "south.tdb"}}) {
        SCOPED_TRACE(file);
        msg->Clear();
        EXPECT_TRUE(MakeNewTVJob(100, lat, 100.0, "7", path("jobs"), file, false, wizard));
        EXPECT_TRUE(msg->asked().empty()) << msg->asked()[0].text.toStdString();
        EXPECT_TRUE(ValidTVJobFile(path("jobs/") + QLatin1String(file)));
        if (lat == 40.0) {
            // The row is in the job as the database holds it, for its lists to name.
            db::Database job(path("jobs/tv.tdb"), db::OpenMode::ReadOnly);
            EXPECT_EQ(job.QueryValue("SELECT effective_erp FROM tv_eng_data WHERE application_id = 1002")
                          .value_or(QVariant()),
                      QVariant(QStringLiteral("NaN")));
        }
    }
}

// The TV station database keeps its biased figures in NAD 27, the job's site is NAD 83: at the
// NADCON grid's own example (NAD 27 46.0656290, -120.0669370; NAD 83 46.0654821, -120.0680908,
// 89 m apart in longitude) the box's whole-degree edges are rounded from the NAD 27 site. At
// 276 km its east edge (296.4999..) rounds to 296, where the NAD 83 site's would round to 297, so
// a station at 296.55, inside the range, is taken; at 343 km its west edge (304.4999..) rounds to
// 304, the NAD 83 site's to 305, so one at 304.55, outside the range, is not.
TEST_F(NewTVJobTest, TheBoxIsLaidOutInTheStationDatabasesDatum)
{
    const double lat83 = 46.0654821, lonW83 = 120.0680908, biasedLat27 = 46.0656290 + 90.0;
    {
        db::Database d(DbState().gTVWorkDBPath, db::OpenMode::ReadWrite);
        d.Execute("INSERT INTO tv_eng_data (application_id, facility_id, station_channel, biased_lat, biased_long) "
                  "VALUES (1601, 80, 7, ?1, 296.55), (1602, 80, 7, ?1, 304.55)",
                  biasedLat27);
    }
    for (const int range : {276, 343}) {
        SCOPED_TRACE(range);
        const QString file = QStringLiteral("edges%1.tdb").arg(range);
        ASSERT_TRUE(MakeNewTVJob(static_cast<std::int16_t>(range), lat83, lonW83, "7", path("jobs"), file, true, wizard));
        db::Database d(path("jobs/") + file, db::OpenMode::ReadOnly);
        EXPECT_EQ(d.QueryValue("SELECT group_concat(application_id) FROM tv_eng_data")->toString().toStdString(), "1601");
        EXPECT_DOUBLE_EQ(d.QueryValue("SELECT TLat FROM information")->toDouble(), lat83);
        EXPECT_DOUBLE_EQ(d.QueryValue("SELECT TLon FROM information")->toDouble(), lonW83);
    }
}
