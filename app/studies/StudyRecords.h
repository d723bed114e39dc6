#pragma once
// The station and study records of the TV channel 6 and FM D/U interference
// studies, their program-wide instances, and the byte form in which the
// analysis files store a station.
//
// Station record on disk (little-endian, no padding; L = length of the call
// sign, one byte per character):
//
//   offset    size  field
//   0         4     application_id   int32
//   4         2     L                int16
//   6         L     fac_callsign
//   6+L       8     lat              double, degrees
//   14+L      8     lon              double, degrees, east positive
//   22+L      4     rcamsl           float, m AMSL
//   26+L      1440  Pattern          360 floats, azimuth 0 first
//   1466+L    4     ant_rotation     float, degrees
//   1470+L    4     antenna_id       int32
//   FM:  1474+L 4 ERP (float, kW), 1478+L 8 reserved, 1486+L 2 station_channel
//   TV:  1474+L 1808 reserved, 3282+L 4 ERP, 3286+L 2 station_channel
//
// An FM station takes 1488 + L bytes, a TV channel 6 station 3288 + L.

#include <QString>

#include <array>
#include <cstdint>
#include <span>
#include <vector>

struct FMStudyStation_Type {
    std::int32_t application_id = 0;   // fm_data key; 0 no station
    QString fac_callsign;
    double lat = 0, lon = 0;           // degrees, east positive
    float rcamsl = 0;                  // m AMSL
    std::array<float, 360> Pattern{};  // relative field, azimuth 0 first
    float ant_rotation = 0;            // degrees
    std::int32_t antenna_id = 0;       // 0 omni
    float ERP = 0;                     // kW
    std::array<std::uint8_t, 8> reserved{};
    std::int16_t station_channel = 0;  // FM channel 200..300

    FMStudyStation_Type() { Pattern.fill(1.0f); }
};

struct TV6Station_Type {
    std::int32_t application_id = 0;   // tv6_data key
    QString fac_callsign;
    double lat = 0, lon = 0;
    float rcamsl = 0;
    std::array<float, 360> Pattern{};
    float ant_rotation = 0;
    std::int32_t antenna_id = 0;
    std::vector<std::uint8_t> reserved = std::vector<std::uint8_t>(1808, 0);
    float ERP = 0;
    std::int16_t station_channel = 6;

    TV6Station_Type() { Pattern.fill(1.0f); }
};

struct TV6Int_Type {
    TV6Station_Type TV;
    FMStudyStation_Type FM;
    std::int16_t TRes = 3;             // terrain source code
    float ProtdBu = 47.0f;             // dBu, shown only
};

struct FMDUStudy_Type {
    FMStudyStation_Type Protected, Interfering;
    std::int16_t TRes = 3;
    float ProtdBu = 60.0f;             // protected limit P, dBu
};

// The studies of the two windows and their editing copies.
TV6Int_Type& TV6Data();
TV6Int_Type& TV6DataEdit();
FMDUStudy_Type& gFMDUStudy();
FMDUStudy_Type& gFMDUStudyEdit();
void ResetStudyRecords();

// ---- byte form ----
// Appends the station's bytes.
void PutStation(std::vector<std::uint8_t>& out, const FMStudyStation_Type& st);
void PutStation(std::vector<std::uint8_t>& out, const TV6Station_Type& st);

// Reads a station at `pos`, advancing it. Throws std::runtime_error when the
// bytes end early or a value is not a finite number where one is needed.
FMStudyStation_Type TakeFMStation(std::span<const std::uint8_t> bytes, std::size_t& pos);
TV6Station_Type TakeTV6Station(std::span<const std::uint8_t> bytes, std::size_t& pos);

// ---- little-endian helpers shared by the study files ----
namespace studybytes {
void PutI16(std::vector<std::uint8_t>& out, std::int16_t v);
void PutI32(std::vector<std::uint8_t>& out, std::int32_t v);
void PutF32(std::vector<std::uint8_t>& out, float v);
void PutF64(std::vector<std::uint8_t>& out, double v);
void PutText(std::vector<std::uint8_t>& out, const QString& text);          // 2-byte length + bytes
void PutFixed(std::vector<std::uint8_t>& out, const QString& text, int n);  // blank padded, cut
void PutZeros(std::vector<std::uint8_t>& out, std::size_t n);

// Each throws std::runtime_error("file ends early") past the end.
void Need(std::span<const std::uint8_t> bytes, std::size_t pos, std::size_t n);
std::int16_t TakeI16(std::span<const std::uint8_t> bytes, std::size_t& pos);
std::int32_t TakeI32(std::span<const std::uint8_t> bytes, std::size_t& pos);
float TakeF32(std::span<const std::uint8_t> bytes, std::size_t& pos);
double TakeF64(std::span<const std::uint8_t> bytes, std::size_t& pos);
QString TakeText(std::span<const std::uint8_t> bytes, std::size_t& pos);     // negative length refused
QString TakeFixed(std::span<const std::uint8_t> bytes, std::size_t& pos, int n);  // trailing blanks cut
}  // namespace studybytes
