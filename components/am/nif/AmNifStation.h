// One AM station that may put nighttime skywave interference on a study
// point: identity, path, skywave angles, radiation toward the point, its
// contribution to the root-sum-square sums and its inclusion flags.
// A value that could not be computed (no antenna data, no radiation, no
// path) is NaN, never 0, and Reason says why.
//
// The field order is the record's interface: NIF list files store the
// records field by field in this order. Lists are plain vectors (station 1
// is element 0; a selection that finds nothing is an empty list).
#pragma once

#include <QString>

#include <cstdint>
#include <vector>

// Values of the two inclusion fields; they combine as flags.
enum RSS_Include : std::int32_t {
    RSS_Eligible = 1,
    RSS_Selected = 2,
    RSS_Ineligible = 4,
};

struct AmNifStation_Type {
    QString Call;                // call sign
    std::int32_t App_ID = 0;     // application_id
    std::int32_t Ant_ID = 0;     // ant_sys_id
    std::int32_t Fac_ID = 0;     // facility_id
    bool Include = false;        // takes part in the sums; the caller may change it
    QString Country;
    std::int16_t Freq_kHz = 0;
    double Dist = 0;             // km, station to study point, great circle
    double Azimuth = 0;          // degrees, bearing at the station toward the point
    double El1 = 0;              // degrees, skywave elevation angles of the path
    double El2 = 0;
    double ElSvc = 0;
    double Elpk = 0;             // degrees, where the radiation between El1 and El2 peaks
    double Field1 = 0;           // mV/m at 1 km, that peak radiation
    double Field10 = 0;          // mV/m, 10 % skywave field times the protection multiplier
    QString Class;
    QString Status;              // domestic status name
    std::int32_t RSS50_Inc = 0;  // the 50 % sum: RSS_Eligible | RSS_Selected admitted, RSS_Ineligible excluded
    std::int32_t RSS25_Inc = 0;  // the 25 % sum, the same marks
    QString Comments;            // FCC staff comment, trimmed
    float SlantDist = 0;         // km, sqrt(Dist^2 + 200^2)
    double MidPtLat = 0;         // degrees, path midpoint
    double GeoMPL = 0;           // degrees, geomagnetic latitude of the midpoint, limited to +-60
    double FieldHoriz = 0;       // mV/m at 1 km toward the point in the horizontal plane
    double SkyWaveMult = 0;      // 10^(F10 / 20): 10 % field in uV/m for 100 mV/m at 1 km
    double NightLimit = 0;       // the caller's; the calculator never writes it
    QString Reason;              // why the calculator left the station out (empty when it did not)

    bool operator==(const AmNifStation_Type&) const = default;
};

using AmNifStationList = std::vector<AmNifStation_Type>;
