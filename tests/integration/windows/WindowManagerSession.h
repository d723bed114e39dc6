// A private X server (Xvfb) with a window manager (openbox) for the tests that
// need real window frames. It takes a display number no one uses, waits a
// bounded time for each program, and ends both when it goes.
#pragma once

#include <string>
#include <sys/types.h>

class WindowManagerSession {
public:
    WindowManagerSession();
    ~WindowManagerSession();
    WindowManagerSession(const WindowManagerSession&) = delete;
    WindowManagerSession& operator=(const WindowManagerSession&) = delete;

    bool Running() const { return whyNot_.empty(); }
    // Why the session could not be had ("Xvfb is not installed", ...).
    const std::string& WhyNot() const { return whyNot_; }
    // ":93" and the like.
    const std::string& Display() const { return display_; }

private:
    bool StartServer();
    void Stop(pid_t& pid);

    pid_t server_ = -1;
    pid_t manager_ = -1;
    std::string display_;
    std::string whyNot_;
};

// The session of this test run, or nullptr when none was started.
const WindowManagerSession* CurrentWindowManager();
// Empty when windows here get real frames from a window manager; else why not.
std::string WhyNoWindowManager();
void SetWhyNoWindowManager(const std::string& why);
