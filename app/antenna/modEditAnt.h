#pragma once
// The FM antenna pattern editor's pattern model, without widgets: the
// pattern as relative field with 40 undo levels and the same pattern in dB,
// the slider groups, Auto-Smooth, the RMS, and the rate-of-change rule of
// 47 CFR 73.316(b)(2) for directional FM antennas: the relative field may not
// change by more than 2 dB per 10 degrees of azimuth, and the maximum to
// minimum ratio may not exceed 15 dB.
#include "app/core/ValueRange.h"

#include <QString>

#include <array>
#include <cstdint>
#include <optional>
#include <span>

namespace editant {

using Pattern = std::array<float, 360>;

inline constexpr int kUndoLevels = 40;
inline constexpr int kSliders = 18;
// A relative field above 0 (a field of 0 has no level in dB) and no more
// than a pattern record can hold (1.023); in dB the same span, down to the
// model's own floor of -100 dB.
inline constexpr valuerange::Range kRelativeField{0, 1.023, true};
inline constexpr valuerange::Range kRelativeFieldDb{-100, 0.198};
// 47 CFR 73.316(b)(2): 2 dB in any 10 degrees, 15 dB maximum to minimum.
inline constexpr float kFccDbPer10Deg = 2.0f;
inline constexpr float kFccFloorDb = -15.0f;

// 20 log10(field), -999 for a field of 0 or less.
double LOG10dB(double field);
// 20 log10(field) for a whole pattern: -15 dB where the field is 0 or less.
float FieldToDb(float field);
float DbToField(float dB);

// True when no two azimuths 10 degrees apart differ by more than 2.0 dB
// (azimuths 0..9 compared with 350..359). isField: the values are relative
// fields (a field of 0 or less counts as -19980 dB), else dB.
bool PassFCC(std::span<const float> lPat, bool isField);

struct Limits {
    bool ForceFCC = true;
    bool AutoSmooth = true;
    float AntGainDelta = 0.195f;  // dB per degree
    // The least and greatest gain (dB) a degree is held to, least first: a
    // pair whose least lies above its most is no range and is refused where
    // it is made (OrderedGain), so holding a degree to it is always defined.
    valuerange::Range AntGain_dB{-15, 0};
};

// The gain range from a minimum and a maximum as the boxes or the settings
// hold them; nullopt when the minimum lies above the maximum or either is no
// finite number.
std::optional<valuerange::Range> OrderedGain(double minGain, double maxGain);

class PatternModel {
public:
    PatternModel();

    // Level 0 is the current pattern, 1..40 the undo history.
    std::array<Pattern, kUndoLevels + 1> PatternField{};
    Pattern PatternDB{};
    Limits limits;
    int DegStep = 5;       // 1, 5 or 10
    int GroupStart = 0;    // first azimuth of the slider group
    int Antenna_Rotation = 0;

    const Pattern& Field() const { return PatternField[0]; }
    // Replaces the pattern (fields) and its dB form; no undo step.
    void Load(const Pattern& field);
    // Azimuth of slider pair index (0..17) in the current group.
    int AzimuthOf(int index) const;
    // The field or dB value typed into pair index, then the rule, Auto-Smooth
    // and one undo step. A value outside kRelativeField (kRelativeFieldDb) is
    // refused (std::out_of_range, the pattern left as it was).
    void TypeField(int index, double field);
    void TypeDb(int index, double dB);
    // Auto-Smooth: straight lines in relative field between the control
    // azimuths 0, DegStep, 2 DegStep, ...; then the dB table.
    void Smooth();
    float recalcRMS() const;
    // Holds the pattern to the rule after a change at azimuth az0 (which
    // keeps its value, held within the gain limits): walks both ways round
    // the circle, pulling each degree within AntGainDelta of its neighbour,
    // and repeats until no step exceeds the limit. Does nothing without
    // ForceFCC.
    void EnforceFCC(int az0);
    // Raises every dip until neighbouring degrees differ by less than
    // 0.199 dB, floor -15 dB, ceiling 0 dB.
    void MakeEnvelope();
    void ResetAll();
    void StoreUnDo();
    // Back one level; false when there is no earlier state.
    bool UnDo();
    int UndoDepth() const { return undoDepth_; }

    // What the display shows at displayed azimuth d: the field of antenna
    // azimuth (d - rotation) mod 360.
    Pattern Displayed() const;
    // Windows colour words by displayed azimuth: red for the slider group,
    // blue elsewhere.
    std::array<std::uint32_t, 360> GroupColors() const;

private:
    void refreshDb();
    void fieldsFromDb();
    int undoDepth_ = 0;
};

}  // namespace editant
