/*
 * Lines are edited on copies: AddArrowToSelected files a copy of a job line in the edit set and
 * hides the original, then CommitLineEdit, CancelLineEdit or DeleteMarkedLines settles both sides
 * by key. BreakLine works between those two moments and changes the edit set alone, while
 * TransposeLine touches neither set and returns a moved copy. Default lines and broken-off halves
 * draw their keys from the one counter behind NextJobKey. Where a procedure keeps a step variable,
 * its value ends the procedure text given to the trap, so the log shows how far the work came.
 */
#include "app/draw/modArrows.h"

#include "app/core/BasicVal.h"
#include "app/core/StoredFlags.h"
#include "app/core/modErrorTrap.h"
#include "app/core/modGlobals.h"
#include "app/core/modSettings.h"
#include "platform/tools/GeoCalc.h"
#include "platform/tools/SettingsStore.h"

#include <algorithm>
#include <cmath>
#include <limits>
#include <string>

namespace modArrows {

namespace {

// Silent form of the trap: logged, no question.
void LogError(const char* procedure, int step, const std::exception& e)
{
    bool ask = false;
    modErrorTrap::ErrTrap(std::string("modArrows:") + procedure + ":" + std::to_string(step), ask, e);
}

// Asking form: logged, then "Attempt to Continue?".
void AskError(const char* procedure, int step, const std::exception& e)
{
    bool ask = true;
    modErrorTrap::ErrTrap(std::string("modArrows:") + procedure + ":" + std::to_string(step), ask, e);
}

QString MapSetting(const char* key, const QString& def)
{
    return SettingsStore::instance().GetSetting(Globals().AppTitle, QStringLiteral("Map"),
                                                QString::fromLatin1(key), def);
}

// A stored number of section "Map": its whole text, or `def` (logged once) for a text that is not
// one number; a number past what the caller holds is the caller's to refuse.
double MapNumber(const char* key, double def)
{
    // The default travels as text too: 17 significant digits bring a double back unchanged, so an
    // absent setting yields exactly `def`. The limits span the whole finite range, which leaves
    // narrowing to GetDefaultArrow.
    return NumberInRange(MapSetting(key, QString::number(def, 'g', 17)), def, -std::numeric_limits<double>::max(),
                         std::numeric_limits<double>::max(),
                         Globals().AppTitle + QStringLiteral(" [Map] ") + QString::fromLatin1(key));
}

}  // namespace

namespace detail {
// GetArrowIndex is a template defined in the header; it logs through this plain function, so the
// header does not need the error trap.
void LogIndexOverflow(int count)
{
    LogError("GetArrowIndex", 1,
             ErrObject(6, "Overflow: " + std::to_string(count) + " items", "modArrows.GetArrowIndex"));
}
}  // namespace detail

QString NextJobKey()
{
    auto& counter = gJobKeyCounter();
    // Tested before counting, because a signed overflow is undefined in C++. At the limit the
    // counter stays put, so each later call also gets the empty text; below it, a counter of 41
    // becomes 42 and gives "42".
    if (counter == std::numeric_limits<std::int32_t>::max()) {
        LogError("NextJobKey", 1, ErrObject(6, "Overflow", "modArrows.NextJobKey"));
        return QString();
    }
    ++counter;
    return QString::number(counter);
}

std::shared_ptr<clsArrow> GetDefaultArrow()
{
    int step = 1;
    try {
        // Pen style, 16-bit, clamped to 0..5.
        const double styleValue = std::nearbyint(MapNumber("ArrowStyle", 5));
        // Two different limits apply. A stored 7 passes here and is clamped to 5, and -3 becomes
        // 0, but 40000 does not fit 16 bits: it throws, is logged with step 1, and the caller gets
        // nullptr.
        if (styleValue < std::numeric_limits<std::int16_t>::min() || styleValue > std::numeric_limits<std::int16_t>::max())
            throw ErrObject(6, "Overflow", "modArrows.GetDefaultArrow");
        int style = static_cast<int>(styleValue);
        style = style < 0 ? 0 : (style > 5 ? 5 : style);

        step = 2;
        // Clamped as a double: a stored 1e308 never reaches a float.
        const float weight =
            static_cast<float>(std::clamp(MapNumber("ArrowWeight", 1), 1.0, 8.0));

        step = 3;
        const double colorValue = std::nearbyint(MapNumber("ArrowColor", 0));
        // The range must be checked before the cast, since converting a double that does not fit
        // an int32 is undefined. A stored 3000000000 therefore ends in nullptr, not in some
        // arbitrary colour.
        if (colorValue < std::numeric_limits<std::int32_t>::min() || colorValue > std::numeric_limits<std::int32_t>::max())
            throw ErrObject(6, "Overflow", "modArrows.GetDefaultArrow");
        const auto color = static_cast<std::int32_t>(colorValue);

        step = 4;
        const float head = static_cast<float>(std::clamp(MapNumber("ArrowHead", 2), 0.0, 3.0));
        // Rounding after the clamp still gives a whole size from 0 to 3: 2.4 becomes 2 and 9
        // becomes 3.
        const float headSize = std::nearbyint(head);

        step = 5;
        const bool atStart = storedflags::Read(storedflags::kArrowAtStart);
        const bool atEnd = storedflags::Read(storedflags::kArrowAtEnd);

        step = 6;
        auto line = std::make_shared<clsArrow>();
        line->SetColor(color);
        // One size serves both ends. With size 2 and only the end flag set, the line gets 0 at
        // HeadBack and 2 at HeadPct.
        line->SetHeadBack(atStart ? headSize : 0.0f);
        line->SetHeadPct(atEnd ? headSize : 0.0f);
        line->SetDrawStyle(style);
        line->SetVisible(true);
        // The key is drawn only after every setting has been read, so a setting that fails uses up
        // no number.
        line->SetKey(NextJobKey());
        line->SetWeight(VariantValue(weight));
        return line;
    } catch (const std::exception& e) {
        LogError("GetDefaultArrow", step, e);
        return nullptr;
    }
}

// Builds an independent line, key included, so the copy can be filed in another collection under
// the same key. A new attribute of clsArrow has to be added here, or it is lost on select and
// commit.
std::shared_ptr<clsArrow> CopyArrow(const clsArrow& line)
{
    auto c = std::make_shared<clsArrow>();
    c->SetColor(line.Color());
    c->SetDrawStyle(line.DrawStyle());
    c->SetHeadBack(line.HeadBackRaw());
    c->SetHeadPct(line.HeadPctRaw());
    c->SetKey(line.Key());
    c->SetVisible(line.Visible());
    c->SetWeight(line.Weight());
    c->SetXEndLon(line.XEndLon());
    c->SetXStartLon(line.XStartLon());
    c->SetYEndLat(line.YEndLat());
    c->SetYStartLat(line.YStartLat());
    return c;
}

std::shared_ptr<clsMapLabel> CopyLabel(const clsMapLabel& label)
{
    auto c = std::make_shared<clsMapLabel>();
    c->SetBackColor(label.BackColor());
    c->SetBorderColor(label.BorderColor());
    c->SetBoxHeight(label.BoxHeight());
    c->SetBoxWidth(label.BoxWidth());
    // Copies the font's attributes and does not share the object; otherwise a font change on one
    // label would show on the other.
    c->Font()->CopyFrom(*label.Font());
    c->SetForeColor(label.ForeColor());
    c->SetKey(label.Key());
    c->SetText(label.Text());
    c->SetTransparent(label.Transparent());
    c->SetVisible(label.Visible());
    c->SetXLon(label.XLon());
    c->SetYLat(label.YLat());
    return c;
}

void AddArrowToSelected(const QString& key)
{
    int step = 1;
    try {
        auto& edit = gEditLines();
        if (!edit)
            edit = std::make_shared<ArrowCollection>();
        step = 2;
        auto& lines = gUserLines();
        if (!KeyInCollection(lines.get(), key))
            return;
        step = 3;
        const auto& jobLine = lines->Item(key);
        // Copy first, hide second: the copy takes over the Visible flag, so in the other order the
        // line under edit would be hidden as well.
        auto copy = CopyArrow(*jobLine);
        step = 4;
        jobLine->SetVisible(false);
        step = 5;
        edit->Add(copy, key);
    } catch (const std::exception& e) {
        LogError("AddArrowToSelected", step, e);
    }
}

namespace {

// Puts a fresh copy of the edited line in place of the job line of its key,
// at the end of gUserLines.
void CommitOne(const clsArrow& edited, const QString& key)
{
    auto copy = CopyArrow(edited);
    auto& lines = gUserLines();
    if (!lines)
        lines = std::make_shared<ArrowCollection>();
    // The old job line has to go before the new one is added under its key. A key without a job
    // line, such as that of a second half made by BreakLine, is simply added.
    if (lines->Contains(key))
        lines->Remove(key);
    lines->Add(copy, key);
}

}  // namespace

void CommitLineEdit(const QString& key)
{
    int step = 1;
    try {
        auto& edit = gEditLines();
        if (!edit)
            return;
        if (!key.isEmpty()) {
            step = 2;
            const auto copy = edit->Find(key);
            if (!copy)
                return;
            CommitOne(*copy, key);
            edit->Remove(key);
            // Committing the last copy drops the set itself, which keeps the rule that a finished
            // edit leaves nullptr. While other copies remain, they stay under edit.
            if (edit->IsEmpty())
                edit.reset();
            return;
        }
        step = 3;
        const auto set = edit;  // keep the set alive while walking it
        for (const auto& e : *set)
            CommitOne(*e.item, e.key);
        // Reached only when each copy has been committed. An exception during the walk skips it:
        // lines already replaced stay replaced, and the edit set remains.
        edit.reset();
    } catch (const std::exception& e) {
        LogError("CommitLineEdit", step, e);
    }
}

void CancelLineEdit()
{
    try {
        auto& edit = gEditLines();
        if (!edit)
            return;
        const auto& lines = gUserLines();
        if (lines) {
            // Only job lines that still exist are shown again. The second half of a broken line
            // has no job line under its key, so it just vanishes with the set.
            for (const auto& e : *edit)
                if (auto job = lines->Find(e.key))
                    job->SetVisible(true);
        }
        edit.reset();
    } catch (const std::exception& e) {
        LogError("CancelLineEdit", 1, e);
    }
}

void DeleteMarkedLines()
{
    try {
        auto& edit = gEditLines();
        const auto& lines = gUserLines();
        if (edit && lines) {
            // The edit set serves as the list of keys to delete. Contains skips keys that were
            // never committed to the job.
            for (const auto& e : *edit)
                if (lines->Contains(e.key))
                    lines->Remove(e.key);
        }
        edit.reset();
    } catch (const std::exception& e) {
        AskError("DeleteMarkedLines", 1, e);
    }
}

void BreakLine()
{
    try {
        auto& edit = gEditLines();
        if (!edit)
            return;
        // The halves go into a new collection, so the set being walked does not change, and an
        // error on any line leaves the whole edit set unbroken.
        auto halves = std::make_shared<ArrowCollection>();
        for (const auto& e : *edit) {
            const clsArrow& line = *e.item;
            auto first = std::make_shared<clsArrow>();
            auto second = std::make_shared<clsArrow>();
            for (clsArrow* h : {first.get(), second.get()}) {
                h->SetColor(line.Color());
                h->SetHeadBack(line.HeadBackRaw());
                h->SetHeadPct(line.HeadPctRaw());
                h->SetDrawStyle(line.DrawStyle());
                h->SetVisible(line.Visible());
                h->SetWeight(line.Weight());
            }
            first->SetXStartLon(line.XStartLon());
            first->SetYStartLat(line.YStartLat());
            // The first half keeps the key, so a commit puts it in place of the original job line;
            // the second gets a new key below and joins the job as an extra line.
            first->SetKey(line.Key());
            second->SetXEndLon(line.XEndLon());
            second->SetYEndLat(line.YEndLat());

            // The break point is the plain mean of the degrees: a line from 40, -100 to 42, -98
            // breaks at 41, -99. Both halves take these same two values, so they meet exactly.
            const double midLat = (line.YStartLat() + line.YEndLat()) / 2.0;
            const double midLon = (line.XStartLon() + line.XEndLon()) / 2.0;
            second->SetKey(NextJobKey());
            second->SetYStartLat(midLat);
            second->SetXStartLon(midLon);
            first->SetYEndLat(midLat);
            first->SetXEndLon(midLon);

            halves->Add(first, first->Key());
            halves->Add(second, second->Key());
        }
        edit = halves;
    } catch (const std::exception& e) {
        AskError("BreakLine", 1, e);
    }
}

std::shared_ptr<clsArrow> TransposeLine(const clsArrow& line, double lat, double lon)
{
    try {
        auto copy = CopyArrow(line);
        const GeoCalc& geo = GeoCalc::Instance();

        // The end point seen from the start point, halved in single precision;
        // the new start lies half the line back from the given point.
        double north = 0.0, west = 0.0;
        // If the end lies 10 km north and 4 km west of the start, the halves are 5 and 2, and the
        // new start is put 5 km south and 2 km east of the given point.
        geo.LatLonToKm(line.YStartLat(), line.XStartLon(), line.YEndLat(), line.XEndLon(), north, west);
        float halfNorth = static_cast<float>(north / 2.0);
        float halfWest = static_cast<float>(west / 2.0);
        double newLat = 0.0, newLon = 0.0;
        // LocalToLatLon takes an eastward offset: a west offset w is -w east.
        geo.LocalToLatLon(lat, lon, -halfNorth, halfWest, newLat, newLon);
        copy->SetYStartLat(newLat);
        copy->SetXStartLon(newLon);

        // The same step with the ends swapped. In that example the offsets are now about -10 and
        // -4, so the new end lands 5 km north and 2 km west of the point.
        geo.LatLonToKm(line.YEndLat(), line.XEndLon(), line.YStartLat(), line.XStartLon(), north, west);
        halfNorth = static_cast<float>(north / 2.0);
        halfWest = static_cast<float>(west / 2.0);
        geo.LocalToLatLon(lat, lon, -halfNorth, halfWest, newLat, newLon);
        copy->SetYEndLat(newLat);
        copy->SetXEndLon(newLon);
        return copy;
    } catch (const std::exception& e) {
        AskError("TransposeLine", 1, e);
        return nullptr;
    }
}

}  // namespace modArrows
