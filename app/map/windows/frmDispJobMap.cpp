/*
 * Runs the job map window: it turns mouse, key, slider, toolbar and resize events into changes of
 * the shared MapState and then asks for a repaint through RequestMapRepaint. MapPicture owns the
 * image and passes mouse positions on in map units. Form_Load opens the job database and must come
 * before FirstLoad or FirstLoadAM, which read the job and set gMapLoaded; until then slider
 * changes and recentring leave the map alone. The scale lives as text in status panel 9, from
 * which Rescale derives the map's extent and units. Form_Unload saves the display settings and
 * lets the job go.
 */
#include "app/map/windows/frmDispJobMap.h"
#include "app/map/windows/frmInfoMapCenter.h"

#include "app/allocation/modPanelState.h"
#include "app/allocation/modStationList.h"
#include "app/core/modErrorTrap.h"
#include "app/core/modGlobals.h"
#include "app/core/modLookupTables.h"
#include "app/core/modSettings.h"
#include "app/core/windows/modUtilForm.h"
#include "app/draw/DrawHost.h"
#include "app/draw/DrawLayer.h"
#include "app/draw/windows/clsMouseTrack.h"
#include "app/draw/modArrows.h"
#include "app/jobs/JobHooks.h"
#include "app/jobs/modDbState.h"
#include "app/map/windows/frmDispZoom.h"
#include "app/map/modLabelPlacement.h"
#include "app/map/modMapJob.h"
#include "app/map/modMapScale.h"
#include "platform/db/Database.h"
#include "platform/tools/FileTools.h"
#include "platform/tools/GeoCalc.h"
#include "platform/tools/SettingsStore.h"
#include "platform/ui/DrawSurface.h"

#include <QApplication>
#include <algorithm>
#include <limits>
#include <QCloseEvent>
#include <QCursor>
#include <QDir>
#include <QFileInfo>
#include <QLabel>
#include <QMdiSubWindow>
#include <QMouseEvent>
#include <QPainter>
#include <QSlider>
#include <QStyle>
#include <QStyleOption>
#include <QStatusBar>
#include <QTimer>
#include <QToolButton>

#include <cmath>

namespace {

// The window built last. The QPointer turns null by itself when that window is destroyed, so
// Instance() does not hand out a dangling pointer.
QPointer<frmDispJobMap> gInstance;
// The shell's hooks may be unset, so the code below tests a hook before it calls it.
MapShellLink gShell;

QString App() { return Globals().AppTitle; }

// Twips to the inch; the map's 120-twip right margin and 60-twip border.
constexpr double kTwipsPerInch = 1440.0;
// Two inches, or 192 pixels at 96 dpi. Smaller map sizes are raised to this.
constexpr double kMinMapTwips = 2880.0;

// Codes the one button that a press or release is about; a button other than these three gives 0.
// Moves use clsMouseTrack::ButtonMask instead, since several buttons can be held during a move.
int ButtonMask(Qt::MouseButton b)
{
    switch (b) {
    case Qt::LeftButton: return 1;
    case Qt::RightButton: return 2;
    case Qt::MiddleButton: return 4;
    default: return 0;
    }
}

}  // namespace

MapShellLink& MapShell() { return gShell; }

// --- MapPicture ------------------------------------------------------------------------

MapPicture::MapPicture(QWidget* parent) : QWidget(parent)
{
    setObjectName(QStringLiteral("Map1"));
    // Without tracking, Qt reports moves only while a button is held, and onMove would stay silent
    // as the pointer passes over the map.
    setMouseTracking(true);
    // paintEvent covers the whole widget with the image, so Qt need not clear the background
    // first.
    setAttribute(Qt::WA_OpaquePaintEvent);
    setMinimumSize(16, 16);
    SyncImage();
}

namespace {
// The labels placed on a surface keep it alive, and with it its painter on
// the picture's image: they go, and the painter ends, before the image is
// replaced or destroyed.
void ForgetLabelsOn(const std::shared_ptr<DrawSurface>& surface)
{
    if (!surface)
        return;
    // Only the labels placed on this surface go; null entries and labels on other surfaces stay in
    // the list.
    auto& placed = maplabels::gPlacedLabels();
    placed.erase(std::remove_if(placed.begin(), placed.end(),
                                [&surface](const auto& l) { return l && l->PBox() == surface; }),
                 placed.end());
    surface->End();
}
}  // namespace

// The image member is destroyed after this body has run, so the painter on it has to end here.
MapPicture::~MapPicture() { ForgetLabelsOn(surface); }

// Gives the picture an image and a surface of the widget's size. A new surface starts blank and
// without the map's units, so Rescale and a repaint have to follow.
void MapPicture::SyncImage()
{
    // A widget without width or height would give a null image, on which nothing can be painted.
    const QSize s = size().expandedTo(QSize(1, 1));
    // Both the window's resizeEvent and the picture's own come here. The later call finds the size
    // right and keeps the image and its surface.
    if (surface && image.size() == s)
        return;
    ForgetLabelsOn(surface);
    // The surface paints on the image, so it is dropped before the image is replaced.
    surface.reset();
    image = QImage(s, QImage::Format_RGB32);
    const int dpi = logicalDpiX() > 0 ? logicalDpiX() : 96;
    // QImage keeps its resolution in dots per metre, so 96 dpi becomes 3780.
    image.setDotsPerMeterX(qRound(dpi / 0.0254));
    image.setDotsPerMeterY(qRound((logicalDpiY() > 0 ? logicalDpiY() : 96) / 0.0254));
    image.fill(VbToQColor(static_cast<std::int32_t>(backColor)));
    surface = std::make_shared<DrawSurface>(image);
    surface->Name = QStringLiteral("Map1");
    surface->BackColor = static_cast<std::int32_t>(backColor);
}

QPointF MapPicture::ToUser(const QPointF& pixel) const
{
    if (!surface)
        return pixel;
    return {surface->FromPixelX(pixel.x()), surface->FromPixelY(pixel.y())};
}

void MapPicture::paintEvent(QPaintEvent*)
{
    QPainter p(this);
    p.drawImage(0, 0, image);
    // The map window takes the keys itself (Delete, Esc, Space, Return on
    // the map): while it holds the focus the picture shows it, as a control
    // does, so that the user sees where the keys go.
    if (const QWidget* map = parentWidget(); map && map->hasFocus()) {
        // The focus frame is drawn on the widget and not into the image, so the next update after
        // the focus has gone removes it.
        QStyleOptionFocusRect focus;
        focus.initFrom(this);
        focus.rect = rect().adjusted(1, 1, -1, -1);
        focus.backgroundColor = QColor::fromRgb(static_cast<QRgb>(backColor));
        style()->drawPrimitive(QStyle::PE_FrameFocusRect, &focus, &p, this);
    }
}

static int ShiftOf(const QInputEvent* e) { return clsMouseTrack::ShiftMask(e->modifiers()); }

void MapPicture::mousePressEvent(QMouseEvent* e)
{
    const QPointF u = ToUser(e->position());
    if (onDown)
        onDown(ButtonMask(e->button()), ShiftOf(e), u.x(), u.y());
}

void MapPicture::mouseMoveEvent(QMouseEvent* e)
{
    const QPointF u = ToUser(e->position());
    // A move event has no button of its own, so the buttons held down are passed.
    if (onMove)
        onMove(clsMouseTrack::ButtonMask(e->buttons()), ShiftOf(e), u.x(), u.y());
}

void MapPicture::mouseReleaseEvent(QMouseEvent* e)
{
    const QPointF u = ToUser(e->position());
    if (onUp)
        onUp(ButtonMask(e->button()), ShiftOf(e), u.x(), u.y());
    // The click comes after onUp and needs the left button to be released inside the picture. How
    // far the mouse travelled since the press does not matter, so a drag that ends on the map
    // counts as a click too.
    if (e->button() == Qt::LeftButton && rect().contains(e->position().toPoint()) && onClick)
        onClick();
}

// For a left double click Qt sends press, release, double click, release. The callbacks therefore
// run as Down, Up, Click, Down, DblClick, Up, Click, and onClick must bear being called twice.
void MapPicture::mouseDoubleClickEvent(QMouseEvent* e)
{
    // The press of a double click is reported as a press too.
    mousePressEvent(e);
    if (onDblClick)
        onDblClick();
}

void MapPicture::resizeEvent(QResizeEvent* e)
{
    QWidget::resizeEvent(e);
    SyncImage();
}

void MapPicture::showEvent(QShowEvent* e)
{
    QWidget::showEvent(e);
    if (onExposed)
        onExposed();
}

// --- frmDispJobMap: creation and lifecycle -----------------------------------------------

frmDispJobMap* frmDispJobMap::Instance() { return gInstance.data(); }

frmDispJobMap::frmDispJobMap(QWidget* parent) : QWidget(parent)
{
    setObjectName(QStringLiteral("frmDispJobMap"));
    setWindowTitle(QStringLiteral("Job Display"));
    gInstance = this;
    auto& m = MapState();
    // Form_Initialize: the window's part of the map state starts afresh.
    m.gMapLoaded = false;
    m.CallYes = true;
    m.FillYes = false;
    m.CCRange = true;
    m.AMon = false;
    m.BordersYes = true;
    m.DetailsShowing = false;
    m.gGPSTrail.clear();
    m.RDQs.clear();
    m.RDQcc = 0;
    m.RDQre = false;
    m.Orderby.clear();
    m.scaleDenominator = 0;
    m.scaleText.clear();
    m.MouseReach = 0;
    m.MTTT.clear();
    modStationList::Current().NewDataCurrent = false;
    // The user's own scale lists first (the Scales options write them), then the shipped ones.
    const QString userScales = QDir(Globals().gUserFolder).filePath(QStringLiteral("mapscales.bin"));
    m.mapScales = mapscale::LoadMapScales(
        !Globals().gUserFolder.isEmpty() && QFileInfo::exists(userScales)
            ? userScales
            : QDir(Globals().DataFolder).filePath(QStringLiteral("mapscales.bin")),
        Globals().gProgramMode);
    if (MapPanel().setClassList)
        MapPanel().setClassList(kOpenJobFMClasses);
    m.backgroundColor = static_cast<long>(SettingInt(App(), QStringLiteral("Colors"), QStringLiteral("cBackground"),
                                                     16777215, 0, 0xFFFFFF));
    m.ZoomX = static_cast<int>(SettingInt(App(), QStringLiteral("Settings"), QStringLiteral("ZoomX"), 1,
                                          std::numeric_limits<int>::min(), std::numeric_limits<int>::max()));

    Map1 = new MapPicture(this);
    Map1->backColor = m.backgroundColor;
    Map1->SyncImage();
    StatusBar1 = new QStatusBar(this);
    StatusBar1->setSizeGripEnabled(false);
    // The four arrays run in step: entry i describes the panel that Panel() and SetPanel() number
    // i + 1. Entry 8, named Scale, is thus panel 9, and moving it would break ScaleDenominator.
    static const char* design[12] = {"", "km", "@", "", "deg", "", "", "Scale 1:", "0", "", "", ""};
    static const char* keys[12] = {"Range", "", "", "Bearing", "", "Latitude", "Longitude", "", "Scale", "", "", ""};
    static const char* tips[12] = {"Distance from center of map to mouse pointer.", "", "",
                                   "Bearing from center of map to mouse pointer.", "", "Latitude of mouse pointer.",
                                   "Longitude of mouse pointer.", "", "Map Scale", "", "", ""};
    // Room for "##0.0#", "##0", "dd:mm:ss N", "ddd:mm:ss W", "#,###,###".
    static const int widths[12] = {44, 0, 0, 26, 0, 76, 84, 0, 64, 0, 0, 0};
    for (int i = 0; i < 12; ++i) {
        auto* l = new QLabel(QString::fromLatin1(design[i]), StatusBar1);
        l->setMinimumWidth(widths[i]);
        // Panels without a key are named by their number, so i = 1 gives Panel2.
        l->setObjectName(keys[i][0] ? QString::fromLatin1(keys[i]) : QStringLiteral("Panel%1").arg(i + 1));
        l->setToolTip(QString::fromLatin1(tips[i]));
        // The last three panels, 10 to 12, share the width that the others leave over.
        StatusBar1->addWidget(l, i >= 9 ? 1 : 0);
    }
    sliderScale = new QSlider(Qt::Vertical, this);
    sliderScale->setObjectName(QStringLiteral("sliderScale"));
    sliderScale->setRange(1, mapscale::kPositions);
    sliderScale->setSingleStep(1);
    sliderScale->setPageStep(5);
    sliderScale->setInvertedAppearance(true);  // position 1 at the top
    sliderScale->setInvertedControls(true);
    sliderScale->setTickPosition(QSlider::NoTicks);
    // Set before valueChanged is connected, so that no rescale runs on a half-built window.
    sliderScale->setValue(mapscale::kFirstScalePosition);
    for (int i = 0; i < 2; ++i) {
        cmdScale[i] = new QToolButton(this);
        cmdScale[i]->setObjectName(QStringLiteral("cmdScale%1").arg(i));
        cmdScale[i]->setArrowType(i == 0 ? Qt::UpArrow : Qt::DownArrow);
        connect(cmdScale[i], &QToolButton::clicked, this, [this, i] { cmdScale_Click(i); });
    }
    connect(sliderScale, &QSlider::valueChanged, this, [this] { sliderScale_Change(); });
    // While this is set, sliderScale_Scroll asks for its repaint with 1 in place of 500, so that
    // the map follows the drag.
    connect(sliderScale, &QSlider::sliderPressed, this, [this] { sliderDragging = true; });
    // The drag showed station symbols only; the release asks for the full map.
    connect(sliderScale, &QSlider::sliderReleased, this, [this] {
        sliderDragging = false;
        if (MapState().gMapLoaded)
            RequestMapRepaint(500, false);
    });

    Map1->onDown = [this](int b, int s, double x, double y) { Map1_MouseDown(b, s, x, y); };
    Map1->onMove = [this](int b, int s, double x, double y) { Map1_MouseMove(b, s, x, y); };
    Map1->onUp = [this](int b, int s, double x, double y) { Map1_MouseUp(b, s, x, y); };
    Map1->onClick = [this] { Map1_Click(); };
    Map1->onDblClick = [this] { Map1_DblClick(); };
    Map1->onExposed = [this] { Map1_Paint(); };

    Timer2 = new QTimer(this);
    // Timer2_Timer compares map places from one tick to the next, so this interval also decides
    // how long the pointer must rest before a look-up.
    Timer2->setInterval(500);
    connect(Timer2, &QTimer::timeout, this, [this] { Timer2_Timer(); });
    Timer2->start();
    // The source of the cursor position can be replaced; if it is emptied, Timer2_Timer falls back
    // to QCursor::pos().
    cursorPos = [] { return QCursor::pos(); };
    // A plain QWidget takes no focus, and without it keyPressEvent would not see the editing keys.
    setFocusPolicy(Qt::StrongFocus);
    resize(600, 480);
    // A hidden widget gets its resize event only when it is shown, so the controls are placed
    // directly this once.
    LayoutControls();
}

frmDispJobMap::~frmDispJobMap()
{
    // A window built later may have taken the pointer over, and the end of this one must not clear
    // it.
    if (gInstance == this)
        gInstance = nullptr;
}

// Call it only from a catch block, where std::current_exception() still holds the error. The line
// is the step the caller had reached and not a source line: a database that fails to open in
// Form_Load is reported as frmDispJobMap:Form_Load:11.
void frmDispJobMap::Trap(const char* proc, int line, bool show)
{
    bool s = show;
    modErrorTrap::ErrTrap(std::string("frmDispJobMap:") + proc + ":" + std::to_string(line), s,
                          std::current_exception());
}

// Panels count from 1, and an index out of range gives an empty text. The look-up relies on the
// labels being direct children of the status bar in the order in which the constructor made them.
QString frmDispJobMap::Panel(int index) const
{
    const auto labels = StatusBar1->findChildren<QLabel*>(QString(), Qt::FindDirectChildrenOnly);
    return index >= 1 && index <= labels.size() ? labels[index - 1]->text() : QString();
}

void frmDispJobMap::SetPanel(int index, const QString& text)
{
    const auto labels = StatusBar1->findChildren<QLabel*>(QString(), Qt::FindDirectChildrenOnly);
    if (index >= 1 && index <= labels.size())
        labels[index - 1]->setText(text);
}

// Prepares the window for the job at gJobDBPath: places the frame, resets the flags and the
// toolbar, loads the display settings and opens the database. loaded_ turns true only after the
// last step, so a missing file or an error on the way leaves it unset.
void frmDispJobMap::Form_Load()
{
    StepText = QStringLiteral("0");
    int line = 1;
    try {
        long top = 0, left = 0, width = -1, height = -1;
        modUtilForm::GetScrnPosn("frmDispJobMap", top, left, width, height);
        const double tpp = TwipsPerPixel();
        // A size below the minimum, the starting -1 included, is raised to 2880 twips before it
        // reaches setGeometry.
        height = std::max<long>(height, static_cast<long>(kMinMapTwips));
        width = std::max<long>(width, static_cast<long>(kMinMapTwips));
        line = 2;
        if (!FileTools::FileExists(Globals().gJobDBPath))
            return;
        line = 3;
        // With a parent, the parent (an MDI subwindow) is what gets moved and sized; standing
        // alone, the window is its own frame.
        QWidget* frame = parentWidget() ? parentWidget() : this;
        // Positions are kept in twips. At 96 dpi a pixel is 15 twips, so a width of 2880 gives 192
        // pixels.
        frame->setGeometry(static_cast<int>(left / tpp), static_cast<int>(top / tpp), static_cast<int>(width / tpp),
                           static_cast<int>(height / tpp));
        modUtilForm::UpdateFormList("frmDispJobMap", "load");
        auto& m = MapState();
        m.JobName = Globals().gJobDBPath;
        mouseButtonDown = false;
        SetJobChanged(false);
        line = 6;
        m.FillYes = false;
        m.CCRange = true;
        m.CallYes = true;
        m.AMon = false;
        m.BordersYes = true;
        // The button states have to match the flags set above. CCRange true, for instance, goes
        // with ClearColor, as in the table of MainToolbar_ButtonClick.
        if (gShell.setButtonState) {
            gShell.setButtonState(QStringLiteral("Fill"), QStringLiteral("EmptyCircles"));
            gShell.setButtonState(QStringLiteral("Colors"), QStringLiteral("ClearColor"));
            gShell.setButtonState(QStringLiteral("Calls"), QStringLiteral("Calls"));
            gShell.setButtonState(QStringLiteral("AM"), QStringLiteral("AM"));
            gShell.setButtonState(QStringLiteral("Borders"), QStringLiteral("Borders"));
        }
        line = 7;
        const int mode = Globals().gProgramMode;
        const int scalePosition = mapjob::LoadDisplaySettings(mode);
        line = 10;
        setWindowTitle(QStringLiteral("Job Display - ") + Globals().gJobFilePath);
        if (frame != this)
            frame->setWindowTitle(windowTitle());
        line = 11;
        m.gJobDB = std::make_shared<db::Database>(m.JobName);
        line = 12;
        ManualMapResize(0, 0);
        line = 13;
        // A stored position outside the slider's range moves to the nearer end.
        sliderScale->setValue(std::clamp(scalePosition, 1, mapscale::kPositions));
        SetPanel(1, QStringLiteral("000"));
        SetPanel(4, QStringLiteral("000"));
        line = 15;
        // A repeated load must not leave the earlier tracker attached to the picture beside the
        // new one.
        delete m_cPTM;
        m_cPTM = new clsMouseTrack(this);
        m_cPTM->AttachMouseTracking(Map1, -1);
        connect(m_cPTM, &clsMouseTrack::MouseHover, this, [this] {
            if (m_cPTM)
                m_cPTM->StartMouseTracking();
        });
        line = 18;
        if (MapPanel().afterMapLoad)
            MapPanel().afterMapLoad();
        loaded_ = true;
    } catch (...) {
        Trap("Form_Load", line);
    }
}

void frmDispJobMap::FirstLoad() { FirstLoadCommon(false); }
void frmDispJobMap::FirstLoadAM() { FirstLoadCommon(true); }

// Reads the job and brings the map up; Form_Load must have opened the database. With am set the
// job is read as ModeAM, otherwise in the program's current mode.
void frmDispJobMap::FirstLoadCommon(bool am)
{
    StepText = QStringLiteral("0");
    int line = 1;
    try {
        QWidget* frame = parentWidget() ? parentWidget() : this;
        // ManualMapResize leaves a minimised or maximised frame alone, so the frame goes back to
        // its normal state first.
        if (frame->isMinimized() || frame->isMaximized())
            frame->showNormal();
        auto& m = MapState();
        line = 2;
        // The catch at the end of this method reports this as step 2.
        if (!m.gJobDB)
            throw std::runtime_error("the job database is not open");
        const int mode = am ? ModeAM : Globals().gProgramMode;
        const mapjob::JobInformation info = mapjob::ReadInformation(*m.gJobDB, mode);
        line = 3;
        mapjob::ApplyInformation(info, mode);
        line = 12;
        frame->show();
        // A frame sized while it was still hidden is laid out again when it
        // first shows: size it for the fixed map once more now that it shows.
        ManualMapResize(0, 0);
        line = 13;
        if (MapPanel().loadMapArray)
            MapPanel().loadMapArray();
        line = 14;
        Rescale(*Map1->surface);
        line = 15;
        // Until the map is first pressed the close-up is centred on the job,
        // not on the place a press on another job's map left.
        m.mouseDown = m.Centre();
        PublishMapState();
        if (MapPanel().changeStationData)
            MapPanel().changeStationData();
        if (MapPanel().newData)
            MapPanel().newData();
        line = 16;
        // From here on slider changes and RecenterMap take effect; both return early while this
        // flag is false. It is set before ApplyStoredScale and after the centre and the extent are
        // known.
        m.gMapLoaded = true;
        line = 17;
        if (gShell.setRecenterItemEnabled)
            gShell.setRecenterItemEnabled(false);
        if (am && MapPanel().setAMFreqText)
            MapPanel().setAMFreqText(QString::number(m.JobFreq));
        // The stored scale position was set while no job was loaded, which
        // moved the slider without applying its scale: apply it now, so the
        // map opens at the scale it was closed at.
        ApplyStoredScale();
        line = 18;
        RequestMapRepaint(100, false);
        line = 19;
        if (MapPanel().showPanel)
            MapPanel().showPanel();
        line = 20;
        // The map is already up at this point, so an error in the station table is dropped and
        // does not count as a failed load.
        try {
            if (gShell.showStationTable)
                gShell.showStationTable(am ? ModeAM : Globals().gProgramMode);
        } catch (...) {
        }
    } catch (...) {
        Trap(am ? "FirstLoadAM" : "FirstLoad", line);
    }
}

// Calls the scroll handler directly, because a slider set to the value it already has emits no
// valueChanged. If panel 9 already shows the wanted scale, there is nothing to do.
void frmDispJobMap::ApplyStoredScale()
{
    const double wanted =
        mapscale::ScaleForPosition(MapState().mapScales, sliderScale->value(), MapState().ZoomX);
    if (wanted != ScaleDenominator())
        sliderScale_Scroll();
}

// Takes the job off the window in a fixed order: the redraw timer stops first, then the window
// hides and lets the database go, then position and settings are saved, and the job's files are
// removed last.
void frmDispJobMap::Form_Unload()
{
    StepText = QStringLiteral("0");
    int line = 1;
    try {
        if (MapPanel().stopRedrawTimer)
            MapPanel().stopRedrawTimer();
        // closeEvent lets a close through only while this is set.
        unloading_ = true;
        hide();
        auto& m = MapState();
        line = 3;
        // The database closes when its last holder lets go. This comes before RemoveJobFiles,
        // since an open database can keep its files from being removed.
        m.gJobDB.reset();
        SetJobChanged(false);
        line = 5;
        const double tpp = TwipsPerPixel();
        const QWidget* frame = parentWidget() ? parentWidget() : this;
        // Top comes before left, as in GetScrnPosn, and the frame is measured because Form_Load
        // places the frame.
        modUtilForm::SaveScrnPosn("frmDispJobMap", std::lround(frame->y() * tpp), std::lround(frame->x() * tpp),
                                  std::lround(frame->width() * tpp), std::lround(frame->height() * tpp));
        m.gMapLoaded = false;
        line = 7;
        mapjob::SaveDisplaySettings(Globals().gProgramMode, sliderScale->value());
        line = 10;
        if (gShell.myButtons)
            gShell.myButtons();
        line = 11;
        mapjob::RemoveJobFiles(m.JobName);
        modUtilForm::UpdateFormList("frmDispJobMap", "unload");
        loaded_ = false;
    } catch (...) {
        Trap("Form_Unload", line);
    }
}

void frmDispJobMap::closeEvent(QCloseEvent* event)
{
    // A user's close minimises the map; it goes only with the job.
    if (!unloading_) {
        event->ignore();
        QWidget* frame = parentWidget() ? parentWidget() : this;
        frame->showMinimized();
        return;
    }
    QWidget::closeEvent(event);
}

void frmDispJobMap::changeEvent(QEvent* event)
{
    QWidget::changeEvent(event);
    // Minimising the map also closes the zoom window, if that is open.
    if (event->type() == QEvent::WindowStateChange && isMinimized() && gShell.formLoaded &&
        gShell.formLoaded(QStringLiteral("frmDispZoom")) && gShell.unloadForm)
        gShell.unloadForm(QStringLiteral("frmDispZoom"));
}

void frmDispJobMap::focusInEvent(QFocusEvent* event)
{
    QWidget::focusInEvent(event);
    // The picture draws the focus frame from this window's focus, so it has to be painted again
    // whenever the focus comes or goes.
    Map1->update();
}

void frmDispJobMap::focusOutEvent(QFocusEvent* event)
{
    QWidget::focusOutEvent(event);
    Map1->update();
}

void frmDispJobMap::keyPressEvent(QKeyEvent* event)
{
    const int k = event->key();
    // Turns the Qt keys into the codes that Form_KeyDown tests; Return and Enter both become 13.
    // These keys end here in every mouse mode, while the others go on to QWidget.
    const int code = k == Qt::Key_Delete ? 46 : k == Qt::Key_Escape ? 27 : k == Qt::Key_Space ? 32
                     : (k == Qt::Key_Return || k == Qt::Key_Enter) ? 13 : 0;
    if (code)
        Form_KeyDown(code, 0);
    else
        QWidget::keyPressEvent(event);
}

// Works on lines only in MouseEdit mode. Deleting and committing mark the job as changed, while
// Esc drops the edit and does not. A code it does not know returns before the repaint is asked
// for.
void frmDispJobMap::Form_KeyDown(int keyCode, int)
{
    StepText = QStringLiteral("0");
    try {
        if (MapState().gMapMouseMode != MouseEdit)
            return;
        switch (keyCode) {
        case 46:
            modArrows::DeleteMarkedLines();
            SetJobChanged();
            break;
        case 27:
            modArrows::CancelLineEdit();
            break;
        case 32:
        case 13:
            modArrows::CommitLineEdit(QString());
            SetJobChanged();
            break;
        default:
            return;
        }
        RequestMapRepaint(100, false);
    } catch (...) {
        Trap("Form_KeyDown", 1);
    }
}

// --- sizing ------------------------------------------------------------------------------

double frmDispJobMap::TwipsPerPixel() const
{
    // 96 dpi gives 15 twips to the pixel. A display that reports no resolution counts as 96 dpi,
    // which also avoids a division by zero.
    const int dpi = logicalDpiX() > 0 ? logicalDpiX() : 96;
    return kTwipsPerInch / dpi;
}

// Puts the slider between its two buttons in a column on the left and the status bar along the
// bottom; the map takes the rest, less a right margin of 120 twips (8 pixels at 96 dpi). The lower
// limits keep a very small window from producing negative sizes, and the map keeps at least one
// pixel.
void frmDispJobMap::LayoutControls()
{
    const int statusH = StatusBar1->sizeHint().height();
    const int sliderW = std::max(sliderScale->sizeHint().width(), cmdScale[0]->sizeHint().width());
    const int btnH = cmdScale[0]->sizeHint().height();
    const int margin = static_cast<int>(std::lround(120 / TwipsPerPixel()));
    const int mapH = std::max(0, height() - statusH);
    cmdScale[0]->setGeometry(0, 0, sliderW, btnH);
    sliderScale->setGeometry(0, btnH, sliderW, std::max(0, mapH - 2 * btnH));
    cmdScale[1]->setGeometry(0, std::max(0, mapH - btnH), sliderW, btnH);
    Map1->setGeometry(sliderW, 0, std::max(1, width() - sliderW - margin), std::max(1, mapH));
    StatusBar1->setGeometry(0, height() - statusH, width(), statusH);
}

void frmDispJobMap::resizeEvent(QResizeEvent* event)
{
    QWidget::resizeEvent(event);
    StepText = QStringLiteral("0");
    try {
        if (gShell.myButtons)
            gShell.myButtons();
        // The size of a minimised window must not be stored as the size of the map.
        if (isMinimized())
            return;
        // The order matters: the layout gives the picture its size, SyncImage fits the image to
        // it, and Rescale takes the new extent from that surface.
        LayoutControls();
        Map1->SyncImage();
        Rescale(*Map1->surface);
        const double tpp = TwipsPerPixel();
        // The size that the map really got is kept, and ManualMapResize(0, 0) brings it back.
        Settings().SaveSetting(App(), QStringLiteral("Map"), QStringLiteral("HeightTwips"),
                               QString::number(std::lround(Map1->height() * tpp)));
        Settings().SaveSetting(App(), QStringLiteral("Map"), QStringLiteral("WidthTwips"),
                               QString::number(std::lround(Map1->width() * tpp)));
        RequestMapRepaint(1000, false);
        if (auto* z = frmDispZoom::Instance())
            z->Resize();
    } catch (...) {
        Trap("Form_Resize", 4);
    }
}

// Sizes the window around a map of the given height and width in twips, where 0 stands for the
// stored value. The frame is left alone while it is minimised or maximised.
void frmDispJobMap::ManualMapResize(double heightTwips, double widthTwips)
{
    StepText = QStringLiteral("0");
    try {
        MapState().gManualResizePending = false;
        QWidget* frame = parentWidget() ? parentWidget() : this;
        if (frame->isMinimized() || frame->isMaximized())
            return;
        auto& s = Settings();
        // A stored text that is not a number reads as 0 and is raised to the minimum below.
        if (heightTwips == 0)
            heightTwips = s.GetSetting(App(), QStringLiteral("Map"), QStringLiteral("HeightTwips"), "2880").toDouble();
        if (widthTwips == 0)
            widthTwips = s.GetSetting(App(), QStringLiteral("Map"), QStringLiteral("WidthTwips"), "2880").toDouble();
        heightTwips = std::max(heightTwips, kMinMapTwips);
        widthTwips = std::max(widthTwips, kMinMapTwips);
        const double tpp = TwipsPerPixel();
        const int sliderW = std::max(sliderScale->sizeHint().width(), cmdScale[0]->sizeHint().width());
        const int margin = static_cast<int>(std::lround(120 / tpp));
        // At 96 dpi a map of 2880 twips takes 192 pixels, to which the slider column and the
        // margin of 8 pixels are added. These parts must match LayoutControls, or the map comes
        // out at another size than the one asked for.
        const int w = sliderW + static_cast<int>(std::lround(widthTwips / tpp)) + margin;
        const int h = StatusBar1->sizeHint().height() + static_cast<int>(std::lround(heightTwips / tpp));
        // The frame (an MDI subwindow) fits itself around the size asked for.
        wantedSize_ = QSize(w, h);
        // sizeHint() now returns wantedSize_, and adjustSize works from that hint, so the new size
        // has to be set before the frame is adjusted.
        updateGeometry();
        if (frame != this)
            frame->adjustSize();
        else
            resize(w, h);
        // A size kept from a larger screen would run the frame past the main
        // window's edge, its close buttons out of reach.
        modUtilForm::FitInWorkArea(this);
    } catch (...) {
        Trap("ManualMapResize", 1);
    }
}

// 600 x 480 applies until ManualMapResize has set a size.
QSize frmDispJobMap::sizeHint() const { return wantedSize_.isValid() ? wantedSize_ : QSize(600, 480); }

// --- scale ---------------------------------------------------------------------------------

double frmDispJobMap::ScaleDenominator() const { return mapscale::ScaleFromText(Panel(9)); }

// Fits a surface's units to the scale in panel 9. The extent and the scale go to the shared
// MapState whichever surface is passed, so the last call decides what other code reads there.
void frmDispJobMap::Rescale(DrawSurface& target)
{
    StepText = QStringLiteral("0");
    try {
        auto& m = MapState();
        // The panel starts out as 0, so the first call puts in the starting scale.
        if (ScaleDenominator() == 0) {
            m.scaleDenominator = mapscale::kFirstScale;
            m.scaleText = mapscale::ScaleText(mapscale::kFirstScale);
            SetPanel(9, m.scaleText);
            // This may fire valueChanged, which sliderScale_Change ignores until the map is
            // loaded.
            sliderScale->setValue(mapscale::kFirstScalePosition);
        }
        const int dpiX = target.LogicalDpiX() > 0 ? target.LogicalDpiX() : 96;
        const int dpiY = target.LogicalDpiY() > 0 ? target.LogicalDpiY() : 96;
        // 800 pixels at 96 dpi make 12000 twips, the physical width that the scale is applied to.
        const double wTwips = target.PixelWidth() * kTwipsPerInch / dpiX;
        const double hTwips = target.PixelHeight() * kTwipsPerInch / dpiY;
        const double s = ScaleDenominator();
        m.scaleDenominator = s;
        m.MapWidth = mapscale::ExtentKm(wTwips, s);
        m.MapHeight = mapscale::ExtentKm(hTwips, s);
        // The origin lies at the centre, with x growing to the left and y upwards. With a MapWidth
        // of 200 the left edge is 100 and the right edge is -100.
        target.Scale(m.MapWidth / 2, m.MapHeight / 2, -m.MapWidth / 2, -m.MapHeight / 2);
        // One millimetre on the surface, about 3.78 pixels at 96 dpi, in map units. The x axis
        // runs backwards, hence the absolute value, and a result of 0 is replaced by 1.
        const double mm = std::abs(target.PixelsToScaleX(dpiX / 25.4));
        m.ScaleFudgeFactor = mm == 0 ? 1 : mm;
    } catch (...) {
        Trap("Rescale", 1);
    }
}

// valueChanged also fires when code moves the slider, so until the map is loaded this lets the
// slider move without rescaling.
void frmDispJobMap::sliderScale_Change()
{
    StepText = QStringLiteral("0");
    if (MapState().gMapLoaded)
        sliderScale_Scroll();
}

// Applies the slider's position to the status text, the map's units and the mouse reach, then asks
// for a repaint. gBusy is shared with the rest of the program: a call that finds it set does
// nothing, which also keeps this method from running inside itself.
void frmDispJobMap::sliderScale_Scroll()
{
    StepText = QStringLiteral("0");
    auto& g = Globals();
    if (g.gBusy)
        return;
    g.gBusy = true;
    // The busy flag is released on every way out, the error path included.
    struct Release {
        ~Release() { Globals().gBusy = false; }
    } release;
    try {
        auto& m = MapState();
        const double s = mapscale::ScaleForPosition(m.mapScales, sliderScale->value(), m.ZoomX);
        m.scaleText = mapscale::ScaleText(s);
        // Rescale reads the scale back from this panel, so the new text has to be in place first.
        SetPanel(9, m.scaleText);
        sliderScale->setToolTip(QStringLiteral("1:") + m.scaleText);
        Rescale(*Map1->surface);
        // One millimetre on the screen in map units, so the reach covers more ground as the map
        // shows a larger area.
        m.MouseReach = std::abs(Map1->surface->PixelsToScaleX(Map1->surface->LogicalDpiX() / 25.4));
        RequestMapRepaint(sliderDragging ? 1 : 500, false);
    } catch (...) {
        Trap("sliderScale_Scroll", 3);
    }
}

// Index 0, the up arrow, goes one step towards position 1 and index 1 one step towards the last;
// at either end nothing happens. setValue fires valueChanged, and that does the rescaling.
void frmDispJobMap::cmdScale_Click(int index)
{
    const int old = sliderScale->value();
    int v = old;
    if (index == 0 && old - sliderScale->singleStep() >= sliderScale->minimum())
        v = old - sliderScale->singleStep();
    else if (index == 1 && old + sliderScale->singleStep() <= sliderScale->maximum())
        v = old + sliderScale->singleStep();
    if (v != old)
        sliderScale->setValue(v);
}

void frmDispJobMap::UserXYtoPixels(const DrawSurface& target, double x, double y, long& pixX, long& pixY)
{
    pixX = std::lround(target.ToPixelX(x));
    pixY = std::lround(target.ToPixelY(y));
}

QPoint frmDispJobMap::SnapToMapLocation(double x, double y)
{
    const auto& m = MapState();
    // Without an extent the division below has no meaning, so the cursor stays put and a null
    // point is returned.
    if (m.MapWidth == 0)
        return {};
    const double tpp = TwipsPerPixel();
    // Pixels per map unit, with the 60-twip border taken off. At 15 twips to the pixel, a picture
    // 804 pixels wide has 12000 twips left; over a MapWidth of 200 that is 4 pixels per unit. A
    // point at x = 50 then lies 4 x (100 - 50) = 200 pixels from the left edge.
    const double p = (Map1->width() * tpp - 60) / m.MapWidth / tpp;
    const QPoint origin = Map1->mapToGlobal(QPoint(0, 0));
    const QPoint at(origin.x() + static_cast<int>(std::lround(p * (m.MapWidth / 2 - x))),
                    origin.y() + static_cast<int>(std::lround(p * (m.MapHeight / 2 - y))));
    QCursor::setPos(at);
    return at;
}

// --- recentring -------------------------------------------------------------------------------

void frmDispJobMap::RecenterMap(const GeoPlace& centre)
{
    StepText = QStringLiteral("0");
    int line = 1;
    try {
        auto& m = MapState();
        if (!m.gMapLoaded)
            return;
        line = 2;
        // The centre is stored before anyone is told of the move, so that the hooks and the
        // repaint find the new place in MapState.
        m.SetCentre(centre);
        PublishMapState();
        if (MapPanel().changeStationData)
            MapPanel().changeStationData();
        line = 3;
        RequestMapRepaint(100, true);
        line = 6;
        // A step through the list of earlier centres is not itself a new entry. RDQchange sets
        // RDQre for that time; without the test, undoing a move would push another centre.
        if (!m.RDQre)
            PushRecentre(m.Centre().Lat(), m.Centre().Lon());
        line = 7;
        // Seven significant digits are kept, so 40.1234567 is stored as 40.12346 and -105.123456
        // as -105.1235.
        Settings().SaveSetting(QStringLiteral("Common"), QStringLiteral("Settings"), QStringLiteral("OBXLat"),
                               QString::number(m.Centre().Lat(), 'g', 7));
        Settings().SaveSetting(QStringLiteral("Common"), QStringLiteral("Settings"), QStringLiteral("OBXLon"),
                               QString::number(m.Centre().Lon(), 'g', 7));
        if (gShell.myButtons)
            gShell.myButtons();
        line = 8;
        if (frmInfoMapCenter* info = frmInfoMapCenter::Instance())
            info->SetVals();
    } catch (...) {
        Trap("RecenterMap", line);
    }
}

// Steps back or forward through the earlier centres and recentres the map there. Another action
// does nothing, and neither does a step for which StepRecentre has no place to give.
void frmDispJobMap::RDQchange(const QString& action)
{
    StepText = QStringLiteral("0");
    try {
        auto& m = MapState();
        const int delta = action == QStringLiteral("UndoMove") ? -1 : action == QStringLiteral("RedoMove") ? 1 : 0;
        if (delta == 0)
            return;
        const auto target = StepRecentre(delta);
        if (!target)
            return;
        // The flag is cleared on every way out, so later moves are recorded again even after an
        // error.
        m.RDQre = true;
        struct Clear {
            ~Clear() { MapState().RDQre = false; }
        } clear;
        RecenterMap(GeoPlace::Nad83(target->Lat, target->Lon));
    } catch (...) {
        Trap("RDQchange", 1);
    }
}

// --- commands ----------------------------------------------------------------------------------

void frmDispJobMap::MainToolbar_ButtonClick(const QString& button)
{
    StepText = QStringLiteral("0");
    try {
        auto& m = MapState();
        // Each row ties a button key to the value that its flag takes. Go by the value and not by
        // the key: noAM sets AMon to true and AM sets it to false. Only these two ask for a
        // repaint with rebuild set.
        struct Toggle {
            const char* key;
            bool* flag;
            bool value;
            bool rebuild;
        };
        const Toggle toggles[] = {
            {"noAM", &m.AMon, true, true},          {"AM", &m.AMon, false, true},
            {"FillCircles", &m.FillYes, true, false}, {"EmptyCircles", &m.FillYes, false, false},
            {"Calls", &m.CallYes, true, false},     {"noCalls", &m.CallYes, false, false},
            {"ChannelColor", &m.CCRange, false, false}, {"ClearColor", &m.CCRange, true, false},
            {"Borders", &m.BordersYes, true, false}, {"noBorders", &m.BordersYes, false, false},
        };
        for (const auto& t : toggles)
            if (button == QLatin1String(t.key)) {
                *t.flag = t.value;
                RequestMapRepaint(100, t.rebuild);
                return;
            }
        if (button == QStringLiteral("AllFM") || button == QStringLiteral("NotAllFM")) {
            const bool on = button == QStringLiteral("AllFM");
            m.AllFM = on;
            const auto& p = MapPanel();
            // A choice that has no value counts as different from the wanted one and is set; one
            // that already agrees is not written again.
            if (p.stationChoice && p.setStationChoice && p.stationChoice(2, 6).value_or(!on) != on)
                p.setStationChoice(2, 6, on);
            const QString f = QStringLiteral("frmShowAllSelect");
            // The selection window is opened only if it is not loaded and closed only if it is, so
            // pressing the same state twice does no harm.
            const bool loaded = gShell.formLoaded && gShell.formLoaded(f);
            if (on && !loaded && gShell.openForm)
                gShell.openForm(f);
            else if (!on && loaded && gShell.unloadForm)
                gShell.unloadForm(f);
            RequestMapRepaint(100, true);
            return;
        }
        if (button == QStringLiteral("CityOfLicense") && gShell.openForm)
            gShell.openForm(QStringLiteral("frmEditCityLic"));
    } catch (...) {
        Trap("MainToolbar_ButtonClick", 1);
    }
}

void frmDispJobMap::InvertMap()
{
    try {
        // Works on the pixels already drawn, without a new drawing of the map. A second inversion
        // brings the first picture back, so flipping the flag is enough, and it flips only once
        // the pixels are done.
        Map1->image.invertPixels(QImage::InvertRgb);
        Map1->update();
        MapState().gMapInverted = !MapState().gMapInverted;
        MapState().gMapInvertWanted = MapState().gMapInverted;
    } catch (...) {
    }
}

// The picture's showEvent leads here: a picture that has just been shown gets a fresh drawing.
void frmDispJobMap::Map1_Paint() { RequestMapRepaint(1000, false); }

// Watches for a resting pointer and drives the look-up, the tool tip and the cursor shape. A
// look-up needs the same map place on two ticks running, so it comes between half a second and a
// second after the pointer stops.
void frmDispJobMap::Timer2_Timer()
{
    try {
        auto& m = MapState();
        ++timerTicks;
        const QPoint cursor = cursorPos ? cursorPos() : QCursor::pos();
        Qt::CursorShape pointer = Qt::ArrowCursor;
        if (cursor == lastCursor) {
            pointer = Qt::CrossCursor;
            if (m.gMapMouseMode == MouseDraw) {
                pointer = Qt::ArrowCursor;
                SetPanel(12, QStringLiteral("Draw Mode:"));
            }
            // The first tick at a new place only notes it and clears the old text; the next one at
            // the same place does the look-up.
            if (tickPointer == m.Pointer()) {
                // Still 0 if no scale has been applied through the slider yet; the look-ups need a
                // reach, so it is worked out here in the same way as in sliderScale_Scroll.
                if (m.MouseReach == 0)
                    m.MouseReach = std::abs(Map1->surface->PixelsToScaleX(Map1->surface->LogicalDpiX() / 25.4));
                if (m.gMapMouseMode != MouseDraw) {
                    const auto& p = modPanelState::Hooks();
                    // Inside this block pointer is the map place and hides the cursor shape of the
                    // same name.
                    const GeoPlace& pointer = m.Pointer();
                    // Read at the tick itself, so a changed option takes effect without reloading
                    // the map.
                    const bool towers = Settings().GetSetting(App(), QStringLiteral("Map"),
                                                              QStringLiteral("gMapOptRegTwr"), "0") == QStringLiteral("1");
                    // Towers go first, and the stations are tried only if MTTT is still empty
                    // afterwards. With the option off, or without the tower hook, the stations are
                    // asked at once.
                    if (towers && p.mouseNearRegTwr) {
                        p.mouseNearRegTwr(pointer);
                        if (m.MTTT.isEmpty() && p.mouseNearStation)
                            p.mouseNearStation(pointer);
                    } else if (p.mouseNearStation) {
                        p.mouseNearStation(pointer);
                    }
                }
                if (!m.MTTT.isEmpty())
                    SetPanel(12, m.MTTT);
            } else {
                m.MTTT.clear();
            }
            tickPointer = m.Pointer();
            Map1->setToolTip(m.MTTT);
        } else {
            // The cursor is not where lastCursor has it, so the position readouts and the three
            // text panels go blank. Panel 9 must stay out of this list, because ScaleDenominator
            // reads the map's scale from it.
            for (int p : {1, 4, 6, 7, 10, 11, 12})
                SetPanel(p, QString());
            // Forgetting the place makes the pointer rest anew before the next look-up.
            tickPointer = GeoPlace();
            m.MTTT.clear();
        }
        // In MouseEdit mode the cursor shape is left as it is; otherwise the wait cursor takes
        // precedence while the program is busy.
        if (m.gMapMouseMode != MouseEdit)
            Map1->setCursor(Globals().gBusy ? Qt::WaitCursor : pointer);
    } catch (...) {
        Trap("Timer2_Timer", 1);
    }
}
