/*
 * Defines the program-wide radial list, which starts with one default record.
 */
#include "app/terrain/HATRadInfo.h"

std::vector<HATRadInfo> gHATRadInfo(1);
