// The crawl's wait between inputs: what an input started (a repaint, a
// window shown, a focus handed back, a timer of the program's) has come to
// pass before the next one is given or judged. Read from the program's own
// state, never from the clock: every event posted before is handled, the
// window manager has answered all that was asked of it, the program says it
// is idle (no study running, no rebuild pending), and none of its
// single-shot timers is due within the next moments. A loaded machine only
// makes the wait longer; the bound is against a hang, not a measure of
// speed.
#pragma once

#include "tests/integration/windows/CrawlJudge.h"
#include "tests/integration/windows/WindowManagerSession.h"

#include <QApplication>
#include <QElapsedTimer>
#include <QPointer>
#include <QEvent>
#include <QThread>
#include <QTimer>
#include <QWidget>

#include <cstdlib>
#include <iostream>
#include <memory>
#include <set>
#include <utility>
#include <vector>

namespace crawlsettle {

// Every event posted before this call handled, within a bound: a sentinel
// posted behind them runs once they have.
inline bool DrainPosted()
{
    auto done = std::make_shared<bool>(false);
    QMetaObject::invokeMethod(qApp, [done] { *done = true; }, Qt::QueuedConnection);
    QElapsedTimer bound;
    bound.start();
    while (!*done && bound.elapsed() < 20000)
        QApplication::processEvents(QEventLoop::AllEvents, 10);
    return *done;
}

// The timers of the program's (a window's or the application's) that say
// what the input started is still to come: a single shot due within the
// next moments, or a short repeating watch that stops itself once what it
// watches has come. One that repeats at longer intervals (a clock) never
// settles and is not waited for.
inline std::vector<std::pair<QPointer<QTimer>, int>> TimersDueSoon()
{
    constexpr int kSoonMs = 2000;
    constexpr int kWatchMs = 100;
    std::vector<std::pair<QPointer<QTimer>, int>> due;
    const auto look = [&due](const QObject* root) {
        for (QTimer* t : root->findChildren<QTimer*>())
            if (t->isActive() && ((t->isSingleShot() && t->remainingTime() >= 0 && t->remainingTime() <= kSoonMs) ||
                                  (!t->isSingleShot() && t->interval() <= kWatchMs))) {
                if (std::getenv("ORBALYX_CRAWL_SETTLE_SAY"))
                    std::cout << "[ settle   ] timer " << t->objectName().toStdString() << " of "
                              << (t->parent() ? t->parent()->metaObject()->className() : "none") << " in "
                              << t->remainingTime() << " ms\n";
                due.emplace_back(t, t->remainingTime());
            }
    };
    look(qApp);
    for (const QWidget* w : QApplication::topLevelWidgets())
        look(w);
    return due;
}

// Each of those timers has come round: a single shot fired (stopped, gone,
// or started again for later, as a timer that keeps itself going does) since
// it was seen, a watch stopped.
inline bool CameRound(const std::vector<std::pair<QPointer<QTimer>, int>>& due)
{
    for (const auto& [t, left] : due)
        if (t && t->isActive() && (t->isSingleShot() ? t->remainingTime() <= left : true))
            return false;
    return true;
}

}  // namespace crawlsettle

// Waits until the program has settled (see above).
inline void AwaitSettled()
{
    QElapsedTimer bound;
    bound.start();
    std::set<const QTimer*> waited;
    while (bound.elapsed() < 20000) {
        crawlsettle::DrainPosted();
        // The window manager's answers (a window framed, the keys handed
        // over) come back to the program as events: drained once more.
        if (WaitWindowManagerCameRound(10000))
            crawlsettle::DrainPosted();
        if (!crawljudge::ProgramIdleNow()) {
            QApplication::processEvents(QEventLoop::AllEvents, 20);
            QThread::msleep(5);
            continue;
        }
        // Each timer once: one that starts itself again each time it fires
        // (a clock kept as a single shot) is not waited for round after round.
        auto due = crawlsettle::TimersDueSoon();
        std::erase_if(due, [&waited](const auto& t) { return waited.count(t.first.data()) > 0; });
        if (due.empty())
            break;
        for (const auto& t : due)
            waited.insert(t.first.data());
        // What those timers start is waited for in turn.
        while (!crawlsettle::CameRound(due) && bound.elapsed() < 20000) {
            QApplication::processEvents(QEventLoop::AllEvents, 20);
            QThread::msleep(5);
        }
    }
    if (std::getenv("ORBALYX_CRAWL_SETTLE_SAY") && bound.elapsed() > 300)
        std::cout << "[ settle   ] " << bound.elapsed() << " ms\n";
}

// The program made slow, as on a loaded machine: every event a widget is
// given waits first the microseconds ORBALYX_CRAWL_SLOWED_US names. The
// crawl's verdicts must be the same with it on as off.
class SlowedEvents final : public QObject {
public:
    SlowedEvents(QObject* parent, unsigned long us) : QObject(parent), us_(us) {}

protected:
    bool eventFilter(QObject* o, QEvent* e) override
    {
        if (o->isWidgetType() && e->type() != QEvent::Timer && e->type() < QEvent::User)
            QThread::usleep(us_);
        return false;
    }

private:
    unsigned long us_;
};

inline void SlowFromEnvironment()
{
    const char* us = std::getenv("ORBALYX_CRAWL_SLOWED_US");
    static bool slowed = false;
    if (slowed || !us || std::atol(us) <= 0 || !qApp)
        return;
    slowed = true;
    qApp->installEventFilter(new SlowedEvents(qApp, static_cast<unsigned long>(std::atol(us))));
}
