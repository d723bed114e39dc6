#include "platform/ui/windows/DecimalCommaGuard.h"
#include "platform/ui/windows/QtDialogService.h"
#include "platform/ui/windows/QtMsgBoxService.h"
#include "platform/ui/windows/QuestionOwners.h"

#include <QApplication>
#include <QDialog>
#include <QDir>
#include <QFileDialog>
#include <QPointer>
#include <QKeyEvent>
#include <QLineEdit>
#include <QMainWindow>
#include <QMessageBox>
#include <QTemporaryDir>
#include <QTimer>
#include <QWindow>

#include <functional>
#include <optional>
#include <thread>
#include <utility>
#include <vector>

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

namespace {

// What a box shown now is owned by: its parent widget and the window the
// window manager keeps it above (its transient parent). The box is answered
// at once; a box that never shows ends the wait after a bound.
struct Owners {
    QWidget* parent = nullptr;
    QWindow* transientFor = nullptr;
};

Owners OwnersOfABox(const QString& text)
{
    Owners got;
    int looks = 0;
    QTimer probe;
    probe.setInterval(10);
    QObject::connect(&probe, &QTimer::timeout, [&] {
        auto* box = qobject_cast<QMessageBox*>(QApplication::activeModalWidget());
        if (box && box->isVisible()) {
            got.parent = box->parentWidget();
            got.transientFor = box->windowHandle() ? box->windowHandle()->transientParent() : nullptr;
            box->done(QMessageBox::Ok);
        } else if (++looks > 500) {
            for (QWidget* w : QApplication::topLevelWidgets())
                if (auto* b = qobject_cast<QMessageBox*>(w))
                    b->done(QMessageBox::Ok);
        }
    });
    probe.start();
    QtMsgBoxService().Show(text, vbOKOnly, QStringLiteral("Orbalyx"));
    return got;
}

}  // namespace

// "Job Saved." is the main window's and stays above it: owned by it when the
// program is not the active one (the user's focus in another program), when
// a window that is not the main window's own is active (it may lie behind the
// main window), and, asked by the main window's own command, when one of its
// tool windows is active. A modal window that is up still owns it.
TEST(QtMsgBox, ABoxIsOwnedByTheWindowItSpeaksFor)
{
    QMainWindow main;
    main.setGeometry(260, 180, 720, 520);
    main.show();
    QWidget tool(&main, Qt::Window);
    tool.setWindowTitle(QStringLiteral("AM Contour Manager"));
    tool.setGeometry(40, 60, 300, 240);
    tool.show();
    QWidget stray;
    stray.setWindowTitle(QStringLiteral("Search Results"));
    stray.setGeometry(900, 500, 260, 200);
    stray.show();
    QWindow elsewhere;  // a window of no widget: to the widgets, another program's
    elsewhere.setGeometry(10, 10, 80, 60);
    QApplication::processEvents();
    ASSERT_NE(main.windowHandle(), nullptr);

    const struct Case {
        const char* what;
        std::function<void()> activate;
        bool spokenByMain;
        QWidget* owner;
    } cases[] = {
        {"program not active", [&] { elsewhere.show(); elsewhere.requestActivate(); }, false, &main},
        {"a window not the main window's own active", [&] { stray.activateWindow(); }, false, &main},
        {"the main window's tool window active, the main window's command", [&] { tool.activateWindow(); }, true,
         &main},
        {"the main window's tool window active, its own action", [&] { tool.activateWindow(); }, false, &tool},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        c.activate();
        for (int i = 0; i < 50; ++i)
            QApplication::processEvents();
        std::optional<ScopedPromptSpeaker> speaker;
        if (c.spokenByMain)
            speaker.emplace(&main);
        const Owners got = OwnersOfABox(QStringLiteral("Job Saved."));
        EXPECT_EQ(got.parent, c.owner) << (got.parent ? got.parent->windowTitle().toStdString() : "none");
        EXPECT_EQ(got.transientFor, c.owner->windowHandle());
        elsewhere.hide();
    }

    // A modal dialog up owns the box whatever speaks.
    QDialog modal(&main);
    modal.setWindowTitle(QStringLiteral("Save Job As"));
    QWidget* modalOwner = nullptr;
    QTimer::singleShot(0, &modal, [&] {
        const ScopedPromptSpeaker speaker(&main);
        modalOwner = OwnersOfABox(QStringLiteral("Replace the job?")).parent;
        modal.reject();
    });
    modal.exec();
    EXPECT_EQ(modalOwner, &modal);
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

// A window's own modal dialog run through ExecHeld: its owner, closed by a
// timer while the dialog is up (deleted on close), stays until the dialog is
// done, then goes.
TEST(QtMsgBox, AnOwnDialogRunHeldKeepsItsOwnerUntilDone)
{
    QPointer<QDialog> owner = new QDialog;
    owner->setAttribute(Qt::WA_DeleteOnClose);
    owner->show();
    QApplication::processEvents();
    QDialog dialog(owner);   // on the stack, as the windows make theirs
    int ticks = 0;
    bool ownerThereAtDone = false;
    QTimer timer;
    timer.setInterval(20);
    QObject::connect(&timer, &QTimer::timeout, [&] {
        if (++ticks <= 5) {
            if (owner)
                owner->close();
            return;
        }
        ownerThereAtDone = owner && owner->isVisible();
        dialog.accept();
    });
    timer.start();
    EXPECT_EQ(ExecHeld(dialog), QDialog::Accepted);
    timer.stop();
    EXPECT_TRUE(ownerThereAtDone);
    dialog.setParent(nullptr);   // the owner's deletion below is not the dialog's
    for (int i = 0; i < 5; ++i) {
        QApplication::processEvents();
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    }
    EXPECT_TRUE(owner.isNull());
}

// A file question given no start folder opens in the program's working
// folder, as the classic common dialog did, not in whatever folder another
// question last visited (the program's own data folder, after Check Antenna
// Pattern, for the first contour export).
TEST(QtDialogs, AQuestionWithNoStartFolderOpensInTheWorkingFolderNotTheLastVisited)
{
    QTemporaryDir visited, working;
    ASSERT_TRUE(visited.isValid() && working.isValid());
    const QString kept = QDir::currentPath();
    ASSERT_TRUE(QDir::setCurrent(working.path()));
    QtDialogService service;
    QString shown;
    const auto answer = [&shown] {
        QTimer::singleShot(0, [&shown] {
            auto* d = qobject_cast<QFileDialog*>(QApplication::activeModalWidget());
            shown = d ? QDir(d->directory()).canonicalPath() : QStringLiteral("no dialog");
            if (d)
                d->reject();
        });
    };
    FileDialogOptions there;
    there.title = QStringLiteral("Select Antenna Pattern File");
    there.initialFolder = visited.path();
    answer();
    service.GetOpenFileName(there);
    ASSERT_EQ(shown.toStdString(), QDir(visited.path()).canonicalPath().toStdString());
    const QString expected = QDir(working.path()).canonicalPath();
    const std::vector<std::pair<const char*, std::function<void(const FileDialogOptions&)>>> asks{
        {"open", [&service](const FileDialogOptions& o) { service.GetOpenFileName(o); }},
        {"open several", [&service](const FileDialogOptions& o) { service.GetOpenFileNames(o); }},
        {"save", [&service](const FileDialogOptions& o) { service.GetSaveFileName(o); }},
    };
    for (const auto& [kind, ask] : asks) {
        FileDialogOptions nowhere;
        nowhere.title = QStringLiteral("Save to Data Transfer File");
        nowhere.filter = QStringLiteral("Data Transfer File (*.xfr)|*.xfr");
        shown.clear();
        answer();
        ask(nowhere);
        EXPECT_EQ(shown.toStdString(), expected.toStdString()) << kind;
    }
    QDir::setCurrent(kept);
}
