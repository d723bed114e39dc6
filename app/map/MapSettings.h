#pragma once
// Settings reads shared by the map layers. Every layer reads its switch,
// colour and line weight afresh at each call, so a changed option shows at
// the next repaint without any cache to invalidate.

#include <QString>

#include <cstdint>

class DrawSurface;

namespace MapSettings {

// A setting of the program's own title.
QString Get(const QString& section, const QString& key, const QString& def);

// A Boolean setting text: "True"/"False" (any case) or a number, non-zero
// meaning true.
bool ToBool(const QString& text);

// A layer switch of section "Map": on only when the text is exactly "1".
bool LayerOn(const QString& key, const QString& def);

// A colour of section "Colors": its stored text read whole as one number, or
// `def` (logged once) for one that is not.
std::int32_t Color(const QString& key, std::int32_t def);
// A stored number: its text read whole as one number, or `def` (logged once)
// for one that is not; the caller judges its range.
double Number(const QString& section, const QString& key, double def);

// On the printer, exactly white becomes black while
// Colors/PrintWhiteAsBlack is "1" (the default); other targets keep it.
std::int32_t PrintColor(const DrawSurface& target, std::int32_t color);

// Pen width of a layer family (keys "0".."11" of "ScreenLineWt" on pictures,
// of "PrinterLineWt" scaled to printer pixels on the printer), default 1.
int LineWeight(const DrawSurface& target, int family);

}  // namespace MapSettings
