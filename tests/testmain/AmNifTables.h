// An AM station database as it may come from another source: only the
// columns the night-interference calculator reads, in an order of their own,
// with SQLite's plain types. The calculator's tests, its window's and its fuzz
// seeds fill these tables.
#pragma once

namespace testutil {

inline constexpr const char* kAmNifTables =
    "CREATE TABLE am_ant_sys (ant_sys_id INTEGER, application_id INTEGER, dLat REAL, dLon REAL, am_dom_status TEXT,"
    " tower_count INTEGER, aug_count INTEGER, q_factor_custom_ind TEXT, q_Factor REAL, Power REAL,"
    " rms_Theoretical REAL, hours_operation TEXT);"
    "CREATE TABLE application (application_id INTEGER, fac_frequency INTEGER, fac_callsign TEXT, facility_id INTEGER);"
    "CREATE TABLE am_towers (ant_sys_id INTEGER, tower_num INTEGER, elec_hgt_deg REAL, field_ratio REAL,"
    " orientation_deg REAL, phasing_deg REAL, spacing_deg REAL, top_loaded_switch TEXT, topload_a REAL,"
    " topload_b REAL, topload_c REAL, topload_d REAL, tower_ref_switch TEXT, topload_apparent_hgt REAL);"
    "CREATE TABLE am_augs (ant_sys_id INTEGER, aug_id INTEGER, azimuth_deg REAL, radiation_aug REAL, span_deg REAL);"
    "CREATE TABLE intl_tracking (application_id INTEGER, intl_class TEXT, intl_status TEXT);"
    "CREATE TABLE am_eng_data (application_id INTEGER, facility_id INTEGER, station_class TEXT, region_2_class TEXT);"
    "CREATE TABLE facility (facility_id INTEGER, fac_frequency INTEGER, fac_callsign TEXT, fac_country TEXT);"
    "CREATE TABLE amcmnts (application_id INTEGER, comment TEXT);";

}  // namespace testutil
