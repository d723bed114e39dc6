// A private X server (Xvfb) with a window manager (openbox) for the tests that
// need real window frames. It takes a display number no one uses, waits a
// bounded time for each program, and ends both when it goes.
#pragma once

#include <cstdint>
#include <string>
#include <vector>
#include <sys/types.h>

class QWidget;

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
    // Stops the window manager where it stands (held) or lets it go on, as a
    // loaded machine leaves it behind: while held no window is framed or
    // placed, and what the program asked of it waits. False when it is not
    // running.
    bool HoldWindowManager(bool held) const;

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

// Asks the window manager to close a top-level window, as its close button
// does: a _NET_CLOSE_WINDOW request to the root window, which openbox answers
// by sending the window WM_DELETE_WINDOW. False when the display cannot be
// reached.
bool RequestCloseByWindowManager(const std::string& display, std::uint32_t window);
// Asks the window manager to give a top-level window the keys, as the user
// does by its task bar entry: a _NET_ACTIVE_WINDOW request from a pager, which
// no focus-stealing rule holds back. False when the display cannot be reached.
bool RequestActivateByWindowManager(const std::string& display, std::uint32_t window);
// Tells the client window where it stands as a window manager does, by a
// synthetic ConfigureNotify in root coordinates (x, y the client's corner),
// whatever the X server has: a window manager's late answer to an early ask.
// False when the display cannot be reached.
bool ReportPlaceAsWindowManager(const std::string& display, std::uint32_t window, int x, int y, int width, int height);

// The client windows the window manager lists (_NET_CLIENT_LIST) that belong
// to the process (_NET_WM_PID), with their titles (_NET_WM_NAME).
struct ClientWindow {
    std::uint32_t id = 0;
    std::string title;
};
std::vector<ClientWindow> ClientWindowsOf(const std::string& display, pid_t pid);
// The client windows in the window manager's stacking order, bottom first
// (_NET_CLIENT_LIST_STACKING).
std::vector<std::uint32_t> StackingOrder(const std::string& display);

// What the window manager lets the user do with a top-level window
// (_NET_WM_ALLOWED_ACTIONS), by name: "_NET_WM_ACTION_MINIMIZE",
// "_NET_WM_ACTION_MAXIMIZE_HORZ", "_NET_WM_ACTION_CLOSE", ... Its title-bar
// buttons are the ones these allow.
std::vector<std::string> AllowedActionsOf(const std::string& display, std::uint32_t window);
// True once the window manager has framed the top-level window `w`: the
// native window reports a title bar above it. The widget's own copy of the
// border is taken at move events only, and stays empty when framing left the
// client where it was; it is brought up to date here, so that frameGeometry()
// can be read once this is true.
bool FramedNow(const QWidget* w);
// Runs events until the window `w` is placed: a top-level one once the
// window manager has framed it where the X server has it (its
// _NET_FRAME_EXTENTS set, its client corner there where Qt has it) and the
// program is done placing it (modUtilForm::PlacementSettled), an MDI child
// once the program is. Waits for those, not for a time; gives up after
// `boundMs` (a window manager that never answers), false then, or when the
// window is hidden.
bool WaitPlaced(const QWidget* w, int boundMs = 60000);
// Runs events until the window manager has answered all this program asked
// of it so far (a window shown, a window asking for the keys) and the
// program has taken its answer: the window the program holds active is the
// one the X server gives the keys. A round trip through the program's own
// connection puts its asks before the server, one through the window
// manager (a frame extents request, answered once those before it are)
// waits for the manager's answer, not for a time. False at `boundMs`, with
// no window manager, or when the program's active window is not the
// server's.
bool WaitWindowManagerAnswered(int boundMs = 20000);
// The same without the keys: the window manager has come to all that was
// asked of it before (false at `boundMs` or with none), wherever the keys are.
bool WaitWindowManagerCameRound(int boundMs = 20000, bool keysToo = false);
