// A non-directional AM station: one tower of a tower list over its ground
// system. Gives the RMS field for 1 kW (from a supplied value, or from the
// effective-field curve of 47 CFR 73.190 Figure 8 with the corrections for
// short and fewer radials), the RMS for the station's power and the field at
// an elevation angle (the tower's vertical factor times the RMS). Lazy:
// setters mark results stale, getters compute.
#pragma once

#include "components/am/records/AmRecords.h"

#include <cstdint>
#include <string>

namespace qvxAMField {

// Wavelength in metres of a frequency in kHz; 0 for a frequency not above 0.
double Wavelength(double freq_kHz);

class ND {
public:
    float RadialLenLambda() const { return radialLenLambda_; }
    void RadialLenLambda(float wavelengths);
    bool Valid() const { return !resultsStale_ && !angleStale_; }
    std::int16_t TowerIndex() const { return towerIndex_; }
    void TowerIndex(std::int16_t index);  // 1 = the first tower
    bool UseFigure8() const { return useFigure8_; }
    void UseFigure8(bool on);
    void CalcAng();
    double RMS();
    double RMS1kW();
    double PkW() const { return pkW_; }
    void PkW(double kW);
    void Towers(const AmTowerArray& towers);
    double Elevation() const { return elevation_; }
    void Elevation(double deg);
    double Etheo();
    void EtheoH1k(double mVm);
    std::int16_t NumRadials() const { return numRadials_; }
    void NumRadials(std::int16_t count);
    double FreqkHz() const { return freqkHz_; }
    void FreqkHz(double kHz);  // accepted only above 500 and below 2000
    double Wavelenmtrs();
    // Why the results could not be computed (empty when they were).
    const std::string& Reason() const { return reason_; }

private:
    void CalcAll();
    const AmTower_Type* Tower() const;

    bool resultsStale_ = true;
    bool angleStale_ = true;
    double rms_ = 0, rms1kW_ = 0, pkW_ = 0;
    AmTowerArray towers_;
    double elevation_ = 0, etheo_ = 0, etheoH1k_ = 0;
    std::int16_t numRadials_ = 120;
    double freqkHz_ = 1000, wavelength_ = 0;
    bool useFigure8_ = false;
    std::int16_t towerIndex_ = 1;
    float radialLenLambda_ = 0;
    std::string reason_;
};

} // namespace qvxAMField
