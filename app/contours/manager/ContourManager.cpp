/*
 * Carries out the contour manager's commands on the engine's groups and on gContours, the working
 * list of the current group's records. Row ranges run from lo to hi inclusive and count from 1. An
 * edit changes the record in gContours and is then put in the group by WriteBack, except where
 * MultiUpdateRange has the record computed instead. Windows and editors of the surrounding program
 * are reached through the Hooks table, and the functions that use it have a fallback for a hook
 * that is not set.
 */
#include "app/contours/manager/ContourManager.h"

#include "app/core/StoredFlags.h"

#include "app/allocation/ModInHouseTools.h"
#include "app/allocation/modPanelState.h"
#include "app/contours/ContourRequest.h"
#include "app/contours/ContourStore.h"
#include "app/contours/manager/ContourCompanion.h"
#include "app/core/modGlobals.h"
#include "app/jobs/JobArchive.h"
#include "app/jobs/JobHooks.h"
#include "app/jobs/modDbState.h"
#include "app/terrain/modAntPat.h"
#include "platform/db/Database.h"
#include "platform/ui/MsgBox.h"
#include "platform/ui/VbColor.h"

#include <QFileInfo>
#include <QInputDialog>

#include <cmath>

namespace contourmgr {

ManagerHooks& Hooks()
{
    static ManagerHooks h;
    return h;
}

void ResetHooks() { Hooks() = ManagerHooks{}; }

// An empty optional means Cancel; OK on an empty box gives an empty string, so callers can tell
// the two apart.
std::optional<QString> InputBox(const QString& prompt, const QString& title, const QString& def)
{
    if (Hooks().inputBox)
        return Hooks().inputBox(prompt, title, def);
    bool ok = false;
    const QString t = QInputDialog::getText(nullptr, title, prompt, QLineEdit::Normal, def, &ok);
    if (!ok)
        return std::nullopt;
    return t;
}

void OpenWindow(const QString& formName, const QString& what)
{
    if (Hooks().openWindow)
        Hooks().openWindow(formName, what);
    else
        MsgBox(what + QStringLiteral(" is not part of this program."), vbOKOnly + vbInformation);
}

void UnloadWindow(const QString& formName)
{
    if (Hooks().unloadWindow)
        Hooks().unloadWindow(formName);
}

void ShowMain()
{
    if (Hooks().showMain)
        Hooks().showMain();
}

std::optional<AntEditResult> EditAntPattern()
{
    if (Hooks().editAntPattern)
        return Hooks().editAntPattern();
    MsgBox(QStringLiteral("The antenna pattern editor is not part of this program."), vbOKOnly + vbInformation);
    return std::nullopt;
}

std::optional<AntEditResult> EditAntPatternAs(const QString& callingForm)
{
    QString& caller = Globals().gCallingForm;
    const QString kept = caller;
    caller = callingForm;
    // The destructor puts the former name back on return and also when the editor throws. It can
    // hold kept by reference because kept, declared earlier, is destroyed later.
    struct PutBack {
        QString& caller;
        const QString& kept;
        ~PutBack() { caller = kept; }
    } putBack{caller, kept};
    return EditAntPattern();
}

std::optional<std::int32_t> PickAntPattern()
{
    if (Hooks().pickAntPattern)
        return Hooks().pickAntPattern();
    MsgBox(QStringLiteral("The antenna pattern picker is not part of this program."), vbOKOnly + vbInformation);
    return std::nullopt;
}

FMContourInfo& gPatternContour()
{
    static FMContourInfo c;
    return c;
}

std::array<float, 361>& gAntPattern()
{
    return antpat::CurrentPattern().gAntPat.v;
}

// The number part of the pattern runs from its first to its last #, 0, comma or point; the text
// around it is kept as prefix and suffix. Zeros set the least number of digits and # adds optional
// decimals: under "##0.0#", 0.5 reads "0.5" and 1.25 reads "1.25".
QString VbFormat(double value, const QString& pattern)
{
    auto isDigitChar = [](QChar c) { return c == u'#' || c == u'0' || c == u',' || c == u'.'; };
    int first = -1, last = -1;
    for (int i = 0; i < pattern.size(); ++i)
        if (isDigitChar(pattern[i])) {
            if (first < 0)
                first = i;
            last = i;
        }
    if (first < 0)
        return pattern;
    const QString prefix = pattern.left(first), suffix = pattern.mid(last + 1);
    const QString num = pattern.mid(first, last - first + 1);
    const int point = num.indexOf(u'.');
    const QString intPart = point < 0 ? num : num.left(point);
    const QString decPart = point < 0 ? QString() : num.mid(point + 1);
    const int minInt = static_cast<int>(intPart.count(u'0'));
    const bool group = intPart.contains(u',');
    const int maxDec = static_cast<int>(decPart.count(u'0') + decPart.count(u'#'));
    const int minDec = static_cast<int>(decPart.count(u'0'));

    const long double scale = std::pow(10.0L, maxDec);
    // A hair above the binary value, so that 2.675 rounds as the decimal text reads.
    const long double a = std::fabs(static_cast<long double>(value));
    // Rounding comes before the split, so that it carries into the whole part: 9.996 at two
    // decimals becomes 1000, then whole 10 and frac 0. Halves round away from zero, as the sign
    // was taken off first.
    const long double scaled = std::floor(a * scale + 0.5L + a * scale * 1e-15L);
    const long double whole = std::floor(scaled / scale);
    const long double frac = scaled - whole * scale;

    QString ints = whole == 0 ? QString() : QString::number(static_cast<qulonglong>(whole));
    while (ints.size() < minInt)
        ints.prepend(u'0');
    // Commas go in from the right, so an insertion does not move the places still to come: 1234567
    // becomes 1234,567, then 1,234,567.
    if (group)
        for (int i = static_cast<int>(ints.size()) - 3; i > 0; i -= 3)
            ints.insert(i, u',');
    QString decs;
    if (maxDec > 0) {
        // The padding keeps leading zeros: 1.05 has frac 5, which must read "05". Trailing zeros
        // are then dropped down to minDec.
        decs = QString::number(static_cast<qulonglong>(frac)).rightJustified(maxDec, u'0');
        while (decs.size() > minDec && decs.endsWith(u'0'))
            decs.chop(1);
    }
    QString out = ints;
    if (point >= 0)
        out += u'.' + decs;
    // A value that rounds to zero takes no minus: -0.04 under "##0.0" reads "0.0".
    if (value < 0 && scaled != 0)
        out.prepend(u'-');
    return prefix + out + suffix;
}

QString TerrainLabel(int tres)
{
    switch (tres) {
    case -1: return QStringLiteral("ERROR");
    case 0: return QStringLiteral("Unknown");
    case 1: return QStringLiteral("NGDC-30");
    case 2: return QStringLiteral("USGS-03");
    case 3: return QStringLiteral("FCC-30");
    case 7: return QStringLiteral("NED-01");
    case 8: return QStringLiteral("NED-03");
    case 9: return QStringLiteral("SRTM-01");
    default: return QString();
    }
}

QString LevelText(float dBu, int units)
{
    if (units == 1)
        return VbFormat(modPropagation::dB_to_mV(dBu), QStringLiteral("##0.00"));
    return VbFormat(dBu, QStringLiteral("##0.0"));
}

// -10 to -12 are the errors 10 to 12 while hidden, and show the record's own colour. -13000 and
// -13001 are a shown and hidden pair, as -1 and 0 are.
RowMark MarkOf(std::int16_t visible, std::int32_t color)
{
    switch (visible) {
    case -1:
    case -13000:
        return {true, false, color, QString()};
    case 0:
    case -10:
    case -11:
    case -12:
    case -13001:
        return {false, true, color, QStringLiteral("Hidden")};
    case 10: return {false, false, vbWhite, QStringLiteral("HAT ERROR")};
    case 11: return {false, false, RGB(255, 0, 0), QStringLiteral("Rule ERROR")};
    case 12: return {false, false, color, QStringLiteral("Antenna ERROR")};
    default: return {false, true, vbWhite, QStringLiteral("ERROR!")};
    }
}

// Two toggles restore the value, so hiding keeps the kind of error: 11 goes to -11 and back to 11.
// A code without a partner is left as it is.
std::int16_t ToggledVisible(std::int16_t v)
{
    switch (v) {
    case -1: return 0;
    case 0: return -1;
    case 10: case 11: case 12: return static_cast<std::int16_t>(-v);
    case -10: case -11: case -12: return static_cast<std::int16_t>(-v);
    case -13000: return -13001;
    case -13001: return -13000;
    default: return v;
    }
}

// The key is read as a double and cut to a whole number, so "12.0" gives 12; text that is not a
// number gives 0.
std::int32_t KeyNumber(const QString& id)
{
    QString name, key;
    SplitContourID(id, name, key);
    bool ok = false;
    const double k = key.trimmed().toDouble(&ok);
    return ok ? static_cast<std::int32_t>(k) : 0;
}

// The highlight is a star at the end of the name: "Main" becomes "Main*", and "Main*" becomes
// "Main". The key is left out here and added again by ToggledHighlight.
QString ToggledHighlightName(const QString& id)
{
    QString name, key;
    SplitContourID(id, name, key);
    name = name.trimmed();
    if (name.endsWith(u'*'))
        name.chop(1);
    else
        name += u'*';
    return name;
}

QString ToggledHighlight(const QString& id) { return MakeContourID(ToggledHighlightName(id), KeyNumber(id)); }

// gContourIndex counts from 1, so 0 means no record; an index left over from a longer list is
// refused too.
bool HasCurrentRecord()
{
    const ContourEngineState& s = ContourEngine();
    return s.gContourIndex > 0 && !s.gContours.empty() && s.gContourIndex <= static_cast<int>(s.gContours.size());
}

namespace {

ContourGroup& CurrentGroup()
{
    ContourEngineState& s = ContourEngine();
    if (!s.gContourGroup)
        throw std::runtime_error("No current contour group");
    return *s.gContourGroup;
}

// The reference points into gContours, so it must not be used after that list is rebuilt or
// resized.
FMContourInfo& Record(int row)
{
    ContourEngineState& s = ContourEngine();
    if (row < 1 || row > static_cast<int>(s.gContours.size()))
        throw std::out_of_range("Contour row " + std::to_string(row) + " is not in the list");
    return s.gContours[static_cast<std::size_t>(row - 1)];
}

void WriteBack(int row)
{
    CurrentGroup().ReplaceInGroup(Record(row), row);
}

}  // namespace

// Each record is switched from its own state, so a mixed range swaps its shown and hidden rows
// instead of ending up all alike.
void HideShow(int lo, int hi)
{
    for (int r = hi; r >= lo; --r) {
        FMContourInfo& c = Record(r);
        c.Visible = ToggledVisible(c.Visible);
        WriteBack(r);
    }
}

void HighlightDim(int lo, int hi)
{
    for (int r = hi; r >= lo; --r) {
        FMContourInfo& c = Record(r);
        c.ID = ToggledHighlight(c.ID);
        WriteBack(r);
    }
}

std::vector<FMContourInfo> CopyRange(int lo, int hi)
{
    std::vector<FMContourInfo> out;
    for (int r = lo; r <= hi; ++r)
        out.push_back(Record(r));
    return out;
}

void Paste(const std::vector<FMContourInfo>& buffer)
{
    ContourGroup& g = CurrentGroup();
    for (const FMContourInfo& c : buffer)
        g.PutInGroup(c);
    RefreshContours();
    SetJobChanged(true);
}

void MoveToDeleted(int lo, int hi)
{
    // Looked up before the loop, so a missing group throws before a row is touched.
    const auto deleted = ContourEngine().gContourGroups.Find(QString::fromLatin1(kDeletedGroup));
    if (!deleted)
        throw std::runtime_error("The contour group \"Deleted\" is missing");
    // Rows go from hi down, since a removal can renumber the rows after it: for 3 to 5, taking out
    // 3 first would leave the old 5 at row 4. The record is filed under "Deleted" while Record can
    // still read it from the list.
    for (int r = hi; r >= lo; --r) {
        deleted->PutInGroup(Record(r));
        DeleteContourSite(r);
    }
    SetJobChanged(true);
}

void DeleteForGood(int lo, int hi)
{
    for (int r = hi; r >= lo; --r)
        DeleteContourSite(r);
    SetJobChanged(true);
}

bool DrawnByHand(const FMContourInfo& c)
{
    return c.ant == QLatin1String("User") || ContourVisible::IsFixedDistance(c.Visible);
}

// Flags 2, 5, 6 and 7 are ERP, curve, terrain and antenna, which a drawn contour does not take.
// The level (4) is not among them, so a drawn contour still receives it.
MultiFlags ComputedOnly() { return {false, false, true, false, false, true, true, true}; }

// Flag 0, the ID, is left to MultiUpdateRange, which joins the new name to the row's own key
// number.
void CopyMultiFields(FMContourInfo& to, const FMContourInfo& from, const MultiFlags& f)
{
    if (f[1])
        to.Adjacency = from.Adjacency;
    companion::CopyTickedFields(to, from, f);
    if (f[6]) {
        to.Tres = from.Tres;
        to.Site_HAT = from.Site_HAT;
    }
}

void MultiUpdateRange(int lo, int hi, const MultiFlags& f)
{
    ContourEngineState& s = ContourEngine();
    if (!HasCurrentRecord())
        return;
    const int kept = s.gContourIndex;
    const bool recompute = companion::Recomputes(f);
    // A copy, so that a computation that changes gCurContour cannot alter what the remaining rows
    // are given.
    const FMContourInfo t = s.gCurContour;
    const MultiFlags computedOnly = ComputedOnly();
    for (int r = hi; r >= lo; --r) {
        FMContourInfo& c = Record(r);
        if (f[0]) {
            // The template's ID holds the bare name typed in the dialog.
            c.ID = MakeContourID(t.ID.trimmed(), KeyNumber(c.ID));
        }
        // A drawn contour's distances were typed: a power or an antenna
        // would not move them, and a computation of it fails.
        const bool drawn = DrawnByHand(c);
        MultiFlags use = f;
        // With ERP and colour ticked, a drawn row is left with the colour alone and is written
        // back, while other rows take both and are computed again.
        for (std::size_t i = 0; i < use.size(); ++i)
            use[i] = use[i] && !(drawn && computedOnly[i]);
        CopyMultiFields(c, t, use);
        if (recompute && !drawn) {
            // GetContourInfo is given no row, so the current index is moved to this one first;
            // kept goes back after the loop.
            s.gContourIndex = r;
            GetContourInfo(ContourRequestKind::EditedMultiContour);
        } else {
            WriteBack(r);
        }
    }
    s.gContourIndex = kept;
}

// Returns the message of the first rule broken, or nothing for a usable name. The name is judged
// trimmed, so the caller has to trim what it files. An empty name passes the earlier tests and
// ends at "Bad Group Name."
std::optional<QString> GroupNameProblem(const QString& raw)
{
    const QString name = raw.trimmed();
    if (!name.isEmpty() && name[0].isDigit())
        return QStringLiteral("The first character of the Group Name may not be a number.");
    if (name.size() > 32)
        return QStringLiteral("That name is too long.  32 characters maximum.");
    static const QString bad = QStringLiteral("<>:\"/\\|.?*&");
    for (QChar c : name)
        if (bad.contains(c))
            return QStringLiteral("' ") + c + QStringLiteral(" ' is an invalid charater in a Group Name");
    // The name is also the group's file name when the job is saved.
    if (name.isEmpty() || !JobArchive::GroupNameProblem(name).isEmpty())
        return QStringLiteral("Bad Group Name.");
    return std::nullopt;
}

// Takes the lowest free number: with Group_1 and Group_3 present it gives Group_2.
QString DefaultGroupName()
{
    const auto& groups = ContourEngine().gContourGroups;
    for (int n = 1;; ++n) {
        const QString name = QStringLiteral("Group_%1").arg(n);
        bool used = false;
        for (const auto& e : groups)
            if (e.item->Name == name)
                used = true;
        if (!used)
            return name;
    }
}

bool GroupNameTaken(const QString& name)
{
    for (const auto& e : ContourEngine().gContourGroups)
        if (e.item->Name.compare(name, Qt::CaseInsensitive) == 0)
            return true;
    return false;
}

void AddGroupNamed(const QString& name)
{
    auto& groups = ContourEngine().gContourGroups;
    auto g = std::make_shared<ContourGroup>();
    g->Name = name;
    // The position is that of the "Deleted" group, so that new groups are filed ahead of it.
    groups.Add(g, name, groups.IndexOfKey(QString::fromLatin1(kDeletedGroup)));
    SetJobChanged(true);
}

void RenameGroup(const QString& oldName, const QString& newName)
{
    auto& groups = ContourEngine().gContourGroups;
    const int pos = groups.IndexOfKey(oldName);
    if (pos == 0)
        throw std::runtime_error(("No contour group " + oldName).toStdString());
    // The new key is known to be free, so filing the group again cannot fail
    // after it was taken out.
    if (groups.Contains(newName) && groups.IndexOfKey(newName) != pos)
        throw std::runtime_error(("Group " + newName + " already exists.").toStdString());
    // The pointer held here keeps the group alive between its removal and its filing under the new
    // key.
    const auto g = groups.Item(pos);
    groups.Remove(pos);
    g->Name = newName;
    // The removal has lowered Count by one. Of four groups, the second goes back at position 2;
    // the fourth finds 4 above the new Count of 3 and passes 0, there being no group left to stand
    // before.
    groups.Add(g, newName, pos <= groups.Count() ? pos : 0);
    SetJobChanged(true);
}

void RemoveCurrentGroup()
{
    ContourEngineState& s = ContourEngine();
    if (!s.gContourGroup)
        return;
    // Removal by Name works because AddGroupNamed and RenameGroup file a group under the name it
    // carries. Once the list is emptied below, HasCurrentRecord is false whatever gContourIndex
    // still holds.
    s.gContourGroups.Remove(s.gContourGroup->Name);
    SetJobChanged(true);
    s.gContourGroup.reset();
    s.gContours.clear();
}

bool SelectGroup(const QString& name)
{
    ContourEngineState& s = ContourEngine();
    const auto g = s.gContourGroups.Find(name);
    if (!g)
        return false;
    // An unknown name has returned by now, leaving the former group and its list in place.
    s.gContours.clear();
    s.gContourGroup = g;
    RefreshContours();
    return true;
}

std::shared_ptr<ContourGroup> RunTranslatorStudy(int chan, QStringList* setAside)
{
    // The path is read anew at each call, since the search command run between the two tests can
    // set it or create the file.
    auto haveMaster = [] {
        const QString p = DbState().gFMWorkDBPath;
        return !p.isEmpty() && QFileInfo::exists(p);
    };
    if (!haveMaster() && Hooks().runCommand)
        Hooks().runCommand(QStringLiteral("SearchDB"), QString());
    if (!haveMaster())
        return nullptr;
    db::Database job(Globals().gJobDBPath, db::OpenMode::ReadOnly);
    db::Database master(DbState().gFMWorkDBPath, db::OpenMode::ReadOnly);
    ModInHouseTools::ContourSettings cs;
    cs.conTRes = ContourSetting(QStringLiteral("Con_TRes"), cs.conTRes);
    cs.conNumRads = ContourSetting(QStringLiteral("Con_NumRads"), cs.conNumRads);
    // The label's parts as the contour options show them: handed on in the
    // flag's own stored form.
    for (auto [to, flag] : {std::pair{&cs.conIDName, &storedflags::kConIDName}, std::pair{&cs.conIDChan, &storedflags::kConIDChan},
                            std::pair{&cs.conIDStatus, &storedflags::kConIDStatus}})
        *to = storedflags::Text(*flag, storedflags::Read(*flag));
    cs.conPatternDatabase = ContourSetting(QStringLiteral("Con_PatternDatabase"), cs.conPatternDatabase);
    ContourTranslatorHost host;
    const QString name = ModInHouseTools::TranslatorStudy(job, master, chan, modPanelState::Panel().MapRange, JobLat(), JobLon(),
                                                          cs, host);
    // Names already in the caller's list are not added again, so one list can collect the stations
    // of several studies.
    if (setAside)
        for (const QString& named : host.SetAsideStations())
            if (!setAside->contains(named))
                *setAside << named;
    return ContourEngine().gContourGroups.Find(name);
}

void ResetForTests()
{
    ResetHooks();
    // The pattern is shared state that outlasts a test, so it goes back to the omni pattern along
    // with the hooks.
    gAntPattern() = antpat::OmniAntPat().v;
}

}  // namespace contourmgr
