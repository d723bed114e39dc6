/*
 * Gives the component its own face on the shared ComponentErrTrap. Building a message and trapping
 * an error go through one trap object that carries the component's title, while the log, the hook,
 * the client application and the reset are static calls that need no such object.
 */
#include "components/curves/modErrorTrap.h"

#include <mutex>

namespace qvxFCCCurves02::modErrorTrap {

namespace {

ComponentErrTrap& Trap()
{
    static ComponentErrTrap trap(kComponentTitle, kComponentTitle);
    return trap;
}

} // namespace

bool CanShowUi() { return ComponentErrTrap::CanShowUi(); }

std::shared_ptr<const ClientApp> CurrentClientApp()
{
    // Until a host hands its own over, the component names itself.
    static std::mutex mutex;
    static std::shared_ptr<const ClientApp> shared, own;
    const auto host = ComponentErrTrap::ClientApp();
    if (!host->Title.empty())
        return host;
    std::lock_guard lock(mutex);
    // A new object is made only when the host's pointer changes, so repeated calls return the same
    // one. Holding the old pointer in shared keeps its address from being reused, which makes this
    // comparison reliable.
    if (shared != host) {
        shared = host;
        own = std::make_shared<const ClientApp>(ClientApp{kComponentTitle, host->Path});
    }
    return own;
}

void SetCurrentClientApp(std::shared_ptr<const ClientApp> app) { ComponentErrTrap::SetClientApp(std::move(app)); }

long ErrorNumber(const std::exception* err) { return ComponentErrTrap::ErrorNumber(err); }

std::string BuildMessage(const std::string& location, const std::exception* err)
{
    return Trap().BuildMessage(location, err);
}

std::filesystem::path ErrorLogPath() { return ComponentErrTrap::ErrorLogPath(); }

bool WriteErrorLog(const std::string& text) { return ComponentErrTrap::WriteErrorLog(text); }

void ErrTrap(const std::string& location, bool& showMsg, const std::exception* err)
{
    Trap().ErrTrap(location, showMsg, err);
}

void SetEndProgramHook(std::function<void(int)> hook) { ComponentErrTrap::SetEndProgramHook(std::move(hook)); }

void ResetForTests() { ComponentErrTrap::ResetForTests(); }

} // namespace qvxFCCCurves02::modErrorTrap
