/*
 * Works out the power towards each true azimuth by turning the antenna's own pattern to its
 * rotation.
 */
#include "app/contours/TVContourInfo.h"

int TVPatternIndex(int trueAzimuth, int antRot)
{
    // The remainder keeps the sign of the difference: azimuth 10 with rotation 30 gives -20, and
    // adding 360 makes it index 340.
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
            // Power goes with the square of the field: a relative field of 0.5 at 100 kW gives 25
            // kW.
            erp[static_cast<std::size_t>(a)] = f * f * r.mERP;
        }
    }
    return erp;
}
