// A named, ordered group of FM contour records: one tab of the contour
// manager, one contour file of the job. Records of one site (equal Lat and
// Lon) always stand together, in the order they arrived. The group owns its
// records: every operation copies records in or out. Indices are 1-based.
#pragma once

#include "app/contours/FMContourInfo.h"

#include <QString>

#include <vector>

class ContourGroup {
public:
    static constexpr int kMaxCount = 32767;

    QString Name;   // a group without a name takes no record

    int Count() const { return static_cast<int>(records_.size()); }
    // A copy of every record in order (empty when the group is).
    void GetGroup(std::vector<FMContourInfo>& out) const { out = records_; }
    const std::vector<FMContourInfo>& Records() const { return records_; }

    // Stores a copy right after the last record of the same site, or at the
    // end; returns the index where it now stands, 0 when nothing was stored
    // (no name, or the group is full).
    int PutInGroup(const FMContourInfo& record);
    // Removes the record at the index: true when the group changed or was
    // already empty, false for an index outside 1..Count.
    bool RemoveFromGroup(int index);
    // Overwrites the record at the index; false with nothing changed outside 1..Count.
    bool ReplaceInGroup(const FMContourInfo& record, int index);

private:
    std::vector<FMContourInfo> records_;
};
