/*
 * Holds the one set of AM contour groups, made on first use, and offers it to the job file code as
 * a bundle of callbacks. Reading a file fills a named group, selecting a group copies its records
 * into the current array, and writing takes the records from the group itself, not from that
 * array.
 */
#include "app/am/AMContourGroup.h"

#include "app/am/modAMContour.h"
#include "app/core/modErrorTrap.h"

#include <stdexcept>

namespace {
std::unique_ptr<AMContourState> gState;
}

int AMContourGroup::PutInGroup(const AMContourInfo& r)
{
    if (Name.isEmpty())
        return 0;
    if (Count() >= kMaxCount) {
        bool show = false;
        modErrorTrap::ErrTrap("AMContourGroup:PutInGroup:", show,
                              std::overflow_error(("The group " + Name + " is full").toStdString()));
        return 0;
    }
    // Store tells through besideSite that the record went in next to others of its site. That case
    // answers 0 although the record was stored, so a 0 does not by itself mean it was refused.
    bool besideSite = false;
    const int at = Store(r, besideSite);
    return besideSite ? 0 : at;
}

std::shared_ptr<AMContourGroup> AMContourState::Find(const QString& name) const
{
    for (const auto& g : groups)
        if (g->Name == name)
            return g;
    return nullptr;
}

std::shared_ptr<AMContourGroup> AMContourState::Add(const QString& name)
{
    // An existing name gives back its group, so names stay unique and a second file read under the
    // same name adds to the first one's records. Names are compared with case.
    if (auto g = Find(name))
        return g;
    auto g = std::make_shared<AMContourGroup>();
    g->Name = name;
    groups.push_back(g);
    return g;
}

QStringList AMContourState::Names() const
{
    QStringList names;
    for (const auto& g : groups)
        names << g->Name;
    return names;
}

AMContourState& AMContours()
{
    if (!gState)
        gState = std::make_unique<AMContourState>();
    return *gState;
}

void ResetAMContoursForTests() { gState.reset(); }

ContourGroupStore AMContourGroupStore()
{
    ContourGroupStore s;
    s.clear = [] {
        AMContourState& st = AMContours();
        // The current group is held by a shared pointer, so it must be reset too or it would
        // outlive the emptied list.
        st.groups.clear();
        st.gAMContourGroup.reset();
        st.gAMContours.clear();
    };
    s.readFile = [](const QString& path, const QString& groupName) {
        // Read whole before the group is made: a damaged file adds nothing.
        const std::vector<AMContourInfo> records = modAMContour::GetAMContoursFromFile(path);
        const auto group = AMContours().Add(groupName);
        for (const AMContourInfo& r : records)
            group->PutInGroup(r);
    };
    s.addEmptyGroup = [](const QString& groupName) { AMContours().Add(groupName); };
    s.groupNames = [] { return AMContours().Names(); };
    s.writeGroup = [](const QString& groupName, const QString& path) {
        const auto group = AMContours().Find(groupName);
        if (!group)
            throw std::runtime_error(("No contour group " + groupName).toStdString());
        modAMContour::PutAMContoursInFile(group->GetGroup(), path, false);
    };
    s.currentGroup = [] {
        const auto& g = AMContours().gAMContourGroup;
        return g ? g->Name : QString();
    };
    s.selectGroup = [](const QString& groupName) {
        AMContourState& st = AMContours();
        // An unknown name leaves no current group and an empty array. The array is a copy, so
        // records put in the group later show there after the next selection.
        st.gAMContourGroup = st.Find(groupName);
        st.gAMContours = st.gAMContourGroup ? st.gAMContourGroup->GetGroup() : std::vector<AMContourInfo>{};
    };
    s.eraseCurrentArray = [] { AMContours().gAMContours.clear(); };
    return s;
}
