// A window made once and kept for the program's life (the processing window,
// About, the one-of-a-kind dialogs). It lives on the heap and is deleted as
// the application object ends, never by a static destructor: a library that
// ends the process with exit() (Xlib and Qt's display connection do when the
// display goes away) runs the static destructors after Qt's own state is gone,
// and a widget destroyed then takes the program down with it.
#pragma once

#include <QCoreApplication>
#include <QPointer>

// The window, or nullptr before it is made (or once the application ended).
template <class W>
QPointer<W>& ProgramWindowSlot()
{
    static QPointer<W> w;
    return w;
}

// The window, made with no owner on first use.
template <class W>
W& ProgramWindow()
{
    QPointer<W>& w = ProgramWindowSlot<W>();
    if (!w) {
        w = new W(nullptr);
        qAddPostRoutine([] { delete ProgramWindowSlot<W>().data(); });
    }
    return *w;
}

// Deletes the window now (tests, a fresh start of a form).
template <class W>
void DeleteProgramWindow()
{
    delete ProgramWindowSlot<W>().data();
}
