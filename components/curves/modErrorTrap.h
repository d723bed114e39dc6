// The curves component's error trap: the components' shared trap of
// platform/trap configured for this component (it asks for every error number,
// keeps no error count, never forces a shutdown and saves no job).
//
// It logs one dated line ("mm/dd/yy hh:mm:ss" and the message) to "qvxErrorLog.txt" in the
// client application's folder and, when the caller's switch is on, has the host program's
// windows ask "Attempt to Continue?"; No ends the host program with the error number.
// Without a host that can show a window on the calling thread (tests without one, the
// path-loss server, worker threads) it logs and does not ask.
#pragma once

#include "platform/trap/ComponentErrTrap.h"

#include <filesystem>
#include <functional>
#include <memory>
#include <stdexcept>
#include <string>

namespace qvxFCCCurves02 {

// The host program as the component sees it: its title for the messages and the folder
// where the component writes its error log.
using ClientApp = ComponentClientApp;
// A run-time error of the component with its classic error number (6 overflow, ...).
using ComponentError = ::ComponentError;

inline constexpr const char* kComponentTitle = "qvxFCCCurves02";
inline constexpr const char* kErrorLogName = "qvxErrorLog.txt";

namespace modErrorTrap {

// The client application shared by every Model of the process. Before a host hands its
// own over, the component's: title "qvxFCCCurves02", folder the per-user data folder
// ($XDG_DATA_HOME/orbalyx), since program folders are read-only on Linux.
std::shared_ptr<const ClientApp> CurrentClientApp();
// Replaces the client application; an empty pointer changes nothing.
void SetCurrentClientApp(std::shared_ptr<const ClientApp> app);

// location: "<object>:<procedure>:<line>"; showMsg: ask the user when true; err: the error,
// or nullptr when there is none.
void ErrTrap(const std::string& location, bool& showMsg, const std::exception* err);

// The message the trap logs and shows.
std::string BuildMessage(const std::string& location, const std::exception* err);
long ErrorNumber(const std::exception* err);

std::filesystem::path ErrorLogPath();
// Appends one dated line; on failure shows "Unable to write to Error Log!" (when a window
// can be shown) and returns false.
bool WriteErrorLog(const std::string& text);

// True when the host program's windows can be shown on the calling thread.
bool CanShowUi();

// Ends the host program with an exit code (default: std::exit). Tests install a recorder.
void SetEndProgramHook(std::function<void(int)> hook);

// Back to the component's own application object and the default end hook.
void ResetForTests();

} // namespace modErrorTrap
} // namespace qvxFCCCurves02
