// The files a path-loss job writes in the output folder: the pause and working files
// replaced whole (a temporary name, flushed, renamed into place) and the working file's rows
// appended and flushed before anything records them as done (see PathLossJob.h).
#pragma once

#include <cstdint>
#include <filesystem>
#include <vector>

namespace pathloss {

// Writes a whole file under a temporary name, flushed to disk, then renames it into place; a
// flush the disk refuses leaves the old file. Throws NodeFault naming the file and the system's
// reason.
void ReplaceFile(const std::filesystem::path& path, const std::vector<std::uint8_t>& bytes);

// Appends whole rows (cells as little-endian 16-bit values) and flushes them to disk. Throws
// NodeFault naming the file and the system's reason.
void AppendRows(const std::filesystem::path& path, const std::vector<std::int16_t>& cells);

}  // namespace pathloss
