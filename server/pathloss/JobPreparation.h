// Reading a path-loss job before its cells are computed: its header checked, its terrain grid
// and voids, the Akima surface over the grid (the last one kept for the next job over the same
// heights). The public steps are declared in PathLossJob.h; this is what the job's run needs
// besides them.
#pragma once

#include "server/pathloss/PathLossJob.h"

namespace pathloss {

// False when the job's surface reads a mapped file that no longer holds what it did at its
// opening; the surface is then kept no more and the file removed, to be made again.
bool SlopesIntact(const JobContext& ctx);

}  // namespace pathloss
