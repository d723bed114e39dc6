/*
 * Holds the state of printing and a register of print routines by item and program mode.
 * Single-item lookups go through Find, which runs from the newest entry back, so a later
 * registration with a routine hides an earlier one in the modes they share.
 */
#include "app/core/modPrintState.h"

#include <QCoreApplication>

#include <algorithm>

namespace modPrintState {

namespace {

struct Entry {
    QString item;
    int modes = 0;
    PrintRoutine routine;
    PrintReady ready;
};

PrintState& State()
{
    static PrintState s;
    return s;
}

std::vector<Entry>& Entries()
{
    static std::vector<Entry> e;
    return e;
}

// Modes 0, 1 and 2 give 1, 2 and 4; another number gives 0, which matches no entry.
int ModeBit(int programMode) { return programMode < 0 || programMode > 2 ? 0 : 1 << programMode; }

const Entry* Find(const QString& item, int programMode)
{
    const int bit = ModeBit(programMode);
    const auto& all = Entries();
    // The latest registration wins.
    for (auto it = all.rbegin(); it != all.rend(); ++it)
        if (it->item == item && (it->modes & bit) && it->routine)
            return &*it;
    return nullptr;
}

}  // namespace

PrintState& Print() { return State(); }

void ResetForTests()
{
    State() = PrintState{};
    Entries().clear();
}

bool CancelRequested()
{
    // Waiting events are handled first so that one that sets the flag counts at once; other
    // handlers may run here too.
    if (QCoreApplication::instance())
        QCoreApplication::processEvents();
    return State().gCancelPrint;
}

void RegisterPrintRoutine(const QString& item, int modes, PrintRoutine routine, PrintReady ready)
{
    Entries().push_back({item, modes, std::move(routine), std::move(ready)});
}

PrintRoutine FindPrintRoutine(const QString& item, int programMode)
{
    // The pointer leads into a vector that a later registration may move, so the routine is handed
    // out as a copy.
    const Entry* e = Find(item, programMode);
    return e ? e->routine : PrintRoutine();
}

bool PrintItemAvailable(const QString& item, int programMode)
{
    const Entry* e = Find(item, programMode);
    return e && (!e->ready || e->ready());
}

std::vector<QString> PrintItems(int programMode)
{
    std::vector<QString> out;
    // Items keep the order of their first registration in this mode; the ready test is not asked.
    for (const Entry& e : Entries())
        if ((e.modes & ModeBit(programMode)) && std::find(out.begin(), out.end(), e.item) == out.end())
            out.push_back(e.item);
    return out;
}

}  // namespace modPrintState
