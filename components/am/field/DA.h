// A directional AM antenna system: tower array, optional augmentations,
// nominal power and an optional user-given Q. Answers the multiplying
// constant K, the root-sum-square field, Q, the RMS values and the
// theoretical, standard and augmented fields at one azimuth and elevation
// (47 CFR 73.150). Lazy: setters mark results stale, getters compute.
#pragma once

#include "components/am/field/modCalc.h"
#include "components/am/records/AmRecords.h"

#include <string>
#include <vector>

namespace qvxAMField {

class DA {
public:
    double Erss();
    double Konst();
    double Qo();                 // the custom Q while CustomQ is on
    void Qo(double value);       // stores the custom Q
    bool CustomQ() const { return customQ_; }
    void CustomQ(bool on);
    double RMS();
    // The theoretical pattern's RMS in the horizontal plane, mV/m at 1 km for
    // the nominal power, sampled at the 72 azimuths RMSstd and RMSaug are: the
    // figure 47 CFR 73.150(b)(1) scales the theoretical pattern to, which a
    // directional station's row keeps as rms_theoretical.
    double RMStheo();
    double RMSstd();
    double RMSaug();
    double PkW() const { return pkW_; }
    void PkW(double kW);
    void Towers(const AmTowerArray& towers);
    AmTowerArray Towers() const { return towers_; }
    void Augs(const AmAugArray& augs);
    AmAugArray Augs() const { return augs_; }
    double Azimuth() const { return azimuth_; }
    void Azimuth(double deg);
    double Elevation() const { return elevation_; }
    void Elevation(double deg);
    double Etheo();
    double Estd();
    double Eaug();
    // Writes the RMS study report with the given elevation step; 0 written, 1 not.
    int MakeRMSStudyReport(const std::string& OutputFileName, double DeltaVert);
    // True when the pattern and the fields at the current angle are current.
    bool Valid() const { return !patternStale_ && !azChanged_ && !elChanged_; }
    // Why the last computation gave no pattern (empty when it did), with any
    // message meant for the user ("Towers 2 and 1 are too close together.").
    const std::string& Reason() const { return reason_; }

private:
    void CalcAll();
    void RecalcRMS();
    void CalcAng();
    bool EnsurePattern();
    bool EnsureAngle();

    bool patternStale_ = true;
    bool elChanged_ = true;
    bool azChanged_ = true;
    double erss_ = 0, k_ = 0, rms_ = 0, pkW_ = 0, rmsTheo_ = 0, rmsStd_ = 0, rmsAug_ = 0, g_ = 0;
    AmTowerArray towers_;
    AmAugArray augs_;
    std::vector<double> augValues_;
    double elevation_ = 0, azimuth_ = 0;
    double etheo_ = 0, estd_ = 0, eaug_ = 0, qo_ = 0;
    double customQValue_ = 0;
    bool customQ_ = false;
    std::string reason_;
    // The array read once per pattern, and its vertical factors at the
    // elevation they were computed for.
    bool prepared_ = false;
    PreparedArray array_;
    std::vector<double> factors_;
    double factorsElevation_ = 0;
    bool haveFactors_ = false;
};

} // namespace qvxAMField
