#include "platform/ui/windows/QuestionOwners.h"

#include <QApplication>
#include <QCloseEvent>
#include <QEvent>
#include <QTimer>

#include <algorithm>

QuestionOwnersHold::QuestionOwnersHold(QWidget* owner, const QWidget* question)
{
    Hold(owner, question);
    Hold(QApplication::focusWidget(), question);
}

void QuestionOwnersHold::Hold(QWidget* w, const QWidget* question)
{
    for (; w; w = w->parentWidget()) {
        if (w == question || (question && question->isAncestorOf(w)))
            return;
        if (std::find(held_.begin(), held_.end(), w) != held_.end())
            continue;
        held_.emplace_back(w);
        w->installEventFilter(this);
    }
}

bool QuestionOwnersHold::eventFilter(QObject* watched, QEvent* event)
{
    if (event->type() == QEvent::Close) {
        // Ignored, so that close() gives false and does not hide or delete.
        event->ignore();
        auto* w = static_cast<QWidget*>(watched);
        if (std::find(closeAsked_.begin(), closeAsked_.end(), w) == closeAsked_.end())
            closeAsked_.emplace_back(w);
        return true;
    }
    if (event->type() == QEvent::DeferredDelete) {
        if (std::find(deleteAsked_.begin(), deleteAsked_.end(), watched) == deleteAsked_.end())
            deleteAsked_.emplace_back(watched);
        return true;
    }
    return false;
}

QuestionOwnersHold::~QuestionOwnersHold()
{
    for (const QPointer<QWidget>& w : held_)
        if (w)
            w->removeEventFilter(this);
    // The held close comes from the event loop, after the code that asked has
    // read its answer; a window that has gone on its own meanwhile is left be.
    for (const QPointer<QWidget>& w : closeAsked_)
        if (w)
            QTimer::singleShot(0, w.data(), [w] {
                if (w && w->isVisible())
                    w->close();
            });
    for (const QPointer<QObject>& o : deleteAsked_)
        if (o)
            o->deleteLater();
}
