// AM contour groups: named, ordered lists of AM contours (one tab of the AM
// contour manager, one ".ctr" file of an AM job each), the collection of an
// open job's groups with its current group and that group's record array.
#pragma once

#include "app/contours/ContourFile.h"
#include "app/contours/ContourGroupBase.h"
#include "app/jobs/JobHooks.h"

#include <QString>
#include <QStringList>

#include <memory>
#include <vector>

class AMContourGroup : public ContourGroupBase<AMContourInfo> {
public:
    // Inserts after the last record of the same site and answers 0, or
    // appends and answers the new count; a group without a name, or a full
    // one (logged), takes nothing and answers 0.
    int PutInGroup(const AMContourInfo& r);
    // Record i is element i - 1.
    const std::vector<AMContourInfo>& GetGroup() const { return Records(); }
};

struct AMContourState {
    std::vector<std::shared_ptr<AMContourGroup>> groups;  // collection order
    std::shared_ptr<AMContourGroup> gAMContourGroup;      // the current group
    std::vector<AMContourInfo> gAMContours;               // its records, record i at [i - 1]
    std::shared_ptr<AMContourGroup> Find(const QString& name) const;
    std::shared_ptr<AMContourGroup> Add(const QString& name);
    QStringList Names() const;   // in collection order
};
AMContourState& AMContours();
void ResetAMContoursForTests();

// The job files' side of the AM groups: ".ctr" files read into groups and
// written from them (an empty group is not written; a damaged file is
// refused and throws naming it).
ContourGroupStore AMContourGroupStore();
