/*
 * Builds an off-screen image with a drawing surface over it, and lays a finished image onto
 * another surface with one colour dropped out.
 */
#include "app/draw/modGDI.h"

#include <QPainter>

namespace modGDI {

bool CreateMemoryDC(const DrawSurface& like, int width, int height, MemorySurface& out)
{
    // The surface draws on the image, so it goes first; replacing the image under a live surface
    // would leave it painting on freed pixels.
    out.surface.reset();
    out.image = QImage();
    if (width <= 0 || height <= 0)
        return false;
    QImage image(width, height, QImage::Format_RGB32);
    if (image.isNull())
        return false;
    // Same resolution as the surface it will be copied onto, so text and
    // line widths measure alike.
    const int dpiX = like.LogicalDpiX() > 0 ? like.LogicalDpiX() : 96;
    const int dpiY = like.LogicalDpiY() > 0 ? like.LogicalDpiY() : 96;
    // Qt keeps resolution in dots per metre: 96 dpi gives 96 / 0.0254 + 0.5 = 3780.03, stored as
    // 3780.
    image.setDotsPerMeterX(static_cast<int>(dpiX / 0.0254 + 0.5));
    image.setDotsPerMeterY(static_cast<int>(dpiY / 0.0254 + 0.5));
    image.fill(Qt::white);
    out.image = std::move(image);
    out.surface = std::make_unique<DrawSurface>(out.image);
    return true;
}

void TransparentCopy(DrawSurface& target, double x, double y, const QImage& source, std::int32_t transparentColour)
{
    QImage copy = source.convertToFormat(QImage::Format_ARGB32);
    // The alpha byte is masked off here and in the loop, so only red, green and blue decide a
    // match.
    const QRgb key = VbToQColor(transparentColour).rgb() & 0x00FFFFFF;
    for (int row = 0; row < copy.height(); ++row) {
        auto* line = reinterpret_cast<QRgb*>(copy.scanLine(row));
        for (int col = 0; col < copy.width(); ++col)
            if ((line[col] & 0x00FFFFFF) == key)
                line[col] = 0;
    }
    QPainter& p = target.Painter();
    p.save();
    p.setCompositionMode(QPainter::CompositionMode_SourceOver);
    p.drawImage(QPointF(target.ToPixelX(x), target.ToPixelY(y)), copy);
    p.restore();
}

}  // namespace modGDI
