#pragma once
// DrawSurface: the picture-box drawing model that the map, print and
// off-screen drawing code is written against, on QPainter over a QImage (or
// any paint device, e.g. a QPrinter).
//
// Model:
//  - colours are 32-bit &H00BBGGRR values (see VbColor.h);
//  - coordinates are in the user scale: ScaleLeft/ScaleTop is the top-left
//    corner, ScaleWidth/ScaleHeight the extent (negative to run right-to-left
//    or bottom-up). Until Scale() is called the scale is device pixels;
//  - Line, Box, Circle, PSet and Print move the current point
//    (CurrentX/CurrentY) as the classic picture box does;
//  - DrawWidth is in device pixels; DrawStyle 0 solid, 1 dash, 2 dot,
//    3 dash-dot, 4 dash-dot-dot, 5 transparent, 6 inside solid;
//  - FillStyle 0 solid, 1 transparent (default), 2 horizontal, 3 vertical,
//    4 upward diagonal, 5 downward diagonal, 6 cross, 7 diagonal cross;
//  - DrawMode 1..16 as the classic raster operations (13 copy pen default,
//    7 XOR pen, 6 invert, ...). They are exact on an image surface (drawn
//    without anti-aliasing so that drawing twice in XOR restores the
//    picture); devices without raster operations (printers) draw copy-pen.
//
// The painter stays open for the life of the surface (a printer starts its
// document once); End() closes it early.

#include "platform/ui/VbColor.h"

#include <QFont>
#include <QPainter>
#include <QPointF>
#include <QString>

#include <cstdint>
#include <memory>
#include <vector>

class QImage;
class QPaintDevice;

enum DrawModeConstants {
    vbBlackness = 1,
    vbNotMergePen = 2,
    vbMaskNotPen = 3,
    vbNotCopyPen = 4,
    vbMaskPenNot = 5,
    vbInvert = 6,
    vbXorPen = 7,
    vbNotMaskPen = 8,
    vbMaskPen = 9,
    vbNotXorPen = 10,
    vbNop = 11,
    vbMergeNotPen = 12,
    vbCopyPen = 13,
    vbMergePenNot = 14,
    vbMergePen = 15,
    vbWhiteness = 16,
};

enum DrawStyleConstants {
    vbSolid = 0,
    vbDash = 1,
    vbDot = 2,
    vbDashDot = 3,
    vbDashDotDot = 4,
    vbInvisible = 5,
    vbInsideSolid = 6,
};

enum FillStyleConstants {
    vbFSSolid = 0,
    vbFSTransparent = 1,
    vbHorizontalLine = 2,
    vbVerticalLine = 3,
    vbUpwardDiagonal = 4,
    vbDownwardDiagonal = 5,
    vbCross = 6,
    vbDiagonalCross = 7,
};

enum class BoxMode { None, B, BF };

class DrawSurface {
public:
    // Draws on the image; an image in another format is converted to RGB32
    // first (the raster operations need it).
    explicit DrawSurface(QImage& image);
    // Draws on any paint device (printer, widget in a paint event, ...).
    explicit DrawSurface(QPaintDevice& device, bool isPrinter = false);
    ~DrawSurface();
    DrawSurface(const DrawSurface&) = delete;
    DrawSurface& operator=(const DrawSurface&) = delete;

    // --- Properties -------------------------------------------------------
    std::int32_t ForeColor = 0;          // black
    std::int32_t FillColor = 0;          // black
    std::int32_t BackColor = 0xFFFFFF;   // white, used by Cls
    int FillStyle = vbFSTransparent;
    int DrawWidth = 1;
    int DrawStyle = vbSolid;
    int DrawMode = vbCopyPen;
    double CurrentX = 0;
    double CurrentY = 0;
    QFont Font;
    bool FontTransparent = true;
    // The surface's own name ("Map1", "picCloseUp", ...): the map's list of
    // written texts drops the records of the surface about to be repainted
    // by this name.
    QString Name;

    // --- User scale ---------------------------------------------------------
    double ScaleLeft() const { return scaleLeft_; }
    double ScaleTop() const { return scaleTop_; }
    double ScaleWidth() const { return scaleWidth_; }
    double ScaleHeight() const { return scaleHeight_; }
    void SetScaleLeft(double v) { scaleLeft_ = v; }
    void SetScaleTop(double v) { scaleTop_ = v; }
    void SetScaleWidth(double v);
    void SetScaleHeight(double v);
    // Scale (x1, y1)-(x2, y2): top-left and bottom-right corners.
    void Scale(double x1, double y1, double x2, double y2);
    // Back to device pixels.
    void ScalePixels();

    // Device size in pixels.
    int PixelWidth() const { return pixelWidth_; }
    int PixelHeight() const { return pixelHeight_; }
    bool IsPrinter() const { return isPrinter_; }
    // Dots per inch of the device (both axes).
    int LogicalDpiX() const;
    int LogicalDpiY() const;

    // User units <-> device pixels.
    double ToPixelX(double x) const;
    double ToPixelY(double y) const;
    double FromPixelX(double px) const;
    double FromPixelY(double py) const;
    // Sizes (not positions), always positive.
    double PixelsToScaleX(double pixels) const;
    double PixelsToScaleY(double pixels) const;

    // --- Drawing --------------------------------------------------------------
    // Line (x1, y1)-(x2, y2), color, B / BF. color < 0 uses ForeColor.
    void Line(double x1, double y1, double x2, double y2, std::int32_t color = -1, BoxMode box = BoxMode::None);
    // Line -(x2, y2): from the current point.
    void LineTo(double x2, double y2, std::int32_t color = -1, BoxMode box = BoxMode::None);
    // Circle (x, y), radius (horizontal units), color, start, end (radians,
    // counter-clockwise from 3 o'clock; a negative angle also draws the
    // radius to that end), aspect (height / width of the ellipse; the radius
    // is the larger axis). start == end == 0 draws the whole ellipse, filled
    // with FillColor/FillStyle.
    void Circle(double x, double y, double radius, std::int32_t color = -1, double start = 0.0, double end = 0.0,
                double aspect = 1.0);
    void PSet(double x, double y, std::int32_t color = -1);
    // Colour of the pixel under (x, y); -1 outside the surface or when the
    // device cannot be read.
    std::int32_t Point(double x, double y) const;
    // Clears to BackColor, current point to ScaleLeft, ScaleTop.
    void Cls();
    // Surface fill from the pixel under (x, y): the connected pixels of the
    // colour found there (four-way neighbours) are painted with the fill
    // brush (FillColor, FillStyle). Image surfaces only; false when the
    // surface cannot be read or the point lies outside it.
    bool FloodFill(double x, double y);
    // Fills the area inside the closed outline (user units) with the fill
    // brush, without an outline: the fill of devices whose pixels cannot be
    // read (printers), where FloodFill cannot find the area.
    void FillArea(const std::vector<QPointF>& points);

    // Text in user units for the current Font.
    double TextWidth(const QString& text) const;
    double TextHeight(const QString& text) const;
    // Draws the text with its top-left at the current point in ForeColor.
    // With newLine the current point moves to ScaleLeft of the next line,
    // else just after the text.
    void Print(const QString& text, bool newLine = true);

    // The underlying painter, for drawing the model does not cover.
    QPainter& Painter() { return *painter_; }
    void End();
    // No-op for images; for screen widgets a caller may connect an update.
    void Refresh() {}

private:
    void Begin();
    void ApplyMode();                 // composition mode from DrawMode
    QPen MakePen(std::int32_t color) const;
    QBrush MakeFillBrush() const;
    bool SkipDrawing() const { return DrawMode == vbNop; }
    std::int32_t ModeColor(std::int32_t color) const;  // Blackness / Whiteness

    QImage* image_ = nullptr;
    QPaintDevice* device_ = nullptr;
    std::unique_ptr<QPainter> painter_;
    bool isPrinter_ = false;
    int pixelWidth_ = 0;
    int pixelHeight_ = 0;
    double scaleLeft_ = 0;
    double scaleTop_ = 0;
    double scaleWidth_ = 1;
    double scaleHeight_ = 1;
};
