// Queuing many jobs from a file of comma-separated values, one job per line of 21 fields (ID,
// frequency MHz, site latitude and longitude, transmitter height above sea level, receiver
// height above ground, terrain code, bin size in arc-seconds, radius km, North, East, South,
// West, model, polarization, reliability %, confidence %, radio climate, surface refractivity,
// dielectric constant, conductivity S/m); a field may be quoted as spreadsheets write it. Blank
// lines are passed over; every other line is a job or a rejected line, which leaves one line,
// with its reason and its line number, in the log file beside the input (same name, ".log").
#pragma once

#include "server/pathloss/PathLossJob.h"

#include <atomic>
#include <filesystem>
#include <functional>
#include <optional>
#include <string>

namespace pathloss {

struct ImportReport {
    long lines = 0;    // lines read, blank ones included
    int queued = 0;
    int rejected = 0;  // lines logged
    bool stopped = false;   // asked to stop: the lines after `lines` were not read
    // Why the file was not read at all (it cannot be read, is a folder, is empty or binary),
    // naming it; empty when it was.
    std::string refused;
};

// Appends "mm/dd/yy hh:mm:ss " + line + LF.
void LogToFile(const std::filesystem::path& log, const std::string& line);

// The job of one line, or nullopt when the line is blank (nothing logged) or rejected (logged).
// A numeric field whose text is no number is logged by its name, the line, the field and the
// text, never read as 0.
std::optional<PathLossHead_Type> ParseCSVRec(std::string line, long n, const std::filesystem::path& log);

// Imports the file: every good line is written as a queued job. A file that cannot be read (its
// name and the system's reason), a folder, an empty or binary file, or a queue folder it cannot
// write in, queues nothing, logs nothing and says why in `refused`. open (may be empty) checks that
// terrain lies under each site.
// A UTF-8 byte-order mark at the start of the file (as a spreadsheet saves "CSV UTF-8") is no
// part of the first line's ID. The queue folder and the output folder are listed once for the
// whole file (QueueNames), so the import's time grows with its lines.
//
// `progress`, when given, is told the counts after each line; `stop`, when given, is read before
// each line: once set, the import ends there, its jobs so far queued whole, and says so in
// `stopped` (a rerun of the same file queues the lines not read, those read being the same jobs).
struct ImportWatch {
    std::function<void(const ImportReport&)> progress;
    const std::atomic<bool>* stop = nullptr;
};
ImportReport ImportCSVFile(const std::filesystem::path& csv, const std::filesystem::path& queue_folder,
                           const std::filesystem::path& output_folder, const TerrainOpener& open,
                           const ImportWatch& watch = {});

}  // namespace pathloss
