#include "app/draw/modPolygonGroups.h"

#include "app/core/modErrorTrap.h"
#include "app/draw/DrawHost.h"

#include <string>

namespace modPolygon {

namespace {

void Trap(const char* procedure, int step, const std::exception& e)
{
    bool ask = true;
    modErrorTrap::ErrTrap(std::string("modPolygon:") + procedure + ":" + std::to_string(step), ask, e);
}

void RefreshPolyManager()
{
    auto& host = DrawHost();
    if (host.polyManagerVisible && host.polyManagerVisible()) {
        gPolysChanged() = true;
        if (host.polyManagerLoadPolys)
            host.polyManagerLoadPolys();
    }
}

}  // namespace

QString PolyGroupNameProblem(const QString& name)
{
    bool bad = name.trimmed().isEmpty() || name.contains(QLatin1Char('/')) || name.contains(QLatin1Char('\\')) ||
               name.contains(QLatin1String(".."));
    for (const QChar c : name)
        bad = bad || c.unicode() < 0x20;
    if (!bad)
        return QString();
    return QStringLiteral("Invalid group name \"%1\": a group is saved as a file of its name, so the name may not be "
                          "empty or contain \"/\", \"\\\" or \"..\".")
        .arg(name);
}

std::shared_ptr<PolyGroup> FindPolyGroup(const QString& name)
{
    for (const auto& e : gPolyGroups())
        if (e.item && e.item->Name == name)
            return e.item;
    return nullptr;
}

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
    if (a.isText() || b.isText()) {
        if (a.isText() && b.isText())
            return a.toText() == b.toText();
        const VariantValue& other = a.isText() ? b : a;
        const VariantValue& text = a.isText() ? a : b;
        return other.isEmpty() && text.toText().empty();
    }
    return a.toDouble() == b.toDouble();
}

void AddPolygonSite(const std::shared_ptr<Polygon>& polygon, const QString& groupName)
{
    int step = 1;
    try {
        auto group = FindPolyGroup(groupName);
        if (!group) {
            const QString why = AddEmptyPolyGroup(groupName);
            group = FindPolyGroup(groupName);
            if (!group)
                throw ErrObject(5,
                                why.isEmpty() ? "The polygon group could not be created: " + groupName.toStdString()
                                              : why.toStdString(),
                                "modPolygon.AddPolygonSite");
        }
        step = 2;
        if (polygon && !IsPolyInGroup(*polygon, *group)) {
            step = 3;
            group->Polygons.push_back(polygon);
            ReplaceInPolyTabs(groupName, group);
            RefreshPolyManager();
        }
        step = 4;
        MarkJobChanged();
    } catch (const std::exception& e) {
        Trap("AddPolygonSite", step, e);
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
        DrawLayer().polyGroups = fresh;
    } catch (const std::exception& e) {
        Trap("ReplaceInPolyTabs", 1, e);
    }
}

QString AddEmptyPolyGroup(const QString& groupName)
{
    try {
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
