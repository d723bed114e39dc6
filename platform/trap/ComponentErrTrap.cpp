/*
 * Turns an error reported by a component into a log line, an optional question and, when errors
 * come too fast or the answer is No, the end of the program. ErrTrap drives this: it updates the
 * error rate, builds one message, logs it, and only then ends the program or asks. Host, client
 * application, end hook and clock are shared by the process and copied out under g_mutex; the lock
 * is released before they are used, because the mutex is not recursive. The rate counters belong
 * to the single trap object.
 */
#include "platform/trap/ComponentErrTrap.h"

#include <atomic>
#include <cstdlib>
#include <ctime>
#include <fstream>
#include <mutex>
#include <new>
#include <sstream>

namespace {

constexpr const char* kErrorLogName = "qvxErrorLog.txt";
constexpr int kMaxErrorRate = 60;
constexpr auto kErrorRateWindow = std::chrono::seconds(60);
constexpr long kNeverAsk = 401;

std::mutex g_mutex;
std::shared_ptr<const ComponentClientApp> g_client;
std::shared_ptr<ComponentTrapHost> g_host;
std::function<void(int)> g_endHook;
// Means that the default end has not run; ExitStatusPassed turns it into an empty optional.
constexpr int kNoExitStatus = -1;
std::atomic<int> g_exitStatusPassed{kNoExitStatus};
std::function<std::chrono::steady_clock::time_point()> g_clock;
// Per thread, so a trap running on one thread does not reduce an error on another to a mere log
// line.
thread_local bool t_inTrap = false;

// A variable set to an empty text counts as unset. With only HOME=/home/u the result is
// /home/u/.local/share/orbalyx; with neither variable it lies under the temporary folder.
std::filesystem::path UserDataFolder()
{
    if (const char* xdg = std::getenv("XDG_DATA_HOME"); xdg && *xdg)
        return std::filesystem::path(xdg) / "orbalyx";
    if (const char* home = std::getenv("HOME"); home && *home)
        return std::filesystem::path(home) / ".local" / "share" / "orbalyx";
    return std::filesystem::temp_directory_path() / "orbalyx";
}

std::shared_ptr<const ComponentClientApp> OwnApp()
{
    return std::make_shared<const ComponentClientApp>(ComponentClientApp{std::string(), UserDataFolder()});
}

// Keeps a log entry on one line. In a CR LF pair the CR is dropped and the LF becomes the blank,
// so the pair gives one blank, not two; a lone CR or LF gives one as well.
std::string OneLine(const std::string& text)
{
    std::string out;
    out.reserve(text.size());
    for (std::size_t i = 0; i < text.size(); ++i) {
        if (text[i] == '\r' && i + 1 < text.size() && text[i + 1] == '\n')
            continue;
        out += (text[i] == '\r' || text[i] == '\n') ? ' ' : text[i];
    }
    return out;
}

void EndProgram(int code)
{
    // Copied out so that the hook runs unlocked and may itself call functions that take g_mutex.
    std::function<void(int)> hook;
    {
        std::lock_guard lock(g_mutex);
        hook = g_endHook;
    }
    // A hook may return, so the callers of EndProgram must be ready to go on after it.
    if (hook) {
        hook(code);
        return;
    }
    // Stored before std::exit, which runs the exit handlers: a handler can then read it through
    // ExitStatusPassed.
    g_exitStatusPassed = code;
    std::exit(code);
}

std::chrono::steady_clock::time_point Now()
{
    std::function<std::chrono::steady_clock::time_point()> clock;
    {
        std::lock_guard lock(g_mutex);
        clock = g_clock;
    }
    return clock ? clock() : std::chrono::steady_clock::now();
}

// Clears the flag on each way out of ErrTrap, early returns and exceptions included. A flag left
// set would reduce later errors on this thread to log lines.
struct TrapGuard {
    TrapGuard() { t_inTrap = true; }
    ~TrapGuard() { t_inTrap = false; }
    TrapGuard(const TrapGuard&) = delete;
    TrapGuard& operator=(const TrapGuard&) = delete;
};

}  // namespace

ComponentErrTrap::ComponentErrTrap(std::string componentTitle, std::string componentFileName, Options options)
    : title_(std::move(componentTitle)), fileName_(std::move(componentFileName)), options_(options)
{
}

ComponentErrTrap::ComponentErrTrap(std::string componentTitle, std::string componentFileName)
    : ComponentErrTrap(std::move(componentTitle), std::move(componentFileName), Options{})
{
}

std::shared_ptr<ComponentTrapHost> ComponentErrTrap::Host()
{
    // The returned copy keeps the host alive while a trap uses it, even if SetHost replaces it
    // meanwhile.
    std::lock_guard lock(g_mutex);
    return g_host;
}

void ComponentErrTrap::SetHost(std::shared_ptr<ComponentTrapHost> host)
{
    std::lock_guard lock(g_mutex);
    g_host = std::move(host);
}

bool ComponentErrTrap::CanShowUi()
{
    const auto host = Host();
    return host && host->CanShow();
}

bool ComponentErrTrap::Notify(const std::string& text, const std::string& title)
{
    const auto host = Host();
    if (!host || !host->CanShow())
        return false;
    host->Show(ComponentTrapHost::Box::Notice, text, title);
    return true;
}

std::shared_ptr<const ComponentClientApp> ComponentErrTrap::ClientApp()
{
    std::lock_guard lock(g_mutex);
    if (!g_client)
        g_client = OwnApp();
    return g_client;
}

void ComponentErrTrap::SetClientApp(std::shared_ptr<const ComponentClientApp> app)
{
    // With the creation on demand in ClientApp this keeps the pointer non-null, which HostTitle
    // and ErrorLogPath rely on.
    if (!app)
        return;
    std::lock_guard lock(g_mutex);
    g_client = std::move(app);
}

long ComponentErrTrap::ErrorNumber(const std::exception* err)
{
    if (!err)
        return 0;
    // Tested first because it carries its own number; the tests below go by type and also match
    // derived classes.
    if (const auto* e = dynamic_cast<const ComponentError*>(err))
        return e->Number;
    if (dynamic_cast<const std::bad_alloc*>(err))
        return 7;   // out of memory
    if (dynamic_cast<const std::overflow_error*>(err))
        return 6;   // overflow
    if (dynamic_cast<const std::out_of_range*>(err))
        return 9;   // subscript out of range
    if (dynamic_cast<const std::invalid_argument*>(err))
        return 5;   // invalid call or argument
    return 440;     // automation error
}

std::string ComponentErrTrap::HostTitle() const
{
    const auto app = ClientApp();
    return app->Title.empty() ? title_ : app->Title;
}

std::string ComponentErrTrap::BuildMessage(const std::string& location, const std::exception* err) const
{
    const std::string host = HostTitle();
    std::ostringstream m;
    if (err)
        m << err->what() << '\n' << "In " << host << "::" << fileName_ << '\n' << location << '\n'
          << "Error Number: " << ErrorNumber(err);
    else
        m << "Error In " << host << "::" << title_ << '\n' << location;
    if (options_.countErrorRate)
        m << '\n' << "ERate:" << count_;
    return m.str();
}

std::filesystem::path ComponentErrTrap::ErrorLogPath() { return ClientApp()->Path / kErrorLogName; }

bool ComponentErrTrap::WriteErrorLog(const std::string& text)
{
    bool ok = false;
    try {
        const auto path = ErrorLogPath();
        std::error_code ec;
        // This overload reports failure through ec instead of throwing; a folder that could not be
        // made shows up as a failed stream below.
        std::filesystem::create_directories(path.parent_path(), ec);
        const std::time_t t = std::time(nullptr);
        std::tm tm{};
        localtime_r(&t, &tm);
        char stamp[32];
        std::strftime(stamp, sizeof stamp, "%m/%d/%y %H:%M:%S", &tm);
        std::ofstream out(path, std::ios::app);
        out << stamp << ' ' << OneLine(text) << '\n';
        // Flushed before the test, since a write error may appear only when the buffer goes out.
        out.flush();
        ok = static_cast<bool>(out);
    } catch (...) {
        ok = false;
    }
    if (!ok) {
        // Showing the box may throw too. Swallowing that lets ErrTrap call this function from its
        // own catch blocks.
        try {
            if (const auto host = Host(); host && host->CanShow())
                host->Show(ComponentTrapHost::Box::Critical, "Unable to write to Error Log!", ClientApp()->Title);
        } catch (...) {
        }
    }
    return ok;
}

void ComponentErrTrap::ErrTrap(const std::string& location, bool& showMsg, const std::exception* err)
{
    const std::string failure = HostTitle() + ":modErrorTrap:ErrTrap:0";
    if (t_inTrap) {   // an error raised while the trap runs is logged, never trapped again
        WriteErrorLog(failure + " " + location);
        return;
    }
    // Made only after the re-entry test: a guard in the nested call would clear the flag on return
    // while the outer trap still runs.
    TrapGuard guard;
    try {
        const auto host = Host();
        const bool canShow = host && host->CanShow();
        if (canShow)
            host->TrapEntered();
        if (options_.countErrorRate) {
            const auto now = Now();
            // The first error of a run gives 0 and each one less than 60 seconds after its
            // predecessor adds 1, so the limit is passed at 61, with the 62nd error. A gap of
            // exactly 60 seconds starts a new run.
            if (haveLast_ && now - last_ < kErrorRateWindow)
                ++count_;
            else
                count_ = 0;
            haveLast_ = true;
            last_ = now;
        }
        const std::string message = BuildMessage(location, err);
        WriteErrorLog(message);
        const long number = ErrorNumber(err);
        if (options_.countErrorRate && count_ > kMaxErrorRate) {
            // Cleared so that counting starts afresh if an end hook returns.
            count_ = 0;
            haveLast_ = false;
            if (canShow)
                host->Show(ComponentTrapHost::Box::Critical,
                           title_ + " is generating excessive errors!" + "\n" + "This Program will now be shut down",
                           HostTitle());
            WriteErrorLog("Forced Shutdown!");
            EndProgram(static_cast<int>(number));
            return;
        }
        // Must come before the question; showMsg is a reference, so the caller sees it cleared as
        // well.
        if (showMsg && options_.skipAskFor401 && number == kNeverAsk)
            showMsg = false;
        if (showMsg && canShow) {
            if (!host->Show(ComponentTrapHost::Box::AskToContinue, message, HostTitle()))
                EndProgram(static_cast<int>(number));
        }
    } catch (const std::exception& e) {
        WriteErrorLog(failure + " " + e.what());
    } catch (...) {
        WriteErrorLog(failure);
    }
}

std::optional<int> ComponentErrTrap::ExitStatusPassed()
{
    // Read once, so that the test and the result use the same value.
    const int status = g_exitStatusPassed;
    return status == kNoExitStatus ? std::nullopt : std::optional<int>(status);
}

void ComponentErrTrap::SetEndProgramHook(std::function<void(int)> hook)
{
    std::lock_guard lock(g_mutex);
    g_endHook = std::move(hook);
}

void ComponentErrTrap::SetClockForTests(std::function<std::chrono::steady_clock::time_point()> clock)
{
    std::lock_guard lock(g_mutex);
    g_clock = std::move(clock);
}

void ComponentErrTrap::ResetForTests()
{
    std::lock_guard lock(g_mutex);
    g_client = OwnApp();
    g_host = nullptr;
    g_endHook = nullptr;
    g_clock = nullptr;
}
