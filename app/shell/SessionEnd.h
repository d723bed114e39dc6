#pragma once
// The session's end: how the desktop program ends when no one can be asked.
// A termination request (every signal that asks the end from outside, as
// platform/tools/EndingSignals lists them: SIGTERM, a closed terminal's SIGHUP,
// Ctrl+C, a batch system's, a UPS's or a CPU-time limit's warning, the
// real-time signals) and the desktop session manager's save and end close the job without a
// question, its unsaved changes kept in a recovery copy first, and run the
// main window's shutdown (frmMain::ExitProgram(NoQuestions)) from the event
// loop, so that a server this program started goes with it.
#include <QApplication>

namespace sessionend {

// The program's application. It counts how deep the main thread is in the
// handling of events: a request read inside a handler (a window's own event
// loop, a command that shows its progress between its steps) is held until
// that handler has returned, so the shutdown never deletes the windows and
// closes the job under a command still running on them.
class ProgramApplication final : public QApplication {
public:
    ProgramApplication(int& argc, char** argv);
    bool notify(QObject* receiver, QEvent* event) override;
};

// Installed by main() once the registrations are made; later calls do
// nothing.
void ExitOnTerminationSignal();

// Start-up runs event loops of its own: a termination request that comes
// while it is under way waits for its end. main() brackets start-up with
// these; StartupEnded() ends the program and gives true when such a request
// came.
void StartupBegins();
bool StartupEnded();

}  // namespace sessionend
