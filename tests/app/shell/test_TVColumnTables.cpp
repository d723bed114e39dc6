// The TV station-table and search-table columns as start-up builds them,
// field by field against the published column list, and how the saved
// choices under "Display" are read back.
#include "app/core/modGlobals.h"
#include "app/core/modSettings.h"
#include "app/database/SearchFields.h"
#include "app/database/modSrch.h"
#include "app/jobview/modStationTables.h"
#include "platform/tools/SettingsStore.h"

#include <QTemporaryDir>

#include <gtest/gtest.h>

#include <algorithm>
#include <vector>

#include <memory>

namespace {

// Checks the TV columns of the station table and the search table: what the built-in rows hold,
// and how saved visibility, order and width are laid over them. Position matters in the arrays of
// expected rows, since a row's index is both its default display order and the number in its
// settings keys. The fixture gives each test an empty store and resets the process-wide tables
// before and after. The loading tests pass LoadDisplayFields a table's three key prefixes with a
// pointer to its live rows, and reset the rows before a second load so that values come from the
// store.
struct StationCol {
    const char* field;
    const char* caption;
};
// The 22 rows in table order. A column put in the middle renumbers those after it, and with them
// the saved keys: gTVMapdisp3 belongs to the fourth row, Status.
const StationCol kStation[] = {
        {"facility_id", "Facility ID"},
        {"application_id", "Application ID"},
        {"party_name", "Owner"},
        {"tv_dom_status", "Status"},
        {"fac_callsign", "Callsign"},
        {"comm_city", "City Served"},
        {"comm_state", "State"},
        {"vsd_service", "Service"},
        {"app_arn", "ARN"},
        {"file_prefix", "Prefix"},
        {"lat27dms", "Lat (NAD27)"},
        {"lon27dms", "Lon (NAD27)"},
        {"station_channel", "Chan"},
        {"rcamsl_horiz_mtr", "AMSL-H"},
        {"effective_erp", "ERP"},
        {"hag_rc_mtr", "AGL"},
        {"target_distance", "Distance"},
        {"target_bearing", "Bearing"},
        {"lat83dms", "Lat (NAD83)"},
        {"lon83dms", "Lon (NAD83)"},
        {"D2D_clearance", "D-into-D Clearance"},
        {"D2A_clearance", "D-into-A Clearance"},
};

// Unlike a station column, a search column names its table in front of the field and carries an
// SQL type.
struct SearchCol {
    const char* field;
    const char* caption;
    const char* type;
};
// The first 75 search rows, 0 to 74. The reordering test finds three of them by caption and relies
// on their places: Station Channel at 26, Fac CallSign at 49 and Owner at 65.
const SearchCol kSearch[] = {
        {"tv_eng_data.tv_dom_status", "Domestic Status", "char(6)"},
        {"tv_eng_data.antenna_id", "Antenna ID", "int"},
        {"tv_eng_data.asrn", "Structure Reg #", "int"},
        {"tv_eng_data.border_code", "Border Code", "char(1)"},
        {"tv_eng_data.electrical_deg", "Electrical Downtilt", "float"},
        {"tv_eng_data.elev_amsl", "Site Elevation", "float"},
        {"tv_eng_data.fac_zone", "TV Zone", "varchar(3)"},
        {"tv_eng_data.facility_id", "Facility ID", "int"},
        {"tv_eng_data.freq_offset", "Frequency Offset", "char(1)"},
        {"tv_eng_data.haat_rc_mtr", "RC HAAT", "float"},
        {"tv_eng_data.hag_rc_mtr", "RC HAG", "float"},
        {"tv_eng_data.effective_erp", "Effective ERP", "float"},
        {"tv_eng_data.aural_freq", "Aural Frequency", "float"},
        {"tv_eng_data.docket_num", "Docket Number", "varchar(20)"},
        {"tv_eng_data.max_erp_dbk", "Max ERP dBk", "float"},
        {"tv_eng_data.max_haat", "Max HAAT", "float"},
        {"tv_eng_data.mechanical_deg", "Mechanical Downtilt", "float"},
        {"tv_eng_data.tilt_towards_azimuth", "Azimuth Tilted Towards", "float"},
        {"tv_eng_data.true_deg", "Mechanical True", "float"},
        {"tv_eng_data.upperband_freq", "Upperband Freq", "float"},
        {"tv_eng_data.vsd_service", "VSD Service", "char(2)"},
        {"tv_eng_data.rcamsl_horiz_mtr", "RC AMSL", "float"},
        {"tv_eng_data.ant_rotation", "Ant Rotation", "float"},
        {"tv_eng_data.input_trans_line", "Trans Line Input Power", "float"},
        {"tv_eng_data.analog_channel", "Analog Channel", "int"},
        {"tv_eng_data.max_erp_any_angle", "Max ERP Any Angle", "float"},
        {"tv_eng_data.station_channel", "Station Channel", "int"},
        {"tv_eng_data.lic_ant_make", "Ant Make", "varchar(3)"},
        {"tv_eng_data.lic_ant_model_num", "Ant Model", "varchar(60)"},
        {"tv_eng_data.dt_emission_mask", "Emission Mask", "char(1)"},
        {"tv_eng_data.site_number", "Site Number", "int"},
        {"application.app_arn", "App ARN", "char(12)"},
        {"application.app_service", "App Svc", "char(2)"},
        {"application.application_id", "Application ID", "int"},
        {"application.file_prefix", "Prefix", "char(10)"},
        {"application.comm_city", "Application City", "varchar(20)"},
        {"application.comm_state", "Application State", "char(2)"},
        {"application.station_channel", "Application Channel", "int"},
        {"application.fac_callsign", "Application CallSign", "char(12)"},
        {"application.app_type", "App Type", "varchar(4)"},
        {"application.dtv_type", "DTV Type", "varchar(8)"},
        {"application.assoc_facility_id", "Application Assoc Fac ID", "int"},
        {"application.network_affil", "Application Network Affil", "varchar(100)"},
        {"application.comm_county", "Application County", "char(20)"},
        {"dtv_facility.dtv_fac_status", "DTV Fac Status", "char(5)"},
        {"dtv_facility.dtv_channel", "DTV Channel", "int"},
        {"elevation_ant_make.elevation_antenna_id", "Elevation Antenna ID", "int"},
        {"facility.comm_city", "Fac City", "varchar(20)"},
        {"facility.comm_state", "Fac State", "char(2)"},
        {"facility.fac_callsign", "Fac CallSign", "char(12)"},
        {"facility.fac_channel", "Fac Channel", "int"},
        {"facility.fac_service", "Fac Service", "char(2)"},
        {"facility.fac_type", "Fac Type", "varchar(3)"},
        {"facility.fac_status", "Fac Status", "varchar(5)"},
        {"facility.station_type", "Fac Station Type", "char(1)"},
        {"facility.assoc_facility_id", "Facility Assoc Facility ID", "int"},
        {"facility.tsid_ntsc", "TSID NTSC", "int"},
        {"facility.tsid_dtv", "TSID DTV", "int"},
        {"facility.digital_status", "Digital Status", "char(1)"},
        {"facility.network_affil", "Facility Network Affil", "varchar(100)"},
        {"facility.nielsen_dma", "Nielsen DMA", "varchar(60)"},
        {"gen_app_indicators.edu_comm_flg", "Edu/Comm Flag", "char(1)"},
        {"party.party_id", "Party ID", "int"},
        {"party.party_company", "Company", "varchar(60)"},
        {"party.party_legal_name", "Legal Name", "varchar(255)"},
        {"party.party_name", "Owner", "varchar(60)"},
        {"supp_facility.parent_facility_id", "Parent Facility ID", "int"},
        {"supp_facility.supp_type", "Supp Type", "varchar(5)"},
        {"supp_facility.supp_callsign", "Supp Callsign", "varchar(12)"},
        {"supp_facility.supp_fac_status", "Supp Fac Status", "varchar(5)"},
        {"supp_facility.status_date", "Supp Status Date", "timestamp"},
        {"supp_facility.site_number", "Supp Site Number", "int"},
        {"supp_facility.fac_channel", "Supp Channel", "int"},
        {"supp_facility.comm_city", "Supp City", "char(20)"},
        {"supp_facility.comm_state", "Supp State", "char(2)"},
};
// The last 17 search rows, 75 to 91. One name is enough for each because it is also the caption,
// and the table prefix and the type are the same for all of them. Row 75 is thus
// tv_app_indicators.rule_73_610_ind.
const char* const kIndicators[] = {"rule_73_610_ind",     "rule_73_614_ind",        "rule_73_685ab_ind",
                                   "rule_73_685dg_ind",   "rule_74_705_ind",        "rule_74_706_ind",
                                   "rule_74_707_ind",     "rule_73_622_ind",        "rule_73_62_ind",
                                   "rule_1_1307_ind",     "rule_73_625_ind",        "rule_73_623a_ind",
                                   "rule_73_1690c_3_ind", "rule_74_786d_ind",       "rule_74_786e_wirels_ind",
                                   "rule_74_786e_agr_ind", "rule_74_786e_notif_ind"};

// Each test has a store in a temporary folder, so it neither reads nor changes the settings of
// whoever runs it.
class TVColumnTables : public ::testing::Test {
protected:
    void SetUp() override
    {
        // A fatal failure in SetUp makes GoogleTest skip the test body, so no test runs without a
        // folder for its store.
        ASSERT_TRUE(tmp.isValid());
        ResetGlobals();
        store = std::make_unique<SettingsStore>(tmp.filePath(QStringLiteral("settings")));
        SetSettingsStoreForTesting(store.get());
        // The tables outlive a single test, so whatever an earlier one loaded into them is dropped
        // here.
        stationtables::ResetColumnTables();
        searchfields::ResetSearchFields();
    }
    void TearDown() override
    {
        // The store is detached while it is still alive. It is destroyed with the fixture, after
        // TearDown, and the settings must not be left pointing at it.
        SetSettingsStoreForTesting(nullptr);
        stationtables::ResetColumnTables();
        searchfields::ResetSearchFields();
    }
    // Declared before store and so destroyed after it: the folder is still there when the store
    // goes.
    QTemporaryDir tmp;
    std::unique_ptr<SettingsStore> store;
};

TEST_F(TVColumnTables, FixedFieldsOfEveryRow)
{
    // LoadDisplayFields is not called in this test, so the values compared are the built-in ones.
    const auto& station = stationtables::gTVMapDispFields();
    // Has to stop the test on a mismatch, because the loop indexes kStation by the length of the
    // live table.
    ASSERT_EQ(station.size(), std::size(kStation));
    for (std::size_t n = 0; n < station.size(); ++n) {
        EXPECT_EQ(station[n].FieldName, QLatin1String(kStation[n].field)) << n;
        EXPECT_EQ(station[n].Caption, QLatin1String(kStation[n].caption)) << n;
        EXPECT_TRUE(station[n].SqlType.isEmpty()) << n;
        EXPECT_TRUE(station[n].Disp) << n;
        EXPECT_EQ(station[n].DispOrdr, static_cast<int>(n)) << n;
        EXPECT_EQ(station[n].ColWidth, 0) << n;
    }
    const auto& search = searchfields::gTVDispFields();
    // 75 named rows and 17 indicators. The assert also bounds the index into kIndicators below,
    // which reaches 16 at n = 91.
    ASSERT_EQ(search.size(), 92u);
    for (std::size_t n = 0; n < search.size(); ++n) {
        // char(1) is the type of every indicator row, and it stands unless a named row replaces
        // it.
        QString field, caption, type = QStringLiteral("char(1)");
        if (n < std::size(kSearch)) {
            field = QLatin1String(kSearch[n].field);
            caption = QLatin1String(kSearch[n].caption);
            type = QLatin1String(kSearch[n].type);
        } else {
            // Indicators are counted from the end of the named rows: n = 80 gives index 5,
            // rule_74_706_ind.
            caption = QLatin1String(kIndicators[n - std::size(kSearch)]);
            field = QStringLiteral("tv_app_indicators.") + caption;
        }
        EXPECT_EQ(search[n].FieldName, field) << n;
        EXPECT_EQ(search[n].Caption, caption) << n;
        EXPECT_EQ(search[n].SqlType, type) << n;
        EXPECT_TRUE(search[n].Disp) << n;
    }
    // Nothing saved: every column in its row's place.
    for (std::size_t n = 0; n < search.size(); ++n)
        EXPECT_EQ(search[n].DispOrdr, static_cast<int>(n)) << n;
}

// A fresh user folder: the search grid stands in table order; a saved order
// wins.
TEST_F(TVColumnTables, TheSearchGridStandsInTableOrderUntilTheUserReordersIt)
{
    // LoadDisplayFields gets the key prefixes, to which the row number is added, and a pointer to
    // the live rows. The same descriptor is used again after ResetSearchFields, so that reset must
    // refill the container and not put another in its place.
    const DisplayFieldTable search{QStringLiteral("gTVdisp"), QStringLiteral("gTVdispOrdr"),
                                   QStringLiteral("gTVColWidth"), &searchfields::gTVDispFields()};
    // The store is still empty, so loading must leave the rows in table order.
    LoadDisplayFields(search);
    EXPECT_EQ(modSrch::ShownCaptions(searchfields::gTVDispFields()).mid(0, 3),
              (QStringList{"Domestic Status", "Antenna ID", "Structure Reg #"}));

    // The user's saved order (here the call sign, the channel and the owner
    // first, the rest one place further on each) stands.
    auto& s = Settings();
    const std::size_t rows = searchfields::gTVDispFields().size();
    for (std::size_t n = 0; n < rows; ++n) {
        const QString caption = searchfields::gTVDispFields()[n].Caption;
        // The three captions that move to the front get their new place here. -1 marks a row that
        // only makes room for them.
        const int lead = caption == QLatin1String("Fac CallSign")      ? 0
                         : caption == QLatin1String("Station Channel") ? 1
                         : caption == QLatin1String("Owner")           ? 2
                                                                        : -1;
        // Rows move back three places, less one for each moved column that stood before them. Row
        // 0 goes to 3, row 27 to 27 + 3 - 1 = 29, row 50 to 51, and row 66 stays at 66. Together
        // with places 0 to 2 this fills 0 to 91 with no place taken twice. If one of the three
        // columns changes its row, 26, 49 or 65 here has to change with it.
        const int shift = (n > 26 ? 1 : 0) + (n > 49 ? 1 : 0) + (n > 65 ? 1 : 0);
        // Each row's order is saved as text under its own key: gTVdispOrdr49, the call sign's,
        // gets 0.
        s.SaveSetting(Globals().AppTitle, QStringLiteral("Display"), QStringLiteral("gTVdispOrdr%1").arg(n),
                      QString::number(lead >= 0 ? lead : static_cast<int>(n) + 3 - shift));
    }
    // Drops the order held in memory, so the one read next can come only from the store.
    searchfields::ResetSearchFields();
    LoadDisplayFields(search);
    // No visibility was saved, so no column is left out of the captions. Domestic Status, row 0,
    // comes right after the three moved ones, at place 3.
    EXPECT_EQ(modSrch::ShownCaptions(searchfields::gTVDispFields()).mid(0, 4),
              (QStringList{"Fac CallSign", "Station Channel", "Owner", "Domestic Status"}));
}

TEST_F(TVColumnTables, SavedChoicesReadBackUnderTheirKeys)
{
    // Rows 3 and 4 hidden with no order saved: 3, 4 and 5 take order 3 and
    // the shown rows keep 0..19.
    auto& s = Settings();
    // The number follows the prefix directly: gTVMapdisp3 is row 3's visibility, while its order
    // would be under gTVMapdispOrdr3.
    s.SaveSetting(Globals().AppTitle, QStringLiteral("Display"), QStringLiteral("gTVMapdisp3"), QStringLiteral("False"));
    s.SaveSetting(Globals().AppTitle, QStringLiteral("Display"), QStringLiteral("gTVMapdisp4"), QStringLiteral("False"));
    s.SaveSetting(Globals().AppTitle, QStringLiteral("Display"), QStringLiteral("gTVMapColWidth21"), QStringLiteral("1440"));
    // The last search row. Both tables save under the same section, and only the prefixes
    // gTVMapdisp and gTVdisp keep them apart.
    s.SaveSetting(Globals().AppTitle, QStringLiteral("Display"), QStringLiteral("gTVdisp91"), QStringLiteral("False"));
    const DisplayFieldTable station{QStringLiteral("gTVMapdisp"), QStringLiteral("gTVMapdispOrdr"),
                                    QStringLiteral("gTVMapColWidth"), &stationtables::gTVMapDispFields()};
    const DisplayFieldTable search{QStringLiteral("gTVdisp"), QStringLiteral("gTVdispOrdr"),
                                   QStringLiteral("gTVColWidth"), &searchfields::gTVDispFields()};
    LoadDisplayFields(station);
    LoadDisplayFields(search);
    // A reference to the live rows, not a copy, so after the reset and reload further down it
    // shows the newly loaded values.
    const auto& t = stationtables::gTVMapDispFields();
    // Without a saved order a row takes the number of shown rows before it, and a hidden row does
    // not raise that number. Rows 3 and 4 both take 3, row 5 takes 3 as well but is shown, and so
    // row 6 takes 4.
    const int orders[] = {0, 1, 2, 3, 3, 3, 4};
    for (int n = 0; n < 7; ++n)
        EXPECT_EQ(t[static_cast<std::size_t>(n)].DispOrdr, orders[n]) << n;
    EXPECT_FALSE(t[3].Disp);
    EXPECT_TRUE(t[5].Disp);
    // 21 rows come before this one and two of them are hidden: 21 - 2 = 19.
    EXPECT_EQ(t[21].DispOrdr, 19);
    EXPECT_EQ(t[21].ColWidth, 1440);
    EXPECT_FALSE(searchfields::gTVDispFields()[91].Disp);
    // This row is hidden too, but rows 0 to 90 are all shown, so the count reaches 91 and equals
    // the index.
    EXPECT_EQ(searchfields::gTVDispFields()[91].DispOrdr, 91);

    // What shutdown writes reads back into the same values.
    SaveDisplayFields(station);
    // A real copy, taken before the reset, because t follows the live rows and would otherwise be
    // compared with itself.
    const std::vector<DispField_Type> before = t;
    // Without this reset the old values would still be in memory, and a value that was never
    // written could pass as read back.
    stationtables::ResetColumnTables();
    LoadDisplayFields(station);
    for (std::size_t n = 0; n < before.size(); ++n) {
        EXPECT_EQ(t[n].Disp, before[n].Disp) << n;
        // Includes the shared order: rows 3, 4 and 5 must all come back with 3, not be spread out
        // to 3, 4 and 5.
        EXPECT_EQ(t[n].DispOrdr, before[n].DispOrdr) << n;
        EXPECT_EQ(t[n].ColWidth, before[n].ColWidth) << n;
    }
}

}  // namespace
