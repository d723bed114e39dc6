// The path-loss server's command line and run, shared by Quellbox01 (which links no windows, so
// a compute node needs no widget library) and Quellbox01-windows (the same server with its
// windows, which Quellbox01 hands itself over to when it is to serve clients on a display).
#pragma once

#include <QCoreApplication>
#include <QObject>

#include <filesystem>
#include <functional>
#include <memory>
#include <optional>

namespace pathloss {

class Communications;
struct BatchOptions;

// What the program with windows adds to a run: its application (one that can show windows) and,
// once the server listens, the windows over it.
struct WindowPart {
    std::function<std::unique_ptr<QCoreApplication>(int& argc, char** argv)> makeApplication;
    std::function<std::unique_ptr<QObject>(Communications& server)> showWindows;
};

// The program with windows, installed in <prefix>/libexec/orbalyx and built beside Quellbox01.
inline constexpr char kWindowProgramName[] = "Quellbox01-windows";

// True when this command line serves clients (no --help, --batch or --import) and `display`
// (DISPLAY or WAYLAND_DISPLAY is set): the one run that shows windows.
bool ServesWithWindows(int argc, const char* const* argv, bool display);

// The program with windows for a Quellbox01 in `serverFolder`: <prefix>/libexec/orbalyx's for an
// installed server in <prefix>/bin, else the one beside it (the build tree); none where neither
// is an executable file.
std::optional<std::filesystem::path> WindowProgramFor(const std::filesystem::path& serverFolder);

// The folders and threads a server of this user works with before its command line changes any:
// the user's queue, output and cache folders, each terrain code's folder with the shipped one
// read after it, every usable CPU. Needs the application object (the folders are per user).
BatchOptions UserServerOptions();

// Reads the command line and runs it: --help, --import, --batch or serving clients (with the
// windows of `windows` when one is given and a display is there). Returns the exit status.
int RunServer(int& argc, char** argv, const WindowPart* windows = nullptr);

}  // namespace pathloss
