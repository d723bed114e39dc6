#pragma once
// The job station list: the work table `tempdisplay` of the open job
// database, one row per station that matters to the proposed station, with
// its position, distance and bearing from the job centre, its map offsets, its
// channel (or frequency) relation and, in FM and TV mode, its separations and
// the clearance against each. The close-up list `TempCloseUpDisplay` is the
// same measured from the close-up centre (modCloseUp.h).
//
// Layers:
//   - the builders (BuildFMList, BuildTVList, BuildAMList) run on a given job
//     connection with given inputs and throw on failure; they never show
//     anything;
//   - the entry points (ChangeStationData, NewData) are what the job control
//     panel's delayed redraw and the map window's first load call: they keep
//     the proposed-station state, refuse to start a build while one runs, hold
//     the program's busy flag during a build, and report a failure to the user
//     with its reason (and to the error log); a failed list never ends the
//     program.
//
// Deliberate differences from the classic list builder:
//   - the whole rebuild (drop, create, fill) is one transaction: a failed build
//     leaves the previous complete list in place, never half a list;
//   - a drop that keeps failing is retried for about a second, then reported
//     ("Drop Table Error!" with the reason); the program is not ended and the
//     build simply stops;
//   - while a build runs the busy flag is set and a second build is refused,
//     so no tick or command can drop the table under a running build;
//   - every value from the panel or the database goes into SQL bound;
//   - a station row holding a value the list cannot take (a Null, a text in a
//     number column, a channel or a place no station has, an engineering row
//     without its application) costs that row only: it is left out, and the
//     user is told its call sign, field and value once per job.
//
// Coordinates: the FM-side job tables (fm_data, tv6_data, am_data) hold
// 1/14400 degree with longitude positive WEST, the TV job's tables biased
// degrees (longitude + 180, positive west); AM job tables decimal degrees,
// west negative. The lists store decimal degrees with EAST positive (west
// negative), like the job centre.

#include "app/allocation/FMStation.h"
#include "app/allocation/JobCoordinates.h"
#include "app/allocation/StationRecords.h"
#include "platform/db/Database.h"
#include "platform/tools/GeoPlace.h"
#include "platform/tools/Nad83Place.h"

#include <QString>
#include <QVariant>
#include <QVariantList>

#include <array>
#include <cstdint>
#include <functional>
#include <stdexcept>
#include <string>
#include <vector>

namespace modStationList {

// Units of the FM-side job tables: 1/14400 degree (quarter arc-seconds).
inline constexpr double kUnitsPerDegree = jobcoords::kUnitsPerDegree;
// Application ids from this value on are stations the user added or edited.
inline constexpr std::int32_t kFirstUserApplicationId = 100000001;
// The address shown in the drop-failure message.

// A condition text over the station tables and its bound values (for "?"
// placeholders, in order).
struct SqlCondition {
    QString text;
    QVariantList values;
};

// The values of the job control panel and the map window that the lists read.
// The panel and the map keep this up to date (they own the values).
struct JobView {
    QString JobName;                 // path of the open job database
    std::int16_t JobChan = 220;      // FM/TV proposed channel
    QString JobClass;                // FM class; in TV mode the service text
    QString JobIClass;               // FM international class
    float JobFreq = 0;               // AM job frequency, kHz
    GeoPlace jobCentre;              // the job's centre, with its datum
    bool tv6Selected = false;        // FM panel item "TV Ch 6"
    // AM panel lists: status items 0..8 ("Licensed" ... "User Defined") and
    // items 0..10 of the second list (relations 0..3, hours 4..10).
    std::array<bool, 9> amStatus{};
    std::array<bool, 11> amAffected2{};
    // The close-up centre, kept in NAD 83 (the map's datum).
    Nad83Place closeUpCentre;
};

// What the lists ask of the panel, the station table and the main window.
// Every member is optional.
struct Host {
    // DJC_BuildWhereClause of the current mode: FM over fm_data (the list
    // makes the party join itself, keeping stations without a party; a party
    // join term in the clause is taken as made), TV over tv_eng_data t and
    // application a (it ends with the application join). Default: every station.
    std::function<SqlCondition()> buildWhereClause;
    // Shows the station table window and refills it from the new list.
    std::function<void()> refreshStationTable;
    // Enables the main window's "&Recenter Map..." item.
    std::function<void()> enableRecenterMap;
    // Sets the FM page's channel control and class boxes (while
    // SettingStation is true); returns false when the international class box
    // refused the text (it then shows " ").
    std::function<bool(std::int16_t channel, const QString& cls, const QString& intlClass)> setFMPage;
};

// The neighbour channels of the proposed FM channel c.
struct NeighbourChannels {
    std::int16_t ChanUp1 = 0, ChanDown1 = 0, ChanUp2 = 0, ChanDown2 = 0, ChanUp3 = 0, ChanDown3 = 0;
    std::int16_t ChanUp53 = 0, ChanDown53 = 0, ChanUp54 = 0, ChanDown54 = 0;
};

// gAMFilterFlags: one flag per AM choice item.
inline constexpr int kAMStatusFlag0 = 0;     // LbAffected1 items 0..8  -> flags 0..8
inline constexpr int kAMRelationFlag0 = 9;   // LbAffected2 items 0..3  -> flags 9..12
inline constexpr int kAMHoursFlag0 = 13;     // LbAffected2 items 4..10 -> flags 13..19

// The open job's proposed station as the lists last built it: one value per
// job, made anew whole as a job opens (ResetForNewJob), so what an FM build
// set is not an AM or TV job's.
struct ProposedStation {
    FMStation_Type gJobFMStation;
    TVStation_Type gJobTVStation;
    AMStation_Type gJobAMStation;
    NeighbourChannels neighbours;
    // The proposed station of the last complete FM (all three) or TV
    // (gProposedChan) build.
    std::int16_t gProposedChan = 0;
    QString gProposedClass;
    QString gProposedIClass;
};

// Program-wide state of the lists.
struct State : ProposedStation {
    bool SettingStation = false;
    std::array<bool, 20> gAMFilterFlags{};
    // frmDispJobMap.NewDataCurrent: false from the start of a build until a
    // complete one; the map draws nothing while it is false.
    bool NewDataCurrent = false;
    // A build of tempdisplay or TempCloseUpDisplay is running.
    bool building = false;
    // The set-aside rows last told of (job and rows): a redraw of the same
    // job with the same rows tells nothing again.
    QString toldSetAside;
};

State& Current();
JobView& View();
void SetHost(Host host);
const Host& CurrentHost();
void ResetForTests();
// A job opens: its view (JobView) and proposed station made anew, whole,
// before its windows fill them.
void ResetForNewJob();

// --- entry points --------------------------------------------------------

// Copies the proposed station of the current mode (Globals().gProgramMode)
// from View() into its job station record; in FM mode also the neighbour
// channels and the FM page's controls.
void ChangeStationData();

enum class BuildOutcome { Complete, Refused, Failed };

// Rebuilds tempdisplay for the current mode on the job connection. Refused
// (nothing done) while another build runs. A failure is logged under
// "frmDispJobControl:NewDataFM:<step>" (NewDataTV, NewDataAM) and shown with
// its reason. Rows a complete build set aside for a value it cannot take are
// named to the user once per job (SetAsideMessage) and logged; the list holds
// the rest.
BuildOutcome NewData(db::Database& job);

// --- the builders -----------------------------------------------------------

// The drop kept failing; what() holds the database's reason.
class DropTableError : public std::runtime_error {
public:
    explicit DropTableError(const std::string& reason) : std::runtime_error(reason) {}
};

// Drops the table when it exists, retrying a refused drop for about a second.
void DropWorkTable(db::Database& job, const QString& table);

// A station row a builder could not use and left out of the list: the
// station (its call sign, else its application id), the field, the value as
// stored and why.
struct SetAsideRow {
    QString station;
    QString field;
    QString value;
    QString why;
    // "WEIQ: station_channel NULL is empty".
    QString Text() const;
};

// The step a builder had reached when it failed (for the trap's location),
// and the rows it set aside.
struct BuildProgress {
    int step = 0;
    std::vector<SetAsideRow> setAside;
};

// What the user is told of the rows a complete build set aside: the job's
// file, each row (the first ten, then how many more) and that the rest of
// the list stands. Empty for none.
QString SetAsideMessage(const QString& jobName, const std::vector<SetAsideRow>& rows);

// One FM-set table (tempdisplay or TempCloseUpDisplay) for the proposed FM
// station, measured from the origin. Returns the rows added.
struct FMBuildOptions {
    QString table = QStringLiteral("tempdisplay");
    double originLat = 0;
    double originLon = 0;
    bool classCStarRule = true;  // class C below 451 m HAAT listed as "C*"
    bool withFacType = true;     // tempdisplay has fac_type, the close-up table not
};
int BuildFMList(db::Database& job, const FMStation_Type& proposed, const JobView& view,
                const SqlCondition& where, const FMBuildOptions& options, BuildProgress& progress);

// The TV set (tempdisplay or TempCloseUpDisplay) for the proposed TV
// station and channel, measured from the origin: the proposed station's site
// unless the options give another (the close-up centre). The clearances are
// the distance from that origin less the proposed channel's separations.
struct TVBuildOptions {
    QString table = QStringLiteral("tempdisplay");
    bool ownOrigin = false;      // measure from originLat/originLon
    double originLat = 0;
    double originLon = 0;
};
int BuildTVList(db::Database& job, const TVStation_Type& proposed, std::int16_t proposedChannel,
                const SqlCondition& where, BuildProgress& progress, const TVBuildOptions& options = {});

// The AM set (tempdisplay or TempCloseUpDisplay) measured from the origin.
struct AMBuildOptions {
    QString table = QStringLiteral("tempdisplay");
    double originLat = 0;
    double originLon = 0;
    // Close-up: frequency windows instead of exact frequencies, the station
    // frequency from the facility alone, relation flags left alone.
    bool closeUp = false;
};
int BuildAMList(db::Database& job, const JobView& view, const AMBuildOptions& options,
                std::array<bool, 20>& flags, BuildProgress& progress);

// The CREATE TABLE statements of the column sets.
QString FMCreateSql(const QString& table, bool withFacType);
QString TVCreateSql(const QString& table = QStringLiteral("tempdisplay"));
QString AMCreateSql(const QString& table);

// --- shared by the entry points of the lists and the close-up -----------------

namespace detail {
// The station table's condition for a mode (the host's, else every station).
SqlCondition WhereClause(int mode);
// Runs a build under the busy flag; false when a build already runs.
bool RunExclusive(const std::function<void()>& build);
// Reports a failed build: logged through the error trap (without its
// question, so a failed list never ends the program) and shown to the user
// with the reason ("The station list could not be built." or, for a drop
// that kept failing, "Drop Table Error!").
void ReportFailure(const std::string& procedure, const BuildProgress& progress, const std::exception_ptr& e);
}  // namespace detail

}  // namespace modStationList
