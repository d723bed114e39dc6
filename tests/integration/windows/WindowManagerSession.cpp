#include "WindowManagerSession.h"

#include <chrono>
#include <csignal>
#include <cstdlib>
#include <filesystem>
#include <thread>
#include <vector>

#include <cstring>

#include <fcntl.h>
#include <sys/socket.h>
#include <sys/un.h>
#include <sys/wait.h>
#include <unistd.h>

namespace {

std::string FindProgram(const char* name)
{
    const char* path = std::getenv("PATH");
    std::string all = path ? path : "/usr/bin:/bin";
    std::size_t at = 0;
    while (at <= all.size()) {
        const std::size_t end = all.find(':', at);
        const std::string dir = all.substr(at, end == std::string::npos ? std::string::npos : end - at);
        const std::filesystem::path p = std::filesystem::path(dir.empty() ? "." : dir) / name;
        if (::access(p.c_str(), X_OK) == 0)
            return p.string();
        if (end == std::string::npos)
            break;
        at = end + 1;
    }
    return {};
}

// Starts a program with its output discarded; -1 when it cannot be started.
pid_t Spawn(const std::vector<std::string>& argv, const std::string& display)
{
    const pid_t pid = ::fork();
    if (pid != 0)
        return pid;
    const int null = ::open("/dev/null", O_RDWR);
    if (null >= 0) {
        ::dup2(null, 0);
        ::dup2(null, 1);
        ::dup2(null, 2);
    }
    ::setpgid(0, 0);
    if (!display.empty())
        ::setenv("DISPLAY", display.c_str(), 1);
    std::vector<char*> args;
    for (const std::string& a : argv)
        args.push_back(const_cast<char*>(a.c_str()));
    args.push_back(nullptr);
    ::execv(args[0], args.data());
    ::_exit(127);
}

// True once the X server takes connections on its socket (the file can be
// there a moment before it listens).
bool Accepts(const std::string& socketPath)
{
    const int fd = ::socket(AF_UNIX, SOCK_STREAM, 0);
    if (fd < 0)
        return false;
    sockaddr_un addr{};
    addr.sun_family = AF_UNIX;
    std::strncpy(addr.sun_path, socketPath.c_str(), sizeof(addr.sun_path) - 1);
    const bool ok = ::connect(fd, reinterpret_cast<sockaddr*>(&addr), sizeof(addr)) == 0;
    ::close(fd);
    return ok;
}

bool Alive(pid_t pid)
{
    int status = 0;
    return pid > 0 && ::waitpid(pid, &status, WNOHANG) == 0;
}

// Polls `ready` every 20 ms for at most `bound`; false when the bound passed
// or the watched program ended first.
template <class Ready>
bool WaitFor(Ready ready, pid_t watched, std::chrono::milliseconds bound)
{
    const auto until = std::chrono::steady_clock::now() + bound;
    while (std::chrono::steady_clock::now() < until) {
        if (ready())
            return true;
        if (!Alive(watched))
            return false;
        std::this_thread::sleep_for(std::chrono::milliseconds(20));
    }
    return ready();
}

const WindowManagerSession* gSession = nullptr;

}  // namespace

WindowManagerSession::WindowManagerSession()
{
    if (FindProgram("Xvfb").empty()) {
        whyNot_ = "Xvfb is not installed (scripts/install-deps installs it)";
        return;
    }
    if (FindProgram("openbox").empty()) {
        whyNot_ = "openbox is not installed (scripts/install-deps installs it)";
        return;
    }
    if (!StartServer())
        return;
    manager_ = Spawn({FindProgram("openbox"), "--sm-disable"}, display_);
    // A window manager that fails quits at once; one that runs is confirmed
    // by the first window it frames (see main.cpp).
    if (manager_ > 0)
        WaitFor([] { return false; }, manager_, std::chrono::milliseconds(500));
    if (!Alive(manager_)) {
        whyNot_ = "openbox did not start on " + display_;
        return;
    }
    gSession = this;
}

bool WindowManagerSession::StartServer()
{
    const std::string xvfb = FindProgram("Xvfb");
    // Display numbers well above those xvfb-run and desktops take; a number
    // another run takes at the same moment makes that server quit, and the
    // next number is tried.
    for (int n = 140; n < 240; ++n) {
        const std::string lock = "/tmp/.X" + std::to_string(n) + "-lock";
        const std::string socket = "/tmp/.X11-unix/X" + std::to_string(n);
        if (std::filesystem::exists(lock) || std::filesystem::exists(socket))
            continue;
        display_ = ":" + std::to_string(n);
        server_ = Spawn({xvfb, display_, "-screen", "0", "1600x1000x24", "-nolisten", "tcp"}, std::string());
        if (server_ <= 0)
            break;
        if (WaitFor([&socket] { return Accepts(socket); }, server_, std::chrono::seconds(15)))
            return true;
        Stop(server_);
    }
    whyNot_ = "no X server could be started (Xvfb)";
    display_.clear();
    return false;
}

void WindowManagerSession::Stop(pid_t& pid)
{
    // Only a child still running is signalled: one already reaped may have
    // handed its number to another process.
    if (pid > 0 && Alive(pid)) {
        ::kill(pid, SIGTERM);
        const auto until = std::chrono::steady_clock::now() + std::chrono::seconds(5);
        while (std::chrono::steady_clock::now() < until && Alive(pid))
            std::this_thread::sleep_for(std::chrono::milliseconds(20));
        if (Alive(pid)) {
            ::kill(pid, SIGKILL);
            int status = 0;
            ::waitpid(pid, &status, 0);
        }
    }
    pid = -1;
}

WindowManagerSession::~WindowManagerSession()
{
    if (gSession == this)
        gSession = nullptr;
    Stop(manager_);
    Stop(server_);
}

const WindowManagerSession* CurrentWindowManager() { return gSession; }

namespace {
std::string& Why()
{
    static std::string why = "no window manager session was started";
    return why;
}
}  // namespace

std::string WhyNoWindowManager() { return Why(); }
void SetWhyNoWindowManager(const std::string& why) { Why() = why; }
