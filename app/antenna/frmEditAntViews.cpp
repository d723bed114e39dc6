// The antenna pattern editor's views (pattern, grid, contour map), the grid's and sliders' tips, and the
// automatic designer.
#include "app/antenna/frmEditAnt.h"
#include "app/antenna/frmEditAntParts.h"

#include "app/antenna/frmAntPattern.h"
#include "app/antenna/modAntPick.h"
#include "app/contours/ContourEngine.h"
#include "app/contours/manager/ContourManager.h"
#include "app/jobs/JobHooks.h"
#include "app/core/modGlobals.h"
#include "app/core/modErrorTrap.h"
#include "app/core/modSettings.h"
#include "app/core/windows/NumberBox.h"
#include "app/core/windows/modUtilForm.h"
#include "app/jobs/modDbState.h"
#include "app/terrain/patterns/AntPatterns.h"
#include "components/antenna/antdata/EriPattern.h"
#include "platform/ui/Dialogs.h"
#include "platform/ui/MsgBox.h"
#include "platform/tools/SettingsStore.h"

#include <QApplication>
#include <QCheckBox>
#include <QCloseEvent>
#include <QComboBox>
#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QGridLayout>
#include <QGroupBox>
#include <QHeaderView>
#include <QMouseEvent>
#include <QPainter>
#include <QStackedWidget>
#include <QTableWidget>
#include <QTimer>
#include <QToolTip>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QLocale>
#include <QPushButton>
#include <QRadioButton>
#include <QRegularExpressionValidator>
#include <QScrollArea>
#include <QSlider>
#include <QVBoxLayout>

#include <algorithm>
#include <optional>
#include <stdexcept>
#include <cmath>

using editantwindow::BackgroundColor;
using editantwindow::kField;
using editantwindow::kFieldDb;
using editantwindow::kRotation;

namespace {

// Shows the edited pattern as a polar plot, a grid or a map of contours, and runs the automatic
// designer that cuts it. The map view draws in kilometres from its centre, and its frame converts
// to pixels for painting and back for the mouse; the editor refills its items on each repaint and
// remembers the last mouse position for the tool tip and for recentring. The designer walks a
// range of bearings, works out the field each one needs and lowers the pattern through autochange.
// It lets events run between bearings, so its state has to withstand user input in the middle of a
// run.
QColor FromColorWord(std::uint32_t c)
{
    // Red is in the lowest byte, then green, then blue; the top byte is ignored. For example,
    // 0x00FF8000 gives red 0, green 128 and blue 255.
    return QColor(int(c & 0xFF), int((c >> 8) & 0xFF), int((c >> 16) & 0xFF));
}

}  // namespace

// ---- the contour view's picture ---------------------------------------------

AntMapView::AntMapView(QWidget* parent) : QWidget(parent)
{
    // Without tracking, Qt sends moves only while a button is held down, and the read-out would
    // not follow the pointer.
    setMouseTracking(true);
    // Tells Qt not to clear the widget before painting, so paintEvent has to cover the whole
    // rectangle itself, as its first fill does.
    setAttribute(Qt::WA_OpaquePaintEvent);
}

// A twip is 1/1440 inch: 480 pixels at 96 dots per inch make 7200 twips. The lower bound of 1
// keeps a reported resolution of zero from dividing by zero.
double AntMapView::WidthTwips() const
{
    return double(width()) * 1440.0 / std::max(1, logicalDpiX());
}

double AntMapView::HeightTwips() const
{
    return double(height()) * 1440.0 / std::max(1, logicalDpiY());
}

// Turns kilometres from the centre into pixels, with x growing to the left and y upwards. On a
// frame 100 km wide shown in 500 pixels, x = 25 lands at (50 - 25) / 100 * 500 = 125. A frame not
// yet scaled counts as 1 km, which avoids dividing by zero.
QPointF AntMapView::ToPixel(double x, double y) const
{
    const double w = frame.widthKm > 0 ? frame.widthKm : 1;
    const double h = frame.heightKm > 0 ? frame.heightKm : 1;
    return {(w / 2 - x) / w * width(), (h / 2 - y) / h * height()};
}

void AntMapView::paintEvent(QPaintEvent*)
{
    QPainter p(this);
    p.fillRect(rect(), FromColorWord(background));
    p.setRenderHint(QPainter::Antialiasing, false);
    for (const Item& it : items) {
        const QColor color = FromColorWord(it.color);
        if (it.outline.dot) {
            const QPointF c = ToPixel((*it.outline.dot)[0], (*it.outline.dot)[1]);
            // The radius is scaled by the width alone and used in both directions, so the dot
            // stays round. Before the frame has a scale it is 0.
            const double r = frame.widthKm > 0 ? it.outline.dotRadiusKm / frame.widthKm * width() : 0;
            p.setPen(QPen(color, 1));
            p.setBrush(QBrush(color, Qt::DiagCrossPattern));
            p.drawEllipse(c, r, r);
            p.setBrush(Qt::NoBrush);
        }
        p.setPen(QPen(color, it.outline.lineWidth));
        for (const antmap::Segment& s : it.outline.segments)
            p.drawLine(ToPixel(s.x1, s.y1), ToPixel(s.x2, s.y2));
    }
}

void AntMapView::mouseMoveEvent(QMouseEvent* event)
{
    // The size test protects the divisions below, which are the inverse of ToPixel: pixel 125 of
    // 500 on a 100 km frame gives back x = 25.
    if (!onMove || width() <= 0 || height() <= 0)
        return;
    const QPointF pos = event->position();
    const double x = frame.widthKm / 2 - pos.x() / width() * frame.widthKm;
    const double y = frame.heightKm / 2 - pos.y() / height() * frame.heightKm;
    onMove(x, y);
}

void AntMapView::resizeEvent(QResizeEvent*)
{
    if (onResize)
        onResize();
}

void AntMapView::mouseDoubleClickEvent(QMouseEvent*)
{
    if (onDoubleClick)
        onDoubleClick();
}

// ---- views ------------------------------------------------------------------

void frmEditAnt::cmdShowPattern_Click()
{
    sliderScale->hide();
    ShowReal = false;
    // The tool tip's timer is of use only over the map; it also stops itself if it finds ShowReal
    // false.
    Timer1->stop();
    picFrame->setCurrentWidget(qvXAntDisp1);
    updateGraph();
}

void frmEditAnt::cmdShowGrid_Click()
{
    sliderScale->hide();
    ShowReal = false;
    Timer1->stop();
    picFrame->setCurrentWidget(FGrid);
    // Fills the cells from the model on entry, so edits made while another view was showing
    // appear.
    upGrid();
}

void frmEditAnt::cmdShowReal_Click()
{
    picFrame->setCurrentWidget(pbAntP);
    sliderScale->show();
    ShowReal = true;
    Timer1->start();
    // Each entry to this view starts at 1:900000, whatever scale was used before. The frame must
    // be rescaled before drawgraph, because the outlines are laid out in it.
    MapScale = QStringLiteral("900000");
    Rescale();
    drawgraph();
}

// Changes only the frame, from the scale and the view's present size. The caller repaints
// afterwards; until then the items still belong to the old frame.
void frmEditAnt::Rescale()
{
    pbAntP->frame.Rescale(MapScale, pbAntP->WidthTwips(), pbAntP->HeightTwips());
}

void frmEditAnt::sliderScale_Scroll()
{
    MapScale = antmap::MapScaleOfSlider(sliderScale->value());
    sliderScale->setToolTip(QStringLiteral("1:") + MapScale);
    Rescale();
    RepaintAntennaMap();
}

bool frmEditAnt::RepaintAntennaMap()
{
    try {
        antmap::MapFrame& f = pbAntP->frame;
        // The centre goes into the frame before any outline is built, since ContourOutline works
        // from the frame.
        f.centerLat = MapCenterLat;
        f.centerLon = MapCenterLon;
        pbAntP->background = BackgroundColor();
        pbAntP->items.clear();
        for (const FMContourInfo& rec : ContourEngine().gContours)
            if (rec.Visible != 0)
                pbAntP->items.push_back({antmap::ContourOutline(rec, f), std::uint32_t(rec.Color)});
        // Added last and drawn last, so the edited contour lies on top of the others. It is drawn
        // whatever its Visible value.
        const FMContourInfo& edited = contourmgr::gPatternContour();
        pbAntP->items.push_back({antmap::ContourOutline(edited, f), std::uint32_t(edited.Color)});
        pbAntP->update();
    } catch (...) {
        bool show = true;
        // Errors are trapped here, since this also runs from resize and mouse events. The result
        // is true after a trapped error too.
        modErrorTrap::ErrTrap("frmEditAnt:RepaintAntennaMap:1", show, std::current_exception());
    }
    return true;
}

void frmEditAnt::pbAntP_MouseMove(double x, double y)
{
    if (!ShowReal)
        return;
    try {
        // The read-out is taken from the current contour's site; without a
        // current contour, from the edited station's.
        const ContourEngineState& s = ContourEngine();
        // gContourIndex counts from 1: with five contours, 3 selects element 2. A value of 0 or
        // above 5 falls back to the edited contour.
        const FMContourInfo& site = s.gContourIndex >= 1 && s.gContourIndex <= int(s.gContours.size())
                                        ? s.gContours[std::size_t(s.gContourIndex - 1)]
                                        : contourmgr::gPatternContour();
        const antmap::ReadOut r = antmap::MouseReadOut(pbAntP->frame, x, y, site.Site.Lat(), site.Site.Lon(), model.Field(),
                                                       model.Antenna_Rotation);
        // Kept for pbAntP_DblClick, which recentres the map on this point, and for the timer's
        // tool tip; neither is given a position of its own.
        MouseLat = r.mouseLat;
        MouseLon = r.mouseLon;
        lblAz->setText(r.azText);
        lblMag->setText(r.fieldText);
        lbldB->setText(r.dBText);
    } catch (...) {
        bool show = true;
        modErrorTrap::ErrTrap("frmEditAnt:pbAntP_MouseMove:1", show, std::current_exception());
    }
}

void frmEditAnt::pbAntP_DblClick()
{
    MapCenterLat = MouseLat;
    MapCenterLon = MouseLon;
    RepaintAntennaMap();
}

void frmEditAnt::Timer1_Timer()
{
    if (!ShowReal) {
        Timer1->stop();
        return;
    }
    // Working from the stored position lets the tip catch up while the mouse rests, and spares
    // each mouse move the search through the contours.
    MouseNearContour(float(MouseLat), float(MouseLon));
}

void frmEditAnt::MouseNearContour(double lat, double lon)
{
    const QString tip = antmap::NearContourTip(ContourEngine().gContours, lat, lon, pbAntP->frame.kmPerMM);
    pbAntP->setToolTip(tip);
}

// ---- grid and slider tips ---------------------------------------------------

void frmEditAnt::gridHead()
{
    FGrid->setHorizontalHeaderLabels({QStringLiteral("Bearing"), QStringLiteral("Field"), QStringLiteral("Attenuation")});
    // Twips are converted at the screen's resolution: at 96 dots per inch, 900 becomes 60 pixels.
    const int widths[] = {700, 900, 950};  // twips
    for (int c = 0; c < 3; ++c)
        FGrid->setColumnWidth(c, widths[c] * std::max(1, logicalDpiX()) / 1440);
    for (int r = 0; r < 360; ++r) {
        auto* item = new QTableWidgetItem(QStringLiteral("%1").arg(r, 3, 10, QLatin1Char('0')));
        item->setTextAlignment(Qt::AlignCenter);
        FGrid->setItem(r, 0, item);
        // The value cells are created once, empty. upGrid and upSldr use item() without testing
        // for null and depend on this.
        for (int c = 1; c < 3; ++c) {
            auto* v = new QTableWidgetItem;
            v->setTextAlignment(Qt::AlignCenter);
            FGrid->setItem(r, c, v);
        }
    }
}

void frmEditAnt::upGrid()
{
    const auto& f = model.Field();
    for (int a = 0; a < 360; ++a) {
        FGrid->item(a, 1)->setText(contourmgr::VbFormat(f[std::size_t(a)], QStringLiteral("0.000")));
        FGrid->item(a, 2)->setText(contourmgr::VbFormat(model.PatternDB[std::size_t(a)], QStringLiteral("#0.0 dB")));
    }
}

// The tips are copied from the grid's text and not from the model, so upGrid must have run since
// the last change for them to be current.
void frmEditAnt::upSldr()
{
    for (int k = 0; k < editant::kSliders; ++k)
        sldAttn[k]->setToolTip(FGrid->item(model.AzimuthOf(k), 2)->text());
}

// ---- the automatic designer -------------------------------------------------

// The designer's panel takes the place of the manual sliders and their
// controls; the stored method is not changed here (it is written back as read).
void frmEditAnt::optAdjustmentMethod_Click(int index)
{
    fraAutoAdjust->setVisible(index == 1);
    fraManualAdjust->setVisible(index != 1);
    fraManualControls->setVisible(index != 1);
}

void frmEditAnt::cbxFCCDesign_Click()
{
    const bool fcc = cbxFCCDesign->isChecked();
    fraAntGain->setEnabled(!fcc);
    fraGainChange->setEnabled(!fcc);
}

void frmEditAnt::optAdjust_Click(int index)
{
    FlgAdjustClearOf = index == 0;
    lbl2->setText(FlgAdjustClearOf ? QStringLiteral("Clear of:") : QStringLiteral("Within:"));
}

void frmEditAnt::autochange(int azimuth, float value)
{
    // NaN is replaced first, because clamp would pass it through. The lower bound of 0.00001 is
    // -100 dB and keeps the logarithm finite; the upper bound of 10 is +20 dB.
    value = std::clamp(std::isnan(value) ? 0.00001f : value, 0.00001f, 10.0f);
    // Corrects by one turn only, so the azimuth has to lie between -360 and 719: 365 becomes 5 and
    // -10 becomes 350.
    if (azimuth >= 360)
        azimuth -= 360;
    if (azimuth < 0)
        azimuth += 360;
    // An unchanged value skips the rules, the smoothing and the redraw.
    if (value == model.PatternField[0][std::size_t(azimuth)])
        return;
    model.PatternField[0][std::size_t(azimuth)] = value;
    model.PatternDB[std::size_t(azimuth)] = float(20.0 * std::log10(double(value)));
    model.EnforceFCC(azimuth);
    model.Smooth();
    updateGraph();
}

void frmEditAnt::cmdAutoAdjust_Click()
{
    // A second Execute while a run yields between bearings is refused.
    if (running_)
        return;
    // runDesigner processes events, so a click can arrive here during a run. The flag and the
    // button are restored after the catch, so an error does not leave the designer locked.
    running_ = true;
    cmdAutoAdjust->setEnabled(false);
    try {
        runDesigner();
    } catch (...) {
        bool show = true;
        modErrorTrap::ErrTrap("frmEditAnt:AdjustClearOf:1", show, std::current_exception());
    }
    lblAuto->setText(QStringLiteral("Done"));
    cmdAutoAdjust->setEnabled(true);
    running_ = false;
}

// Reads the boxes first and stores afterwards, so a box that cannot be read returns false with the
// bearings, clearance and limits as they were.
bool frmEditAnt::ReadDesignerBoxes()
{
    const auto clear = numberbox::Read(tbxClearBy);
    if (!clear)
        return false;
    const auto from = numberbox::Read(tbxFromRadial);
    if (!from)
        return false;
    const auto to = numberbox::Read(tbxToRadial);
    if (!to)
        return false;
    editant::Limits& lim = model.limits;
    // Starts from the limits in force. With the FCC values in use these are never replaced, so the
    // test for an ordered range passes.
    std::optional<valuerange::Range> gain = lim.AntGain_dB;
    float delta = lim.AntGainDelta;
    // The three limit boxes are closed while the FCC's own limits are used.
    if (!cbxFCCDesign->isChecked()) {
        const auto mx = numberbox::Read(tbxAntMaxGain);
        if (!mx)
            return false;
        const auto mn = numberbox::Read(tbxAntMinGain);
        if (!mn)
            return false;
        const auto d = numberbox::Read(tbxGainChange);
        if (!d)
            return false;
        gain = editant::OrderedGain(float(*mn), float(*mx));
        delta = float(*d);
    }
    ClearBy = float(*clear);
    FromRadial = int(*from);
    ToRadial = int(*to);
    // A maximum below the minimum is refused, and the pattern keeps the
    // limits it had: every later edit holds its degrees to them.
    if (!gain) {
        MsgBox(QStringLiteral("Invalid Antenna Limits."), vbOKOnly, Globals().AppTitle);
        return false;
    }
    if (!cbxFCCDesign->isChecked()) {
        lim.AntGain_dB = *gain;
        lim.AntGainDelta = delta;
    }
    return true;
}

void frmEditAnt::runDesigner()
{
    // Taken before events are processed, so a change of the list during the run does not switch to
    // another contour.
    const int pick = cbxOverlap->currentIndex();
    editant::Limits& lim = model.limits;
    // Set before the boxes are read, because ReadDesignerBoxes leaves the limits alone while this
    // box is ticked.
    if (cbxFCCDesign->isChecked()) {
        lim.AntGain_dB = editant::Limits{}.AntGain_dB;
        lim.AntGainDelta = 0.195f;
    }
    if (!ReadDesignerBoxes())
        return;
    lblAuto->setText(QStringLiteral("Analyzing"));
    QCoreApplication::processEvents();

    const auto& group = ContourEngine().gContours;
    if (pick < 0 || pick >= int(overlapRecord_.size()) || overlapRecord_[std::size_t(pick)] < 0 ||
        overlapRecord_[std::size_t(pick)] >= int(group.size()))
        return;
    // A copy, since gContours may change while events are processed and a reference into it could
    // be left dangling. The edited contour is held by reference.
    const FMContourInfo otherRec = group[std::size_t(overlapRecord_[std::size_t(pick)])];
    FMContourInfo& rec = contourmgr::gPatternContour();
    // Both contours are laid out around the same job origin. Their plane coordinates can be
    // compared only because of that.
    Contour edited, other;
    edited.Create(rec.numRads, rec.Dist_to_Cont, rec.Site.Lon(), rec.Site.Lat(), JobLon_, JobLat_);
    other.Create(otherRec.numRads, otherRec.Dist_to_Cont, otherRec.Site.Lon(), otherRec.Site.Lat(), JobLon_, JobLat_);
    const PlanePoint site = edited.CenterXY();
    // Staying clear requires an overlap and a station outside the other contour; staying within
    // requires a station inside it. Otherwise shortening the radials could not reach the goal, and
    // the run ends before the pattern is touched.
    if (FlgAdjustClearOf) {
        std::vector<Polygon> pieces;
        if (edited.IntersectionWithContour(other, pieces) == 0) {
            MsgBox(QStringLiteral("The contours do not overlap."), vbOKOnly, Globals().AppTitle);
            return;
        }
        if (other.ContainsPoint(float(site.x), float(site.y))) {
            MsgBox(QStringLiteral("The station to be adjusted is within the other station's contour!"), vbOKOnly,
                   Globals().AppTitle);
            return;
        }
    } else if (!other.ContainsPoint(float(site.x), float(site.y))) {
        MsgBox(QStringLiteral("The station to be adjusted is outside the other stations contour!"), vbOKOnly,
               Globals().AppTitle);
        return;
    }

    // The run works in steps of one degree. The user's step is put back on both ways out below;
    // the returns above come before the change.
    const int keptStep = model.DegStep;
    model.DegStep = 1;
    const int rot = model.Antenna_Rotation;
    // One bearing's cut: the needed field goes to the antenna azimuth that
    // points along the true bearing.
    auto apply = [&](int bearing, double d) {
        const float f = antmap::NeededField(rec, bearing, d, lim.ForceFCC, float(lim.AntGain_dB.least));
        // The remainder is taken twice because % keeps the sign: bearing 10 with rotation 30 gives
        // -20, then 340.
        const int antAz = (((bearing - rot) % 360) + 360) % 360;
        // A bearing is only ever cut: a needed field at or above the contour's present one is
        // passed over.
        if (f < rec.APat[std::size_t(antAz)]) {
            autochange(antAz, f);
            QCoreApplication::processEvents();
        }
    };
    try {
        if (FlgAdjustClearOf) {
            std::vector<double> lats, lons;
            if (edited.ContourCrossingPoints(other, lats, lons) == -1) {
                // The other contour lies wholly inside: pull the edited
                // contour back to the other station's site on that bearing.
                double range = 0, bearing = 0;
                GeoCalc::Instance().RangeBearing(edited.MyCenterLat, other.MyCenterLon, other.MyCenterLat,
                                                 edited.MyCenterLon, range, bearing);
                // A bearing of 359.7 rounds to 360, which is one past the last radial, so it
                // becomes 0.
                int b = int(std::nearbyint(bearing));
                if (b >= 360)
                    b = 0;
                apply(b, range);
            }
        }
        // The bearings from "Begin" to "Stop", clockwise, wrapping past north.
        const int span = ((ToRadial - FromRadial) % 360 + 360) % 360;
        // Both ends are included. From 350 to 10 the span is 20, which makes 21 bearings through
        // north; equal ends give a single bearing.
        for (int k = 0; k <= span; ++k) {
            const int i = (FromRadial + k) % 360;
            lblAuto->setText(QStringLiteral("Processing Radial ") + QString::number(i));
            QCoreApplication::processEvents();
            if (FlgAdjustClearOf) {
                // Only a radial longer than the permitted distance is cut: with a permitted 55 km,
                // one of 60 km is shortened and one of 50 km is left alone.
                const double d = antmap::GetDistToOverlap(i, rec, other, ClearBy, JobLat_, JobLon_);
                if (float(d) < rec.Dist_to_Cont[std::size_t(i)])
                    apply(i, d);
            } else {
                const double d = antmap::GetDistToUnderlap(i, rec, other, ClearBy, JobLat_, JobLon_);
                if (rec.Dist_to_Cont[std::size_t(i)] - ClearBy > float(d))
                    apply(i, d);
            }
        }
    } catch (...) {
        // What the run changed stays, as one undo step.
        model.StoreUnDo();
        model.DegStep = keptStep;
        updateGraph();
        // Passed on to cmdAutoAdjust_Click, which reports the error and frees the button.
        throw;
    }
    lblAuto->setText(QString());
    // autochange stores no undo step of its own, so this one takes back the whole run.
    model.StoreUnDo();
    model.DegStep = keptStep;
    updateGraph();
}
