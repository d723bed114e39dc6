// The transmitting antenna of a propagation job: horizontal patterns read from user pattern
// files (".apf"), their rotation, and the ERP / EIRP pair of the power boxes.
#pragma once

#include <QString>

#include <array>
#include <optional>

namespace propmgr {

using Pattern = std::array<double, 360>;  // relative field by whole degree of azimuth

// Pattern file record, 454 bytes, records one after another from the start of the file:
//   offset  size  field
//        0     4  int32 pattern number
//        4   450  90 groups of 5 bytes; group g holds azimuths 4g..4g+3 as four 10-bit values
//                 (bits 10k..10k+9 of the group read as a 40-bit little-endian number), each
//                 the relative field times 1000 (0 to 1.023)
// The pattern with that number; nullopt when the file is missing or holds no such record.
std::optional<Pattern> GetAntPat(const QString& path, std::int32_t id);
// Decodes the 450 bytes of one record's groups.
Pattern DecodePatternGroups(const unsigned char* groups450);

// Shown at azimuth a: loaded at (a - rotation + 360) mod 360; every value raised to at least
// 0.001, as the plot and the build expect.
Pattern RotatePattern(const Pattern& loaded, int rotation_deg);
// The rotation box: whole degrees 0..359 from the text; nullopt when it is not one number
// (BoxNumber) or lies outside -359..359.
std::optional<int> RotationFromText(const QString& text);

// EIRP = ERP x 1.64 (a half-wave dipole's gain over an isotropic radiator), and back.
double ErpToEirp(double erp_kw);
double EirpToErp(double eirp_kw);
// "0.0###": one to four decimals (1.64, 0.6098, 0.0).
QString PowerText(double kw);

}  // namespace propmgr
