/*
 * Computes the theoretical, standard and augmented fields of an AM tower array at one azimuth and
 * elevation, with the RMS values of the whole pattern. Setters only store a value and mark what it
 * makes stale; the getters do the work, through EnsurePattern for pattern values and EnsureAngle
 * for fields. CalcAll rebuilds the pattern and CalcAng the fields at the current angle. If the
 * pattern cannot be computed it stays stale, the computed getters return 0 and reason_ holds the
 * cause. Reading a value can therefore change the object.
 */
#include "components/am/field/DA.h"

#include "components/am/field/modCalc.h"
#include "components/am/field/modFTheta.h"
#include "components/am/field/modRmss.h"

#include <cmath>

namespace qvxAMField {

// The value is stored even while custom Q is off, but then nothing depends on it and the pattern
// stays valid; switching custom Q on marks the pattern stale.
void DA::Qo(double value)
{
    customQValue_ = value;
    if (customQ_)
        patternStale_ = true;
}

void DA::CustomQ(bool on)
{
    customQ_ = on;
    patternStale_ = true;
}

void DA::PkW(double kW)
{
    pkW_ = kW;
    patternStale_ = true;
}

void DA::Towers(const AmTowerArray& towers)
{
    towers_ = towers;
    patternStale_ = true;
}

void DA::Augs(const AmAugArray& augs)
{
    augs_ = augs;
    patternStale_ = true;
}

// A new angle leaves the pattern valid and costs only a CalcAng at the next field read; setting
// the same angle again costs nothing.
void DA::Azimuth(double deg)
{
    if (deg != azimuth_) {
        azimuth_ = deg;
        azChanged_ = true;
    }
}

void DA::Elevation(double deg)
{
    if (deg != elevation_) {
        elevation_ = deg;
        elChanged_ = true;
    }
}

// After a failure the pattern is still stale, so each later call tries CalcAll again.
bool DA::EnsurePattern()
{
    if (patternStale_)
        CalcAll();
    return !patternStale_;
}

bool DA::EnsureAngle()
{
    if (patternStale_)
        CalcAll();
    if (!patternStale_ && (azChanged_ || elChanged_))
        CalcAng();
    // Fields of a pattern that cannot be computed would be meaningless.
    return !patternStale_ && !azChanged_ && !elChanged_;
}

double DA::Erss() { return EnsurePattern() ? erss_ : 0; }
double DA::Konst() { return EnsurePattern() ? k_ : 0; }
double DA::RMS() { return EnsurePattern() ? rms_ : 0; }
double DA::RMStheo() { return EnsurePattern() ? rmsTheo_ : 0; }
double DA::RMSstd() { return EnsurePattern() ? rmsStd_ : 0; }
double DA::RMSaug() { return EnsurePattern() ? rmsAug_ : 0; }
// A custom Q is returned as it was set, even if the pattern cannot be computed.
double DA::Qo()
{
    if (customQ_)
        return customQValue_;
    return EnsurePattern() ? qo_ : 0;
}
double DA::Etheo() { return EnsureAngle() ? etheo_ : 0; }
double DA::Estd() { return EnsureAngle() ? estd_ : 0; }
double DA::Eaug() { return EnsureAngle() ? eaug_ : 0; }

void DA::CalcAll()
{
    reason_.clear();
    // Cleared first, so that a failure below cannot leave the prepared array or vertical factors
    // of earlier towers in use.
    prepared_ = haveFactors_ = false;
    azChanged_ = elChanged_ = true;
    // Written as a negated comparison so that NaN is refused along with 0 and negative power;
    // isfinite stops infinity.
    if (!(pkW_ > 0) || !std::isfinite(pkW_)) {
        reason_ = "The nominal power is not a positive number.";
        return;
    }
    if (towers_.empty()) {
        reason_ = "The antenna system has no towers.";
        return;
    }
    if (customQ_ && (!std::isfinite(customQValue_) || customQValue_ < 0)) {
        reason_ = "The custom Q is not a number of 0 or more.";
        return;
    }
    try {
        array_ = PrepareArray(towers_);
        prepared_ = true;
    } catch (const std::exception& e) {
        reason_ = e.what();
        return;
    }
    // Results go to locals first, so a failed CalcRMS does not overwrite k_ and rms_. The steps
    // after it build on each other: k_ gives erss_, and erss_ with g_ gives qo_.
    double k = 0, rms = 0;
    if (CalcRMS(k, pkW_, rms, towers_, 10.0, &reason_) != 0)
        return;
    k_ = k;
    rms_ = rms;
    erss_ = CalcErss(k_, towers_);
    g_ = CalcGtheta(towers_);
    if (!(g_ > 0)) {
        reason_ = "The vertical factor of the shortest tower is 0.";
        return;
    }
    qo_ = CalcQo(erss_, pkW_, g_);
    augValues_.clear();
    for (std::size_t i = 0; i < augs_.size(); ++i) {
        if (const QString fault = AmAugmentationFault(augs_[i], static_cast<int>(i + 1)); !fault.isEmpty()) {
            reason_ = fault.toStdString();
            return;
        }
    }
    if (!augs_.empty()) {
        augValues_ = CalcAugA(augs_, towers_, k_, customQ_ ? customQValue_ : qo_, g_);
        // A result of another length is how CalcAugA's failure is recognised here.
        if (augValues_.size() != augs_.size()) {
            reason_ = "An augmentation field is empty or not a number.";
            return;
        }
    }
    // The sweep reads k_, g_, the Q and augValues_, so it comes after all of them. The stale flag
    // is cleared only afterwards, which leaves every early return above marked as failed.
    RecalcRMS();
    patternStale_ = false;
    azChanged_ = elChanged_ = true;
}

// Takes the root mean square of each field over 72 bearings, 0 to 355 in steps of 5 degrees, at
// elevation 0. CalcAng works on the members, so the caller's angle is saved, restored and computed
// once more at the end.
void DA::RecalcRMS()
{
    const double az = azimuth_, el = elevation_;
    elevation_ = 0;
    double sumTheo = 0, sumStd = 0, sumAug = 0;
    for (int i = 0; i < 72; ++i) {
        azimuth_ = 5.0 * i;
        CalcAng();
        sumTheo += etheo_ * etheo_;
        sumStd += estd_ * estd_;
        sumAug += eaug_ * eaug_;
    }
    rmsTheo_ = std::sqrt(sumTheo / 72);
    rmsStd_ = std::sqrt(sumStd / 72);
    rmsAug_ = std::sqrt(sumAug / 72);
    azimuth_ = az;
    elevation_ = el;
    CalcAng();
}

void DA::CalcAng()
{
    double e = 0;
    bool ok = false;
    if (prepared_) {
        // The vertical factors depend on elevation but not on azimuth, so the 72-bearing sweep
        // computes them once.
        if (!haveFactors_ || factorsElevation_ != elevation_) {
            haveFactors_ = GetFth(elevation_ * kDegToRad, array_.referenced, factors_) == 0;
            factorsElevation_ = elevation_;
        }
        if (haveFactors_) {
            e = ArrayField(array_, factors_, azimuth_, elevation_, k_);
            ok = std::isfinite(e);
        }
    } else {
        ok = theoRad(azimuth_, elevation_, k_, towers_, e) == 0;
    }
    if (!ok) {
        etheo_ = estd_ = eaug_ = 0;
    } else {
        etheo_ = e;
        const double q = customQ_ ? customQValue_ : qo_;
        // With etheo_ 100 and q 10 this gives 1.05 x sqrt(10100) = 105.5; in a null, where etheo_
        // is 0, q still leaves 10.5.
        estd_ = 1.05 * std::sqrt(etheo_ * etheo_ + q * q);
        eaug_ = augs_.empty() ? estd_ : CalcAug(estd_, g_, azimuth_, elevation_, augValues_, augs_, k_, q, towers_);
    }
    // Cleared on failure too: the zero fields stand until an angle or the pattern changes.
    azChanged_ = elChanged_ = false;
}

// Returns 0 on success, 1 if the pattern cannot be computed, and otherwise the status from Rmss,
// with the cause in reason_. The report is given only the power and towers, not the augmentations
// or the custom Q.
int DA::MakeRMSStudyReport(const std::string& OutputFileName, double DeltaVert)
{
    if (patternStale_)
        CalcAll();
    if (patternStale_)
        return 1;
    std::string why;
    const int status = Rmss(pkW_, towers_, DeltaVert, OutputFileName, &why);
    if (status != 0)
        reason_ = why;
    return status;
}

} // namespace qvxAMField
