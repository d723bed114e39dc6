#pragma once
// The program's error trap and error log.
//
// Library code throws; every entry point (event handler, timer tick, runner
// task, component method) catches and calls ErrTrap with a location text of
// the form "<object>:<procedure>:<step>", e.g. "frmMain" ":RunItem:" "12":
//
//     try { ... } catch (...) {
//         modErrorTrap::ErrTrap("frmMain:RunItem:" + std::to_string(step), show,
//                               std::current_exception());
//     }
//
// ErrTrap appends one dated line to "qvxErrorLog.txt" in the per-user folder
// (the install folder is read-only on Linux), asks "Attempt to Continue?" when
// the caller's flag is on (never for error 401), and ends the program on No.
// More than 60 errors, each less than 60 seconds after the one before, force a
// shutdown: the user is told, "Forced Shutdown!" is logged, the open job is
// saved through the save hook and the program ends through the end hook.
//
// The trap never re-enters itself: an error raised while it runs (by the
// message box, the save hook, the log) is written to the log and nothing more.
//
// The in-process components carry their own smaller trap
// (platform/trap/ComponentErrTrap.h), which logs and counts but never shows a
// window: InstallComponentTrapHost lends it this program's windows, so a
// component error reached from a user action still asks "Attempt to
// Continue?" here (app/core/ComponentTrapHost.h).

#include <chrono>
#include <cstddef>
#include <cstdint>
#include <exception>
#include <filesystem>
#include <functional>
#include <optional>
#include <stdexcept>
#include <string>

// The run-time error object of the program, after the classic Err object:
// a number, a description and the source that raised it. It is also the
// exception that library code throws when a specific error number matters
// (e.g. ErrObject(5, "Null Polygon", "Polygon.AddSequence")).
class ErrObject : public std::runtime_error {
public:
    ErrObject(long number, const std::string& description, const std::string& source = std::string())
        : std::runtime_error(description), Number(number), Description(description), Source(source) {}

    // The error object of any exception: an ErrObject as it is; standard
    // exceptions get the classic error number of their kind (7 out of memory,
    // 9 subscript out of range, 6 overflow, 5 invalid argument, 75 file
    // access) and their what() text; anything else is 440 with a generic text.
    static ErrObject FromException(const std::exception& e);
    static ErrObject FromExceptionPtr(const std::exception_ptr& p);

    long Number = 0;
    std::string Description;
    std::string Source;
};

namespace modErrorTrap {

// The error number for which the trap never asks (the caller's flag is cleared).
inline constexpr long kNeverAskErrorNumber = 401;
// More than this many errors in a row, each within kErrorRateWindow of the one
// before, force a shutdown.
inline constexpr int kMaxErrorRate = 60;
inline constexpr std::chrono::seconds kErrorRateWindow{60};

inline constexpr const char* kErrorLogName = "qvxErrorLog.txt";

// --- The trap -------------------------------------------------------------

// location: "<object>:<procedure>:<step>" (or one of the older forms the
// callers use); showMsg: in and out, cleared for error 401; err: the error
// (nullptr when there is none); extra: kept for the callers' four-argument
// form, not used.
void ErrTrap(const std::string& location, bool& showMsg, const ErrObject* err,
             const std::string& extra = std::string());
void ErrTrap(const std::string& location, bool& showMsg, const ErrObject& err,
             const std::string& extra = std::string());
void ErrTrap(const std::string& location, bool& showMsg, const std::exception& err,
             const std::string& extra = std::string());
void ErrTrap(const std::string& location, bool& showMsg, const std::exception_ptr& err,
             const std::string& extra = std::string());
// No error object (a trap called outside an error).
inline void ErrTrap(const std::string& location, bool& showMsg, std::nullptr_t,
                    const std::string& extra = std::string())
{
    ErrTrap(location, showMsg, static_cast<const ErrObject*>(nullptr), extra);
}

// Appends "mm/dd/yy hh:mm:ss" + " " + text as one line to the error log
// (line breaks inside the text become blanks so an entry stays one line).
// Shows "Unable to write to Error Log!" (critical) when the file cannot be
// written and returns false.
bool WriteErrorLog(const std::string& text);
std::filesystem::path ErrorLogPath();
// The dated line WriteErrorLog writes for `text` at `when` (local time).
std::string FormatLogLine(const std::string& text, std::chrono::system_clock::time_point when);

// --- Active flags -----------------------------------------------------------

// True when bit value 2 of the active-flags word is set (the new-job wizard
// is running). The argument is not used.
bool IsActive(int unused = 0);
// ORs the value into the word when IsActive() is false; else nothing.
void SetActiveFlag(long value);
// XORs the value into the word when IsActive() is true; else nothing.
void ToggleActiveFlag(long value);
long ActiveFlags();

// True when the program runs under a debugger (the Linux counterpart of
// running inside the development environment).
bool VBDesignEnvironment();
// The same test under the name some callers use.
inline bool DesignEnvironment() { return VBDesignEnvironment(); }

// --- Hooks and identity -------------------------------------------------------

// Saves the open job before a forced shutdown. CONTRACT: the hook writes the
// job whole to a temporary name and renames it into place, so a failure part
// way never damages the previous job file. It may throw: the trap logs the
// failure and still ends the program.
void SetSaveJobHook(std::function<void()> hook);
// Ends the program with an exit code. The default asks the Qt event loop to
// quit (the calling procedure still finishes), exits at once when no loop
// runs, and only stops under a debugger; tests install one that records the
// call and returns.
void SetEndProgramHook(std::function<void(int exitCode)> hook);
// True when an end hook is installed (the main window installs one that ends
// the program the way File > Exit does, unless a test has its own).
bool HasEndProgramHook();
// Ends the program through the end hook (used by the trap and its component
// variant).
void EndProgram(int exitCode);
// The status the trap's own exit (no end hook, no event loop) passed, empty
// while it has not ended the program: a handler run by the exit ends the
// process with it.
std::optional<int> ExitStatusPassed();

// The program's title and file name used in the messages (defaults: the Qt
// application name, or "Orbalyx", and "orbalyx").
void SetProgramIdentity(const std::string& title, const std::string& fileName);
std::string ProgramTitle();
std::string ProgramFileName();

// The clock the error-rate rule reads; tests install a fake one.
void SetClock(std::function<std::chrono::steady_clock::time_point()> clock);

// The current error-rate count.
int ErrorRate();

// Back to the start-up state: count, flags, hooks, identity, clock.
void ResetForTests();

}  // namespace modErrorTrap
