// The stations a build gathers from its inputs, before they are written into
// the FM, TV and AM station databases, and the account of what was read and
// refused.
//
// Positions are held in degrees NAD 27, latitude north positive and longitude
// WEST positive, as the station databases keep them; readers of NAD 83 inputs
// convert on the way in.
#pragma once

#include <QString>

#include <array>
#include <cstdint>
#include <map>
#include <optional>
#include <stdexcept>
#include <string>
#include <vector>

namespace stationdb {

// Bad input: the build stops, naming the file, the line where the record
// starts and the field.
class InputError : public std::runtime_error {
public:
    InputError(const std::string& file, long line, const std::string& field, const std::string& what);
    // The message less its "file:line: " head ("field erp_h: '0.x' is not a number").
    std::string Detail() const;
    std::string file;
    long line;
    std::string field;
};

using OptD = std::optional<double>;
using OptI = std::optional<std::int64_t>;

// Where a row came from, for the refusal and datum notes.
struct Origin {
    std::string file;
    long line = 0;
};

struct FMStation {
    Origin from;
    std::int64_t applicationId = 0;
    OptI facilityId;
    QString callsign, city, state, country, status, service = QStringLiteral("FM"), stationClass;
    QString filePrefix, arn, licensee;
    // CDBS facility type ("H", "ED", "L", "FT", "FTB"); empty where no source
    // gives it.
    QString facType;
    int channel = 0;
    OptD erpH_kw, erpV_kw, maxErpH_kw, haatH_m, rcamslH_m, hagH_m, elevAmsl_m, rotation_deg;
    OptI antennaId, asrn;
    bool directional = false;
    double lat = 0, lonW = 0;
};

// One mode of operation of an AM station (day, night, critical hours,
// unlimited): the FCC lists each mode as its own antenna-system row.
struct AMStation {
    Origin from;
    std::int64_t applicationId = 0;
    std::int64_t antSysId = 0;
    // The application's number in the am_data tables of the FM and TV
    // databases, which number LMS-only records in the FM range.
    std::int64_t amDataApplicationId = 0;
    OptI facilityId;
    // The mode as the source spells it ("DAY", or a CDBS antenna mode), as
    // the am_data tables keep it.
    QString mode;
    QString callsign, domClass, intlClass, status, city, state, country, filePrefix, arn, licensee;
    // The antenna mode ("ND1", "DAN", ...) and the one-letter hours of
    // operation ("D", "N", "U", "C", ...) as the AM tables keep them.
    QString antMode, hours;
    OptD frequency_khz, power_kw;
    bool directional = false;
    double lat = 0, lonW = 0;
};

struct TVStation {
    Origin from;
    std::int64_t applicationId = 0;
    OptI facilityId;
    QString callsign, city, state, country, service, status, filePrefix, arn, licensee, zone;
    int channel = 0;
    OptD erp_kw, haat_m, rcamsl_m, rotation_deg, tilt_deg;
    OptI antennaId, siteNumber;
    double lat = 0, lonW = 0;
    // A distributed-transmission station's reference record, which the
    // transmitter sites (siteNumber 1..9) of its facility stand beside.
    bool dtsParent = false;
    // A transmitter site of a distributed-transmission station: a row of its
    // own under DtsSiteApplicationId, the rest of its record its parent's.
    bool dtsSite = false;
};

// A horizontal pattern of the FCC pattern database: relative field at each
// whole degree 0..359.
struct Pattern {
    QString make, model;
    std::array<float, 360> field{};
};

// A TV antenna's horizontal pattern as a station record gives it: the
// relative field every 10 degrees and any further (azimuth, field) points.
struct TvPattern {
    std::vector<std::pair<double, double>> points;
};

struct Refusal {
    Origin from;
    std::string reason;
    // A row the reader could not make sense of (a field that is not a
    // number, a row of the wrong shape): listed one by one in the summary.
    bool bad = false;
};

// One station of the FCC's post-auction (2017 repack) channel assignment; a
// distributed-transmission station has a row per transmitter site.
struct TvAssignment {
    Origin from;
    std::int64_t facilityId = 0;
    OptI site;
    QString callsign, city, state;
    int channel = 0, preAuctionChannel = 0;
    double lat = 0, lonW = 0;   // NAD 27 once read
    OptD rcamsl_m, haat_m, erp_kw, rotation_deg;
    OptI antennaId;
    QString antennaText;   // an antenna named by a text, not a pattern number
    bool directional = false;
};

struct StationSet {
    std::vector<FMStation> fm;
    std::vector<AMStation> am;
    std::vector<TVStation> tv;
    std::map<std::int32_t, Pattern> patterns;
    // TV directional patterns by antenna id; a second record naming the same
    // antenna with other values keeps the first, and is counted here.
    std::map<std::int32_t, TvPattern> tvPatterns;
    long tvPatternConflicts = 0;

    // Records read per input table ("fm_eng_data", "query FM", ...), in the
    // order the tables were first read.
    std::vector<std::pair<std::string, long>> read;
    std::vector<Refusal> refused;
    // Positions that no NADCON grid covers: kept as given, reported.
    std::vector<Refusal> unconverted;
    // Rows read and deliberately not written, by kind ("FA rows (FM
    // allotments)"), in the order first met.
    std::vector<std::pair<std::string, long>> skipped;

    // The post-auction channel assignment, until it is joined with the TV
    // stations read from the baseline (JoinPostAuction).
    std::vector<TvAssignment> tvAssignments;
    // The join's account: stations in one file and not the other ("KXXX
    // (facility 123)"), the baseline's stations of other countries kept on
    // their channels, and the stations that changed channel.
    std::vector<std::string> tvOnlyInBaseline, tvOnlyInPostAuction, tvPatternMissing;
    long tvKeptOtherCountries = 0, tvMoved = 0;

    void CountRead(const std::string& table, long n);
    void CountSkipped(const std::string& what);
    void Refuse(const Origin& from, const std::string& reason) { refused.push_back({from, reason}); }
    void RefuseBad(const Origin& from, const std::string& reason) { refused.push_back({from, reason, true}); }
};

// A stable application number for a record that only has an LMS application
// id (32 hex digits): a hash of the id in 10,000,000 .. 100,000,000. That is
// above the CDBS numbers of the stations these records come with and below
// 100,000,001, where the program numbers the stations a user adds or edits,
// so a real station is never listed as a user's ("ED").
std::int64_t NumberFromLmsId(const std::string& lmsId);

// The same for an AM record (an application or an antenna system): in
// 10,000,000 .. 19,999,999, below 20,000,000, where an AM job numbers the
// stations its user defines or edits.
std::int64_t AMNumberFromLmsId(const std::string& lmsId);

// Gives each FM station without a facility type the type another record of
// the same facility carries (a facility's type is the facility's, whichever
// filing names it); a facility no record types stays without.
void FillFacilityTypes(StationSet& set);

// The application number a distributed-transmission site is written under:
// the TV tables key an engineering row by its application alone, and the
// FCC's files give the sites none. 80,000,000 + facility * 10 + site, above
// every CDBS application number and below the numbers the program gives
// user-defined stations; nothing for a site outside 1..9 or a facility that
// would leave that range.
std::optional<std::int64_t> DtsSiteApplicationId(std::int64_t facilityId, std::int64_t site);

// NAD 83 -> NAD 27 with the program's NADCON grids; a point outside every grid
// keeps its position and is noted in the set. lonW positive west.
void ToNad27(StationSet& set, const Origin& from, double& lat, double& lonW);

}  // namespace stationdb
