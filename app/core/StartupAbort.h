// Thrown by a start-up step (or by what it calls) when the program must end
// before it runs: a second instance, a broken installation, the user declining
// to locate a missing folder. Main turns it into the process exit code.
#pragma once

#include <stdexcept>
#include <string>

class StartupAbort : public std::runtime_error {
public:
    explicit StartupAbort(const std::string& why, int exitCode = 1)
        : std::runtime_error(why), exitCode_(exitCode) {}
    int exitCode() const { return exitCode_; }

private:
    int exitCode_;
};
