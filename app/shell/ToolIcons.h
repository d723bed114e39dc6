// The pictures of the main toolbar, drawn in code at run time (no image files
// to find or install): one simple glyph per image key of the toolbar's key
// table ("measuremode", "NoAM", "ColorSep", ...).
#pragma once

#include <QIcon>
#include <QString>
#include <QStringList>

namespace ToolIcons {

// The picture of an image key; a key without a glyph of its own gets a
// neutral square, never an empty icon.
QIcon Icon(const QString& imageKey);
// True when the key has a glyph of its own.
bool HasGlyph(const QString& imageKey);
// Every image key with a glyph.
QStringList Keys();

}  // namespace ToolIcons
