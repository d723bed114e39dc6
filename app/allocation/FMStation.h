#pragma once
// FMStation_Type: one station as the FM station lists see it, the proposed
// station of the job included; the argument type of the separation lookup.
// Coordinates are decimal degrees (west and south negative), distances km.

#include <cstdint>
#include <string>

struct FMStation_Type {
    double lon = 0;          // NAD-83
    double lat = 0;          // NAD-83
    double lon27 = 0;
    double lat27 = 0;
    std::int16_t station_channel = 0;   // FM channel; 0 for TV channel 6 and AM stations
    std::int16_t chan_adj = -1;         // relation to the proposed channel: 0..4, 5 TV6, -1 none
    std::int16_t station_class_num = -1;  // FM class number, -1 none
    std::int16_t intl_class_num = -1;     // international class number, -1 none
    std::int16_t clear_207 = 0;         // 0 clear, 1 close, 2 short
    std::int16_t clear_215 = 0;
    std::string fac_callsign;
    std::string fm_dom_status;
    std::string rule_73_215_req_ind;
    std::string border_code;            // "A" for a station across the border
    double target_distance = 0;
    std::int16_t target_bearing = 0;
    double radius_207 = 0;
    double target_clearance_207 = 0;
    double radius_215 = 0;
    double target_clearance_215 = 0;
    double offset_up = 0;               // km north of the job centre
    double offset_right = 0;            // km west of the job centre
    std::string ant_mode;
    std::int16_t zone_index = 0;        // TV channel 6: 0 zone "1", 1 any other zone
    std::string service;                // "FM", "ED", a TV service code, "AM"
    std::string comm_city;
    std::string comm_state;
    float haat_horiz_rc_mtr = 0;
    float horiz_erp = 0;
    float vert_erp = 0;
    std::int32_t application_id = 0;
    std::string adjacency;
    std::string party_name;
    std::int32_t facility_id = 0;
    std::string asd_service;
};
