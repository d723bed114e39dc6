#pragma once
// Writing the pattern under edit: the editor's Save into the user's local
// pattern database and its Export to an ".apf" or ".csv" file. No widgets.
//
// A pattern record keeps each field times 1000 in 10 bits, so only 0.000 to
// 1.023 can be stored, while the editor accepts fields up to 10. A pattern
// with a field outside what a record holds is refused before anything is
// written, rather than stored clipped or wrapped.
//
// Every file is written under a temporary name and renamed into place, so a
// failure leaves the old file whole.
#include "components/antenna/antdata/PatternText.h"

#include <QString>

#include <cstdint>
#include <stdexcept>

namespace editant {

using Pattern360 = qvxAntData01::Pattern360;

// The largest field a pattern record holds.
inline constexpr float kRecordCeiling = 1.023f;

class PatternNotStorable : public std::runtime_error {
public:
    PatternNotStorable(int azimuth, float value);
    int azimuth;
    float value;
};

// The first azimuth whose field a pattern record cannot hold (below 0, above
// 1.023 once rounded to thousandths, not a number); -1 when all fit.
int FirstUnstorable(const Pattern360& field);

// The number the next pattern of the local description file gets: one more
// than the largest number in it, raised by 2,000,000,000 while it is not
// above 9,999,998 (so the first is 2,000,000,001). Never at or below a number
// already there, so the pattern file stays in ascending order.
std::int32_t NextLocalNumber(const QString& famPath);

// Appends the pattern as number to the pattern file and its description to
// the description file, the pattern first, so that no description is left
// without its pattern. Throws PatternNotStorable before writing anything, and
// std::runtime_error when a file cannot be read or written.
void SaveLocalPattern(const QString& lpfPath, const QString& famPath, std::int32_t number, const QString& make,
                      const QString& model, const Pattern360& field);

enum class ExportKind { Apf, Csv, None };
// By the file's extension in any letter case; None without one.
ExportKind ExportKindOf(const QString& path);

// A new ".apf" file holding the one record numbered 0 (an old file of that
// name is replaced). Throws PatternNotStorable or std::runtime_error.
void ExportApf(const QString& path, const Pattern360& field);
// The comma-separated table; a path of fewer than 5 characters writes
// nothing. Throws std::runtime_error when the file cannot be written.
void ExportCsv(const QString& path, const Pattern360& field, const Pattern360& dB);

}  // namespace editant
