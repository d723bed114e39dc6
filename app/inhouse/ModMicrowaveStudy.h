#pragma once
// The STL 944-952 MHz frequency search over ULS microwave source databases
// (SQLite, tables named after the ULS record types HD, LO, AN, BC, EM, EN, MW,
// plus LatLon with one row per location and its decimal coordinates).
//
// 1. MakeMWChan900database reduces one source database to the locations
//    within 606 km of the path's TX end, tagged with distance, bearing and
//    whether they lie in the path's keyhole, with their systems' rows in the
//    tables AN_N ... MW_N and the working tables Segments, Info, Contributer.
// 2. CombineOutFiles merges the licence and application studies into the
//    destination database.
// 3. WeighMW900 weighs every 25 kHz segment by the co-channel contributors
//    within 60 km (1000), 60-125 km (250) and beyond 125 km in the keyhole
//    (15), and lists them per band segment in "<database>.csv".
// 4. MakeEntityList writes the contributors' licensee addresses.
//
// Every step builds its output under a temporary name in the output folder
// and puts it in place only when whole; a failure throws std::runtime_error
// naming the cause and leaves earlier files as they were.

#include "app/inhouse/ModMicrowave.h"

#include <QString>
#include <QStringList>

#include <array>
#include <cstdint>
#include <functional>
#include <vector>

namespace ModMicrowave {

inline constexpr double kStudyReach_km = 606.0;
inline constexpr double kSearchHalfSide_km = 857.0;

// lat/lon: index 0 the TX end, 1 the RX end (decimal degrees, east positive).
// `yield` is called once per candidate location.
void MakeMWChan900database(const std::array<double, 2>& lat, const std::array<double, 2>& lon,
                           const QString& sourcePath, const QString& studyPath,
                           const std::function<void()>& yield = {});

void CombineOutFiles(const QString& firstPath, const QString& secondPath, const QString& destinationPath);

// The contributor list file of a study database: its name with ".csv".
QString ContributorListPath(const QString& studyPath);
void WeighMW900(const QString& studyPath);

// --- licensee mailing list ---

struct EntityAddress_Type {
    QString entity_name, first_name, mi, last_name, Suffix, attention_line, street_address, po_box, City, State;
    QString Zip, ZipExt, ReLine;
};
bool CheckAddress(const EntityAddress_Type& a);
// Contact, name, street and city lines, each followed by TAB (tabSeparated)
// or CR LF.
QString FormatAddress(const EntityAddress_Type& a, bool tabSeparated);
// Systems contributing within centre +- (1 + bandwidth / 2) MHz: one address
// block each at outPath and one tab-separated line each at outPath + ".csv".
void MakeEntityList(const QString& studyPath, const QString& outPath, double centre_mhz, double bandwidth_mhz);

// --- map of contributors ---

struct MWArrow {
    double lat0 = 0, lon0 = 0, lat1 = 0, lon1 = 0;
    std::int32_t color = 0;  // RGB, red in the low byte
    std::int32_t key = 0;    // the system identifier
};
inline constexpr std::int32_t kHopColor = 65280;          // green
inline constexpr std::int32_t kDirectionColor = 16711680;  // blue
inline constexpr std::int32_t kTowardTxColor = 255;        // red
inline constexpr std::int32_t kPathColor = 16776960;       // cyan

struct StudyPoint {
    double lat = 0, lon = 0, az = 0;
    QString antType;
};

// What one facility adds to the map: its hops and antenna directions, then
// the study path (when asked), all keyed by the system identifier. Throws
// when the facility's rows cannot be read (then nothing of it is drawn).
struct FacilityDrawing {
    std::vector<StudyPoint> study;  // the Info rows, by location number
    std::vector<MWArrow> arrows;
};
FacilityDrawing PlanMWFacility(std::int32_t systemId, const QString& studyPath, bool drawStudyPath);

// The systems recorded as contributors with a segment in centre +- bw / 2.
std::vector<std::int32_t> ContributorsInBand(const QString& studyPath, double centre_mhz, double bandwidth_mhz);

// Draws every contributor of the band on the open job's map, each with the
// study path, its keyhole and the 60 and 125 km rings; the next repaint
// removes the drawing. Returns the number of facilities drawn; throws when
// no job map is open or the study cannot be read. A facility whose rows
// cannot be read is left out and named in `skipped`.
int MapContributers(const QString& studyPath, double centre_mhz, double bandwidth_mhz, QStringList* skipped = nullptr);

}  // namespace ModMicrowave
