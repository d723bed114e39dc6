/*
 * Tests the list tools that turn facility ids, call signs or ARNs into contours and a fixed-column
 * text report. A lookup reads station records from a small CDBS database, a list run computes
 * their contours into a new group of the shared ContourEngine(), and the report gets one line per
 * record. Each test starts from the fixture's FM job, its "Deleted" group and its own database.
 * The last test drives the same run through the panel's controls and reads the message boxes it
 * raises.
 */
#include "app/inhouse/StationListContours.h"
#include "app/inhouse/frmTest.h"

#include "tests/app/contours/ContourFixture.h"
#include "tests/integration/StoredPowerColumns.h"
#include "tests/testmain/TextLines.h"
#include "platform/tools/GeoPlace.h"
#include "platform/ui/Dialogs.h"

#include <QFile>
#include <QFileInfo>
#include <QLineEdit>
#include <QLocale>
#include <QPushButton>
#include <QRadioButton>

#include <stdexcept>

using namespace ModInHouseTools;

namespace {

// Builds on the contour fixture, which supplies the temporary directory, the message recorder and
// the engine state used here.
class StationListTest : public ctest::ContourTest {
protected:
    void SetUp() override
    {
        // The base comes first: the lines below use the engine and the temporary directory that it
        // prepares.
        ctest::ContourTest::SetUp();
        // The default locale belongs to the whole process. It is fixed to C so that number texts
        // do not depend on the machine, and the old one is kept for TearDown to put back.
        before = QLocale();
        QLocale::setDefault(QLocale::c());
        // List runs place their group ahead of the one named Deleted, so that group has to exist
        // before a run.
        auto deleted = std::make_shared<ContourGroup>();
        deleted->Name = QStringLiteral("Deleted");
        ContourEngine().gContourGroups.Add(deleted, deleted->Name);
        cdbs = tmp.filePath(QStringLiteral("cdbs.db"));
        db::Database d(cdbs);
        // Facility 200 has an application but no facility row, and facility 300 is a plain station
        // with one row of everything. The blanks after KABC and LIC check that stored texts are
        // trimmed.
        for (const char* sql : {
                 "CREATE TABLE facility (facility_id INTEGER, fac_callsign TEXT)",
                 "CREATE TABLE application (application_id INTEGER, facility_id INTEGER, fac_callsign TEXT, "
                 "app_arn TEXT, file_prefix TEXT)",
                 "CREATE TABLE fm_eng_data (application_id INTEGER, antenna_id INTEGER, biased_lat REAL, "
                 "biased_long REAL, rcamsl_horiz_mtr REAL, rcamsl_vert_mtr REAL, vert_erp REAL, horiz_erp REAL, "
                 "fm_dom_status TEXT, ant_rotation REAL)",
                 "CREATE TABLE ant_pattern (antenna_id INTEGER, Azimuth REAL, field_value REAL)",
                 "INSERT INTO facility VALUES (100, 'KABC  '), (300, 'WXYZ')",
                 // Facility 100: three applications, the second without engineering data.
                 "INSERT INTO application VALUES (11, 100, 'KABC', '20150101AAA', 'BLH'), "
                 "(12, 100, 'KABC', '20160101BBB', 'BPH'), (13, 100, 'KABC', '20170101CCC', 'BMPH'), "
                 "(21, 200, 'KNOF', '20180101DDD', 'BLH'), (31, 300, 'WXYZ', '20190101EEE', 'BLH')",
                 // 40 N 100 W stored biased: lat + 90, west longitude + 180.
                 "INSERT INTO fm_eng_data VALUES (11, 55, 130.0, 280.0, 300, 310, 3, 6, 'LIC ', 90), "
                 "(13, 0, 130.5, 281.0, NULL, 250, 3, NULL, 'CP', 0), "
                 "(13, 0, 131.0, 282.0, 1, 1, 1, 1, 'CP', 0), "
                 "(21, 0, 131.0, 282.0, 100, 100, 1, 1, 'LIC', 0), "
                 "(31, 0, 130.0, 280.0, 100, 100, 1, 1, 'LIC', 0)",
                 // Antenna 55: 0 and 90 degrees given; the 360 row replaces the 0 row.
                 "INSERT INTO ant_pattern VALUES (55, 0, 1.0), (55, 90, 0.5), (55, 360, 0.8)",
             })
            d.Exec(QString::fromLatin1(sql));
    }
    void TearDown() override
    {
        // Restored here so that later tests in the same process do not inherit the C locale.
        QLocale::setDefault(before);
        ctest::ContourTest::TearDown();
    }
    QLocale before;
    // Each call overwrites the same list.txt, so a list must be used before the next one is
    // written. The last line has no line end, which the readers have to accept.
    QString WriteList(const QStringList& lines)
    {
        const QString path = tmp.filePath(QStringLiteral("list.txt"));
        QFile f(path);
        EXPECT_TRUE(f.open(QIODevice::WriteOnly));
        f.write(lines.join(QLatin1Char('\n')).toLatin1());
        return path;
    }
    // The defaults of a run: 54 dBu and curve index 0, which the report prints as 50. The tests
    // change single fields, such as the report path, from here.
    ListRun Run(const QString& list)
    {
        ListRun r;
        r.dBu = 54;
        r.curve = 0;
        r.listFile = list;
        r.cdbsPath = cdbs;
        r.reportPath = tmp.filePath(QStringLiteral("Report.txt"));
        return r;
    }
    std::shared_ptr<ContourGroup> Group(const QString& name) { return ContourEngine().gContourGroups.Find(name); }
    QString cdbs;
};

TEST_F(StationListTest, LookupGivesOneRecordPerApplicationWithEngineeringData)
{
    const std::vector<FMContourInfo> r = Inhouse_GetStationDataFromFID(100, cdbs);
    // Application 12 has no engineering row and gives no record; application 13 has two and still
    // gives one. That leaves 11 and 13.
    ASSERT_EQ(r.size(), 2u);
    EXPECT_EQ(r[0].ID, MakeContourID(QStringLiteral("KABC_LIC"), 11));
    // The database's NAD 27 site, centred as the job's contours are, in NAD 83.
    const GeoPlace site = GeoPlace::Nad27(40.0, -100.0).ToNad83();
    // Makes sure the datum shift moves this site at all. Without a shift, the comparisons below
    // would also pass for a lookup that left out the conversion.
    EXPECT_NE(site.Lon(), -100.0);
    EXPECT_DOUBLE_EQ(r[0].Site.Lat(), site.Lat());
    EXPECT_DOUBLE_EQ(r[0].Site.Lon(), site.Lon());
    EXPECT_FLOAT_EQ(r[0].mERP, 6.0f);       // the larger of 6 and 3
    EXPECT_FLOAT_EQ(r[0].Ant_AMSL, 310.0f);
    EXPECT_EQ(r[0].ant, QStringLiteral("55"));
    EXPECT_EQ(r[0].ant_rot, 90);
    EXPECT_EQ(r[0].Chan, 250);
    EXPECT_EQ(r[0].Adjacency, QStringLiteral("100"));
    EXPECT_EQ(r[0].Visible, -1);
    EXPECT_FLOAT_EQ(r[0].Radial_HAT[0], -999.0f);
    // The pattern has values at 0 and 90 degrees, with 0.8 from the 360 row in place of 1.0.
    // Azimuths between are interpolated: at 45, halfway from 0.8 to 0.5 is 0.65.
    EXPECT_FLOAT_EQ(r[0].APat[0], 0.8f);
    EXPECT_FLOAT_EQ(r[0].APat[90], 0.5f);
    EXPECT_NEAR(r[0].APat[45], 0.65f, 1e-5);
    // The second record: the first of two engineering rows; an empty
    // horizontal value gives the vertical one; no pattern rows: omni.
    EXPECT_EQ(r[1].ID, MakeContourID(QStringLiteral("KABC_CP"), 13));
    // The bias is taken off before the conversion: 130.5 - 90 gives 40.5 north, and 281 - 180
    // gives 101 west, so -101.
    EXPECT_DOUBLE_EQ(r[1].Site.Lat(), GeoPlace::Nad27(40.5, -101.0).ToNad83().Lat());
    EXPECT_FLOAT_EQ(r[1].mERP, 3.0f);
    EXPECT_FLOAT_EQ(r[1].Ant_AMSL, 250.0f);
    EXPECT_FLOAT_EQ(r[1].APat[123], 1.0f);
}

TEST_F(StationListTest, LookupOfFacilitiesWithoutRowsOrData)
{
    // The call sign is taken from the facility table. With no row there, the record is named
    // Missing, even though the application row itself holds KNOF.
    const std::vector<FMContourInfo> missing = Inhouse_GetStationDataFromFID(200, cdbs);
    ASSERT_EQ(missing.size(), 1u);
    EXPECT_EQ(missing[0].ID, MakeContourID(QStringLiteral("Missing_LIC"), 21));
    // An unknown facility gives one record with an empty ID, not an empty vector, so a caller has
    // to test the ID and not the size.
    const std::vector<FMContourInfo> none = Inhouse_GetStationDataFromFID(999, cdbs);
    ASSERT_EQ(none.size(), 1u);
    EXPECT_TRUE(none[0].ID.isEmpty());
    // A database file that does not exist is an error, unlike a facility that is not in it.
    EXPECT_THROW(Inhouse_GetStationDataFromFID(100, tmp.filePath(QStringLiteral("absent.db"))), std::runtime_error);
}

TEST_F(StationListTest, ReportColumnsAndFields)
{
    EXPECT_EQ(ListReportHead()[0].size(), 58);
    EXPECT_EQ(ListReportHead()[1].size(), 58);
    // The prefix is padded or cut to 5 characters and the ARN to 11, with a dash between, so the
    // field is 17 wide whatever comes in. BMPLIC loses its C, and the 13-character ARN its last
    // two.
    EXPECT_EQ(ArnField(QStringLiteral("BLH"), QStringLiteral("20150101AAA")), QStringLiteral("BLH  -20150101AAA"));
    EXPECT_EQ(ArnField(QStringLiteral("BMPLIC"), QStringLiteral("201501010AAAZ")),
              QStringLiteral("BMPLI-201501010AA"));
    EXPECT_EQ(ArnField(QString(), QString()), QStringLiteral("     -           "));
    // The columns start at 0, 10, 18, 26, 45, 50 and 55. The report tests below cut lines at 26
    // and 45 on the strength of this layout.
    EXPECT_EQ(ListReportLine("KABC", "LIC", "100", ArnField("BLH", "20150101AAA"), "54", "50", "1,234,567"),
              std::optional<QString>(QStringLiteral(
                  "KABC      LIC     100     BLH  -20150101AAA  54   50   1,234,567")));
    EXPECT_EQ(LevelText(54.0f), QStringLiteral("54"));
    EXPECT_EQ(LevelText(54.25f), QStringLiteral("54.25"));
    // 54.125 reaches into the curve's column; an 11-letter call into the status.
    EXPECT_FALSE(ListReportLine("KABC", "LIC", "100", "x", LevelText(54.125f), "50", "0"));
    // A text too long for its column gives no line at all, where ArnField would cut it. The caller
    // has to handle the empty optional.
    EXPECT_FALSE(ListReportLine("KABCDEFGHIJ", "LIC", "100", "x", "54", "50", "0"));
    EXPECT_EQ(CurveText(2), QStringLiteral("90"));
}

TEST_F(StationListTest, GroupNamesAndListLines)
{
    // The name is the report file's base name with the first free number: 1 and 3 are taken, so 2
    // fills the gap.
    EXPECT_EQ(ListGroupName(QStringLiteral("/x/Report.txt"), {QStringLiteral("Report_1"), QStringLiteral("Report_3")}),
              QStringLiteral("Report_2"));
    // A line is read as a leading number: text without one gives 0, blanks around it are ignored,
    // and -7.6x stops at the x and becomes the whole number -8.
    EXPECT_EQ(ListLineFacilityId(QStringLiteral("abc")), 0);
    EXPECT_EQ(ListLineFacilityId(QStringLiteral("  12345 ")), 12345);
    EXPECT_EQ(ListLineFacilityId(QStringLiteral("-7.6x")), -8);
}

TEST_F(StationListTest, FacilityListRunFillsAGroupBeforeDeletedAndWritesTheReport)
{
    const ListRunResult res = MakeContoursFromFIDList(Run(WriteList({"100", "999", "abc"})));
    EXPECT_EQ(res.group, QStringLiteral("Report_1"));
    // Both records come from facility 100. The unknown facility 999 and the line that is no number
    // add nothing and do not stop the run.
    EXPECT_EQ(res.recordsWritten, 2);
    // The new group must stand directly before Deleted, not merely somewhere ahead of it.
    EXPECT_EQ(ContourEngine().gContourGroups.IndexOfKey(QStringLiteral("Report_1")) + 1,
              ContourEngine().gContourGroups.IndexOfKey(QStringLiteral("Deleted")));
    const auto group = Group(res.group);
    ASSERT_TRUE(group);
    ASSERT_EQ(group->Records().size(), 2u);
    for (const FMContourInfo& r : group->Records()) {
        EXPECT_EQ(r.Color, 255);
        EXPECT_FLOAT_EQ(r.dBu, 54.0f);
        // A distance above zero shows that the contour was really computed; the lookup alone does
        // not do that.
        EXPECT_GT(r.Dist_to_Cont[1], 0.0f);
    }
    // Turned by 90 degrees, the pattern's weakest azimuth (90) lies on the
    // 180-degree radial, its 0-degree value on the 90-degree radial.
    const FMContourInfo& rotated = group->Records()[0];
    EXPECT_LT(rotated.Dist_to_Cont[180], rotated.Dist_to_Cont[90]);
    const QStringList l = testutil::CrLfLines(tmp.filePath(QStringLiteral("Report.txt")));
    // Two head lines and one line for each of the two records.
    ASSERT_EQ(l.size(), 4);
    EXPECT_EQ(l[2].left(45), QStringLiteral("KABC      LIC     100     BLH  -20150101AAA  "));
    EXPECT_EQ(l[3].left(45), QStringLiteral("KABC      CP      100     BMPH -20170101CCC  "));
    // The level 54, curve index 0 shown as 50, and a last column of 0.
    EXPECT_EQ(l[3].mid(45), QStringLiteral("54   50   0"));

    // A second run on the same report name makes the next group.
    EXPECT_EQ(MakeContoursFromFIDList(Run(WriteList({"300"}))).group, QStringLiteral("Report_2"));
}

TEST_F(StationListTest, CallSignAndArnListRuns)
{
    // NOPE matches no station, so it adds no record and the run goes on to its end.
    const ListRunResult calls = MakeContoursFromCallsignList(Run(WriteList({"WXYZ", "NOPE"})));
    EXPECT_EQ(calls.recordsWritten, 1);
    // The ARN tool: every engineering row of every application of the facility;
    // an ARN no application has is still counted.
    ListRun arn = Run(WriteList({"20170101CCC", "19990101ZZZ"}));
    // A report name of its own, so that the existing-report check at the end of this test concerns
    // this run alone.
    arn.reportPath = tmp.filePath(QStringLiteral("Arn.txt"));
    const ListRunResult first = MakeContoursFromARNList(arn);
    EXPECT_EQ(first.group, QStringLiteral("Arn_1"));
    // listLines counts lines read and recordsWritten counts report lines; they differ here because
    // one ARN brings in its whole facility.
    EXPECT_EQ(first.listLines, 2);
    EXPECT_EQ(first.recordsWritten, 3);  // application 11 once, 13 twice
    const QStringList l = testutil::CrLfLines(arn.reportPath);
    ASSERT_EQ(l.size(), 5);
    // This report shows the application id, 11, in the column where the facility list prints the
    // ARN.
    EXPECT_EQ(l[2].left(28), QStringLiteral("KABC      LIC     100     11"));
    // Run again on the same report: the report is replaced, no group is added.
    const ListRunResult again = MakeContoursFromARNList(arn);
    // The report file left by the first run is what makes the second one add no group. A test that
    // wants a group from the ARN tool must start without that file.
    EXPECT_TRUE(again.group.isEmpty());
    EXPECT_FALSE(ContourEngine().gContourGroups.Contains(QStringLiteral("Arn_2")));
}

// An engineering row whose power another program left negative or no number
// makes no contour: the facility list passes it over, the ARN list names it.
TEST_F(StationListTest, ARowWhosePowerNoStudyCanUseMakesNoContourAndIsNamed)
{
    // Counts the rounds, so that an empty list of columns or values cannot let the test pass
    // without checking anything.
    int walked = 0;
    for (const integration::PowerColumn& col : integration::PowerColumnsOf(cdbs)) {
        for (const integration::BadPower& bad : integration::BadPowers()) {
            SCOPED_TRACE(col.table.toStdString() + "." + col.column.toStdString() + " " + bad.shown);
            // An ARN run behaves differently when its report already exists, so each round starts
            // without one.
            QFile::remove(tmp.filePath(QStringLiteral("Report.txt")));
            // Table and column names cannot be bound as SQL parameters and go in as text; the
            // value itself is bound, so it is stored as given.
            db::Database(cdbs).Execute(
                QStringLiteral("UPDATE %1 SET %2 = ?1 WHERE application_id = 31").arg(col.table, col.column), bad.value);
            // No usable record is left for facility 300, so any record that comes back must have
            // an empty ID.
            for (const auto& r : Inhouse_GetStationDataFromFID(300, cdbs))
                EXPECT_TRUE(r.ID.isEmpty()) << r.ID.toStdString();
            const ListRunResult res = MakeContoursFromARNList(Run(WriteList({"20190101EEE"})));
            EXPECT_EQ(res.recordsWritten, 0);
            // The run names the station, the column, the value as shown and the reason, in exactly
            // this form.
            EXPECT_EQ(res.setAside.join(QLatin1Char('|')).toStdString(),
                      QStringLiteral("WXYZ: %1 %2 %3").arg(col.column, QLatin1String(bad.shown), QLatin1String(bad.why))
                          .toStdString());
            // Puts a good value back, so that the next round has one bad column and its message
            // names that column alone.
            db::Database(cdbs).Execute(
                QStringLiteral("UPDATE %1 SET %2 = 1 WHERE application_id = 31").arg(col.table, col.column));
            ++walked;
        }
    }
    // Two power columns times two bad values.
    EXPECT_EQ(walked, 2 * 2);
}

TEST_F(StationListTest, WithoutAnFmJobNothingIsAdded)
{
    // The reset drops the FM job the fixture had set up. Terrain is supplied again, so that the
    // missing job is what makes the run throw.
    ResetContourEngine(true);
    ContourEngine().terrain = ctest::FlatTerrain();
    EXPECT_THROW(MakeContoursFromFIDList(Run(WriteList({"100"}))), std::runtime_error);
    // The check has to come before the report is opened, otherwise a failed run would leave an
    // empty file behind.
    EXPECT_FALSE(QFileInfo::exists(tmp.filePath(QStringLiteral("Report.txt"))));
}

// The CDBS tables the build writes from the shipped station rows serve the
// list tools: KCFD (facility 176723) gets its contour and report line.
TEST_F(StationListTest, ShippedCdbsTablesServeTheFacilityList)
{
    const QString shipped = QStringLiteral(ORBALYX_BUILT_DATA_DIR "/cdbs/cdbs_fm.db");
    ASSERT_TRUE(QFileInfo::exists(shipped));
    ListRun run = Run(WriteList({"176723"}));
    run.cdbsPath = shipped;
    const ListRunResult res = MakeContoursFromFIDList(run);
    EXPECT_EQ(res.recordsWritten, 1);
    const QStringList l = testutil::CrLfLines(run.reportPath);
    // Two head lines and the one station.
    ASSERT_EQ(l.size(), 3);
    EXPECT_EQ(l[2].left(26), QStringLiteral("KCFD      LIC     176723  "));
    const auto group = Group(res.group);
    ASSERT_TRUE(group);
    ASSERT_EQ(group->Records().size(), 1u);
    // KCFD's NAD 27 site in the tables, 42.684837 N, 103.414354 W, in NAD 83.
    const GeoPlace site = GeoPlace::Nad27(42.684837, -103.414354).ToNad83();
    // Compared within 1e-5 degrees, about a metre, because the table's stored coordinates need not
    // equal the decimals written here to the last bit.
    EXPECT_NEAR(group->Records()[0].Site.Lat(), site.Lat(), 1e-5);
    EXPECT_NEAR(group->Records()[0].Site.Lon(), site.Lon(), 1e-5);
}

}  // namespace

// The in-house panel's list run, as the user runs it, over a station table
// whose power another program left negative or no number: the user is told in
// one box which row made no contour (station, field, value, why), the run goes
// on to its "Records Processed", and no error trap.
TEST_F(StationListTest, ThePanelsListRunTellsWhichRowsPowerNoStudyCanUseCostItsContour)
{
    int walked = 0;
    for (const integration::PowerColumn& col : integration::PowerColumnsOf(cdbs)) {
        for (const integration::BadPower& bad : integration::BadPowers()) {
            SCOPED_TRACE(col.table.toStdString() + "." + col.column.toStdString() + " " + bad.shown);
            ASSERT_TRUE(integration::EditByAnotherProgram(cdbs, col.table, col.column, "application_id = 31", bad.value));
            // Stands in for the file dialog: the panel asks for a report path while it runs, and
            // the queued name is the answer. It has to be in place before the click.
            auto files = std::make_shared<ScriptedDialogService>();
            ScopedDialogService scopedFiles{files};
            // A new report name in each round, so that no run meets the report of the one before.
            files->Queue(tmp.filePath(QStringLiteral("Report%1.txt").arg(walked)));
            // Empties the recorded boxes; the count of two below is for this round.
            msg->Clear();
            {
                frmTest w(std::nullopt);
                w.show();
                w.CmdContours->click();
                // The third option is the ARN list, which matches the ARNs written to the list
                // file.
                w.Opt[2]->setChecked(true);
                // One ARN belongs to the spoiled row and the other to the good facility 100, so
                // the run has work left after setting a row aside.
                w.tbxListFile->setText(WriteList({"20190101EEE", "20150101AAA"}));
                w.tbxCDBSFile->setText(cdbs);
                w.cmdRun->click();
            }
            // The size is asserted because the next lines index both boxes: first the rows set
            // aside, then the closing count.
            ASSERT_EQ(msg->asked().size(), 2u);
            const QString said = msg->asked()[0].text;
            EXPECT_TRUE(said.contains(QStringLiteral("WXYZ: %1 %2 %3").arg(col.column, QLatin1String(bad.shown),
                                                                          QLatin1String(bad.why))))
                << said.toStdString();
            // Counts lines of the list, not report lines: the second ARN alone brings three
            // engineering rows of facility 100.
            EXPECT_EQ(msg->asked()[1].text, QStringLiteral("2 Records Processed"));
            for (const auto& a : msg->asked())
                EXPECT_FALSE(a.text.contains(QLatin1String("Error Number"))) << a.text.toStdString();
            // Repairs the column for the next round, as in the test of the list run without the
            // panel.
            db::Database(cdbs).Execute(
                QStringLiteral("UPDATE %1 SET %2 = 1 WHERE application_id = 31").arg(col.table, col.column));
            ++walked;
        }
    }
    EXPECT_EQ(walked, 2 * 2);
}
