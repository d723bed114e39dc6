#pragma once
// The toolkit's file dialog as the user meets it after a road of keys: the
// folder it opened in and the name it proposed. The dialog is cancelled as
// it is read; a road that shows none gives shown == false. The watch ends
// after a bounded number of its ticks.

#include <QApplication>
#include <QFileDialog>
#include <QLineEdit>
#include <QTimer>

#include <functional>

struct FileQuestionSeen {
    bool shown = false;
    QString folder;
    QString name;
};

inline FileQuestionSeen SeeFileQuestion(const std::function<void()>& road)
{
    FileQuestionSeen seen;
    QTimer watch;
    int ticks = 0;
    QObject::connect(&watch, &QTimer::timeout, [&] {
        if (++ticks > 400) {
            watch.stop();
            return;
        }
        auto* d = qobject_cast<QFileDialog*>(QApplication::activeModalWidget());
        if (!d || !d->isVisible())
            return;
        seen.shown = true;
        seen.folder = d->directory().absolutePath();
        if (auto* box = d->findChild<QLineEdit*>(QStringLiteral("fileNameEdit")))
            seen.name = box->text();
        d->reject();
    });
    watch.start(25);
    road();
    return seen;
}
