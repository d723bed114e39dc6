#include "app/contours/ContourDialogue.h"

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
    for (int i = 1; i <= batch.count; ++i)
        batch.step(i);
    return true;
}

bool ContourManagerLoaded()
{
    const ContourDialogue& h = ContourDialogueHooks();
    return h.managerLoaded && h.managerLoaded();
}
