/*
 * Supplies the starting value table and picks a measurement's colour from a table handed to it.
 */
#include "components/mapdata/fielddata/ValueKey.h"

namespace fielddata {

ValueKeyType FactoryValueKey()
{
    ValueKeyType k;
    k.Name = QStringLiteral("Default");
    k.Units = QStringLiteral("dB(uV/m)");
    k.GreaterThan = {100, 90, 80, 70, 60, 50, 40};
    k.Color = {0x0000FF00, 0x0000FFFF, 0x00FFFF00, 0x00FF0000, 0x00FF00FF, 0x000000FF, 0x000000FF};
    k.LevelFlag = {1, 1, 1, 1, 1, 1};
    k.BestServerMax = 54;
    k.BestServerColor = 0x00FF0000;
    k.CoChanModerate = -20;
    k.CoChanSevere = -12;
    k.Adj1Moderate = 6;
    k.Adj2Moderate = 9;
    k.Adj3Moderate = 20;
    k.IntColor = {0x0000FF00, 0x0000FFFF, 0x000000FF};
    return k;
}

std::int32_t ColorFor(const ValueKeyType& key, double value)
{
    if (value > key.GreaterThan[0])
        return key.Color[0];
    // Ranges are tried from the top, so a value on a shared bound takes the higher range: with the
    // factory bounds 90 gives Color[1] and 89.5 gives Color[2].
    for (std::size_t r = 1; r <= 5; ++r)
        if (value >= key.GreaterThan[r] && value <= key.GreaterThan[r - 1])
            return key.Color[r];
    return key.Color[6];
}

}  // namespace fielddata
