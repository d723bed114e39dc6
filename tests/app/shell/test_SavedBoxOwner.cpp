// "Job Saved." is the main window's box: with one of the program's own
// windows active when Save runs (Help's, say), the box is still owned by (and kept above)
// the main window, so its menus are never held by a box hidden behind it.
#include "app/core/modGlobals.h"
#include "app/shell/ShellToolWindows.h"
#include "app/shell/frmMain.h"
#include "platform/ui/MsgBox.h"
#include "platform/ui/windows/QtMsgBoxService.h"
#include "tests/app/shell/ProgramJob.h"
#include "tests/app/shell/ProgramTestState.h"

#include <QApplication>
#include <QDir>
#include <QMessageBox>
#include <QPointer>
#include <QTemporaryDir>
#include <QTimer>
#include <QWindow>

#include <vector>

#include <gtest/gtest.h>

TEST(SavedBoxInProgram, JobSavedIsOwnedByTheMainWindowWithAnotherWindowActive)
{
    QTemporaryDir root;
    QDir r(root.path());
    const auto run = programtest::StartProgramTest(r, {"user", "work", "config", "res", "jobs", "build"}, 14400, ModeAM);
    const QString job = programtest::MakeKiloAMJob(r);
    frmMain* program = programtest::OpenJobInProgram(job);
    ASSERT_NE(program, nullptr);
    ASSERT_FALSE(Globals().gJobDBPath.isEmpty());
    Globals().gabby = true;
    // Help > Contents: a window of its own beside the main window, not a palette.
    shelltools::ShowHelpContents();
    QPointer<QWidget> help;
    for (QWidget* w : QApplication::topLevelWidgets())
        if (w->objectName() == QLatin1String("frmHelp") && w->isVisible())
            help = w;
    ASSERT_FALSE(help.isNull());
    ASSERT_EQ(help->windowType(), Qt::Window);
    help->activateWindow();
    for (int i = 0; i < 50; ++i)
        QApplication::processEvents();
    ASSERT_EQ(QApplication::activeWindow(), help.data());

    // Each box Save shows ("Replace ...?", then "Job Saved."), with its owner
    // and the window the window manager keeps it above.
    struct Seen {
        QString text;
        QWidget* parent = nullptr;
        QWindow* transientFor = nullptr;
    };
    std::vector<Seen> seen;
    int looks = 0;
    QTimer probe;
    probe.setInterval(10);
    QObject::connect(&probe, &QTimer::timeout, [&] {
        auto* box = qobject_cast<QMessageBox*>(QApplication::activeModalWidget());
        if (box && box->isVisible()) {
            seen.push_back({box->text(), box->parentWidget(),
                            box->windowHandle() ? box->windowHandle()->transientParent() : nullptr});
            box->done(QMessageBox::Ok);
        } else if (++looks > 2000) {
            // A bound, so a box that never showed cannot hold the test.
            for (QWidget* w : QApplication::topLevelWidgets())
                if (auto* b = qobject_cast<QMessageBox*>(w))
                    b->done(QMessageBox::Ok);
        }
    });
    probe.start();
    {
        const ScopedMsgBoxService real(std::make_shared<QtMsgBoxService>());
        program->RunItem("SaveJob");
    }
    probe.stop();
    ASSERT_FALSE(seen.empty());
    EXPECT_EQ(seen.back().text, QStringLiteral("Job Saved."));
    for (const Seen& box : seen) {
        SCOPED_TRACE(box.text.toStdString());
        EXPECT_EQ(box.parent, program) << (box.parent ? box.parent->objectName().toStdString() : "none");
        EXPECT_EQ(box.transientFor, program->windowHandle());
    }

    program->RunItem("CloseJob");
    programtest::EndProgramTest();
}
