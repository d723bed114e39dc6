// What a path-loss server is told to work on (its folders, its terrain, its schedule) and what
// its queue loop reports back: the values shared by the headless server (BatchServer.h), the
// queue loop beneath it (JobRunner.h) and the socket server.
#pragma once

#include <filesystem>
#include <map>
#include <set>
#include <string>
#include <vector>

namespace pathloss {

struct BatchOptions {
    std::filesystem::path queue;
    std::filesystem::path output;
    std::filesystem::path cache;
    std::map<int, std::filesystem::path> terrain;  // terrain code -> data folder (where a user puts tiles)
    // terrain code -> the shipped, read-only folder searched after the code's folder of `terrain`
    std::map<int, std::filesystem::path> shippedTerrain;
    std::set<int> namedTerrain;                    // codes given on the command line: each must hold tiles
    int threads = 1;
    double leaseSeconds = 300.0;
    double renewSeconds = 30.0;
    double pollSeconds = 2.0;
    double flushSeconds = 10.0;   // the longest rows computed wait before they go to disk
};

// A server gives back this many jobs for faults of its own node, then claims no more.
inline constexpr int kMaxGiveBacks = 3;

struct BatchResult {
    int finished = 0;        // jobs this server finished
    int held = 0;            // jobs it claimed and put on hold (cannot be computed, or failed three times)
    int givenBack = 0;       // jobs it gave back for a fault of its node (a tile it lacks, a folder it cannot write)
    bool noSpace = false;    // stopped: the output drive has 100 MB or less free
    std::string noTerrain;   // refused to start (CheckTerrain's reason); nothing was claimed
    std::string noFolder;    // refused to start (CheckFolders' reason); nothing was claimed
    std::string nodeFault;   // the last node fault a job was given back for
    std::string queueGone;   // stopped: the queue folder was renamed or removed under the server
    std::string noSpaceText; // what it said when it stopped for the output drive (noSpace)
    // Told to stop (a signal, a client's stop) before its work was done: the job in hand, if any,
    // went back to the queue with its whole rows kept, so the run is no success.
    bool stopped = false;
    std::string stoppedJob;  // the job it gave back at the stop; empty when it held none
    int stopSignal = 0;      // the signal that stopped it (set by the program that caught it)
    // Entries named as queued jobs that it passed over, "FILE: why" (a FIFO, a link to a device).
    std::vector<std::string> passedOver;
};

}  // namespace pathloss
