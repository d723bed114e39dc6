// The Orbalyx desktop program.
//
// Command line: "START=FM", "START=AM" or "START=TV" chooses the first mode
// (the job file's own service, else FM; another START= value is reported); a
// job file (".fmj", ".amj", ".tvj") is opened once the program is up; "--help"
// prints the arguments and exits without needing a display.
// "--quit-after-start" runs the whole start-up and then shuts down at once:
// a testing aid for scripts that check that the program starts and ends cleanly.
// With the environment variable ORBALYX_UNATTENDED set (another testing aid)
// message boxes are not shown: their text goes to standard error and the
// default button's answer is taken, so no run can wait for a person; a box
// whose title is one of ORBALYX_UNATTENDED_YES (titles between semicolons)
// is answered Yes where it asks Yes or No, as a second session's user answers
// "Job Open Elsewhere".
#include "app/core/AppFolders.h"
#include "app/core/ResourceProbe.h"
#include "app/core/modErrorTrap.h"
#include "app/core/modGlobals.h"
#include "app/core/modMainWindow.h"
#include "app/core/modStartup.h"
#include "app/jobs/modJobFile.h"
#include "app/shell/Registrations.h"
#include "app/shell/SessionEnd.h"
#include "app/shell/frmMain.h"
#include "app/shell/modHookAudit.h"
#include "platform/trap/ComponentErrTrap.h"
#include "platform/ui/MsgBox.h"
#include "platform/tools/AccountHome.h"
#include "platform/tools/NumericLocale.h"
#include "platform/tools/ProgramIcon.h"
#include "platform/tools/WrittenOutput.h"

#include <QApplication>
#include <QStringList>

#include <atomic>
#include <cstdio>
#include <cstdlib>
#include <string>

namespace {
class UnattendedMsgBoxService final : public MsgBoxService {
public:
    int Show(const QString& text, int buttons, const QString& title) override
    {
        std::fprintf(stderr, "MsgBox [%s] %s\n", title.toLocal8Bit().constData(),
                     QString(text).replace(QStringLiteral("\r\n"), QStringLiteral(" / ")).toLocal8Bit().constData());
        const int kind = buttons & 7;
        if ((kind == vbYesNo || kind == vbYesNoCancel) && yes_.contains(title))
            return vbYes;
        return MsgBoxDefaultAnswer(buttons);
    }

private:
    const QStringList yes_ =
        qEnvironmentVariable("ORBALYX_UNATTENDED_YES").split(QLatin1Char(';'), Qt::SkipEmptyParts);
};

// Set as main returns: the exit that follows is the program's own.
std::atomic<bool> gMainReturned{false};
struct MainReturns {
    ~MainReturns() { gMainReturned = true; }
};

// Xlib and Qt's display connection end the process with exit(1) from inside
// the event loop when the display goes away (a session logging out, a
// forwarded display dropped), and the error trap does at start-up. What the
// program holds outside itself is let go here: the job's lock and the work
// folders. The process then ends at once with the exit's status: the static
// destructors and the exit handlers still to come would run under the
// application and its windows, which are still alive, and end in an abort.
void EndedFromUnderTheProgram()
{
    if (gMainReturned)
        return;
    std::fprintf(stderr, "%s: ends outside its own shutdown (was the display closed?); the job's lock and the work "
                         "folder are released, unsaved changes are lost.\n",
                 Globals().AppTitle.toLocal8Bit().constData());
    try {
        modJobFile::ReleaseJobLock();
        ReleaseRunFolders();
    } catch (...) {
    }
    // The display's end passes 1; a trap's own exit keeps its status.
    const int status = modErrorTrap::ExitStatusPassed().value_or(ComponentErrTrap::ExitStatusPassed().value_or(1));
    std::fflush(nullptr);
    std::_Exit(status);
}
} // namespace

int main(int argc, char** argv)
{
    for (int i = 1; i < argc; ++i) {
        const std::string a = argv[i];
        if (a == "--help" || a == "-h") {
            std::fputs(CommandLineHelp().toLocal8Bit().constData(), stdout);
            return 0;
        }
    }
    // Before anything derives a folder from HOME.
    if (const std::string why = AccountHome::Settle(); !why.empty()) {
        std::fprintf(stderr, "Orbalyx cannot start: %s\n", why.c_str());
        return 1;
    }
    MainReturns returning;
    // At exit the handler runs after the destructors of every static made
    // after it was registered (both run in the reverse order of their
    // making): the state it reads is made first, so it is still there when it
    // runs. Made later, the work folder's name was read after its
    // destruction, and the display's end aborted.
    (void)Globals();
    AppFolders::RemoveTempWorkFolder();   // nothing made yet: makes its state only
    std::atexit(EndedFromUnderTheProgram);
    sessionend::ProgramApplication app(argc, argv);
    FixNumericLocale();
    WrittenOutput::WritesBeyondTheSizeLimitFail();
    QApplication::setApplicationName(Globals().AppTitle);
    QApplication::setApplicationVersion(QStringLiteral("0.1.0"));
    QApplication::setQuitOnLastWindowClosed(false);   // the program ends through its shutdown
    // Before the first window (the splash): every window without an icon of
    // its own, MDI children included, shows the program's.
    InstallProgramIcon();
    // Before the first window paints: a window's painting waits for threads
    // that could not start under a tight memory limit, and the program would
    // sit for good on a blank window. No box can be shown for the same reason,
    // so the user reads it on the terminal and in the error log.
    if (const QString why = StartupResourceShortage(); !why.isEmpty()) {
        const QString text = Globals().AppTitle + QStringLiteral(" cannot start: ") + why +
                             QStringLiteral(". Close other programs or raise the program's memory limit "
                                            "(ulimit -v), then start it again.");
        modErrorTrap::WriteErrorLog(text.toStdString());
        std::fprintf(stderr, "%s\n", text.toLocal8Bit().constData());
        return 1;
    }

    if (qEnvironmentVariableIsSet("ORBALYX_UNATTENDED"))
        SetMsgBoxService(std::make_shared<UnattendedMsgBoxService>());
    RegisterEverything();
    // A termination request ends the program as File > Exit does.
    sessionend::ExitOnTerminationSignal();
    const QStringList args = QApplication::arguments().mid(1);
    sessionend::StartupBegins();
    if (const auto refused = Main(args))
        return *refused;
    if (sessionend::StartupEnded())
        return 0;   // ended by a termination signal that came during start-up
    // A registration missing from Registrations.cpp shows in the error log.
    modHookAudit::LogUnsetHooks();
    if (ParseCommandLine(args).quitAfterStart) {
        if (!Globals().gShuttingDown)
            ShutDownProgram();
        return 0;
    }
    // Closed (or ended by the error trap) while it was starting: the shutdown
    // has run already.
    if (Globals().gShuttingDown && !MainWindowLoaded())
        return 0;
    return app.exec();
}
