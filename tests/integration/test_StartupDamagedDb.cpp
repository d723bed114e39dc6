// Start-up over a damaged station database: the box that names it takes
// Return on its OK, as every box does.
#include "app/core/modGlobals.h"
#include "app/core/modStartup.h"
#include "app/jobs/modDbState.h"
#include "app/shell/Registrations.h"
#include "app/shell/frmMain.h"
#include "platform/ui/MsgBox.h"
#include "tests/integration/ProgramFixture.h"

#include <QApplication>
#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QFileInfo>
#include <QKeyEvent>
#include <QMessageBox>
#include <QPointer>
#include <QPushButton>
#include <QTimer>


namespace integration {
namespace {

class StartupDamagedDb : public ProgramFixture {};

// The user's TV station database cut to half its length between two runs:
// the next start names it in the program's own box, and Return, typed where
// the keys are as the box comes up, takes its OK (the start goes on).
TEST_F(StartupDamagedDb, TheBoxNamingAHalfStationDatabaseTakesReturn)
{
    frmMain* first = StartProgram();
    ASSERT_NE(first, nullptr);
    const QString tv = DbState().gTVDBPath;
    ASSERT_FALSE(tv.isEmpty());
    CloseProgram();
    ResetStartupForTesting();
    RegisterEverything();
    {
        QFile f(tv);
        ASSERT_TRUE(f.open(QIODevice::ReadWrite));
        ASSERT_TRUE(f.resize(f.size() / 2));
    }
    SetMsgBoxService(nullptr);   // the program's own Qt box
    QStringList shown;
    bool stayed = false;
    bool keysInBox = false;
    QTimer watch;
    QElapsedTimer since;
    QPointer<QMessageBox> seen;
    QObject::connect(&watch, &QTimer::timeout, [&] {
        auto* box = qobject_cast<QMessageBox*>(QApplication::activeModalWidget());
        if (!box)
            return;
        if (box != seen) {
            seen = box;
            since.start();
            shown << box->text();
            QWidget* to = QApplication::focusWidget() ? QApplication::focusWidget() : QApplication::activeWindow();
            keysInBox = to && (to == box || box->isAncestorOf(to));
            if (to) {
                QKeyEvent press(QEvent::KeyPress, Qt::Key_Return, Qt::NoModifier, QStringLiteral("\r"));
                QKeyEvent release(QEvent::KeyRelease, Qt::Key_Return, Qt::NoModifier, QStringLiteral("\r"));
                QCoreApplication::sendEvent(to, &press);
                QCoreApplication::sendEvent(to, &release);
            }
            return;
        }
        // Still up: Return did not take it; closed so the start can end.
        if (since.elapsed() > 2000) {
            stayed = true;
            box->reject();
        }
    });
    watch.start(100);
    frmMain* w = StartProgram();
    Settle(1000);
    watch.stop();
    ASSERT_NE(w, nullptr);
    ASSERT_EQ(shown.size(), 1) << shown.join(" | ").toStdString();
    EXPECT_TRUE(shown[0].contains(QDir::toNativeSeparators(tv))) << shown[0].toStdString();
    EXPECT_TRUE(shown[0].contains(QStringLiteral("truncated"))) << shown[0].toStdString();
    EXPECT_TRUE(keysInBox) << "the keys were not in the box as it came up";
    EXPECT_FALSE(stayed) << "Return did not take the box's OK";
}

}  // namespace
}  // namespace integration
