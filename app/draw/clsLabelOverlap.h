#pragma once
// clsLabelOverlap: the record of one text the map wrote on a drawing surface
// (the surface, the text, the point where writing started, in the surface's
// own units), kept by the map window for its no-overlap test. The record
// holds no extents: the test measures the text afresh in the surface's
// current font. It keeps a counted reference to its surface, and PBox gives
// back that very object, so the test can compare surfaces by identity.
// x2 and y2 are stored and returned; nobody reads them. The no-overlap test
// may keep the text's last measured extent here, with the stamp of the font
// and scale it was measured under, so that a map of thousands of call signs
// is not measured again for every new one.

#include "platform/ui/DrawSurface.h"

#include <QString>

#include <cstdint>
#include <memory>

class clsLabelOverlap {
public:
    const std::shared_ptr<DrawSurface>& PBox() const { return surface_; }
    void SetPBox(std::shared_ptr<DrawSurface> surface)
    {
        surface_ = std::move(surface);
        extent_ = {};
    }
    const QString& Text() const { return text_; }
    void SetText(const QString& text)
    {
        text_ = text;
        extent_ = {};
    }
    float x1() const { return x1_; }
    void Setx1(float v) { x1_ = v; }
    float y1() const { return y1_; }
    void Sety1(float v) { y1_ = v; }
    float x2() const { return x2_; }
    void Setx2(float v) { x2_ = v; }
    float y2() const { return y2_; }
    void Sety2(float v) { y2_ = v; }

    struct Extent {
        std::uint64_t stamp = 0;   // 0: not measured
        double width = 0.0;
        double height = 0.0;
    };
    Extent& MeasuredExtent() const { return extent_; }

private:
    mutable Extent extent_;
    std::shared_ptr<DrawSurface> surface_;
    QString text_;
    float x1_ = 0.0f;
    float y1_ = 0.0f;
    float x2_ = 0.0f;
    float y2_ = 0.0f;
};
