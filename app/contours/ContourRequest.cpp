/*
 * Turns a request for contours into computed records and puts them into the current group. A
 * request made from a key, a kind or a subject goes through BuildContours, which sets up the
 * engine state, asks which contours are wanted, creates the records and computes their distances,
 * and then through StoreContours. Edited records skip the question and replace the record under
 * edit. An empty optional along the way means there is nothing to store, while failures travel as
 * exceptions to a catch that calls the error trap. The steps share the state behind
 * ContourEngine(), so the setup must precede the question and the question must precede the
 * building.
 */
#include "app/contours/ContourRequest.h"

#include "app/contours/ContourChoice.h"
#include "app/contours/ContourDialogue.h"
#include "app/contours/ContourKeys.h"
#include "app/contours/DistToContour.h"
#include "app/contours/StationRecord.h"
#include "app/contours/StationRule.h"
#include "app/core/StoredFlags.h"
#include "app/core/modErrorTrap.h"
#include "app/core/modGlobals.h"
#include "app/draw/DrawHost.h"
#include "components/curves/modData.h"
#include "app/jobs/JobHooks.h"
#include "app/jobs/modDbState.h"
#include "platform/db/Database.h"

#include <QFileInfo>

#include <exception>
#include <functional>
#include <memory>
#include <span>
#include <stdexcept>
#include <string>
#include <variant>

namespace {

// Call this from a catch block only, since std::current_exception gives null elsewhere.
void RequestTrap(const char* procedure)
{
    bool ask = true;
    modErrorTrap::ErrTrap(std::string("modContour:") + procedure + ":", ask, std::current_exception());
}

// Marks built records that the current group already holds.
void MarkDuplicates(ContourRecords& records, std::span<const FMContourInfo> group)
{
    // New records are compared with the held ones and not with each other. The mark is a special
    // value in Site_HAT, which BuildSetOfKind looks for when it drops the duplicates.
    for (FMContourInfo& r : records)
        for (const FMContourInfo& held : group)
            if (CompareContourStationType(r, held)) {
                r.Site_HAT = kDuplicateMark;
                break;
            }
}

void Refresh()
{
    // The host callbacks are optional, so each is tested before it is called. The map is repainted
    // whether or not the contour manager is loaded.
    ContourEngineState& s = ContourEngine();
    if (ContourManagerLoaded()) {
        s.gRefreshContourGrid = true;
        if (s.host.loadStations)
            s.host.loadStations(0);
    }
    if (s.host.analysisFlags && s.host.analysisFlags() == 4)
        RequestMapRepaint(100, false);
}

// Why the short-spaced search of the open job gave no station, naming the job
// and what to do; nothing when the search finds stations, the user having
// then set them all aside in the review.
void SayWhyNoShortSpaced(float factor)
{
    // The caller's list has been through the review and cannot tell "none found" from "all set
    // aside". The search is therefore run again with the review off and the same factor.
    ShortsList unreviewed;
    GetShortKeys(unreviewed, false, factor);
    if (!unreviewed.empty() && unreviewed.front().Key != -1)
        return;
    const GlobalState& g = Globals();
    const QString job = ShownJobName();
    std::int64_t stations = 0;
    {
        // The inner block ends the statement and the database object before the message is shown.
        // The count has no filter, so it is zero only when the table holds no row at all.
        db::Database d(g.gJobDBPath, db::OpenMode::ReadOnly);
        db::Statement rows = d.Prepare(QStringLiteral("SELECT COUNT(*) FROM tempdisplay"));
        stations = rows.Step() ? rows.GetInt64(0) : 0;
    }
    const QString text =
        stations == 0
            ? QStringLiteral("No short-spaced stations: the station table of the job %1 is empty, so it holds no "
                             "station to look at. Refresh the job from the FM station database (File > Refresh...) "
                             "or build it again with File > New Job..., then ask again.")
                  .arg(job)
            : QStringLiteral("No short-spaced stations: no station of the job %1 is closer to the job's site than "
                             "its separation.")
                  .arg(job);
    if (const auto& say = ContourDialogueHooks().cannotComply)
        say(text, false);
}

void NewRequestRecord(std::int32_t key)
{
    ContourEngineState& s = ContourEngine();
    // Starts from a fresh record so that nothing of the previous request remains. The ID is made
    // from the key alone, for example -9 for the short-spaced list.
    s.gRequestRecord = FMContourInfo{};
    s.gRequestRecord.ID = MakeContourID(QString(), key);
}

// The keys of the kinds a key names; a station is known by its own key.
struct KindKey {
    ContourRequestKind kind;
    std::int32_t key;
};
// Station has no row here: RequestKindOfKey takes any key above 0 as a station before it looks at
// this table. Keys added here must be unique and not positive, or they will not be found.
constexpr KindKey kKindKeys[] = {
    {ContourRequestKind::JobCentre, kJobCentreKey},  {ContourRequestKind::ShortSpaced, -9},
    {ContourRequestKind::Table, -50},                {ContourRequestKind::EditedContour, -99},
    {ContourRequestKind::EditedMultiContour, -98},
};

// The station, job-centre and list kinds: the set of the chosen contour kind,
// the records already held dropped, the distances over terrain. The FM
// request builds no TV Grade A/B set; a TV channel 6 station's request builds
// that and the fixed sets only.
std::optional<ContourRecords> BuildSetOfKind(const ContourSource& source, const ContourSetChoice& choice,
                                             bool tv6 = false)
{
    ContourRecords records;
    const ContourSet set = SetOfKind(choice.contourKind);
    const ContourKindChoice chosen{choice.contourKind, choice.intChoice, choice.protLevel, choice.colours};
    // A set that the request does not serve adds no record and ends quietly at the empty test
    // below. That happens for Grade A/B without tv6 and for protected and interfering contours
    // with it.
    switch (set) {
    case ContourSet::User: GCI_AddServiceContour(source, records, choice.userLevel, choice.userCurve, chosen); break;
    case ContourSet::Fixed70_60_54: GCI_Add70_60_54Contour(source, records, chosen); break;
    case ContourSet::GradeAB:
        if (tv6)
            GCI_Add68_47Contour(source, records, chosen);
        break;
    case ContourSet::ProtectedInterfering:
        if (!tv6)
            GCI_AddPIContour(source, records, chosen);
        break;
    }
    if (records.empty())
        return std::nullopt;
    // A user level may repeat a held contour on purpose.
    if (set != ContourSet::User)
        MarkDuplicates(records, choice.held);
    // The kind is taken from the choice and not from the engine, so the distances belong to the
    // same answer as the records.
    if (!ProcessFMContours(records, true, choice.contourKind))
        return std::nullopt;
    // Marked records leave only after the computation. If three were built and one was already
    // held, two are returned; if all were held, the result is an empty list and not nullopt, and
    // storing it adds nothing.
    std::erase_if(records, [](const FMContourInfo& r) { return r.Site_HAT == kDuplicateMark; });
    return records;
}

std::optional<ContourRecords> BuildEdited(const EditedRecord& edited, bool terrain)
{
    // A batch of one, so an edited record gets the same computation, cancel and error handling as
    // a whole set.
    ContourRecords records = {edited.record};
    if (!ProcessFMContours(records, terrain, edited.contourKind))
        return std::nullopt;
    return records;
}

// The record under edit, when the editor's answer is `proceed`.
std::optional<FMContourInfo> RecordUnderEdit(bool proceed)
{
    const ContourEngineState& s = ContourEngine();
    // A declined edit returns before the index is looked at, so an index that points nowhere
    // causes no error in that case.
    if (!proceed)
        return std::nullopt;
    // gContourIndex counts from 1: with three contours 1..3 are valid and 1 reads element 0. The
    // record is returned by value, so the request works on its own copy.
    if (s.gContourIndex < 1 || s.gContourIndex > static_cast<int>(s.gContours.size()))
        throw std::out_of_range("Subscript out of range");
    return s.gContours[static_cast<std::size_t>(s.gContourIndex - 1)];
}

}  // namespace

bool ProcessFMContours(ContourRecords& records, bool terrainFlag)
{
    // Takes the kind the engine holds at this moment. Code that already carries a kind should call
    // the other overload, so that a later change of the engine state cannot affect it.
    return ProcessFMContours(records, terrainFlag, ContourEngine().gContourKind);
}

// Computes the distances of all the records or of none. True means records now holds the computed
// copies; false means it is unchanged, either because the user cancelled or because a failure went
// to the trap. The result does not tell these two apart.
bool ProcessFMContours(ContourRecords& records, bool terrainFlag, int contourKind)
{
    try {
        // The steps work on a copy, so records without all their distances never reach the caller.
        ContourRecords work = records;
        ContourBatch batch;
        batch.count = static_cast<int>(work.size());
        batch.terrain = terrainFlag;
        // The batch counts from 1 and the vector from 0, hence the i - 1; at() throws for a wrong
        // index and does not read outside the vector. The lambdas hold work by reference, so work
        // must not be resized or moved from until the batch has ended.
        batch.nameOf = [&work](int i) { return ContourName(work.at(static_cast<std::size_t>(i - 1)).ID); };
        batch.step = [&work, terrainFlag, contourKind](int i) {
            Proc_DistToContour(terrainFlag, work.at(static_cast<std::size_t>(i - 1)), contourKind);
        };
        // With the program's own terrain the sites are computed on all cores
        // (a runner that knows no units runs the steps instead).
        ConcurrentContours concurrent(work, terrainFlag, contourKind);
        // The units are handed over only when the concurrent computation is available. Otherwise
        // the batch keeps its own defaults for them and has the steps to run. Unit numbers count
        // from 1 here as well.
        if (concurrent.Available()) {
            batch.units = concurrent.Units();
            batch.unitName = [&concurrent](int u) { return concurrent.UnitName(u - 1); };
            batch.unit = [&concurrent](int u) { concurrent.RunUnit(u - 1); };
        }
        if (!RunContourBatch(batch)) {
            // Cancelled by the user, who has been told: no record is kept.
            if (batch.cancelled)
                return false;
            // Caught by the handler below, so a batch that stopped without a cancel is reported
            // through the trap and returns false.
            throw std::runtime_error("The contour computation did not finish.");
        }
        // Units that ran leave their cache writes and notices to this thread.
        if (concurrent.Available() && batch.units > 0)
            concurrent.Finish();
        // This is the point where the caller's records change. It comes after Finish, so an
        // exception there still leaves them as they were.
        records = std::move(work);
        return true;
    } catch (...) {
        // Records without their distances never reach a group: the request stops here.
        RequestTrap("GetContourInfo");
        return false;
    }
}

QString NextPropID() { return NextPropID(ContourEngine().gContourKind); }

// Gives the prefix of the kind followed by one more than the highest number in use. With Prop-1
// and Prop-4 in the group the next is Prop-5, as gaps are not filled; without any such name it is
// Prop-1. A failure gives an empty string if the trap returns.
QString NextPropID(int contourKind)
{
    try {
        QString prefix;
        switch (contourKind) {
        case 2: prefix = QStringLiteral("Proposed-"); break;
        case 6: prefix = QStringLiteral("Canadian-"); break;
        case 7: prefix = QStringLiteral("PuertoRican-"); break;
        case 8: prefix = QStringLiteral("Mexican-"); break;
        default: prefix = QStringLiteral("Prop-"); break;
        }
        // A name with a leading star uses up its number too: "*Prop-4" makes the next one Prop-5.
        // Each prefix is counted by itself, and "Proposed-2" is not taken for a "Prop-" name
        // because the hyphen does not follow "Prop" there.
        const QString starred = QLatin1Char('*') + prefix;
        int next = 1;
        for (const FMContourInfo& r : ContourEngine().gContours) {
            const QString name = ContourName(r.ID);
            QString tail;
            if (name.startsWith(prefix))
                tail = name.mid(prefix.size());
            else if (name.startsWith(starred))
                tail = name.mid(starred.size());
            else
                continue;
            bool ok = false;
            const int n = tail.toInt(&ok);
            // A tail that is not a whole number, such as "2b", or that lies outside 16 bits is
            // passed over. A negative one cannot lower the result, because next starts at 1 and
            // only grows.
            if (ok && n >= -32768 && n <= 32767)
                next = std::max(next, n + 1);
        }
        return prefix + QString::number(next);
    } catch (...) {
        RequestTrap("NextPropID");
        return QString();
    }
}

ContourRequest ContourRequest::ForStation(StationRecord station)
{
    // The station is moved into the request, which then owns the rows that the later steps use.
    return ContourRequest(ContourRequestKind::Station, std::move(station));
}

ContourRequest ContourRequest::ForJobCentre(JobCentreInput answers)
{
    return ContourRequest(ContourRequestKind::JobCentre, JobCentreSite{std::move(answers)});
}

namespace {

// The list with the rows of each station it uses: those the list has read,
// else read here, once each, from the open job.
ShortsList WithRows(ShortsList list)
{
    // Entries from GetShortKeys's own query already carry their rows and are not read again, while
    // table and translator entries come without them. An entry not in use is left as it is, which
    // saves a database read.
    for (ShortsListEntry& e : list)
        if (e.Use && !e.Station)
            e.Station = std::make_shared<const StationRecord>(ReadStationRecord(e.Key, Globals().gJobDBPath));
    return list;
}

}  // namespace

ContourRequest ContourRequest::ForShortSpaced(ShortsList list)
{
    return ContourRequest(ContourRequestKind::ShortSpaced, WithRows(std::move(list)));
}

ContourRequest ContourRequest::ForTable(ShortsList list)
{
    return ContourRequest(ContourRequestKind::Table, WithRows(std::move(list)));
}

ContourRequest ContourRequest::ForEditedContour(FMContourInfo record, int contourKind)
{
    return ContourRequest(ContourRequestKind::EditedContour, EditedRecord{std::move(record), contourKind});
}

ContourRequest ContourRequest::ForEditedMultiContour(FMContourInfo record, int contourKind)
{
    return ContourRequest(ContourRequestKind::EditedMultiContour, EditedRecord{std::move(record), contourKind});
}

std::int32_t KeyOfKind(ContourRequestKind kind)
{
    // Station is not in the table and gives 0. Use Key() for a request that may be a station's.
    for (const KindKey& k : kKindKeys)
        if (k.kind == kind)
            return k.key;
    return 0;
}

std::int32_t ContourRequest::Key() const
{
    if (const StationRecord* station = std::get_if<StationRecord>(&subject_))
        return station->Key;
    return KeyOfKind(kind_);
}

// For a station or a list the source refers to the subject inside this request, so the request
// must outlive it. An edited record has no source and gives nullopt.
std::optional<ContourSource> ContourRequest::Source() const
{
    if (const StationRecord* station = std::get_if<StationRecord>(&subject_))
        return ContourSource(std::cref(*station));
    if (const ShortsList* list = std::get_if<ShortsList>(&subject_))
        return ContourSource(std::cref(*list));
    if (const JobCentreSite* site = std::get_if<JobCentreSite>(&subject_))
        return ContourSource(*site);
    return std::nullopt;
}

std::optional<ContourRequestKind> RequestKindOfKey(std::int32_t key)
{
    if (key > 0)
        return ContourRequestKind::Station;
    for (const KindKey& k : kKindKeys)
        if (k.key == key)
            return k.kind;
    return std::nullopt;
}

std::optional<ContourRequest> ContourRequestOfKey(std::int32_t key)
{
    // A key that names no kind is an error and throws. An empty result is kept for a request that
    // was declined or found no station.
    const std::optional<ContourRequestKind> kind = RequestKindOfKey(key);
    if (!kind)
        throw std::invalid_argument("No contour request has the key " + std::to_string(key) + ".");
    // A station's request reads its rows once, here, and every step takes them from the request.
    if (*kind == ContourRequestKind::Station)
        return ContourRequest::ForStation(ReadStationRecord(key, Globals().gJobDBPath));
    return ContourRequestOfKind(*kind);
}

std::optional<ContourRequest> ContourRequestOfKind(ContourRequestKind kind)
{
    const ContourEngineState& s = ContourEngine();
    // A list that found no station holds the one entry -1.
    auto found = [](const ShortsList& list) { return !list.empty() && list.front().Key != -1; };
    switch (kind) {
    case ContourRequestKind::Station:
        // A station cannot be requested without its key, so the message shows 0, which is what
        // KeyOfKind gives for this kind.
        throw std::invalid_argument("No contour request has the key " + std::to_string(KeyOfKind(kind)) + ".");
    case ContourRequestKind::JobCentre: {
        const ContourQuestions& q = s.questions;
        // Without an installed callback the answer is the same as when the user declines: no
        // request.
        std::optional<JobCentreInput> answers = q.jobCentre ? q.jobCentre() : std::nullopt;
        return answers ? std::optional(ContourRequest::ForJobCentre(std::move(*answers))) : std::nullopt;
    }
    case ContourRequestKind::ShortSpaced: {
        ShortsList list;
        // Read once, so the search and the explanation after it judge the stations by the same
        // limit.
        const float factor = ShortSpacingFactor();
        GetShortKeys(list, true, factor);
        if (found(list))
            return ContourRequest::ForShortSpaced(std::move(list));
        // An empty list is the search's own failure, which its trap has told.
        if (!list.empty())
            SayWhyNoShortSpaced(factor);
        return std::nullopt;
    }
    case ContourRequestKind::Table: {
        ShortsList list;
        // Unlike the short-spaced case, a table without a usable station ends here without a
        // message of its own.
        GetTableKeys(list, true);
        return found(list) ? std::optional(ContourRequest::ForTable(std::move(list))) : std::nullopt;
    }
    case ContourRequestKind::EditedContour: {
        // This editor's result stops the request only when it is "Cancel"; any other text, even an
        // empty one, goes on. The multi-contour editor below works the other way round and goes on
        // only with "OK".
        const std::optional<FMContourInfo> r = RecordUnderEdit(s.gEditResult != QLatin1String("Cancel"));
        return r ? std::optional(ContourRequest::ForEditedContour(*r, s.gContourKind)) : std::nullopt;
    }
    case ContourRequestKind::EditedMultiContour: {
        const std::optional<FMContourInfo> r = RecordUnderEdit(s.gMultiEditResult == QLatin1String("OK"));
        return r ? std::optional(ContourRequest::ForEditedMultiContour(*r, s.gContourKind)) : std::nullopt;
    }
    }
    return std::nullopt;
}

// Asks which contours to draw and gathers the answers, together with the engine's present state,
// into one choice that the builders receive as a parameter. Returns nullopt when the user cancels.
std::optional<ContourSetChoice> AskContourSet(const ContourRequest& request)
{
    ContourEngineState& s = ContourEngine();
    const bool shown = GCI_WhatContours(request);
    // When the question was not shown, Con_Cancel is not looked at, so a value left there earlier
    // cannot stop this request.
    if (shown) {
        const QString cancel = ContourSetting(QStringLiteral("Con_Cancel"), QStringLiteral("0"));
        // Either the word "True" in any case or a number other than 0 counts as a cancel, so "-1"
        // cancels and "0" does not.
        if (cancel.compare(QLatin1String("True"), Qt::CaseInsensitive) == 0 || ContourSettingNumber(QStringLiteral("Con_Cancel"), QStringLiteral("0")) != 0)
            return std::nullopt;
    }
    // Read after the question, so a default changed while it was open takes effect. The engine's
    // copy is updated too, and the NextPropID and ProcessFMContours overloads without a kind
    // depend on it.
    s.gContourKind = storedflags::Read(storedflags::kConDefault);
    ContourSetChoice choice;
    choice.contourKind = s.gContourKind;
    choice.intChoice = s.gIntChoice;
    choice.protLevel = s.gJobProtLevel;
    choice.colours = s.gContourColors;
    choice.userLevel = static_cast<float>(ContourSettingNumber(QStringLiteral("Con_UserValue"), QStringLiteral("70")));
    choice.userCurve = storedflags::Read(storedflags::kConUserCurve);
    choice.held = s.gContours;
    return choice;
}

std::optional<ContourRecords> BuildStationContours(const StationRecord& station, const ContourSetChoice& choice)
{
    return BuildSetOfKind(ContourSource(std::cref(station)), choice);
}

std::optional<ContourRecords> BuildJobCentreContours(const JobCentreSite& site, const ContourSetChoice& choice)
{
    return BuildSetOfKind(ContourSource(site), choice);
}

std::optional<ContourRecords> BuildShortSpacedContours(const ShortsList& list, const ContourSetChoice& choice)
{
    return BuildSetOfKind(ContourSource(std::cref(list)), choice);
}

std::optional<ContourRecords> BuildTableContours(const ShortsList& list, const ContourSetChoice& choice)
{
    return BuildSetOfKind(ContourSource(std::cref(list)), choice);
}

// Checks the values the user can have edited before any distance is computed. A refusal is thrown,
// and the message names the contour.
std::optional<ContourRecords> BuildEditedContour(const EditedRecord& edited)
{
    // The height the user gave the contour: one past a contour's is refused by name.
    valuerange::Require(kContourHaat_m, edited.record.Ant_HAAT,
                        ContourName(edited.record.ID) + QStringLiteral(": the antenna HAAT (m)"));
    // A channel the curves hold no band for gives no distance: refused by name.
    namespace curves = qvxFCCCurves02::modData;
    if (!curves::BandOfChannel(edited.record.Chan))
        throw std::out_of_range(QStringLiteral("%1: the channel %2 is neither a TV channel (%3) nor an FM channel (%4).")
                                    .arg(ContourName(edited.record.ID))
                                    .arg(edited.record.Chan)
                                    .arg(valuerange::Wanted(curves::kTVChannels), valuerange::Wanted(curves::kFMChannels))
                                    .toStdString());
    // The special value in the first radial height stands for the whole set of radials. Terrain is
    // used only when it is present; otherwise the heights in the record are kept as the basis.
    return BuildEdited(edited, edited.record.Radial_HAT[0] == kRadialsNotComputed);
}

// Passes false for terrain whatever the radial heights hold, unlike the single edited contour.
std::optional<ContourRecords> BuildEditedMultiContour(const EditedRecord& edited) { return BuildEdited(edited, false); }

std::optional<ContourRecords> BuildContours(const ContourRequest& request)
{
    // Must come before the question, since this call can change the protected level that
    // AskContourSet copies into the choice.
    SetUpContourRequest();
    NewRequestRecord(request.Key());
    const ContourSubject& subject = request.Subject();
    // Edited requests leave here because they bring their own record and contour kind, so there is
    // nothing to ask.
    switch (request.Kind()) {
    case ContourRequestKind::EditedContour: return BuildEditedContour(std::get<EditedRecord>(subject));
    case ContourRequestKind::EditedMultiContour: return BuildEditedMultiContour(std::get<EditedRecord>(subject));
    default: break;
    }
    // A station whose row no contour can be drawn from is named before the
    // user is asked which contours to draw.
    if (const StationRecord* station = std::get_if<StationRecord>(&subject);
        station && request.Kind() == ContourRequestKind::Station && SetAsideFromContours(*station, "BuildContours"))
        return std::nullopt;
    // An empty choice is a cancel. It ends the request without an error and leaves the group as it
    // was.
    const std::optional<ContourSetChoice> choice = AskContourSet(request);
    if (!choice)
        return std::nullopt;
    // The edited kinds have already returned above, so the default branch serves only to complete
    // the switch.
    switch (request.Kind()) {
    case ContourRequestKind::Station: return BuildStationContours(std::get<StationRecord>(subject), *choice);
    case ContourRequestKind::JobCentre: return BuildJobCentreContours(std::get<JobCentreSite>(subject), *choice);
    case ContourRequestKind::ShortSpaced: return BuildShortSpacedContours(std::get<ShortsList>(subject), *choice);
    case ContourRequestKind::Table: return BuildTableContours(std::get<ShortsList>(subject), *choice);
    default: return std::nullopt;
    }
}

void StoreContours(const ContourRequest& request, const ContourRecords& records)
{
    ContourEngineState& s = ContourEngine();
    const bool edited = request.Kind() == ContourRequestKind::EditedContour ||
                        request.Kind() == ContourRequestKind::EditedMultiContour;
    if (edited) {
        // Replaces the record at the 1-based gContourIndex, which must still point to the contour
        // that was edited. Only the first record is used, as an edited request builds just one. If
        // the group refuses the replacement, the job is not marked as changed.
        if (!records.empty() && s.gContourGroup && s.gContourGroup->ReplaceInGroup(records.front(), s.gContourIndex)) {
            RefreshContours();
            SetJobChanged(true);
        }
    } else {
        // The job is marked inside the loop, so an empty list, such as one where all the records
        // were duplicates, leaves it unchanged.
        for (const FMContourInfo& r : records) {
            AddContourSite(r);
            SetJobChanged(true);
            s.gRefreshContourGrid = true;
        }
    }
    // Runs even when nothing was stored.
    Refresh();
}

void RunContourRequest(const ContourRequest& request)
{
    try {
        // Storing starts only after the whole build has succeeded, so a cancel or an error while
        // building adds no part of a set to the group.
        if (const std::optional<ContourRecords> records = BuildContours(request))
            StoreContours(request, *records);
    } catch (...) {
        RequestTrap("GetContourInfo");
    }
}

void GetContourInfo(std::int32_t key)
{
    try {
        // Failures while the request is being made are caught here; those of building and storing
        // have their own catch in RunContourRequest.
        if (const std::optional<ContourRequest> request = ContourRequestOfKey(key))
            RunContourRequest(*request);
    } catch (...) {
        RequestTrap("GetContourInfo");
    }
}

void GetContourInfo(ContourRequestKind kind)
{
    // A station's request is asked for by the station's own key: Station
    // reaches the error trap.
    try {
        if (const std::optional<ContourRequest> request = ContourRequestOfKind(kind))
            RunContourRequest(*request);
    } catch (...) {
        RequestTrap("GetContourInfo");
    }
}

void GetTV6ContourInfo(const StationRecord& station)
{
    ContourEngineState& s = ContourEngine();
    try {
        // Saved before the setup and put back before AskContourSet, which copies the level into
        // the choice. Moving the restore further down would give the choice the level left by the
        // setup.
        const int protLevel = s.gJobProtLevel;
        SetUpContourRequest();
        s.gJobProtLevel = protLevel;   // the TV channel 6 request leaves the protected level alone
        NewRequestRecord(station.Key);
        // Needed for the question and for storing. The records themselves are built from the
        // caller's station, with the tv6 argument that BuildContours has no way to pass.
        const ContourRequest request = ContourRequest::ForStation(station);
        if (const std::optional<ContourSetChoice> choice = AskContourSet(request))
            if (const std::optional<ContourRecords> records = BuildSetOfKind(ContourSource(std::cref(station)), *choice, true))
                StoreContours(request, *records);
    } catch (...) {
        RequestTrap("GetTV6ContourInfo");
    }
}

namespace {

void CannotComply(const QString& text, bool critical)
{
    // Without an installed hook the message is dropped and the caller goes on.
    if (const auto& say = ContourDialogueHooks().cannotComply)
        say(text, critical);
}

}  // namespace

// Draws the contours of one station of the open job by the path its rule calls for. The result is
// false only for rule 80; a refused station, a missing row and a trapped failure all return true,
// so true does not mean that a contour was drawn.
bool AddFMJobStationContours(std::int32_t key)
{
    // No row picked: station keys start at 1 (the negative keys are the
    // contour manager's own requests).
    if (key <= 0)
        return true;
    try {
        // The station's rows are read once, here: its rule and its contours come from the same record.
        const StationRecord station = ReadStationRecord(key, Globals().gJobDBPath);
        // Comes before the rule is looked at, so it also covers the channel 6 path, which does not
        // make this test itself.
        if (SetAsideFromContours(station, "AddFMJobStationContours"))
            return true;
        switch (Status_Rule(station, false)) {
        case -1:
            CannotComply(QStringLiteral("Database Seek Error!"), true);
            return true;
        case 70:
            // Jobs built before tv6x_data existed have no TV antenna data.
            if (!DbState().gJobHasTV6x) {
                CannotComply(QStringLiteral("TV Contours require a job built by a Database newer than August 20, 2004"),
                             false);
                return true;
            }
            GetTV6ContourInfo(station);
            return true;
        case 80:
            // Nothing has been built or said at this point; the false result leaves the station to
            // the caller.
            return false;
        default:
            // Goes through the general path, with its own setup, question and trap. The request
            // takes a copy of the station already read, so the database is not asked for its rows
            // again here.
            RunContourRequest(ContourRequest::ForStation(station));
            return true;
        }
    } catch (...) {
        RequestTrap("AddFMJobStationContours");
        return true;
    }
}
