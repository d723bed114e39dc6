#pragma once
// The What-If logic: a hypothetical FM station (or an edited copy of a job
// station) is loaded, edited and then added to the job's fm_data or written
// over the selected row. The dialog frmWhatIf is a thin shell over
// WhatIfSession; tests drive the session headless.
//
// Deliberate differences from a literal port:
//   - without terrain the HAAT is unknown (shown as such and stored as NULL),
//     never "AMSL + 9999";
//   - every value goes into SQL as a bound parameter;
//   - the station row and the job comments are written in one transaction,
//     after the comments' length is checked, so a failure leaves nothing
//     half-written.
//
// Site: a WhatIfStation holds its site as one NAD 83 place (the datum of the
// FM job's tables, whose builder moved every site there); the dialog hands it
// the place its control reads, in whichever datum that shows, and the place is
// kept in NAD 83 as it is given. The longitude is EAST positive in memory
// (US sites negative); the job tables keep it in 1/14400 degree, POSITIVE
// WEST (JobCoordinates.h): GetGridInfo negates what it reads and
// AddStation/ReplaceStation negate what they write.

#include "platform/db/Database.h"
#include "platform/tools/Nad83Place.h"
#include "platform/tools/Range.h"

#include <QString>

#include <cstdint>
#include <functional>
#include <optional>

namespace modWhatIf {

// The radiation centre (m AMSL) of a What If station, in the whole metres the
// station's row holds: from below the lowest ground of North America (86 m
// below sea level) to above its highest (6190 m) with a tall mast. The
// station's ERP is an FM station's (kFMErp_kW). AddStation and
// ReplaceStation refuse another by name; the dialog's boxes read them.
inline constexpr valuerange::Range kAmsl_m{-100, 7000, false, true};

// Application ids from this value on mark user-added or edited stations.
inline constexpr std::int32_t kFirstUserId = 100000001;
inline constexpr int kCommentsMax = 255;

struct WhatIfStation {
    QString callSign;
    Nad83Place site;  // a place of either datum given is kept at its NAD 83 place
    QString channel;  // FM channel number as text
    QString stationClass;
    QString intlClass;
    float erp = 0;                       // kW
    QString erpStored;                   // as stored, when an ERP is no power a study can use
    std::optional<std::int16_t> haat;    // m; empty when the terrain is unknown
    std::int16_t amsl = 0;               // m
    std::optional<std::int16_t> avgTerrain;  // m AMSL; empty when unknown
};

enum class Opening { SelectedStation, MapPoint, JobStation, Nothing };

// Which opening a selection key asks for ("frmDispJobMap:FM|Grid",
// "frmDispJobMap|Map", "frmMain.mnuDisplay", ...).
Opening OpeningFor(const QString& key);

// The international class the dialog derives from a class ("C3" -> "B1", ...);
// empty for a class outside the list.
QString IntlClassFor(const QString& stationClass);

enum class KeyVerdict { Accept, RefuseWithBeep, Refuse };
// The call-sign box refuses "|" and "[" with a beep and * ? \ / : > < " silently.
KeyVerdict CallSignKey(QChar c);

// Rewrites "ED" in a selection key to the code of the table that holds the
// station ("FM", "AM" or "TV"); unchanged when no table has it.
QString EDWhat(db::Database& job, const QString& key, std::int32_t appId);

// Loads the selected station by the key's service code. Nullopt when the key
// names no station kind. Throws when the row is missing. Rows of am_data and
// tv6_data give channel "220", class "A", international class "A" and zero
// ERP and heights. The site is the job table's NAD 83 place.
std::optional<WhatIfStation> GetGridInfo(db::Database& job, const QString& key, std::int32_t appId);

// The next user application id: 100000001, or the largest id + 1 above it.
std::int32_t NextUserApplicationId(db::Database& job);

// Adds the station as a new user row (longitude stored positive west);
// returns its application id. An ERP outside kFMErp_kW or an AMSL outside
// kAmsl_m is refused (std::out_of_range naming it), nothing written.
std::int32_t AddStation(db::Database& job, const WhatIfStation& s, const QString& comments);
// Writes the station over the row of selectedId, giving it a new user id.
// Returns false (nothing written) when fm_data has no such row.
bool ReplaceStation(db::Database& job, std::int32_t selectedId, const WhatIfStation& s, const QString& comments);

// Text of the ERP box as kW (empty: 0). Throws std::invalid_argument for text
// that is no number.
float ParseERP(const QString& text);
// Text of the AMSL box as whole metres, halves to even (empty: 0). Throws for
// text that is no number or outside -32768..32767.
std::int16_t ParseAMSL(const QString& text);

// The average terrain elevation around a site, from the terrain subsystem:
// nullopt when no terrain is available there.
class TerrainSource {
public:
    virtual ~TerrainSource() = default;
    virtual std::optional<double> AverageTerrain(double lat, double lon, int radials, int pointsPerRadial,
                                                 int terrainDatabase) = 0;
};

// What GetHAT asks of the terrain, from the settings.
struct HatRequest {
    int radials = 8;          // 12 for a translator (class "DX")
    int pointsPerRadial = 50; // Contour/Con_NumPoints
    int terrainDatabase = 3;  // Contour/Con_TRes (0 counts as 1; -1 none)
};
HatRequest MakeHatRequest(const QString& stationClass, const QString& conTRes, const QString& conNumPoints);

// The average terrain in whole metres (halves to even), or nullopt when the
// terrain is unknown (no source, database -1, no data at the site).
std::optional<std::int16_t> GetHAT(TerrainSource* terrain, const Nad83Place& site, const HatRequest& req);

// The terrain source the dialog uses until the terrain subsystem installs one
// (default: none, so HAAT shows as unknown).
void SetTerrainSource(std::shared_ptr<TerrainSource> source);
TerrainSource* CurrentTerrainSource();

// Called after Add or Replace has written the job database: the map window
// reopens its connection, schedules the station-list rebuild and marks the job
// changed (installed by the map window when it loads).
void SetJobStationsChangedHook(std::function<void()> hook);
void NotifyJobStationsChanged();

}  // namespace modWhatIf
