#pragma once
// frmDispJobMap: the open job's map window. It shows the map picture Map1 (a
// backing image drawn through DrawSurface in the map's user scale: x km west,
// y km north of the centre), the scale slider with its two step buttons and
// the status bar with the mouse read-out. Its state lives in modMapState so
// that other folders read it without this window; the window writes it.
//
// A Qt paint only shows the backing image. What the map shows is drawn by the
// repaint (asked for through RequestMapRepaint on expose and resize, never
// from the paint event).
//
// What the window needs of the main window comes through MapShell(), which
// the shell registers at start-up.

#include "app/map/modMapState.h"

#include <QImage>
#include <QPointer>
#include <QString>
#include <QWidget>

#include <array>
#include <functional>
#include <memory>

class DrawSurface;
class QLabel;
class QSlider;
class QStatusBar;
class QTimer;
class QToolButton;
class clsArrow;
class clsMouseTrack;

// The main window's services the map window uses. Every member is optional.
struct MapShellLink {
    std::function<void()> myButtons;                                 // frmMain.My_Buttons
    std::function<void(bool enabled)> setRecenterItemEnabled;        // mnuCenterHere
    std::function<void(const QString& key, const QString& tag)> setButtonState;
    std::function<void(const QString& key)> clickToolbar;
    std::function<bool()> mapIsActiveChild;                          // the MDI's active child is the map
    // The map's pop-up menu: draw menu (modes 2, 3; line commands enabled
    // while lines are under edit) or the display menu.
    std::function<void(bool drawMenu, bool linesUnderEdit)> popupMenu;
    std::function<bool(const QString& form)> formLoaded;
    std::function<void(const QString& form)> openForm;
    std::function<void(const QString& form)> unloadForm;
    // The label maker loaded with the label of the key (or a new one).
    std::function<void(const QString& key)> openLabel;
    // The one-click site information window refreshed at a point.
    std::function<void(const GeoPlace& place)> updateMouseInfo;
    // Shows the station table window of a mode at its saved place.
    std::function<void(int mode)> showStationTable;
    // A click in the contour-at-mouse mode: true when a contour was added.
    std::function<bool(const GeoPlace& place)> mouseContourClick;
};
MapShellLink& MapShell();

// The map picture: shows its backing image and reports mouse events in the
// map's user units.
class MapPicture : public QWidget {
    Q_OBJECT
public:
    explicit MapPicture(QWidget* parent = nullptr);
    ~MapPicture() override;

    QImage image;
    // The drawing surface over image, named "Map1"; replaced when the
    // picture's size changes (the window then rescales it).
    std::shared_ptr<DrawSurface> surface;
    long backColor = 0xFFFFFF;

    // Makes the backing image the widget's size (kept when unchanged).
    void SyncImage();
    QPointF ToUser(const QPointF& pixel) const;

    std::function<void(int button, int shift, double x, double y)> onDown, onMove, onUp;
    std::function<void()> onClick, onDblClick, onExposed;

protected:
    void paintEvent(QPaintEvent* event) override;
    void mousePressEvent(QMouseEvent* event) override;
    void mouseMoveEvent(QMouseEvent* event) override;
    void mouseReleaseEvent(QMouseEvent* event) override;
    void mouseDoubleClickEvent(QMouseEvent* event) override;
    void resizeEvent(QResizeEvent* event) override;
    void showEvent(QShowEvent* event) override;
};

class frmDispJobMap : public QWidget {
    Q_OBJECT
public:
    // Form_Initialize: a fresh window with fresh map state.
    explicit frmDispJobMap(QWidget* parent = nullptr);
    ~frmDispJobMap() override;

    // The window of the open job (nullptr when none).
    static frmDispJobMap* Instance();

    // --- lifecycle ------------------------------------------------------------
    void Form_Load();
    void FirstLoad();
    void FirstLoadAM();
    // Saves the choices, closes the job database, removes the job's files.
    void Form_Unload();
    void Form_KeyDown(int keyCode, int shift);
    // The fixed map size (twips; 0 takes the stored size).
    void ManualMapResize(double heightTwips = 0, double widthTwips = 0);

    // --- scale -----------------------------------------------------------------
    void Rescale(DrawSurface& target);
    void sliderScale_Scroll();
    void sliderScale_Change();
    void cmdScale_Click(int index);
    // The screen pixel a map point lies on (also moves the cursor there).
    QPoint SnapToMapLocation(double x, double y);
    static void UserXYtoPixels(const DrawSurface& target, double x, double y, long& pixX, long& pixY);
    double TwipsPerPixel() const;
    double ScaleDenominator() const;

    // --- recentring --------------------------------------------------------------
    // The map moved to centre on `centre` (a NAD 27 place is shifted to the map's NAD 83).
    void RecenterMap(const GeoPlace& centre);
    void RDQchange(const QString& action);

    // --- mouse -----------------------------------------------------------------
    void Map1_MouseDown(int button, int shift, double x, double y);
    void Map1_MouseMove(int button, int shift, double x, double y);
    void Map1_MouseUp(int button, int shift, double x, double y);
    void Map1_Click();
    void Map1_DblClick();
    float GetMouseHAT();

    // --- edit mode ----------------------------------------------------------------
    void DrawPickPoints(bool withArrows);
    void M1MM_EditMode();
    void M1MD_EditMode(int shift);
    void M1MM_EditMoveArrow();
    void DrawLabelDragBox(float x, float y);
    void SetEditPointer(bool edit);
    void DrawAnArrow(DrawSurface& target, const clsArrow& line, bool xorPen);
    void DrawArrows();

    // --- close-up -----------------------------------------------------------------
    void initCloseUpMap();
    void RoughRefreshCloseUpMap(double& lastLat, double& lastLon, double lat, double lon, float x, float y);
    void RescaleCloseupMap(DrawSurface& target, double& widthKm, double& heightKm);
    // The main map's image enlarged about a map point into an image of the
    // given size, with the white cross through its centre.
    QImage CloseUpImage(double x, double y, double zoom, const QSize& size);

    // --- repaint (frmDispJobMapRepaint.cpp) ----------------------------------------------
    // The one entry of a screen repaint: the map of the current mode drawn
    // into the backing image, then shown. scaling: station symbols only (the
    // slider is being dragged). False when nothing was drawn.
    bool RepaintMap(bool scaling, const QString& callFrom);
    // "Refresh" of the close-up window: the close-up drawn around the last
    // press on the map at the window's zoom level.
    bool RepaintCloseupMap();

    // --- commands -----------------------------------------------------------------
    void MainToolbar_ButtonClick(const QString& button);
    void InvertMap();
    void Timer2_Timer();
    void Map1_Paint();

    // --- controls ---------------------------------------------------------------------
    MapPicture* Map1 = nullptr;
    QStatusBar* StatusBar1 = nullptr;
    QSlider* sliderScale = nullptr;
    std::array<QToolButton*, 2> cmdScale{};
    QTimer* Timer2 = nullptr;
    QString StepText = QStringLiteral("0");
    QString Panel(int index) const;            // 1-based
    void SetPanel(int index, const QString& text);

    // --- window state (Parts of the mouse and edit modes) --------------------------------
    bool mouseButtonDown = false;
    bool sliderDragging = false;
    bool InMouseMove = false;
    bool MeasureDragged = false;
    bool LineMoved = false;
    double PressX = 0, PressY = 0;
    float DragBoxX = 0, DragBoxY = 0;
    QString PickKey, LastPickKey;
    int PickKind = 0, LastPickKind = 0, PickGrip = 0;
    bool PickChanged = false;
    QPoint lastCursor{-1, -1};
    double lastRoughLat = 0, lastRoughLon = 0;
    int timerTicks = 0;
    GeoPlace tickPointer;  // the pointer's place at the last timer tick
    // Pointer image 1..3 of the edit mode (0: the mode's standard pointer).
    int pointerImage = 0;
    // The cursor position source (tests set it).
    std::function<QPoint()> cursorPos;

    QSize sizeHint() const override;

protected:
    void closeEvent(QCloseEvent* event) override;
    void resizeEvent(QResizeEvent* event) override;
    void keyPressEvent(QKeyEvent* event) override;
    void focusInEvent(QFocusEvent* event) override;
    void focusOutEvent(QFocusEvent* event) override;
    void changeEvent(QEvent* event) override;

private:
    void LayoutControls();
    void FirstLoadCommon(bool am);
    void Trap(const char* proc, int line, bool show = true);
    void ReadOut(double x, double y, bool modeReadOut);
    void MeasureRubberBand(double x, double y);
    void XorBand(double x, double y);
    void MeasureRelease(double x, double y);
    // "Show profile?" answered Yes: the terrain profile of the measured line.
    void MeasureProfile();
    void ApplyStoredScale();
    void UpdateShiftState(int shift);

    clsMouseTrack* m_cPTM = nullptr;
    QSize wantedSize_;
    bool unloading_ = false;
    bool loaded_ = false;
};
