// The crawl's pause between inputs: events run for `ms` so that what an
// input started (a repaint, a window shown, a timer of the program's) comes
// to pass before the next one is judged.
#pragma once

#include <QApplication>
#include <QElapsedTimer>
#include <QThread>

inline void SettleFor(int ms)
{
    QElapsedTimer t;
    t.start();
    while (t.elapsed() < ms) {
        QApplication::processEvents(QEventLoop::AllEvents, 20);
        QThread::msleep(5);
    }
}
