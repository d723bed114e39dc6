#pragma once
// Registrations as tables: a row per window the main window opens by name and
// per command a menu item or button runs, registered in the table's order.
#include "app/core/modPrintState.h"
#include "app/shell/frmMain.h"

#include <QString>

#include <span>

// A window by name, and how it is held (SingleWindow, or an entry of its own).
struct WindowRow {
    const char* name;
    FormEntry (*entry)();
};

// The rules the subsystems' commands take (what holds for their items to be
// enabled; none of them waits for a job before it runs: each tells the user
// itself what it needs). Where an item needs more than the rule says (search
// results or a profile in front, the channel 6 analysis loaded), the menus'
// own states narrow it.
namespace commandrules {
inline constexpr CommandRule kFMTV{CommandState::Always, CommandView::Any, kFMMode | kTVMode};
inline constexpr CommandRule kJobView{CommandState::Always, CommandView::JobView, kAllModes};
inline constexpr CommandRule kJobViewFMTV{CommandState::Always, CommandView::JobView, kFMMode | kTVMode};
inline constexpr CommandRule kViewOrSearch{CommandState::Always, CommandView::ViewOrSearch, kAllModes};
inline constexpr CommandRule kFM{CommandState::Always, CommandView::Any, kFMMode};
}  // namespace commandrules

// A command that takes no parameter, with its rule.
struct CommandRow {
    const char* key;
    CommandRule rule;
    void (*run)();
};

// An item of the Print dialog: the program modes that offer it (a mask of
// modPrintState's modes), its routine and whether it can print now.
struct PrintRow {
    const char* item;
    int modes;
    bool (*print)(QPrinter& printer);
    bool (*ready)();
};

inline void RegisterWindows(std::span<const WindowRow> rows)
{
    for (const WindowRow& r : rows)
        frmMain::RegisterForm(QString::fromLatin1(r.name), r.entry());
}

inline void RegisterCommands(std::span<const CommandRow> rows)
{
    for (const CommandRow& r : rows)
        frmMain::RegisterCommand(QString::fromLatin1(r.key), r.rule, [run = r.run](const QString&) { run(); });
}

inline void RegisterPrintRoutines(std::span<const PrintRow> rows)
{
    for (const PrintRow& r : rows)
        modPrintState::RegisterPrintRoutine(QString::fromLatin1(r.item), r.modes, r.print, r.ready);
}

// A window found through `find` (none while closed); `open` makes or raises
// it.
template <typename Form, Form* (*find)()>
FormEntry FoundWindow(void (*open)())
{
    return FormEntry{[open](FormShow) { open(); }, [] { return find() != nullptr; },
                     [] {
                         if (Form* w = find())
                             w->close();
                     },
                     [] { return find() && find()->isVisible(); }};
}

// A window that keeps its one instance itself (Form::Loaded(), none while
// closed); `open` makes and shows it.
template <typename Form>
FormEntry OwnInstance(void (*open)())
{
    return FoundWindow<Form, &Form::Loaded>(open);
}

// A manager window that loads its one instance (Form::Load()) and is found
// through Form::Instance(): opening it brings it forward, focused.
template <typename Form>
FormEntry ManagerWindow()
{
    return FormEntry{[](FormShow) {
                         if (Form* f = Form::Load()) {
                             f->show();
                             f->raise();
                             f->activateWindow();
                         }
                     },
                     [] { return Form::Instance() != nullptr; },
                     [] {
                         if (Form* f = Form::Instance())
                             f->close();
                     },
                     [] { return Form::Instance() && Form::Instance()->isVisible(); }};
}
