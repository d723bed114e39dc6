/*
 * Stores a label's colour and paints it as the background.
 */
#include "app/draw/windows/ClickLabel.h"

#include "platform/ui/VbColor.h"

void ClickLabel::SetColour(std::int32_t colour)
{
    colour_ = colour;
    // Without this the label would not fill itself with the Window colour.
    setAutoFillBackground(true);
    QPalette pal = palette();
    pal.setColor(QPalette::Window, VbToQColor(colour));
    setPalette(pal);
}
