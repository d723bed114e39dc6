// Computing one path-loss job: its terrain, its rows of cells and its files in the output
// folder (BASE.working: header + whole rows so far; BASE.paused: header with the next row;
// BASE.pathloss: the finished result).
//
// Rows are kept in memory and appended together, flushed to disk before the pause file is
// replaced (every RunControl::flushRows rows or flushSeconds, at a stop and at the end). A
// resumed job takes its next row from the whole rows of the working file (a cut-off row is
// dropped), so a stop, a crash, a kill or a power cut at any moment costs at most the rows
// since the last flush, which are computed again, and never repeats or corrupts a row.
//
// This header is the run, above its parts (each includes only those below it): JobPreparation
// (reading the job) and JobProfiles (its cells) over JobContext, and JobFaults; the file writes
// (JobOutput) are the run's alone.
#pragma once

#include "server/pathloss/JobContext.h"
#include "server/pathloss/JobFaults.h"
#include "server/pathloss/JobPreparation.h"
#include "server/pathloss/JobProfiles.h"

#include <atomic>
#include <filesystem>
#include <functional>
#include <string>

namespace pathloss {

struct RunControl {
    int threads = 1;
    const std::atomic<bool>* stop = nullptr;          // a stop lands after the row in progress
    std::function<bool()> stillOwner;                 // false: another server took the job over
    std::function<void(const std::string& status, double remaining)> status;
    std::filesystem::path propLog;                    // PropLog.dat; empty: no log
    // Told once when a job starts (not when it resumes) with the message of its missing tiles.
    std::function<void(const std::string& message)> notice;
    // Rows computed are written to disk after this many rows or seconds, whichever comes first.
    int flushRows = 4096;
    double flushSeconds = 10.0;
    // How the profiles are built (another way than Stepped: references, for checks and timing).
    ProfileWay profiles = ProfileWay::Stepped;
    // The free space of a disk (by default AvailableBytes).
    FreeSpaceHook freeSpace;
};

enum class JobOutcome { Finished, Stopped, Lost };

// Computes (or resumes) the job of a queue file into output_folder. The queue file is left
// where it is. Throws std::runtime_error on failure (the job's files stay resumable), and
// SurfaceChanged when the mapped slopes changed under it (checked before every write of rows).
JobOutcome RunJob(const std::filesystem::path& queue_file, const std::filesystem::path& output_folder,
                  const std::filesystem::path& cache_folder, const TerrainOpener& open, const RunControl& control);

}  // namespace pathloss
