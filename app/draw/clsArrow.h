#pragma once
// clsArrow: one user line or arrow of a job's drawing layer, a straight
// segment between two latitude/longitude points (decimal degrees) with a
// colour (0x00BBGGRR), a width, a pen style and an optional arrow head at
// either end. A new object has every member zero or empty.
//
// Head sizes are small whole numbers (0..3 from the settings; 0 = no head);
// the map draws a head HeadPct (or HeadBack) x 100 twips long with its two
// strokes at 15 degrees to the line. They are stored single precision and
// read back rounded to whole numbers (halves to even).

#include "app/core/VariantValue.h"

#include <QString>

#include <cstdint>

class clsArrow {
public:
    QString Key() const { return key_; }
    void SetKey(const QString& key) { key_ = key; }

    // Line width in the map's width units, kept as its text ("1", "2.5").
    QString Weight() const { return weight_; }
    void SetWeight(const QString& weight) { weight_ = weight; }
    void SetWeight(const VariantValue& weight) { weight_ = QString::fromStdString(weight.toText()); }

    // Pen style: 0 solid, 1 dash, 2 dot, 3 dash-dot, 4 dash-dot-dot,
    // 5 invisible (only the heads are drawn).
    std::int32_t DrawStyle() const { return drawStyle_; }
    void SetDrawStyle(std::int32_t style) { drawStyle_ = style; }
    // A number or a text that reads wholly as a number, rounded half to even.
    // Anything else is refused through the error trap; the style is kept.
    void SetDrawStyle(const VariantValue& style);

    double XStartLon() const { return xStartLon_; }
    void SetXStartLon(double v) { xStartLon_ = v; }
    double XEndLon() const { return xEndLon_; }
    void SetXEndLon(double v) { xEndLon_ = v; }
    double YStartLat() const { return yStartLat_; }
    void SetYStartLat(double v) { yStartLat_ = v; }
    double YEndLat() const { return yEndLat_; }
    void SetYEndLat(double v) { yEndLat_ = v; }

    bool Visible() const { return visible_; }
    void SetVisible(bool on) { visible_ = on; }
    std::int32_t Color() const { return color_; }
    void SetColor(std::int32_t c) { color_ = c; }

    // Head at the END point, and at the START point.
    std::int32_t HeadPct() const;
    void SetHeadPct(float size) { headPct_ = size; }
    std::int32_t HeadBack() const;
    void SetHeadBack(float size) { headBack_ = size; }
    // The stored single-precision values (what the line file writes).
    float HeadPctRaw() const { return headPct_; }
    float HeadBackRaw() const { return headBack_; }

private:
    QString key_;
    QString weight_;
    std::int32_t drawStyle_ = 0;
    double xStartLon_ = 0.0;
    double xEndLon_ = 0.0;
    double yStartLat_ = 0.0;
    double yEndLat_ = 0.0;
    bool visible_ = false;
    std::int32_t color_ = 0;
    float headPct_ = 0.0f;
    float headBack_ = 0.0f;
};
