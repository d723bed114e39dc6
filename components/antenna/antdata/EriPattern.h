#pragma once
// ERI horizontal pattern files (".fig") and the importer that follows them.
//
// A file holds four heading lines, whatever they say, then one line per
// azimuth 0..359 in order; each value line starts with the relative field as
// a decimal number with a point (blanks before it are skipped, anything after
// it is ignored). Lines end in LF or CR LF; one byte is one character.
//
// A file is read whole or not at all: a value line without a decimal number,
// a field that is not a number or lies outside 0..10, or fewer than 360 value
// lines leave the caller's pattern as it was and name the line at fault
// (1-based, counting the headings).
//
// PatternImporter brings a read pattern to the editor's scale: the pattern is
// divided by its largest field, so that its maximum is 1, and the offset is
// that maximum in dB (20 log10). AdjustERP scales the ERP by 10^(offset/10),
// the square of the same factor, so ERP x field^2 -- the power radiated
// towards every azimuth -- is what the file described.
#include "components/antenna/antdata/PatternText.h"

#include <QByteArray>
#include <QString>

namespace qvxAntData01 {

inline constexpr float kEriFieldCeiling = 10.0f;

struct EriRead {
    bool ok = false;
    int line = 0;      // the line at fault when !ok
    QString reason;    // what is wrong with it
};

// Reads the file's bytes into buffer; on failure buffer is unchanged.
EriRead ReadEriPattern(const QByteArray& bytes, Pattern360& buffer);

class PatternImporter {
public:
    // Kept for the importer's calling order; this importer needs nothing of
    // the program.
    void SetClientApp(const void* app) { (void)app; }
    // Divides the pattern by its largest field and returns that field in dB.
    // Throws std::invalid_argument when no field is above 0 (nothing to
    // normalise to).
    float PatternOffset(Pattern360& buffer) const;
    // The ERP that keeps ERP x field^2 unchanged after PatternOffset.
    double AdjustERP(double offset_dB, double erp_kW) const;
};

// Offsets within this band are rounding, not a change of scale: the ERP is
// left alone.
inline constexpr double kOffsetDeadBand_dB = 0.01;
inline bool OffsetChangesERP(double offset_dB)
{
    return offset_dB < -kOffsetDeadBand_dB || offset_dB > kOffsetDeadBand_dB;
}

}  // namespace qvxAntData01
