/*
 * Carries out the manager's commands on the AM contour groups and on gAMContours, the working copy
 * of the current group's records. Row commands clip their range to that copy first, and those that
 * change rows work from the last row to the first. Selecting a group, pasting and re-marking read
 * the copy again from the group. Commands that alter groups or records mark the job changed;
 * selecting and copying do not.
 */
#include "app/am/windows/AMContourManager.h"

#include "app/am/modAMContour.h"
#include "app/am/modAMRequest.h"
#include "app/contours/FMContourInfo.h"
#include "app/contours/manager/ContourManager.h"
#include "app/contours/manager/ContourManagerCore.h"
#include "app/jobs/JobHooks.h"
#include "app/terrain/modPropagation.h"
#include "platform/tools/TextNumber.h"

#include <algorithm>
#include <functional>
#include <stdexcept>

namespace ammgr {

namespace {

AMContourState& St() { return AMContours(); }

std::vector<AMContourInfo>& Records() { return St().gAMContours; }

// gAMContours is a separate copy, so a change made in the group does not show there until this
// runs. Without a current group the copy is emptied.
void Reread()
{
    AMContourState& st = St();
    st.gAMContours = st.gAMContourGroup ? st.gAMContourGroup->GetGroup() : std::vector<AMContourInfo>{};
}

// Rows clipped to the records that exist, lower first.
std::pair<int, int> Clip(int lo, int hi)
{
    if (lo > hi)
        std::swap(lo, hi);
    const int n = static_cast<int>(Records().size());
    // A range wholly outside the records comes back with its first row above its last, meaning no
    // rows: with 3 records, 5 to 8 gives 5 and 3.
    return {std::max(lo, 1), std::min(hi, n)};
}

}  // namespace

SharedState& Shared()
{
    // One object for the whole program, made at the first call. ResetForTests assigns into it, so
    // references already held stay valid.
    static SharedState s;
    return s;
}

void ResetForTests() { Shared() = SharedState{}; }

QString SigmaText(const QString& c)
{
    // Read whole, as the contour engine reads the rule: "12abc" is no constant.
    const textnumber::Reading r = textnumber::Read(c.toStdString());
    // Tested before the map names. The format keeps a second decimal only when there is one: "2"
    // gives "Const:2.0" and "2.25" gives "Const:2.25".
    if (r.ok() && r.value > 0)
        return QStringLiteral("Const:") + contourmgr::VbFormat(r.value, QStringLiteral("###0.0#"));
    if (c == QLatin1String("R2"))
        return QStringLiteral("R2");
    if (c == QLatin1String("M3"))
        return QStringLiteral("M3");
    // The length test wants something more than one character before the ending: "a.csv" reads as
    // M3, "ab.csv" as User File.
    if (c.size() > 5 && c.right(4).toUpper() == QLatin1String(".CSV"))
        return QStringLiteral("User File");
    return QStringLiteral("M3");
}

QString LevelText(float mVm, int units)
{
    // 1 mV/m is 1000 uV/m and so reads 60.0.
    if (units == 0)
        return contourmgr::VbFormat(modPropagation::mV_to_dB(mVm), QStringLiteral("##0.0"));
    return modAMContour::FormatMvm(mVm);
}

bool HasSelectedRecord()
{
    const int i = Shared().gSelContourIndex;
    return i >= 1 && i <= static_cast<int>(Records().size());
}

namespace {

// Rows lo..hi of the current group rewritten by `mark`, the last first. The
// marks are kept in the group files: the job must be saved for them.
void Remark(int lo, int hi, void (*mark)(AMContourInfo&))
{
    const auto group = St().gAMContourGroup;
    if (!group)
        return;
    const auto [a, b] = Clip(lo, hi);
    // Each record arrives by value, so `mark` changes a copy and ReplaceInGroup puts it into the
    // group. gAMContours keeps the old records until the Reread below.
    ForRowsDown(Records(), a, b, [&group, mark](AMContourInfo r, int i) {
        mark(r);
        return group->ReplaceInGroup(r, i);
    });
    Reread();
    SetJobChanged(true);
}

// Rows lo..hi of the current group taken out, the last first, each handed
// to `keep` (when given) before it goes.
void TakeAMRows(int lo, int hi, const std::function<void(const AMContourInfo&)>& keep)
{
    // Going from the last row keeps the remaining row numbers right. For rows 2 to 4, taking row 2
    // first would move the old row 3 into its place and the next step would hit the wrong record.
    const auto [a, b] = Clip(lo, hi);
    ForRowsDown(Records(), a, b, [&keep](const AMContourInfo& r, int i) {
        if (keep)
            keep(r);
        modAMContour::DeleteAMContourSite(i);
        return true;
    });
    SetJobChanged(true);
}

}  // namespace

void HideShow(int lo, int hi)
{
    // -1 is shown and 0 hidden; any other value stays as it is.
    Remark(lo, hi, [](AMContourInfo& r) {
        if (r.Visible == -1)
            r.Visible = 0;
        else if (r.Visible == 0)
            r.Visible = -1;
    });
}

void HighlightDim(int lo, int hi)
{
    // The highlight is carried by the name in the ID, so a new ID is made from the toggled name
    // and the same App_ID.
    Remark(lo, hi, [](AMContourInfo& r) { r.ID = MakeContourID(contourmgr::ToggledHighlightName(r.ID), r.App_ID); });
}

std::vector<AMContourInfo> CopyRange(int lo, int hi)
{
    const auto [a, b] = Clip(lo, hi);
    return CopiesOfRows(Records(), a, b);
}

void Paste(const std::vector<AMContourInfo>& buffer)
{
    AMContourState& st = St();
    // Leaves before the job is marked changed, as nothing would be added.
    if (!st.gAMContourGroup || buffer.empty())
        return;
    for (const AMContourInfo& r : buffer)
        st.gAMContourGroup->PutInGroup(r);
    Reread();
    SetJobChanged(true);
}

void MoveToDeleted(int lo, int hi)
{
    if (!St().gAMContourGroup)
        return;
    // The current group is not checked against "Deleted" here; choosing between this and
    // DeleteForGood is the caller's part.
    const auto deleted = St().Add(QString::fromLatin1(kDeletedGroup));
    TakeAMRows(lo, hi, [&deleted](const AMContourInfo& r) { deleted->PutInGroup(r); });
}

// The empty function makes TakeAMRows skip the hand-over, so no copy is kept.
void DeleteForGood(int lo, int hi) { TakeAMRows(lo, hi, {}); }

std::optional<QString> GroupNameProblem(const QString& name) { return contourmgr::GroupNameProblem(name); }

QString DefaultGroupName() { return ContourManagerCore::FreeGroupName(St().Names()); }

std::shared_ptr<AMContourGroup> FindIgnoringCase(const QString& name)
{
    for (const auto& g : St().groups)
        if (g->Name.compare(name, Qt::CaseInsensitive) == 0)
            return g;
    return nullptr;
}

void AddGroupNamed(const QString& name)
{
    if (FindIgnoringCase(name))
        throw std::runtime_error(("Group " + name + " already exists.").toStdString());
    auto& groups = St().groups;
    auto g = std::make_shared<AMContourGroup>();
    g->Name = name;
    // When there is no "Deleted" group the search ends at the end of the list and the new group
    // goes last. The current group does not change.
    auto at = std::find_if(groups.begin(), groups.end(),
                           [](const auto& e) { return e->Name == QLatin1String(kDeletedGroup); });
    groups.insert(at, g);
    SetJobChanged(true);
}

void RenameGroup(const QString& oldName, const QString& newName)
{
    const auto g = St().Find(oldName);
    if (!g)
        throw std::runtime_error(("No contour group " + oldName).toStdString());
    const auto other = FindIgnoringCase(newName);
    // The group itself may match, which lets a rename change only letter case, such as "day" to
    // "Day".
    if (other && other != g)
        throw std::runtime_error(("Group " + other->Name + " already exists.").toStdString());
    g->Name = newName;  // the group keeps its place and its records
    SetJobChanged(true);
}

void RemoveCurrentGroup()
{
    AMContourState& st = St();
    if (!st.gAMContourGroup)
        return;
    auto& groups = st.groups;
    // The current pointer identifies the group to erase, so it must be reset after this and not
    // before.
    groups.erase(std::remove(groups.begin(), groups.end(), st.gAMContourGroup), groups.end());
    st.gAMContourGroup.reset();
    SelectFirstGroup();
    SetJobChanged(true);
}

bool SelectGroup(const QString& name)
{
    AMContourState& st = St();
    const auto g = st.Find(name);
    // An unknown name leaves the current group and its records as they were.
    if (!g)
        return false;
    st.gAMContourGroup = g;
    Reread();
    return true;
}

bool SelectFirstGroup()
{
    AMContourState& st = St();
    if (st.groups.empty()) {
        // Pointer and records are cleared together, so no rows of a removed group linger in
        // gAMContours.
        st.gAMContourGroup.reset();
        st.gAMContours.clear();
        return false;
    }
    st.gAMContourGroup = st.groups.front();
    Reread();
    return true;
}

}  // namespace ammgr
