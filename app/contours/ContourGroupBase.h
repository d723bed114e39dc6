// What every service's contour group is, whatever its record type: a named,
// ordered list (one tab of a contour manager, one contour file of the job)
// owning copies of its records. Records of one site (the same place) stand
// together, in the order they arrived. Indices are 1-based.
#pragma once

#include <QString>

#include <algorithm>
#include <vector>

template <class Record>
class ContourGroupBase {
public:
    // The most records a group holds: the 16-bit count of its file.
    static constexpr int kMaxCount = 32767;

    QString Name;   // a group without a name takes no record

    int Count() const { return static_cast<int>(records_.size()); }
    const std::vector<Record>& Records() const { return records_; }
    // A copy of every record in order (empty when the group is).
    void GetGroup(std::vector<Record>& out) const { out = records_; }

    // Stores a copy right after the last record of the same site, or at the
    // end; the index where it now stands, 0 when nothing was stored (no name,
    // or the group is full). Callers learn of every insertion, same site or not.
    int PutInGroup(const Record& record)
    {
        bool besideSite = false;
        return Store(record, besideSite);
    }
    // Removes the record at the index: true when the group changed (the last
    // record included) or was already empty, false for an index outside 1..Count.
    bool RemoveFromGroup(int index)
    {
        if (records_.empty())
            return true;
        if (index < 1 || index > Count())
            return false;
        records_.erase(records_.begin() + (index - 1));
        return true;
    }
    // Overwrites the record at the index; false with nothing changed outside 1..Count.
    bool ReplaceInGroup(const Record& record, int index)
    {
        if (index < 1 || index > Count())
            return false;
        records_[static_cast<std::size_t>(index - 1)] = record;
        return true;
    }

protected:
    // PutInGroup's work; `besideSite` tells whether the record joined others of its site.
    int Store(const Record& record, bool& besideSite)
    {
        besideSite = false;
        if (Name.isEmpty() || Count() >= kMaxCount)
            return 0;
        for (int i = Count(); i >= 1; --i) {
            const Record& r = records_[static_cast<std::size_t>(i - 1)];
            if (SameSite(r, record)) {
                records_.insert(records_.begin() + i, record);
                besideSite = true;
                return i + 1;
            }
        }
        records_.push_back(record);
        return Count();
    }

private:
    static bool SameSite(const Record& a, const Record& b) { return a.Site == b.Site; }

    std::vector<Record> records_;
};

// Rows hi down to lo of `rows` (clipped to 1..its size), each handed with
// its row number to `act` (the service's rule: rewrite it, move it to
// "Deleted", drop it), which answers whether the group changed. Going from
// the last row keeps the lower rows' numbers while rows are taken out.
// True when anything changed.
template <class Record, class Act>
bool ForRowsDown(const std::vector<Record>& rows, int lo, int hi, Act act)
{
    bool changed = false;
    for (int i = std::min(hi, static_cast<int>(rows.size())); i >= std::max(lo, 1); --i)
        changed = act(rows[static_cast<std::size_t>(i - 1)], i) || changed;
    return changed;
}

// Copies of rows lo..hi of `rows` (clipped to 1..its size; none when lo > hi).
template <class Record>
std::vector<Record> CopiesOfRows(const std::vector<Record>& rows, int lo, int hi)
{
    lo = std::max(lo, 1);
    hi = std::min(hi, static_cast<int>(rows.size()));
    return lo > hi ? std::vector<Record>{} : std::vector<Record>(rows.begin() + (lo - 1), rows.begin() + hi);
}
