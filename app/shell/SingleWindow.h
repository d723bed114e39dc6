#pragma once
// How the main window's registry holds a window it opens by name: one
// instance at a time, deleted when it closes, so a second opening brings the
// same window forward.
#include "app/shell/frmMain.h"

#include <QPointer>

#include <functional>
#include <memory>

// make builds the window on its first opening (and again after it closed); a
// modal window (a dialog) runs until it is closed. afterShow, when given, runs each time
// a modeless window has been shown. fresh closes an open instance first, so
// every opening reads its values anew.
template <typename Form>
FormEntry SingleWindow(std::function<Form*()> make, bool modal, std::function<void(Form&)> afterShow = {},
                       bool fresh = false)
{
    auto holder = std::make_shared<QPointer<Form>>();
    FormEntry e;
    e.open = [holder, make, modal, afterShow, fresh](FormShow) {
        if (*holder && fresh)
            (*holder)->close();
        if (!*holder) {
            *holder = make();
            (*holder)->setAttribute(Qt::WA_DeleteOnClose);
        }
        if constexpr (requires(Form& f) { f.exec(); }) {
            if (modal) {
                (*holder)->exec();
                return;
            }
        }
        // Asked for again while it is open behind another window, it comes
        // forward with the keys: showing it again does not ask for them (a
        // window just shown asks for them itself, once it is on the screen).
        const bool open = (*holder)->isVisible();
        (*holder)->show();
        (*holder)->raise();
        if (open && !(*holder)->testAttribute(Qt::WA_ShowWithoutActivating))
            (*holder)->activateWindow();
        if (afterShow)
            afterShow(**holder);
    };
    e.isLoaded = [holder] { return !holder->isNull(); };
    e.isVisible = [holder] { return *holder && (*holder)->isVisible(); };
    e.unload = [holder] {
        if (*holder)
            (*holder)->close();
    };
    return e;
}
