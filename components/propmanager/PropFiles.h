// The files of a propagation job and the reader every coverage study uses.
//
// A propagation job is made from one path-loss grid (".pathloss", written by the path-loss
// server) and is shipped as one ".qvprop" file: a zip archive (platform Archiver) holding, in
// this order, B.index, B.key, B.bmp and B.pop, where B is the base name of the grid.
//
// Every one of those files except the picture begins with the grid's header, PathLossHead_Type.
// Stored layout (little-endian, no gaps; n and m the lengths of the two variable texts, always
// 0 in files this program writes):
//
//   offset   size   field
//   -------  -----  ---------------------------------------------------------------------
//        0    466   BinHead_Type (app/core/BinHead.h); block byte 2 (offset 76) model code,
//                   block byte 3 (offset 77) 3 in key files, block bytes 20/21 (offsets 94/95)
//                   census year and resolution in population files
//      466      2   int16  polarisation (0 horizontal)
//      468      2   int16  radio climate
//      470      8   double dielectric constant
//      478      8   double conductivity, S/m
//      486      8   double surface refractivity, N-units
//      494      8   double confidence, percent
//      502      8   double reliability, percent
//      510     26   text   station identifier
//      536      8   double site latitude, degrees north
//      544      8   double site longitude, degrees east (west negative)
//      552      4   float  receiver height above ground, m
//      556      4   float  transmitter height above sea level, m
//      560      4   float  frequency, MHz
//      564      4   int32  status, -1 = header not usable
//      568      2   int16  terrain resolution code
//      570      2   int16  radius, km
//      572      8   double bin size, degrees
//      580    256   text   path of the job file; its base name is the base name of every job file
//      836  2 + n   int16 length + text (empty)
//  838 + n  2 + m   int16 length + text (empty)
//  840+n+m      8   double row latitude of the first stored row
//  848+n+m     32   double North, South, East, West bounds
//  880+n+m      2   int16  last column index L
//  882+n+m          rows of L + 1 int16 cells, north row first, west cell first
//
// ".pathloss" cells: loss in hundredths of a dB, 32767 = no value.
// ".index" cells: received level in hundredths of a dB(mW), 32767 above 327.67, -32766 below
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
struct PathLossITM_Type {
    std::int16_t Polarization = 0;
    std::int16_t RadioClimate = 0;
    double Dielectric = 0.0;
    double Conductivity = 0.0;
    double SurfRef = 0.0;
    double Confidence = 0.0;
    double Reliability = 0.0;
    bool operator==(const PathLossITM_Type&) const = default;
};

struct PathLossSite_Type {
    FixedText<26> ID;
    double Lat = 0.0;
    double Lon = 0.0;
    float RxHeightAGL = 0.0f;
    float TxHeightAMSL = 0.0f;
    float Frequency = 0.0f;
    std::int32_t Status = 0;
    std::int16_t TerrainCode = 0;
    std::int16_t Radius = 0;
    double BinSize = 0.0;
    FixedText<256> FilePath;
    bool operator==(const PathLossSite_Type&) const = default;
};

struct PathLossHead_Type {
    static constexpr std::size_t kFixedSize = 882;

    BinHead_Type Head;
    PathLossITM_Type ITM;
    PathLossSite_Type Site;
    std::string Text1;
    std::string Text2;
    double RowLat = 0.0;
    double North = 0.0, South = 0.0, East = 0.0, West = 0.0;
    std::int16_t LastColumn = 0;

    std::uint8_t ModelCode() const { return Head.Block[2]; }
    std::size_t Size() const { return kFixedSize + Text1.size() + Text2.size(); }
    bool operator==(const PathLossHead_Type&) const = default;
};

std::vector<std::uint8_t> WritePathLossHead(const PathLossHead_Type& h);
// The header at the start of the bytes; nullopt when they are too short for it.
std::optional<PathLossHead_Type> ReadPathLossHead(std::span<const std::uint8_t> bytes);
// The header of a file; nullopt when the file is missing or too short.
std::optional<PathLossHead_Type> ReadPathLossHeadFile(const QString& path);
// Base name as job files compare it: last component (either separator) up to its last dot.
std::string JobBaseName(const std::string& path);
// "Longley-Rice", "FCC Curves", "Okamura-Hata", "Cost-231", "Generic", else "Unknown".
QString ModelName(int code);

// ---------------------------------------------------------------------------------------------
// Level conversions. f is held to 20..20000 MHz; the constant is 75.1 dB at every frequency.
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
