// The station table's "Add to Contour List" as the program wires it, in an
// FM job: a TV channel 6 station's Grade A and B contours and an FM
// station's own contours join the job's contour group.
#include "tests/app/contours/ContourFixture.h"

#include "app/allocation/modPanelState.h"
#include "app/am/windows/frmDispAMData.h"
#include "app/jobs/modDbState.h"
#include "app/shell/Registrations.h"
#include "app/shell/frmMain.h"

#include <QTableWidget>

#include <memory>

namespace {

class FMJobContourListTest : public ctest::ContourTest {
protected:
    void TearDown() override
    {
        main.reset();
        frmMain::ClearCommands();
        DbState().gJobHasTV6x = false;
        modPanelState::Panel().gSelAppID = 0;
        ctest::ContourTest::TearDown();
    }
    std::unique_ptr<frmMain> main;
};

}  // namespace

TEST_F(FMJobContourListTest, TableStationsOfAnFMJobGetTheirContours)
{
    {
        db::Database d(jobDb);
        d.Execute(QStringLiteral("INSERT INTO tv6_data (application_id, lat, lon, antenna_id, fac_callsign)"
                                 " VALUES (66, ?1, ?2, 0, 'KTV6')"),
                  static_cast<qint64>(37.6 * 14400), static_cast<qint64>(100.3 * 14400));
        d.Execute(QStringLiteral("INSERT INTO tv6x_data (application_id, ant_rotation, haat_rc_mtr, rcamsl_horiz_mtr,"
                                 " effective_erp) VALUES (66, 0, 217, 217, 31)"));
    }
    ctest::FmRow fm;
    fm.key = 203;
    fm.chan = 203;
    AddFm(fm);
    DbState().gJobHasTV6x = true;
    RegisterAm();
    main = std::make_unique<frmMain>();
    struct Case {
        std::int32_t key;
        const char* kind;
        std::vector<float> added;
    };
    const Case cases[] = {{66, "5", {68, 47}}, {203, "4", {70, 60, 54}}};
    for (const Case& c : cases) {
        Contour("Con_Default", c.kind);
        modPanelState::Panel().gSelAppID = c.key;
        const std::size_t held = Held().size();
        main->RunItem(QStringLiteral("AddToContourList"));
        ASSERT_EQ(Held().size(), held + c.added.size()) << c.key;
        for (std::size_t i = 0; i < c.added.size(); ++i)
            EXPECT_FLOAT_EQ(Held()[held + i].dBu, c.added[i]) << c.key;
    }
    for (const auto& a : msg->asked())
        EXPECT_FALSE(a.text.contains(QStringLiteral("Open an AM job first"))) << a.text.toStdString();
}

// An AM station of an FM job: the job holds no AM antenna data, so "Add to
// Contour List" lists the station's facility from the AM station database in
// the AM search results, from whose pop-up the contour is then added.
TEST_F(FMJobContourListTest, AnAMStationOfTheJobIsListedFromTheAMDatabase)
{
    {
        db::Database d(jobDb);
        d.Exec(QStringLiteral("INSERT INTO am_data (application_id, fac_callsign) VALUES (7, 'KAAM')"));
    }
    const QString amDb = tmp.filePath(QStringLiteral("am.amd"));
    {
        db::Database d(amDb, db::OpenMode::ReadWriteCreate);
        for (const char* sql :
             {"CREATE TABLE application (application_id int, facility_id int, app_arn char(12), file_prefix char(10), "
              "app_type varchar(4), fac_callsign char(12), fac_frequency int)",
              "CREATE TABLE facility (facility_id int, comm_city varchar(20), comm_state char(2), fac_callsign "
              "varchar(12), fac_city varchar(20), fac_country char(2), fac_frequency int, fac_state char(2), "
              "fac_status varchar(5))",
              "CREATE TABLE party (party_id int, party_name varchar(60), party_city varchar(20), party_state char(2), "
              "party_country char(2), party_legal_name varchar(255))",
              "CREATE TABLE fac_party (facility_id int, party_id int)",
              "CREATE TABLE am_eng_data (application_id int, facility_id int, station_class char(1), region_2_class "
              "char(1), time_zone char(1), broadcast_schedule char(1), specified_hours varchar(25), feed_circ_type "
              "varchar(25))",
              "CREATE TABLE am_ant_sys (application_id int, ant_sys_id int, ant_mode varchar(4), aug_count int, "
              "domestic_pattern char(1), bad_data_switch char(1), dLat float, dLon float, q_factor float, "
              "q_factor_custom_ind char(1), dummy_data_switch char(1), hours_operation char(1), rms_theoretical float, "
              "rms_standard float, rms_augmented float, am_dom_status char(1), ant_dir_ind char(1), grandfathered_ind "
              "char(1), tower_count int, power float, specified_hrs_range varchar(25))",
              "CREATE TABLE intl_tracking (application_id int, can_coord_status char(1), hours_operation char(1), "
              "intl_class varchar(2), itu_coord_status char(1), mex_coord_status char(1), neg_allot_ind varchar(4), "
              "notified_pattern char(1), notified_status char(1), region_2_status char(1), updating_agency "
              "varchar(4), intl_status char(6))",
              "CREATE TABLE amcmnts (application_id int, comment varchar(255))",
              // The job's application 7 is one of facility 50's; its other antenna system is listed too.
              "INSERT INTO application VALUES (7, 50, 'BL-7', 'BL', 'LIC', 'KAAM', 1000)",
              "INSERT INTO application VALUES (8, 61, 'BL-8', 'BL', 'LIC', 'KOTH', 1010)",
              "INSERT INTO facility VALUES (50, 'OMAHA', 'NE', 'KAAM', 'OMAHA', 'US', 1000, 'NE', 'LIC')",
              "INSERT INTO facility VALUES (61, 'LINCOLN', 'NE', 'KOTH', 'LINCOLN', 'US', 1010, 'NE', 'LIC')",
              "INSERT INTO am_eng_data VALUES (7, 50, 'B', 'B', 'C', 'U', '', '')",
              "INSERT INTO am_eng_data VALUES (8, 61, 'B', 'B', 'C', 'U', '', '')",
              "INSERT INTO am_ant_sys VALUES (7, 901, 'DAN', 0, 's', 'N', 41.25, -96.0, -1, 'N', 'N', 'n', 300, 310, "
              "320, 'L', 'Y', 'N', 3, 5, '')",
              "INSERT INTO am_ant_sys VALUES (7, 902, 'ND', 0, 'A', 'N', 41.25, -96.0, 1.5, 'N', 'N', 'D', 300, 310, "
              "320, 'L', 'N', 'N', 1, 50, '')",
              "INSERT INTO am_ant_sys VALUES (8, 903, 'ND', 0, 'A', 'N', 40.8, -96.7, 1.5, 'N', 'N', 'U', 300, 310, "
              "320, 'L', 'N', 'N', 1, 5, '')"})
            d.Exec(QString::fromLatin1(sql));
    }
    DbState().gAMWorkDBPath = amDb;
    RegisterAm();
    RegisterAmWindows();
    main = std::make_unique<frmMain>();
    modPanelState::Panel().gSelAppID = 7;
    const std::size_t held = Held().size();
    main->RunItem(QStringLiteral("AddToContourList"));

    EXPECT_EQ(Held().size(), held) << "no contour before the user picks the AM station";
    frmDispAMData* results = frmDispAMData::Loaded();
    ASSERT_NE(results, nullptr) << "the AM search results were not opened";
    const QTableWidget* grid = results->DataGrid1;
    ASSERT_NE(grid, nullptr);
    EXPECT_EQ(grid->rowCount(), 2) << "the facility's two antenna systems, not the other station";
    for (const auto& a : msg->asked())
        EXPECT_FALSE(a.text.contains(QStringLiteral("Open an AM job first"))) << a.text.toStdString();
    results->close();
    DbState().gAMWorkDBPath.clear();
}
