// Column orders of the CDBS dump files the builder reads, 0-based, as the
// FCC's table definitions give them. A dump carries no header line, so this
// table is the only key to its fields; a column the FCC appends later shows up
// as an extra trailing field and is ignored. A change of layout is an edit of
// this table alone.
#include "tools/stationdb/CdbsLayouts.h"

namespace stationdb {

// A column's place in its list is its field number in the dump, so a name dropped or swapped in
// the middle shifts the fields after it without an error. The same name has different places in
// different tables: facility_id is field 14 of facility but field 3 of application, and antenna_id
// is field 4 of fm_eng_data but field 3 of tv_eng_data. Field numbers must therefore be looked up
// in the layout of the table being read.
const std::vector<CdbsLayout>& CdbsLayouts()
{
    // Built on the first call and kept until the program ends. Being local to the function, it is
    // ready even for a caller that runs during static initialization, and C++ guarantees a single
    // construction when threads arrive together. Each entry is the table name followed by its
    // columns.
    static const std::vector<CdbsLayout> layouts{
    {"facility",
     {
        "comm_city", "comm_state", "eeo_rpt_ind", "fac_address1", "fac_address2", "fac_callsign",
        "fac_channel", "fac_city", "fac_country", "fac_frequency", "fac_service", "fac_state",
        "fac_status_date", "fac_type", "facility_id", "lic_expiration_date", "fac_status", "fac_zip1",
        "fac_zip2", "station_type", "assoc_facility_id", "callsign_eff_date", "tsid_ntsc", "tsid_dtv",
        "digital_status", "sat_tv", "network_affil", "nielsen_dma", "tv_virtual_channel", "last_change_date",
     }},
    {"application",
     {
        "app_arn", "app_service", "application_id", "facility_id", "file_prefix", "comm_city", "comm_state",
        "fac_frequency", "station_channel", "fac_callsign", "general_app_service", "app_type",
        "paper_filed_ind", "dtv_type", "frn", "shortform_app_arn", "shortform_file_prefix", "corresp_ind",
        "assoc_facility_id", "network_affil", "sat_tv_ind", "comm_county", "comm_zip1", "comm_zip2",
        "app_code", "last_change_date",
     }},
    {"app_tracking",
     {
        "application_id", "app_status_date", "cutoff_date", "cutoff_type", "cp_exp_date", "app_status",
        "dtv_checklist", "amendment_stamped_date", "accepted_date", "tolling_code", "last_change_date",
     }},
    {"fm_eng_data",
     {
        "ant_input_pwr", "ant_max_pwr_gain", "ant_polarization", "ant_rotation", "antenna_id", "antenna_type",
        "application_id", "asd_service", "asrn_na_ind", "asrn", "avg_horiz_pwr_gain", "biased_lat",
        "biased_long", "border_code", "border_dist", "docket_num", "effective_erp", "elev_amsl",
        "elev_bldg_ag", "eng_record_type", "facility_id", "fm_dom_status", "gain_area", "haat_horiz_rc_mtr",
        "haat_vert_rc_mtr", "hag_horiz_rc_mtr", "hag_overall_mtr", "hag_vert_rc_mtr", "horiz_bt_erp",
        "horiz_erp", "lat_deg", "lat_dir", "lat_min", "lat_sec", "lon_deg", "lon_dir", "lon_min", "lon_sec",
        "loss_area", "max_ant_pwr_gain", "max_haat", "max_horiz_erp", "max_vert_erp", "multiplexor_loss",
        "power_output_vis_kw", "predict_coverage_area", "predict_pop", "rcamsl_horiz_mtr", "rcamsl_vert_mtr",
        "station_class", "terrain_data_src", "vert_bt_erp", "vert_erp", "num_sections", "present_area",
        "percent_change", "spacing", "terrain_data_src_other", "trans_power_output", "mainkey",
        "lat_whole_secs", "lon_whole_secs", "station_channel", "lic_ant_make", "lic_ant_model_num",
        "min_horiz_erp", "haat_horiz_calc_ind", "erp_w", "trans_power_output_w", "market_group_num",
        "last_change_date",
     }},
    {"tv_eng_data",
     {
        "ant_input_pwr", "ant_max_pwr_gain", "ant_polarization", "antenna_id", "antenna_type",
        "application_id", "asrn_na_ind", "asrn", "aural_freq", "avg_horiz_pwr_gain", "biased_lat",
        "biased_long", "border_code", "carrier_freq", "docket_num", "effective_erp", "electrical_deg",
        "elev_amsl", "elev_bldg_ag", "eng_record_type", "fac_zone", "facility_id", "freq_offset", "gain_area",
        "haat_rc_mtr", "hag_overall_mtr", "hag_rc_mtr", "horiz_bt_erp", "lat_deg", "lat_dir", "lat_min",
        "lat_sec", "lon_deg", "lon_dir", "lon_min", "lon_sec", "loss_area", "max_ant_pwr_gain", "max_erp_dbk",
        "max_erp_kw", "max_haat", "mechanical_deg", "multiplexor_loss", "power_output_vis_dbk",
        "power_output_vis_kw", "predict_coverage_area", "predict_pop", "terrain_data_src_other",
        "terrain_data_src", "tilt_towards_azimuth", "true_deg", "tv_dom_status", "upperband_freq",
        "vert_bt_erp", "visual_freq", "vsd_service", "rcamsl_horiz_mtr", "ant_rotation", "input_trans_line",
        "max_erp_to_hor", "trans_line_loss", "lottery_group", "analog_channel", "lat_whole_secs",
        "lon_whole_secs", "max_erp_any_angle", "station_channel", "lic_ant_make", "lic_ant_model_num",
        "dt_emission_mask", "site_number", "elevation_antenna_id", "last_change_date",
     }},
    {"am_ant_sys",
     {
        "ant_mode", "ant_sys_id", "application_id", "aug_count", "bad_data_switch", "domestic_pattern",
        "dummy_data_switch", "efficiency_restricted", "efficiency_theoretical", "feed_circ_other",
        "feed_circ_type", "hours_operation", "lat_deg", "lat_dir", "lat_min", "lat_sec", "lon_deg", "lon_dir",
        "lon_min", "lon_sec", "q_factor", "q_factor_custom_ind", "power", "rms_augmented", "rms_standard",
        "rms_theoretical", "tower_count", "eng_record_type", "biased_lat", "biased_long", "mainkey",
        "am_dom_status", "lat_whole_secs", "lon_whole_secs", "ant_dir_ind", "grandfathered_ind",
        "specified_hrs_range", "augmented_ind", "last_update_date",
     }},
    {"ant_make",
     {
        "antenna_id", "ant_make", "ant_model_num", "app_service", "standard_ind", "last_change_date",
     }},
    {"ant_pattern",
     {
        "antenna_id", "azimuth", "field_value", "additional_az_num", "last_change_date",
     }},
    };
    // Handed out by reference to const: callers share the one list, and pointers to its entries
    // stay good because the vector does not change after construction.
    return layouts;
}

// The name is compared exactly, case included, and without the extension: "facility" is found,
// "facility.dat" and "FACILITY" are not. The pointer belongs to the static list, so the caller may
// keep it but must not delete it.
const CdbsLayout* FindCdbsLayout(const std::string& table)
{
    // The loop variable has to be a reference. With a copy, the address returned would be that of
    // a local object gone at the return. A linear search is enough for a list this short.
    for (const CdbsLayout& l : CdbsLayouts())
        if (l.table == table)
            return &l;
    // An unlisted name is an ordinary answer, not an error: "ant_pattern" gives a layout,
    // "intl_tracking" gives nullptr, and the caller must test for it before using the columns.
    return nullptr;
}

}  // namespace stationdb
