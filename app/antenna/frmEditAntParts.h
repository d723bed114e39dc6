// What the antenna pattern editor's files share (frmEditAnt.cpp, frmEditAntLayout.cpp,
// frmEditAntFiles.cpp, frmEditAntViews.cpp): the ranges of its boxes and the map's background.
#pragma once

#include "app/antenna/modEditAnt.h"
#include "app/core/windows/NumberBox.h"

#include <cstdint>

namespace editantwindow {

// A rotation is a bearing of the whole pattern, in whole degrees.
constexpr numberbox::Range kRotation{0, 359, false, true};
// The pattern's relative field, as the model takes it.
constexpr numberbox::Range kField = editant::kRelativeField;
constexpr numberbox::Range kFieldDb = editant::kRelativeFieldDb;

// The map's background colour as stored (Colors, cBackground), a colour word.
std::uint32_t BackgroundColor();

}  // namespace editantwindow
