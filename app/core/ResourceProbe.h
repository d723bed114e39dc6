// What a step needs of the system beyond its own data, asked of the system
// before the step starts: threads (Qt's painting hands large images to a
// pool of threads and waits for them, so a thread that cannot be started
// holds the program for good) and room in memory (a memory limit the program
// runs under, as `ulimit -v` sets).
#pragma once

#include <QString>

#include <cstddef>

// "" when `threads` new threads can be started together and `bytes` of memory
// had on top of them; else what cannot, in the user's words ("no new thread
// can be started (Resource temporarily unavailable)", "96 MB of memory cannot
// be had").
QString ResourceShortage(int threads, std::size_t bytes);

// What start-up needs before its first window paints: a thread for each of
// the processors Qt's pool uses, and the room the station databases' set-up
// and the main window take. "" when both can be had.
QString StartupResourceShortage();
