// How the desktop program ends when the request comes from outside: a
// termination signal, the desktop session's save and its end. Nobody is asked;
// a changed job is kept in a recovery copy (app/jobs' modJobFile) and the
// program then runs the main window's own shutdown, as File > Exit does.
#include "app/shell/SessionEnd.h"

#include "app/core/modErrorTrap.h"
#include "app/core/modGlobals.h"
#include "app/core/modMainWindow.h"
#include "app/core/modStartup.h"
#include "app/jobs/JobHooks.h"
#include "app/jobs/modJobFile.h"
#include "app/shell/frmMain.h"
#include "platform/tools/EndingSignals.h"
#include "platform/ui/MsgBox.h"

#include <QApplication>
#include <QDialog>
#include <QElapsedTimer>
#include <QFile>
#include <QMessageBox>
#include <QSessionManager>
#include <QTimer>

#include <algorithm>
#include <atomic>
#include <cerrno>
#include <csignal>
#include <cstdio>
#include <cstdlib>
#include <memory>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

#include <fcntl.h>
#include <unistd.h>

namespace {
// The pipe a termination signal is reported through (a signal handler may do
// no more than write(2)), read by a thread of its own: a request must be read
// even while the main thread is held in a command that does not pause.
int gSignalPipe[2] = {-1, -1};
bool gTerminationPending = false;
bool gStartingUp = false;
// The session manager's save, where no one could be asked, kept the changed
// job in a recovery copy.
bool gKeptForTheSession = false;
// How many events the thread is handling, one inside another: 1 in the main
// loop's own handler, more inside a handler's event loop or pump.
thread_local int gHandlerDepth = 0;
// A request read inside a handler, waiting for the handlers to return; read
// by the request thread too.
std::atomic<bool> gEndHeld{false};
// What the end, should it not wait for the running command, says of the work:
// written when the request is held, read on the request thread.
std::mutex gHeldNoteLock;
std::string gHeldNote;
// The recovery copy written when a request was held under a running
// command: it stands should the program be killed before the command returns
// (a logout's grace is often shorter than a long command), and gives way to
// the copy of the job as the command left it, or goes where the command
// saved the job meanwhile.
QString gHeldCopy;

void DropHeldCopy()
{
    if (!gHeldCopy.isEmpty() && !QFile::remove(gHeldCopy) && QFile::exists(gHeldCopy))
        modErrorTrap::WriteErrorLog(("the recovery copy " + gHeldCopy + " could not be removed").toStdString());
    gHeldCopy.clear();
}

// A request read while an end waits on a running command is a second one:
// the command is not waited for. The one judge of both readers, the request
// thread and the main thread's.
bool ASecondRequest() { return gEndHeld; }

// A second request while the end waits on a running command ends the program
// without the command: its main window's shutdown cannot run under it (the
// command would go on over the job and the windows the shutdown closed and
// deleted), and the command may not pause again for long. The work was kept
// when the first request was held; what the program holds outside itself,
// the job's locks and the work folders, is let go, and the process ends at
// once with the status of an end as asked. Called on the request thread or,
// for a request read by the main thread, on that.
[[noreturn]] void EndBeforeTheCommandReturns()
{
    static std::atomic<bool> ending{false};
    if (ending.exchange(true)) {
        for (;;)
            ::pause();   // the other caller ends the process
    }
    std::string note;
    {
        const std::lock_guard<std::mutex> lock(gHeldNoteLock);
        note = gHeldNote;
    }
    const std::string text = Globals().AppTitle.toStdString() +
                             " was asked again to end while a command ran, and ended without waiting for it: " + note;
    std::fprintf(stderr, "%s\n", text.c_str());
    try {
        modErrorTrap::WriteErrorLog(text);
        modJobFile::ForgetCheckedOpen();
        modJobFile::ReleaseJobLock();
        ReleaseRunFolders();
    } catch (...) {
    }
    std::fflush(nullptr);
    std::_Exit(0);
}

// Once the program is to end with no one to answer: a box is not shown, and
// takes the answer of a box closed without a button (Cancel, else No, else
// its default), the answer that changes nothing.
class NoOneToAsk final : public MsgBoxService {
public:
    int Show(const QString&, int buttons, const QString&) override
    {
        const std::vector<int> offered = MsgBoxAnswersFor(buttons);
        for (int unanswered : {vbCancel, vbNo})
            if (std::find(offered.begin(), offered.end(), unanswered) != offered.end())
                return unanswered;
        return MsgBoxDefaultAnswer(buttons);
    }
};

// A program whose main thread is held (a wait inside the window system that
// never ends) would never read the pipe: the request still ends it, once the
// bound has passed unread, by the alarm's own default action. The bound and
// this use of SIGALRM are the table's (its SIGALRM row names them).
constexpr unsigned kTerminationBoundSeconds = endingsignals::kDesktopEndBoundSeconds;

// Ended with no one to ask, the open job's changes are kept in a recovery
// copy, offered when the job is next opened; the user reads where on the
// terminal and in the error log.
void KeepUnsavedJobForRecovery()
{
    if (!modJobFile::JobIsOpen() || !modJobFile::JobHasUnsavedChanges()) {
        DropHeldCopy();   // the job was saved meanwhile: the file holds it all
        return;
    }
    const QString job = Globals().gJobFilePath;
    QString why;
    const QString copy = modJobFile::SaveRecoveryCopy(&why);
    const QString held = gHeldCopy;
    if (!copy.isEmpty())
        DropHeldCopy();
    const QString text =
        !copy.isEmpty()
            ? Globals().AppTitle + QStringLiteral(" was ended with unsaved changes in ") + job +
                  QStringLiteral("; they are kept in the recovery copy ") + copy +
                  QStringLiteral(", offered when the job is next opened.")
        : !held.isEmpty()
            ? Globals().AppTitle + QStringLiteral(" was ended with unsaved changes in ") + job +
                  QStringLiteral("; no recovery copy of the job as the last command left it could be written (") +
                  why + QStringLiteral("), so they are kept as they stood when the end was asked, in the recovery copy ") +
                  held + QStringLiteral(", offered when the job is next opened.")
            : Globals().AppTitle + QStringLiteral(" was ended with unsaved changes in ") + job +
                  QStringLiteral("; no recovery copy could be written (") + why + QStringLiteral("), so they are lost.");
    modErrorTrap::WriteErrorLog(text.toStdString());
    std::fprintf(stderr, "%s\n", text.toLocal8Bit().constData());
}

// Ends the program on a request from outside (a termination signal, the
// session's end): nobody is asked, a changed job is kept in a recovery copy
// unless `kept` already.
void EndAsRequested(bool kept)
{
    // Start-up is still under way (its own event loops run): ending now
    // would only end the innermost loop, and start-up would go on.
    if (gStartingUp) {
        gTerminationPending = true;
        // Start-up waits for no one: the boxes up now are closed
        // unanswered and the ones still to come are not shown, so
        // start-up runs to its end, where the program ends.
        SetMsgBoxService(std::make_shared<NoOneToAsk>());
        for (QWidget* w : QApplication::topLevelWidgets())
            if (auto* box = qobject_cast<QMessageBox*>(w); box && box->isVisible())
                QMetaObject::invokeMethod(box, &QMessageBox::reject, Qt::QueuedConnection);
        return;
    }
    if (!kept)
        KeepUnsavedJobForRecovery();
    if (frmMain* m = MainForm()) {
        if (m->ExitProgram(frmMain::ExitAsk::NoQuestions))
            return;
        // Refused (GPS tracking): a termination request is not a question.
        if (!Globals().gShuttingDown) {
            Globals().gShuttingDown = true;
            QCoreApplication::exit(0);
        }
        return;
    }
    QCoreApplication::exit(0);
}

// The windows a held end waits on the user for are closed unanswered: the
// boxes and dialogs shown modal (a processing run's window ends with its run,
// not at a key) and the menus and popups up.
void CloseWindowsWaitingOnTheUser()
{
    for (QWidget* w : QApplication::topLevelWidgets()) {
        auto* dialog = qobject_cast<QDialog*>(w);
        if (dialog && dialog->isVisible() && dialog->isModal() && !dynamic_cast<RunnerDisplay*>(dialog))
            QMetaObject::invokeMethod(dialog, &QDialog::reject, Qt::QueuedConnection);
    }
    for (int i = 0; i < 16 && QApplication::activePopupWidget(); ++i)
        QApplication::activePopupWidget()->close();
}

// The request is carried out where no handler runs under it. Read inside
// one, it waits: no one is asked any more, the windows waiting on the user
// are closed, and a timer looks each 100 ms whether the handlers have
// returned (its tick, inside a handler's loop, closes any window opened
// since). A window that will not close, or a command that runs on, holds the
// end no longer than the bound a held main thread has; a second request
// while one waits ends the program at once, without the command.
void EndWhenNoHandlerRuns(bool kept)
{
    if (gStartingUp || gHandlerDepth <= 1) {
        gEndHeld = false;
        EndAsRequested(kept);
        return;
    }
    if (ASecondRequest())
        EndBeforeTheCommandReturns();
    SetMsgBoxService(std::make_shared<NoOneToAsk>());
    // The work is kept now, before the command returns: the program may be
    // killed first. The database's copy is taken as the command has left it
    // on disk, a transaction under way rolled back in the copy by its journal.
    if (!kept && gHeldCopy.isEmpty() && modJobFile::JobIsOpen() && modJobFile::JobHasUnsavedChanges()) {
        QString why;
        gHeldCopy = modJobFile::SaveRecoveryCopy(&why);
        const QString text =
            Globals().AppTitle + QStringLiteral(" was asked to end while a command ran; the unsaved changes in ") +
            Globals().gJobFilePath +
            (gHeldCopy.isEmpty() ? QStringLiteral(" could not be kept before it returns (") + why + QStringLiteral(")")
                                 : QStringLiteral(" are kept meanwhile in the recovery copy ") + gHeldCopy) +
            QStringLiteral(".");
        modErrorTrap::WriteErrorLog(text.toStdString());
        std::fprintf(stderr, "%s\n", text.toLocal8Bit().constData());
        const std::lock_guard<std::mutex> lock(gHeldNoteLock);
        gHeldNote = (gHeldCopy.isEmpty()
                         ? "the unsaved changes in " + Globals().gJobFilePath + " could not be kept (" + why +
                               "), so they are lost."
                         : "the unsaved changes in " + Globals().gJobFilePath + " are kept in the recovery copy " +
                               gHeldCopy + ", offered when the job is next opened.")
                        .toStdString();
    } else {
        const std::lock_guard<std::mutex> lock(gHeldNoteLock);
        gHeldNote = kept ? std::string("the unsaved changes were kept in a recovery copy when the session was saved.")
                    : !gHeldCopy.isEmpty()
                        ? ("the unsaved changes are kept in the recovery copy " + gHeldCopy +
                           ", offered when the job is next opened.")
                              .toStdString()
                        : std::string("no job had unsaved changes when the end was first asked.");
    }
    gEndHeld = true;
    CloseWindowsWaitingOnTheUser();
    auto* look = new QTimer(qApp);
    look->setInterval(100);
    QElapsedTimer held;
    held.start();
    QObject::connect(look, &QTimer::timeout, qApp, [look, kept, held] {
        if (!gEndHeld) {   // ended meanwhile by a second request
            look->deleteLater();
            return;
        }
        if (gHandlerDepth > 1 && !held.hasExpired(kTerminationBoundSeconds * 1000)) {
            CloseWindowsWaitingOnTheUser();
            return;
        }
        look->stop();
        look->deleteLater();
        gEndHeld = false;
        EndAsRequested(kept);
    });
    look->start();
}

class SessionEnd final : public QObject {
public:
    using QObject::QObject;

protected:
    bool eventFilter(QObject* watched, QEvent* event) override
    {
        if (watched != qApp || event->type() != QEvent::Quit)
            return false;
        // The session's save kept the changes already where no one could be
        // asked, and nothing was typed since: Qt holds the user's input from
        // a shutdown's save to its end.
        if (!Globals().gShuttingDown)
            EndWhenNoHandlerRuns(gKeptForTheSession);
        return true;
    }
};

// The request thread: each request read, one byte at a time so that two
// requests close together are two. A request while the end waits on a
// running command is carried out here; any other goes to the main thread,
// read between its events as every other input is.
void ReadTerminationRequests()
{
    for (;;) {
        char byte = 0;
        const ssize_t n = ::read(gSignalPipe[0], &byte, 1);
        if (n < 0 && errno == EINTR)
            continue;
        if (n <= 0)
            return;
        if (ASecondRequest())
            EndBeforeTheCommandReturns();
        QMetaObject::invokeMethod(
            qApp,
            [] {
                // The request was read: the program answers, and ends as it does.
                ::alarm(0);
                EndWhenNoHandlerRuns(false);
            },
            Qt::QueuedConnection);
    }
}

void OnTerminationSignal(int)
{
    const char byte = 1;
    [[maybe_unused]] const ssize_t n = ::write(gSignalPipe[1], &byte, 1);
    ::signal(SIGALRM, SIG_DFL);
    ::alarm(kTerminationBoundSeconds);
}
}  // namespace

namespace sessionend {

ProgramApplication::ProgramApplication(int& argc, char** argv) : QApplication(argc, argv) {}

bool ProgramApplication::notify(QObject* receiver, QEvent* event)
{
    ++gHandlerDepth;
    struct Returned {
        ~Returned() { --gHandlerDepth; }
    } returned;
    return QApplication::notify(receiver, event);
}

void ExitOnTerminationSignal()
{
    if (gSignalPipe[0] >= 0)
        return;
    // The handler's end never blocks; the thread's end waits for a request.
    if (::pipe2(gSignalPipe, O_CLOEXEC) != 0 ||
        ::fcntl(gSignalPipe[1], F_SETFL, ::fcntl(gSignalPipe[1], F_GETFL) | O_NONBLOCK) != 0) {
        gSignalPipe[0] = gSignalPipe[1] = -1;
        return;
    }
    std::thread(ReadTerminationRequests).detach();
    // Every signal that asks the end from outside (SIGTERM, a closed
    // terminal's SIGHUP, Ctrl+C, a batch system's or a UPS's warning, the
    // CPU-time limit's, a real-time signal a tool sends) ends the program as
    // a termination request does: their default action would end it at once
    // with the job's lock and the work folder left and its changes lost. The
    // table of them is the one the path-loss server reads too.
    endingsignals::TakeEndingSignals(OnTerminationSignal);
    // The desktop's session manager, at a logout, lets the program ask about
    // a changed job as File > Exit does (Cancel cancels the logout); where it
    // lets no one be asked, the changes are kept in a recovery copy.
    QObject::connect(qApp, &QGuiApplication::commitDataRequest, qApp, [](QSessionManager& manager) {
        gKeptForTheSession = false;
        if (!modJobFile::JobIsOpen() || !modJobFile::JobHasUnsavedChanges())
            return;
        if (!manager.allowsInteraction()) {
            KeepUnsavedJobForRecovery();
            gKeptForTheSession = true;
            return;
        }
        const int answer = modJobFile::CloseJob(false);
        manager.release();
        if (answer == 2)
            manager.cancel();
    });
    // The session manager's last step of a logout (Die) comes as the
    // application's Quit event, on which Qt would close every window: the
    // main window's close would ask about a changed job when no one may
    // answer, and the logout would wait on it. The session's end ends the
    // program as a termination request does.
    qApp->installEventFilter(new SessionEnd(qApp));
}

void StartupBegins() { gStartingUp = true; }

bool StartupEnded()
{
    gStartingUp = false;
    if (!gTerminationPending)
        return false;
    KeepUnsavedJobForRecovery();
    if (frmMain* m = MainForm(); m && m->ExitProgram(frmMain::ExitAsk::NoQuestions))
        return true;
    if (!Globals().gShuttingDown)
        ShutDownProgram();
    return true;
}

}  // namespace sessionend
