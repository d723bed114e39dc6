// A 3" SRTM tile (N40W105.hgt) whose voids are one stretch of one post row, for the
// readers of the terrain beside a void. Row 0 lies at 41 N, row r at 41 - r / 1200;
// column c at -105 + c / 1200. The row at 40.5 N (row 600) is void over the band of
// columns 560..640 (104.5 W +- 2.8 km); north of that row the ground is 700 m, south
// of it 500 m within the band and 700 m beyond. A site due north of 104.5 W thus
// sees 700 m on every radial but the 180-degree one, which meets the void and 500 m.
#pragma once

#include <cstdint>
#include <filesystem>
#include <fstream>
#include <string>

namespace voidrowtile {

inline constexpr double kVoidLat = 40.5;
inline constexpr double kBandLon = -104.5;
inline constexpr double kStep_deg = 1.0 / 1200;
inline constexpr int kVoidRow = 600, kBandFirst = 560, kBandLast = 640;
inline constexpr float kNorth_m = 700, kSouth_m = 500;

inline std::int16_t Post(int row, int col)
{
    const bool band = col >= kBandFirst && col <= kBandLast;
    if (row == kVoidRow && band)
        return -32768;   // the SRTM void
    if (row > kVoidRow && band)
        return static_cast<std::int16_t>(kSouth_m);
    return static_cast<std::int16_t>(kNorth_m);
}

// Writes N40W105.hgt into folder (made if missing) and returns its path.
inline std::filesystem::path Write(const std::filesystem::path& folder)
{
    std::filesystem::create_directories(folder);
    std::string bytes(1201u * 1201u * 2u, '\0');
    for (int r = 0; r < 1201; ++r)
        for (int c = 0; c < 1201; ++c) {
            const auto u = static_cast<std::uint16_t>(Post(r, c));
            const std::size_t o = (static_cast<std::size_t>(r) * 1201 + static_cast<std::size_t>(c)) * 2;
            bytes[o] = static_cast<char>(u >> 8);   // big-endian
            bytes[o + 1] = static_cast<char>(u & 0xFF);
        }
    const std::filesystem::path file = folder / "N40W105.hgt";
    std::ofstream(file, std::ios::binary).write(bytes.data(), static_cast<std::streamsize>(bytes.size()));
    return file;
}

}  // namespace voidrowtile
