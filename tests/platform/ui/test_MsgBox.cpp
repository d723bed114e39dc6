#include "platform/ui/DecimalCommaGuard.h"
#include "platform/ui/Dialogs.h"
#include "platform/ui/MsgBox.h"

#include <QApplication>
#include <QKeyEvent>
#include <QLineEdit>
#include <QMainWindow>
#include <QMessageBox>
#include <QTimer>

#include <gtest/gtest.h>

TEST(MsgBoxFlags, AnswersAndDefaultsFollowTheButtonFlags)
{
    struct Case {
        int buttons;
        std::vector<int> answers;
        int defaultAnswer;
    };
    const Case cases[] = {
        {vbOKOnly, {vbOK}, vbOK},
        {vbOKCancel + vbQuestion, {vbOK, vbCancel}, vbOK},
        {vbYesNo + vbCritical + vbDefaultButton2, {vbYes, vbNo}, vbNo},
        {vbYesNoCancel + vbDefaultButton3, {vbYes, vbNo, vbCancel}, vbCancel},
        {vbAbortRetryIgnore, {vbAbort, vbRetry, vbIgnore}, vbAbort},
        {vbRetryCancel + vbDefaultButton2, {vbRetry, vbCancel}, vbCancel},
        // A default button beyond those offered falls back to the first.
        {vbOKOnly + vbDefaultButton3, {vbOK}, vbOK},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(MsgBoxAnswersFor(c.buttons), c.answers) << c.buttons;
        EXPECT_EQ(MsgBoxDefaultAnswer(c.buttons), c.defaultAnswer) << c.buttons;
    }
}

TEST(ScriptedMsgBox, GivesQueuedAnswersAndRecordsEachQuestion)
{
    auto script = std::make_shared<ScriptedMsgBoxService>();
    ScopedMsgBoxService scope(script);
    script->QueueAnswer(vbNo);
    script->QueueAnswer(vbCancel);

    EXPECT_EQ(MsgBox("Save changes?", vbYesNo + vbQuestion, "Job"), vbNo);
    EXPECT_EQ(MsgBox(std::string("Replace file?"), vbYesNoCancel, std::string("Export")), vbCancel);
    // Nothing queued: the default button answers, and the miss is counted.
    EXPECT_EQ(MsgBox("Done.", vbOKOnly), vbOK);

    ASSERT_EQ(script->asked().size(), 3u);
    EXPECT_EQ(script->asked()[0].text, QStringLiteral("Save changes?"));
    EXPECT_EQ(script->asked()[0].buttons, vbYesNo + vbQuestion);
    EXPECT_EQ(script->asked()[0].title, QStringLiteral("Job"));
    EXPECT_EQ(script->asked()[1].title, QStringLiteral("Export"));
    // No title given: the application title.
    EXPECT_EQ(script->asked()[2].title, DefaultMsgBoxTitle());
    EXPECT_FALSE(script->asked()[2].title.isEmpty());
    EXPECT_EQ(script->unscripted(), 1);
}

TEST(ScriptedMsgBox, ScopeRestoresThePreviousService)
{
    auto outer = std::make_shared<ScriptedMsgBoxService>();
    ScopedMsgBoxService outerScope(outer);
    {
        auto inner = std::make_shared<ScriptedMsgBoxService>();
        ScopedMsgBoxService innerScope(inner);
        MsgBox("inner");
        EXPECT_EQ(inner->asked().size(), 1u);
    }
    MsgBox("outer");
    EXPECT_EQ(outer->asked().size(), 1u);
    EXPECT_EQ(&CurrentMsgBoxService(), outer.get());
}

TEST(Dialogs, ClassicFiltersBecomeQtFilters)
{
    struct Case {
        QString in;
        QString out;
    };
    const Case cases[] = {
        {"Job files (*.fmj)|*.fmj|All files|*.*", "Job files (*.fmj);;All files (*.*)"},
        {"Pictures|*.bmp;*.png", "Pictures (*.bmp *.png)"},
        {"Text (*.txt)", "Text (*.txt)"},  // already Qt form
    };
    for (const auto& c : cases)
        EXPECT_EQ(QtFilterFromClassic(c.in), c.out) << c.in.toStdString();
}

TEST(Dialogs, ScriptedResultsCancelAndMismatches)
{
    auto script = std::make_shared<ScriptedDialogService>();
    ScopedDialogService scope(script);
    script->Queue(QStringLiteral("/tmp/a.fmj"));
    script->QueueCancel();
    script->Queue(QColor(1, 2, 3));
    script->Queue(QStringLiteral("not a colour"));

    FileDialogOptions open;
    open.title = "Open Job";
    open.initialFolder = "/tmp";
    EXPECT_EQ(CurrentDialogService().GetOpenFileName(open), QStringLiteral("/tmp/a.fmj"));
    EXPECT_FALSE(CurrentDialogService().GetSaveFileName(open).has_value());
    EXPECT_EQ(CurrentDialogService().GetColor("Select Color", Qt::red, nullptr), QColor(1, 2, 3));
    EXPECT_FALSE(CurrentDialogService().GetColor("Select Color", Qt::red, nullptr).has_value());
    EXPECT_FALSE(CurrentDialogService().GetFolder("Folder", "/tmp", nullptr).has_value());

    ASSERT_EQ(script->asked().size(), 5u);
    EXPECT_EQ(script->asked()[0].kind, ScriptedDialogService::Kind::OpenFile);
    EXPECT_EQ(script->asked()[0].title, QStringLiteral("Open Job"));
    EXPECT_EQ(script->asked()[2].initial, QColor(Qt::red).name());
    EXPECT_EQ(script->unscripted(), 2);  // the mismatch and the empty queue
}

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

// A number typed with a decimal comma is told under the window's title and
// refused; a number with a point, or no number at all, is the window's own to
// judge and asks nothing.
TEST(ScriptedMsgBox, ATypedDecimalCommaIsRefusedWithAMessage)
{
    auto boxes = std::make_shared<ScriptedMsgBoxService>();
    ScopedMsgBoxService scope{boxes};
    EXPECT_TRUE(RefuseDecimalComma(QStringLiteral("28,3"), QStringLiteral("HAAT")));
    ASSERT_EQ(boxes->asked().size(), 1u);
    EXPECT_TRUE(boxes->asked()[0].text.startsWith(QStringLiteral("\"28,3\" is not a number here")));
    EXPECT_EQ(boxes->asked()[0].title, QStringLiteral("HAAT"));
    EXPECT_EQ(boxes->asked()[0].buttons, vbOKOnly + vbExclamation);
    EXPECT_FALSE(RefuseDecimalComma(QStringLiteral("28.3"), QStringLiteral("HAAT")));
    EXPECT_FALSE(RefuseDecimalComma(QStringLiteral("abc"), QStringLiteral("HAAT")));
    EXPECT_EQ(boxes->asked().size(), 1u);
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
