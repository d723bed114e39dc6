// AM contour groups: named, ordered lists of AM contours (one tab of the AM
// contour manager, one ".ctr" file of an AM job each), the collection of an
// open job's groups with its current group and that group's record array.
#pragma once

#include "app/contours/ContourFile.h"
#include "app/jobs/JobHooks.h"

#include <QString>
#include <QStringList>

#include <memory>
#include <vector>

class AMContourGroup {
public:
    // The most records a group holds: the 16-bit count of its ".ctr" file.
    static constexpr int kMaxCount = 32767;
    QString Name;
    int Count() const { return static_cast<int>(records_.size()); }
    // Inserts after the last record of the same site (searching backwards)
    // and answers 0, or appends and answers the new count; a group without a
    // name, or a full one (logged), takes nothing and answers 0.
    int PutInGroup(const AMContourInfo& r);
    // Record i is element i - 1.
    const std::vector<AMContourInfo>& GetGroup() const { return records_; }
    // Removes record `index` (1..Count); false for an index outside, true
    // (nothing to remove) on an empty group.
    bool RemoveFromGroup(int index);
    // Puts r in place of record `index` (1..Count); false for an index outside.
    bool ReplaceInGroup(const AMContourInfo& r, int index);

private:
    std::vector<AMContourInfo> records_;
};

struct AMContourState {
    std::vector<std::shared_ptr<AMContourGroup>> groups;  // collection order
    std::shared_ptr<AMContourGroup> gAMContourGroup;      // the current group
    std::vector<AMContourInfo> gAMContours;               // its records, record i at [i - 1]
    std::shared_ptr<AMContourGroup> Find(const QString& name) const;
    std::shared_ptr<AMContourGroup> Add(const QString& name);
};
AMContourState& AMContours();
void ResetAMContoursForTests();

// The job files' side of the AM groups: ".ctr" files read into groups and
// written from them (an empty group is not written; a damaged file is
// refused and throws naming it).
ContourGroupStore AMContourGroupStore();
