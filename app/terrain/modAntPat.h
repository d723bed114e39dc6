#pragma once
// The program's current antenna pattern: one store shared by the pattern
// picker, the pattern editor, the contour manager and the contour engines.
//
// gAntPat is addressed by azimuth the way its readers think of it: index -1
// holds the pattern number (0 omni), 0..359 the relative field at each whole
// degree. Storage element k is index k - 1.
#include <QString>

#include <array>
#include <cstdint>

namespace antpat {

struct AntPatArray {
    std::array<float, 361> v{};
    float& operator()(int azimuth) { return v.at(static_cast<std::size_t>(azimuth + 1)); }
    float operator()(int azimuth) const { return v.at(static_cast<std::size_t>(azimuth + 1)); }
};

struct CurrentAntenna {
    AntPatArray gAntPat;         // -1: number, 0..359: fields
    std::int32_t gAntPatNum = 0; // 0 or less: omni
    QString gAntPatName;
    QString gAntMake;
    QString gAntModel;
    QString gAntDescFile;
};

// The one store.
CurrentAntenna& CurrentPattern();
// An omnidirectional pattern: number 0, every field 1.
AntPatArray OmniAntPat();
// Back to a fresh start (omni, no names); for tests.
void ResetCurrentPatternForTests();

}  // namespace antpat
