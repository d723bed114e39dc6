/*
 * Edits a group's ordered records through 1-based indices. Insertion searches from the end, so a
 * new record lands behind the last one with exactly equal Lat and Lon.
 */
#include "app/contours/ContourGroup.h"

int ContourGroup::PutInGroup(const FMContourInfo& record)
{
    if (Name.isEmpty() || Count() >= kMaxCount)
        return 0;
    for (int i = Count(); i >= 1; --i) {
        const FMContourInfo& r = records_[static_cast<std::size_t>(i - 1)];
        if (r.Lat == record.Lat && r.Lon == record.Lon) {
            records_.insert(records_.begin() + i, record);
            return i + 1;
        }
    }
    records_.push_back(record);
    return Count();
}

bool ContourGroup::RemoveFromGroup(int index)
{
    if (records_.empty())
        return true;
    // Tested after the empty case, so an empty group answers true for whatever index.
    if (index < 1 || index > Count())
        return false;
    records_.erase(records_.begin() + (index - 1));
    return true;
}

bool ContourGroup::ReplaceInGroup(const FMContourInfo& record, int index)
{
    if (index < 1 || index > Count())
        return false;
    records_[static_cast<std::size_t>(index - 1)] = record;
    return true;
}
