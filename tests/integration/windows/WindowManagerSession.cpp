#include "WindowManagerSession.h"

#include <chrono>
#include <csignal>
#include <cstdlib>
#include <cmath>
#include <filesystem>
#include <optional>
#include <thread>
#include <vector>

#include <cstdio>
#include <cstring>

#include <fcntl.h>
#include <sys/prctl.h>
#include <sys/socket.h>
#include <sys/un.h>
#include <sys/wait.h>
#include <unistd.h>

#include "app/core/windows/modUtilForm.h"

#include <QApplication>
#include <QCoreApplication>
#include <QGuiApplication>
#include <QElapsedTimer>
#include <QMoveEvent>
#include <QWidget>
#include <QWindow>

#include <xcb/xcb.h>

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
    const pid_t parent = ::getpid();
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
    // Ended with the test program however it ends (a crash, ctest's kill at
    // its timeout), not only through the session's destructor.
    ::prctl(PR_SET_PDEATHSIG, SIGTERM);
    if (::getppid() != parent)
        ::_exit(0);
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

// The process that holds a display's lock file (the X server writes its
// number there as text); 0 when the file cannot be read.
pid_t LockHolder(const std::string& lockPath)
{
    const int fd = ::open(lockPath.c_str(), O_RDONLY);
    if (fd < 0)
        return 0;
    char text[32] = {};
    const ssize_t n = ::read(fd, text, sizeof text - 1);
    ::close(fd);
    return n > 0 ? static_cast<pid_t>(std::strtol(text, nullptr, 10)) : 0;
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

// The screen's size in pixels, "1600x1000" unless ORBALYX_TEST_SCREEN names
// another ("1024x768"): the window crawl runs once per screen size.
static std::string ScreenGeometry()
{
    const char* asked = std::getenv("ORBALYX_TEST_SCREEN");
    if (!asked)
        return "1600x1000";
    const std::string s(asked);
    const auto x = s.find('x');
    const bool digits = x != std::string::npos && x > 0 && x + 1 < s.size() &&
                        s.find_first_not_of("0123456789x") == std::string::npos && s.find('x', x + 1) == std::string::npos;
    return digits ? s : std::string("1600x1000");
}

bool WindowManagerSession::StartServer()
{
    const std::string xvfb = FindProgram("Xvfb");
    // Display numbers well above those xvfb-run and desktops take; a number
    // another run takes at the same moment makes that server quit, and the
    // next number is tried. The display is ours only when our server holds
    // its lock: the other run's server may answer on the socket before ours
    // has found the number taken and quit, and two runs would then share one
    // display (and one window manager).
    for (int n = 140; n < 240; ++n) {
        const std::string lock = "/tmp/.X" + std::to_string(n) + "-lock";
        const std::string socket = "/tmp/.X11-unix/X" + std::to_string(n);
        if (std::filesystem::exists(lock) || std::filesystem::exists(socket))
            continue;
        display_ = ":" + std::to_string(n);
        server_ = Spawn({xvfb, display_, "-screen", "0", ScreenGeometry() + "x24", "-nolisten", "tcp"}, std::string());
        if (server_ <= 0)
            break;
        const pid_t ours = server_;
        if (WaitFor([&] { return Accepts(socket) && LockHolder(lock) == ours; }, server_, std::chrono::seconds(15)))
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

bool WindowManagerSession::HoldWindowManager(bool held) const
{
    return Alive(manager_) && ::kill(manager_, held ? SIGSTOP : SIGCONT) == 0;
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

namespace {

xcb_atom_t Atom(xcb_connection_t* c, const char* name)
{
    xcb_intern_atom_reply_t* r =
        xcb_intern_atom_reply(c, xcb_intern_atom(c, 0, static_cast<std::uint16_t>(std::strlen(name)), name), nullptr);
    const xcb_atom_t a = r ? r->atom : static_cast<xcb_atom_t>(XCB_ATOM_NONE);
    std::free(r);
    return a;
}

// One property of a window as raw bytes (empty when it has none).
std::string Property(xcb_connection_t* c, xcb_window_t w, xcb_atom_t property, xcb_atom_t type)
{
    xcb_get_property_reply_t* r =
        xcb_get_property_reply(c, xcb_get_property(c, 0, w, property, type, 0, 1 << 16), nullptr);
    std::string out;
    if (r) {
        const auto* data = static_cast<const char*>(xcb_get_property_value(r));
        // The value length xcb gives is in bytes, whatever the format.
        out.assign(data, data + xcb_get_property_value_length(r));
    }
    std::free(r);
    return out;
}

struct Connection {
    explicit Connection(const std::string& display) : c(xcb_connect(display.c_str(), nullptr))
    {
        if (c && xcb_connection_has_error(c) == 0)
            root = xcb_setup_roots_iterator(xcb_get_setup(c)).data->root;
    }
    ~Connection()
    {
        if (c)
            xcb_disconnect(c);
    }
    bool Ok() const { return c && root != 0; }
    xcb_connection_t* c = nullptr;
    xcb_window_t root = 0;
};

}  // namespace

namespace {

// A request of a pager or the user's direct action sent to the window
// manager about `window`, with a round trip so that it has reached the
// server before the connection goes.
bool AskWindowManager(const std::string& display, std::uint32_t window, const char* request, std::uint32_t first,
                      std::uint32_t second)
{
    Connection x(display);
    if (!x.Ok())
        return false;
    xcb_client_message_event_t e{};
    e.response_type = XCB_CLIENT_MESSAGE;
    e.format = 32;
    e.window = window;
    e.type = Atom(x.c, request);
    e.data.data32[0] = first;
    e.data.data32[1] = second;
    xcb_send_event(x.c, 0, x.root, XCB_EVENT_MASK_SUBSTRUCTURE_NOTIFY | XCB_EVENT_MASK_SUBSTRUCTURE_REDIRECT,
                   reinterpret_cast<const char*>(&e));
    xcb_flush(x.c);
    std::free(xcb_get_input_focus_reply(x.c, xcb_get_input_focus(x.c), nullptr));
    return true;
}

// The source field of a request: a pager or the user's direct action.
constexpr std::uint32_t kUsersOwnSource = 2;

}  // namespace

bool RequestCloseByWindowManager(const std::string& display, std::uint32_t window)
{
    // _NET_CLOSE_WINDOW takes the time first, then the source.
    return AskWindowManager(display, window, "_NET_CLOSE_WINDOW", XCB_CURRENT_TIME, kUsersOwnSource);
}

bool RequestActivateByWindowManager(const std::string& display, std::uint32_t window)
{
    // _NET_ACTIVE_WINDOW takes the source first, then the time.
    return AskWindowManager(display, window, "_NET_ACTIVE_WINDOW", kUsersOwnSource, XCB_CURRENT_TIME);
}

bool ReportPlaceAsWindowManager(const std::string& display, std::uint32_t window, int x, int y, int width, int height)
{
    Connection conn(display);
    if (!conn.Ok())
        return false;
    xcb_configure_notify_event_t e{};
    e.response_type = XCB_CONFIGURE_NOTIFY;
    e.event = window;
    e.window = window;
    e.x = static_cast<std::int16_t>(x);
    e.y = static_cast<std::int16_t>(y);
    e.width = static_cast<std::uint16_t>(width);
    e.height = static_cast<std::uint16_t>(height);
    xcb_send_event(conn.c, 0, window, XCB_EVENT_MASK_STRUCTURE_NOTIFY, reinterpret_cast<const char*>(&e));
    xcb_flush(conn.c);
    std::free(xcb_get_input_focus_reply(conn.c, xcb_get_input_focus(conn.c), nullptr));
    return true;
}

std::vector<ClientWindow> ClientWindowsOf(const std::string& display, pid_t pid)
{
    std::vector<ClientWindow> out;
    Connection x(display);
    if (!x.Ok())
        return out;
    const std::string list = Property(x.c, x.root, Atom(x.c, "_NET_CLIENT_LIST"), XCB_ATOM_WINDOW);
    const xcb_atom_t pidAtom = Atom(x.c, "_NET_WM_PID"), nameAtom = Atom(x.c, "_NET_WM_NAME"),
                     utf8 = Atom(x.c, "UTF8_STRING");
    for (std::size_t at = 0; at + 4 <= list.size(); at += 4) {
        std::uint32_t w = 0;
        std::memcpy(&w, list.data() + at, 4);
        const std::string p = Property(x.c, w, pidAtom, XCB_ATOM_CARDINAL);
        std::uint32_t owner = 0;
        if (p.size() >= 4)
            std::memcpy(&owner, p.data(), 4);
        if (static_cast<pid_t>(owner) == pid)
            out.push_back({w, Property(x.c, w, nameAtom, utf8)});
    }
    return out;
}

std::vector<std::uint32_t> StackingOrder(const std::string& display)
{
    std::vector<std::uint32_t> out;
    Connection x(display);
    if (!x.Ok())
        return out;
    const std::string list = Property(x.c, x.root, Atom(x.c, "_NET_CLIENT_LIST_STACKING"), XCB_ATOM_WINDOW);
    for (std::size_t at = 0; at + 4 <= list.size(); at += 4) {
        std::uint32_t w = 0;
        std::memcpy(&w, list.data() + at, 4);
        out.push_back(w);
    }
    return out;
}

std::vector<std::string> AllowedActionsOf(const std::string& display, std::uint32_t window)
{
    std::vector<std::string> out;
    Connection x(display);
    if (!x.Ok())
        return out;
    const std::string list = Property(x.c, window, Atom(x.c, "_NET_WM_ALLOWED_ACTIONS"), XCB_ATOM_ATOM);
    for (std::size_t at = 0; at + 4 <= list.size(); at += 4) {
        xcb_atom_t a = 0;
        std::memcpy(&a, list.data() + at, 4);
        xcb_get_atom_name_reply_t* r = xcb_get_atom_name_reply(x.c, xcb_get_atom_name(x.c, a), nullptr);
        if (r)
            out.emplace_back(xcb_get_atom_name_name(r), static_cast<std::size_t>(xcb_get_atom_name_name_length(r)));
        std::free(r);
    }
    return out;
}

bool FramedNow(const QWidget* w)
{
    QWindow* h = w && w->isWindow() && w->isVisible() ? w->windowHandle() : nullptr;
    if (!h || !h->handle() || h->frameMargins().top() <= 0)
        return false;
    if (w->geometry().top() - w->frameGeometry().top() != h->frameMargins().top()) {
        QMoveEvent e(h->position(), h->position());
        QCoreApplication::sendEvent(h, &e);
    }
    return w->geometry().top() - w->frameGeometry().top() > 0;
}

namespace {

// Where the X server has the client window: its corner on the root window,
// in device pixels, once the window manager has given it frame extents.
std::optional<QPoint> ServerCorner(const std::string& display, std::uint32_t window)
{
    Connection x(display);
    if (!x.Ok())
        return std::nullopt;
    if (Property(x.c, window, Atom(x.c, "_NET_FRAME_EXTENTS"), XCB_ATOM_CARDINAL).size() < 16)
        return std::nullopt;
    xcb_translate_coordinates_reply_t* r =
        xcb_translate_coordinates_reply(x.c, xcb_translate_coordinates(x.c, window, x.root, 0, 0), nullptr);
    if (!r)
        return std::nullopt;
    const QPoint p(r->dst_x, r->dst_y);
    std::free(r);
    return p;
}

}  // namespace

bool WaitPlaced(const QWidget* w, int boundMs)
{
    const WindowManagerSession* session = CurrentWindowManager();
    QElapsedTimer t;
    t.start();
    auto placed = [&] {
        // A window inside the main window (an MDI child) has no frame of the
        // window manager's: placed once the program has placed it.
        if (!w->isWindow())
            return modUtilForm::PlacementSettled(w);
        if (!session || !FramedNow(w) || !modUtilForm::PlacementSettled(w))
            return false;
        const auto corner = ServerCorner(session->Display(), static_cast<std::uint32_t>(w->winId()));
        const qreal dpr = w->devicePixelRatioF();
        return corner && std::abs(corner->x() - std::lround(w->geometry().x() * dpr)) <= 1 &&
               std::abs(corner->y() - std::lround(w->geometry().y() * dpr)) <= 1;
    };
    while (w->isVisible() && t.elapsed() < boundMs) {
        QCoreApplication::processEvents(QEventLoop::AllEvents, 20);
        if (placed())
            return true;
        std::this_thread::sleep_for(std::chrono::milliseconds(5));
    }
    if (w->isVisible()) {
        const auto corner = session ? ServerCorner(session->Display(), static_cast<std::uint32_t>(w->winId()))
                                    : std::nullopt;
        std::fprintf(stderr, "[ unplaced ] \"%s\": framed %d, settled by the program %d, X corner %s, Qt corner %d,%d\n",
                     w->windowTitle().toUtf8().constData(), FramedNow(w) ? 1 : 0,
                     modUtilForm::PlacementSettled(w) ? 1 : 0,
                     corner ? (std::to_string(corner->x()) + "," + std::to_string(corner->y())).c_str() : "none",
                     w->geometry().x(), w->geometry().y());
    }
    return false;
}

bool WaitWindowManagerAnswered(int boundMs) { return WaitWindowManagerCameRound(boundMs, true); }

bool WaitWindowManagerCameRound(int boundMs, bool keysToo)
{
    const WindowManagerSession* session = CurrentWindowManager();
    auto* x11 = qGuiApp ? qGuiApp->nativeInterface<QNativeInterface::QX11Application>() : nullptr;
    if (!session || !x11 || !x11->connection())
        return false;
    QElapsedTimer t;
    t.start();
    // What the program asked is at the server before the window manager is asked.
    QCoreApplication::processEvents(QEventLoop::AllEvents);
    xcb_connection_t* own = x11->connection();
    xcb_flush(own);
    std::free(xcb_get_input_focus_reply(own, xcb_get_input_focus(own), nullptr));
    Connection x(session->Display());
    if (!x.Ok())
        return false;
    // A window of our own, never shown, whose frame extents the window
    // manager sets once it has come to this request, after every earlier one.
    const xcb_window_t probe = xcb_generate_id(x.c);
    const std::uint32_t mask = XCB_EVENT_MASK_PROPERTY_CHANGE;
    xcb_create_window(x.c, XCB_COPY_FROM_PARENT, probe, x.root, 0, 0, 1, 1, 0, XCB_WINDOW_CLASS_INPUT_OUTPUT,
                      XCB_COPY_FROM_PARENT, XCB_CW_EVENT_MASK, &mask);
    const xcb_atom_t extents = Atom(x.c, "_NET_FRAME_EXTENTS");
    xcb_client_message_event_t e{};
    e.response_type = XCB_CLIENT_MESSAGE;
    e.format = 32;
    e.window = probe;
    e.type = Atom(x.c, "_NET_REQUEST_FRAME_EXTENTS");
    xcb_send_event(x.c, 0, x.root, XCB_EVENT_MASK_SUBSTRUCTURE_NOTIFY | XCB_EVENT_MASK_SUBSTRUCTURE_REDIRECT,
                   reinterpret_cast<const char*>(&e));
    xcb_flush(x.c);
    bool answered = false;
    while (!answered && !t.hasExpired(boundMs)) {
        while (xcb_generic_event_t* ev = xcb_poll_for_event(x.c)) {
            if ((ev->response_type & 0x7f) == XCB_PROPERTY_NOTIFY &&
                reinterpret_cast<xcb_property_notify_event_t*>(ev)->atom == extents)
                answered = true;
            std::free(ev);
        }
        if (!answered)
            std::this_thread::sleep_for(std::chrono::milliseconds(2));
    }
    xcb_destroy_window(x.c, probe);
    if (!answered || !keysToo) {
        xcb_flush(x.c);
        return answered;
    }
    // The keys where the server has them now, and the program's window of those.
    xcb_get_input_focus_reply_t* focus = xcb_get_input_focus_reply(x.c, xcb_get_input_focus(x.c), nullptr);
    const xcb_window_t keys = focus ? focus->focus : static_cast<xcb_window_t>(XCB_NONE);
    std::free(focus);
    // A native child (a video or map surface) holding them counts for its window.
    const auto target = [keys]() -> QWidget* {
        QWidget* w = keys > 1 ? QWidget::find(static_cast<WId>(keys)) : nullptr;
        return w ? w->window() : nullptr;
    };
    const auto taken = [&] { return QApplication::activeWindow() == target(); };
    do {
        QCoreApplication::processEvents(QEventLoop::AllEvents, 20);
        if (taken())
            return true;
        std::this_thread::sleep_for(std::chrono::milliseconds(2));
    } while (!t.hasExpired(boundMs));
    return false;
}
