/*
 * Holds one shared table of host callbacks, created on first use, which the two request calls
 * check before calling through.
 */
#include "app/draw/DrawHost.h"

DrawHostHooks& DrawHost()
{
    static DrawHostHooks hooks;
    return hooks;
}

void ResetDrawHost()
{
    DrawHost() = DrawHostHooks{};
}

void MarkJobChanged()
{
    if (DrawHost().setJobChanged)
        DrawHost().setJobChanged();
}

void RequestMapRepaint(int intervalMs, bool stationTable)
{
    if (DrawHost().updateDisplay)
        DrawHost().updateDisplay(intervalMs, stationTable);
}
