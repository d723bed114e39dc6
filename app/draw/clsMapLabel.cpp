/*
 * Takes the label's key and text from variants as text, and keeps one font object per label that
 * SetFont only copies into.
 */
#include "app/draw/clsMapLabel.h"

#include "app/core/modErrorTrap.h"

void clsMapLabel::SetKey(const VariantValue& key)
{
    key_ = QString::fromStdString(key.toText());
}

void clsMapLabel::SetText(const VariantValue& text)
{
    text_ = QString::fromStdString(text.toText());
}

std::shared_ptr<StdFont> clsMapLabel::Font() const
{
    if (!font_)
        font_ = std::make_shared<StdFont>();
    return font_;
}

void clsMapLabel::SetFont(const StdFont* font)
{
    auto own = Font();
    if (!font) {
        bool ask = true;
        const ErrObject err(91, "Object variable not set", "clsMapLabel");
        modErrorTrap::ErrTrap("clsMapLabel:Set Font:1", ask, err);
        return;
    }
    // Handing the label its own font skips the copy, as source and target are one object.
    if (font != own.get())
        own->CopyFrom(*font);
}
