// The job log PropLog.dat (sections "[ID]" with key=value lines, CR LF line ends) and the
// free-space check of the output drive.
//
// The log is shared by every server that writes into the output folder: each change reads the
// whole file, edits it and writes it back whole (temporary file and rename) while holding a
// lock file beside it, so two servers never lose each other's lines. Numbers are written in the
// C locale whatever the user's locale.
#pragma once

#include "app/core/PathLossProtocol.h"

#include <cstdint>
#include <filesystem>
#include <optional>
#include <string>
#include <utility>
#include <vector>

namespace pathloss {

// Sets key=value in the section (created when missing). New keys go directly below the section
// line; a key already in the section is replaced in place. False when the file could not be
// written.
bool PutParm(const std::filesystem::path& path, const std::string& section, const std::string& key,
             const std::string& value);

// Sets several keys of one section in one edit of the file (one lock, one read, one write), as
// PutParm one after the other would: a job's start writes a dozen keys, and every server
// starting a job waits for the lock.
bool PutParms(const std::filesystem::path& path, const std::string& section,
              const std::vector<std::pair<std::string, std::string>>& keys);

// A job's start: the section becomes these keys alone (a key an earlier run of the ID wrote and
// this one does not, as a Missing_Terrain since mended, goes), but for the keys named in
// `keep`, which stay as they were (the earlier run's Complete, until this one completes). One
// edit of the file, as PutParms.
bool PutSection(const std::filesystem::path& path, const std::string& section,
                const std::vector<std::pair<std::string, std::string>>& keys, const std::vector<std::string>& keep);

// The edits themselves, on the file's text.
std::string PutParmText(const std::string& text, std::string section, const std::string& key, const std::string& value);
// The section's key lines dropped but for those of the keys in `keep` (the section line stays).
std::string ClearSectionText(const std::string& text, std::string section, const std::vector<std::string>& keep);

// A number as the log writes it: up to `digits` significant digits (0: the shortest text that
// reads back to the same double), point as the separator.
std::string LogNumber(double v, int digits = 15);
// The present local date and time, "YYYY-MM-DD hh:mm:ss".
std::string LogNow();

// Bytes available to this user on the drive of the path; nullopt when they cannot be read.
std::optional<std::uint64_t> AvailableBytes(const std::filesystem::path& path);
// True when the space, in whole MB rounded half to even, is more than the limit. A drive whose
// space cannot be read fails.
bool DriveSpaceCheck(std::optional<std::uint64_t> available_bytes, long limit_mb);

// What the server says (its status, its log) when the output drive is full.
inline constexpr const char* kNoSpaceMessage = PathLossProtocol::kStatusNoSpace;
// The free space a server needs on its output drive, more than this many whole MB.
inline constexpr long kNeededFreeMb = 100;
// kNoSpaceMessage, then the folder measured, the space found there (as DriveSpaceCheck counts
// it) and what is needed; or why the space could not be read.
std::string NoSpaceText(const std::filesystem::path& folder, std::optional<std::uint64_t> available_bytes);

}  // namespace pathloss
