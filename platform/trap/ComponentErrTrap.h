// The error trap every in-process component carries (the curves today, the
// later engines as they come), configured per component.
//
// A trap logs one dated line ("mm/dd/yy hh:mm:ss" and the message on one line)
// to "qvxErrorLog.txt" in the host program's folder and counts. It never shows
// anything itself: an engine runs in programs without windows (the path-loss
// server, tools, worker threads), so the question "Attempt to Continue?" and
// the shutdown notice belong to the host's windows, which the host program
// hands over as a ComponentTrapHost at start-up. When the caller's flag is on
// and the host can ask now, the host asks; No ends the host program with the
// error number. Without a host, or when the host cannot ask on this thread, the
// trap logs and does not ask. Options per component: count the error rate
// (more than 60 errors, each less than 60 seconds after the one before, end
// the program; no job is saved) and leave error 401 unasked. The trap never
// re-enters itself: an error raised while it runs is logged.
//
// The host (title, log folder, windows) is shared by every component of the
// process: the program hands it over once at start-up.
#pragma once

#include <chrono>
#include <cstddef>
#include <exception>
#include <filesystem>
#include <functional>
#include <memory>
#include <optional>
#include <stdexcept>
#include <string>

// The host program as the components see it: its title for the messages and
// the folder where they write their error log.
struct ComponentClientApp {
    std::string Title;
    std::filesystem::path Path;
};

// A run-time error of a component with its classic error number (6 overflow, ...).
class ComponentError : public std::runtime_error {
public:
    ComponentError(long number, const std::string& description)
        : std::runtime_error(description), Number(number) {}
    long Number;
};

// The host program's windows as a component's trap sees them. Only the host
// knows whether a window can be shown on the calling thread.
class ComponentTrapHost {
public:
    enum class Box {
        AskToContinue,   // the message and "Attempt to Continue?", Yes/No, critical; true = Yes
        Critical,        // OK only, critical
        Notice,          // OK only
    };
    virtual ~ComponentTrapHost() = default;
    // True when a window can be shown on the calling thread now.
    virtual bool CanShow() const = 0;
    // A trap starts: a busy pointer the host put up is taken down.
    virtual void TrapEntered() = 0;
    // Shows `text` under `title`; the answer matters for AskToContinue only.
    virtual bool Show(Box box, const std::string& text, const std::string& title) = 0;
};

class ComponentErrTrap {
public:
    struct Options {
        // Keep the 60-errors-in-60-seconds shutdown (with "ERate:" in the message).
        bool countErrorRate = false;
        // Never ask for error 401, as the main program does.
        bool skipAskFor401 = false;
    };

    // componentTitle names the component in messages without an error;
    // componentFileName ("qvxFCCCurves02") in messages with one.
    ComponentErrTrap(std::string componentTitle, std::string componentFileName, Options options);
    ComponentErrTrap(std::string componentTitle, std::string componentFileName);

    // location: "<object>:<procedure>:<line>"; showMsg: ask when true (cleared
    // for 401 when the options say so); err: the error, or nullptr.
    void ErrTrap(const std::string& location, bool& showMsg, const std::exception* err);
    void ErrTrap(const std::string& location, bool& showMsg, const std::exception& err) { ErrTrap(location, showMsg, &err); }
    void ErrTrap(const std::string& location, bool& showMsg, std::nullptr_t) { ErrTrap(location, showMsg, static_cast<const std::exception*>(nullptr)); }

    // The message the trap logs and shows.
    std::string BuildMessage(const std::string& location, const std::exception* err) const;
    int ErrorRate() const { return count_; }
    const std::string& Title() const { return title_; }

    // --- What every component of the process shares --------------------------------
    // The host; before one is handed over: an empty title (each trap then
    // names its own component) and the per-user data folder
    // ($XDG_DATA_HOME/orbalyx), since program folders are read-only on Linux.
    static std::shared_ptr<const ComponentClientApp> ClientApp();
    // Replaces the host; an empty pointer changes nothing.
    static void SetClientApp(std::shared_ptr<const ComponentClientApp> app);
    static std::filesystem::path ErrorLogPath();
    // Appends one dated line; on failure shows "Unable to write to Error Log!"
    // (when a window can be shown) and returns false.
    static bool WriteErrorLog(const std::string& text);
    // The classic number of an error: ComponentError's own, else by kind
    // (7 out of memory, 6 overflow, 9 subscript, 5 invalid argument, 440 other).
    static long ErrorNumber(const std::exception* err);
    // True when the host's windows can be shown on this thread (false without a host).
    static bool CanShowUi();
    // Shows an OK-only notice through the host when it can show one; false when
    // nothing was shown.
    static bool Notify(const std::string& text, const std::string& title);
    // The host's windows; an empty pointer leaves the traps without one (they
    // then log and never ask).
    static void SetHost(std::shared_ptr<ComponentTrapHost> host);
    static std::shared_ptr<ComponentTrapHost> Host();
    // Ends the host program with an exit code (default: std::exit).
    static void SetEndProgramHook(std::function<void(int)> hook);
    // The status the default end passed to std::exit, empty while it has not
    // ended the program: a handler run by the exit ends the process with it.
    static std::optional<int> ExitStatusPassed();
    // The clock of the error rate (tests step it).
    static void SetClockForTests(std::function<std::chrono::steady_clock::time_point()> clock);
    // Back to the components' own host (no windows), the default end hook and clock.
    static void ResetForTests();

private:
    std::string HostTitle() const;

    std::string title_;
    std::string fileName_;
    Options options_;
    int count_ = 0;
    bool haveLast_ = false;
    std::chrono::steady_clock::time_point last_{};
};
