#pragma once
// What every terrain dialog does alike: its place and open-window entry at
// load and unload, and its modal show.

#include <QWidget>

#include <functional>

// The bookkeeping every terrain dialog does at load and unload: its saved
// left and top (twips) and its entry in the open-window list.
void LoadFormPlace(QWidget& form, const char* name);
void UnloadFormPlace(const QWidget& form, const char* name);

// The modal show of a terrain dialog; tests put a driver in place of the
// event loop. Ends with the dialog hidden.
template <class Dialog>
void RunModal(Dialog& dlg, const std::function<void(Dialog&)>& driver)
{
    if (driver) {
        dlg.show();
        driver(dlg);
    } else {
        dlg.exec();
    }
    if (dlg.isVisible())
        dlg.hide();
}
