#pragma once
// The open job's named polygon groups (gPolyGroups) and the procedures that
// change them: add a polygon to a group (creating the group), move polygons
// to the group "Deleted", put a rebuilt group in place of the old one, append
// an empty group.
//
// Groups are found by their exact name (case and all); the collection's keys
// ignore case, so a name that differs from an existing one only in case
// cannot be added (the addition is reported through the error trap). Every
// change marks the job as changed through the host's hook.
//
// A group name becomes a file name ("<name>.pgr" beside the job database), so
// a name that is empty or holds "/", "\", ".." or a control character is
// refused.

#include "app/core/Polygon.h"
#include "app/core/VariantValue.h"
#include "app/draw/DrawLayer.h"

#include <QString>

#include <memory>
#include <vector>

namespace modPolygon {

// The refusal text for a name that cannot be a file name, empty when the name
// is usable.
QString PolyGroupNameProblem(const QString& name);

// The first group whose name equals the given one exactly; nullptr if none.
std::shared_ptr<PolyGroup> FindPolyGroup(const QString& name);

// The polygon manager's duplicate test: the group holds a polygon whose Name,
// pointcount, ZeroLat and ZeroLon all equal those of the given polygon.
bool IsPolyInGroup(const Polygon& polygon, const PolyGroup& group);

// Variant equality as the delete rule compares attributes: numbers by value
// whatever their width, texts exactly, and a number never equals a text.
bool VariantEquals(const VariantValue& a, const VariantValue& b);

void AddPolygonSite(const std::shared_ptr<Polygon>& polygon, const QString& groupName);
// Adds the polygons to the group (creating it) at once, as AddPolygonSite
// adds each (one that IsPolyInGroup finds there, or earlier in the list, is
// passed over), in time in proportion to the group and the list; the job is
// marked and the manager's list rebuilt once. When the group would then hold
// more than a group file keeps (kMaxGroupPolygons), nothing is added and the
// reason is returned; "" otherwise. `added` gets how many were added.
QString AddPolygonsToGroup(const std::vector<std::shared_ptr<Polygon>>& polygons, const QString& groupName,
                           std::size_t* added = nullptr);
// Moves every polygon of the group that matches the target on Name,
// pointcount, DrawColor, DrawWeight, FillColor and Description to "Deleted".
// From "Deleted" itself the matching polygons are removed for good.
void DeletePolygonSite(const Polygon& target, const QString& groupName);
void ReplaceInPolyTabs(const QString& groupName, const std::shared_ptr<PolyGroup>& group);
// "" when the group was appended; "Group already exists" when a group of that
// name is there; the refusal text of PolyGroupNameProblem for a bad name;
// "" (and the error reported) when the key is taken by a name that differs
// only in case.
QString AddEmptyPolyGroup(const QString& groupName);

}  // namespace modPolygon
