// What stops a path-loss job: a job no server can compute, or a fault of the node that runs it
// (the job then goes back to the queue for another server).
#pragma once

#include <filesystem>
#include <stdexcept>
#include <string>

namespace pathloss {

// A job that can never be computed as it stands (unreadable header, impossible bounds, no
// terrain at the site): the server holds it rather than retrying.
struct JobRefused : std::runtime_error {
    using std::runtime_error::runtime_error;
};

// A fault of the machine the server runs on, not of the job: a terrain tile this node lacks, a
// folder it cannot write, a full disk. The job goes back to the queue for another server; the
// message names the file and the system's reason.
struct NodeFault : std::runtime_error {
    using std::runtime_error::runtime_error;
};

// The terrain of a terrain code as a user knows it ("3\" SRTM" for 2); "terrain code N" for a
// code the server has no terrain of.
std::string TerrainKind(int terrain_code);

// The node has no terrain at the job's site: the tile (named by its south-west corner, as
// "N46W122") of that terrain code.
struct TerrainMissing : NodeFault {
    TerrainMissing(std::string tile_name, int terrain_code)
        : NodeFault("Terrain Not Found: no " + TerrainKind(terrain_code) + " terrain tile " + tile_name),
          tile(std::move(tile_name)), code(terrain_code)
    {
    }
    std::string tile;
    int code;
};

// A file a job reads was changed where it lies while the job read it: not this node's fault,
// so any server may take the job again (this one too, a few times).
struct ChangedInUse : NodeFault {
    using NodeFault::NodeFault;
};

// The slopes file a job's surface reads was changed where it lies while the job ran (see
// MappedSlopes): the cells since the last check are not kept, the file is removed, and the job
// goes back to the queue, to be resumed over slopes made again.
struct SurfaceChanged : ChangedInUse {
    explicit SurfaceChanged(const std::filesystem::path& file)
        : ChangedInUse("Slopes changed in use: " + file.string() +
                       ": cut short or written over where it lies; removed, to be made again")
    {
    }
};

// A terrain tile of the job went on changing while the job read it (copied over where it
// lies): no cell is computed over it; the job goes back to the queue, to be read again.
struct TerrainChanged : ChangedInUse {
    explicit TerrainChanged(const std::filesystem::path& tile)
        : ChangedInUse("Terrain tile changed while it was read: " + tile.string() +
                       ": written over where it lies; the job is given back to be read again")
    {
    }
};

// "FILE: REASON" with the system's text of errno_value.
std::string FileFault(const std::filesystem::path& file, int errno_value);

}  // namespace pathloss
