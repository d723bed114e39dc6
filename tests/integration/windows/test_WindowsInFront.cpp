// A window the program opens is the one in front, on a desktop with a window
// manager: a work-area window shown as a dialog that opened it closes (a
// search's results) is the area's active window with the keys, not put
// behind the window that held them before the dialog by the keys' hand-back.
#include "tests/integration/windows/CrawlSettle.h"
#include "tests/integration/windows/WindowManagerSession.h"

#include <QApplication>
#include <QDialog>
#include <QLineEdit>
#include <QMainWindow>
#include <QMdiArea>
#include <QMdiSubWindow>
#include <QPushButton>
#include <QTableWidget>
#include <QKeyEvent>
#include <QVBoxLayout>

#include <gtest/gtest.h>

namespace {

QString FrontOf(QMdiArea* area)
{
    QMdiSubWindow* active = area->activeSubWindow();
    return active && active->widget() ? active->widget()->objectName() : QString();
}

// Waits, within a bound against a hang, until `done` holds.
template <typename F>
bool Until(F done)
{
    QElapsedTimer bound;
    bound.start();
    while (!done() && bound.elapsed() < 10000)
        QApplication::processEvents(QEventLoop::AllEvents, 20);
    return done();
}

void Type(QWidget* to, const QString& text)
{
    for (const QChar c : text) {
        QKeyEvent press(QEvent::KeyPress, c.toUpper().unicode(), Qt::NoModifier, QString(c));
        QApplication::sendEvent(to, &press);
        QKeyEvent release(QEvent::KeyRelease, c.toUpper().unicode(), Qt::NoModifier, QString(c));
        QApplication::sendEvent(to, &release);
    }
}

QString KeysAt()
{
    QWidget* f = QApplication::focusWidget();
    return f ? f->objectName() : QStringLiteral("(none)");
}

}  // namespace

// The job's map holds the keys; a search window opened over the main window
// hides and shows its results in the work area (first or second, as the
// program's searches do both): the results are in front and hold the keys
// once the window manager has answered, the map behind them.
TEST(WindowsInFront, AWorkAreaWindowShownAsItsSearchClosesIsInFront)
{
    if (!WhyNoWindowManager().empty())
        GTEST_SKIP() << "needs Xvfb with openbox: " << WhyNoWindowManager();
    for (const bool resultsFirst : {false, true}) {
        SCOPED_TRACE(resultsFirst ? "results shown, then the search hidden" : "the search hidden, then the results");
        QMainWindow main;
        main.setObjectName(QStringLiteral("frmMain"));
        auto* area = new QMdiArea;
        main.setCentralWidget(area);
        main.resize(900, 640);
        auto* map = new QWidget;
        map->setObjectName(QStringLiteral("frmDispJobMap"));
        auto* mapBox = new QLineEdit(map);
        mapBox->setObjectName(QStringLiteral("txtMapScale"));
        QMdiSubWindow* mapFrame = area->addSubWindow(map);
        mapFrame->resize(400, 300);
        auto* results = new QWidget;
        results->setObjectName(QStringLiteral("frmDispData"));
        auto* grid = new QTableWidget(5, 3);
        grid->setObjectName(QStringLiteral("DataGrid1"));
        (new QVBoxLayout(results))->addWidget(grid);
        QMdiSubWindow* resultsFrame = area->addSubWindow(results);
        resultsFrame->resize(400, 300);
        resultsFrame->hide();
        main.show();
        main.activateWindow();
        ASSERT_TRUE(Until([&] { return QApplication::activeWindow() == &main; }));
        area->setActiveSubWindow(mapFrame);
        mapBox->setFocus(Qt::MouseFocusReason);
        ASSERT_EQ(KeysAt(), QStringLiteral("txtMapScale"));

        QDialog search(&main);
        search.setObjectName(QStringLiteral("frmSrchBasic"));
        auto* call = new QLineEdit(&search);
        call->setObjectName(QStringLiteral("CallSign"));
        auto* go = new QPushButton(QStringLiteral("&Search"), &search);
        go->move(0, 40);
        QObject::connect(go, &QPushButton::clicked, &search, [&] {
            if (resultsFirst)
                resultsFrame->show();
            search.hide();
            if (!resultsFirst)
                resultsFrame->show();
        });
        search.show();
        ASSERT_TRUE(Until([&] { return QApplication::activeWindow() == &search; }));
        call->setFocus(Qt::OtherFocusReason);
        Type(call, QStringLiteral("WEIQ"));
        go->click();
        EXPECT_FALSE(search.isVisible());
        // The window manager's answer to the hand-back, and the program's to it.
        AwaitSettled();
        EXPECT_TRUE(Until([&] { return QApplication::activeWindow() == &main; }));
        AwaitSettled();
        EXPECT_EQ(QApplication::activeWindow(), &main);
        EXPECT_EQ(FrontOf(area), QStringLiteral("frmDispData"));
        EXPECT_TRUE(resultsFrame->isAncestorOf(QApplication::focusWidget())) << KeysAt().toStdString();
    }
}
