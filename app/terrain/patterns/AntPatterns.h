#pragma once
// Horizontal antenna patterns (360 relative fields, azimuths 0..359, 1.0 the
// full field) and the files that hold them.
//
// Pattern record, 454 bytes:
//   offset  size  field
//        0     4  pattern number, int32 LE
//        4   450  90 groups of 5 bytes; group g holds azimuths 4g..4g+3,
//                 each field as q = value * 1000 (halves to even) in 10 bits
//                 of the 40-bit little-endian group: azimuth 4g+k in bits
//                 10k..10k+9. So 0.000 to 1.023 can be stored.
// Pattern file: records with no head, in ascending number order.
//
// Description record, 67 bytes:
//   offset  size  field
//        0     4  pattern number, int32 LE
//        4     3  manufacturer code, blank padded
//        7    60  model text, blank padded
// Description file: records with no head, in the order written.
//
// Every writer here replaces the whole file through a temporary file and a
// rename. None of this code shows a window; the routines of modPropagation
// report failures through the error trap, the Pack/Read/Write helpers throw
// (for command-line builders).
#include <QString>

#include <array>
#include <cstdint>
#include <span>
#include <string>
#include <vector>

using AntPattern = std::array<float, 360>;

namespace antpat {
inline constexpr std::size_t kRecordSize = 454;
inline constexpr std::size_t kDescriptSize = 67;
inline constexpr std::int32_t kLocalBase = 2000000000;

// Packs one record; throws std::out_of_range for a value outside 0..1.023.
std::array<std::uint8_t, kRecordSize> PackAntPatRecord(std::int32_t number, std::span<const float> values);
// Unpacks one record's 360 fields (q / 1000) and gives its number.
AntPattern UnpackAntPatRecord(std::span<const std::uint8_t> record, std::int32_t* number = nullptr);
// Writes a whole pattern file of records in the order given (tools).
void WritePatternFile(const QString& path, const std::vector<std::array<std::uint8_t, kRecordSize>>& records);
std::array<std::uint8_t, kDescriptSize> PackAntDescript(std::int32_t number, const std::string& make,
                                                        const std::string& model);
// True when the file name's extension is exactly "apf".
bool IsApfFile(const QString& path);
}  // namespace antpat

namespace modPropagation {
// The program's own pattern database and its description file, "fcc.pat" and
// "fcc.fam" of the resource folder, read where no setting names the user's.
// The program ships none (its station data carries no pattern): absent, each
// reads as a file that holds no record, without a word.
QString ProgramPatternFile();
QString ProgramDescriptionFile();
// The pattern of a number: 1.0 everywhere for number 0 outside an ".apf"
// file; element 0 = -1 (the rest 1.0) when the file lacks the number or
// cannot be read (reported through the error trap).
void GetAntPat(const QString& path, std::int32_t number, std::span<float> values);
// Removes the records of a number (and any numbered 0 or below); the old
// file stays as path + ".bak". Unchanged when nothing is removed.
void DelAntPat(const QString& path, std::int32_t number);
// The description of a number; when missing, number becomes the largest
// number read + 1 and the texts are empty. Numbers of the local store
// ("LocalAntData.fam") below 9,999,999 get 2,000,000,000 added.
void GetAntDescript(const QString& path, std::int32_t& number, std::string& make, std::string& model);
void PutAntDescript(const QString& path, std::int32_t number, const std::string& make, const std::string& model);
// values: indexes -1..359 (361 elements, element 0 of the span is -1). Fills
// missing azimuths (-1 or less) linearly; sets element -1 to -1 when
// azimuth 0 is missing.
void FillInAntPattern(std::span<float> values);
// Asks for an ".apf" file and reads its pattern into values (-1..359);
// value 0 (span element 1) = -1 on cancel.
void LoadapfFile(std::span<float> values);
}  // namespace modPropagation

namespace modFMdb {
// Appends one pattern record (the file is created when missing). A value
// outside 0..1.023 is refused with a message and nothing is written.
void PutAntPat(const QString& path, std::int32_t number, std::span<const float> values);
}  // namespace modFMdb
