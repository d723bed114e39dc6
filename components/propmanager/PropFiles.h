// The files of a propagation job and the reader every coverage study uses.
//
// A propagation job is made from one path-loss grid (".pathloss", written by the path-loss
// server) and is shipped as one ".qvprop" file: a zip archive (platform Archiver) holding, in
// this order, B.index, B.key, B.bmp and B.pop, where B is the base name of the grid.
//
// Every one of those files except the picture begins with the grid's header, PathLossHead_Type
// (app/core/PathLossHead.h, the server's layout): block byte 2 (offset 76) model code, block
// byte 3 (offset 77) 3 in key files, block bytes 20/21 (offsets 94/95) census year and
// resolution in population files; the two variable texts are empty in files this program
// writes. Rows of L + 1 int16 cells follow it, north row first, west cell first.
//
// ".pathloss" cells: loss in hundredths of a dB, 32767 = no value.
// ".index" cells: received level in hundredths of a dB(mW), 32767 = no value (and above 327.67), -32766 below
//   -327.66; the file holds e + 2 rows, e = round(|North - South| / bin).
// ".key": the header (Key1 "Copyright 2011.", block byte 3 = 3, block bytes 10..19 = 0) and one
//   CoverageKey_Type (138 bytes). Headers without those marks carry the older 98-byte record.
// ".pop": the header (block byte 20: 1 = 2010 census; 21: 1 = census blocks) and eight
//   PopRange_Type records of 12 bytes (int32 people, double lower bound in dB(mW)).
// ".bmp": a bottom-up 24-bit Windows bitmap whose first stored row is the northernmost.
//
// Readers never trust a file: a short, foreign or renamed file is refused with a PropFileError
// naming it (or, for PathLoss::Init, a false result), and nothing is changed.
#pragma once

#include "app/core/BinHead.h"
#include "app/core/PathLossHead.h"

#include <QString>

#include <array>
#include <cstdint>
#include <optional>
#include <span>
#include <stdexcept>
#include <string>
#include <vector>

namespace propmgr {

// A refused or unreadable propagation file; what() names the file.
class PropFileError : public std::runtime_error {
public:
    using std::runtime_error::runtime_error;
};

// ---------------------------------------------------------------------------------------------
// Header of every grid-derived file.
// The header is the server's, one layout for both programs.
using pathloss::PathLossHead_Type;
using pathloss::PathLossITM_Type;
using pathloss::PathLossSite_Type;
using pathloss::JobBaseName;

inline std::vector<std::uint8_t> WritePathLossHead(const PathLossHead_Type& h) { return pathloss::WriteHeader(h); }
// The header at the start of the bytes; nullopt when they are too short for it.
inline std::optional<PathLossHead_Type> ReadPathLossHead(std::span<const std::uint8_t> bytes)
{
    return pathloss::ReadHeader(bytes);
}
// The header of a file; nullopt when the file is missing or too short.
inline std::optional<PathLossHead_Type> ReadPathLossHeadFile(const QString& path)
{
    return pathloss::ReadHeaderFile(path.toStdString());
}
// "Longley-Rice", "FCC Curves", "Okamura-Hata", "Cost-231", "Generic", else "Unknown".
QString ModelName(int code);

// ---------------------------------------------------------------------------------------------
// Level conversions; the constant is 75.1 dB at every frequency. f is a frequency the
// Longley-Rice model takes (itm::kFrequency_MHz); another throws std::out_of_range naming it.
double LOG10(double x);  // -999 for x <= 0
double dBmW_to_dBuV(double level_dbmw, double f_mhz);
double dBuV_to_dBmW(double level_dbuv, double f_mhz);

// ---------------------------------------------------------------------------------------------
// PathLoss: one ".pathloss" or ".index" grid held in memory and read point by point.
class PathLoss {
public:
    // Opens a grid. False (and an empty object) for a missing file, a stored job path of
    // another base name, a status of -1, or a file shorter than its header says.
    bool Init(const QString& propFile);
    QString GetFileName() const { return fileName_; }
    // Snaps the point to the grid and looks up its cell.
    void SetPoint(double lat_deg, double lon_deg);
    // The current cell / 100; 327.67 outside the grid or for a cell of 32767.
    float GetLoss() const { return loss_; }
    void GetDistance(float& km, float& degrees) const;
    void GetCenterLatLon(double& lat, double& lon) const { lat = centerLat_; lon = centerLon_; }
    void GetCurrentLatLon(double& lat, double& lon) const { lat = curLat_; lon = curLon_; }
    void GetBorders(double& north, double& south, double& east, double& west) const;
    double GetBinDegrees() const { return bin_; }
    double GetRadius() const { return radius_; }
    QString GetModel() const { return model_; }
    bool Valid() const { return valid_; }
    const PathLossHead_Type& Header() const { return head_; }
    // Cell of (column, row) or 32767 outside what was read.
    std::int16_t Cell(int column, int row) const;
    int Columns() const { return columns_; }
    int Rows() const { return rows_; }

private:
    void Clear();
    PathLossHead_Type head_;
    double bin_ = 0.0;
    double curLat_ = 0.0, curLon_ = 0.0, centerLat_ = 0.0, centerLon_ = 0.0;
    double distance_ = 0.0, azimuth_ = 0.0;
    std::vector<std::int16_t> cells_;  // row-major, columns_ per row
    int columns_ = 0, rows_ = 0;
    double radius_ = 0.0;
    float loss_ = 0.0f;
    double north_ = 0.0, south_ = 0.0, east_ = 0.0, west_ = 0.0;
    bool valid_ = false;
    QString fileName_;
    QString model_;
};

// ---------------------------------------------------------------------------------------------
// Coverage key. Colours: red in the low byte, then green, then blue.
struct CoverageKey_Type {
    static constexpr std::size_t kSize = 138;
    static constexpr std::size_t kSizeV1 = 98;

    std::int16_t Units = 0;  // 0 dB(uV/m), 1 dB(mW)
    std::array<float, 7> Level{};
    std::array<std::int32_t, 7> LevelColor{};
    std::array<std::int16_t, 7> LevelDisabled{};  // index 1..6 stored; 0 unused
    float BstSvrMax = 0.0f;
    std::int32_t BstSvrColor = 0;
    std::array<float, 4> IntModerate{};
    std::array<float, 4> IntSevere{};
    std::int32_t IntNoneColor = 0;
    std::int32_t IntModerateColor = 0;
    std::int32_t IntSevereColor = 0;
    std::array<float, 4> Freq{};
    bool operator==(const CoverageKey_Type&) const = default;
};

std::array<std::uint8_t, CoverageKey_Type::kSize> WriteCoverageKey(const CoverageKey_Type& k);
CoverageKey_Type ReadCoverageKey(std::span<const std::uint8_t, CoverageKey_Type::kSize> b);
CoverageKey_Type ReadCoverageKeyV1(std::span<const std::uint8_t, CoverageKey_Type::kSizeV1> b);

// "Copyright 2011." and "Copyright 2006.", the marks of the current key record.
extern const char* const kYearMark2011;
extern const char* const kYearMark2006;
extern const char* const kYearMark2004;

struct CoverageKeyFile {
    PathLossHead_Type head;
    CoverageKey_Type key;
    bool current = true;  // false: read from the older 98-byte record
};
// Throws PropFileError for a missing or short file.
CoverageKeyFile ReadCoverageKeyFile(const QString& path);
// Header with the key marks set, then the record; written whole under a temporary name.
void WriteCoverageKeyFile(const QString& path, PathLossHead_Type head, const CoverageKey_Type& key);

// ---------------------------------------------------------------------------------------------
// Population per signal range.
struct PopRange_Type {
    std::int32_t Population = 0;
    double Threshold = 0.0;  // lower bound of the range, dB(mW)
    bool operator==(const PopRange_Type&) const = default;
};
using PopRanges = std::array<PopRange_Type, 8>;

struct PopFile {
    PathLossHead_Type head;
    bool census2010 = false;  // block byte 20
    bool censusBlocks = false;  // block byte 21
    PopRanges ranges{};
};
// Throws PropFileError for a missing or short file.
PopFile ReadPopFile(const QString& path);
void WritePopFile(const QString& path, PathLossHead_Type head, bool census2010, bool censusBlocks,
                  const PopRanges& ranges);

// ---------------------------------------------------------------------------------------------
// Propagation set file (".bin"): the window's coverage settings for reuse. A 466-byte head
// (Memo "Zorvane Propagation Set File", block byte 20 census 2010, 21 census blocks, bytes
// 22..63 filler) and one CoverageKey_Type; the older 98-byte record after a 2004 year mark.
extern const char* const kPropSetTitle;
struct PropSetFile {
    CoverageKey_Type key;
    bool current = true;
    bool census2010 = false;
    bool censusBlocks = false;
};
// Throws PropFileError for a missing, short or foreign file.
PropSetFile ReadPropSetFile(const QString& path);
// Written whole (604 bytes) under a temporary name.
void WritePropSetFile(const QString& path, const PropSetFile& set);

// The filler of unused head bytes: one generator for the whole component, seeded once from the
// clock; tests seed it to get the same bytes again.
std::uint8_t NextFillerByte();
void SeedFiller(std::uint32_t seed);

// ---------------------------------------------------------------------------------------------
// The ".qvprop" archive.
struct PropFileMembers {
    QString index, key, bmp, pop;  // full paths after unpacking
};
// Packs the four files (index, key, picture, population) into the archive, written whole.
// Throws PropFileError when a member is missing.
void PackPropFile(const QString& qvpropPath, const PropFileMembers& members);
// Unpacks into the folder (created when missing). Throws PropFileError when the archive is
// unusable or lacks an ".index" or ".key" member; nothing is left in the folder then.
PropFileMembers UnpackPropFile(const QString& qvpropPath, const QString& folder);

}  // namespace propmgr
