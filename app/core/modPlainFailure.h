#pragma once
// Expected failures of a user action, told plainly.
//
// A file that cannot be read or written, an optional map that is not
// installed, a file that is not what its name claims: these are the user's
// ordinary conditions, not faults of the program, so they never raise the
// error trap's "Attempt to Continue?" (whose No ends the program). The entry
// point catches, asks TellPlainFailure first and calls the trap only for what
// it refuses:
//
//     } catch (...) {
//         if (!modPlainFailure::TellPlainFailure(std::current_exception(), "frmMain:Export:1"))
//             modErrorTrap::ErrTrap("frmMain:Export:1", show, std::current_exception());
//     }

#include <QString>

#include <exception>
#include <stdexcept>

// An expected failure about one file: the reason ("holds no line weights")
// and the file it concerns.
class PlainFailure : public std::runtime_error {
public:
    PlainFailure(const QString& reason, const QString& path);
    const QString& reason() const { return reason_; }
    const QString& path() const { return path_; }

private:
    QString reason_;
    QString path_;
};

namespace modPlainFailure {

// The message of an expected failure: the reason, then the file on a line of
// its own; std::nullopt-like empty text for anything else.
QString PlainText(const std::exception_ptr& err);

// For a PlainFailure or a FileError (platform/tools): logs "location: text" in
// the error log, shows the text with an OK button and returns true. Anything
// else is left to the caller's trap: returns false, nothing shown.
bool TellPlainFailure(const std::exception_ptr& err, const std::string& location);

}  // namespace modPlainFailure
