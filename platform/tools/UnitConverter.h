#pragma once
// UnitConverter: the conversions of the calculators' "Unit Conversion"
// window. Each quantity has a list of units; a value in one unit is turned
// into every other through the quantity's base unit. Pure arithmetic.
//
//   Distance        base km:   km, statute mile (1.609344 km), nautical mile
//                              (1.852 km), m, ft (0.3048 m)
//   Power           base kW:   kW, W, dBk, dBW
//   Field strength  base dBu:  dBu (dB above 1 uV/m), mV/m, uV/m

#include <QString>
#include <QStringList>

#include <optional>

namespace unitconverter {

QStringList Quantities();
QStringList Units(int quantity);
// value in units[from] as units[to]; nullopt when it has no answer there
// (a power of 0 or less in dB, an index out of range).
std::optional<double> Convert(int quantity, int from, int to, double value);

}  // namespace unitconverter
