// Independent units of one long computation spread over the machine's cores,
// with the calling (user-interface) thread kept free to show progress and to
// hear a Cancel.
#pragma once

#include <functional>

// Runs unit(0) .. unit(count - 1), each once, on worker threads (as many as
// the machine has cores, at most count; threads <= 0 picks that number),
// taking the units in order of their index. Meanwhile the calling thread
// calls poll(done) about every 20 ms and once more when the last unit has
// ended; done counts the units ended. A poll that returns false stops the
// run: every worker ends the unit in hand and takes no other. The first
// exception a unit throws stops the run the same way and is rethrown here
// once every worker has ended. True when every unit ran.
bool RunUnitsConcurrently(int count, const std::function<void(int unit)>& unit,
                          const std::function<bool(int done)>& poll, int threads = 0);

// The number of worker threads RunUnitsConcurrently uses for count units.
int ConcurrentWorkerCount(int count, int threads = 0);
