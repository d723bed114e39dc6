#pragma once
// What each column of an FM set row (tempdisplay, TempCloseUpDisplay) holds
// of the record: the one definition that both ways of storing a row follow,
// FMStationToDBRec (by column name, through a TableAppender) and FMRowWriter
// (one prepared statement over the table's columns, or row images).

#include "app/allocation/FMStation.h"

#include <string>

namespace stationlist {

// In the order FMStationToDBRec writes them (a row whose writing fails keeps
// the columns before the failure).
enum FMField : int {
    kApplicationId, kFacCallsign, kLat, kLon, kLat27, kLon27, kCommCity, kCommState, kBorderCode,
    kStationChannel, kChannelText, kStationClass, kIntlClass, kRule215, kTargetDistance, kTargetBearing,
    kRadius207, kRadius215, kClearance207, kClearance215, kChanAdj, kClear207, kClear215, kOffsetUp,
    kOffsetRight, kService, kLatDms, kLonDms, kLat27Dms, kLon27Dms, kVertErp, kFacilityId, kAsdService,
    kHorizErp, kHaat, kFmDomStatus, kAdjacency, kPartyName, kFMFieldCount
};

inline constexpr const char* kFMFieldColumns[kFMFieldCount] = {
    "application_id", "fac_callsign", "lat", "lon", "lat27", "lon27", "comm_city", "comm_state", "border_code",
    "station_channel", "channel_text", "station_class", "intl_class", "rule_73_215_req_ind", "target_distance",
    "target_bearing", "radius_207", "radius_215", "target_clearance_207", "target_clearance_215", "chan_adj",
    "clear_207", "clear_215", "offset_up", "offset_right", "service", "latdms", "londms", "lat27dms", "lon27dms",
    "vert_erp", "facility_id", "asd_service", "horiz_erp", "haat_horiz_rc_mtr", "fm_dom_status", "adjacency",
    "party_name"};

// Gives the value of `field` to the sink, as one of
//   sink.Int(std::int64_t), sink.Double(double), sink.Text(const std::string&),
//   sink.Class(int number)     (a class number's text: station and international class),
//   sink.Channel(int channel)  (the channel's text; a channel of 0 has none: Null),
//   sink.Position(int which)   (the texts of lat, lon, lat27, lon27: 0..3),
//   sink.Null()                (a field outside the list).
template <class Sink>
void PutFMField(const FMStation_Type& s, int field, Sink& sink)
{
    switch (field) {
    case kApplicationId: sink.Int(s.application_id); break;
    case kFacCallsign: sink.Text(s.fac_callsign); break;
    case kLat: sink.Double(s.site.Lat()); break;
    case kLon: sink.Double(s.site.Lon()); break;
    case kLat27: sink.Double(s.site.Nad27().Lat()); break;
    case kLon27: sink.Double(s.site.Nad27().Lon()); break;
    case kCommCity: sink.Text(s.comm_city); break;
    case kCommState: sink.Text(s.comm_state); break;
    case kBorderCode: sink.Text(s.border_code); break;
    case kStationChannel: sink.Int(s.station_channel); break;
    case kChannelText:
        if (s.station_channel != 0)
            sink.Channel(s.station_channel);
        else
            sink.Null();
        break;
    case kStationClass: sink.Class(s.station_class_num); break;
    case kIntlClass: sink.Class(s.intl_class_num); break;
    case kRule215: sink.Text(s.rule_73_215_req_ind); break;
    case kTargetDistance: sink.Double(s.target_distance); break;
    case kTargetBearing: sink.Int(s.target_bearing); break;
    case kRadius207: sink.Double(s.radius_207); break;
    case kRadius215: sink.Double(s.radius_215); break;
    case kClearance207: sink.Double(s.target_clearance_207); break;
    case kClearance215: sink.Double(s.target_clearance_215); break;
    case kChanAdj: sink.Int(s.chan_adj); break;
    case kClear207: sink.Int(s.clear_207); break;
    case kClear215: sink.Int(s.clear_215); break;
    case kOffsetUp: sink.Double(s.offset_up); break;
    case kOffsetRight: sink.Double(s.offset_right); break;
    case kService: sink.Text(s.service); break;
    case kLatDms: sink.Position(0); break;
    case kLonDms: sink.Position(1); break;
    case kLat27Dms: sink.Position(2); break;
    case kLon27Dms: sink.Position(3); break;
    case kVertErp: sink.Double(static_cast<double>(s.vert_erp)); break;
    case kFacilityId: sink.Int(s.facility_id); break;
    case kAsdService: sink.Text(s.asd_service); break;
    case kHorizErp: sink.Double(static_cast<double>(s.horiz_erp)); break;
    case kHaat: sink.Double(static_cast<double>(s.haat_horiz_rc_mtr)); break;
    case kFmDomStatus: sink.Text(s.fm_dom_status); break;
    case kAdjacency: sink.Text(s.adjacency); break;
    case kPartyName: sink.Text(s.party_name); break;
    default: sink.Null(); break;
    }
}

}  // namespace stationlist
