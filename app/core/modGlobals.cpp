#include "app/core/modGlobals.h"

#include "app/core/SingleInstanceLock.h"

namespace {
GlobalState& instance()
{
    static GlobalState state;
    return state;
}
} // namespace

QString ModeName(int mode)
{
    switch (mode) {
    case ModeAM: return QStringLiteral("AM");
    case ModeTV: return QStringLiteral("TV");
    default: return QStringLiteral("FM");
    }
}

GlobalState& Globals() { return instance(); }

void ResetGlobals() { instance() = GlobalState{}; }
