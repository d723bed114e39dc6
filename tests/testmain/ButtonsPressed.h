#pragma once
// The buttons of a window that one key, given to a control as the user's
// keyboard gives it, pressed: their captions, in the window's order.

#include <QApplication>
#include <QKeyEvent>
#include <QPointer>
#include <QPushButton>

#include <vector>

inline QStringList ButtonsPressed(QWidget* window, QWidget* to, Qt::Key key)
{
    QObject listening;   // its end ends the counting
    const QList<QPushButton*> buttons = window->findChildren<QPushButton*>();
    std::vector<int> presses(static_cast<std::size_t>(buttons.size()), 0);
    QStringList captions;
    for (const QPushButton* b : buttons)
        captions << b->text();
    for (qsizetype i = 0; i < buttons.size(); ++i)
        QObject::connect(buttons[i], &QPushButton::clicked, &listening,
                         [&presses, i] { ++presses[static_cast<std::size_t>(i)]; });
    const QString text = key == Qt::Key_Space ? QStringLiteral(" ") : key == Qt::Key_Return ? QStringLiteral("\r") : QString();
    QPointer<QWidget> alive(to);
    QKeyEvent press(QEvent::KeyPress, key, Qt::NoModifier, text);
    QApplication::sendEvent(to, &press);
    if (alive) {
        QKeyEvent release(QEvent::KeyRelease, key, Qt::NoModifier, text);
        QApplication::sendEvent(to, &release);
    }
    QStringList pressed;
    for (qsizetype i = 0; i < buttons.size(); ++i)
        if (presses[static_cast<std::size_t>(i)] > 0)
            pressed << captions[i];
    return pressed;
}
