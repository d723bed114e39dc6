// Distance to a field-strength contour on 360 radials.
#include "app/core/modErrorTrap.h"

#include "app/core/StoredFlags.h"
#include "app/terrain/modPropagation.h"
#include "components/curves/Model.h"

namespace modPropagation {

// Built on the first call and shared from then on. The model remembers the flag of its last
// computation, so two threads must not use this object at the same time.
qvxFCCCurves02::Model& Curves()
{
    static qvxFCCCurves02::Model model;
    return model;
}

namespace {

bool LimitFreespace()
{
    return storedflags::Read(storedflags::kConLimitFreespace);
}

// With readLimit the limit argument is replaced by the stored setting, read inside the try so that
// a failure is reported like the others. Exceptions end here: distances already written stay, and
// the remaining entries keep the caller's values.
void DistancesWith(qvxFCCCurves02::Model& model, bool limit, std::span<const float> ERP, std::int32_t Curve,
                   double dBu, std::int16_t Chan, float AntAMSL, std::span<const float> RadialHAT,
                   std::span<float> DistToCont, bool readLimit)
{
    int step = 1;
    try {
        if (ERP.size() < 360 || RadialHAT.size() < 360 || DistToCont.size() < 360)
            throw std::out_of_range("Subscript out of range");
        if (readLimit)
            limit = LimitFreespace();
        // One statute mile: the free-space reach kept for very low powers.
        constexpr float kMile_km = 1.609344f;
        step = 2;
        for (std::size_t i = 0; i < 360; ++i) {
            // With AntAMSL 500 and RadialHAT 320 the model is given a height of 180.
            const float haat = AntAMSL - RadialHAT[i];
            if (ERP[i] > 0)
                DistToCont[i] = model.GetDistTOdBu(ERP[i], haat, Chan, dBu, static_cast<qvxFCCCurves02::FCC_Curve>(Curve));
            else
                DistToCont[i] = 0.001f;
            // LastFlag must be read before the next radial is computed. On a radial without power
            // it is left over from an earlier call, but 0.001 is below the cap and stays.
            if (limit && model.LastFlag() == "A1" && DistToCont[i] > kMile_km)
                DistToCont[i] = kMile_km;
        }
    } catch (...) {
        bool show = true;
        modErrorTrap::ErrTrap("modPropagation:CalcDistToContour:" + std::to_string(step), show, std::current_exception());
    }
}

}  // namespace

void CalcDistToContour(std::span<const float> ERP, std::int32_t Curve, double dBu, std::int16_t Chan,
                       float AntAMSL, std::span<const float> RadialHAT, std::span<float> DistToCont)
{
    DistancesWith(Curves(), false, ERP, Curve, dBu, Chan, AntAMSL, RadialHAT, DistToCont, true);
}

DistToContourFn ConcurrentDistToContour()
{
    // The curves object keeps the flag of its last computation: one per thread.
    (void)Curves();   // the shared curve tables are built here, not by the first worker
    // Read once on the calling thread and captured by value: the workers read no settings, and a
    // later change does not reach a function already handed out.
    const bool limit = LimitFreespace();
    return [limit](std::span<const float> ERP, std::int32_t Curve, double dBu, std::int16_t Chan, float AntAMSL,
                   std::span<const float> RadialHAT, std::span<float> DistToCont) {
        // Built on a thread's first call and reused by its later ones.
        thread_local qvxFCCCurves02::Model model;
        DistancesWith(model, limit, ERP, Curve, dBu, Chan, AntAMSL, RadialHAT, DistToCont, false);
    };
}

}  // namespace modPropagation
