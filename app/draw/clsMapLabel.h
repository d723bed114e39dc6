#pragma once
// clsMapLabel: a text the user places on a job's map at a latitude and
// longitude, with its own font, text colour and an optional box behind it.
// The class stores what it is given and checks nothing; the map's label layer
// draws it (box filled with BackColor unless Transparent, outline only when
// BorderColor >= 0, text in Font and ForeColor) and the label maker edits it.
//
// Colours are 0x00BBGGRR values; a negative BorderColor means "no outline".
// Box sizes are inches.

#include "app/core/VariantValue.h"
#include "app/draw/StdFont.h"

#include <QString>

#include <cstdint>
#include <memory>

class clsMapLabel {
public:
    std::int32_t BorderColor() const { return borderColor_; }
    void SetBorderColor(std::int32_t v) { borderColor_ = v; }
    float BoxWidth() const { return boxWidth_; }
    void SetBoxWidth(float inches) { boxWidth_ = inches; }
    float BoxHeight() const { return boxHeight_; }
    void SetBoxHeight(float inches) { boxHeight_ = inches; }

    // The key in gMapLabels; set from any value through its text form.
    QString Key() const { return key_; }
    void SetKey(const QString& key) { key_ = key; }
    void SetKey(const VariantValue& key);
    // The label text; may hold CR LF line breaks.
    QString Text() const { return text_; }
    void SetText(const QString& text) { text_ = text; }
    void SetText(const VariantValue& text);

    double XLon() const { return xLon_; }
    void SetXLon(double lon) { xLon_ = lon; }
    double YLat() const { return yLat_; }
    void SetYLat(double lat) { yLat_ = lat; }
    bool Visible() const { return visible_; }
    void SetVisible(bool on) { visible_ = on; }

    // The label's own font object, created with the platform defaults on first
    // use; every read hands out the same object, so changing an attribute of
    // it changes the label.
    std::shared_ptr<StdFont> Font() const;
    // Copies the eight attributes of the given font onto the label's own font
    // (Weight last); the label keeps no reference to it. No font given: the
    // error trap reports it and nothing is copied.
    void SetFont(const StdFont* font);
    void SetFont(const std::shared_ptr<StdFont>& font) { SetFont(font.get()); }

    bool Transparent() const { return transparent_; }
    void SetTransparent(bool on) { transparent_ = on; }
    std::int32_t BackColor() const { return backColor_; }
    void SetBackColor(std::int32_t v) { backColor_ = v; }
    std::int32_t ForeColor() const { return foreColor_; }
    void SetForeColor(std::int32_t v) { foreColor_ = v; }

private:
    QString key_;
    QString text_;
    double xLon_ = 0.0;
    double yLat_ = 0.0;
    bool visible_ = false;
    mutable std::shared_ptr<StdFont> font_;
    std::int32_t backColor_ = 0;
    std::int32_t foreColor_ = 0;
    bool transparent_ = false;
    std::int32_t borderColor_ = 0;
    float boxHeight_ = 0.0f;
    float boxWidth_ = 0.0f;
};
