#include "app/draw/StdFont.h"

#include <QGuiApplication>

#include <cmath>

StdFont::StdFont()
{
    // The platform's standard face: the application's default family when a
    // GUI application runs, else a generic sans-serif name.
    name_ = qGuiApp ? QGuiApplication::font().family() : QStringLiteral("Sans Serif");
}

void StdFont::SetSize(double points)
{
    size_ = std::nearbyint(points * 10000.0) / 10000.0;
}

void StdFont::CopyFrom(const StdFont& other)
{
    SetBold(other.Bold());
    SetCharset(other.Charset());
    SetItalic(other.Italic());
    SetName(other.Name());
    SetSize(other.Size());
    SetStrikethrough(other.Strikethrough());
    SetUnderline(other.Underline());
    SetWeight(other.Weight());
}

namespace {

// Windows weights (0..1000) to Qt's (1..1000, same scale since Qt 6).
int ClampWeight(int w)
{
    return w < 1 ? 1 : (w > 1000 ? 1000 : w);
}

}  // namespace

QFont StdFont::ToQFont() const
{
    QFont f(name_);
    if (size_ > 0)
        f.setPointSizeF(size_);
    f.setWeight(static_cast<QFont::Weight>(ClampWeight(weight_)));
    f.setItalic(italic_);
    f.setUnderline(underline_);
    f.setStrikeOut(strikethrough_);
    return f;
}

void StdFont::SetFromQFont(const QFont& font)
{
    SetBold(font.bold());
    SetItalic(font.italic());
    SetName(font.family());
    if (font.pointSizeF() > 0)
        SetSize(font.pointSizeF());
    SetStrikethrough(font.strikeOut());
    SetUnderline(font.underline());
    SetWeight(static_cast<std::int16_t>(font.weight()));
}
