/*
 * Owns the program-wide state objects, each built on first use, and hands out references so that
 * all callers share them.
 */
#include "app/core/modGlobals.h"

#include "app/core/SingleInstanceLock.h"
#include "platform/tools/ShownName.h"

#include <QFileInfo>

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

GpsTrackState& GpsTrack()
{
    static GpsTrackState state;
    return state;
}

// Assigns in place, so references already taken from Globals() stay valid; the GPS state is not
// reset.
void ResetGlobals() { instance() = GlobalState{}; }

QString ShownJobName()
{
    const GlobalState& g = Globals();
    return ShownName(QFileInfo(g.gJobFilePath.isEmpty() ? g.gJobDBPath : g.gJobFilePath).completeBaseName());
}
