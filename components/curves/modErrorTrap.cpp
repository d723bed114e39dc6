#include "components/curves/modErrorTrap.h"

#include "platform/ui/MsgBox.h"

#include <QApplication>
#include <QCoreApplication>
#include <QThread>

#include <cstdlib>
#include <ctime>
#include <fstream>
#include <mutex>
#include <new>
#include <sstream>

namespace qvxFCCCurves02::modErrorTrap {

namespace {

std::mutex g_mutex;
std::shared_ptr<const ClientApp> g_client;
std::function<void(int)> g_endHook;
thread_local bool t_inTrap = false;

std::filesystem::path UserDataFolder()
{
    if (const char* xdg = std::getenv("XDG_DATA_HOME"); xdg && *xdg)
        return std::filesystem::path(xdg) / "orbalyx";
    if (const char* home = std::getenv("HOME"); home && *home)
        return std::filesystem::path(home) / ".local" / "share" / "orbalyx";
    return std::filesystem::temp_directory_path() / "orbalyx";
}

std::shared_ptr<const ClientApp> OwnApp()
{
    return std::make_shared<const ClientApp>(ClientApp{kComponentTitle, UserDataFolder()});
}

std::string OneLine(const std::string& text)
{
    std::string out;
    out.reserve(text.size());
    for (std::size_t i = 0; i < text.size(); ++i) {
        if (text[i] == '\r' && i + 1 < text.size() && text[i + 1] == '\n') continue;
        out += (text[i] == '\r' || text[i] == '\n') ? ' ' : text[i];
    }
    return out;
}

void EndProgram(int code)
{
    std::function<void(int)> hook;
    {
        std::lock_guard lock(g_mutex);
        hook = g_endHook;
    }
    if (hook) {
        hook(code);
        return;
    }
    std::exit(code);
}

struct TrapGuard {
    TrapGuard() { t_inTrap = true; }
    ~TrapGuard() { t_inTrap = false; }
    TrapGuard(const TrapGuard&) = delete;
    TrapGuard& operator=(const TrapGuard&) = delete;
};

} // namespace

bool CanShowUi()
{
    auto* app = QCoreApplication::instance();
    return app && qobject_cast<QApplication*>(app) && QThread::currentThread() == app->thread();
}

std::shared_ptr<const ClientApp> CurrentClientApp()
{
    std::lock_guard lock(g_mutex);
    if (!g_client) g_client = OwnApp();
    return g_client;
}

void SetCurrentClientApp(std::shared_ptr<const ClientApp> app)
{
    if (!app) return;
    std::lock_guard lock(g_mutex);
    g_client = std::move(app);
}

long ErrorNumber(const std::exception* err)
{
    if (!err) return 0;
    if (const auto* e = dynamic_cast<const ComponentError*>(err)) return e->Number;
    if (dynamic_cast<const std::bad_alloc*>(err)) return 7;         // out of memory
    if (dynamic_cast<const std::overflow_error*>(err)) return 6;    // overflow
    if (dynamic_cast<const std::out_of_range*>(err)) return 9;      // subscript out of range
    if (dynamic_cast<const std::invalid_argument*>(err)) return 5;  // invalid call or argument
    return 440;                                                      // automation error
}

std::string BuildMessage(const std::string& location, const std::exception* err)
{
    const auto app = CurrentClientApp();
    std::ostringstream m;
    if (err)
        m << err->what() << '\n' << "In " << app->Title << "::" << kComponentTitle << '\n'
          << location << '\n' << "Error Number: " << ErrorNumber(err);
    else
        m << "Error In " << app->Title << "::" << kComponentTitle << '\n' << location;
    return m.str();
}

std::filesystem::path ErrorLogPath()
{
    return CurrentClientApp()->Path / kErrorLogName;
}

bool WriteErrorLog(const std::string& text)
{
    bool ok = false;
    try {
        const auto path = ErrorLogPath();
        std::error_code ec;
        std::filesystem::create_directories(path.parent_path(), ec);
        const std::time_t t = std::time(nullptr);
        std::tm tm{};
        localtime_r(&t, &tm);
        char stamp[32];
        std::strftime(stamp, sizeof stamp, "%m/%d/%y %H:%M:%S", &tm);
        std::ofstream out(path, std::ios::app);
        out << stamp << ' ' << OneLine(text) << '\n';
        out.flush();
        ok = static_cast<bool>(out);
    } catch (...) {
        ok = false;
    }
    if (!ok && CanShowUi()) {
        try {
            MsgBox(std::string("Unable to write to Error Log!"), vbOKOnly + vbCritical,
                   CurrentClientApp()->Title);
        } catch (...) {
        }
    }
    return ok;
}

void ErrTrap(const std::string& location, bool& showMsg, const std::exception* err)
{
    const std::string failure = CurrentClientApp()->Title + ":modErrorTrap:ErrTrap:0";
    if (t_inTrap) { // an error raised while the trap runs is logged, never trapped again
        WriteErrorLog(failure + " " + location);
        return;
    }
    TrapGuard guard;
    try {
        if (CanShowUi())
            while (QApplication::overrideCursor()) QApplication::restoreOverrideCursor();
        const std::string message = BuildMessage(location, err);
        WriteErrorLog(message);
        if (showMsg && CanShowUi()) {
            if (MsgBox(message + "\n" + "Attempt to Continue?", vbYesNo + vbCritical,
                       CurrentClientApp()->Title) == vbNo)
                EndProgram(static_cast<int>(ErrorNumber(err)));
        }
    } catch (const std::exception& e) {
        WriteErrorLog(failure + " " + e.what());
    } catch (...) {
        WriteErrorLog(failure);
    }
}

void SetEndProgramHook(std::function<void(int)> hook)
{
    std::lock_guard lock(g_mutex);
    g_endHook = std::move(hook);
}

void ResetForTests()
{
    std::lock_guard lock(g_mutex);
    g_client = OwnApp();
    g_endHook = nullptr;
}

} // namespace qvxFCCCurves02::modErrorTrap
