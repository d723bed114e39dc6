// The header of every path-loss file (the server's queued, unqueued, template, working, paused
// and pathloss files, and the propagation manager's index, key and pop files that copy it) and
// the base name of a job's files. One layout, read and written here for both programs.
//
// On-disk layout (little-endian, no gaps; n and m the lengths of the two paths):
//
//   offset    size   field
//   -------   -----  -----------------------------------------------------------------
//        0     466   BinHead_Type; Block byte 0 (offset 74) run byte, 1 (75) boundary flag,
//                    2 (76) model code; Memo "Zorvane Propagation Queue File"
//      466       2   int16  polarization (0 horizontal, 1 vertical)
//      468       2   int16  radio climate 1..7
//      470       8   double dielectric constant
//      478       8   double conductivity, S/m
//      486       8   double surface refractivity, N-units
//      494       8   double confidence, percent
//      502       8   double reliability, percent
//      510      26   text   job ID
//      536       8   double site latitude (north positive)
//      544       8   double site longitude (east positive)
//      552       4   float  receiver height above ground, m
//      556       4   float  transmitter height above sea level, m
//      560       4   float  frequency, MHz
//      564       4   int32  error flag (0 written; -1 in a refused header)
//      568       2   int16  terrain resolution code
//      570       2   int16  radius, km
//      572       8   double bin size, degrees
//      580     256   text   file path of the job file as first written
//      836   2 + n   int16 count + text: queue file path (empty in queue files)
//  838 + n   2 + m   int16 count + text: output base path (empty in queue files)
//  840+n+m       8   double row latitude of the next row
//  848+n+m      32   double North, South, East, West bounds
//  880+n+m       2   int16  last column index
//  882+n+m           end; rows of (last column index + 1) int16 cells follow in working and
//                    pathloss files
#pragma once

#include "app/core/BinHead.h"

#include <cstdint>
#include <filesystem>
#include <optional>
#include <span>
#include <string>
#include <vector>

namespace pathloss {

struct PathLossITM_Type {
    std::int16_t Polarization = 0;
    std::int16_t RadioClimate = 5;
    double Dielectric = 15.0;
    double Conductivity = 0.005;
    double SurfRef = 301.0;
    double Confidence = 50.0;   // percent
    double Reliability = 50.0;  // percent
    bool operator==(const PathLossITM_Type&) const = default;
};

struct PathLossSite_Type {
    FixedText<26> ID;
    double Lat = 0.0;
    double Lon = 0.0;
    float RxHeightAGL = 0.0f;
    float TxHeightAMSL = 0.0f;
    float Frequency = 0.0f;
    std::int32_t ErrorFlag = 0;
    std::int16_t TerrainCode = 0;
    std::int16_t Radius = 0;
    double BinSize = 0.0;  // degrees
    FixedText<256> FilePath;
    bool operator==(const PathLossSite_Type&) const = default;
};

struct PathLossHead_Type {
    static constexpr std::size_t kFixedSize = 882;

    BinHead_Type Head;
    PathLossITM_Type ITM;
    PathLossSite_Type Site;
    std::string QueuePath;
    std::string OutputBase;
    double RowLat = 0.0;
    double North = 0.0, South = 0.0, East = 0.0, West = 0.0;
    std::int16_t LastColumn = 0;

    std::uint8_t RunByte() const { return Head.Block[0]; }
    void SetRunByte(std::uint8_t b) { Head.Block[0] = b; }
    std::uint8_t BoundFlag() const { return Head.Block[1]; }
    std::uint8_t ModelCode() const { return Head.Block[2]; }
    void SetModelCode(std::uint8_t m) { Head.Block[2] = m; }

    // Bytes on disk: 882 plus the lengths of the two paths.
    std::size_t Size() const { return kFixedSize + QueuePath.size() + OutputBase.size(); }
    bool operator==(const PathLossHead_Type&) const = default;
};

std::vector<std::uint8_t> WriteHeader(const PathLossHead_Type& h);
// Reads a header from the start of the bytes; nullopt when they are too short for it.
std::optional<PathLossHead_Type> ReadHeader(std::span<const std::uint8_t> bytes);
// Reads the header of a file; nullopt when the file is missing or too short.
std::optional<PathLossHead_Type> ReadHeaderFile(const std::filesystem::path& path);
// The header of a job file, accepted only when the base name of its stored file path equals
// the base name of the file opened (a job file renamed by hand is refused).
std::optional<PathLossHead_Type> GetCurrentHeaderInfo(const std::filesystem::path& path);

// The file's base name as job files compare it: the last path component up to its last dot
// ("_abc.queued" -> "_abc"), for Windows-style stored paths too.
std::string JobBaseName(const std::string& path);

}  // namespace pathloss
