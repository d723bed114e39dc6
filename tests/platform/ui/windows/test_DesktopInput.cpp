// What every window of a program with windows does with the focus, Tab and
// Return, the same in each: made here in small windows of the test's own.
#include "platform/ui/windows/DesktopInput.h"

#include <QApplication>
#include <QDialog>
#include <QKeyEvent>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QStyleOptionButton>
#include <QVBoxLayout>
#include <QtTest/QTest>

#include <gtest/gtest.h>

#include <memory>

namespace {

void Key(QWidget* to, Qt::Key key, const QString& text)
{
    QKeyEvent press(QEvent::KeyPress, key, Qt::NoModifier, text);
    QApplication::sendEvent(to, &press);
    QKeyEvent release(QEvent::KeyRelease, key, Qt::NoModifier, text);
    QApplication::sendEvent(to, &release);
}

}  // namespace

// The focus is drawn on a button as soon as it has it, given by a click or
// by the window itself, not only once the user has pressed Tab.
TEST(DesktopInput, TheFocusIsDrawnHoweverItCame)
{
    for (const Qt::FocusReason reason : {Qt::OtherFocusReason, Qt::MouseFocusReason, Qt::ActiveWindowFocusReason}) {
        SCOPED_TRACE(reason);
        QWidget window;
        auto* layout = new QVBoxLayout(&window);
        auto* name = new QLineEdit;
        auto* ok = new QPushButton(QStringLiteral("OK"));
        layout->addWidget(name);
        layout->addWidget(ok);
        window.show();
        window.activateWindow();
        ASSERT_TRUE(QTest::qWaitForWindowActive(&window));
        ok->setFocus(reason);
        ASSERT_TRUE(ok->hasFocus());
        QStyleOptionButton drawn;
        drawn.initFrom(ok);
        EXPECT_TRUE(drawn.state & QStyle::State_HasFocus);
        EXPECT_TRUE(drawn.state & QStyle::State_KeyboardFocusChange);
    }
}

// Tab leaves a multi-line box and types nothing into it; a box for tabbed
// text that says so keeps it.
TEST(DesktopInput, TabLeavesAMultiLineBoxUnlessItIsForTabbedText)
{
    for (const bool tabbed : {false, true}) {
        SCOPED_TRACE(tabbed);
        QWidget window;
        auto* layout = new QVBoxLayout(&window);
        auto* comments = new QPlainTextEdit(QStringLiteral("Site survey"));
        if (tabbed)
            comments->setProperty(kTabbedText, true);
        auto* ok = new QPushButton(QStringLiteral("OK"));
        layout->addWidget(comments);
        layout->addWidget(ok);
        window.show();
        window.activateWindow();
        ASSERT_TRUE(QTest::qWaitForWindowActive(&window));
        comments->setFocus(Qt::MouseFocusReason);
        Key(comments, Qt::Key_Tab, QStringLiteral("\t"));
        EXPECT_EQ(ok->hasFocus(), !tabbed);
        EXPECT_EQ(comments->toPlainText().contains(QLatin1Char('\t')), tabbed);
    }
}

// Return on the focused button presses that button, in a plain window and
// in a dialog whose default button is another (Cancel, not OK).
TEST(DesktopInput, ReturnPressesTheFocusedButton)
{
    for (const bool dialog : {false, true}) {
        SCOPED_TRACE(dialog);
        std::unique_ptr<QWidget> window = dialog ? std::make_unique<QDialog>() : std::make_unique<QWidget>();
        auto* layout = new QVBoxLayout(window.get());
        auto* ok = new QPushButton(QStringLiteral("OK"));
        auto* cancel = new QPushButton(QStringLiteral("Cancel"));
        ok->setDefault(true);
        cancel->setAutoDefault(false);
        layout->addWidget(ok);
        layout->addWidget(cancel);
        int oks = 0, cancels = 0;
        QObject::connect(ok, &QPushButton::clicked, [&oks] { ++oks; });
        QObject::connect(cancel, &QPushButton::clicked, [&cancels] { ++cancels; });
        window->show();
        window->activateWindow();
        ASSERT_TRUE(QTest::qWaitForWindowActive(window.get()));
        cancel->setFocus(Qt::TabFocusReason);
        Key(cancel, Qt::Key_Return, QStringLiteral("\r"));
        EXPECT_EQ(cancels, 1);
        EXPECT_EQ(oks, 0);
    }
}
