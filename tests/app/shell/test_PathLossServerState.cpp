// The path-loss server's state where the main window shows it: a server that ends while idle
// (killed, crashed) is said in the status bar, with its process (the server's words in its tip),
// and no box breaks in.
#include "app/core/modGlobals.h"
#include "app/core/modMainWindow.h"
#include "app/coverage/modQuellbox.h"
#include "app/shell/Registrations.h"
#include "app/shell/frmMain.h"
#include "platform/ui/MsgBox.h"
#include "tests/app/shell/ProgramTestState.h"

#include <QCoreApplication>
#include <QDir>
#include <QElapsedTimer>
#include <QLabel>
#include <QTemporaryDir>
#include <QThread>
#include <gtest/gtest.h>

#include <csignal>

namespace {

// The status bar's words on the server; empty while it has none.
QString ShownState(const frmMain& main)
{
    const auto* label = main.findChild<QLabel*>(QStringLiteral("lblPathLossServer"));
    return label ? label->text() : QString();
}

// Runs events until the status bar's words hold `part`, for 30 s at most (the client looks at
// the server every 5 s).
bool WaitForState(const frmMain& main, const QString& part)
{
    QElapsedTimer t;
    t.start();
    while (!ShownState(main).contains(part)) {
        if (t.elapsed() > 30000)
            return false;
        QCoreApplication::processEvents(QEventLoop::AllEvents, 50);
        QThread::msleep(20);
    }
    return true;
}

TEST(PathLossServerState, AServerThatEndsWhileIdleIsSaidInTheStatusBar)
{
    QTemporaryDir root, socketDir;
    ASSERT_TRUE(root.isValid() && socketDir.isValid());
    programtest::ProgramTestRun run =
        programtest::StartProgramTest(QDir(root.path()), {"user", "work", "config", "out", "maps"}, 14400, ModeFM);
    const QByteArray savedTmp = qgetenv("TMPDIR");
    const bool hadTmp = qEnvironmentVariableIsSet("TMPDIR");
    qputenv("TMPDIR", socketDir.path().toLocal8Bit());   // a socket of this test's own
    modQuellbox::ResetState();
    modQuellbox::ResetLink();
    {
        RegisterEverything();
        ASSERT_NE(MainWindow(), nullptr);   // the program's main window, made on first use
        frmMain* main = MainForm();
        ASSERT_FALSE(modQuellbox::ServerProgram().isEmpty()) << "the path-loss server is not built";
        ASSERT_TRUE(modQuellbox::InitQuellbox(true));   // the real server, started as a command starts it
        const long pid = modQuellbox::State().serverPid;
        ASSERT_GT(pid, 0);
        StartPathLossClient();
        EXPECT_TRUE(WaitForState(*main, QStringLiteral("idle"))) << ShownState(*main).toStdString();
        const int boxes = static_cast<int>(run.boxes->asked().size());
        ASSERT_EQ(::kill(static_cast<pid_t>(pid), SIGKILL), 0);
        EXPECT_TRUE(WaitForState(*main, QStringLiteral("ended"))) << ShownState(*main).toStdString();
        EXPECT_TRUE(ShownState(*main).contains(QString::number(pid))) << ShownState(*main).toStdString();
        // The server's end in full, where the user points at it.
        const auto* label = main->findChild<QLabel*>(QStringLiteral("lblPathLossServer"));
        ASSERT_NE(label, nullptr);
        EXPECT_TRUE(label->toolTip().contains(QStringLiteral("no longer answers"))) << label->toolTip().toStdString();
        EXPECT_EQ(static_cast<int>(run.boxes->asked().size()), boxes) << "a box broke in";
        modQuellbox::State().startedHere = false;
    }
    modQuellbox::ResetState();
    if (hadTmp)
        qputenv("TMPDIR", savedTmp);
    else
        qunsetenv("TMPDIR");
    programtest::EndProgramTest();
}

}  // namespace
