#pragma once
// A window that takes the others of its set with it as it closes, deleted at
// once, as the AM station editor takes its tower table, tower map, pattern
// and augmentations. Its memory is kept and cleared as it goes, so a look at
// a window already gone fails every time, not only now and then as a look at
// freed memory does.

#include <QCloseEvent>
#include <QPointer>
#include <QWidget>

#include <cstring>
#include <vector>

namespace testmain {

class GoesWithOthers final : public QWidget {
public:
    GoesWithOthers(QWidget* owner, std::vector<QPointer<QWidget>>& set, Qt::WindowType type = Qt::Tool)
        : QWidget(owner, type), set_(set)
    {
        set_.emplace_back(this);
    }
    static void operator delete(void* p, std::size_t size) { std::memset(p, 0, size); }
    static void DeleteAll(std::vector<QPointer<QWidget>>& set)
    {
        for (const QPointer<QWidget>& w : std::vector<QPointer<QWidget>>(set))
            delete w.data();
    }

protected:
    void closeEvent(QCloseEvent* e) override
    {
        for (const QPointer<QWidget>& w : std::vector<QPointer<QWidget>>(set_))
            if (w && w != this)
                delete w.data();
        QWidget::closeEvent(e);
    }

private:
    std::vector<QPointer<QWidget>>& set_;
};

}  // namespace testmain
