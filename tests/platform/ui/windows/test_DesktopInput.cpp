// What every window of a program with windows does with the focus, Tab and
// Return, the same in each: made here in small windows of the test's own.
#include "platform/ui/windows/DesktopInput.h"

#include <QApplication>
#include <QContextMenuEvent>
#include <QCursor>
#include <QDialog>
#include <QKeyEvent>
#include <QLineEdit>
#include <QListWidget>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QStyleOptionButton>
#include <QTableWidget>
#include <QVBoxLayout>
#include <QtTest/QTest>

#include <gtest/gtest.h>

#include <functional>
#include <memory>
#include <utility>
#include <vector>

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

// A list or table holding the focus with no current row (an empty one, one
// whose only row cannot be chosen) shows the focus: it is drawn otherwise
// than without it, and no row is made current for it.
TEST(DesktopInput, AViewWithTheFocusAndNoCurrentRowShowsTheFocus)
{
    InstallDesktopInput(qobject_cast<QApplication*>(QCoreApplication::instance()));
    struct Case {
        const char* what;
        std::function<QAbstractItemView*()> make;
    };
    const Case cases[] = {
        {"an empty table", [] { return new QTableWidget(0, 3); }},
        {"a list whose only row cannot be chosen",
         [] {
             auto* list = new QListWidget;
             auto* none = new QListWidgetItem(QStringLiteral("No shape files registered"), list);
             none->setFlags(Qt::NoItemFlags);
             return list;
         }},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        QWidget window;
        auto* layout = new QVBoxLayout(&window);
        QAbstractItemView* view = c.make();
        layout->addWidget(view);
        layout->addWidget(new QPushButton(QStringLiteral("OK")));
        window.show();
        window.activateWindow();
        ASSERT_TRUE(QTest::qWaitForWindowActive(&window));
        view->setFocus(Qt::TabFocusReason);
        ASSERT_TRUE(view->hasFocus());
        const QImage with = view->grab().toImage();
        view->clearFocus();
        const QImage without = view->grab().toImage();
        EXPECT_NE(with, without) << "the focus is not drawn";
        EXPECT_FALSE(view->currentIndex().isValid());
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

// The context-menu key on a view whose menu comes from a right press (one
// that leaves Qt's menu alone, or prevents it) gives it that press on its
// current row; a view that asks for its menu by signal gets the signal as Qt
// gives it, and no press.
TEST(DesktopInput, TheContextMenuKeyRightClicksTheCurrentRowUnlessTheViewAsksForItsMenu)
{
    InstallDesktopInput(qobject_cast<QApplication*>(QCoreApplication::instance()));
    for (const Qt::ContextMenuPolicy policy : {Qt::DefaultContextMenu, Qt::PreventContextMenu, Qt::CustomContextMenu}) {
        SCOPED_TRACE(policy);
        const bool bySignal = policy == Qt::CustomContextMenu;
        QWidget window;
        auto* layout = new QVBoxLayout(&window);
        auto* table = new QTableWidget(4, 3);
        layout->addWidget(table);
        table->setContextMenuPolicy(policy);
        int signalled = 0;
        QObject::connect(table, &QWidget::customContextMenuRequested, [&signalled] { ++signalled; });
        struct Presses : QObject {
            std::vector<std::pair<QPoint, QPoint>> seen;   // where, and where a menu would open
            bool eventFilter(QObject*, QEvent* e) override
            {
                if (e->type() == QEvent::MouseButtonPress && static_cast<QMouseEvent*>(e)->button() == Qt::RightButton)
                    seen.emplace_back(static_cast<QMouseEvent*>(e)->position().toPoint(), PopupPosition());
                return false;
            }
        } presses;
        table->viewport()->installEventFilter(&presses);
        window.show();
        ASSERT_TRUE(QTest::qWaitForWindowExposed(&window));
        table->setCurrentCell(2, 1);
        table->setFocus();
        const QPoint middle = table->rect().center();
        QContextMenuEvent menu(QContextMenuEvent::Keyboard, middle, table->mapToGlobal(middle));
        QApplication::sendEvent(table, &menu);
        if (bySignal) {
            EXPECT_EQ(signalled, 1);
            EXPECT_TRUE(presses.seen.empty());
            continue;
        }
        EXPECT_EQ(signalled, 0);
        ASSERT_EQ(presses.seen.size(), 1u);
        const QRect current = table->visualRect(table->currentIndex());
        EXPECT_TRUE(current.contains(presses.seen[0].first)) << presses.seen[0].first.x() << "," << presses.seen[0].first.y();
        EXPECT_EQ(presses.seen[0].second, table->viewport()->mapToGlobal(presses.seen[0].first));
        EXPECT_EQ(PopupPosition(), QCursor::pos());
    }
}

// On a form that holds the focus itself (the map's window), the press goes
// to the control drawn at the form's middle, whose pop-up it is, not to the
// form (a press there is handed on to the work area around it).
TEST(DesktopInput, TheContextMenuKeyOnAFormPressesTheControlAtItsMiddle)
{
    InstallDesktopInput(qobject_cast<QApplication*>(QCoreApplication::instance()));
    QWidget window;
    auto* form = new QWidget(&window);
    form->setGeometry(10, 20, 300, 200);
    form->setFocusPolicy(Qt::StrongFocus);
    auto* picture = new QWidget(form);
    picture->setGeometry(40, 30, 220, 150);
    struct Presses : QObject {
        std::vector<QObject*> to;
        bool eventFilter(QObject* o, QEvent* e) override
        {
            if (e->type() == QEvent::MouseButtonPress && static_cast<QMouseEvent*>(e)->button() == Qt::RightButton)
                to.push_back(o);
            return false;
        }
    } presses;
    form->installEventFilter(&presses);
    picture->installEventFilter(&presses);
    window.resize(400, 300);
    window.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&window));
    form->setFocus();
    QKeyEvent shiftF10(QEvent::KeyPress, Qt::Key_F10, Qt::ShiftModifier);
    QApplication::sendEvent(form, &shiftF10);
    ASSERT_FALSE(presses.to.empty());
    EXPECT_EQ(presses.to.front(), picture);
}
