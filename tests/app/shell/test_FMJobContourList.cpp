// The station table's "Add to Contour List" as the program wires it, in an
// FM job: a TV channel 6 station's Grade A and B contours and an FM
// station's own contours join the job's contour group.
#include "tests/app/contours/ContourFixture.h"

#include "app/allocation/modPanelState.h"
#include "app/jobs/modDbState.h"
#include "app/shell/Registrations.h"
#include "app/shell/frmMain.h"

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
