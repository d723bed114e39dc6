/*
 * Turns one station, a list of stations or the proposed site at the job centre into contour
 * records, each a copy of a base record stamped with a curve, a level, a label and a colour. The
 * fixed-level and user-level builders pass a table of stamps to one shared routine, while the
 * protected and interfering sets are put together in GCI_AddPIContour from the contour kind and
 * the interfering choices. No distances are computed here: kRadialsNotComputed in Radial_HAT[0]
 * marks a record whose radials still have to be worked out. The set builders report exceptions to
 * the error trap and replace the caller's records only once a set is complete.
 */
#include "app/contours/ContourSets.h"

#include "app/allocation/ContourLevels.h"
#include "app/contours/ContourByKey.h"
#include "app/contours/ContourChoice.h"
#include "app/contours/ContourRequest.h"
#include "app/contours/FMClassTable.h"
#include "app/contours/StationRecord.h"
#include "app/core/modErrorTrap.h"
#include "app/core/modGlobals.h"
#include "app/terrain/modPropagation.h"

#include <QDir>

#include <algorithm>
#include <cmath>
#include <exception>
#include <optional>
#include <stdexcept>
#include <string>
#include <variant>

namespace {

// Has to be called from inside a catch block, since std::current_exception() is empty anywhere
// else. The procedure name becomes part of the trap's location text, as in
// "modContour:GCI_AddPIContour:". Nothing reads ask after the call, so a builder ends the same way
// whatever the trap does with it.
void SetsTrap(const char* procedure)
{
    bool ask = true;
    modErrorTrap::ErrTrap(std::string("modContour:") + procedure + ":", ask, std::current_exception());
}

// Slots are the positions of Con_Color0..4, so a caller passes 0 to 4; the index is not checked
// here.
std::int32_t Colour(const ContourColours& colours, int slot) { return colours[static_cast<std::size_t>(slot)]; }

// The finished form of a Role: the relation has been turned into a field strength, so Apply can
// write it to a record without knowing the class group.
struct Stamp {
    const char* adjacency;
    float dBu;
    int slot;
};

// One interfering contour before its level is known. The relation picks the level and the slot
// picks the colour; they are separate because the Canadian third adjacent contour has relation 3
// but shares slot 2 with the second adjacent one.
struct Role {
    const char* adjacency;
    int relation;   // 0 co-channel .. 3 third adjacent
    int slot;
};

// Interfering records of the proposed station for one class group (0 class
// B, 1 class B1, 2 the others), in the order co-channel, first adjacent,
// second/third adjacent (domestic, Mexican and Puerto Rican sets alike).
constexpr Role kGroupRoles[3][3] = {
    {{"Int(B):CoChan", 0, 0}, {"Int(B):1st", 1, 1}, {"Int(B):2-3rd", 2, 2}},
    {{"Int(B1):CoChan", 0, 0}, {"Int(B1):1st", 1, 1}, {"Int(B1):2-3rd", 2, 2}},
    {{"Int:CoChan", 0, 0}, {"Int:1st", 1, 1}, {"Int:2-3rd", 2, 2}}};
// Canadian groups: class C and the other classes; co-channel to third adjacent.
constexpr Role kCanadianRoles[2][4] = {
    {{"Int:CoChan", 0, 0}, {"Int:1st", 1, 1}, {"Int:2nd", 2, 2}, {"Int:3rd", 3, 2}},
    {{"Int(B):CoChan", 0, 0}, {"Int(B):1st", 1, 1}, {"Int(B):2nd", 2, 2}, {"Int(B):3rd", 3, 2}}};

// The level starts from the protected level of the group's class and is then shifted by the
// channel relation. Group 2 with k = 1 takes the empty class name, which stands for the other
// classes, and gives "Int:1st" at relation 1 in slot 1. The classes array and the rows of
// kGroupRoles share the group index and must stay in the same order. Group and k must both be 0 to
// 2.
Stamp GroupStamp(int group, int k)
{
    static const QString classes[3] = {QStringLiteral("B"), QStringLiteral("B1"), QString()};
    const Role& role = kGroupRoles[group][k];
    return {role.adjacency,
            contourlevels::Interfering(contourlevels::ProtectedOfClass(classes[group]), role.relation), role.slot};
}

// Differs from GroupStamp in taking the Canadian protected level and passing true to Interfering,
// and in having four contours, so k runs 0 to 3 and group 0 to 1. Second and third adjacent are
// separate stamps here, each with its own relation.
Stamp CanadianStamp(int group, int k)
{
    const Role& role = kCanadianRoles[group][k];
    const float prot = contourlevels::CanadianProtected(group == 0 ? QStringLiteral("C") : QString());
    return {role.adjacency, contourlevels::Interfering(prot, role.relation, true), role.slot};
}

// Overwrites only what makes the record an interfering contour; site, power, antenna and channel
// stay as copied from the base record. The radial marker is reset because the base may carry
// radial heights of its own.
void Apply(FMContourInfo& r, const Stamp& s, const ContourColours& colours)
{
    r.Curve = 1;
    r.Radial_HAT[0] = kRadialsNotComputed;
    r.Adjacency = QString::fromLatin1(s.adjacency);
    r.dBu = s.dBu;
    r.Color = Colour(colours, s.slot);
}

// The class groups a proposed kind includes: {choice, group} in set order.
std::vector<std::pair<int, int>> ProposedGroups(int kind)
{
    // The first number of a pair indexes the interfering choices, the second is the row of
    // kGroupRoles. An empty result also tells GCI_AddPIContour that the kind has no such groups.
    // The Canadian kind is among those, because its groups have four contours and come from
    // CanadianGroups.
    switch (kind) {
    case ContourKind::kProposed: return {{IntB, 0}, {IntB1, 1}, {IntOther, 2}};
    case ContourKind::kProposedMexico: return {{IntB_Mex, 0}, {IntB1_Mex, 1}, {IntOther_Mex, 2}};
    case ContourKind::kProposedPuertoRico: return {{IncB_PR, 0}, {IncB1_PR, 1}, {IncA_PR, 2}};
    default: return {};
    }
}

std::vector<std::pair<int, int>> CanadianGroups() { return {{IntC_Can, 0}, {IntOther_Can, 1}}; }

// One record of a set builder per stamp, from the station (or job centre) of the key.
struct LevelStamp {
    int curve;
    float dBu;
    const char* adjacency;
    int slot;
};

// The rows of a key list's station, which the list carries (its request read
// them, once). A list without them is refused to the builder's trap.
const StationRecord& StationOf(const ShortsListEntry& e)
{
    if (!e.Station)
        throw std::invalid_argument("The rows of station " + std::to_string(e.Key) + " of the list were not read.");
    return *e.Station;
}

// Gives null when the source holds something else, which is how the builders choose their branch.
// The pointer refers to the caller's list, so it must not outlive the request that owns it.
const ShortsList* ListOf(const ContourSource& source)
{
    const auto* list = std::get_if<std::reference_wrapper<const ShortsList>>(&source);
    return list ? &list->get() : nullptr;
}

const StationRecord* OneStation(const ContourSource& source)
{
    const auto* station = std::get_if<std::reference_wrapper<const StationRecord>>(&source);
    return station ? &station->get() : nullptr;
}

// Makes one record per stamp for each usable station, station by station: two stations with three
// stamps give six records in the order A, A, A, B, B, B. Entries not marked for use are skipped
// before their rows are asked for, so they may lack them. A used entry without rows throws, which
// abandons the whole list and leaves records as they were.
void BuildSets(const ContourSource& source, ContourRecords& records, const std::vector<LevelStamp>& stamps,
               const ContourKindChoice& chosen, const char* procedure)
{
    try {
        auto stamp = [&stamps, &chosen](const FMContourInfo& base, ContourRecords& out, bool fresh) {
            for (const LevelStamp& s : stamps) {
                FMContourInfo r = base;
                r.Curve = static_cast<std::int16_t>(s.curve);
                r.dBu = s.dBu;
                r.Adjacency = QString::fromLatin1(s.adjacency);
                r.Color = Colour(chosen.colours, s.slot);
                // Set for records of a list only; a single station or the job centre keeps the
                // radial values its loader left in the base record.
                if (fresh)
                    r.Radial_HAT[0] = kRadialsNotComputed;
                out.push_back(std::move(r));
            }
        };
        if (const ShortsList* list = ListOf(source)) {
            ContourRecords out;
            for (const ShortsListEntry& e : *list) {
                if (!e.Use)
                    continue;
                FMContourInfo info;
                if (!GCI_ContourInfoByKey(StationOf(e), info, true))
                    continue;
                stamp(info, out, true);
            }
            // When no station of the list gave a contour, the caller keeps the records it came
            // with instead of getting an empty set.
            if (!out.empty())
                records = std::move(out);
            return;
        }
        FMContourInfo base;
        if (const StationRecord* station = OneStation(source)) {
            if (!GCI_ContourInfoByKey(*station, base, true))
                return;
        } else if (!GCI_loadJobCenter(base, std::get<JobCentreSite>(source).answers, chosen.kind)) {
            return;
        }
        ContourRecords out;
        stamp(base, out, false);
        records = std::move(out);
    } catch (...) {
        SetsTrap(procedure);
    }
}

// False when the station makes no contour (the error trap has told why): no
// contour is made of a half-filled record.
std::optional<FMContourInfo> ReadStation(const StationRecord& station, bool keepPattern)
{
    FMContourInfo work;
    if (!GCI_ContourInfoByKey(station, work, keepPattern))
        return std::nullopt;
    return work;
}

// The affected pair of one station: its protected contour and its interfering contour.
void AffectedPair(FMContourInfo work, ContourRecords& out, const ContourKindChoice& chosen)
{
    // Both calls work on the same local copy, so the order matters: the protected version is
    // stored before the second call overwrites the curve, label, level, colour and radial marker.
    GCI_AddAffectedProtCont(work, chosen.colours);
    out.push_back(work);
    GCI_AddAffectedIntCont(work, chosen.protLevel, chosen.colours);
    out.push_back(work);
}

}  // namespace

// Gathers the engine's current settings for callers that have no choice of their own. The braces
// fill ContourKindChoice by position, so the order here must follow the order of its fields.
ContourKindChoice EngineKindChoice()
{
    const ContourEngineState& s = ContourEngine();
    return {s.gContourKind, s.gIntChoice, s.gJobProtLevel, s.gContourColors};
}

// Fills the record field by field and stops at the first value refused, so after false it may be
// half filled and must be dropped. The kind is used only to name the proposal.
bool GCI_loadJobCenter(FMContourInfo& r, const JobCentreInput& answers, int kind)
{
    try {
        r.Station_Rule = 99;
        const std::int16_t tres = RoundInt(ContourSettingNumber(QStringLiteral("Con_TRes"), QStringLiteral("1")));
        r.Tres = tres == 0 ? 1 : tres;
        r.StnClass = JobClass().trimmed();
        // The kind is passed on so that the name follows the request being built, not the kind the
        // engine happens to hold.
        r.ID = MakeContourID(QStringLiteral("*") + NextPropID(kind), kJobCentreKey);
        r.Site = GeoPlace::Nad83(JobLat(), JobLon());
        r.Chan = static_cast<std::int16_t>(ContourJobChan());
        r.numRads = std::min<std::int16_t>(RoundInt(ContourSettingNumber(QStringLiteral("Con_NumRads"), QString())), 360);
        r.Visible = ContourVisible::kShown;
        r.Site_HAT = answers.siteHat;
        // The site's radials as the site elevation dialog left them.
        const std::vector<HATRadInfo>& radials = answers.radials.empty() ? gHATRadInfo : answers.radials;
        // Stops at the shorter of the two, so surplus radials are ignored and missing ones leave
        // the record's own entries alone.
        for (std::size_t i = 0; i < radials.size() && i < r.HAT_RadInfo.size(); ++i)
            r.HAT_RadInfo[i] = radials[i];
        // The heights as the site elevation dialog settles them: another is refused by name.
        valuerange::Require(modPropagation::kAntennaAmsl_m, answers.antAmsl,
                            QStringLiteral("The proposed antenna AMSL (m)"));
        r.Ant_AMSL = answers.antAmsl;
        // The HAAT is derived, not asked for: an AMSL of 450 m with a Site_HAT of 300 m gives 150
        // m. It therefore needs its own range check even though the AMSL has already passed one.
        r.Ant_HAAT = r.Ant_AMSL - r.Site_HAT;
        valuerange::Require(modPropagation::kAntennaHaat_m, r.Ant_HAAT, QStringLiteral("The proposed antenna HAAT (m)"));
        // A proposal is an FM station the rules allow: another ERP is refused by name.
        valuerange::Require(kFMErp_kW, answers.erpKw, QStringLiteral("The proposed ERP (kW)"));
        r.mERP = answers.erpKw;
        bool numbered = false;
        // The answer is either a pattern number or a name. "1234" is looked up in the file of
        // ContourPatternFile and "2000000000" in LocalAntData.lpf, while text that does not parse,
        // an empty answer included, is kept as the name together with the pattern already picked.
        const double n = answers.result.trimmed().toDouble(&numbered);
        if (numbered) {
            const std::int32_t number = static_cast<std::int32_t>(n);
            // Numbers above 1999999999 are the user's own patterns.
            const QString file = number > 1999999999
                                     ? QDir(Globals().gResourceFolder).filePath(QStringLiteral("LocalAntData.lpf"))
                                     : ContourPatternFile();
            const ContourTerrain& t = ContourEngine().terrain;
            if (t.getAntPat)
                r.APat = t.getAntPat(file, number);
            // The record names its pattern, so the contour list shows which one it is.
            r.ant = QString::number(number);
        } else {
            r.ant = answers.result;
            r.APat = answers.pickedPattern;
        }
        // Brings any rotation into 0 to 359, negative ones too, since % keeps the sign in C++: -90
        // becomes 270 and 450 becomes 90.
        r.ant_rot = static_cast<std::int16_t>(((answers.antRot % 360) + 360) % 360);
        return true;
    } catch (...) {
        SetsTrap("GCI_loadJobCenter");
        return false;
    }
}

// Fills records in place: records[0] is the protected contour, the rest are interfering ones. The
// count should be one plus the contours of the chosen groups, as GCI_AddPIContour works it out. On
// false the records have usually been overwritten already, so that caller passes a local vector.
bool GCI_JobCenterContour(ContourRecords& records, int count, const JobCentreInput& answers,
                          const ContourKindChoice& chosen)
{
    try {
        const auto Choice = [&chosen](int c) { return chosen.intChoice[static_cast<std::size_t>(c)]; };
        records.assign(static_cast<std::size_t>(std::max(count, 1)), FMContourInfo{});
        if (!GCI_loadJobCenter(records[0], answers, chosen.kind))
            return false;
        FMContourInfo& p = records[0];
        p.Curve = 0;
        p.Adjacency = QStringLiteral("Protected");
        // The site is protected at the job's level whatever the kind, unlike a proposed station,
        // whose level GCI_AddProposedProtCont derives from the kind.
        p.dBu = static_cast<float>(chosen.protLevel);
        p.Color = Colour(chosen.colours, 3);
        p.Radial_HAT[0] = kRadialsNotComputed;
        // Every interfering record starts as a copy of the protected one, so the site, power and
        // pattern are loaded once. A record that gets no stamp below would keep the protected
        // label and level.
        for (std::size_t i = 1; i < records.size(); ++i) {
            records[i] = p;
            records[i].Curve = 1;
        }
        const int kind = chosen.kind;
        std::size_t next = 1;
        auto put = [&](const Stamp& s) {
            // Stamps beyond the requested count are dropped, so a count that is too small shortens
            // the set and never writes past its end.
            if (next < records.size())
                Apply(records[next++], s, chosen.colours);
        };
        // The job-centre sets run from the second/third adjacent contour down to co-channel.
        for (const auto& [choice, group] : ProposedGroups(kind))
            if (Choice(choice))
                for (int k = 2; k >= 0; --k)
                    put(GroupStamp(group, k));
        if (kind == ContourKind::kProposedCanada)
            for (const auto& [choice, group] : CanadianGroups())
                if (Choice(choice))
                    for (int k = 3; k >= 0; --k)
                        put(CanadianStamp(group, k));
        return true;
    } catch (...) {
        SetsTrap("GCI_JobCenterContour");
        return false;
    }
}

// A set of a single stamp, whose curve and level come from the user; it takes colour slot 4.
void GCI_AddServiceContour(const ContourSource& source, ContourRecords& records, float level, int curve,
                           const ContourKindChoice& chosen)
{
    BuildSets(source, records, {{curve, level, "User", 4}}, chosen, "GCI_AddServiceContour");
}

void GCI_Add70_60_54Contour(const ContourSource& source, ContourRecords& records, const ContourKindChoice& chosen)
{
    // Colour slots of the three contours, strongest first.
    static constexpr int colourSlots[] = {4, 3, 0};
    std::vector<LevelStamp> stamps;
    // The slots are matched to the levels by index, so a level added to k70_60_54 needs a slot in
    // colourSlots as well.
    for (std::size_t i = 0; i < contourlevels::k70_60_54.size(); ++i) {
        const contourlevels::FixedLevel& l = contourlevels::k70_60_54[i];
        stamps.push_back({l.curve, l.dBu, l.label, colourSlots[i]});
    }
    BuildSets(source, records, stamps, chosen, "GCI_Add70_60_54Contour");
}

void GCI_Add68_47Contour(const ContourSource& source, ContourRecords& records, const ContourKindChoice& chosen)
{
    // One slot per entry of kTVGradeAB, in the same order.
    static constexpr int colourSlots[] = {4, 3};
    std::vector<LevelStamp> stamps;
    for (std::size_t i = 0; i < contourlevels::kTVGradeAB.size(); ++i) {
        const contourlevels::FixedLevel& l = contourlevels::kTVGradeAB[i];
        stamps.push_back({l.curve, l.dBu, l.label, colourSlots[i]});
    }
    BuildSets(source, records, stamps, chosen, "GCI_Add68_47Contour");
}

// Takes the level from the kind: the station's class and channel for kProposed and Puerto Rico,
// its class alone for Canada. Under any other kind the record keeps the dBu it came with, while
// the curve, label, marker and colour are set regardless.
void GCI_AddProposedProtCont(FMContourInfo& r, int kind, const ContourColours& colours)
{
    r.Curve = 0;
    r.Adjacency = QStringLiteral("Protected");
    r.Radial_HAT[0] = kRadialsNotComputed;
    switch (kind) {
    case ContourKind::kProposed:
    case ContourKind::kProposedPuertoRico:
        r.dBu = static_cast<float>(ProtectedLevel(r.Chan, r.StnClass));
        break;
    case ContourKind::kProposedCanada:
        r.dBu = contourlevels::CanadianProtected(r.StnClass);
        break;
    case ContourKind::kProposedMexico:
        // Under the Mexican kind a proposal of any class is protected at 60 dBu.
        r.dBu = contourlevels::ProtectedOfClass(QString());
        break;
    default:
        break;
    }
    r.Color = Colour(colours, 3);
}

// The level depends on the station's rule before its class: a station under rule 41 gets the class
// B level whatever StnClass says, and one whose rule has no case keeps the level of its own class
// and channel.
void GCI_AddAffectedProtCont(FMContourInfo& r, const ContourColours& colours)
{
    r.Curve = 0;
    r.Adjacency = QStringLiteral("Protected");
    r.Radial_HAT[0] = kRadialsNotComputed;
    // Rules 40-45: Mexican stations (40/42 class B1, 41/43 class B, 44/45 the
    // others); 50-55: Canadian stations (54/55 protected by their own class).
    float level = contourlevels::Protected(r.StnClass, r.Chan);
    switch (r.Station_Rule) {
    case 40: case 42: level = contourlevels::ProtectedOfClass(QStringLiteral("B1")); break;
    case 41: case 43: level = contourlevels::ProtectedOfClass(QStringLiteral("B")); break;
    case 44: case 45: level = contourlevels::ProtectedOfClass(QString()); break;
    case 50: case 51: case 52: case 53: level = contourlevels::CanadianProtected(QString()); break;
    case 54: case 55: level = contourlevels::CanadianProtected(r.StnClass); break;
    case 70: {
        // A TV channel 6 station is protected from FM at its Grade B contour
        // (47 CFR 73.525: the TV Grade B field, F(50,50)), never at an FM level.
        const contourlevels::FixedLevel& gradeB = contourlevels::kTVGradeAB[1];
        r.Curve = static_cast<std::int16_t>(gradeB.curve);
        r.dBu = gradeB.dBu;
        r.Adjacency = QStringLiteral("Protected");
        r.Color = Colour(colours, 2);
        return;
    }
    default: break;
    }
    r.dBu = level;
    // The colour shows how close the station is to the job's channel: with the job on 248, a
    // station on 248 gets slot 0, one on 249 slot 1, and one on 250 or 251 slot 2. Farther away
    // the record keeps its colour.
    const int relation = std::abs(r.Chan - ContourJobChan());
    if (relation <= 3)
        r.Color = Colour(colours, relation == 0 ? 0 : relation == 1 ? 1 : 2);
}

// Stamps up to three copies of the protected record in the order co-channel, first, second/third
// adjacent, which is the reverse of the job-centre sets.
void GCI_AddProposedIntCont(std::vector<FMContourInfo>& scratch, int group, const ContourColours& colours)
{
    for (std::size_t i = 0; i < 3 && i < scratch.size(); ++i) {
        scratch[i].Curve = 1;
        scratch[i].Radial_HAT[0] = kRadialsNotComputed;
    }
    // GroupStamp indexes its tables with the group unchecked, so an unknown group ends here, with
    // only the curve and the radial marker set.
    if (group < 0 || group > 2)
        return;
    for (std::size_t i = 0; i < 3 && i < scratch.size(); ++i)
        Apply(scratch[i], GroupStamp(group, static_cast<int>(i)), colours);
}

// The level is derived from the job's protected level, not from the station's class, because this
// contour is the station's interference toward the job.
void GCI_AddAffectedIntCont(FMContourInfo& r, int protLevel, const ContourColours& colours)
{
    r.Curve = 1;
    r.Radial_HAT[0] = kRadialsNotComputed;
    r.Adjacency = QStringLiteral("Interfering");
    // The distance in channels counts the same above and below the job: 246 and 250 are both
    // relation 2 to a job on 248.
    const int relation = std::abs(r.Chan - ContourJobChan());
    const bool canadian = r.Station_Rule >= 50 && r.Station_Rule <= 59;
    // Beyond the third adjacent channel no interfering contour applies: the record keeps the protected level.
    r.dBu = relation <= 3 ? contourlevels::Interfering(static_cast<float>(protLevel), relation, canadian)
                          : static_cast<float>(protLevel);
    r.Color = Colour(colours, 3);
}

// Branches on the source first and the kind second: the job centre makes a proposed set, a list
// makes affected contours whatever the kind, and a single station follows the kind. A station that
// cannot be read is skipped in a list but ends a single-station request with records unchanged.
void GCI_AddPIContour(const ContourSource& source, ContourRecords& records, const ContourKindChoice& chosen)
{
    try {
        const auto Choice = [&chosen](int c) { return chosen.intChoice[static_cast<std::size_t>(c)]; };
        const int kind = chosen.kind;
        if (const JobCentreSite* site = std::get_if<JobCentreSite>(&source)) {
            // Sizes the set before it is built: the protected contour plus three per chosen group,
            // or four per Canadian group. Under kProposed with IntB and IntOther chosen that is 1
            // + 3 + 3 = 7. It stays 0 for a kind without proposed groups, and then records is left
            // alone.
            int count = 0;
            if (kind == ContourKind::kProposedCanada) {
                count = 1;
                for (const auto& [choice, group] : CanadianGroups())
                    count += Choice(choice) ? 4 : 0;
            } else if (!ProposedGroups(kind).empty()) {
                count = 1;
                for (const auto& [choice, group] : ProposedGroups(kind))
                    count += Choice(choice) ? 3 : 0;
            }
            if (count > 0) {
                ContourRecords out;
                if (GCI_JobCenterContour(out, count, site->answers, chosen))
                    records = std::move(out);
            }
            return;
        }
        const bool translatorJob = JobClass() == QLatin1String("DX");
        if (const ShortsList* list = ListOf(source)) {
            ContourRecords out;
            for (const ShortsListEntry& e : *list) {
                if (!e.Use)
                    continue;
                const auto read = ReadStation(StationOf(e), false);
                if (!read)
                    continue;
                // Outside a translator job, two FM stations and one channel 6 station give 2 + 2 +
                // 1 = 5 records.
                FMContourInfo work = *read;
                // In a translator job only translators get the interfering contour as well;
                // a TV channel 6 station never does: the rules protect it from FM, they
                // give it no interfering contour toward FM.
                const bool tv6 = work.Station_Rule == 70;
                if (!tv6 && (!translatorJob || work.StnClass.trimmed() == QLatin1String("DX"))) {
                    AffectedPair(work, out, chosen);
                } else {
                    GCI_AddAffectedProtCont(work, chosen.colours);
                    out.push_back(work);
                }
            }
            if (!out.empty())
                records = std::move(out);
            return;
        }
        // One station: affected under the affected kinds, proposed otherwise.
        const bool affected = kind == ContourKind::kAffected || kind == ContourKind::kAffectedCanada ||
                              kind == ContourKind::kAffectedMexico || kind == ContourKind::kAffectedPuertoRico;
        const StationRecord& station = std::get<std::reference_wrapper<const StationRecord>>(source).get();
        ContourRecords out;
        if (affected) {
            const auto read = ReadStation(station, false);
            if (!read)
                return;
            FMContourInfo work = *read;
            if (work.Station_Rule == 70 || (translatorJob && work.StnClass != QLatin1String("DX"))) {
                GCI_AddAffectedProtCont(work, chosen.colours);
                out.push_back(work);
            } else {
                AffectedPair(work, out, chosen);
            }
            records = std::move(out);
            return;
        }
        const auto read = ReadStation(station, true);
        if (!read)
            return;
        FMContourInfo work = *read;
        // This record must come first, as the interfering contours below are copied from
        // out.front().
        GCI_AddProposedProtCont(work, kind, chosen.colours);
        out.push_back(work);
        for (const auto& [choice, group] : ProposedGroups(kind)) {
            if (!Choice(choice))
                continue;
            // Copies are made before anything is inserted, so no reference into out is held while
            // it grows. With one group chosen the result is four records: protected, co-channel,
            // first and second/third adjacent.
            std::vector<FMContourInfo> scratch(3, out.front());
            GCI_AddProposedIntCont(scratch, group, chosen.colours);
            out.insert(out.end(), scratch.begin(), scratch.end());
        }
        if (kind == ContourKind::kProposedCanada)
            for (const auto& [choice, group] : CanadianGroups()) {
                if (!Choice(choice))
                    continue;
                // Runs from co-channel up to third adjacent, so both Canadian groups together give
                // 1 + 4 + 4 = 9 records.
                for (int k = 0; k < 4; ++k) {
                    FMContourInfo r = out.front();
                    Apply(r, CanadianStamp(group, k), chosen.colours);
                    out.push_back(std::move(r));
                }
            }
        records = std::move(out);
    } catch (...) {
        SetsTrap("GCI_AddPIContour");
    }
}
