// The value ranges and colours of field measurements: seven lower bounds,
// highest first, and a colour per range (0x00BBGGRR; -1 switches a range off).
#pragma once

#include <QString>

#include <array>
#include <cstdint>

namespace fielddata {

struct ValueKeyType {
    QString Name;
    QString Units;
    std::array<std::int16_t, 7> GreaterThan{};  // non-increasing
    std::array<std::int32_t, 7> Color{};
    std::array<std::int16_t, 6> LevelFlag{};
    std::int16_t BestServerMax = 0;
    std::int32_t BestServerColor = 0;
    std::int16_t CoChanModerate = 0, CoChanSevere = 0;
    std::int16_t Adj1Moderate = 0, Adj2Moderate = 0, Adj3Moderate = 0;
    std::array<std::int32_t, 3> IntColor{};
};

// The table the program starts with when no key file can be read: 100, 90,
// ... 40 dB(uV/m), green, yellow, cyan, blue, magenta, red, red.
ValueKeyType FactoryValueKey();

// The colour of a measured value: above the first bound the first colour;
// between two bounds (both included) the lower range's colour; below the
// sixth bound the last colour. The seventh bound only labels the legend.
std::int32_t ColorFor(const ValueKeyType& key, double value);

}  // namespace fielddata
