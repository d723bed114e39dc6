/*
 * Builds the station list of the open job and keeps the state, the job view and the host callbacks
 * that the build shares. ChangeStationData copies the view's channel or frequency, class and
 * centre into the station record of the current mode; NewData then takes the site from that
 * record, so it should run after the record is up to date. NewData picks the AM, TV or FM builder,
 * runs it under a guard that refuses a second build, and either reports the failure or tells the
 * user of rows left out, refreshes the host's table and records what was built. The builders leave
 * their step and set-aside rows in a BuildProgress that outlives an exception.
 */
#include "app/allocation/modStationList.h"
#include "app/core/modSettings.h"

#include "app/core/modErrorTrap.h"
#include "app/core/modGlobals.h"
#include "app/core/modLookupTables.h"
#include "platform/db/DbError.h"
#include "platform/ui/MsgBox.h"

#include <sqlite3.h>

#include <chrono>
#include <thread>

namespace modStationList {
namespace {

// One of each for the program; Current(), View() and CurrentHost() hand out references to them, so
// the resets assign new values in place.
State g_state;
JobView g_view;
Host g_host;

// Column sets, one "name type" entry each, in table order.
const char* const kFMColumns[] = {
    "fac_callsign char(13)", "lat float", "latdms char(13)", "lon float", "londms char(13)", "lon27 float",
    "lat27 float", "lon27dms char(13)", "lat27dms char(13)", "comm_city varchar(20)", "comm_state char(2)",
    "border_code char(1)", "station_channel int", "channel_text varchar(15)", "station_class varchar(2)",
    "intl_class varchar(2)", "rule_73_215_req_ind char(1)", "target_distance float", "target_bearing int",
    "radius_207 float", "radius_215 float", "target_clearance_207 float", "target_clearance_215 float",
    "chan_adj int", "clear_207 int", "clear_215 int", "offset_up float", "offset_right float", "service char(2)",
    "horiz_erp float", "vert_erp float", "fac_type varchar(3)", "facility_id int", "asd_service char(2)",
    "haat_horiz_rc_mtr float", "fm_dom_status varchar(6)", "adjacency varchar(8)", "party_name varchar(60)",
    "application_id int"};

const char* const kTVColumns[] = {
    "fac_callsign char(13)", "lat83 float", "lat83dms char(13)", "lon83 float", "lon83dms char(13)",
    "lon27 float", "lat27 float", "lon27dms char(13)", "lat27dms char(13)", "comm_city varchar(20)",
    "comm_state char(2)", "border_code char(1)", "station_channel int", "target_distance float",
    "target_bearing int", "D2D_clearance int", "D2A_clearance int", "protected_radius float",
    "target_clearance float", "chan_adj int", "offset_up float", "offset_right float", "vsd_service char(2)",
    "effective_erp float", "fac_type varchar(3)", "haat_rc_mtr float", "tv_dom_status varchar(6)",
    "adjacency varchar(8)", "party_name varchar(60)", "fac_zone varchar(3)", "app_arn char(12)",
    "file_prefix char(10)", "rcamsl_horiz_mtr float", "hag_rc_mtr float", "facility_id int",
    "application_id int"};

const char* const kAMColumns[] = {
    "fac_callsign char(13)", "lat float", "latdms char(13)", "lon float", "londms char(13)", "lon27 float",
    "lat27 float", "lon27dms char(13)", "lat27dms char(13)", "comm_city varchar(20)", "comm_state char(2)",
    "frequency int", "station_class varchar(2)", "target_distance float", "target_bearing int",
    "adjacency varchar(8)", "party_name varchar(60)", "offset_up float", "offset_right float", "power float",
    "am_dom_status varchar(6)", "ant_mode char(3)", "domestic_pattern varchar(4)", "q_Factor varchar(9)",
    "q_factor_custom_ind char(1)", "bad_data_switch char(1)", "dummy_data_switch char(1)",
    "hours_operation varchar(19)", "rms_Theoretical varchar(9)", "rms_Standard varchar(9)",
    "rms_Augmented varchar(9)", "intl_status char(6)", "intl_class varchar(2)", "ant_dir_ind char(1)",
    "aug_count int", "tower_count int", "ant_sys_id int", "facility_id int", "application_id int"};

// Joins a column set into a CREATE TABLE statement. N comes from the array itself, so a column can
// be added without changing a count; skip names one column to leave out.
template <std::size_t N>
QString CreateSql(const QString& table, const char* const (&columns)[N], const char* skip = nullptr)
{
    QString sql = QStringLiteral("CREATE TABLE %1 (").arg(table);
    bool first = true;
    for (const char* c : columns) {
        // The space after the name makes the whole column name match: a skip of "lat" would drop
        // "lat float" but keep "latdms char(13)". It relies on a space between name and type in
        // each entry.
        if (skip && QString::fromLatin1(c).startsWith(QLatin1String(skip) + QLatin1Char(' ')))
            continue;
        // A flag and not the loop position decides on the comma, as the skipped column could be
        // the first.
        sql += (first ? QStringLiteral(" ") : QStringLiteral(", ")) + QLatin1String(c);
        first = false;
    }
    return sql + QStringLiteral(");");
}

// The busy flag held for the life of a build; the earlier value comes back.
class BusyGuard {
public:
    // Both earlier values are saved before the body sets the flags, since members are initialised
    // first.
    BusyGuard() : was_(Globals().gBusy), building_(g_state.building)
    {
        Globals().gBusy = true;
        g_state.building = true;
    }
    // Runs on an exception too. It puts back the earlier values and not false, so a caller that
    // had already marked the program busy stays busy.
    ~BusyGuard()
    {
        Globals().gBusy = was_;
        g_state.building = building_;
    }
    BusyGuard(const BusyGuard&) = delete;
    BusyGuard& operator=(const BusyGuard&) = delete;

private:
    bool was_;
    bool building_;
};

// Used when the host supplies no clause of its own. The TV condition needs the builder's query to
// name its tables t and a.
SqlCondition DefaultWhere(int mode)
{
    if (mode == ModeTV)
        return {QStringLiteral("t.application_id = a.application_id"), {}};
    // The list joins the party itself (keeping rows without one, such as a
    // What-If station); the clause only selects fm_data rows.
    return {QStringLiteral("1 = 1"), {}};
}

// The follow-up of a complete build of tempdisplay: the station table and the
// menu item. Failures here go to the trap of their own procedure.
void AfterCompleteBuild(const char* procedure)
{
    // Exceptions stop here, so a table that cannot be refreshed does not turn a complete build
    // into a failed one. If the refresh throws, the menu item is not enabled.
    try {
        if (g_host.refreshStationTable)
            g_host.refreshStationTable();
        if (g_host.enableRecenterMap)
            g_host.enableRecenterMap();
    } catch (...) {
        bool ask = true;
        modErrorTrap::ErrTrap(std::string("frmDispJobControl:") + procedure + ":12", ask, std::current_exception());
    }
}

// The rows set aside, told once per job and set of rows, and logged.
void TellSetAside(const std::string& procedure, const std::vector<SetAsideRow>& rows)
{
    // The job file the user opened, where the list is the open job's.
    const auto& g = Globals();
    // The view names the job's database; the file the user opened is shown instead when that
    // database is the open job's, as this is the name the user knows.
    const QString job = !g.gJobFilePath.isEmpty() && g.gJobDBPath == g_view.JobName ? g.gJobFilePath : g_view.JobName;
    const QString text = SetAsideMessage(job, rows);
    // Compared with the last message told, so rebuilding with the same bad rows neither shows the
    // box nor logs again. A build without such rows returns here and leaves the remembered text as
    // it was.
    if (text.isEmpty() || text == g_state.toldSetAside)
        return;
    g_state.toldSetAside = text;
    // The log gets each row, while the box names the first ten at most.
    for (const SetAsideRow& r : rows)
        modErrorTrap::WriteErrorLog("frmDispJobControl:" + procedure + ": row set aside: " + r.Text().toStdString());
    MsgBox(text, vbOKOnly + vbInformation);
}

}  // namespace

QString SetAsideRow::Text() const
{
    // The four values go in with one arg call, so a percent sign inside a stored value is not
    // taken for a place marker.
    return QStringLiteral("%1: %2 %3 %4").arg(station, field, value, why);
}

QString SetAsideMessage(const QString& jobName, const std::vector<SetAsideRow>& rows)
{
    // An empty text means there is nothing to tell; TellSetAside depends on that.
    if (rows.empty())
        return {};
    constexpr std::size_t kNamed = 10;
    QString text = jobName + QStringLiteral("\r\nThese stations of the job hold a value the station list cannot use; "
                                            "they are left out of the list and the map, the other stations are "
                                            "listed:");
    for (std::size_t i = 0; i < rows.size() && i < kNamed; ++i)
        text += QStringLiteral("\r\n") + rows[i].Text();
    // With 12 rows, ten are named and the line reads "... and 2 more"; with exactly ten it is left
    // out.
    if (rows.size() > kNamed)
        text += QStringLiteral("\r\n... and %1 more (the error log names them all)").arg(rows.size() - kNamed);
    return text + QStringLiteral("\r\nCorrect the station's row (or build the job again from the station "
                                 "database) to list it.");
}

State& Current() { return g_state; }
JobView& View() { return g_view; }
// Replaces the whole set: a callback left unset in the new host is gone, not kept from the old
// one. Callers test each callback before use.
void SetHost(Host host) { g_host = std::move(host); }
const Host& CurrentHost() { return g_host; }

void ResetForTests()
{
    g_state = State{};
    g_view = JobView{};
    g_host = Host{};
}

void ResetForNewJob()
{
    // The cast replaces just the ProposedStation part, so the other members of the state carry
    // over to the next job. The host also stays installed.
    static_cast<ProposedStation&>(g_state) = ProposedStation{};
    g_view = JobView{};
}

QString FMCreateSql(const QString& table, bool withFacType)
{
    // Without fac_type the other columns keep their order, but those after it move up one place,
    // which matters to code that reads by position.
    return CreateSql(table, kFMColumns, withFacType ? nullptr : "fac_type");
}
QString TVCreateSql(const QString& table) { return CreateSql(table, kTVColumns); }
QString AMCreateSql(const QString& table) { return CreateSql(table, kAMColumns); }

// --- drop ----------------------------------------------------------------

void DropWorkTable(db::Database& job, const QString& table)
{
    // A drop is refused while a statement of this connection still reads the
    // table (SQLITE_LOCKED) or another connection holds the file (SQLITE_BUSY);
    // both clear on their own, so the drop is retried for about a second
    // before the build gives up.
    constexpr int kAttempts = 101;
    // IF EXISTS makes a missing table a success, so a first build needs no special case.
    const QString sql = QStringLiteral("DROP TABLE IF EXISTS %1;").arg(db::Database::QuoteIdentifier(table));
    std::string reason;
    for (int attempt = 1; attempt <= kAttempts; ++attempt) {
        try {
            job.Exec(sql);
            return;
        } catch (const db::DbError& e) {
            // Kept from the latest attempt, because the exception is gone by the time the loop
            // ends.
            reason = e.what();
            // The low byte of an SQLite extended code is its primary code: 517
            // (SQLITE_BUSY_SNAPSHOT) gives 5, SQLITE_BUSY, and is retried like the plain code.
            const int primary = e.code() & 0xff;
            if (primary != SQLITE_BUSY && primary != SQLITE_LOCKED)
                break;  // not a passing lock: retrying cannot help
        }
        // 101 attempts with 10 ms each make the second or so of waiting; the calling thread is
        // blocked meanwhile.
        std::this_thread::sleep_for(std::chrono::milliseconds(10));
    }
    // A type of its own lets ReportFailure tell a table that could not be dropped from other build
    // errors.
    throw DropTableError(reason);
}

// --- shared entry-point plumbing --------------------------------------------

namespace detail {

SqlCondition WhereClause(int mode)
{
    // The host's clause replaces the default entirely; the two are not combined.
    return g_host.buildWhereClause ? g_host.buildWhereClause() : DefaultWhere(mode);
}

// Returns false without calling build when a build is already running, as when an event handled
// during a build asks for another. An exception from build passes through to the caller after the
// guard has put the flags back.
bool RunExclusive(const std::function<void()>& build)
{
    // Tests the build flag and not gBusy, so a program busy with something else can still build
    // its list.
    if (g_state.building)
        return false;
    BusyGuard busy;
    build();
    return true;
}

void ReportFailure(const std::string& procedure, const BuildProgress& progress, const std::exception_ptr& e)
{
    try {
        // Thrown again so that the catch clauses can sort it by type; the drop error has to come
        // first, before the clause that takes everything.
        std::rethrow_exception(e);
    } catch (const DropTableError& drop) {
        bool ask = false;
        const ErrObject err(3211, std::string("Drop Table Error! ") + drop.what(), "frmDispJobControl." + procedure);
        modErrorTrap::ErrTrap("frmDispJobControl:NewData:Drop Table Error!", ask, err);
        // Without a support address the message ends after the sentence, with no empty line.
        const QString email = SupportEmail();
        MsgBox(QStringLiteral("Drop Table Error!\n%1\nPlease report this error to Zorvane Support.%2")
                   .arg(QString::fromStdString(drop.what()), email.isEmpty() ? QString() : QStringLiteral("\n") + email),
               vbOKOnly + vbCritical);
    } catch (...) {
        // Logged by the trap without its question (a failed list must never
        // end the program), then the reason is shown to the user.
        bool ask = false;
        // Turned into an ErrObject once, so that the log and the message box give the same
        // description.
        const ErrObject err = ErrObject::FromExceptionPtr(std::current_exception());
        modErrorTrap::ErrTrap("frmDispJobControl:" + procedure + ":" + std::to_string(progress.step), ask, err);
        MsgBox(QStringLiteral("The station list could not be built.\n%1").arg(QString::fromStdString(err.Description)),
               vbOKOnly + vbExclamation);
    }
}

}  // namespace detail

// --- ChangeStationData --------------------------------------------------------

void ChangeStationData()
{
    // Raised before each part of the work, so the trap can name the place that failed; the numbers
    // have no other use.
    int step = 0;
    try {
        const int mode = Globals().gProgramMode;
        // AM has a frequency in place of a channel, and no class is taken over here.
        if (mode == ModeAM) {
            step = 1;
            g_state.gJobAMStation.frequency = g_view.JobFreq;
            step = 2;
            g_state.gJobAMStation.site = g_view.jobCentre;
            return;
        }
        if (mode == ModeTV) {
            step = 1;
            auto& tv = g_state.gJobTVStation;
            tv.station_channel = g_view.JobChan;
            step = 2;
            tv.site = g_view.jobCentre;
            step = 3;
            tv.border_code = " ";
            step = 4;
            tv.vsd_service = g_view.JobClass.toStdString();
            return;
        }
        step = 1;
        auto& fm = g_state.gJobFMStation;
        const std::int16_t c = g_view.JobChan;
        fm.station_channel = c;
        step = 2;
        // Channel numbers beyond +-32714 would overflow the 16-bit neighbours.
        if (c > 32714 || c < -32714)
            throw ErrObject(6, "Overflow", "frmDispJobControl.ChangeStationData");
        // Channel 250 gives 251 and 249, 252 and 248, 253 and 247, 303 and 197, 304 and 196. They
        // are plain sums, so near the ends of the band some are not real channels.
        auto& n = g_state.neighbours;
        n.ChanUp1 = static_cast<std::int16_t>(c + 1);
        n.ChanDown1 = static_cast<std::int16_t>(c - 1);
        n.ChanUp2 = static_cast<std::int16_t>(c + 2);
        n.ChanDown2 = static_cast<std::int16_t>(c - 2);
        n.ChanUp3 = static_cast<std::int16_t>(c + 3);
        n.ChanDown3 = static_cast<std::int16_t>(c - 3);
        n.ChanUp53 = static_cast<std::int16_t>(c + 53);
        n.ChanDown53 = static_cast<std::int16_t>(c - 53);
        n.ChanUp54 = static_cast<std::int16_t>(c + 54);
        n.ChanDown54 = static_cast<std::int16_t>(c - 54);
        step = 3;
        fm.station_class_num = ClassStrToNum(g_view.JobClass);
        fm.intl_class_num = ClassStrToNum(g_view.JobIClass);
        step = 4;
        fm.site = g_view.jobCentre;
        step = 5;
        fm.border_code = " ";
        step = 6;
        // Set before the host is called, to mark that the values now entering the page come from
        // code and not from the user.
        g_state.SettingStation = true;
        step = 7;
        // Blank classes are replaced for the page alone: an empty class shows as "A" and an empty
        // international class as a space. The class numbers above were taken from the view's own
        // text.
        const QString cls = g_view.JobClass.trimmed().isEmpty() ? QStringLiteral("A") : g_view.JobClass.trimmed();
        const QString icls = g_view.JobIClass.trimmed().isEmpty() ? QStringLiteral(" ") : g_view.JobIClass.trimmed();
        if (g_host.setFMPage)
            g_host.setFMPage(c, cls, icls);  // a refused international class shows " " and is no error
        step = 10;
        g_state.SettingStation = false;
    } catch (...) {
        bool ask = true;
        modErrorTrap::ErrTrap("frmDispJobControl:ChangeStationData:" + std::to_string(step), ask,
                              std::current_exception());
    }
}

// --- NewData -----------------------------------------------------------------

BuildOutcome NewData(db::Database& job)
{
    // Read once, so the builder, the procedure name and the closing steps agree on one mode.
    // Values other than AM and TV are treated as FM.
    const int mode = Globals().gProgramMode;
    const std::string procedure = mode == ModeAM ? "NewDataAM" : mode == ModeTV ? "NewDataTV" : "NewDataFM";
    // Declared outside the build so that the step reached and the rows set aside are still there
    // after an exception.
    BuildProgress progress;
    bool failed = false;
    const bool ran = detail::RunExclusive([&] {
        // Cleared before any work, so a failed build leaves the list marked as out of date. A
        // refused call does not get here and leaves the flag alone.
        g_state.NewDataCurrent = false;
        try {
            if (mode == ModeAM) {
                AMBuildOptions o;
                // The AM origin is converted to NAD83 first, whereas the FM origin below is taken
                // from the site as it stands.
                o.originLat = g_state.gJobAMStation.site.ToNad83().Lat();
                o.originLon = g_state.gJobAMStation.site.ToNad83().Lon();
                BuildAMList(job, g_view, o, g_state.gAMFilterFlags, progress);
            } else if (mode == ModeTV) {
                BuildTVList(job, g_state.gJobTVStation, g_view.JobChan, detail::WhereClause(mode), progress);
            } else {
                // The class numbers follow the panel's boxes as they are now.
                g_state.gJobFMStation.station_class_num = ClassStrToNum(g_view.JobClass);
                g_state.gJobFMStation.intl_class_num = ClassStrToNum(g_view.JobIClass);
                FMBuildOptions o;
                o.originLat = g_state.gJobFMStation.site.Lat();
                o.originLon = g_state.gJobFMStation.site.Lon();
                BuildFMList(job, g_state.gJobFMStation, g_view, detail::WhereClause(mode), o, progress);
            }
        } catch (...) {
            // The return below leaves the lambda alone and RunExclusive still reports true, so
            // this flag is what tells Failed from Complete.
            failed = true;
            detail::ReportFailure(procedure, progress, std::current_exception());
            return;
        }
        // Still inside the guard: a host callback that asks for a new list during the message or
        // the refresh gets Refused and cannot start a nested build.
        TellSetAside(procedure, progress.setAside);
        AfterCompleteBuild(procedure.c_str());
        if (mode != ModeAM)
            g_state.gProposedChan = g_view.JobChan;
        // Stored after a successful build, so the proposed channel and classes describe the list
        // that was last built and not one that failed. The classes apply to FM alone.
        if (mode != ModeTV && mode != ModeAM) {
            g_state.gProposedClass = g_view.JobClass;
            g_state.gProposedIClass = g_view.JobIClass;
        }
        // Set last, once the rows are told and the table is refreshed; a failed refresh does not
        // prevent it, as AfterCompleteBuild keeps its exceptions.
        g_state.NewDataCurrent = true;
    });
    // Refused means that nothing was touched and a running build goes on; Failed means that the
    // user has already been told.
    if (!ran)
        return BuildOutcome::Refused;
    return failed ? BuildOutcome::Failed : BuildOutcome::Complete;
}

}  // namespace modStationList
