/*
 * Holds one model that all callers share and may alter.
 */
#include "app/contours/ContourCurves.h"

qvxFCCCurves02::Model& ContourCurves()
{
    static qvxFCCCurves02::Model model;
    return model;
}
