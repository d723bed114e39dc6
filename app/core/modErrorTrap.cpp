/*
 * Turns a caught exception into a numbered ErrObject, logs it as one dated line, may ask the user
 * whether to go on, and ends the program when errors follow each other too fast. The ErrTrap
 * overloads convert their argument and meet in the pointer form, which counts, logs, and then
 * either forces the shutdown or asks. Both of these ways to end the program go through EndProgram.
 * The count, flags, hooks and identity live in one State behind a mutex, and the save and end
 * hooks are copied out under the lock but run after it is released. A per-thread flag keeps the
 * trap from nesting.
 */
#include "app/core/modErrorTrap.h"

#include "app/core/AppFolders.h"
#include "platform/ui/MsgBox.h"

#include <QCoreApplication>
#include <QThread>

#include <atomic>
#include <csignal>
#include <cstdlib>
#include <ctime>
#include <filesystem>
#include <fstream>
#include <ios>
#include <mutex>
#include <new>
#include <sstream>
#include <system_error>

namespace fs = std::filesystem;

// --- ErrObject -------------------------------------------------------------------

ErrObject ErrObject::FromException(const std::exception& e)
{
    // Tested first because ErrObject is itself a std::runtime_error: further down it would match
    // none of the kinds and lose its own number and source to 440.
    if (auto* err = dynamic_cast<const ErrObject*>(&e))
        return *err;
    // The classic run-time error numbers of each kind, so the log reads the
    // same as for errors raised by number.
    long number = 440;
    // dynamic_cast also matches derived classes, so std::bad_array_new_length gets 7 too. A plain
    // std::runtime_error or std::logic_error matches no branch and keeps 440.
    if (dynamic_cast<const std::bad_alloc*>(&e))
        number = 7;  // Out of memory
    else if (dynamic_cast<const std::out_of_range*>(&e))
        number = 9;  // Subscript out of range
    else if (dynamic_cast<const std::overflow_error*>(&e) || dynamic_cast<const std::underflow_error*>(&e))
        number = 6;  // Overflow
    else if (dynamic_cast<const std::invalid_argument*>(&e) || dynamic_cast<const std::domain_error*>(&e))
        number = 5;  // Invalid procedure call or argument
    else if (dynamic_cast<const std::ios_base::failure*>(&e) || dynamic_cast<const fs::filesystem_error*>(&e))
        number = 75;  // Path/File access error
    const char* what = e.what();
    return ErrObject(number, (what && *what) ? what : "Automation error", "");
}

ErrObject ErrObject::FromExceptionPtr(const std::exception_ptr& p)
{
    // Rethrowing a null pointer is undefined, and std::current_exception() gives null when called
    // outside a handler.
    if (!p)
        return ErrObject(440, "Unknown error");
    // The held exception can only be looked at by throwing it again. A thrown value that is no
    // std::exception, such as an int, ends in the second handler.
    try {
        std::rethrow_exception(p);
    } catch (const std::exception& e) {
        return FromException(e);
    } catch (...) {
        return ErrObject(440, "Unknown error");
    }
}

namespace modErrorTrap {
namespace {

using Clock = std::chrono::steady_clock;

// Shared by all threads; lock the mutex around each access. It is recursive, so code called while
// the lock is held, such as an installed clock, can call back into this module on the same thread
// without a deadlock.
struct State {
    std::recursive_mutex mutex;
    int count = 0;
    // False until the first error, when `last` holds no real time to compare with.
    bool haveLast = false;
    Clock::time_point last{};
    long activeFlags = 0;
    std::function<void()> saveJob;
    std::function<void(int)> endProgram;
    std::function<Clock::time_point()> clock;
    std::string title;
    std::string fileName;
};

State& S()
{
    // Built on the first call, so the trap also works for code that runs during static
    // initialisation.
    static State s;
    return s;
}

// Set while this thread is inside a trap: a second call from inside (the
// message box, a hook, the log) is only logged.
thread_local bool t_inTrap = false;

// Clears the flag on every way out of the scope, exceptions and early returns included. It sets
// false rather than the earlier value, so it may only be created where the flag is still false.
class TrapGuard {
public:
    explicit TrapGuard(bool& flag) : flag_(flag) { flag_ = true; }
    ~TrapGuard() { flag_ = false; }
    TrapGuard(const TrapGuard&) = delete;
    TrapGuard& operator=(const TrapGuard&) = delete;

private:
    bool& flag_;
};

// Message boxes only where the message-box service can show one (a program
// with windows, or a test's scripted service) and on the thread that owns the
// application; a trap called from a worker thread, or in a program without
// windows, logs without asking.
bool CanShowUi()
{
    return MsgBoxCanShow();
}

std::string OneLine(std::string text)
{
    std::string out;
    out.reserve(text.size());
    for (std::size_t i = 0; i < text.size(); ++i) {
        const char c = text[i];
        // CR LF counts as one break and gives one blank: "a\r\nb" becomes "a b", while "a\n\nb"
        // gets two blanks.
        if (c == '\r' || c == '\n') {
            if (c == '\r' && i + 1 < text.size() && text[i + 1] == '\n')
                ++i;
            out += ' ';
        } else {
            out += c;
        }
    }
    return out;
}

bool AppendLine(const fs::path& file, const std::string& text)
{
    std::error_code ec;
    // The error code is ignored here: if the folder is really missing, opening the file fails
    // below and that is what gets reported.
    fs::create_directories(file.parent_path(), ec);
    std::ofstream out(file, std::ios::app | std::ios::binary);
    if (!out)
        return false;
    out << FormatLogLine(text, std::chrono::system_clock::now()) << '\n';
    // Flushed before the stream is tested, so that a write that fails late, as on a full disk,
    // still turns the result false.
    out.flush();
    return static_cast<bool>(out);
}

void ShowLogFailure()
{
    if (!CanShowUi())
        return;
    try {
        MsgBox(std::string("Unable to write to Error Log!"), vbOKOnly + vbCritical, ProgramTitle());
    } catch (...) {
        // Nothing further can report it.
    }
}

// The count of errors in a row, each less than the window after the one
// before; returns the new count.
int CountError(int& count, bool& haveLast, Clock::time_point& last, Clock::time_point now)
{
    // The first error of a row counts 0. Errors at 0, 30 and 85 seconds give 0, 1 and 2, since
    // each gap is measured from the error before, not from the first; a gap of exactly 60 seconds
    // starts again at 0.
    if (haveLast && now - last < kErrorRateWindow)
        ++count;
    else
        count = 0;
    haveLast = true;
    last = now;
    return count;
}

// The same text serves the log and the message box: the box shows its line breaks, the log
// flattens them to blanks.
std::string BuildMainMessage(const std::string& location, const ErrObject* err, int count)
{
    std::ostringstream m;
    if (err)
        m << err->Description << '\n' << "In " << ProgramTitle() << "::" << ProgramFileName() << '\n' << location
          << '\n' << "Error Number: " << err->Number << '\n' << "ERate:" << count;
    else
        m << "Error In " << ProgramTitle() << "::" << ProgramTitle() << '\n' << location << '\n'
          << "ERate:" << count;
    return m.str();
}

std::string TrapFailureText(const std::string& title, const char* what)
{
    std::string text = title + ":modErrorTrap:ErrTrap:0";
    if (what && *what)
        text += std::string(" ") + what;
    return text;
}

// Runs inside ErrTrap with the thread's trap flag set, so an error that the save hook traps itself
// on this thread is logged without starting another shutdown.
void ForcedShutdown(long number)
{
    const std::string title = ProgramTitle();
    if (CanShowUi()) {
        try {
            MsgBox(title + " is generating excessive errors!" + "\n" + "This Program will now be shut down" + "\n" +
                       "After an attempt to save the current job." + "\n",
                   vbOKOnly + vbCritical, title);
        } catch (const std::exception& e) {
            WriteErrorLog(TrapFailureText(title, e.what()));
        } catch (...) {
            WriteErrorLog(TrapFailureText(title, nullptr));
        }
    }
    WriteErrorLog("Forced Shutdown!");
    std::function<void()> save;
    {
        // The count goes back to 0 because EndProgram may return, for instance after a mere quit
        // request; without this the next error would force the shutdown a second time.
        std::lock_guard lock(S().mutex);
        save = S().saveJob;
        S().count = 0;
        S().haveLast = false;
    }
    if (save) {
        // A failed save must not stop the program from ending, so whatever the hook throws goes to
        // the log.
        try {
            save();
        } catch (const std::exception& e) {
            WriteErrorLog(title + ":modErrorTrap:ForcedShutdown:SaveJob " + e.what());
        } catch (...) {
            WriteErrorLog(title + ":modErrorTrap:ForcedShutdown:SaveJob");
        }
    }
    EndProgram(static_cast<int>(number));
}

}  // namespace

// --- log -----------------------------------------------------------------------------

std::string FormatLogLine(const std::string& text, std::chrono::system_clock::time_point when)
{
    // localtime_r fills the caller's own structure, so threads logging at once don't overwrite
    // each other's time. The stamp takes 17 characters of the 32.
    const std::time_t t = std::chrono::system_clock::to_time_t(when);
    std::tm tm{};
    localtime_r(&t, &tm);
    char stamp[32];
    std::strftime(stamp, sizeof stamp, "%m/%d/%y %H:%M:%S", &tm);
    return std::string(stamp) + " " + OneLine(text);
}

fs::path ErrorLogPath()
{
    return AppFolders::UserFolder() / kErrorLogName;
}

// Lets no exception out, even when finding the log's path throws: the trap calls this from its own
// catch handlers, where nothing further would catch it.
bool WriteErrorLog(const std::string& text)
{
    bool ok = false;
    try {
        ok = AppendLine(ErrorLogPath(), text);
    } catch (...) {
        ok = false;
    }
    if (!ok)
        ShowLogFailure();
    return ok;
}

// --- trap ------------------------------------------------------------------------------

void ErrTrap(const std::string& location, bool& showMsg, const ErrObject* err, const std::string& /*extra*/)
{
    const std::string title = ProgramTitle();
    if (t_inTrap) {
        // An error raised while the trap runs: logged, never trapped again.
        std::string text = TrapFailureText(title, nullptr) + " " + location;
        if (err)
            text += " " + err->Description + " Error Number: " + std::to_string(err->Number);
        WriteErrorLog(text);
        return;
    }
    TrapGuard guard(t_inTrap);
    try {
        // The main program's trap leaves the mouse pointer as it is.
        int count = 0;
        {
            // The clock is read under the lock too, so errors from several threads are counted in
            // the order of their times.
            std::lock_guard lock(S().mutex);
            const auto now = S().clock ? S().clock() : Clock::now();
            count = CountError(S().count, S().haveLast, S().last, now);
        }
        const std::string message = BuildMainMessage(location, err, count);
        // Logged before any question, so the entry is on disk even if the user ends the program or
        // the box fails.
        WriteErrorLog(message);

        const long number = err ? err->Number : 0;
        // As the count starts at 0, it first exceeds 60 at 61, which is the 62nd error of a row.
        if (count > kMaxErrorRate) {
            ForcedShutdown(number);
            return;
        }
        // The flag is the caller's own, so it stays off after the return and a caller that keeps
        // it is not asked again.
        if (showMsg && number == kNeverAskErrorNumber)
            showMsg = false;
        if (showMsg && CanShowUi()) {
            // The error number becomes the exit code, or 0 without an error object. EndProgram may
            // return, and then the trap returns to its caller as usual.
            if (MsgBox(message + "\n" + "Attempt to Continue?", vbYesNo + vbCritical, title) == vbNo)
                EndProgram(static_cast<int>(number));
        }
    } catch (const std::exception& e) {
        // Whatever the message box or the end hook throws stops here, so ErrTrap can be called
        // from a catch block without a second exception leaving it.
        WriteErrorLog(TrapFailureText(title, e.what()));
    } catch (...) {
        WriteErrorLog(TrapFailureText(title, nullptr));
    }
}

void ErrTrap(const std::string& location, bool& showMsg, const ErrObject& err, const std::string& extra)
{
    ErrTrap(location, showMsg, &err, extra);
}

void ErrTrap(const std::string& location, bool& showMsg, const std::exception& err, const std::string& extra)
{
    // The converted object lives on this stack frame until the inner call returns, so passing its
    // address is enough.
    const ErrObject e = ErrObject::FromException(err);
    ErrTrap(location, showMsg, &e, extra);
}

void ErrTrap(const std::string& location, bool& showMsg, const std::exception_ptr& err, const std::string& extra)
{
    // A null pointer still counts as an error here (440, "Unknown error"), unlike the nullptr
    // overload, which passes no error object at all.
    const ErrObject e = ErrObject::FromExceptionPtr(err);
    ErrTrap(location, showMsg, &e, extra);
}

// --- active flags ----------------------------------------------------------------------

bool IsActive(int)
{
    std::lock_guard lock(S().mutex);
    return (S().activeFlags & 2) != 0;
}

void SetActiveFlag(long value)
{
    // Once bit 2 is set the word is closed to further values: from 0, setting 1 and then 2 gives
    // 3, and setting 4 after that changes nothing.
    if (IsActive())
        return;
    std::lock_guard lock(S().mutex);
    S().activeFlags |= value;
}

void ToggleActiveFlag(long value)
{
    // With the word at 3, toggling 2 leaves 1 and clears the active state, so a second toggle of 2
    // does nothing.
    if (!IsActive())
        return;
    std::lock_guard lock(S().mutex);
    S().activeFlags ^= value;
}

long ActiveFlags()
{
    std::lock_guard lock(S().mutex);
    return S().activeFlags;
}

bool VBDesignEnvironment()
{
    try {
        std::ifstream status("/proc/self/status");
        std::string line;
        while (std::getline(status, line)) {
            // The label is 10 characters long, and std::stol skips the blank after it. The value
            // is the process id of the tracer, 0 when there is none. If the file cannot be opened
            // the loop never runs and the answer is false.
            if (line.rfind("TracerPid:", 0) == 0)
                return std::stol(line.substr(10)) != 0;
        }
        return false;
    } catch (const std::exception& e) {
        bool show = true;
        // When EndProgram was called by the trap, this call is a nested one and only writes to the
        // log.
        ErrTrap("modErrorTrap:VBDesignEnvironment:0", show, e);
        return false;
    }
}

// --- hooks and identity -------------------------------------------------------------------

void SetSaveJobHook(std::function<void()> hook)
{
    std::lock_guard lock(S().mutex);
    // An empty function removes the hook; the shutdown then skips the save.
    S().saveJob = std::move(hook);
}

void SetEndProgramHook(std::function<void(int)> hook)
{
    std::lock_guard lock(S().mutex);
    S().endProgram = std::move(hook);
}

bool HasEndProgramHook()
{
    std::lock_guard lock(S().mutex);
    return static_cast<bool>(S().endProgram);
}

namespace {
constexpr int kNoExitStatus = -1;
std::atomic<int> gExitStatusPassed{kNoExitStatus};
}  // namespace

// Tries the hook, the debugger stop, the event loop and the plain exit, in that order. The first
// three can return, so code after a call to this must be fit to run.
void EndProgram(int exitCode)
{
    std::function<void(int)> hook;
    {
        std::lock_guard lock(S().mutex);
        // A copy is called, so a hook that installs another one does not destroy the function that
        // is running.
        hook = S().endProgram;
    }
    if (hook) {
        hook(exitCode);
        return;
    }
    // Under a debugger the run stops there instead of ending.
    if (VBDesignEnvironment()) {
        std::raise(SIGTRAP);
        return;
    }
    // A quit request to the event loop, so the calling procedure still
    // finishes; with no loop running yet the process ends at once.
    if (auto* app = QCoreApplication::instance(); app && QThread::currentThread()->loopLevel() > 0) {
        app->exit(exitCode);
        return;
    }
    // Set before std::exit, because the exit handlers run inside that call and read the status
    // through ExitStatusPassed.
    gExitStatusPassed = exitCode;
    std::exit(exitCode);
}

std::optional<int> ExitStatusPassed()
{
    // Read once, so the test and the returned value cannot differ if another thread sets it in
    // between.
    const int status = gExitStatusPassed;
    return status == kNoExitStatus ? std::nullopt : std::optional<int>(status);
}

void SetProgramIdentity(const std::string& title, const std::string& fileName)
{
    std::lock_guard lock(S().mutex);
    S().title = title;
    S().fileName = fileName;
}

std::string ProgramTitle()
{
    {
        std::lock_guard lock(S().mutex);
        // A title set by SetProgramIdentity wins; an empty one falls through to the Qt name.
        if (!S().title.empty())
            return S().title;
    }
    const QString name = QCoreApplication::applicationName();
    return name.isEmpty() ? std::string("Orbalyx") : name.toStdString();
}

std::string ProgramFileName()
{
    std::lock_guard lock(S().mutex);
    return S().fileName.empty() ? std::string("orbalyx") : S().fileName;
}

void SetClock(std::function<std::chrono::steady_clock::time_point()> clock)
{
    std::lock_guard lock(S().mutex);
    // An empty function brings back the real steady clock, since ErrTrap tests for one before
    // calling it.
    S().clock = std::move(clock);
}

int ErrorRate()
{
    std::lock_guard lock(S().mutex);
    return S().count;
}

void ResetForTests()
{
    // The per-thread trap flag and the passed exit status are not part of State and keep their
    // values.
    std::lock_guard lock(S().mutex);
    S().count = 0;
    S().haveLast = false;
    S().last = {};
    S().activeFlags = 0;
    S().saveJob = nullptr;
    S().endProgram = nullptr;
    S().clock = nullptr;
    S().title.clear();
    S().fileName.clear();
}

}  // namespace modErrorTrap
