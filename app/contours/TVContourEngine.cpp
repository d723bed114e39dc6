/*
 * Turns a request key into TV contour records, computes their distances and files them in the
 * job's current group. GetTVContourInfo drives the work: it gathers records from the station
 * lookup, the job centre or the current record, passes them through ProcessTVContours, which runs
 * Proc_DistToContour on each, and then stores the result. The state lives in the one object
 * TVContourEngine returns, while the current index is borrowed from ContourEngine. gTVContours is
 * a copy of the current group, so a change to the group has to be followed by RefreshTVContours.
 * The antenna database question must be settled before a station's pattern is read.
 */
#include "app/contours/TVContourEngine.h"

#include "platform/tools/GeoPlace.h"

#include "app/contours/ContourDialogue.h"
#include "app/contours/FMContourInfo.h"
#include "app/contours/TVContourDefn.h"
#include "app/contours/TVContourFile.h"
#include "app/core/BiasedSite.h"
#include "app/core/StoredPower.h"
#include "app/core/modErrorTrap.h"
#include "app/core/modGlobals.h"
#include "app/draw/DrawHost.h"
#include "app/jobs/JobArchive.h"
#include "app/jobs/modDbState.h"
#include "app/terrain/modPropagation.h"
#include "app/allocation/StationListSource.h"
#include "app/allocation/modStationList.h"
#include "components/antenna/antdata/clsAzimuth.h"
#include "components/antenna/antdata/clsElevation.h"
#include "components/curves/modData.h"
#include "platform/db/Database.h"

#include <QFileInfo>

#include <cmath>
#include <stdexcept>

namespace {

// Must be called from inside a catch block: std::current_exception gives a null pointer when no
// exception is being handled.
void TVEngineTrap(const char* procedure)
{
    bool ask = true;
    modErrorTrap::ErrTrap(std::string("modTVContour:") + procedure + ":", ask, std::current_exception());
}

void Tell(const QString& text)
{
    // Calling an empty std::function throws std::bad_function_call, so each service is tested
    // before it is used.
    const auto& q = TVContourEngine().questions;
    if (q.tell)
        q.tell(text);
}

bool AskOkCancel(const QString& text)
{
    const auto& q = TVContourEngine().questions;
    return q.askOkCancel ? q.askOkCancel(text) : false;
}

// Offers to open a TV master database when no azimuth database is known; false
// when the user then declines to go on with omnidirectional antennas.
bool EnsureAzimuthDatabase()
{
    DbStateValues& db = DbState();
    if (!db.gTVAzimuthDBPath.isEmpty())
        return true;
    Tell(QStringLiteral("A database is needed to access antenna pattern information.\r\nPlease open a database."));
    // The work path is put back when the dialog returns nothing, so cancelling leaves the database
    // in use unchanged.
    const QString kept = db.gTVWorkDBPath;
    const auto& q = TVContourEngine().questions;
    const QString opened = q.openTVDatabase ? q.openTVDatabase() : QString();
    db.gTVWorkDBPath = opened.isEmpty() ? kept : opened;
    // Nothing in this function assigns gTVAzimuthDBPath. This second test passes only when the
    // path was set while the dialog service ran.
    if (!db.gTVAzimuthDBPath.isEmpty())
        return true;
    return AskOkCancel(QStringLiteral("An antenna database was not found!\r\nDo you wish to continue?\r\n"
                                      "(All antennas will be modeled as omni.)"));
}

// The pattern of a station once the database question is settled: omni
// without an azimuth database.
std::array<float, 360> StationPattern(std::int32_t antId)
{
    std::array<float, 360> p{};
    if (antId <= 0)
        return p;
    const QString& azm = DbState().gTVAzimuthDBPath;
    if (azm.isEmpty()) {
        p.fill(1.0f);
        return p;
    }
    return GetTVAntAzimuth(antId, azm);
}

void TerrainSettings(TVContourInfo& r)
{
    // The value is cut to a whole number before the zero test, so 0.5 becomes 0 and then 1, the
    // same as a stored 0.
    int tres = static_cast<int>(ContourSettingNumber(QStringLiteral("Con_TRes"), QStringLiteral("1")));
    r.Tres = static_cast<std::int16_t>(tres == 0 ? 1 : tres);
    const double n = ContourSettingNumber(QStringLiteral("Con_NumRads"), QString());
    // Clamped while still a double, so the narrowing cast sees 0 to 360 only: 400 gives 360, -5
    // gives 0 and 72.9 gives 72. A count of 0 later makes TerrainToReadAgain answer true.
    r.numRads = static_cast<std::int16_t>(n > 360 ? 360 : n < 0 ? 0 : n);
}

QString Trimmed(const db::Statement& st, const char* column)
{
    const int c = st.ColumnIndex(QString::fromLatin1(column));
    return st.IsNull(c) ? QString() : st.GetText(c).trimmed();
}

// NULL and a stored 0 look the same to the caller. A column where the difference matters has to be
// read another way, as effective_erp is.
double Real(const db::Statement& st, const char* column)
{
    const int c = st.ColumnIndex(QString::fromLatin1(column));
    return st.IsNull(c) ? 0.0 : st.GetDouble(c);
}

std::int16_t Small(double v)
{
    // Out-of-range values become 0 and are not clamped to the nearest limit: 40000 gives 0, not
    // 32767. Testing before the rounding also keeps NaN and infinity out of lround and the cast.
    if (!std::isfinite(v) || v > 32767 || v < -32768)
        return 0;
    return static_cast<std::int16_t>(std::lround(v));
}

void TVEngineRefresh()
{
    // The two refreshes are independent: the map can be repainted while the manager is not loaded.
    // The flag is raised before loadStations runs, so the manager finds it set.
    TVContourEngineState& s = TVContourEngine();
    if (s.host.managerLoaded && s.host.managerLoaded()) {
        s.gContourListChanged = true;
        if (s.host.loadStations)
            s.host.loadStations(0);
    }
    if (s.host.analysisFlags && s.host.analysisFlags() == 4)
        RequestMapRepaint(100, false);
}

// The working copy's record at the current index, for an edit request.
std::optional<TVContourInfo> CurrentRecord()
{
    // The index is shared with other contour managers and may lie outside this list, hence the
    // range check. The caller gets a copy, so editing it changes neither the working copy nor the
    // group until ReplaceInGroup is called.
    const TVContourEngineState& s = TVContourEngine();
    const int i = TVContourIndex();
    if (i < 1 || i > static_cast<int>(s.gTVContours.size()))
        return std::nullopt;
    return s.gTVContours[static_cast<std::size_t>(i - 1)];
}

}  // namespace

TVContourEngineState& TVContourEngine()
{
    // Built on the first call, with the program's terrain service already in place. A reset
    // assigns into this same object, so references to it stay valid, but its groups and records do
    // not survive.
    static TVContourEngineState state = [] {
        TVContourEngineState s;
        s.terrain = ProgramTerrain();
        return s;
    }();
    return state;
}

void ResetTVContourEngine(bool services)
{
    TVContourEngineState& s = TVContourEngine();
    // The services are moved out first because the assignment below replaces the whole state,
    // services included. With services true, the questions and host tables stay empty and terrain
    // returns to ProgramTerrain. The shared contour index is not part of this state and keeps its
    // value.
    ContourTerrain terrain = std::move(s.terrain);
    TVContourQuestions questions = std::move(s.questions);
    TVContourHost host = std::move(s.host);
    s = TVContourEngineState{};
    s.terrain = ProgramTerrain();
    if (!services) {
        s.terrain = std::move(terrain);
        s.questions = std::move(questions);
        s.host = std::move(host);
    }
}

int& TVContourIndex() { return ContourEngine().gContourIndex; }

void RefreshTVContours()
{
    TVContourEngineState& s = TVContourEngine();
    if (s.gTVContourGroup)
        s.gTVContourGroup->GetGroup(s.gTVContours);
    else
        s.gTVContours.clear();
}

void AddTVContourSite(const TVContourInfo& record)
{
    TVContourEngineState& s = TVContourEngine();
    if (!s.gTVContourGroup)
        return;
    // PutInGroup answers with the record's 1-based position, or 0 when nothing was stored; in that
    // case the job is not marked changed.
    const int n = s.gTVContourGroup->PutInGroup(record);
    if (n == 0)
        return;
    RefreshTVContours();
    SetJobChanged(true);
    // Set after the refresh, so the index never points at a record the working copy does not hold
    // yet.
    TVContourIndex() = n;
}

void DeleteTVContourSite(int index)
{
    TVContourEngineState& s = TVContourEngine();
    if (!s.gTVContourGroup)
        return;
    // Counted before the removal, since afterwards an emptied group looks like one that was empty
    // all along. Removing from an empty group does not mark the job changed.
    const int before = s.gTVContourGroup->Count();
    if (!s.gTVContourGroup->RemoveFromGroup(index) || before == 0)
        return;
    // The shared index is not moved here. If it now lies past the end, CurrentRecord returns
    // nullopt.
    RefreshTVContours();
    SetJobChanged(true);
}

std::shared_ptr<TVContourGroup> AddTVContourGroup(const QString& name)
{
    if (const QString why = JobArchive::GroupNameProblem(name); !why.isEmpty())
        throw std::invalid_argument(why.toStdString());
    TVContourEngineState& s = TVContourEngine();
    // Positions in the collection start at 1, so 0 means the name is free.
    if (s.gTVContourGroups.IndexOfKey(name) != 0)
        throw std::invalid_argument(("A group named " + name + " is already there.").toStdString());
    auto group = std::make_shared<TVContourGroup>();
    // Name and key must stay equal: currentGroup reports Name, while selectGroup and writeGroup
    // look a group up by its key. The new group is not made current here.
    group->Name = name;
    s.gTVContourGroups.Add(group, name);
    return group;
}

ContourGroupStore TVContourGroupStore()
{
    ContourGroupStore s;
    // The current group is held by its own shared_ptr, so clearing the collection alone would keep
    // it alive and in use. Group pointer, working copy and index are therefore dropped together.
    s.clear = [] {
        TVContourEngineState& e = TVContourEngine();
        e.gTVContourGroups.Clear();
        e.gTVContourGroup.reset();
        e.gTVContours.clear();
        TVContourIndex() = 0;
    };
    s.readFile = [](const QString& path, const QString& groupName) {
        // The file is read in full before any group is added, so a refused file leaves no
        // half-filled group behind.
        std::optional<TVContourRecords> records;
        try {
            records = GetTVContoursFromFile(path);
        } catch (const TVContourFileError&) {
            Tell(QFileInfo(path).fileName() + QStringLiteral(" is not a TV contour file this program can read."));
            return;
        }
        // No records from a file with content counts as unreadable. A file of 0 bytes passes this
        // test and becomes an empty group.
        if (!records && QFileInfo(path).size() > 0) {
            Tell(QFileInfo(path).fileName() + QStringLiteral(" is not a TV contour file this program can read."));
            return;
        }
        // Throws std::invalid_argument for an unusable or taken name; that is not caught here and
        // reaches the caller of readFile.
        std::shared_ptr<TVContourGroup> group = AddTVContourGroup(groupName);
        // Records go straight into the group, not through AddTVContourSite, so loading neither
        // marks the job changed nor moves the current index.
        if (records)
            for (const TVContourInfo& r : *records)
                group->PutInGroup(r);
    };
    s.addEmptyGroup = [](const QString& groupName) { AddTVContourGroup(groupName); };
    s.groupNames = [] {
        QStringList names;
        for (const auto& e : TVContourEngine().gTVContourGroups)
            names << e.key;
        return names;
    };
    s.writeGroup = [](const QString& groupName, const QString& path) {
        const auto group = TVContourEngine().gTVContourGroups.Find(groupName);
        if (!group)
            throw std::runtime_error(("No contour group " + groupName).toStdString());
        PutTVContoursInFile(group->Records(), path, false);
    };
    s.currentGroup = [] {
        const auto& g = TVContourEngine().gTVContourGroup;
        return g ? g->Name : QString();
    };
    s.selectGroup = [](const QString& groupName) {
        // An unknown name leaves no current group, and the refresh that follows then empties the
        // working copy.
        TVContourEngine().gTVContourGroup = TVContourEngine().gTVContourGroups.Find(groupName);
        RefreshTVContours();
    };
    // Empties the working copy only; the group keeps its records and RefreshTVContours brings them
    // back.
    s.eraseCurrentArray = [] { TVContourEngine().gTVContours.clear(); };
    return s;
}

// ---- antenna patterns -------------------------------------------------------

std::array<float, 360> GetTVAntAzimuth(std::int32_t antId, const QString& dataSource)
{
    qvxAntData01::clsAzimuth az;
    az.setA_DataSource(dataSource);
    az.setA_Ant_ID(antId);
    // A missing or damaged database gives no pattern: the antenna is then
    // taken as omni rather than as zero power everywhere.
    if (const auto p = az.Pattern360())
        return *p;
    std::array<float, 360> omni;
    omni.fill(1.0f);
    return omni;
}

std::optional<std::array<float, 360>> GetTVAntPat(std::int32_t antId, const QString& dataSource)
{
    std::array<float, 360> p{};
    if (antId <= 0)
        return p;
    // A source given by the caller goes ahead of the job's own path, and then the user is never
    // asked about a database.
    const QString source = dataSource.isEmpty() ? DbState().gTVAzimuthDBPath : dataSource;
    if (!source.isEmpty())
        return GetTVAntAzimuth(antId, source);
    if (!EnsureAzimuthDatabase())
        return std::nullopt;
    // The path is looked up afresh here, because the question just asked may have led to a
    // database being opened. If it is still empty, the result is 1.0 all round.
    return StationPattern(antId);
}

float GetSingleTVAntElevation(float azimuth, float depression, std::int32_t antId, const QString& dataSource)
{
    qvxAntData01::clsElevation el;
    el.setE_DataSource(dataSource);
    el.setE_Ant_ID(antId);
    el.setAzimuth_Angle(azimuth);
    el.setDepression_Angle(depression);
    return el.E_Field();
}

// ---- distance to contour ----------------------------------------------------

float DepressionAngle(float haat_m)
{
    // The depression angle of the radio horizon over a smooth 4/3 earth:
    // 0.0277 sqrt(h) degrees for h metres above average terrain. Terrain
    // above the antenna has no horizon below the horizontal.
    if (!(haat_m > 0))
        return 0.0f;
    // For example, 400 m gives 0.0277 * 20 = 0.554 degrees. The test above is written as a
    // negation so that NaN also ends as 0.
    return static_cast<float>(0.0277 * std::sqrt(static_cast<double>(haat_m)));
}

namespace {

// Looks in the job database, not in the TV master database. Each obstacle (no file, a key that is
// no positive number, no column, no row, NULL) gives 0, which sends TVErpPerRadial to the azimuth
// pattern.
std::int32_t ElevationAntennaOf(const TVContourInfo& r)
{
    const QString& jobDb = Globals().gJobDBPath;
    if (jobDb.isEmpty() || !QFileInfo(jobDb).isFile())
        return 0;
    QString name, key;
    SplitContourID(r.ID, name, key);
    bool ok = false;
    const int appId = key.trimmed().toInt(&ok);
    if (!ok || appId <= 0)
        return 0;
    db::Database d(jobDb, db::OpenMode::ReadOnly);
    // Preparing the query would fail in a job database whose table lacks this column, so its
    // presence is checked first.
    if (!d.ColumnExists(QStringLiteral("tv_eng_data"), QStringLiteral("elevation_antenna_id")))
        return 0;
    auto st = d.Prepare(QStringLiteral("SELECT elevation_antenna_id FROM tv_eng_data WHERE application_id = ?1"));
    st.Bind(1, appId);
    if (!st.Step() || st.IsNull(0))
        return 0;
    return static_cast<std::int32_t>(st.GetInt64(0));
}

}  // namespace

std::array<float, 360> TVErpPerRadial(const TVContourInfo& r, bool& elevPatUsed)
{
    // Cleared at the start, so a flag left from an earlier computation cannot outlast a switch
    // back to the azimuth pattern.
    elevPatUsed = false;
    const QString& ele = DbState().gTVElevationDBPath;
    if (r.UseDepAngle && !ele.isEmpty()) {
        const std::int32_t elevId = ElevationAntennaOf(r);
        if (elevId > 0) {
            std::array<float, 360> erp{};
            // One object serves all 360 azimuths; only the two angles change inside the loop.
            qvxAntData01::clsElevation el;
            el.setE_DataSource(ele);
            el.setE_Ant_ID(elevId);
            for (int a = 0; a < 360; ++a) {
                // The height over the terrain of the radial the power goes out
                // on (true azimuth); the pattern read in the antenna's frame.
                const float haat = r.Ant_AMSL - r.Radial_HAT[static_cast<std::size_t>(a)];
                el.setAzimuth_Angle(static_cast<float>(TVPatternIndex(a, r.ant_rot)));
                el.setDepression_Angle(DepressionAngle(haat));
                const float e = el.E_Field();
                // Power goes with the square of the relative field. With the antenna at 500 m and
                // a radial at 100 m, the height is 400 m and the angle 0.554 degrees; a field of
                // 0.8 there turns 100 kW into 0.64 * 100 = 64 kW.
                erp[static_cast<std::size_t>(a)] = e * e * r.mERP;
            }
            elevPatUsed = true;
            return erp;
        }
    }
    return TVAzimuthErp(r);
}

void Proc_DistToContour(bool radials, TVContourInfo& r)
{
    const ContourTerrain& t = TVContourEngine().terrain;
    // The work is done on a copy that is written back by the last statement, so an exception on
    // the way cannot leave a half-computed record.
    TVContourInfo w = r;
    // A channel the curves hold no band for gives no distance: refused by name.
    valuerange::Require(qvxFCCCurves02::modData::kTVChannels, w.Chan,
                        ContourName(w.ID) + QStringLiteral(": the channel"));
    // When radials is false, the heights already in Radial_HAT are used as they are, so the record
    // must hold them from an earlier run.
    if (radials) {
        if (!t.calcRadials || !t.calcRadials(w.Site.Lat(), w.Site.Lon(), w.numRads, w.Radial_HAT, w.Tres))
            throw std::runtime_error("No terrain for the radials of " + ContourName(w.ID).toStdString());
    }
    // Has to come after the radials are read: the depression angles are worked out from
    // Radial_HAT.
    const std::array<float, 360> erp = TVErpPerRadial(w, w.ElevPatUsed);
    if (!t.calcDistToContour)
        throw std::runtime_error("No distance-to-contour service");
    t.calcDistToContour(erp, w.Curve, static_cast<double>(w.dBu), w.Chan, w.Ant_AMSL, w.Radial_HAT, w.Dist_to_Cont);
    r = w;
}

// ---- requests ---------------------------------------------------------------

std::optional<TVContourInfo> GCITV_JobCenter()
{
    const auto& q = TVContourEngine().questions;
    if (!q.jobCentre)
        return std::nullopt;
    const std::optional<TVJobCentreInput> in = q.jobCentre();
    if (!in)
        return std::nullopt;
    TVContourInfo r;
    // The leading asterisk becomes part of the name. NextTVPropID recognises names with and
    // without it, so the number is not handed out twice within the current group.
    r.ID = MakeContourID(QLatin1Char('*') + NextTVPropID(), kTVProposalKey);
    r.Site = GeoPlace::Nad83(JobLat(), JobLon());
    r.Chan = static_cast<std::int16_t>(ContourJobChan());
    // The heights as the site elevation dialog settles them: another is refused by name.
    valuerange::Require(modPropagation::kSiteElevation_m, in->siteAmsl, QStringLiteral("The proposed site elevation (m)"));
    valuerange::Require(modPropagation::kAntennaAmsl_m, in->antAmsl, QStringLiteral("The proposed antenna AMSL (m)"));
    r.Site_AMSL = in->siteAmsl;
    r.Ant_AMSL = in->antAmsl;
    // A proposal is a station the rules allow: another ERP is refused by name.
    valuerange::Require(kTVErp_kW, in->erpKw, QStringLiteral("The proposed ERP (kW)"));
    r.mERP = in->erpKw;
    r.APat = in->pattern;
    r.ant = in->patternLabel;
    // In C++ the remainder of a negative number is negative, so 360 is added and the remainder
    // taken again: -90 gives 270, 360 gives 0 and 725 gives 5.
    r.ant_rot = static_cast<std::int16_t>(((in->antRot % 360) + 360) % 360);
    return r;
}

std::optional<TVContourInfo> GCITV_ContourInfoByKey(std::int32_t key, QString* why)
{
    if (key == kTVProposalKey)
        return GCITV_JobCenter();
    // Returns without filling in why, as a cancelled proposal does, so GetTVContourInfo ends
    // quietly and shows no message.
    if (key <= 0)
        return std::nullopt;
    const QString& path = DbState().gTVWorkDBPath;
    if (path.isEmpty() || !QFileInfo(path).isFile()) {
        if (why)
            *why = QStringLiteral("No TV database is open.");
        return std::nullopt;
    }
    db::Database d(path, db::OpenMode::ReadOnly);
    auto st = d.Prepare(QStringLiteral("SELECT * FROM tv_eng_data WHERE application_id = ?1"));
    st.Bind(1, key);
    if (!st.Step()) {
        if (why)
            *why = QStringLiteral("Station %1 is not in the TV database in use: no contour was built.").arg(key);
        return std::nullopt;
    }
    TVContourInfo r;
    // A contour, like the job and the map it is drawn on, is centred in NAD 83.
    r.Site = biasedsite::OfTVDatabase(Real(st, "biased_lat"), Real(st, "biased_long"));
    const double antId = Real(st, "antenna_id");
    // A NULL antenna_id is read as 0 and so is labelled Omni too.
    r.ant = antId > 0 ? QString::number(static_cast<qint64>(antId)) : QStringLiteral("Omni");
    r.Ant_AMSL = static_cast<float>(Real(st, "rcamsl_horiz_mtr"));
    r.Site_AMSL = static_cast<float>(Real(st, "elev_amsl"));
    // Rounded first and then brought into 0 to 359, so 359.6 becomes 360 and ends as 0.
    r.ant_rot = static_cast<std::int16_t>(((Small(Real(st, "ant_rotation")) % 360) + 360) % 360);
    // The zone is read as text; text that is not a number converts to 0.
    r.Zone = Small(Trimmed(st, "fac_zone").toDouble());
    r.Chan = Small(Real(st, "station_channel"));
    const qint64 facility = static_cast<qint64>(Real(st, "facility_id"));

    QString name;
    auto fac = d.Prepare(QStringLiteral("SELECT fac_callsign FROM facility WHERE facility_id = ?1"));
    fac.Bind(1, facility);
    // Kept as a lambda so that the application table is queried only when the facility row is
    // absent or holds no real call sign.
    auto arn = [&]() -> std::optional<std::pair<QString, QString>> {
        auto app = d.Prepare(QStringLiteral("SELECT fac_callsign, app_arn FROM application WHERE application_id = ?1"));
        app.Bind(1, key);
        if (!app.Step())
            return std::nullopt;
        return std::make_pair(Trimmed(app, "fac_callsign"), Trimmed(app, "app_arn"));
    };
    if (fac.Step()) {
        name = Trimmed(fac, "fac_callsign");
        // NEW is a placeholder shared by many stations, so the application's file number takes its
        // place. Without an application row the name stays NEW.
        if (name == QLatin1String("NEW"))
            if (const auto a = arn())
                name = a->second;
    } else if (const auto a = arn()) {
        name = a->first == QLatin1String("NEW") ? a->second : a->first;
    } else {
        name = QStringLiteral("Unknown");
    }
    // A power no contour can be drawn from is named, not drawn as 0 kW.
    const QVariant erp = st.GetValue(st.ColumnIndex(QStringLiteral("effective_erp")));
    // The value is judged as stored, not through Real, which would turn NULL into 0. The name is
    // settled before this point because both messages carry it.
    if (const QString bad = storedpower::Fault(erp); !bad.isEmpty()) {
        if (why)
            *why = QStringLiteral("No contour is drawn for %1: its effective_erp %2 %3.")
                       .arg(name, modStationList::source::ShownValue(erp), bad);
        // Logged whether or not the caller passed why, so the refusal leaves a trace even when
        // nobody is told.
        modErrorTrap::WriteErrorLog(("GCITV_ContourInfoByKey (" + path + "): " + name + ": effective_erp " +
                                     modStationList::source::ShownValue(erp) + " " + bad)
                                        .toStdString());
        return std::nullopt;
    }
    r.mERP = static_cast<float>(storedpower::Figure(erp).value_or(0.0));
    r.ID = MakeContourID(name, key);
    // Asks no question: without an azimuth database, a station with an antenna id silently gets
    // 1.0 all round. Callers that want the user asked must run EnsureAzimuthDatabase first, as
    // GetTVContourInfo does.
    r.APat = StationPattern(static_cast<std::int32_t>(antId));
    return r;
}

QString NextTVPropID()
{
    int next = 1;
    // Only the current group's records are looked at. Gaps are not filled: Prop-1 and *Prop-5 give
    // Prop-6, and an empty list gives Prop-1.
    for (const TVContourInfo& r : TVContourEngine().gTVContours) {
        const QString name = ContourName(r.ID);
        QString tail;
        if (name.startsWith(QLatin1String("Prop-")))
            tail = name.mid(5);
        else if (name.startsWith(QLatin1String("*Prop-")))
            tail = name.mid(6);
        else
            continue;
        bool ok = false;
        const int k = tail.toInt(&ok);
        // Numbers of 32767 and above are passed over, so the result never exceeds 32767.
        if (ok && k < 32767)
            next = std::max(next, k + 1);
    }
    return QStringLiteral("Prop-") + QString::number(next);
}

bool ProcessTVContours(TVContourRecords& records, bool radials)
{
    // The batch works on a copy, and done marks by position which of its records were finished.
    TVContourRecords work = records;
    std::vector<bool> done(work.size(), false);
    QStringList failed;
    ContourBatch batch;
    batch.count = static_cast<int>(work.size());
    batch.terrain = radials;
    // The batch counts records from 1, the vector from 0.
    batch.nameOf = [&work](int i) { return ContourName(work.at(static_cast<std::size_t>(i - 1)).ID); };
    batch.step = [&](int i) {
        const auto k = static_cast<std::size_t>(i - 1);
        // Caught for each record separately, so one failure does not stop the rest. done is set
        // only after the computation has returned.
        try {
            Proc_DistToContour(radials, work.at(k));
            done[k] = true;
        } catch (const std::exception& e) {
            failed << QString::fromStdString(e.what());
        }
    };
    bool ran = false;
    try {
        // If the batch itself throws, ran stays false, but records finished before that are still
        // kept below.
        ran = RunContourBatch(batch);
    } catch (...) {
        TVEngineTrap("ProcessTVContours");
    }
    // A batch the user cancelled keeps nothing, not even the records it finished.
    if (batch.cancelled) {
        records.clear();
        return false;
    }
    // Only records whose distances were computed go on: a record with zero
    // distances would be filed as a contour that is not there.
    TVContourRecords kept;
    for (std::size_t k = 0; k < work.size(); ++k)
        if (done[k])
            kept.push_back(work[k]);
    records = std::move(kept);
    if (!failed.isEmpty()) {
        // Contours of one station share its name and often fail for the same reason, so identical
        // messages are shown once.
        failed.removeDuplicates();
        Tell(QStringLiteral("The contour could not be computed:\r\n") + failed.join(QStringLiteral("\r\n")));
    }
    return ran && failed.isEmpty();
}

bool TerrainToReadAgain(const TVContourInfo& r)
{
    // Any one of the three marks is enough. Only the first radial is examined and speaks for all
    // 360, so code that wants the terrain read again this way must put the mark at index 0.
    return r.numRads < 1 || r.Site_AMSL <= kSiteGroundToReadAgain || r.Radial_HAT[0] <= kRadialsNotComputed;
}

TVContourRecords GetTVContourInfo(std::int32_t key)
{
    TVContourEngineState& s = TVContourEngine();
    TVContourRecords list;
    try {
        // Comes before the key is examined, so every kind of request, edits included, ends here
        // when the user declines.
        if (!EnsureAzimuthDatabase())
            return {};
        bool edit = false;
        if (key == kTVEditedKey || key == kTVMultiEditedKey) {
            const QString result = key == kTVEditedKey ? s.gEditResult : s.gTVMultiEditResult;
            // The two editors are judged differently: a single edit goes on unless its result is
            // Cancel, a multiple edit only when its result is OK.
            if (key == kTVEditedKey ? result == QLatin1String("Cancel") : result != QLatin1String("OK"))
                return {};
            const std::optional<TVContourInfo> r = CurrentRecord();
            if (!r)
                return {};
            list = {*r};
            edit = true;
        } else if (key == kTVJobSiteKey) {
            std::optional<TVContourInfo> r = GCITV_JobCenter();
            if (!r)
                return {};
            // Must precede calcRadials, which takes numRads and Tres from the record.
            TerrainSettings(*r);
            r->Color = TVRgb(255, 255, 255);
            const ContourTerrain& t = s.terrain;
            if (!t.calcRadials || !t.calcRadials(r->Site.Lat(), r->Site.Lon(), r->numRads, r->Radial_HAT, r->Tres))
                Tell(QStringLiteral("The terrain around the job centre could not be read."));
            // The job site is returned with its terrain only: no distances are computed and
            // nothing is put in a group. It is returned even when the terrain could not be read.
            return {*r};
        } else {
            if (s.questions.askContourType)
                s.questions.askContourType();
            // The dialog reports through the settings, so cancellation is read back from there.
            // Both the word True and a nonzero number such as -1 count as cancelled; False
            // converts to 0 and goes on.
            const QString cancel = ContourSetting(QStringLiteral("Con_TVCancel"), QStringLiteral("False"));
            if (cancel.compare(QLatin1String("True"), Qt::CaseInsensitive) == 0 ||
                (cancel.toDouble() != 0))
                return {};
            QStringList leftOut;
            list = TVChosenContours([](const QString& k, const QString& d) { return ContourSetting(k, d); }, &leftOut);
            if (!leftOut.isEmpty())
                Tell(QStringLiteral("No protection ratio covers these interfering contours; they were left out: ") +
                     leftOut.join(QStringLiteral(", ")));
            if (list.empty())
                return {};
            QString why;
            std::optional<TVContourInfo> station = GCITV_ContourInfoByKey(key, &why);
            if (!station) {
                if (!why.isEmpty())
                    Tell(why);
                return {};
            }
            TerrainSettings(*station);
            // Each chosen contour gets the station's data, while its own Curve and dBu stay as
            // chosen. A field set by the station lookup reaches the contours only if it is copied
            // here.
            for (TVContourInfo& r : list) {
                r.ID = station->ID;
                r.Site = station->Site;
                r.Site_AMSL = station->Site_AMSL;
                r.Ant_AMSL = station->Ant_AMSL;
                r.mERP = station->mERP;
                r.Chan = station->Chan;
                r.numRads = station->numRads;
                r.Tres = station->Tres;
                r.ant = station->ant;
                r.ant_rot = station->ant_rot;
                r.APat = station->APat;
            }
        }
        // An edited contour keeps the terrain it was computed over while its site and terrain
        // database stay: read again, another reading of the same ground would move its HAAT
        // under a change of channel or level.
        ProcessTVContours(list, !edit || TerrainToReadAgain(list.front()));
        // The return value of ProcessTVContours is not needed: failed records are already gone
        // from the list and the others are still stored. A failed edit ends here, leaving the old
        // record in the group.
        if (list.empty())
            return {};
        if (edit) {
            if (s.gTVContourGroup && s.gTVContourGroup->ReplaceInGroup(list.front(), TVContourIndex())) {
                RefreshTVContours();
                SetJobChanged(true);
            }
        } else {
            // A job without groups gets its first one, so the contours are kept.
            if (!s.gTVContourGroup) {
                if (s.gTVContourGroups.Count() > 0)
                    s.gTVContourGroup = s.gTVContourGroups.Item(1);
                else
                    s.gTVContourGroup = AddTVContourGroup(QStringLiteral("Group_1"));
                RefreshTVContours();
            }
            // Each stored record becomes the current one in turn, so the last one stored stays
            // current.
            for (const TVContourInfo& r : list)
                AddTVContourSite(r);
            SetJobChanged(true);
            // TVEngineRefresh raises this flag only while the manager is loaded; setting it here
            // keeps the change on record when it is not.
            s.gContourListChanged = true;
        }
        TVEngineRefresh();
        return list;
    } catch (...) {
        TVEngineTrap("GetTVContourInfo");
        // The list is declared outside the try block so that it can be returned as it stood when
        // the exception came; its records may not all have been stored.
        return list;
    }
}
