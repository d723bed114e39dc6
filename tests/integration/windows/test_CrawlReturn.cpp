// Return in the boxes of every page of a window, not only the page it opens
// on: the drawing tool's polygons' page holds the box beside "Clear Polygon".
#include "tests/integration/windows/CrawlJudge.h"
#include "tests/integration/windows/WindowManagerSession.h"

#include <QApplication>
#include <QKeyEvent>
#include <QLineEdit>
#include <QPushButton>
#include <QStackedWidget>
#include <QTabBar>
#include <QVBoxLayout>

#include <gtest/gtest.h>

namespace {

class ClearsOnReturn final : public QObject {
public:
    explicit ClearsOnReturn(QPushButton* clear) : clear_(clear) {}
    bool eventFilter(QObject*, QEvent* e) override
    {
        if (e->type() == QEvent::KeyPress && static_cast<QKeyEvent*>(e)->key() == Qt::Key_Return) {
            clear_->click();
            return true;
        }
        return false;
    }

private:
    QPushButton* clear_;
};

// A tab strip over two pages, as the drawing tool lays them out: the box on
// the page it opens on is harmless, the one on the other page presses the
// button whose caption the page turns to "Clear Polygon".
TEST(CrawlReturn, AReturnInABoxOfAPageTheWindowDoesNotOpenOnIsJudged)
{
    if (!WhyNoWindowManager().empty())
        GTEST_SKIP() << "needs Xvfb with openbox: " << WhyNoWindowManager();
    for (const bool polygonsClear : {true, false}) {
        SCOPED_TRACE(polygonsClear ? "the polygons' box presses Clear" : "no box presses Clear");
        QWidget window;
        window.setObjectName(QStringLiteral("frmDrawing"));
        auto* layout = new QVBoxLayout(&window);
        auto* strip = new QTabBar;
        strip->addTab(QStringLiteral("Lines"));
        strip->addTab(QStringLiteral("Polygons"));
        auto* pages = new QStackedWidget;
        auto* lines = new QLineEdit(QStringLiteral("3"));
        lines->setObjectName(QStringLiteral("tbxHeadSize"));
        auto* polys = new QLineEdit(QStringLiteral("1"));
        polys->setObjectName(QStringLiteral("tbxPolyWeight"));
        pages->addWidget(lines);
        pages->addWidget(polys);
        auto* clear = new QPushButton(QStringLiteral("Clear All Lines"));
        QObject::connect(strip, &QTabBar::currentChanged, [pages, clear](int i) {
            pages->setCurrentIndex(i);
            clear->setText(i == 1 ? QStringLiteral("Clear Polygon") : QStringLiteral("Clear All Lines"));
        });
        layout->addWidget(strip);
        layout->addWidget(pages);
        layout->addWidget(clear);
        int cleared = 0;
        QObject::connect(clear, &QPushButton::clicked, [&cleared] { ++cleared; });
        ClearsOnReturn filter(clear);
        if (polygonsClear)
            polys->installEventFilter(&filter);
        window.show();
        QApplication::processEvents();
        const QStringList faults = crawljudge::ReturnPressesNoDestroyer(&window, QStringLiteral("Line & Polygon Tool"));
        if (polygonsClear) {
            ASSERT_EQ(faults.size(), 1) << faults.join(" | ").toStdString();
            EXPECT_TRUE(faults.front().contains(QLatin1String("tbxPolyWeight")) &&
                        faults.front().contains(QLatin1String("\"Clear Polygon\"")))
                << faults.front().toStdString();
        } else {
            EXPECT_TRUE(faults.isEmpty()) << faults.join(" | ").toStdString();
        }
        EXPECT_EQ(cleared, 0);
        EXPECT_EQ(strip->currentIndex(), 0) << "the window was not left on the page it showed";
    }
}

}  // namespace
