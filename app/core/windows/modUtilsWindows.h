#pragma once
// The utilities of modUtils that need a window: the colour dialog over the
// main window and the key filter that beeps.

#include <cstdint>

namespace modUtils {

// The colour dialog titled "Select Color", started at `color` (not changed);
// the chosen colour, or -1 on cancel or failure.
std::int32_t getColorDialog(std::int32_t& color);

// numbersOnly: 8, "." and digits come back unchanged; anything else beeps and
// gives 0.
int numbersOnly(int keyAscii);

}  // namespace modUtils
