/*
 * Computes a single tower's field in two lazy stages. CalcAll derives the field for 1 kW, scales
 * it to the station's power and clears resultsStale_ once its checks have passed; CalcAng then
 * multiplies that RMS by the tower's vertical factor. Etheo runs them in that order because
 * CalcAng reads rms_. A stage that fails leaves its flag set, so the getter answers 0 and the next
 * call tries again.
 */
#include "components/am/field/ND.h"

#include "components/am/field/modErrorTrap.h"
#include "components/am/field/modFTheta.h"
#include "components/am/field/FigureEight.h"

#include <cmath>

namespace qvxAMField {

// 1000 kHz gives about 299.7 m. The test also sends a frequency that is not a number to 0.
double Wavelength(double freq_kHz) { return freq_kHz > 0 ? 299698.095100043 / freq_kHz : 0.0; }

void ND::RadialLenLambda(float wavelengths)
{
    if (wavelengths != radialLenLambda_) {
        radialLenLambda_ = wavelengths;
        resultsStale_ = true;
    }
}

void ND::TowerIndex(std::int16_t index)
{
    if (index != towerIndex_) {
        towerIndex_ = index;
        resultsStale_ = true;
    }
}

void ND::UseFigure8(bool on)
{
    // A changed source of efficiency changes the results.
    if (on != useFigure8_) {
        useFigure8_ = on;
        resultsStale_ = true;
    }
}

void ND::PkW(double kW)
{
    if (kW != pkW_) {
        pkW_ = kW;
        resultsStale_ = true;
    }
}

void ND::Towers(const AmTowerArray& towers)
{
    // The list is not compared with the old one, so any assignment forces a recomputation.
    towers_ = towers;
    resultsStale_ = true;
}

void ND::Elevation(double deg)
{
    if (deg != elevation_) {
        elevation_ = deg;
        // The RMS does not depend on the elevation, so the first stage stays current and just the
        // vertical factor is redone.
        angleStale_ = true;
    }
}

void ND::EtheoH1k(double mVm)
{
    // Supplying a field also selects it as the source. This comes before the comparison so that
    // giving the same value again still turns the curve off.
    UseFigure8(false);
    if (mVm != etheoH1k_) {
        etheoH1k_ = mVm;
        resultsStale_ = true;
    }
}

void ND::NumRadials(std::int16_t count)
{
    if (count != numRadials_) {
        numRadials_ = count;
        resultsStale_ = true;
    }
}

void ND::FreqkHz(double kHz)
{
    // A frequency outside the limits is ignored without a message and the previous one stays in
    // force.
    if (kHz > 500 && kHz < 2000 && kHz != freqkHz_) {
        freqkHz_ = kHz;
        resultsStale_ = true;
    }
}

const AmTower_Type* ND::Tower() const
{
    // The test for less than 1 comes first because a negative index would turn into a huge number
    // in the cast.
    if (towerIndex_ < 1 || static_cast<std::size_t>(towerIndex_) > towers_.size())
        return nullptr;
    return &towers_[static_cast<std::size_t>(towerIndex_) - 1];
}

void ND::CalcAll()
{
    reason_.clear();
    try {
        // Written as a negated comparison so that a power that is not a number is refused too.
        if (!(pkW_ > 0) || !std::isfinite(pkW_)) {
            reason_ = "The power is not a positive number.";
            return;
        }
        const double wavelength = Wavelength(freqkHz_);
        if (!(wavelength > 0))
            return;
        double rms1kW = 0;
        if (useFigure8_) {
            const AmTower_Type* t = Tower();
            if (!t) {
                reason_ = "The tower index lies outside the tower list.";
                return;
            }
            const double code =
                SwitchNumber(t->top_loaded_switch, "top_loaded_switch", static_cast<std::size_t>(towerIndex_));
            double h = 0;
            if (code == 0)
                h = FieldNumber(t->elec_hgt_deg, "elec_hgt_deg");
            else if (code == 1)
                h = ToploadNumber(t->topload_a, "topload_a") + ToploadNumber(t->topload_b, "topload_b");
            else if (code == 2)
                h = ToploadNumber(t->topload_c, "topload_c") + ToploadNumber(t->topload_d, "topload_d");
            else {
                reason_ = "The effective-field curve has no height rule for this tower type.";
                return;
            }
            // Heights are in electrical degrees and the curve takes wavelengths: 90 degrees
            // becomes 0.25.
            const double e = FigureEightField(h / 360.0);
            // The limit catches the curve's -9999 answer; the two correction tables below are
            // checked the same way before anything is summed.
            if (!(e > 200)) {
                reason_ = "The tower height lies outside the effective-field curve.";
                return;
            }
            const float s = ShortRadialCorrection(radialLenLambda_);
            if (!(s > -30)) {
                reason_ = "The radial length lies outside the correction table.";
                return;
            }
            const float n = FewerRadialsCorrection(numRadials_);
            if (!(n > -10)) {
                reason_ = "The number of radials lies outside the correction table.";
                return;
            }
            rms1kW = s + e + n;
        } else {
            if (!(etheoH1k_ > 0) || !std::isfinite(etheoH1k_)) {
                reason_ = "No RMS field for 1 kW is given.";
                return;
            }
            rms1kW = etheoH1k_;
        }
        // The members are written after the last check. A refusal above leaves the old figures in
        // place, but resultsStale_ keeps the getters from returning them.
        wavelength_ = wavelength;
        rms1kW_ = rms1kW;
        // Field grows with the square root of power: 4 kW gives twice the 1 kW field.
        rms_ = std::sqrt(pkW_) * rms1kW_;
        resultsStale_ = false;
        // etheo_ contains rms_ as a factor, so a new RMS makes the field at the angle stale as
        // well.
        angleStale_ = true;
    } catch (const std::exception& e) {
        reason_ = e.what();
        ErrTrap("Class Module; ND: CalcAll Line:0", e);
    }
}

void ND::CalcAng()
{
    try {
        const AmTower_Type* t = Tower();
        if (!t)
            throw ComponentError(9, "Subscript out of range (TowerIndex)");
        std::vector<double> f;
        if (GetFth(elevation_ * kDegToRad, towers_, f) == 0) {
            // The vertical factor can be negative, while the field is reported as a magnitude.
            etheo_ = std::fabs(f[static_cast<std::size_t>(towerIndex_) - 1]) * rms_;
            angleStale_ = false;
        } else {
            etheo_ = 0;
        }
    } catch (const std::exception& e) {
        reason_ = e.what();
        ErrTrap("Class Module; ND: CalcAng Line:0", e);
    }
}

double ND::RMS()
{
    if (resultsStale_)
        CalcAll();
    return resultsStale_ ? 0 : rms_;
}

double ND::RMS1kW()
{
    if (resultsStale_)
        CalcAll();
    return resultsStale_ ? 0 : rms1kW_;
}

double ND::Wavelenmtrs()
{
    if (resultsStale_)
        CalcAll();
    return resultsStale_ ? 0 : wavelength_;
}

double ND::Etheo()
{
    if (resultsStale_)
        CalcAll();
    if (resultsStale_)
        return 0;
    if (angleStale_)
        CalcAng();
    return angleStale_ ? 0 : etheo_;
}

} // namespace qvxAMField
