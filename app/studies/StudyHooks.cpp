/*
 * Holds one shared set of hooks, created on first use; a reset empties it in place, so references
 * stay valid.
 */
#include "app/studies/StudyHooks.h"

StudyHooksType& StudyHooks()
{
    static StudyHooksType h;
    return h;
}

void ResetStudyHooks() { StudyHooks() = StudyHooksType{}; }
