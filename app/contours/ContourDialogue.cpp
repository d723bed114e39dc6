/*
 * Keeps one shared table of hooks and supplies the fallback when a hook is empty.
 */
#include "app/contours/ContourDialogue.h"

#include "app/jobs/ConcurrentUnits.h"

ContourDialogue& ContourDialogueHooks()
{
    static ContourDialogue hooks;
    return hooks;
}

void ResetContourDialogue() { ContourDialogueHooks() = ContourDialogue{}; }

bool RunContourBatch(const ContourBatch& batch)
{
    const ContourDialogue& h = ContourDialogueHooks();
    if (h.runBatch)
        return h.runBatch(batch);
    // The runner counts units from 0 while the batch counts from 1, so index 0 becomes unit 1.
    // Units are preferred to steps.
    if (batch.units > 0 && batch.unit)
        return RunUnitsConcurrently(batch.units, [&batch](int u) { batch.unit(u + 1); }, nullptr);
    for (int i = 1; i <= batch.count; ++i)
        batch.step(i);
    return true;
}

bool ContourManagerLoaded()
{
    const ContourDialogue& h = ContourDialogueHooks();
    return h.managerLoaded && h.managerLoaded();
}
