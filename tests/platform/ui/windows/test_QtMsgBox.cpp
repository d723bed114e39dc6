#include "platform/ui/windows/DecimalCommaGuard.h"
#include "platform/ui/windows/QtDialogService.h"
#include "platform/ui/windows/QtMsgBoxService.h"

#include <QApplication>
#include <QDialog>
#include <QPointer>
#include <QKeyEvent>
#include <QLineEdit>
#include <QMainWindow>
#include <QMessageBox>
#include <QTimer>

#include <thread>

#include <gtest/gtest.h>

// A prompt raised while a tool palette of the main window is active (the
// job's control panel at the left edge) centres on the main window, not at
// the screen's edge under the palette.
TEST(QtMsgBox, PromptCentresOnTheMainWindowNotOnAToolPalette)
{
    QMainWindow main;
    main.setGeometry(300, 200, 700, 500);
    main.show();
    QWidget palette(&main, Qt::Tool);
    palette.setGeometry(0, 0, 150, 400);
    palette.show();
    palette.activateWindow();
    QApplication::processEvents();

    QPoint centre;
    int looks = 0;
    QTimer probe;
    probe.setInterval(10);
    QObject::connect(&probe, &QTimer::timeout, [&] {
        auto* box = qobject_cast<QMessageBox*>(QApplication::activeModalWidget());
        if (box && box->isVisible()) {
            centre = box->frameGeometry().center();
            box->done(QMessageBox::No);
        } else if (++looks > 500) {
            // A bound, so a box that never showed cannot hold the test.
            for (QWidget* w : QApplication::topLevelWidgets())
                if (auto* b = qobject_cast<QMessageBox*>(w))
                    b->done(QMessageBox::No);
        }
    });
    probe.start();
    QtMsgBoxService service;
    EXPECT_EQ(service.Show(QStringLiteral("Save changes to Lincoln?"), vbYesNoCancel, QStringLiteral("Close Job")),
              vbNo);
    probe.stop();
    EXPECT_LE((centre - main.frameGeometry().center()).manhattanLength(), 4)
        << centre.x() << "," << centre.y();
}

// A box with a short text and a longer title is wide enough for its title
// to stand whole in the title bar; a short title changes nothing.
TEST(QtMsgBox, AShortTextLeavesTheTitleWhole)
{
    struct Case {
        const char* text;
        const char* title;
    } cases[] = {{"Range = 12.4 km\nBearing = 81.6 deg", "Range and Bearing"},
                 {"No.", "A considerably longer title than this box's text would give room for"}};
    for (const Case& c : cases) {
        int width = 0, needed = 0;
        QTimer probe;
        probe.setInterval(10);
        int looks = 0;
        QObject::connect(&probe, &QTimer::timeout, [&] {
            auto* box = qobject_cast<QMessageBox*>(QApplication::activeModalWidget());
            if (box && box->isVisible()) {
                width = box->width();
                needed = TitleRoomPx(*box, QString::fromLatin1(c.title));
                box->done(QMessageBox::Ok);
            } else if (++looks > 500) {
                for (QWidget* w : QApplication::topLevelWidgets())
                    if (auto* b = qobject_cast<QMessageBox*>(w))
                        b->done(QMessageBox::Ok);
            }
        });
        probe.start();
        QtMsgBoxService service;
        service.Show(QString::fromLatin1(c.text), vbOKOnly, QString::fromLatin1(c.title));
        probe.stop();
        EXPECT_GT(needed, 0) << c.title;
        EXPECT_GE(width, needed) << c.title;
    }
}

// A box read as it is typed takes no decimal comma: the key is refused, the
// text stays as it was and the user is told; a point goes in.
TEST(ScriptedMsgBox, AGuardedBoxRefusesACommaAtTheKey)
{
    auto boxes = std::make_shared<ScriptedMsgBoxService>();
    ScopedMsgBoxService scoped(boxes);
    QLineEdit box;
    GuardDecimalComma(&box, QStringLiteral("Create an AM Station:"));
    const auto type = [&box](const QString& keys) {
        for (const QChar c : keys) {
            QKeyEvent press(QEvent::KeyPress, 0, Qt::NoModifier, QString(c));
            QCoreApplication::sendEvent(&box, &press);
        }
    };
    type(QStringLiteral("28"));
    ASSERT_EQ(box.text(), QStringLiteral("28"));
    type(QStringLiteral(","));
    EXPECT_EQ(box.text(), QStringLiteral("28"));
    ASSERT_EQ(boxes->asked().size(), 1u);
    EXPECT_TRUE(boxes->asked().front().text.contains(QStringLiteral("\"28,\""))) << boxes->asked().front().text.toStdString();
    EXPECT_EQ(boxes->asked().front().title, QStringLiteral("Create an AM Station:"));
    type(QStringLiteral(".3"));
    EXPECT_EQ(box.text(), QStringLiteral("28.3"));
    EXPECT_EQ(boxes->asked().size(), 1u);
}

// A program that links the windows library has the Qt box and dialogs as its
// defaults without installing them, and a box can be shown on the main thread
// only.
TEST(QtMsgBox, LinkingTheWindowsLibraryMakesTheQtServicesTheDefault)
{
    const auto previousBoxes = SetMsgBoxService(nullptr);
    EXPECT_NE(dynamic_cast<QtMsgBoxService*>(&CurrentMsgBoxService()), nullptr);
    EXPECT_TRUE(MsgBoxCanShow());
    bool onWorker = true;
    std::thread([&] { onWorker = MsgBoxCanShow(); }).join();
    EXPECT_FALSE(onWorker);
    SetMsgBoxService(previousBoxes);
    const auto previousDialogs = SetDialogService(nullptr);
    EXPECT_NE(dynamic_cast<QtDialogService*>(&CurrentDialogService()), nullptr);
    SetDialogService(previousDialogs);
}

// A window whose question is up is not taken away under it: a timer that
// closes the window the box is shown over (deleted on close), deletes it
// later, or closes the window above it, waits until the box is answered, and
// the answer given is the one returned. Then the close or deletion happens.
TEST(QtMsgBox, AWindowClosedOrDeletedWhileItsQuestionIsUpGoesOnlyOnceAnswered)
{
    enum class Act { CloseOwner, DeleteOwnerLater, CloseParent };
    const struct Case {
        const char* what;
        Act act;
    } cases[] = {{"owner closed", Act::CloseOwner},
                 {"owner deleted later", Act::DeleteOwnerLater},
                 {"owner's parent closed", Act::CloseParent}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        QPointer<QWidget> parent = new QWidget;
        parent->setAttribute(Qt::WA_DeleteOnClose);
        parent->setGeometry(100, 100, 500, 400);
        parent->show();
        QPointer<QDialog> owner = new QDialog(parent);
        owner->setAttribute(Qt::WA_DeleteOnClose);
        owner->setGeometry(150, 150, 300, 200);
        owner->show();
        owner->activateWindow();
        QApplication::processEvents();

        // The act, as a window's timer does it, several times over while
        // the box is up; the answer only after that.
        int ticks = 0;
        bool ownerThereAtAnswer = false;
        QWidget* boxParent = nullptr;
        QTimer timer;
        timer.setInterval(20);
        QObject::connect(&timer, &QTimer::timeout, [&] {
            ++ticks;
            if (ticks <= 5) {
                if (c.act == Act::CloseOwner && owner)
                    owner->close();
                else if (c.act == Act::DeleteOwnerLater && owner)
                    owner->deleteLater();
                else if (c.act == Act::CloseParent && parent)
                    parent->close();
                return;
            }
            auto* box = qobject_cast<QMessageBox*>(QApplication::activeModalWidget());
            if (box && box->isVisible()) {
                boxParent = box->parentWidget();
                ownerThereAtAnswer = owner && owner->isVisible();
                box->done(QMessageBox::Yes);
            } else if (ticks > 500) {
                for (QWidget* w : QApplication::topLevelWidgets())
                    if (auto* b = qobject_cast<QMessageBox*>(w))
                        b->done(QMessageBox::No);
            }
        });
        timer.start();
        QtMsgBoxService service;
        EXPECT_EQ(service.Show(QStringLiteral("Save changes to Emporia?"), vbYesNoCancel, QStringLiteral("Close Job")),
                  vbYes);
        timer.stop();
        EXPECT_EQ(boxParent, owner.data());
        EXPECT_TRUE(ownerThereAtAnswer);
        // What was asked of the windows happens now.
        for (int i = 0; i < 5; ++i) {
            QApplication::processEvents();
            QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
        }
        EXPECT_TRUE(owner.isNull());
        EXPECT_EQ(parent.isNull(), c.act == Act::CloseParent);
        delete parent.data();
    }
}
