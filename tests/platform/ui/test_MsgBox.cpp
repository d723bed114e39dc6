/*
 * Exercises message boxes and file, folder and colour dialogs without showing a window. A scripted
 * service is installed for the life of a scope object, answers from a queue filled beforehand, and
 * records each question for later checks. Queued answers are used in the order of the calls, so
 * the queue and the calls must be kept in step. The remaining tests cover the flag arithmetic, the
 * filter conversion, the decimal comma refusal and what happens with no service installed.
 */
#include "platform/ui/Dialogs.h"
#include "platform/ui/MsgBox.h"

#include <QColor>

#include <gtest/gtest.h>

TEST(MsgBoxFlags, AnswersAndDefaultsFollowTheButtonFlags)
{
    struct Case {
        int buttons;
        std::vector<int> answers;
        int defaultAnswer;
    };
    // The flags are added into one number, from which the button set and the default's position
    // are read separately. An icon such as vbCritical changes neither: Yes and No with the second
    // button as default gives vbNo.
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
    // Held here as well as by the scope, so that the questions can still be examined after the
    // calls.
    auto script = std::make_shared<ScriptedMsgBoxService>();
    ScopedMsgBoxService scope(script);
    script->QueueAnswer(vbNo);
    script->QueueAnswer(vbCancel);

    EXPECT_EQ(MsgBox("Save changes?", vbYesNo + vbQuestion, "Job"), vbNo);
    EXPECT_EQ(MsgBox(std::string("Replace file?"), vbYesNoCancel, std::string("Export")), vbCancel);
    // Nothing queued: the default button answers, and the miss is counted.
    EXPECT_EQ(MsgBox("Done.", vbOKOnly), vbOK);

    // Stops the test if fewer were recorded, as the lines below index into the list.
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
    // Still one: the question asked in the block went to the inner service alone and was not
    // passed outwards.
    EXPECT_EQ(outer->asked().size(), 1u);
    // Compares addresses, so it has to be the very same object that is back in place, not an equal
    // one.
    EXPECT_EQ(&CurrentMsgBoxService(), outer.get());
}

TEST(Dialogs, ClassicFiltersBecomeQtFilters)
{
    struct Case {
        QString in;
        QString out;
    };
    // The classic form alternates caption and pattern between bars; Qt wants "caption (patterns)"
    // joined by two semicolons. Patterns separated by a semicolon become separated by a space, and
    // a caption that already shows its pattern does not get it twice.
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
    // One queue serves every kind of dialog, so these four entries answer the next four calls
    // whatever they ask for.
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
    // Text cannot answer a request for a colour, so the result is empty. The entry is used up all
    // the same; otherwise the folder request below would receive it.
    EXPECT_FALSE(CurrentDialogService().GetColor("Select Color", Qt::red, nullptr).has_value());
    EXPECT_FALSE(CurrentDialogService().GetFolder("Folder", "/tmp", nullptr).has_value());

    ASSERT_EQ(script->asked().size(), 5u);
    EXPECT_EQ(script->asked()[0].kind, ScriptedDialogService::Kind::OpenFile);
    EXPECT_EQ(script->asked()[0].title, QStringLiteral("Open Job"));
    EXPECT_EQ(script->asked()[2].initial, QColor(Qt::red).name());
    // The queued cancel is not among them: it too gives an empty result, but a planned one.
    EXPECT_EQ(script->unscripted(), 2);  // the mismatch and the empty queue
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
    // Still the one message from "28,3"; the two accepted texts added none.
    EXPECT_EQ(boxes->asked().size(), 1u);
}

// Without the windows library nothing can be shown: a box answers with its
// default button, the traps know not to ask, and a dialog is cancelled.
TEST(MsgBoxDefault, WithoutWindowsTheDefaultButtonAnswers)
{
    // The service is shared by the whole program, so the previous one is kept and put back by
    // hand. The checks in between are EXPECT, which carry on after a failure; an ASSERT would
    // return early and leave later tests without a service.
    const auto previousBoxes = SetMsgBoxService(nullptr);
    EXPECT_FALSE(MsgBoxCanShow());
    EXPECT_EQ(MsgBox(QStringLiteral("Save changes?"), vbYesNoCancel + vbDefaultButton2), vbNo);
    EXPECT_EQ(MsgBox(QStringLiteral("Done."), vbOKOnly), vbOK);
    SetMsgBoxService(previousBoxes);
    const auto previousDialogs = SetDialogService(nullptr);
    // CurrentDialogService can still be called with no service set, and the request comes back
    // empty, just as when a user cancels.
    EXPECT_FALSE(CurrentDialogService().GetFolder(QStringLiteral("Locate"), QString(), nullptr).has_value());
    SetDialogService(previousDialogs);
}
