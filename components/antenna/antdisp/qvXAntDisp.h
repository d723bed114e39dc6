#pragma once
// The antenna pattern display: the horizontal pattern of one antenna as a
// polar plot or its vertical pattern as a rectangular plot, in relative field
// or decibels, with a marker on the curve under the pointer reported through
// AzChange. Hosts hand it whole patterns (SetField, SetVertField); every
// member that changes what is shown repaints.
//
// Graph units (the user scale of the drawing):
//   horizontal, relative field: -1.1 .. 1.1 both ways, the pattern radius the
//     field (rings 0.2 .. 1.0);
//   horizontal, decibels: -3.3 .. 3.3, radius log10(field) + 3, so 0 dB lies
//     on ring 3, -20 dB on ring 2, -40 dB on ring 1 and -60 dB at the centre;
//   vertical: x the depression angle in degrees (VertMin .. VertMax plus a
//     tenth of the span each side), y the field (-0.1 .. 1.1) or log10 of it
//     (-3.3 .. 0.3).
#include <QColor>
#include <QImage>
#include <QTransform>
#include <QVariant>
#include <QWidget>

#include <array>
#include <cmath>
#include <cstdint>
#include <span>
#include <vector>

class qvXAntDisp : public QWidget {
    Q_OBJECT
public:
    enum AntOrient_Enum { Azimuth = 0, Elevation = 1 };
    enum AntUnit_Enum { RelativeField = 0, deciBel = 1 };

    explicit qvXAntDisp(QWidget* parent = nullptr);

    // Colours of the segments ending at azimuths 0..359 as Windows colour
    // words (blue in bits 16..23, red in 0..7); any other count makes every
    // segment blue without a repaint.
    void setHPatColor(const std::vector<std::uint32_t>& colors);
    void setPatID(const QVariant& id) { patId_ = id; }
    QVariant PatID() const { return patId_; }
    void setText(const QString& text);
    QString Text() const { return text_; }
    void setUnits(AntUnit_Enum units);
    AntUnit_Enum Units() const { return units_; }
    void setOrient(AntOrient_Enum orient);
    AntOrient_Enum Orient() const { return orient_; }
    void setlRefresh(bool refresh) { lRefresh_ = refresh; }
    void setDrawWidth(int width) { drawWidth_ = width; }

    // The stored relative field at an azimuth brought into 0..359.
    double Field(int az) const;
    // Stores up to 360 fields (azimuths 0..359), each at least 0.001 (-60 dB);
    // the caller's values are not changed. Fewer than 360 values fill the
    // first azimuths only, keep the orientation and do not repaint; 360
    // switch to the horizontal graph.
    void SetField(std::span<const double> newValue);
    // The stored vertical field at an angle rounded to a tenth of a degree; 0
    // outside VertMin..VertMax.
    double VertField(float belowHorizontal_deg) const;
    // values[k] is the field at (lowerBound + k) tenths of a degree below the
    // horizontal; the range is held to -179.9 .. 180 degrees and each value
    // floored at 0.001. Switches to the vertical graph.
    void SetVertField(int lowerBound_tenths, std::span<const double> values);
    float VertMin() const { return vertMin_; }
    float VertMax() const { return vertMax_; }

    // The read-out for a pointer at (x, y) in graph units: moves the marker
    // and raises AzChange. Mouse moves come here.
    void ReadOut(double x, double y);
    double MarkerX() const { return markerX_; }
    double MarkerY() const { return markerY_; }
    bool MarkerShown() const { return markerShown_; }

    // The user scale of the current graph: graph units to pixels of the plot.
    QTransform GraphToPixels() const;
    // The drawn graph without the marker (white before the first drawing).
    const QImage& Surface() const { return surface_; }

    int heightForWidth(int w) const override { return w; }
    bool hasHeightForWidth() const override { return true; }

signals:
    void AzChange(float az, double field);

protected:
    void paintEvent(QPaintEvent* event) override;
    void resizeEvent(QResizeEvent* event) override;
    void mouseMoveEvent(QMouseEvent* event) override;

private:
    static double LOG10(double x) { return x > 0 ? std::log10(x) : -999.0; }
    QRectF graphRect() const;  // user-scale extent: left, top, width, height (top > bottom)
    QRect plotRect() const;    // the drawing area inside the control, in pixels
    double radius(double field) const;
    void drawHorizontal(QPainter& p) const;
    void drawVertical(QPainter& p) const;
    void redraw();

    QImage surface_;

    std::array<double, 360> hField_{};
    std::vector<std::uint32_t> hColor_;
    std::vector<double> vField_;  // index 0 = VertMin in tenths
    int vLow_ = -10;              // tenths of the first entry
    float vertMin_ = -1.0f, vertMax_ = 3.0f;
    AntOrient_Enum orient_ = Azimuth;
    AntUnit_Enum units_ = RelativeField;
    QVariant patId_;
    QString text_;
    bool lRefresh_ = true;
    int drawWidth_ = 2;
    double markerX_ = 0.0, markerY_ = 0.0;
    double markerSize_ = 0.03;
    bool markerShown_ = false;
};
