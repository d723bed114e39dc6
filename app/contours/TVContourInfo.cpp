#include "app/contours/TVContourInfo.h"

int TVPatternIndex(int trueAzimuth, int antRot)
{
    const int i = (trueAzimuth - antRot) % 360;
    return i < 0 ? i + 360 : i;
}

std::array<float, 360> TVAzimuthErp(const TVContourInfo& r)
{
    std::array<float, 360> erp{};
    const bool omni = r.ant.compare(QLatin1String("Omni"), Qt::CaseInsensitive) == 0;
    for (int a = 0; a < 360; ++a) {
        if (omni) {
            erp[static_cast<std::size_t>(a)] = r.mERP;
        } else {
            const float f = r.APat[static_cast<std::size_t>(TVPatternIndex(a, r.ant_rot))];
            erp[static_cast<std::size_t>(a)] = f * f * r.mERP;
        }
    }
    return erp;
}

int TVContourGroup::PutInGroup(const TVContourInfo& record)
{
    if (Name.isEmpty() || Count() >= kMaxCount)
        return 0;
    for (int i = Count(); i >= 1; --i) {
        const TVContourInfo& r = records_[static_cast<std::size_t>(i - 1)];
        if (r.Lat == record.Lat && r.Lon == record.Lon) {
            records_.insert(records_.begin() + i, record);
            return i + 1;
        }
    }
    records_.push_back(record);
    return Count();
}

bool TVContourGroup::RemoveFromGroup(int index)
{
    if (records_.empty())
        return true;
    if (index < 1 || index > Count())
        return false;
    records_.erase(records_.begin() + (index - 1));
    return true;
}

bool TVContourGroup::ReplaceInGroup(const TVContourInfo& record, int index)
{
    if (index < 1 || index > Count())
        return false;
    records_[static_cast<std::size_t>(index - 1)] = record;
    return true;
}
