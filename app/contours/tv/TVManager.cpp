/*
 * Does the TV contour manager's work on the engine's shared state: the group collection, the
 * current group, the list of its records and the current row index. Groups and rows count from 1,
 * and 0 means none. Changes are made in the group, then RefreshTVContours brings the list into
 * line and the job is marked as changed. The file also reads the job database for the affected
 * stations study, runs that study and files its contours in a new group.
 */
#include "app/contours/tv/TVManager.h"

#include "app/contours/FMContourInfo.h"
#include "app/contours/TVContourDefn.h"
#include "app/contours/manager/ContourCompanion.h"
#include "app/contours/manager/ContourManager.h"
#include "app/core/modGlobals.h"
#include "app/jobs/JobArchive.h"
#include "app/jobs/JobHooks.h"
#include "app/terrain/modPropagation.h"
#include "platform/db/Database.h"

#include <QFileInfo>

#include <algorithm>
#include <cmath>
#include <stdexcept>

namespace tvmgr {

QString CurveLabel(int curve)
{
    switch (curve) {
    case 0: return QStringLiteral("F(50:50)");
    case 1: return QStringLiteral("F(50:10)");
    case 2: return QStringLiteral("F(50:90)");
    default: return {};
    }
}

// The FM manager's names, without the databases the TV grid does not name.
QString ResolutionLabel(int tres) { return tres == 7 || tres == 9 ? QString() : contourmgr::TerrainLabel(tres); }

QString LevelText(float dBu, int units)
{
    return contourmgr::LevelText(dBu, units);
}

// Gives the first objection found, or nullopt when the name will do: the manager's own rules, then
// those of the job archive, then a clash with an existing group. The last two look at the trimmed
// name, which is also the one AddTVGroupBeforeDeleted stores.
std::optional<QString> TVGroupNameProblem(const QString& name)
{
    if (auto why = contourmgr::GroupNameProblem(name))
        return why;
    if (const QString why = JobArchive::GroupNameProblem(name.trimmed()); !why.isEmpty())
        return why;
    if (TVContourEngine().gTVContourGroups.IndexOfKey(name.trimmed()) != 0)
        return QStringLiteral("That Group already exists.");
    return std::nullopt;
}

void AddTVGroupBeforeDeleted(const QString& name)
{
    if (const auto why = TVGroupNameProblem(name))
        throw std::invalid_argument(why->toStdString());
    auto& groups = TVContourEngine().gTVContourGroups;
    auto group = std::make_shared<TVContourGroup>();
    group->Name = name.trimmed();
    // Looked up before the new group goes in, as this is the position it is to take. Without a
    // Deleted group it is 0, which names no position.
    const int deleted = groups.IndexOfKey(QString::fromLatin1(contourmgr::kDeletedGroup));
    groups.Add(group, group->Name, deleted);
    SetJobChanged(true);
}

// Answers nullopt when there is no current group or the trimmed name is unchanged, so that closing
// a rename without an edit is no error. The Deleted group is refused because other code here finds
// it by its name.
std::optional<QString> RenameProblem(const QString& newName)
{
    const TVContourEngineState& s = TVContourEngine();
    if (!s.gTVContourGroup)
        return std::nullopt;
    const QString name = newName.trimmed();
    const QString old = s.gTVContourGroup->Name;
    if (name == old)
        return std::nullopt;
    if (old == QLatin1String(contourmgr::kDeletedGroup))
        return QStringLiteral("The Deleted group keeps its name.");
    // A change of letter case alone is no clash with the group itself.
    if (name.compare(old, Qt::CaseInsensitive) != 0)
        return TVGroupNameProblem(name);
    return contourmgr::GroupNameProblem(name);
}

void RenameCurrentGroup(const QString& newName)
{
    TVContourEngineState& s = TVContourEngine();
    if (!s.gTVContourGroup || newName.trimmed() == s.gTVContourGroup->Name)
        return;
    if (const auto why = RenameProblem(newName))
        throw std::invalid_argument(why->toStdString());
    // The collection is keyed by name, so a rename takes the group out under its old key and adds
    // it under the new one. The name was checked above, so a refusal throws while the group is
    // still in its place.
    const QString name = newName.trimmed();
    auto& groups = s.gTVContourGroups;
    const int at = groups.IndexOfKey(s.gTVContourGroup->Name);
    auto group = s.gTVContourGroup;
    groups.Remove(at);
    group->Name = name;
    // Puts the group back where it was. Of three groups, the second returns to position 2; the
    // third finds only two left, so position 3 no longer exists and 0 is passed.
    groups.Add(group, name, at <= groups.Count() ? at : 0);
    SetJobChanged(true);
}

// Asks for an empty group that is not Deleted, and for at least three groups in all, so that at
// least two remain. Where one of those is Deleted, an ordinary group is still left to become
// current.
bool CanRemoveCurrentGroup()
{
    const TVContourEngineState& s = TVContourEngine();
    return s.gTVContourGroup && s.gTVContourGroup->Count() == 0 &&
           s.gTVContourGroup->Name != QLatin1String(contourmgr::kDeletedGroup) && s.gTVContourGroups.Count() >= 3;
}

void RemoveCurrentGroup()
{
    TVContourEngineState& s = TVContourEngine();
    if (!CanRemoveCurrentGroup())
        return;
    s.gTVContourGroups.Remove(s.gTVContourGroups.IndexOfKey(s.gTVContourGroup->Name));
    // The removed group must not stay current, so the first one takes over before the list is
    // refreshed from it. The row index is then cleared, as it pointed into the old list.
    s.gTVContourGroup = s.gTVContourGroups.Item(1);
    RefreshTVContours();
    TVContourIndex() = 0;
    SetJobChanged(true);
}

std::vector<TVContourInfo> CopyRows(int lo, int hi) { return CopiesOfRows(TVContourEngine().gTVContours, lo, hi); }

void PasteRows(const std::vector<TVContourInfo>& rows)
{
    TVContourEngineState& s = TVContourEngine();
    if (!s.gTVContourGroup)
        return;
    bool stored = false;
    // PutInGroup stands before the || on purpose: the other way round, the first stored row would
    // short-circuit the calls for the rows after it.
    for (const TVContourInfo& r : rows)
        stored = s.gTVContourGroup->PutInGroup(r) != 0 || stored;
    if (stored) {
        RefreshTVContours();
        SetJobChanged(true);
    }
}

QString ToggledHighlight(const QString& id)
{
    return contourmgr::ToggledHighlight(id);
}

void HighlightDim(int lo, int hi)
{
    const auto group = TVContourEngine().gTVContourGroup;
    // The record comes by value, so the changed ID lands in a copy and reaches the group through
    // ReplaceInGroup. List and job are touched only if the pass reports a change.
    if (group && ForRowsDown(group->Records(), lo, hi, [&group](TVContourInfo r, int row) {
            r.ID = ToggledHighlight(r.ID);
            return group->ReplaceInGroup(r, row);
        })) {
        RefreshTVContours();
        SetJobChanged(true);
    }
}

void DeleteRows(int lo, int hi)
{
    TVContourEngineState& s = TVContourEngine();
    const auto group = s.gTVContourGroup;
    if (!group)
        return;
    // Out of "Deleted" a record goes for good; elsewhere it moves there (when the job has one).
    const QString deletedName = QString::fromLatin1(contourmgr::kDeletedGroup);
    // Null both when the current group is Deleted itself and when the lookup finds no such group;
    // the records are then removed without being kept elsewhere.
    const auto deleted = group->Name == deletedName ? nullptr : s.gTVContourGroups.Find(deletedName);
    if (ForRowsDown(group->Records(), lo, hi, [&](const TVContourInfo& r, int row) {
            if (deleted)
                deleted->PutInGroup(r);
            return group->RemoveFromGroup(row);
        })) {
        RefreshTVContours();
        SetJobChanged(true);
        // The rows below a removed one move up, so the old index could name another record.
        TVContourIndex() = 0;
    }
}

// One slot for the whole program, made on first use. Callers get a reference and can fill or clear
// it; it keeps its content until then.
std::optional<ProposalAnswers>& PendingProposal()
{
    static std::optional<ProposalAnswers> p;
    return p;
}

// Reads the job's station table, and for each station its engineering row where there is one. A
// missing file or station table gives an empty list, not an error. A station without an
// engineering row keeps the defaults of TVAffectedStation for those fields.
std::vector<TVAffectedStation> JobStations(const QString& jobDbPath)
{
    std::vector<TVAffectedStation> out;
    if (jobDbPath.isEmpty() || !QFileInfo(jobDbPath).isFile())
        return out;
    db::Database d(jobDbPath, db::OpenMode::ReadOnly);
    if (!d.TableExists(QStringLiteral("tempdisplay")))
        return out;
    const bool eng = d.TableExists(QStringLiteral("tv_eng_data"));
    // The column order here is tied to the numbers used in the loop below: column 0 is
    // application_id and column 8 effective_erp.
    auto st = d.Prepare(QStringLiteral(
        "SELECT application_id, fac_callsign, station_channel, vsd_service, D2D_clearance, D2A_clearance, lat83, lon83,"
        " effective_erp FROM tempdisplay"));
    // A NULL column reads as 0, or as empty text, so a gap in the data does not drop the station.
    auto num = [](const db::Statement& s, int c) { return s.IsNull(c) ? 0.0 : s.GetDouble(c); };
    auto text = [](const db::Statement& s, int c) { return s.IsNull(c) ? QString() : s.GetText(c); };
    while (st.Step()) {
        TVAffectedStation s;
        s.applicationId = static_cast<std::int32_t>(num(st, 0));
        s.callsign = text(st, 1).trimmed();
        s.chan = static_cast<int>(num(st, 2));
        s.service = text(st, 3);
        s.d2dClearance_km = num(st, 4);
        s.d2aClearance_km = num(st, 5);
        s.lat = num(st, 6);
        s.lon = num(st, 7);
        s.erpKw = static_cast<float>(num(st, 8));
        if (eng) {
            auto e = d.Prepare(QStringLiteral("SELECT antenna_id, ant_rotation, rcamsl_horiz_mtr, dt_emission_mask,"
                                              " freq_offset FROM tv_eng_data WHERE application_id = ?1"));
            e.Bind(1, s.applicationId);
            if (e.Step()) {
                s.antennaId = static_cast<std::int32_t>(num(e, 0));
                s.rotation = static_cast<int>(std::lround(num(e, 1)));
                s.rcamsl_m = static_cast<float>(num(e, 2));
                s.emissionMask = text(e, 3);
                s.freqOffset = text(e, 4);
            }
        }
        out.push_back(s);
    }
    return out;
}

namespace {

// The rows of a table of the job; -1 when it has no such table.
std::int64_t RowsOf(db::Database& d, const QString& table)
{
    if (!d.TableExists(table))
        return -1;
    // A table name cannot be bound as an SQL parameter, so it is joined to the text; the callers
    // here pass fixed names.
    db::Statement rows = d.Prepare(QStringLiteral("SELECT COUNT(*) FROM ") + table);
    return rows.Step() ? rows.GetInt64(0) : 0;
}

QString Stations(std::int64_t n)
{
    return n == 1 ? QStringLiteral("the one station") : QStringLiteral("the %1 stations").arg(n);
}

}  // namespace

// Explains an empty study before it runs, and answers nullopt when there is something to study or
// nothing can be said. With 0 stations listed and 12 held, the text blames the panel's choices and
// speaks of "the 12 stations"; with none held it asks for the job to be built again.
std::optional<QString> NoStationsToStudyText(const QString& jobDbPath)
{
    if (jobDbPath.isEmpty() || !QFileInfo(jobDbPath).isFile())
        return std::nullopt;
    db::Database d(jobDbPath, db::OpenMode::ReadOnly);
    const std::int64_t listed = RowsOf(d, QStringLiteral("tempdisplay"));
    if (listed > 0)
        return std::nullopt;
    // A missing table counts as -1, and max turns that into 0, so missing and empty engineering
    // tables get the same message.
    const std::int64_t held = std::max<std::int64_t>(RowsOf(d, QStringLiteral("tv_eng_data")), 0);
    if (held == 0)
        return QStringLiteral("No affected stations: the station tables of the job %1 are empty, so it holds no TV "
                              "station to look at. Build the job again with File > New Job... from a TV station "
                              "database that holds stations, then ask again.")
            .arg(ShownJobName());
    // A station table not built yet (the panel builds it just after the job
    // opens) says nothing of the panel's choices: the study reads it as it is.
    if (listed < 0)
        return std::nullopt;
    return QStringLiteral("No affected stations: the station table of the job %1 lists none of %2 its station "
                          "tables hold, with the channels and statuses chosen under the job panel's Affected tab. "
                          "Choose more there, then ask again.")
        .arg(ShownJobName(), Stations(held));
}

// Tells two empty outcomes apart: with studied at 0 no station came within range, while above 0
// some were looked at and none overlapped.
QString NoAffectedStationsText(const TVAffectedResult& result, int channel, double mapRange_km)
{
    if (result.studied == 0)
        return QStringLiteral("No affected stations: no station of the job %1 on the band of channel %2 has a "
                              "clearance below the job panel's range of %3 km, so none was looked at. Widen the "
                              "range there, then ask again.")
            .arg(ShownJobName())
            .arg(channel)
            .arg(mapRange_km);
    return QStringLiteral("No affected stations: none of %1 of the job %2 within the job panel's range of %3 km has "
                          "a contour that overlaps the proposal's on channel %4.")
        .arg(Stations(result.studied), ShownJobName())
        .arg(mapRange_km)
        .arg(channel);
}

TVAffectedResult RunAffected(const TVContourInfo& proposal, const QString& jobClass, int mask, bool offset,
                             double mapRange_km, const std::vector<TVAffectedStation>& stations)
{
    TVAffectedRun run;
    run.proposal = proposal;
    run.jobService = TVServiceOfJobClass(jobClass);
    run.proposalMask = mask;
    run.proposalOffset = offset;
    run.mapRange_km = mapRange_km;
    run.stations = stations;
    // An id of 0 or less, or one with no pattern to be found, gets a field of 1.0 at all 360
    // bearings, so the station is treated as omnidirectional.
    run.pattern = [](std::int32_t antId) {
        if (antId <= 0) {
            std::array<float, 360> omni;
            omni.fill(1.0f);
            return omni;
        }
        const auto p = GetTVAntPat(antId);
        if (p)
            return *p;
        std::array<float, 360> omni;
        omni.fill(1.0f);
        return omni;
    };
    run.compute = [](TVContourInfo& r) { Proc_DistToContour(true, r); };
    auto& groups = TVContourEngine().gTVContourGroups;
    TVAffectedResult result =
        RunTVAffected(run, [&groups](const QString& name) { return groups.IndexOfKey(name) != 0; });
    // Without a group name no group is added and the job is not marked as changed here.
    if (!result.groupName.isEmpty()) {
        AddTVGroupBeforeDeleted(result.groupName);
        const auto group = groups.Find(result.groupName);
        for (const TVContourInfo& r : result.filed)
            group->PutInGroup(r);
        SetJobChanged(true);
    }
    return result;
}

// Writes the ticked fields of values into each row from lo to hi and returns how many rows were
// stored. Fields that need a new computation go through the engine row by row; the others are
// replaced directly in the group.
int MultiUpdateRange(int lo, int hi, const TVContourInfo& values, const MultiFlags& use)
{
    TVContourEngineState& s = TVContourEngine();
    if (!s.gTVContourGroup)
        return 0;
    if (lo > hi)
        std::swap(lo, hi);
    // The ends may come in either order and reach past the list: 7 and 3 on a list of five rows
    // become 3 to 5.
    lo = std::max(lo, 1);
    hi = std::min(hi, static_cast<int>(s.gTVContours.size()));
    const bool recompute = companion::Recomputes(use);
    const int remembered = TVContourIndex();
    const QString previousResult = s.gTVMultiEditResult;
    int written = 0;
    for (int r = hi; r >= lo; --r) {
        TVContourInfo rec = s.gTVContours[static_cast<std::size_t>(r - 1)];
        // Only the name part is taken from values; each record keeps the number of its own key.
        if (use[0]) {
            QString name, key;
            SplitContourID(rec.ID, name, key);
            rec.ID = MakeContourID(ContourName(values.ID), key.trimmed().toInt());
        }
        companion::CopyTickedFields(rec, values, use);
        // Another terrain database leaves the site's ground to be read again.
        if (use[6] && values.Tres >= 1 && rec.Tres != values.Tres) {
            rec.Tres = values.Tres;
            rec.Site_AMSL = kSiteGroundToReadAgain;
        }
        if (recompute) {
            // The engine call takes only a key, so the record is first put in the list and its row
            // made current.
            s.gTVContours[static_cast<std::size_t>(r - 1)] = rec;
            TVContourIndex() = r;
            s.gTVMultiEditResult = QStringLiteral("OK");
            if (!GetTVContourInfo(kTVMultiEditedKey).empty())
                ++written;
            else
                RefreshTVContours();   // the group keeps the record it had
        } else if (s.gTVContourGroup->ReplaceInGroup(rec, r)) {
            ++written;
        }
    }
    // The result text and the current row were borrowed for the loop and go back to what the
    // caller had. The refresh is needed even without recomputing, since ReplaceInGroup was called
    // on the group and not on the list.
    s.gTVMultiEditResult = previousResult;
    RefreshTVContours();
    s.gContourListChanged = true;
    TVContourIndex() = remembered;
    return written;
}

}  // namespace tvmgr
