// What the path-loss manager's two files share (frmPropManager.cpp, frmPropManagerPages.cpp).
#pragma once

#include "platform/itm/itm.h"

#include <array>

namespace propmgr::parts {

// A level's other unit is known only at a frequency the model takes: while
// the frequency box holds none, a level stands in the unit it was typed in.
inline bool ConvertsAt(double f_mhz) { return itm::kFrequency_MHz.Holds(f_mhz); }

// The bin sizes of the list, in its order, in arc-seconds.
inline constexpr std::array<int, 5> kBinSeconds{3, 6, 9, 15, 30};

}  // namespace propmgr::parts
