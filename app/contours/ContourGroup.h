// A named, ordered group of FM contour records: one tab of the contour
// manager, one contour file of the job (the shape every service's group has).
#pragma once

#include "app/contours/ContourGroupBase.h"
#include "app/contours/FMContourInfo.h"

class ContourGroup : public ContourGroupBase<FMContourInfo> {};
