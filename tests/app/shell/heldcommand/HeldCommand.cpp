// A program of the tests' own over the desktop program's shell: its
// application and its handling of a termination request, a job opened and
// changed by its open, and a command that shows its progress between its
// steps (events pumped) until told to go on, then runs on without pausing for
// events, as a long computation does. The tests of the session's end send it
// their requests; it says where it is by files in its control folder.
//   HeldCommand <root folder> <job file> <control folder>
#include "app/core/modGlobals.h"
#include "app/core/modMainWindow.h"
#include "app/jobs/modJobFile.h"
#include "app/shell/Registrations.h"
#include "app/shell/SessionEnd.h"
#include "app/shell/frmMain.h"
#include "tests/app/shell/ProgramTestState.h"

#include <QApplication>
#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QTimer>

#include <chrono>
#include <cstdio>
#include <thread>

namespace {

void Touch(const QString& path)
{
    QFile f(path);
    if (f.open(QIODevice::WriteOnly))
        f.close();
}

}  // namespace

int main(int argc, char** argv)
{
    sessionend::ProgramApplication app(argc, argv);
    if (argc < 4) {
        std::fprintf(stderr, "usage: HeldCommand <root folder> <job file> <control folder>\n");
        return 2;
    }
    QApplication::setQuitOnLastWindowClosed(false);
    const QDir root(QString::fromLocal8Bit(argv[1]));
    const QString job = QString::fromLocal8Bit(argv[2]);
    const QDir control(QString::fromLocal8Bit(argv[3]));
    programtest::ProgramTestRun run =
        programtest::StartProgramTest(root, {"user", "work", "config", "res"}, 14400, ModeFM);
    RegisterEverything();
    (void)MainWindow();   // made on its first call, as at the program's start
    frmMain* w = MainForm();
    if (!w) {
        std::fprintf(stderr, "no main window\n");
        return 3;
    }
    w->initMainButtons();
    w->show();
    w->RunItem(QStringLiteral("OpenJob"), job);
    if (!modJobFile::JobIsOpen() || !modJobFile::JobHasUnsavedChanges()) {
        std::fprintf(stderr, "the job %s is not open with changes\n", job.toLocal8Bit().constData());
        return 4;
    }
    sessionend::ExitOnTerminationSignal();
    QTimer::singleShot(0, qApp, [control] {
        Touch(control.filePath(QStringLiteral("pumping")));
        // Bounded, as every wait: the test that sends the requests is gone by then.
        QElapsedTimer bound;
        bound.start();
        while (!QFile::exists(control.filePath(QStringLiteral("run-on"))) && bound.elapsed() < 120000)
            QCoreApplication::processEvents(QEventLoop::AllEvents, 20);
        Touch(control.filePath(QStringLiteral("running-on")));
        bound.restart();
        while (bound.elapsed() < 120000)
            std::this_thread::sleep_for(std::chrono::milliseconds(20));
        std::fprintf(stderr, "the command ran to its end\n");
    });
    return QApplication::exec();
}
