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
#include <QMenu>
#include <QComboBox>
#include <QPlainTextEdit>
#include <QSpinBox>
#include <QPushButton>
#include <QStyleOptionButton>
#include <QTableWidget>
#include <QTimer>
#include <QToolButton>
#include <QTreeWidget>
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
// in a dialog whose default button is another (Cancel, not OK, or a colour's
// swatch); on a button beside the default that opens a menu it presses
// neither, nor opens the menu (as Qt's own automatic default in a dialog
// would).
TEST(DesktopInput, ReturnPressesTheFocusedButton)
{
    InstallDesktopInput(qobject_cast<QApplication*>(QCoreApplication::instance()));
    struct Case {
        bool dialog;
        bool menuButton;
        bool toolButton;
    };
    for (const Case c : {Case{false, false, false}, Case{true, false, false}, Case{false, true, false},
                         Case{true, true, false}, Case{true, false, true}, Case{true, true, true}}) {
        SCOPED_TRACE(c.dialog);
        SCOPED_TRACE(c.menuButton);
        SCOPED_TRACE(c.toolButton);
        std::unique_ptr<QWidget> window = c.dialog ? std::make_unique<QDialog>() : std::make_unique<QWidget>();
        auto* layout = new QVBoxLayout(window.get());
        auto* ok = new QPushButton(QStringLiteral("OK"));
        QAbstractButton* cancel = nullptr;
        ok->setDefault(true);
        QMenu menu;
        menu.addAction(QStringLiteral("Print"));
        if (c.toolButton) {
            auto* swatch = new QToolButton;
            swatch->setFocusPolicy(Qt::StrongFocus);
            if (c.menuButton)
                swatch->setMenu(&menu);
            cancel = swatch;
        } else {
            auto* push = new QPushButton(c.menuButton ? QStringLiteral("Options") : QStringLiteral("Cancel"));
            if (c.menuButton)
                push->setMenu(&menu);
            else
                push->setAutoDefault(false);
            cancel = push;
        }
        layout->addWidget(ok);
        layout->addWidget(cancel);
        int oks = 0, cancels = 0, menus = 0;
        QObject::connect(ok, &QPushButton::clicked, [&oks] { ++oks; });
        QObject::connect(cancel, &QAbstractButton::clicked, [&cancels] { ++cancels; });
        QObject::connect(&menu, &QMenu::aboutToShow, [&menus] { ++menus; });
        // A menu that opens runs its own loop: closed from it.
        QTimer closer;
        QObject::connect(&closer, &QTimer::timeout, [] {
            if (QWidget* p = QApplication::activePopupWidget())
                p->close();
        });
        closer.start(10);
        window->show();
        window->activateWindow();
        ASSERT_TRUE(QTest::qWaitForWindowActive(window.get()));
        cancel->setFocus(Qt::TabFocusReason);
        Key(cancel, Qt::Key_Return, QStringLiteral("\r"));
        EXPECT_EQ(cancels, c.menuButton ? 0 : 1);
        EXPECT_EQ(menus, 0);
        EXPECT_EQ(oks, 0);
    }
}

// Return typed in a dialog's box never presses a button that destroys
// (deletes, clears, resets, replaces), whether the dialog made it its default, Qt would have (its first
// automatic-default button), or its caption turned destructive after it was
// shown (the drawing tool's Clear All Lines becoming Clear Polygon); a
// dialog whose default keeps the work (OK) still has Return press it, and
// Return on the destructive button itself still presses it.
TEST(DesktopInput, ReturnInABoxNeverPressesAButtonThatDeletesOrClears)
{
    InstallDesktopInput(qobject_cast<QApplication*>(QCoreApplication::instance()));
    struct Case {
        const char* caption;      // the button's caption as it is shown
        const char* renamed;      // its caption once the dialog is shown ("" none)
        bool chosen;              // the dialog made it its default
        int byReturnInBox;        // its presses by Return in the box
    };
    for (const Case c : {Case{"Clear All Lines", "", true, 0}, Case{"&Delete...", "", false, 0},
                         Case{"Remove Group", "", true, 0}, Case{"Apply", "Clear Polygon", true, 0},
                         Case{"OK", "", true, 1}, Case{"Clearance...", "", true, 1},
                         // Verbs the rule once missed: a reset, a replace, a
                         // record's kill, and the verb behind an arrow.
                         Case{"Reset to Omni", "", true, 0}, Case{"Replace", "", false, 0}, Case{"Kill", "", true, 0},
                         Case{"<---- Remove from Display List", "", false, 0}, Case{"Clear207", "", true, 1}}) {
        SCOPED_TRACE(c.caption);
        QDialog dialog;
        auto* layout = new QVBoxLayout(&dialog);
        auto* box = new QLineEdit;
        auto* button = new QPushButton(QString::fromLatin1(c.caption));
        auto* done = new QPushButton(QStringLiteral("Done"));
        done->setAutoDefault(false);
        layout->addWidget(box);
        layout->addWidget(button);
        layout->addWidget(done);
        if (c.chosen)
            button->setDefault(true);
        int presses = 0, dones = 0;
        QObject::connect(button, &QPushButton::clicked, [&presses] { ++presses; });
        QObject::connect(done, &QPushButton::clicked, [&dones] { ++dones; });
        dialog.show();
        dialog.activateWindow();
        ASSERT_TRUE(QTest::qWaitForWindowActive(&dialog));
        if (*c.renamed)
            button->setText(QString::fromLatin1(c.renamed));
        box->setFocus(Qt::TabFocusReason);
        Key(box, Qt::Key_Return, QStringLiteral("\r"));
        EXPECT_EQ(presses, c.byReturnInBox);
        EXPECT_EQ(dones, 0);
        EXPECT_TRUE(dialog.isVisible());
        button->setFocus(Qt::TabFocusReason);
        Key(button, Qt::Key_Return, QStringLiteral("\r"));
        EXPECT_EQ(presses, c.byReturnInBox + 1);
    }
}

// Tab and Shift+Tab leave a table, a list and a tree for the controls after
// and before it, from a row that is not the last; a cell being edited in
// place keeps Tab, which takes the edit on to the next cell.
TEST(DesktopInput, TabLeavesEveryViewUnlessACellIsBeingEdited)
{
    InstallDesktopInput(qobject_cast<QApplication*>(QCoreApplication::instance()));
    struct Case {
        const char* what;
        std::function<QAbstractItemView*()> make;
    };
    const Case cases[] = {
        {"a table",
         [] {
             auto* t = new QTableWidget(3, 4);
             for (int r = 0; r < 3; ++r)
                 for (int col = 0; col < 4; ++col)
                     t->setItem(r, col, new QTableWidgetItem(QStringLiteral("%1.%2").arg(r).arg(col)));
             return t;
         }},
        {"a list",
         [] {
             auto* l = new QListWidget;
             l->addItems({QStringLiteral("KNTK"), QStringLiteral("KFOR"), QStringLiteral("WLED")});
             return l;
         }},
        {"a tree",
         [] {
             auto* t = new QTreeWidget;
             t->setTabKeyNavigation(true);
             for (const char* n : {"FM", "TV", "AM"})
                 new QTreeWidgetItem(t, {QString::fromLatin1(n)});
             return t;
         }},
    };
    for (const Case& c : cases)
        for (const bool back : {false, true}) {
            SCOPED_TRACE(c.what);
            SCOPED_TRACE(back);
            QWidget window;
            auto* layout = new QVBoxLayout(&window);
            auto* name = new QLineEdit;
            QAbstractItemView* view = c.make();
            auto* add = new QPushButton(QStringLiteral("Add New"));
            layout->addWidget(name);
            layout->addWidget(view);
            layout->addWidget(add);
            window.show();
            window.activateWindow();
            ASSERT_TRUE(QTest::qWaitForWindowActive(&window));
            view->setFocus(Qt::TabFocusReason);
            view->setCurrentIndex(view->model()->index(1, 0));
            if (back)
                Key(view, Qt::Key_Backtab, QString());
            else
                Key(view, Qt::Key_Tab, QStringLiteral("\t"));
            EXPECT_EQ(QApplication::focusWidget(), back ? static_cast<QWidget*>(name) : add);
            EXPECT_EQ(view->currentIndex(), view->model()->index(1, 0));
        }
    QWidget window;
    auto* layout = new QVBoxLayout(&window);
    auto* grid = static_cast<QTableWidget*>(cases[0].make());
    layout->addWidget(grid);
    layout->addWidget(new QPushButton(QStringLiteral("Close")));
    window.show();
    window.activateWindow();
    ASSERT_TRUE(QTest::qWaitForWindowActive(&window));
    grid->setFocus(Qt::TabFocusReason);
    grid->setCurrentCell(1, 1);
    grid->editItem(grid->item(1, 1));
    QWidget* editor = QApplication::focusWidget();
    ASSERT_TRUE(editor && grid->isAncestorOf(editor));
    Key(editor, Qt::Key_Tab, QStringLiteral("\t"));
    EXPECT_EQ(grid->currentRow(), 1);
    EXPECT_EQ(grid->currentColumn(), 2);
    EXPECT_TRUE(QApplication::focusWidget() && grid->isAncestorOf(QApplication::focusWidget()));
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

// Alt with a letter is an access key: one the window has presses its
// button, and one it has not does nothing, in a box, a spin box, an
// editable combo box, a multi-line box or a list's type-ahead (each typed
// the letter, or moved to the row it starts). A plain letter, and Ctrl+Alt
// (AltGr on some desktops), still type.
TEST(DesktopInput, AnAltLetterMatchingNoAccessKeyTypesNothing)
{
    QWidget window;
    auto* layout = new QVBoxLayout(&window);
    auto* place = new QLineEdit(QStringLiteral("51.1"));
    auto* spin = new QSpinBox;
    spin->setRange(0, 999);
    spin->setValue(12);
    auto* combo = new QComboBox;
    combo->setEditable(true);
    combo->addItems({QStringLiteral("Kearney"), QStringLiteral("Norfolk")});
    auto* notes = new QPlainTextEdit(QStringLiteral("Site"));
    auto* list = new QListWidget;
    list->addItems({QStringLiteral("KAAA"), QStringLiteral("KNNN"), QStringLiteral("WQQQ")});
    list->setCurrentRow(0);
    auto* next = new QPushButton(QStringLiteral("&Next >"));
    int nextPressed = 0;
    QObject::connect(next, &QPushButton::clicked, &window, [&nextPressed] { ++nextPressed; });
    for (QWidget* w : std::initializer_list<QWidget*>{place, spin, combo, notes, list, next})
        layout->addWidget(w);
    window.show();
    window.activateWindow();
    ASSERT_TRUE(QTest::qWaitForWindowActive(&window));
    const auto shown = [&] {
        return QStringList{place->text(), spin->text(), combo->currentText(), notes->toPlainText(),
                           QString::number(list->currentRow())};
    };
    const QStringList before = shown();
    for (QWidget* w : std::initializer_list<QWidget*>{place, spin, combo, notes, list}) {
        SCOPED_TRACE(w->metaObject()->className());
        w->setFocus(Qt::TabFocusReason);
        for (const Qt::Key k : {Qt::Key_Q, Qt::Key_W, Qt::Key_1})
            QTest::keyClick(w, k, Qt::AltModifier);
        EXPECT_EQ(shown(), before);
        QTest::keyClick(w, Qt::Key_N, Qt::AltModifier);
        EXPECT_TRUE(QTest::qWaitFor([&] { return nextPressed == 1; }, 5000));
        nextPressed = 0;
        EXPECT_EQ(shown(), before);
    }
    place->setFocus(Qt::TabFocusReason);
    place->end(false);
    QTest::keyClick(place, Qt::Key_Q, Qt::ControlModifier | Qt::AltModifier);
    QTest::keyClick(place, Qt::Key_7);
    EXPECT_EQ(place->text(), QStringLiteral("51.1q7"));
}
