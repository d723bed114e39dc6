#pragma once
// The "Selected Radials:" star of the contour editor's HAT Radials page: one
// line and one bearing label per HAAT radial (7 to 12 of them), the line to
// bearing 0 red at first. The editor draws used radials 3 pixels wide and
// marks the radial picked in its bearing box or by a click on a label.
//
// The layout works in twips of a 1600 x 1600 picture whose centre is (0, 0),
// y upwards: each line runs 450 twips from the centre; each label's corner
// lies 475 twips out, pushed further out on the left and lower half so the
// captions clear the lines.
#include <QPointF>
#include <QString>
#include <QWidget>

#include <array>

class ContourRadialStar : public QWidget {
    Q_OBJECT
public:
    static constexpr int kMaxLines = 12;
    static constexpr double kHalfSize = 800;  // twips from the centre to an edge

    struct Spoke {
        bool visible = false;
        bool red = false;
        int width = 1;           // pixels
        QPointF end;             // the line's outer end, twips, y up
        QPointF label;           // the label's top-left corner, twips, y up
        QString caption;         // its bearing, "000"
    };

    explicit ContourRadialStar(QWidget* parent = nullptr);

    // Lays out count lines at whole-degree steps of 360 / count (rounded,
    // halves to even: 7 radials give 51 degrees). A count below 7 leaves the
    // star as it was; a count above 12 throws std::out_of_range and leaves
    // the lines already laid out.
    void InitStar(int count);
    // Line i red, every other black.
    void Highlight(int index);
    void SetWidth(int index, int pixels);
    const Spoke& Line(int index) const { return spokes_.at(static_cast<std::size_t>(index)); }
    int VisibleCount() const;
    // The label under a widget pixel; -1 for none.
    int LabelAt(QPointF pixel) const;
    // A picture point (twips, y up) in widget pixels.
    QPointF ToPixel(QPointF twips) const;

signals:
    void LabelClicked(int index);

protected:
    void paintEvent(QPaintEvent* event) override;
    void mousePressEvent(QMouseEvent* event) override;

private:
    QRectF LabelRect(int index) const;  // in pixels
    std::array<Spoke, kMaxLines> spokes_{};
};
