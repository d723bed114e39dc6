// Quellbox01: the path-loss server. --import queues the jobs of a CSV file; with --batch it works
// the queue headless and exits 0 when no job is left; otherwise it serves clients on its per-user
// local socket (Communications.h) until told to quit.
//
// This program links no widget library, so a compute node runs --batch with Qt's core libraries
// alone. Asked to serve clients on a display, it becomes the program with windows (the same
// process, by exec: the client that started it and a signal sent to it still reach the server).
#include "server/pathloss/ServerProgram.h"

#include "platform/tools/AccountHome.h"

#include <unistd.h>

#include <cerrno>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <iostream>
#include <system_error>

int main(int argc, char** argv)
{
    // Before anything derives a folder from HOME (the program with windows
    // is handed the settled HOME too).
    if (const std::string why = AccountHome::Settle(); !why.empty()) {
        std::cerr << "Quellbox01 cannot start: " << why << "\n";
        return 1;
    }
    if (pathloss::ServesWithWindows(argc, argv, std::getenv("DISPLAY") || std::getenv("WAYLAND_DISPLAY"))) {
        std::error_code ec;
        const std::filesystem::path self = std::filesystem::read_symlink("/proc/self/exe", ec);
        if (const auto windows = ec ? std::nullopt : pathloss::WindowProgramFor(self.parent_path())) {
            ::execv(windows->c_str(), argv);
            std::cerr << "Quellbox01: cannot start " << windows->string() << ": " << std::strerror(errno) << "\n";
        }
        std::cerr << "Quellbox01: its windows (" << pathloss::kWindowProgramName
                  << ") are not installed here; serving without them\n";
    }
    return pathloss::RunServer(argc, argv);
}
