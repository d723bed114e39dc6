// Reading a path-loss job before its cells are computed: its header checked, its terrain grid
// and voids, the Akima surface over the grid (the last one kept for the next job over the same
// heights).
#pragma once

#include "server/pathloss/JobContext.h"
#include "server/pathloss/JobFaults.h"

#include <filesystem>
#include <string>

namespace pathloss {

// Loads the job's terrain, grid and deviates (the grid's surface built on that many threads).
// The surface of the last grid without voids is kept for the process's next job: a job whose
// grid holds the very same heights (a queue of jobs from one site, say) takes it rather than
// building its node slopes again.
// Throws JobRefused for a job that cannot be computed anywhere (impossible bounds, ...) and
// TerrainMissing when this node has no terrain at the site.
// free_space: the free space of the cache's disk (SharedSurface; by default AvailableBytes).
void PrepareJob(JobContext& ctx, const TerrainOpener& open, const std::filesystem::path& cache_folder,
                int threads = 1, const FreeSpaceHook& free_space = {});

// Empty when the header describes a job that can be computed; else the reason.
std::string CheckJobHeader(const PathLossHead_Type& h);

// The message that tells which tiles a job misses; empty when it misses none.
std::string MissingTerrainMessage(const JobContext& ctx);

// The number of rows of a job: North, North - bin, ... while not below South.
int RowCount(const PathLossHead_Type& h);

// False when the job's surface reads a mapped file that no longer holds what it did at its
// opening; the surface is then kept no more and the file removed, to be made again.
bool SlopesIntact(const JobContext& ctx);

}  // namespace pathloss
