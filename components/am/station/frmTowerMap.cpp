/*
 * Draws the towers of one station on a scaled map in a tool window, with a scale bar, north arrow,
 * crosshair, grid and mouse readout. LoadStations or the slider sets the state, Rescale turns the
 * scale and the widget size into the extents MapWidth and MapHeight, and Refresh paints everything
 * into the image `picture`, which MapView copies to the screen. ToPixel and ToMap both read those
 * extents, so Rescale has to come before Refresh whenever the size or the scale changes. Mouse
 * moves come back from MapView in map metres, and a double click recentres the towers on the last
 * such position.
 */
#include "components/am/station/frmTowerMap.h"

#include "app/core/windows/modUtilForm.h"

#include "platform/tools/FileTools.h"
#include "platform/tools/SettingsStore.h"

#include <QLabel>
#include <QMouseEvent>
#include <QPainter>
#include <QPushButton>
#include <QSlider>
#include <QStatusBar>

#include <cmath>
#include <numbers>

namespace amstation {

namespace {

// A colour setting: red + 256 green + 65536 blue.
QColor SettingColour(const char* key, int def)
{
    // Red is the low byte: the crosshair default 33023 is 0x0080FF, which unpacks to red 255,
    // green 128, blue 0.
    double stored = SettingNumber(SettingsStore::instance().GetSetting(QString::fromLatin1(kAppTitle),
                                                                       QStringLiteral("Colors"), QString::fromLatin1(key), def),
                                  def);
    // Written as a negated range test so that a NaN fails it too and never reaches the cast to
    // long.
    if (!(stored >= 0 && stored <= 0xFFFFFF))
        stored = def;   // no colour: the window's own
    const auto v = static_cast<long>(stored);
    return QColor(static_cast<int>(v & 0xFF), static_cast<int>((v >> 8) & 0xFF), static_cast<int>((v >> 16) & 0xFF));
}

// The picture: paints the map image and passes the mouse on in map metres.
class MapView : public QWidget {
public:
    explicit MapView(frmTowerMap* map) : QWidget(map), map_(map)
    {
        // Without tracking, Qt sends moves only while a button is held, and the readout and the
        // position used by a double click would go stale.
        setMouseTracking(true);
        setCursor(Qt::CrossCursor);
    }

protected:
    // Copies the finished image and draws nothing itself, so a change of state becomes visible
    // only after Refresh has rebuilt `picture`.
    void paintEvent(QPaintEvent*) override
    {
        QPainter p(this);
        p.drawImage(0, 0, map_->picture);
    }
    void mouseMoveEvent(QMouseEvent* e) override
    {
        const QPointF m = map_->ToMap(e->position());
        map_->TowerMap_MouseMove(m.x(), m.y());
    }
    void mouseDoubleClickEvent(QMouseEvent*) override { map_->TowerMap_DblClick(); }

private:
    frmTowerMap* map_;
};

}  // namespace

frmTowerMap::frmTowerMap(QWidget* parent) : QWidget(parent, Qt::Tool)
{
    setObjectName(QStringLiteral("frmTowerMap"));
    // Sizes are in twips at 15 to the pixel; integer division gives 406 by 313 pixels.
    setMinimumSize(6100 / 15, 5150 / 15 - 30);
    TowerMap = new MapView(this);
    cmdScale[0] = new QPushButton(QStringLiteral("\u25b2"), this);
    cmdScale[1] = new QPushButton(QStringLiteral("\u25bc"), this);
    for (int i = 0; i < 2; ++i) {
        cmdScale[i]->resize(25, 25);
        connect(cmdScale[i], &QPushButton::clicked, this, [this, i] { cmdScale_Click(i); });
    }
    sliderScale = new QSlider(Qt::Vertical, this);
    sliderScale->setRange(1, 20);
    sliderScale->setSingleStep(1);
    sliderScale->setPageStep(5);
    // Inverted, the slider has its minimum at the top, which is why the upper button lowers the
    // value.
    sliderScale->setInvertedAppearance(true);
    StatusBar1 = new QStatusBar(this);
    StatusBar1->setSizeGripEnabled(false);
    const std::array<const char*, 9> texts{"", "m", "@", "", "deg", "", "", "Scale 1:", "0"};
    const std::array<const char*, 9> tips{"Distance from center of map to mouse pointer.", "", "",
                                          "Bearing from center of map to mouse pointer.", "", "Longitude of mouse pointer.",
                                          "Latitude of mouse pointer.", "", "Map Scale"};
    for (std::size_t i = 0; i < 9; ++i) {
        panels[i] = new QLabel(QString::fromLatin1(texts[i]), StatusBar1);
        panels[i]->setToolTip(QString::fromLatin1(tips[i]));
        StatusBar1->addWidget(panels[i]);
    }
    // One tower at the origin gives Refresh something valid to draw until LoadStations replaces
    // it.
    TowerXY.Count = 1;
    TowerXY.X.assign(1, 0.0);
    TowerXY.Y.assign(1, 0.0);
    TowerXY.Spacing.assign(1, 0.0);
    TowerXY.Orientation.assign(1, 0.0);

    resize(6100 / 15, 5150 / 15 - 30);
    if (modUtilForm::HasScrnPosn("frmTowerMap"))
        modUtilForm::RestoreFormPosn(this, "frmTowerMap", true);
    // Connected before the value is set: setRange has already moved the slider to 1, so going to
    // 10 fires sliderScale_Change, which computes the scale and the first picture.
    connect(sliderScale, &QSlider::valueChanged, this, &frmTowerMap::sliderScale_Change);
    sliderScale->setValue(10);
}

frmTowerMap::~frmTowerMap()
{
    modUtilForm::SaveFormPosn(this, "frmTowerMap", true);
}

void frmTowerMap::resizeEvent(QResizeEvent*)
{
    // Guards against a nested resize event while the children are being laid out.
    if (layingOut_)
        return;
    layingOut_ = true;
    const int bar = StatusBar1->sizeHint().height();
    const int sliderWidth = 25;
    TowerMap->setGeometry(sliderWidth, 0, width() - sliderWidth, height() - bar);
    cmdScale[0]->move(0, 0);
    // The two 25-pixel buttons take 50 pixels of the map's height; the maximum keeps a very low
    // window from giving a negative height.
    sliderScale->setGeometry(0, 25, sliderWidth, std::max(0, TowerMap->height() - 50));
    cmdScale[1]->move(0, 25 + sliderScale->height());
    StatusBar1->setGeometry(0, height() - bar, width(), bar);
    // Passes the present scale back in, so a resize shows more or less ground at the same scale.
    // The map widget already has its new size here, which Rescale reads.
    Rescale(MapScale > 0 ? 1.0 / MapScale : ScaleTable[9]);
    Refresh();
    layingOut_ = false;
}

void frmTowerMap::LoadStations(const AmTowerArray& towers, const AmFacility_Type& facility)
{
    try {
        setWindowTitle(facility.fac_callsign.ToText().trimmed());
        // If TowerPositions throws, the assignment does not happen and the former towers stay in
        // place.
        TowerXY = TowerPositions(towers, facility);
        OffsetX = TowerXY.Count > 0 ? TowerXY.X[0] : 0.0;
        OffsetY = TowerXY.Count > 0 ? TowerXY.Y[0] : 0.0;
        if (sliderScale->value() != 5)
            sliderScale->setValue(5);
        // setValue emits nothing when the slider already stands at 5, so the new towers need this
        // explicit rescale and redraw.
        Rescale(1.0 / MapScale);
        Refresh();
    } catch (const std::exception& e) {
        // The map keeps what it showed; the caption says why it could not follow.
        setWindowTitle(QString::fromStdString(e.what()));
    }
}

// `denominator` is the N of 1:N and must not be zero. It is used only once a scale exists;
// otherwise it is ignored and the tenth table entry becomes the scale.
void frmTowerMap::Rescale(double denominator)
{
    // The scale panel shows a scale exactly when the slider has set one: the
    // scale is asked of where it is kept, not read back from the panel's text.
    if (MapScale > 0) {
        MapScale = 1.0 / denominator;
    } else {
        panels[8]->setText(FormatPicture(ScaleTable[9], QStringLiteral("#,###,###")));
        if (sliderScale->value() != 10)
            sliderScale->setValue(10);
        MapScale = 1.0 / ScaleTable[static_cast<std::size_t>(sliderScale->value() - 1)];
    }
    // 56,700 twips (3,780 pixels) to the screen metre.
    MapWidth = (TowerMap->width() * 15.0 * 1000.0 / 56700000.0) / MapScale;
    MapHeight = (TowerMap->height() * 15.0 * 1000.0 / 56700000.0) / MapScale;
}

// Map coordinates have their origin at the centre with y upwards, while pixels start at the top
// left with y downwards. With 400 pixels showing 200 m, x = 50 gives (50 + 100) / 200 * 400 = 300.
// Before the extents are set, the result is the point 0, 0.
QPointF frmTowerMap::ToPixel(double x, double y) const
{
    const double w = TowerMap->width();
    const double h = TowerMap->height();
    if (MapWidth <= 0 || MapHeight <= 0)
        return {};
    return {(x + MapWidth / 2.0) / MapWidth * w, (MapHeight / 2.0 - y) / MapHeight * h};
}

// The inverse of ToPixel: pixel 300 of 400 over 200 m gives 150 - 100 = 50. The minimum of 1
// prevents a division by zero.
QPointF frmTowerMap::ToMap(const QPointF& pixel) const
{
    const double w = std::max(1, TowerMap->width());
    const double h = std::max(1, TowerMap->height());
    return {pixel.x() / w * MapWidth - MapWidth / 2.0, MapHeight / 2.0 - pixel.y() / h * MapHeight};
}

void frmTowerMap::Refresh()
{
    // At least one pixel each way, because a QPainter cannot open on an empty image.
    picture = QImage(std::max(1, TowerMap->width()), std::max(1, TowerMap->height()), QImage::Format_RGB32);
    picture.fill(QColor(0xE0, 0xE0, 0xE0));
    QPainter p(&picture);
    p.setRenderHint(QPainter::Antialiasing, false);
    DrawMapScale(p);
    DrawCrosshair(p, ScaleTable[9]);
    // Spacing is a multiple of 50 m, about a third of the extent: 500 m gives 10 / 3, floored to
    // 3, so 150 m. A small extent such as 100 m gives 0, which DrawGrid replaces.
    const double gx = std::floor(std::nearbyint(MapWidth / 50.0) / 3.0) * 50.0;
    const double gy = std::floor(std::nearbyint(MapHeight / 50.0) / 3.0) * 50.0;
    DrawGrid(p, gx, gy);
    // Towers come last because their masts are XORed with whatever is already painted.
    for (int i = 0; i < TowerXY.Count; ++i)
        DrawAsterisk(p, TowerXY.X[static_cast<std::size_t>(i)], TowerXY.Y[static_cast<std::size_t>(i)],
                     QString::number(i + 1), QColor(0, 255, 0));
    p.end();
    TowerMap->update();
}

void frmTowerMap::DrawMapScale(QPainter& p)
{
    const QColor fore = SettingColour("cScale", 16777215);
    const double W = MapWidth, H = MapHeight;
    const double x0 = -W / 2 + 0.05 * W, y0 = -H / 2 + 0.1 * H, g = H / 100;
    const double L = ScaleBarLength(W);
    QFont small = p.font();
    small.setPointSizeF(8);
    p.setFont(small);
    p.setPen(QPen(fore, 1));
    // The anchor is in map metres but the text box is in pixels, so lettering keeps its size at
    // any scale.
    auto text = [&](double x, double y, const QString& t) {
        const QPointF at = ToPixel(x, y);
        p.drawText(QRectF(at, QSizeF(200, 20)), Qt::AlignLeft | Qt::AlignTop, t);
    };
    text(x0, y0, QStringLiteral("0 m"));
    // Four quarters, filled and outlined in turn, each labelled at its right end: a 200 m bar
    // reads 50, 100, 150 and 200.
    for (int q = 0; q < 4; ++q) {
        const QRectF box(ToPixel(x0 + q * L / 4, y0 + g), ToPixel(x0 + (q + 1) * L / 4, y0));
        if (q % 2 == 0)
            p.fillRect(box, fore);
        else
            p.drawRect(box);
        const QString label = q == 3 ? QStringLiteral(" %1 m").arg(L)
                                     : FormatPicture((q + 1) * L / 4, QStringLiteral("#,###.## m"));
        text(x0 + (q + 1) * L / 4, y0, label);
    }
    // North arrow, always black.
    const double R = H / 20, S = W / 20, xN = W / 2 - 0.05 * W, yN = y0;
    p.setPen(QPen(Qt::black, 2));
    p.drawLine(ToPixel(xN, yN), ToPixel(xN, yN + R));
    p.drawLine(ToPixel(xN, yN + R), ToPixel(xN - 0.2 * S, yN + 0.2 * R));
    p.drawLine(ToPixel(xN - 0.2 * S, yN + 0.2 * R), ToPixel(xN + 0.1 * S, yN + 0.6 * R));
    QFont times(QStringLiteral("Times"), 16, QFont::Bold);
    p.setFont(times);
    const QPointF top = ToPixel(xN, yN + R);
    p.drawText(QRectF(top.x() - 20, top.y() - 26, 40, 26), Qt::AlignHCenter | Qt::AlignBottom, QStringLiteral("N"));
}

void frmTowerMap::DrawCrosshair(QPainter& p, double size)
{
    // The half-length in metres shrinks as the slider rises: for a size of 10000, position 5 gives
    // 25 * 0.000005 * 10000 = 1.25. The slider ends at 20, so the factor stays positive.
    const double L = (30 - sliderScale->value()) * 0.000005 * size;
    const QColor c1 = SettingColour("cCross1", 16711680);
    const QColor c2 = SettingColour("cCross2", 33023);
    p.setPen(QPen(c1, 2));
    p.drawLine(ToPixel(L, 0), ToPixel(-L, 0));
    p.setPen(QPen(c2, 2));
    p.drawLine(ToPixel(0, L), ToPixel(0, -L));
    const QRectF arc(ToPixel(-L / 2, L / 2), ToPixel(L / 2, -L / 2));
    for (int q = 0; q < 4; ++q) {
        p.setPen(QPen(q % 2 == 0 ? c1 : c2, 2));
        // Qt counts arc angles in sixteenths of a degree, so each pass draws one quarter of the
        // circle.
        p.drawArc(arc, q * 90 * 16, 90 * 16);
    }
}

void frmTowerMap::DrawGrid(QPainter& p, double dx, double dy)
{
    const QColor colour = SettingColour("cLonLat", 8421376);
    p.setPen(QPen(colour, 1));
    QFont small = p.font();
    small.setPointSizeF(8);
    p.setFont(small);
    // A zero spacing takes the other extent, as the map always did.
    if (dx == 0)
        dx = MapHeight;
    if (dy == 0)
        dy = MapWidth;
    // Positive values get a leading space where negative ones have their minus sign: 150 becomes "
    // 150m".
    auto label = [](double v) {
        return v == 0 ? QStringLiteral("0m") : (v > 0 ? QStringLiteral(" ") : QString()) + QString::number(v) + 'm';
    };
    for (double y : GridLines(dy, MapHeight)) {
        p.drawLine(ToPixel(-MapWidth / 2, y), ToPixel(MapWidth / 2, y));
        p.drawText(ToPixel(-MapWidth / 2, y) + QPointF(2, 12), label(y));
    }
    for (double x : GridLines(dx, MapWidth)) {
        p.drawLine(ToPixel(x, -MapHeight / 2), ToPixel(x, MapHeight / 2));
        p.drawText(ToPixel(x, MapHeight / 2) + QPointF(2, 12), label(x));
    }
}

void frmTowerMap::DrawAsterisk(QPainter& p, double x, double y, const QString& label, QColor colour)
{
    const double cx = x + OffsetX, cy = y + OffsetY;
    // Sized from the extent, so the symbol is always a fiftieth of the picture wide; 1.7321 is the
    // square root of 3.
    const double s = MapWidth / 50, h = 1.7321 * s, d = 0.5 * h;
    p.setBrush(Qt::NoBrush);
    p.setCompositionMode(QPainter::CompositionMode_SourceOver);
    const QPointF c = ToPixel(cx, cy);
    // drawEllipse wants pixels, so the radius is measured as the distance between two converted
    // points.
    const double r = std::fabs(ToPixel(cx + s / 3, cy).x() - c.x());
    p.drawEllipse(c, r, r);
    p.drawLine(ToPixel(cx + s / 3, cy), ToPixel(cx - s / 3, cy));
    p.drawLine(ToPixel(cx, cy + s / 3), ToPixel(cx, cy - s / 3));
    // The mast: XOR, so where two masts overlap their strokes cancel.
    p.setCompositionMode(QPainter::RasterOp_SourceXorDestination);
    // XOR changes the colour seen: green over the 0xE0E0E0 background comes out as 0xE01FE0.
    p.setPen(QPen(colour, 1));
    p.drawLine(ToPixel(cx - s / 2, cy - d / 2), ToPixel(cx + s / 2, cy - d / 2));
    p.drawLine(ToPixel(cx, cy + h), ToPixel(cx - s / 2, cy - d));
    p.drawLine(ToPixel(cx + s / 2, cy - d), ToPixel(cx, cy + h));
    // Back to normal painting, so the label appears in the plain pen colour.
    p.setCompositionMode(QPainter::CompositionMode_SourceOver);
    if (!label.isEmpty())
        p.drawText(ToPixel(cx - s / 2, cy - d) + QPointF(0, 14), label);
}

void frmTowerMap::sliderScale_Change()
{
    const int v = sliderScale->value();
    // Set before Rescale is called: with no positive scale, Rescale would take its default branch
    // and push the slider back to 10. Positions 1 to 20 read table entries 0 to 19.
    MapScale = 1.0 / ScaleTable[static_cast<std::size_t>(v - 1)];
    const QString t = FormatPicture(ScaleTable[static_cast<std::size_t>(v - 1)], QStringLiteral("#,###,###"));
    panels[8]->setText(t);
    sliderScale->setToolTip(QStringLiteral("1:") + t);
    Rescale(ScaleTable[static_cast<std::size_t>(v - 1)]);
    Refresh();
}

void frmTowerMap::cmdScale_Click(int index)
{
    const int v = sliderScale->value() + (index == 0 ? -1 : 1);
    // A step past either end is dropped.
    if (v >= sliderScale->minimum() && v <= sliderScale->maximum())
        sliderScale->setValue(v);
}

void frmTowerMap::TowerMap_MouseMove(double x, double y)
{
    // Kept for TowerMap_DblClick, which receives no position of its own.
    MouseX = x;
    MouseY = y;
    double bearing = 0, range = 0;
    XYToPolar(x, y, bearing, range);
    panels[0]->setText(FormatPicture(range, QStringLiteral("#,##0.0")));
    panels[3]->setText(FormatPicture(bearing, QStringLiteral("##0.0")));
    panels[5]->setText(QStringLiteral("X=") + FormatPicture(x, QStringLiteral("#,##0.0")));
    panels[6]->setText(QStringLiteral("Y=") + FormatPicture(y, QStringLiteral("#,##0.0")));
}

void frmTowerMap::TowerMap_DblClick()
{
    // Moves the point under the pointer to the centre: a tower drawn at x = 30 and double-clicked
    // there is redrawn at 0. The offsets apply to towers alone; grid and crosshair stay put.
    OffsetX -= MouseX;
    OffsetY -= MouseY;
    Refresh();
}

}  // namespace amstation
