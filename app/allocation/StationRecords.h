#pragma once
// The in-memory station records of the job station lists and the copies
// between a record and a row of the work tables `tempdisplay` and
// `TempCloseUpDisplay`:
//   - FMStation_Type (declared beside the separation lookup, which takes it):
//     FMStationToDBRec / DBRecToFMStation;
//   - TVStation_Type: TVStationToDBRec / DBRecToTVStation;
//   - AMStation_Type: DBRecToAMStation, and the four writers of the AM
//     station-database records (AmFacilityToDBRec, AmAntSysToDBRec,
//     AmAugsToDBRec, am_eng_dataToDBRec).
// Plus the small rules every list shares: channel relation, clearance state,
// channel text, position texts, bearing rounding.
//
// Units: decimal degrees (north and east positive), km, kW, m, MHz / kHz.
// Offsets are the map's: km north (offset_up) and km WEST (offset_right) of
// the list's origin.

#include "app/allocation/FMStation.h"
#include "app/allocation/TableAppender.h"
#include "platform/db/DbError.h"
#include "platform/tools/GeoPlace.h"
#include "platform/tools/TextNumber.h"

#include <QString>
#include <QVariant>

#include <array>
#include <cstdint>
#include <string>

namespace db {
class Cursor;
}

// --- TV --------------------------------------------------------------------

struct TVStation_Type {
    // The site in the datum its source gave it; the row's NAD 83 and NAD 27
    // columns are both asked of it.
    GeoPlace site;
    std::int16_t station_channel = 0;
    std::string fac_callsign;
    std::string tv_dom_status;
    std::string border_code;
    double target_distance = 0;   // km from the job centre
    std::int16_t target_bearing = 0;
    double target_clearance = 0;  // digital-into-digital clearance, km (negative: short)
    double offset_up = 0;         // km north of the job centre
    double offset_right = 0;      // km west of the job centre
    std::int16_t fac_zone = 0;    // TV zone, -1 when blank
    std::string vsd_service;      // list rows: the application's service code
    std::string comm_city;
    std::string comm_state;
    float rcamsl_horiz_mtr = 0;   // m AMSL
    float effective_erp = 0;      // kW
    std::int32_t application_id = 0;
    std::int32_t facility_id = 0;
    std::string party_name;
    double D2A_clearance = 0;     // digital-into-analog clearance, km
    std::int16_t chan_adj = 0;    // |proposed channel - station channel|
};

// --- AM --------------------------------------------------------------------

// One row of the AM station list. The four position texts are not filled by
// the reader (they stay as the caller left them).
struct AMStation_Type {
    std::string fac_callsign;
    GeoPlace site;                // the row's NAD 83 columns
    std::string latdms;
    std::string londms;
    std::string lon27dms;
    std::string lat27dms;
    std::string comm_city;
    std::string comm_state;
    float frequency = 0;          // kHz
    std::string station_class;
    float target_distance = 0;    // km from the list's origin
    float target_bearing = 0;     // degrees
    std::string adjacency;
    std::string party_name;
    float offset_up = 0;          // km north of the origin
    float offset_right = 0;       // km west of the origin
    float power = 0;              // kW
    std::string am_dom_status;
    std::string ant_mode;
    std::string domestic_pattern; // "Theoretical", "Standard" or "Augmented"
    float q_Factor = 0;           // -9999 unless the custom indicator is "Y"
    std::string q_factor_custom_ind;
    std::string bad_data_switch;
    std::string dummy_data_switch;
    std::string hours_operation;
    float rms_Theoretical = 0;
    std::string intl_status;
    std::string intl_class;
    std::string ant_dir_ind;
    std::int16_t aug_count = 0;
    std::int16_t tower_count = 0;
    std::int32_t ant_sys_id = 0;
    std::int32_t facility_id = 0;
    std::int32_t application_id = 0;
    float rms_Standard = 0;
    float rms_Augmented = 0;
};

namespace stationlist {

// The AM records of the station database, one value of any type per field
// (field n of the record is element n - 1). They live here, apart from the
// AM station file's records of the same names.
struct AmFacility_Type {
    std::array<QVariant, 9> f;   // comm_city comm_state fac_callsign fac_city fac_country
                                 // fac_frequency fac_state facility_id fac_status
};
struct AmAntSys_Type {
    std::array<QVariant, 24> f;  // see AmAntSysToDBRec for the columns
};
struct AmAug_Type {
    std::array<QVariant, 3> f;   // azimuth_deg radiation_aug span_deg
};
struct AmEngData_Type {
    std::array<QVariant, 8> f;   // application_id broadcast_schedule facility_id station_class
                                 // time_zone region_2_class specified_hours feed_circ_type
};


// --- shared rules ------------------------------------------------------------

// Channel relation of FM channel n to the proposed channel c: 0 co-channel,
// 1..3 first to third adjacent, 4 intermediate frequency (+-53, +-54), -1 none.
std::int16_t ChannelRelation(int proposed, int channel);
// The relation's text (gAdjNames: relation r is entry r + 1).
std::string RelationText(int relation);

// Clearance state of a clearance in km: 2 short (< 0), 1 close (0 <= x < 10),
// 0 clear (>= 10).
std::int16_t ClearanceState(double clearance_km);

// "<channel> : <MHz> MHz", the frequency (channel - 200) * 0.2 + 87.9 with one
// decimal ("201 : 88.1 MHz").
QString ChannelText(int channel);

// A bearing rounded to whole degrees, a half going to the even degree.
std::int16_t RoundBearing(double bearing_deg);

// "+DDD:MM:SS" / "-DDD:MM:SS" of an angle (seconds rounded). The sign is the
// angle's own, so -0.5 degrees gives "-000:30:00".
std::string DmsText(double deg);
// "N28:30:00" / "S..": hemisphere letter and two-digit degrees.
std::string LatText(double lat_deg);
// "W081:15:00" / "E..": hemisphere letter and three-digit degrees.
std::string LonText(double lon_deg);

// The site columns of a list row, each datum asked of the one place: `lat`,
// `latdms`, `lon` and `londms` NAD 83 (`lat83`... in the TV set, tvNames),
// `lat27`, `lat27dms`, `lon27` and `lon27dms` NAD 27.
void SiteToDBRec(const GeoPlace& site, TableAppender& row, bool tvNames);
// A row's site: its NAD 83 columns, read as the NAD 83 place they are.
GeoPlace DBRecSite(const db::Cursor& rec, bool tvNames);
// The same for a row of whichever set its table is (the TV set has lat83).
GeoPlace DBRecSite(const db::Cursor& rec);

// Datum shifts with the NADCON grids. A point outside every grid keeps its
// position (the shift is a few tens of metres, far below anything the lists
// measure); a missing grid file throws (an installation fault).
void ToNad27(double lon83, double lat83, double& lon27, double& lat27);
void ToNad83(double lon27, double lat27, double& lon83, double& lat83);

// The AM display words and number texts.
std::string AMStatusWord(const QString& code);
std::string AMPatternWord(const QString& code);
std::string AMHoursWord(const QString& code);
// "##,###.##": thousands grouped, at most two decimals, no forced digit, the
// decimal point kept: 1234.567 -> "1,234.57", 0.5 -> ".5", 100 -> "100.".
std::string HashNumberText(double value);
// Such a text read back as the number it shows, whole (textnumber::Read): the user's group
// separator only between groups of three digits before the point, the user's decimal point, as
// the writer put them. "612.5 mV/m" is no number, nor is "1,2345" or, with a "," for the group
// separator, "1,5": a text that only begins with a number, or is grouped in another way than the
// writer's, would give a number the list never showed.
textnumber::Reading HashNumberReading(const QString& text);
// Its value, 0 for a text that is empty or no number.
double HashNumberValue(const QString& text);

// A field of a stored row as a number: a value SQLite holds as a number is taken as it stands
// (a REAL stays the exact double; an infinity is too large); a text, or bytes, only when the
// whole of it is one number (textnumber::Read: "12abc", "2OOO", "1,5" and "inf" are none, a "+"
// and blanks round it are taken); a Null is Fault::Empty.
textnumber::Reading FieldNumber(const QVariant& value);
// What a required field that is no number throws: "Type mismatch: <column> "<text>" <what is
// wrong>", the text as it stands.
db::DbError FieldNotANumber(const QString& column, const QVariant& value, textnumber::Fault fault);
// AM frequency relation: "CoChan", "1st Adj", "2nd Adj", "3rd Adj" or " ".
std::string AMRelationText(float stationKHz, float jobKHz);

// --- records ---------------------------------------------------------------

// Every field to zero or the empty text.
void ClearStation(FMStation_Type& s);
void ClearTVStation(TVStation_Type& s);

// Writes the FM column set (tempdisplay or TempCloseUpDisplay) of the current
// new row. Throws std::out_of_range for a class number outside -1..19; the
// columns set before stay set.
void FMStationToDBRec(const FMStation_Type& s, TableAppender& row);
// Reads an FM row back. With reduceRadii the separations of a non-AM row are
// lowered by 0.5 km (never below 0) and the clearances and states follow; the
// stored row is not changed. Throws on a Null in any column but party_name;
// the fields read before keep their new values.
void DBRecToFMStation(const db::Cursor& rec, FMStation_Type& s, bool reduceRadii);
// The panel's reduce-radii choice: setting Map/gMapOptReduceRadii is "1".
bool ReduceRadiiSetting();

// Writes the TV column set of the current new row (not offset_up/offset_right).
void TVStationToDBRec(const TVStation_Type& s, TableAppender& row);
// Reads a TV row back (18 columns; the record is not cleared first).
void DBRecToTVStation(const db::Cursor& rec, TVStation_Type& s);

// Reads an AM row back.
void DBRecToAMStation(const db::Cursor& rec, AMStation_Type& s);

// The writers of the AM station-database records into a new row of their
// table, values unconverted.
void AmFacilityToDBRec(const AmFacility_Type& r, TableAppender& row);
void AmAntSysToDBRec(const AmAntSys_Type& r, TableAppender& row);
void AmAugsToDBRec(const AmAug_Type& r, TableAppender& row);
void am_eng_dataToDBRec(const AmEngData_Type& r, TableAppender& row);

}  // namespace stationlist
