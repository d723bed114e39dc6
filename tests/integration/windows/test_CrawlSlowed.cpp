// The program's windows on a loaded machine: a late event (a focus handed
// back by a queued call, a menu whose item is taken in the machine's own
// time) must not change what the user typed, and the judge's verdict must
// not hang on the machine's speed. The program is slowed as a loaded machine
// slows it (every event it is given waits a few milliseconds first).
#include "tests/integration/windows/CrawlJudge.h"
#include "tests/integration/windows/CrawlSettle.h"
#include "tests/integration/windows/WindowManagerSession.h"
#include "app/fielddata/frmFieldSetValues.h"

#include <QApplication>
#include <QClipboard>
#include <QLineEdit>
#include <QMouseEvent>
#include <QPointer>

#include <memory>

#include <gtest/gtest.h>

namespace {

class CrawlSlowed : public ::testing::Test {
protected:
    void SetUp() override
    {
        const std::string why = WhyNoWindowManager();
        if (!why.empty())
            GTEST_SKIP() << "needs Xvfb with openbox: " << why;
        clipboardBefore = QApplication::clipboard()->text();
    }
    void TearDown() override { QApplication::clipboard()->setText(clipboardBefore); }

    // Set Values as Tools opens it, shown and placed, the keys in it.
    std::unique_ptr<fieldwin::frmSetValues> Open()
    {
        auto w = std::make_unique<fieldwin::frmSetValues>(nullptr);
        w->show();
        EXPECT_TRUE(WaitPlaced(w.get()));
        w->activateWindow();
        WaitWindowManagerAnswered();
        AwaitSettled();
        return w;
    }
    static QLineEdit* Row(QWidget* w, int i)
    {
        return w->findChild<QLineEdit*>(QStringLiteral("tbxGreaterThan%1").arg(i));
    }
    // A click in the box as the user clicks it: the focus goes there first.
    static void ClickIn(QLineEdit* box)
    {
        box->setFocus(Qt::MouseFocusReason);
        const QPointF at = box->rect().center();
        for (const QEvent::Type type : {QEvent::MouseButtonPress, QEvent::MouseButtonRelease}) {
            QMouseEvent e(type, at, box->mapToGlobal(at), Qt::LeftButton,
                          type == QEvent::MouseButtonPress ? Qt::LeftButton : Qt::NoButton, Qt::NoModifier);
            QApplication::sendEvent(box, &e);
        }
    }

    QString clipboardBefore;
};

// A text that is no number keeps the focus in its box; a click in the row
// below, which the box takes back, must leave what the user pasted there,
// not show the table's number in its place.
TEST_F(CrawlSlowed, ATextThatIsNoNumberKeptInItsBoxSurvivesAClickInAnotherBox)
{
    std::unique_ptr<fieldwin::frmSetValues> w = Open();
    QLineEdit* row2 = Row(w.get(), 1);
    QLineEdit* row3 = Row(w.get(), 2);
    ASSERT_TRUE(row2 && row3);
    const QString third = row3->text();
    row2->setFocus(Qt::MouseFocusReason);
    row2->selectAll();
    QApplication::clipboard()->setText(QStringLiteral("220 (91.9 MHz)"));
    row2->paste();
    AwaitSettled();
    ClickIn(row3);
    AwaitSettled();
    EXPECT_EQ(row2->text(), QStringLiteral("220 (91.9 MHz)")) << "the pasted text was replaced";
    EXPECT_EQ(row3->text(), third);
    EXPECT_EQ(QApplication::focusWidget(), row2) << "the box holding no number lost the focus";
}

// The judge's keys over the whole window, the program slowed: the text a
// menu's Paste put into a box (taken whether or not the machine is quick) is
// left alone by the keys given the controls after it, and no verdict is
// made of a late focus.
TEST_F(CrawlSlowed, TheKeysOverSetValuesSlowedChangeNoBoxTheyDidNotTouch)
{
    std::unique_ptr<fieldwin::frmSetValues> w = Open();
    QApplication::clipboard()->setText(QStringLiteral("220 (91.9 MHz)"));
    SlowedEvents slowed(nullptr, 500);
    qApp->installEventFilter(&slowed);
    const QStringList faults = crawljudge::JudgeInput(w.get(), QStringLiteral("Set Values slowed"));
    qApp->removeEventFilter(&slowed);
    EXPECT_TRUE(faults.isEmpty()) << faults.join(QLatin1Char('\n')).toStdString();
}

}  // namespace
