/*
 * Keeps the job's polygon groups: finds them by name, makes them, adds polygons without duplicates
 * and moves deleted ones to the group "Deleted". Adding looks the group up or makes it, extends
 * its list in place, has ReplaceInPolyTabs swap in a new collection, then refreshes the manager
 * window and marks the job. Deleting fills a new group instead and puts it where the old one
 * stood. The procedures that change groups catch standard exceptions and report them with the step
 * reached, so a caller gets a text or nothing.
 */
#include "app/draw/modPolygonGroups.h"

#include "app/core/modErrorTrap.h"
#include "app/core/ImportProgress.h"
#include "app/draw/DrawHost.h"
#include "app/draw/modPolygonFile.h"
#include "platform/tools/ShownName.h"

#include <QMultiHash>

#include <string>

namespace modPolygon {

namespace {

// The step joins the procedure name in the report: "modPolygon:AddPolygonSite:3" says the error
// came after the duplicate test had passed.
void Trap(const char* procedure, int step, const std::exception& e)
{
    bool ask = true;
    modErrorTrap::ErrTrap(std::string("modPolygon:") + procedure + ":" + std::to_string(step), ask, e);
}

// Does nothing while the manager window is hidden or its hook is not set; the changed flag is
// raised before the reload, and only for a visible window.
void RefreshPolyManager()
{
    auto& host = DrawHost();
    if (host.polyManagerVisible && host.polyManagerVisible()) {
        gPolysChanged() = true;
        if (host.polyManagerLoadPolys)
            host.polyManagerLoadPolys();
    }
}

// The group of the name, made empty when there is none yet; nullptr when it
// could not be made, with what the making said in `why` (may be empty).
std::shared_ptr<PolyGroup> FindOrMakePolyGroup(const QString& name, QString& why)
{
    if (auto group = FindPolyGroup(name))
        return group;
    // An empty text does not prove success, since a trapped error gives one too; only the second
    // lookup tells whether the group exists.
    why = AddEmptyPolyGroup(name);
    return FindPolyGroup(name);
}

}  // namespace

QString PolyGroupNameProblem(const QString& name)
{
    // Blanks alone count as empty. Two dots are refused anywhere in the name: "Lot..2" fails,
    // "Lot.2" passes.
    bool bad = name.trimmed().isEmpty() || name.contains(QLatin1Char('/')) || name.contains(QLatin1Char('\\')) ||
               name.contains(QLatin1String(".."));
    bad = bad || HiddenCharacters(name) > 0;
    if (!bad)
        return QString();
    return QStringLiteral("Invalid group name %1: a group is saved as a file of its name, so the name may not be "
                          "empty or contain \"/\", \"\\\", \"..\" or control characters.")
        .arg(QuotedName(name));
}

std::shared_ptr<PolyGroup> FindPolyGroup(const QString& name)
{
    for (const auto& e : gPolyGroups())
        if (e.item && e.item->Name == name)
            return e.item;
    return nullptr;
}

// Vertices are not compared: two polygons of one name, vertex count and origin count as the same
// even when their shapes differ. The origins must match exactly, without tolerance.
bool IsPolyInGroup(const Polygon& polygon, const PolyGroup& group)
{
    for (const auto& p : group.Polygons) {
        if (p && VariantEquals(p->Name, polygon.Name) && p->pointcount() == polygon.pointcount() &&
            p->ZeroLat() == polygon.ZeroLat() && p->ZeroLon() == polygon.ZeroLon())
            return true;
    }
    return false;
}

bool VariantEquals(const VariantValue& a, const VariantValue& b)
{
    // Empty compares as 0 with a number and as "" with a text.
    if (a.isEmpty() && b.isEmpty())
        return true;
    // With one text and one other value, only Empty against "" is equal; the number 5 and the text
    // "5" differ.
    if (a.isText() || b.isText()) {
        if (a.isText() && b.isText())
            return a.toText() == b.toText();
        const VariantValue& other = a.isText() ? b : a;
        const VariantValue& text = a.isText() ? a : b;
        return other.isEmpty() && text.toText().empty();
    }
    // No text is left here, so Empty against the number 0 compares 0 with 0 and is equal.
    return a.toDouble() == b.toDouble();
}

void AddPolygonSite(const std::shared_ptr<Polygon>& polygon, const QString& groupName)
{
    int step = 1;
    try {
        QString why;
        const auto group = FindOrMakePolyGroup(groupName, why);
        if (!group)
            throw ErrObject(5,
                            why.isEmpty() ? "The polygon group could not be created: " + groupName.toStdString()
                                          : why.toStdString(),
                            "modPolygon.AddPolygonSite");
        step = 2;
        if (polygon && !IsPolyInGroup(*polygon, *group)) {
            step = 3;
            group->Polygons.push_back(polygon);
            ReplaceInPolyTabs(groupName, group);
            RefreshPolyManager();
        }
        step = 4;
        // Reached for a duplicate as well, because the lookup above may have made a new group even
        // when no polygon went in.
        MarkJobChanged();
    } catch (const std::exception& e) {
        Trap("AddPolygonSite", step, e);
    }
}

QString AddPolygonsToGroup(const std::vector<std::shared_ptr<Polygon>>& polygons, const QString& groupName,
                           std::size_t* added)
{
    if (added)
        *added = 0;
    int step = 1;
    try {
        QString why;
        const auto group = FindOrMakePolyGroup(groupName, why);
        if (!group)
            return why.isEmpty() ? QStringLiteral("The polygon group %1 could not be made.").arg(QuotedName(groupName)) : why;
        step = 2;
        // The polygons already there, found by what IsPolyInGroup compares
        // (a text name and an empty one alike; a number by its value), and
        // compared again in full.
        QMultiHash<QString, const Polygon*> byName;
        // The hash keeps bare pointers; the group's list and the caller's list own the polygons
        // and outlast it.
        byName.reserve(static_cast<qsizetype>(group->Polygons.size() + polygons.size()));
        // The letter in front keeps texts and numbers apart: the text "5" gives "T5", the number 5
        // gives "N5". Seventeen digits tell any two different double values apart, and the
        // separator stops neighbouring fields from running together.
        const auto key = [](const Polygon& p) {
            const QString name = p.Name.isText() || p.Name.isEmpty()
                                     ? QStringLiteral("T") + QString::fromStdString(p.Name.toText())
                                     : QStringLiteral("N") + QString::number(p.Name.toDouble(), 'g', 17);
            return name + QChar(0x1F) + QString::number(p.pointcount()) + QChar(0x1F) +
                   QString::number(p.ZeroLat(), 'g', 17) + QChar(0x1F) + QString::number(p.ZeroLon(), 'g', 17);
        };
        const auto seen = [&](const Polygon& p) {
            // Entries of equal key stand next to each other in a QMultiHash, so the walk ends at
            // the first other key. The cost per polygon is the few entries sharing its key, not
            // the whole group.
            for (auto it = byName.constFind(key(p)); it != byName.cend() && it.key() == key(p); ++it) {
                ++ImportWorkCount();
                const Polygon& q = **it;
                if (VariantEquals(q.Name, p.Name) && q.pointcount() == p.pointcount() && q.ZeroLat() == p.ZeroLat() &&
                    q.ZeroLon() == p.ZeroLon())
                    return true;
            }
            return false;
        };
        for (const auto& p : group->Polygons)
            if (p)
                byName.insert(key(*p), p.get());
        std::vector<std::shared_ptr<Polygon>> fresh;
        fresh.reserve(polygons.size());
        for (const auto& p : polygons) {
            if (!p || seen(*p))
                continue;
            // Entered at once, so a second copy later in the same list is passed over too.
            byName.insert(key(*p), p.get());
            fresh.push_back(p);
        }
        // The new polygons are still in their own list here, so a refusal leaves the group's
        // polygons as they were. With 32760 present and 10 fresh the total is 32770, above 32767,
        // and `added` stays 0.
        step = 3;
        // A group the job save could not write is not made: refused whole.
        if (group->Polygons.size() + fresh.size() > static_cast<std::size_t>(kMaxGroupPolygons))
            return QStringLiteral("The group %1 holds %2 polygon(s); with the %3 read it would hold %4, and a "
                                  "polygon group is saved in a file that holds at most %5. Nothing was added.")
                .arg(QuotedName(groupName))
                .arg(group->Polygons.size())
                .arg(fresh.size())
                .arg(group->Polygons.size() + fresh.size())
                .arg(kMaxGroupPolygons);
        if (fresh.empty())
            return QString();
        group->Polygons.insert(group->Polygons.end(), fresh.begin(), fresh.end());
        if (added)
            *added = fresh.size();
        ReplaceInPolyTabs(groupName, group);
        RefreshPolyManager();
        MarkJobChanged();
        return QString();
    } catch (const std::exception& e) {
        Trap("AddPolygonsToGroup", step, e);
        return QString();
    }
}

void DeletePolygonSite(const Polygon& target, const QString& groupName)
{
    int step = 1;
    try {
        const auto group = FindPolyGroup(groupName);
        if (!group)
            return;
        step = 2;
        // The old group is left untouched; polygons that stay, null entries included, go to this
        // new one in their old order.
        auto rebuilt = std::make_shared<PolyGroup>(group->Name);
        // Walk the old group: AddPolygonSite may replace "Deleted" in
        // gPolyGroups meanwhile, which does not disturb this walk.
        const auto items = group->Polygons;
        for (const auto& p : items) {
            const bool match = p && VariantEquals(p->Name, target.Name) && p->pointcount() == target.pointcount() &&
                               VariantEquals(p->DrawColor, target.DrawColor) &&
                               VariantEquals(p->DrawWeight, target.DrawWeight) &&
                               VariantEquals(p->FillColor, target.FillColor) &&
                               VariantEquals(p->Description, target.Description);
            // When the group is itself "Deleted", the duplicate test finds the polygon already
            // there and adds nothing; the rebuilt group without it then replaces the old one,
            // which is how it goes for good.
            if (match)
                AddPolygonSite(p, QStringLiteral("Deleted"));
            else
                rebuilt->Polygons.push_back(p);
        }
        step = 3;
        ReplaceInPolyTabs(groupName, rebuilt);
        step = 4;
        RefreshPolyManager();
        MarkJobChanged();
    } catch (const std::exception& e) {
        Trap("DeletePolygonSite", step, e);
    }
}

// Copies all entries in order into a new collection, so the replaced group keeps its place in the
// list. A name that matches no group changes no entry and adds none.
void ReplaceInPolyTabs(const QString& groupName, const std::shared_ptr<PolyGroup>& group)
{
    try {
        auto fresh = std::make_shared<PolyGroupCollection>();
        for (const auto& e : gPolyGroups()) {
            if (e.item && e.item->Name == groupName)
                fresh->Add(group, groupName);
            else
                fresh->Add(e.item, e.item ? e.item->Name : e.key);
        }
        // Assigned only after the loop: if an Add throws, the old collection stays in use.
        DrawLayer().polyGroups = fresh;
    } catch (const std::exception& e) {
        Trap("ReplaceInPolyTabs", 1, e);
    }
}

QString AddEmptyPolyGroup(const QString& groupName)
{
    try {
        // The lookup is exact, so with "Lots" present "lots" gets past it and fails at the Add,
        // whose key ignores case.
        if (FindPolyGroup(groupName))
            return QStringLiteral("Group already exists");
        const QString problem = PolyGroupNameProblem(groupName);
        if (!problem.isEmpty())
            return problem;
        gPolyGroups().Add(std::make_shared<PolyGroup>(groupName), groupName);
        return QString();
    } catch (const std::exception& e) {
        Trap("AddEmptyPolyGroup", 2, e);
        return QString();
    }
}

}  // namespace modPolygon
