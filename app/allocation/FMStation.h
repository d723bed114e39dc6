#pragma once
// FMStation_Type: one station as the FM station lists see it, the proposed
// station of the job included; the argument type of the separation lookup.
// Coordinates are decimal degrees (west and south negative), distances km.

#include "platform/tools/Nad83Place.h"

#include <cstdint>
#include <optional>
#include <string>

// A station's site: one place, held in NAD 83; whoever needs it in NAD 27 asks
// it (Nad27), and it shifts that same place. The list writes both datums'
// columns of every row, thousands in a build, so the list's own sites are made
// WithNad27: the shift made once, from the place as it was given, and kept
// beside it. Nobody shifts bare figures by hand.
class StationSite {
public:
    StationSite() = default;
    // Implicit: a station's site is given as a place of whatever datum it comes in.
    StationSite(const GeoPlace& place) : nad83_(place), nad27_() {}  // NOLINT(google-explicit-constructor)
    static StationSite WithNad27(const GeoPlace& place)
    {
        StationSite s(place);
        s.nad27_ = place.ToNad27();
        return s;
    }

    double Lat() const { return nad83_.Lat(); }  // NAD 83
    double Lon() const { return nad83_.Lon(); }
    const Nad83Place& Nad83() const { return nad83_; }
    GeoPlace Nad27() const { return nad27_ ? *nad27_ : nad83_.ToNad27(); }
    operator const GeoPlace&() const { return nad83_.Place(); }  // NOLINT(google-explicit-constructor)

    // The place is the site; its kept NAD 27 form is only its shift.
    friend bool operator==(const StationSite& a, const StationSite& b) { return a.nad83_ == b.nad83_; }

private:
    Nad83Place nad83_;
    std::optional<GeoPlace> nad27_ = GeoPlace::Nad27(0, 0);  // a site never set: 0, 0 in both
};

struct FMStation_Type {
    StationSite site;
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
