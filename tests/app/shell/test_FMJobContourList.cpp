// The station table's "Add to Contour List" as the program wires it, in an
// FM job: a TV channel 6 station's Grade A and B contours and an FM
// station's own contours join the job's contour group.
#include "tests/app/contours/ContourFixture.h"

#include "app/allocation/modPanelState.h"
#include "app/am/windows/frmDispAMData.h"
#include "app/jobs/modDbState.h"
#include "app/shell/Registrations.h"
#include "app/shell/frmMain.h"
#include "tests/testmain/AmStationDb.h"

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
        testutil::CreateAmStationTables(d);
        // The job's application 7 is one of facility 50's; its other antenna system is listed too.
        testutil::AddAmRows(
            d, {{"application", "(7, 50, 'BL-7', 'BL', 'LIC', 'KAAM', 1000)"},
                 {"application", "(8, 61, 'BL-8', 'BL', 'LIC', 'KOTH', 1010)"},
                 {"facility", "(50, 'OMAHA', 'NE', 'KAAM', 'OMAHA', 'US', 1000, 'NE', 'LIC')"},
                 {"facility", "(61, 'LINCOLN', 'NE', 'KOTH', 'LINCOLN', 'US', 1010, 'NE', 'LIC')"},
                 {"am_eng_data", "(7, 50, 'B', 'B', 'C', 'U', '', '')"},
                 {"am_eng_data", "(8, 61, 'B', 'B', 'C', 'U', '', '')"},
                 {"am_ant_sys", "(7, 901, 'DAN', 0, 's', 'N', 41.25, -96.0, -1, 'N', 'N', 'n', 300, 310, 320, 'L', "
                                "'Y', 'N', 3, 5, '')"},
                 {"am_ant_sys", "(7, 902, 'ND', 0, 'A', 'N', 41.25, -96.0, 1.5, 'N', 'N', 'D', 300, 310, 320, 'L', "
                                "'N', 'N', 1, 50, '')"},
                 {"am_ant_sys", "(8, 903, 'ND', 0, 'A', 'N', 40.8, -96.7, 1.5, 'N', 'N', 'U', 300, 310, 320, 'L', "
                                "'N', 'N', 1, 5, '')"}});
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
