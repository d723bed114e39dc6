// frmTowerMap: the towers of the station being edited in plan, in metres
// east and north of the view centre, over a distance grid with a crosshair,
// a scale bar and a north arrow; twenty fixed scales from 1:1,000 to
// 1:80,000; a readout of range, bearing and x/y under the pointer; a double
// click recentres. The picture is painted with QPainter into an image; the
// tower masts are drawn with an XOR pen so that overlapping strokes cancel.
#pragma once

#include "components/am/records/AmRecords.h"
#include "components/am/station/modCreateAMStation.h"

#include <QImage>
#include <QWidget>

#include <array>

class QLabel;
class QPushButton;
class QSlider;
class QStatusBar;

namespace amstation {

class frmTowerMap : public QWidget {
    Q_OBJECT
public:
    static constexpr std::array<int, 20> ScaleTable{1000,  2000,  4000,  6000,  8000,  10000, 15000,
                                                    20000, 25000, 30000, 35000, 40000, 45000, 50000,
                                                    55000, 60000, 65000, 70000, 75000, 80000};
    explicit frmTowerMap(QWidget* parent = nullptr);
    ~frmTowerMap() override;

    // Places the towers and redraws at 1:8,000 centred on tower 1. A
    // frequency that cannot place them keeps the previous drawing and says why
    // in the caption.
    void LoadStations(const AmTowerArray& towers, const AmFacility_Type& facility);
    void Refresh();
    void Rescale(double denominator);
    void cmdScale_Click(int index);
    void sliderScale_Change();
    // The readout for a pointer at map metres (x, y) from the view centre.
    void TowerMap_MouseMove(double x, double y);
    void TowerMap_DblClick();
    // Map metres to picture pixels and back.
    QPointF ToPixel(double x, double y) const;
    QPointF ToMap(const QPointF& pixel) const;

    QWidget* TowerMap = nullptr;
    QSlider* sliderScale = nullptr;
    std::array<QPushButton*, 2> cmdScale{};
    QStatusBar* StatusBar1 = nullptr;
    std::array<QLabel*, 9> panels{};  // panel i + 1
    QImage picture;
    double MapScale = 0;
    double MapWidth = 0, MapHeight = 0;
    double OffsetX = 0, OffsetY = 0;
    double MouseX = 0, MouseY = 0;
    TowerXY_Type TowerXY;

protected:
    void resizeEvent(QResizeEvent* event) override;

private:
    void DrawMapScale(QPainter& p);
    void DrawCrosshair(QPainter& p, double size);
    void DrawGrid(QPainter& p, double dx, double dy);
    void DrawAsterisk(QPainter& p, double x, double y, const QString& label, QColor colour);
    bool layingOut_ = false;
};

}  // namespace amstation
