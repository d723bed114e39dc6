#include "platform/ui/windows/DecimalCommaGuard.h"
#include "platform/ui/windows/QtDialogService.h"
#include "platform/ui/windows/QtMsgBoxService.h"

#include <QApplication>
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
