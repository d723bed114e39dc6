// The table shapes a new job database must have, typed in here from the job
// file layout (not taken from the code's own schema list), and a reader of a
// file's actual shape.
#pragma once

#include "platform/db/Database.h"

#include <QString>
#include <QStringList>

#include <string>
#include <utility>
#include <vector>

namespace jobshapes {


using Shape = std::vector<std::pair<QString, QStringList>>;

// Tables in creation order, each with "column type" in column order.
inline const Shape kFMJob = {
    {"am_data", {"application_id int", "comm_city varchar(20)", "comm_state char(2)", "party_id int",
                 "ant_mode char(3)", "lat int", "lon int", "fac_callsign char(13)"}},
    {"tv6_data", {"application_id int", "comm_city varchar(20)", "comm_state char(2)", "party_id int", "lat int",
                  "lon int", "antenna_id int", "fac_zone varchar(3)", "fac_callsign char(13)"}},
    {"tv6x_data", {"application_id int", "ant_rotation float", "vsd_service varchar(2)", "haat_rc_mtr float",
                   "rcamsl_horiz_mtr float", "effective_erp float", "tv_dom_status varchar(6)",
                   "freq_offset varchar(1)"}},
    {"party", {"party_id int", "party_address1 varchar(40)", "party_address2 varchar(40)",
               "party_company varchar(60)", "party_legal_name varchar(255)", "party_name varchar(60)",
               "party_city varchar(20)", "party_state char(2)", "party_country char(2)", "party_zip1 char(5)",
               "party_phone char(10)", "party_email varchar(60)"}},
    {"fm_data", {"application_id int", "party_id int", "lat int", "lon int", "cutoff_date timestamp",
                 "cp_exp_date timestamp", "app_arn char(12)", "app_service char(2)", "file_prefix char(10)",
                 "comm_city varchar(20)", "comm_state char(2)", "fac_callsign char(13)", "asrn int",
                 "border_code char(1)", "border_dist float", "elev_amsl float", "fm_dom_status varchar(6)",
                 "hag_horiz_rc_mtr float", "max_horiz_erp float", "station_channel int", "station_class varchar(2)",
                 "horiz_erp float", "vert_erp float", "facility_id int", "asd_service char(2)", "fac_type varchar(3)",
                 "haat_horiz_rc_mtr float", "rcamsl_horiz_mtr float", "ant_rotation float", "docket_num varchar(20)",
                 "bt_ind char(1)", "rule_73_215_req_ind char(1)", "da_ind char(1)", "antenna_id int",
                 "intl_class varchar(2)", "intl_status char(6)"}},
    {"places", {"name varchar(64)", "pop int", "lat int", "lon int"}},
    {"markers", {"name varchar(128)", "jdate char(5)", "lat int", "lon int", "ShowDot Bit", "ShowRing Bit",
                 "RingRadius int"}},
    {"information", {"CDate timestamp", "Comments varchar(255)", "Source varchar(255)", "TChan int",
                     "iGUID char(38)", "TLat float", "TLon float", "TClass char(2)", "TIClass char(2)",
                     "OffSetN float", "OffSetW float", "ScanRange int"}},
};

inline const Shape kTVJob = {
    {"information", kFMJob[7].second},
    {"am_data", {"application_id int", "comm_city varchar(20)", "comm_state char(2)", "party_id int",
                 "ant_mode char(3)", "biased_lat float", "biased_long float", "fac_callsign char(13)"}},
    {"tv_eng_data", {"application_id int", "antenna_id int", "asrn int", "border_code char(1)",
                     "electrical_deg float", "elev_amsl float", "fac_zone varchar(3)", "facility_id int",
                     "freq_offset char(1)", "haat_rc_mtr float", "hag_rc_mtr float", "effective_erp float",
                     "mechanical_deg float", "tilt_towards_azimuth float", "true_deg float",
                     "tv_dom_status varchar(6)", "vsd_service char(2)", "rcamsl_horiz_mtr float", "ant_rotation float",
                     "station_channel int", "dt_emission_mask char(1)", "site_number int", "biased_lat float",
                     "biased_long float", "elevation_antenna_id int"}},
    {"application", {"application_id int", "app_arn char(12)", "app_service char(2)", "facility_id int",
                     "file_prefix char(10)", "comm_city varchar(20)", "comm_state char(2)", "station_channel int",
                     "fac_callsign char(12)", "app_type varchar(4)", "assoc_facility_id int",
                     "network_affil varchar(100)", "sat_tv_ind char(1)", "comm_county char(20)", "comm_zip1 char(5)"}},
    {"dtv_allotment", {"state char(2)", "city varchar(20)", "analog_channel int", "digital_channel int", "erp float",
                       "haat float", "biased_lat float", "biased_long float"}},
    {"dtv_facility", {"facility_id int", "dtv_fac_status char(5)", "dtv_channel int"}},
    {"fac_party", {"facility_id int", "party_id int", "party_type char(5)"}},
    {"facility", {"comm_city varchar(20)", "comm_state char(2)", "fac_callsign char(12)", "fac_channel int",
                  "fac_country char(2)", "fac_service char(2)", "fac_type varchar(3)", "facility_id int",
                  "fac_status varchar(5)", "station_type char(1)", "assoc_facility_id int", "tsid_ntsc int",
                  "tsid_dtv int", "digital_status char(1)", "sat_tv char(1)", "network_affil varchar(100)",
                  "nielsen_dma varchar(60)"}},
    {"gen_app_indicators", {"application_id int", "edu_comm_flg char(1)"}},
    {"party", {"party_id int", "party_company varchar(60)", "party_legal_name varchar(255)", "party_name varchar(60)"}},
    {"markers", kFMJob[6].second},
};

inline Shape shapeOf(const QString& file)
{
    db::Database d(file, db::OpenMode::ReadOnly);
    Shape s;
    auto t = d.Prepare("SELECT name FROM sqlite_master WHERE type = 'table' ORDER BY rowid");
    while (t.Step()) {
        QStringList cols;
        auto c = d.Prepare("SELECT name, type FROM pragma_table_info(?1)");
        c.Bind(1, t.GetText(0));
        // SQLite reports a declared "int" as "INT": types compare without case.
        while (c.Step())
            cols << c.GetText(0) + " " + c.GetText(1).toLower();
        s.emplace_back(t.GetText(0), cols);
    }
    return s;
}

// One line per table, types in lower case, for readable differences.
inline std::string text(const Shape& s)
{
    std::string out;
    for (const auto& [table, cols] : s) {
        QStringList lower;
        for (const QString& c : cols) {
            const int sp = c.indexOf(' ');
            lower << c.left(sp) + " " + c.mid(sp + 1).toLower();
        }
        out += (table + ": " + lower.join(", ") + "\n").toStdString();
    }
    return out;
}


}  // namespace jobshapes
