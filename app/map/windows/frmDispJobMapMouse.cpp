// The map window's mouse: the mouse modes, the status-bar read-out, the
// measure tool, the edit mode and the close-up hand-offs.
#include "app/map/windows/frmDispJobMap.h"

#include "app/allocation/modDrawHitTests.h"
#include "app/am/modConductivity.h"
#include "app/core/StoredFlags.h"
#include "app/core/modErrorTrap.h"
#include "app/core/modGlobals.h"
#include "app/core/modSettings.h"
#include "app/draw/DrawHost.h"
#include "app/draw/DrawLayer.h"
#include "app/map/DrawLayerOverlay.h"
#include "app/core/Polygon.h"
#include "app/map/MapSettings.h"
#include "app/draw/windows/clsMouseTrack.h"
#include "app/draw/modArrows.h"
#include "app/jobs/JobHooks.h"
#include "app/map/windows/frmDispZoom.h"
#include "app/map/windows/frmInfoMapCenter.h"
#include "app/terrain/HATRadInfo.h"
#include "app/terrain/modPropagation.h"
#include "app/core/BasicVal.h"
#include "app/map/modLabelPlacement.h"
#include "app/map/modMapReadout.h"
#include "app/map/modMapScale.h"
#include "platform/tools/GeoPlace.h"
#include "platform/tools/GeoCalc.h"
#include "platform/tools/ProfileTool.h"
#include "platform/tools/SettingsStore.h"
#include "platform/ui/DrawSurface.h"
#include "platform/ui/MsgBox.h"

#include <QCursor>
#include <QPainter>

#include <cmath>

namespace {

QString App() { return Globals().AppTitle; }
QString MapSetting(const char* key, const char* def)
{
    return Settings().GetSetting(App(), QStringLiteral("Map"), QString::fromLatin1(key), def);
}

// A map point (x km west, y km north of the centre) as latitude/longitude.
std::pair<double, double> PlaneToLatLon(double x, double y)
{
    // The plane's x grows to the west, so its sign is flipped to get the eastward offset that goes
    // with y as north. The point x = 3, y = 4 lies 3 km west and 4 km north of the centre, which
    // gives a range of 5 km to the north-west.
    const auto& m = MapState();
    double range = 0, bearing = 0, lat = m.Centre().Lat(), lon = m.Centre().Lon();
    GeoCalc::OffsetToRangeBearing(y, -x, range, bearing);
    GeoCalc::Instance().DestinationPoint(m.Centre().Lat(), m.Centre().Lon(), lat, lon, range, bearing);
    return {lat, lon};
}

// A latitude/longitude on the map plane (single precision, as the handles).
std::pair<double, double> LatLonToPlane(double lat, double lon)
{
    const auto& m = MapState();
    float north = 0, west = 0, bearing = 0;
    GeoCalc::Instance().LatLonToKm(m.Centre().Lat(), m.Centre().Lon(), static_cast<float>(lat), static_cast<float>(lon), north, west,
                                   bearing);
    // LatLonToKm fills north before west. The pair is turned round here so that it reads as x, y
    // like the coordinates the surface draws with.
    return {west, north};
}

}  // namespace

void frmDispJobMap::UpdateShiftState(int shift) { MapState().ShiftState = shift; }

// Pointer 2 means edit mode with nothing picked. M1MM_EditMode moves it to 3 over an item, a press
// to 1, and Map1_MouseUp back to 3 or 2. The two members change together here because Map1_MouseUp
// decides by pointerImage, not by the cursor shape.
void frmDispJobMap::SetEditPointer(bool edit)
{
    pointerImage = edit ? 2 : 0;
    Map1->setCursor(edit ? Qt::PointingHandCursor : Qt::SizeBDiagCursor);
}

// --- press ----------------------------------------------------------------------------------------

void frmDispJobMap::Map1_MouseDown(int button, int shift, double x, double y)
{
    StepText = QStringLiteral("0");
    // Declared outside the try so the handler can still read it: it holds the last step reached
    // and goes to Trap with the error.
    int line = 1;
    try {
        auto& m = MapState();
        const bool editing = gEditLines() && gEditLines()->Count() > 0;
        // A press that arrives while the left button is still held is ignored, so the press point
        // and the pick of the running drag stay as they were.
        if (!m.gMapLoaded || mouseButtonDown)
            return;
        line = 3;
        if (button == 1) {
            // Only the left button sets this flag, and Map1_MouseUp clears it only on a left
            // release. The middle and right buttons therefore never start a drag.
            mouseButtonDown = true;
            switch (m.gMapMouseMode) {
            case MouseEdit:
                // PickKind comes from the last hover (M1MM_EditMode): 0 nothing, 1 a label, 2 a
                // job line, 3 a line under edit. A label needs no more than the closed hand here,
                // since it moves at the release; lines go on to M1MD_EditMode, which decides what
                // the press selects.
                if (PickKind > 0) {
                    pointerImage = 1;
                    Map1->setCursor(Qt::ClosedHandCursor);
                }
                if (PickKind > 1) {
                    M1MD_EditMode(shift);
                    RequestMapRepaint(100, false);
                }
                break;
            case MouseContour:
                // A contour for a station at the clicked point.
                if (MapShell().mouseContourClick && MapShell().mouseContourClick(m.Pointer()))
                    RequestMapRepaint(100, false);
                break;
            case MouseDraw:
                // Polygon vertices come with the line and polygon tool.
                break;
            case MouseLabel:
                if (MapShell().openForm)
                    MapShell().openForm(QStringLiteral("frmLabel"));
                // The label window is opened before the search, so it is up when openLabel hands
                // it the found key. With no label near the pointer the key is empty and nothing is
                // loaded into it.
                PickKey = modDrawHitTests::MouseNearLabel(m.Pointer().Lat(), m.Pointer().Lon()).item;
                if (!PickKey.isEmpty() && MapShell().openLabel)
                    MapShell().openLabel(PickKey);
                break;
            case MouseCloseUp:
                if (MapShell().openForm)
                    MapShell().openForm(QStringLiteral("frmDispZoom"));
                // Instance() is asked again after openForm, because the window may have come into
                // being only now. Its lock caption decides whether RoughRefreshCloseUpMap follows
                // the mouse.
                if (auto* z = frmDispZoom::Instance())
                    z->ToggleLock();
                break;
            case MouseMeasure:
                Map1->setCursor(Qt::SizeBDiagCursor);
                break;
            default:
                // A mode with no case of its own turns into measuring on the first left press. The
                // flag is already set, so the next move of the same drag draws the rubber band.
                m.gMapMouseMode = MouseMeasure;
                Map1->setCursor(Qt::SizeBDiagCursor);
                break;
            }
        } else if (button == 4) {
            line = 4;
            if (Globals().gProgramMode != ModeAM)
                SetPanel(11, mapreadout::MiddleHATText(GetMouseHAT()));
        } else {
            line = 5;
            const bool active = MapShell().mapIsActiveChild ? MapShell().mapIsActiveChild() : true;
            // Only the right button goes on, and only while the map is the active child; with no
            // mapIsActiveChild hook the map counts as active. Any other press leaves here, before
            // the press point below is recorded.
            if (!(active && button == 2)) {
                mouseButtonDown = false;
                return;
            }
            m.popupAt = m.Pointer();
            m.clickPoint = m.Pointer();
            m.gJobChannel = JobChan();
            m.gJobClass = m.JobClass;
            auto& caller = Globals().gCallingForm;
            const QString kept = caller;
            // The caller name is swapped only while the menu runs. It is put back both on the
            // normal way out and before the rethrow, so a failing menu command does not leave the
            // map named as the calling form.
            caller = QStringLiteral("frmDispJobMap|Map");
            try {
                if (MapShell().popupMenu)
                    MapShell().popupMenu(m.gMapMouseMode == MouseDraw || m.gMapMouseMode == MouseEdit, editing);
            } catch (...) {
                caller = kept;
                throw;
            }
            caller = kept;
        }
        line = 6;
        // This comes after the mode work, so that work still sees the previous press in mouseDown.
        // The release handlers take the start of a line or measure from here, and Map1_DblClick
        // recentres on PressX, PressY.
        m.mouseDown = m.Pointer();
        PublishMapState();
        PressX = x;
        PressY = y;
        // The last band end starts at the press point. The first erase in MeasureRubberBand is
        // then a band without length, which XorBand skips; otherwise the first move would draw a
        // stray line instead of removing one.
        DragBoxX = static_cast<float>(x);
        DragBoxY = static_cast<float>(y);
    } catch (...) {
        Trap("Map1_MouseDown", line);
    }
}

// --- move --------------------------------------------------------------------------------------------

void frmDispJobMap::Map1_MouseMove(int button, int shift, double x, double y)
{
    StepText = QStringLiteral("0");
    if (m_cPTM && !m_cPTM->Tracking())
        m_cPTM->StartMouseTracking();
    // Work done in a move, such as opening a window, can bring in another move before this one has
    // ended. The nested one is dropped, not handled halfway through the first.
    if (InMouseMove)
        return;
    auto& m = MapState();
    if (!m.gMapLoaded)
        return;
    InMouseMove = true;
    // Cleared on every way out, so later moves are handled again.
    struct Clear {
        bool& flag;
        ~Clear() { flag = false; }
    } clear{InMouseMove};
    int line = 3;
    try {
        // The buttons are tested as bits here, while a press compares the whole value. A move with
        // left and right held together (3) still counts as a left drag.
        const bool left = (button & 1) != 0;
        UpdateShiftState(shift);
        line = 4;
        const auto [lat, lon] = PlaneToLatLon(x, y);
        // The last argument asks for the terrain, conductivity and antenna height panels. They are
        // filled only while measuring or in the close-up; in the other modes just range, bearing
        // and position follow the mouse.
        ReadOut(x, y, m.gMapMouseMode == MouseMeasure || m.gMapMouseMode == MouseCloseUp);
        // The pointer's position is current before the mode work, so a drag
        // or a hover acts where the pointer is, not where it was.
        m.SetPointer(GeoPlace::Nad83(lat, lon));
        line = 5;
        switch (m.gMapMouseMode) {
        case MouseCloseUp:
            if (MapShell().openForm)
                MapShell().openForm(QStringLiteral("frmDispZoom"));
            // The last drawn place is passed by reference, and the callee updates it only when it
            // redraws. Opening the window on each move also brings it back after the user has
            // closed it.
            RoughRefreshCloseUpMap(lastRoughLat, lastRoughLon, lat, lon, static_cast<float>(x),
                                   static_cast<float>(y));
            break;
        case MouseMeasure:
            if (left && mouseButtonDown) {
                // The travel is the sum of both offsets, not the straight distance: with a
                // ScaleFudgeFactor of 0.5, a move of 0.3 km west and 0.3 km north gives 0.6 and
                // counts as a drag. It is worked out anew on each move, so coming back to the
                // press point makes it a click again.
                MeasureDragged = (std::abs(x - PressX) + std::abs(y - PressY)) > m.ScaleFudgeFactor;
                MeasureRubberBand(x, y);
            }
            break;
        case MouseEdit:
            line = 6;
            // While the button is held the pick is not looked up again, so a drag keeps its item
            // even when it passes over others. M1MM_EditMode runs only with the button up.
            if (mouseButtonDown && left) {
                if (PickKind == 1)
                    DrawLabelDragBox(static_cast<float>(x), static_cast<float>(y));
                else
                    M1MM_EditMoveArrow();
            } else if (!mouseButtonDown) {
                M1MM_EditMode();
            }
            break;
        case MouseDraw:
            line = 7;
            if (left && mouseButtonDown && MapSetting("ArrowPoly", "") != QStringLiteral("Poly"))
                MeasureRubberBand(x, y);
            break;
        default:
            break;
        }
        line = 9;
        lastCursor = cursorPos ? cursorPos() : QCursor::pos();
    } catch (...) {
        Trap("Map1_MouseMove", line);
    }
}

void frmDispJobMap::ReadOut(double x, double y, bool modeReadOut)
{
    double range = 0, bearing = 0;
    GeoCalc::OffsetToRangeBearing(y, -x, range, bearing);
    SetPanel(1, mapreadout::RangeText(range));
    SetPanel(4, mapreadout::BearingText(bearing));
    const auto [lat83, lon83] = PlaneToLatLon(x, y);
    const QString datum = storedflags::ReadText(storedflags::kDatumNAD83);
    // The NAD 27 position is worked out whichever datum is displayed, because the conductivity
    // lookup below takes it even when the panels show NAD 83.
    const GeoPlace p27 = GeoPlace::Nad83(lat83, lon83).ToNad27();
    const double lat27 = p27.Lat(), lon27 = p27.Lon();
    const bool nad27 = DatumNamed(datum) == Datum::NAD27;
    SetPanel(6, mapreadout::LatitudeText(nad27 ? lat27 : lat83));
    SetPanel(7, mapreadout::LongitudeText(nad27 ? lon27 : lon83));
    if (!modeReadOut)
        return;
    // Terrain, land use and coverage come with their own subsystems; until
    // then the read-out shows their no-data texts.
    SetPanel(10, mapreadout::TerrainText(mapreadout::kNoData));
    SetPanel(12, QString());
    if (Globals().gProgramMode == ModeAM) {
        // The M3 map's ground conductivity under the mouse (maps are NAD 27).
        SetPanel(11, modConductivity::ConductivityText(modConductivity::GetM3ValueAtPoint(lat27, lon27)));
    } else {
        SetPanel(11, QString());
        if (mouseButtonDown)
            SetPanel(11, mapreadout::PressHATText(GetMouseHAT()));
    }
}

// Gives the antenna height figure for the current map pointer, not for a place passed in. A
// terrain choice of -1 answers 0 without reading terrain, a choice of 0 is taken as source 1, and
// a source without a reader answers kNoData, so callers must expect that marker as well as a
// height.
float frmDispJobMap::GetMouseHAT()
{
    // Unstored, the terrain choice is the program's default source.
    int tres = static_cast<int>(std::lround(modPropagation::ContourNumber(QStringLiteral("Con_TRes"), 1)));
    if (tres == -1)
        return 0;
    if (tres == 0)
        tres = 1;
    const RasterGrid* reader = modPropagation::TerrainReaderFor(tres);
    if (!reader)
        return mapreadout::kNoData;
    const auto points = static_cast<std::int16_t>(
        SettingInt(App(), QStringLiteral("Contour"), QStringLiteral("Con_NumPoints"), 300, 2, 32767));
    // There is room for 12 radials, and all of them are prepared whatever the job class needs.
    // RadialCount then says how many are used, so a class with more than 12 would need a larger
    // array.
    std::array<HATRadInfo, 12> rads{};
    for (HATRadInfo& r : rads) {
        r.Valid = -1;
        r.NumPoints = points;
    }
    std::int16_t n = static_cast<std::int16_t>(modMapCentreInfo::RadialCount(MapState().JobClass));
    const auto& m = MapState();
    return modPropagation::HAT_N_RadsSilent(m.Pointer().Lat(), m.Pointer().Lon(), *reader, n, rads);
}

// A band from the press point to itself is nothing: neither drawn nor
// erased, so every band drawn is erased exactly once.
void frmDispJobMap::XorBand(double x, double y)
{
    DrawSurface& s = *Map1->surface;
    // The ends are compared as rounded pixels, not as km, so that a band too short to show is
    // skipped in the same way when it is drawn and when it is erased.
    if (std::lround(s.ToPixelX(x)) == std::lround(s.ToPixelX(PressX)) &&
        std::lround(s.ToPixelY(y)) == std::lround(s.ToPixelY(PressY)))
        return;
    // A white XOR line flips each pixel under it, and the same line drawn again flips it back:
    // black becomes white and then black. No copy of the map below is needed, but each band must
    // be drawn exactly twice. The copy pen is put back for the drawing that follows.
    s.DrawMode = vbXorPen;
    s.DrawWidth = 1;
    s.Line(PressX, PressY, x, y, 0xFFFFFF);
    s.DrawMode = vbCopyPen;
}

// Moves the band by erasing the old one and drawing the new. For a press at P and moves to A and
// B: the first move skips P-P and draws P-A, the second erases P-A and draws P-B. DragBoxX and
// DragBoxY must hold the end of the band on screen, or the erase leaves a trace.
void frmDispJobMap::MeasureRubberBand(double x, double y)
{
    XorBand(DragBoxX, DragBoxY);
    XorBand(x, y);
    DragBoxX = static_cast<float>(x);
    DragBoxY = static_cast<float>(y);
    Map1->update();
}

// --- release ---------------------------------------------------------------------------------------------

void frmDispJobMap::Map1_MouseUp(int button, int, double x, double y)
{
    StepText = QStringLiteral("0");
    int line = 1;
    try {
        auto& m = MapState();
        if (m.gMapLoaded && mouseButtonDown && button == 1) {
            if (m.gMapMouseMode == MouseMeasure) {
                line = 2;
                MeasureRelease(x, y);
            } else if (m.gMapMouseMode == MouseEdit && !PickKey.isEmpty() && PickKind == 1) {
                line = 3;
                const auto& label = gMapLabels().Item(PickKey);
                // The label's own position changes only here. During the drag just its outline
                // moved, so until the release the job still holds the old place.
                label->SetXLon(m.Pointer().Lon());
                label->SetYLat(m.Pointer().Lat());
                SetJobChanged();
                // The line under edit was already changed move by move in M1MM_EditMoveArrow, so
                // the release only has to ask for a clean repaint.
                RequestMapRepaint(100, false);
            } else if (m.gMapMouseMode == MouseEdit && LineMoved && PickKind > 1) {
                RequestMapRepaint(100, false);
            } else if (m.gMapMouseMode == MouseDraw) {
                line = 4;
                if (MapSetting("ArrowPoly", "Line") != QStringLiteral("Poly")) {
                    m.mouseUp = m.Pointer();
                    // Without a default arrow nothing is added and the job is not marked as
                    // changed.
                    if (auto a = modArrows::GetDefaultArrow()) {
                        a->SetYStartLat(m.mouseDown.Lat());
                        a->SetXStartLon(m.mouseDown.Lon());
                        a->SetYEndLat(m.mouseUp.Lat());
                        a->SetXEndLon(m.mouseUp.Lon());
                        // The line carries the same key that it is stored under. The edit mode
                        // depends on this: it finds lines both through Contains and by comparing
                        // Key() with the picked key.
                        a->SetKey(modArrows::NextJobKey());
                        if (!gUserLines())
                            gUserLines() = std::make_shared<ArrowCollection>();
                        gUserLines()->Add(a, a->Key());
                        // The line is drawn straight onto the image so that it is there at once;
                        // the repaint asked for below then draws the whole map.
                        DrawAnArrow(*Map1->surface, *a, false);
                        // A new line is a change of the job: closing asks to save it.
                        SetJobChanged();
                    }
                } else if (MapSettings::ToBool(MapSetting("ArrowPolyCreate", "False")) && gUserPolygon()) {
                    // A click adds a vertex to the polygon being drawn, in km
                    // about the polygon's own origin.
                    Polygon& poly = *gUserPolygon();
                    double north = 0, west = 0;
                    GeoCalc::Instance().LatLonToKm(poly.ZeroLat(), poly.ZeroLon(), m.Pointer().Lat(), m.Pointer().Lon(), north,
                                                  west);
                    // A point takes west as x and north as y, like the map plane. As the offsets
                    // are from the polygon's origin and not the map centre, recentring the map
                    // between clicks does not shift vertices already placed.
                    poly.AddPoint(static_cast<float>(west), static_cast<float>(north));
                }
                RequestMapRepaint(100, false);
            }
            mouseButtonDown = false;
        }
        // Cleared on every release, whichever button or mode, so a finished line drag cannot
        // trigger a repaint at the next release.
        LineMoved = false;
        if (m.gMapMouseMode == MouseEdit && pointerImage == 1) {
            pointerImage = PickKind ? 3 : 2;
            Map1->setCursor(Qt::PointingHandCursor);
        }
    } catch (...) {
        LineMoved = false;
        Trap("Map1_MouseUp", line);
    }
}

void frmDispJobMap::MeasureProfile()
{
    // The measured line is looked at as a VHF path: the profiler's frequency
    // is 100 MHz for this one drawing, and the user's own value comes back.
    SettingsStore& store = SettingsStore::instance();
    const QString app = Globals().AppTitle, section = QStringLiteral("Profile"), key = QStringLiteral("Prf_Freq");
    // If no frequency was stored, the fallback of 950 is what gets written back, so after the
    // first profile the setting exists.
    const QString kept = store.GetSetting(app, section, key, QStringLiteral("950"));
    store.SaveSetting(app, section, key, QStringLiteral("100"));
    try {
        if (MapShell().unloadForm)
            MapShell().unloadForm(QStringLiteral("frmRngBear"));
        if (ProfileTool* tool = ProfileTool::Shared()) {
            const auto& m = MapState();
            tool->SetDatum(storedflags::Read(storedflags::kDatumNAD83) ? Datum::NAD83 : Datum::NAD27);
            // Both ends come from the map state, not from arguments. MeasureRelease therefore has
            // to set mouseUp before it calls this method.
            tool->DrawProfile(m.mouseDown.Place(), m.mouseUp.Place());
        }
    } catch (...) {
        store.SaveSetting(app, section, key, kept);
        throw;
    }
    store.SaveSetting(app, section, key, kept);
}

void frmDispJobMap::MeasureRelease(double x, double y)
{
    auto& m = MapState();
    m.mouseUp = m.Pointer();
    double range = 0, bearing = 0;
    // The offsets run from the press to the release, with x turned from west to east. A press at
    // (2, 1) and a release at (-1, 5) give 4 km north and 3 km east, a range of 5 km.
    GeoCalc::OffsetToRangeBearing(y - PressY, -(x - PressX), range, bearing);
    const auto r = mapreadout::MeasureRelease(range, bearing, MeasureDragged, Globals().gBusy,
                                              GeoCalc::Instance().SphericalEarth());
    const QString title = QStringLiteral("Range and Bearing");
    switch (r.box) {
    case mapreadout::MeasureBox::Ok:
        MsgBox(r.message, vbOKOnly, title);
        break;
    case mapreadout::MeasureBox::OkCancel:
        MsgBox(r.message, vbOKCancel, title);
        break;
    case mapreadout::MeasureBox::YesNoProfile:
        if (MsgBox(r.message, vbYesNo, title) == vbYes)
            MeasureProfile();
        break;
    case mapreadout::MeasureBox::None:
        break;
    }
    // The last band goes whatever was shown, a short measure's included.
    XorBand(DragBoxX, DragBoxY);
    // With the band gone, its end goes back to the press point, so another erase from here would
    // be the skipped band without length.
    DragBoxX = static_cast<float>(PressX);
    DragBoxY = static_cast<float>(PressY);
    Map1->update();
}

// --- click and double click ---------------------------------------------------------------------------------

void frmDispJobMap::Map1_Click()
{
    try {
        if (MapShell().formLoaded && MapShell().formLoaded(QStringLiteral("frmOneClickSiteInfo")) &&
            MapShell().updateMouseInfo)
            MapShell().updateMouseInfo(MapState().Pointer());
    } catch (...) {
        Trap("Map1_Click", 1);
    }
}

void frmDispJobMap::Map1_DblClick()
{
    try {
        auto& m = MapState();
        if (!m.gMapLoaded || mouseButtonDown)
            return;
        if (MapShell().mapIsActiveChild && !MapShell().mapIsActiveChild())
            return;
        if (m.gMapMouseMode != MouseMeasure && m.gMapMouseMode != MouseCloseUp)
            return;
        // The centre is taken from the recorded press point and not from the pointer, so a small
        // slip of the hand after the press does not move the target.
        const auto [lat, lon] = PlaneToLatLon(PressX, PressY);
        // At 75 degrees latitude and beyond, north or south, recentring is refused unless the
        // spherical earth is in use.
        if (std::abs(lat) >= 75 && !GeoCalc::Instance().SphericalEarth())
            return;
        RecenterMap(GeoPlace::Nad83(lat, lon));
    } catch (...) {
        Trap("Map1_DblClick", 1);
    }
}

// --- edit mode -------------------------------------------------------------------------------------------------

void frmDispJobMap::M1MM_EditMode()
{
    // Picks the item under the pointer for the next press. The nearest job line and the nearest
    // line under edit are compared first, then the winner with the nearest label. PickKind starts
    // as 2 and changes only when another candidate wins or nothing is close enough.
    try {
        auto& m = MapState();
        const auto label = modDrawHitTests::MouseNearLabel(m.Pointer().Lat(), m.Pointer().Lon());
        const double dL = label.dist;
        const QString kL = label.item;
        modDrawHitTests::NearArrow hit;
        if (gUserLines())
            hit = modDrawHitTests::MouseNearArrow(*gUserLines(), m.Pointer().Lat(), m.Pointer().Lon(), PickGrip);
        PickKind = 2;
        if (gEditLines()) {
            const auto e = modDrawHitTests::MouseNearArrow(*gEditLines(), m.Pointer().Lat(), m.Pointer().Lon(), PickGrip);
            // On equal distances the line under edit is taken.
            if (!(hit.dist < e.dist)) {
                hit = e;
                PickKind = 3;
            }
        }
        PickGrip = hit.grabPoint;
        PickKey.clear();
        // The catch distance grows with the map scale. With a factor of 0.4 it is 0.6 km: a label
        // at 0.3 beats a line at 0.5, a line wins when both are at 0.5, and at 0.7 each neither is
        // picked.
        const double t = 1.5 * m.ScaleFudgeFactor;
        if (hit.dist > dL) {
            if (kL.isEmpty() || dL >= t || !gMapLabels().Contains(kL)) {
                PickKind = 0;
            } else {
                PickKey = kL;
                PickKind = 1;
            }
        } else if (hit.item.isEmpty() || hit.dist >= t) {
            PickKind = 0;
        } else {
            PickKey = hit.item;
        }
        // This is true only for the hover that moved onto a different item or kind; one more move
        // over the same item makes it false. M1MD_EditMode acts differently on the two cases, so
        // LastPickKey and LastPickKind must be updated here and nowhere in between.
        PickChanged = PickKey != LastPickKey || PickKind != LastPickKind;
        if (PickChanged) {
            LastPickKey = PickKey;
            LastPickKind = PickKind;
        }
        pointerImage = PickKind != 0 ? 3 : 2;
        Map1->setCursor(PickKind != 0 ? Qt::OpenHandCursor : Qt::PointingHandCursor);
    } catch (...) {
        Trap("M1MM_EditMode", 1);
    }
}

// Decides what a press on a line selects, from the kind of line, the modifier keys and whether the
// pick has just changed. A line under edit is a copy with the same key as its job line, and the
// job line is hidden meanwhile, so a change can be dropped by removing the copy and showing the
// original.
void frmDispJobMap::M1MD_EditMode(int shift)
{
    try {
        if (PickKind <= 0)
            return;
        const bool sh = shift & 1, ctrl = shift & 2, alt = shift & 4;
        auto& users = gUserLines();
        auto& edits = gEditLines();
        // Needs an existing edit collection, which both callers create first. Hiding the job line
        // keeps the map from showing the line twice while its copy is dragged.
        auto copyInto = [&] {
            if (users && users->Contains(PickKey)) {
                const auto& line = users->Item(PickKey);
                edits->Add(modArrows::CopyArrow(*line), PickKey);
                line->SetVisible(false);
            }
        };
        auto showJobLine = [&] {
            if (!users)
                return;
            for (const auto& e : *users)
                if (e.item && e.item->Key() == PickKey) {
                    e.item->SetVisible(true);
                    break;
                }
        };
        if (PickChanged) {
            if (PickKind == 2 && sh) {
                if (!edits)
                    edits = std::make_shared<ArrowCollection>();
                copyInto();
            } else if (PickKind == 2) {
                modArrows::CommitLineEdit(QString());
                if (users && users->Contains(PickKey)) {
                    edits = std::make_shared<ArrowCollection>();
                    copyInto();
                }
            } else if (PickKind == 3) {
                // Pressing a line under edit that was only just picked takes it out of editing:
                // its job line is shown again and the copy goes, with whatever was changed in it.
                showJobLine();
                if (edits)
                    edits->Remove(PickKey);
            }
            // No repaint is asked for on this way out. Map1_MouseDown asks for one itself after
            // each call of this method.
            return;
        }
        if (PickKind == 2 && !sh) {
            pointerImage = 1;
            modArrows::CancelLineEdit();
            modArrows::AddArrowToSelected(PickKey);
        } else if (PickKind == 2) {
            pointerImage = 1;
            modArrows::AddArrowToSelected(PickKey);
        } else if (PickKind == 3 && sh && alt && !ctrl) {
            // Shift with Alt drops this one line from editing and shows its unchanged job line,
            // while Shift with Ctrl commits it. Any other press on a line under edit only closes
            // the hand, ready for the drag.
            if (edits && edits->Contains(PickKey))
                edits->Remove(PickKey);
            if (users && users->Contains(PickKey))
                users->Item(PickKey)->SetVisible(true);
        } else if (PickKind == 3 && sh && ctrl && !alt) {
            modArrows::CommitLineEdit(PickKey);
        } else {
            pointerImage = 1;
        }
        RequestMapRepaint(100, false);
    } catch (...) {
        Trap("M1MD_EditMode", 1);
    }
}

void frmDispJobMap::M1MM_EditMoveArrow()
{
    try {
        // Set before the key is looked up, so the release asks for a repaint even when the picked
        // line turns out not to be under edit.
        LineMoved = true;
        auto& edits = gEditLines();
        if (!modArrows::KeyInCollection(edits.get(), PickKey))
            return;
        const auto& m = MapState();
        DrawSurface& s = *Map1->surface;
        const auto c = edits->Item(PickKey);
        // The grip picked by the hover says what follows the pointer: 0 the start, 2 the end, 1
        // the whole line. In each case the XOR pen first draws the line at its old place, to erase
        // it, and then at the new one, so the old drawing has to come before the coordinates
        // change.
        switch (PickGrip) {
        case 1: {
            DrawAnArrow(s, *c, true);
            auto c2 = modArrows::TransposeLine(*c, m.Pointer().Lat(), m.Pointer().Lon());
            if (!c2)
                return;
            // Moving the whole line yields a new object. It has to replace the old one in the
            // collection, or the next move would start from the old position again.
            edits->Remove(c->Key());
            edits->Add(c2, c2->Key());
            DrawAnArrow(s, *c2, true);
            break;
        }
        case 2:
            DrawAnArrow(s, *c, true);
            c->SetXEndLon(m.Pointer().Lon());
            c->SetYEndLat(m.Pointer().Lat());
            DrawAnArrow(s, *c, true);
            break;
        case 0:
            DrawAnArrow(s, *c, true);
            c->SetXStartLon(m.Pointer().Lon());
            c->SetYStartLat(m.Pointer().Lat());
            DrawAnArrow(s, *c, true);
            break;
        default:
            break;
        }
        Map1->update();
    } catch (...) {
        Trap("M1MM_EditMoveArrow", 1);
    }
}

void frmDispJobMap::DrawLabelDragBox(float x, float y)
{
    if (PickKey.isEmpty() || PickKind != 1)
        return;
    const auto& label = gMapLabels().Item(PickKey);
    DrawSurface& s = *Map1->surface;
    const int dpi = s.LogicalDpiX() > 0 ? s.LogicalDpiX() : 96;
    // The box size times dots per inch gives pixels, so it is held in inches: a width of 0.5 at 96
    // dpi is 48 pixels. Going through pixels keeps the outline the same size on screen at every
    // map scale. 96 stands in when the surface reports no resolution.
    const double w = s.PixelsToScaleX(label->BoxWidth() * dpi);
    const double h = s.PixelsToScaleY(label->BoxHeight() * dpi);
    s.DrawMode = vbInvert;
    s.Line(DragBoxX, DragBoxY, DragBoxX + w, DragBoxY + h, 0xFFFFFF, BoxMode::B);
    s.Line(x, y, x + w, y + h, 0xFFFFFF, BoxMode::B);
    s.DrawMode = vbCopyPen;
    DragBoxX = x;
    DragBoxY = y;
    Map1->update();
}

void frmDispJobMap::DrawAnArrow(DrawSurface& target, const clsArrow& line, bool xorPen)
{
    // The overlay may switch the pen mode for the XOR drawing; the caller's mode is kept here and
    // put back after it.
    const int mode = target.DrawMode;
    MapOverlays::DrawAnArrow(target, line, xorPen, false);
    target.DrawMode = mode;
}

void frmDispJobMap::DrawArrows()
{
    if (const auto& users = gUserLines())
        for (const auto& e : *users)
            if (e.item && e.item->Visible())
                DrawAnArrow(*Map1->surface, *e.item, false);
    Map1->update();
}

void frmDispJobMap::DrawPickPoints(bool withArrows)
{
    try {
        const auto& m = MapState();
        DrawSurface& s = *Map1->surface;
        const double hs = m.ScaleFudgeFactor;
        const GeoCalc& g = GeoCalc::Instance();
        const double kmLat = g.KmPerDegLat(m.Centre().Lat()), kmLon = g.KmPerDegLon(m.Centre().Lat());
        // Both figures are divisors below. Where a degree has no length on the ground, no handles
        // are drawn.
        if (kmLat <= 0 || kmLon <= 0)
            return;
        // The view's bounds pulled in by one handle, so no handle is cut by an edge.
        const double north = m.Centre().Lat() + (m.MapHeight / 2 - hs) / kmLat;
        const double south = m.Centre().Lat() - (m.MapHeight / 2 - hs) / kmLat;
        const double east = m.Centre().Lon() + (m.MapWidth / 2 - hs) / kmLon;
        const double west = m.Centre().Lon() - (m.MapWidth / 2 - hs) / kmLon;
        s.DrawWidth = 1;
        // Handles are drawn inverted, so they stand out on any background and a second call with
        // the same data removes them.
        s.DrawMode = vbInvert;
        auto handle = [&](double lat, double lon, bool filled) {
            if (!maplabels::Between(lat, north, south) || !maplabels::Between(lon, east, west))
                return;
            const auto [x, y] = LatLonToPlane(lat, lon);
            s.Line(x - hs / 2, y - hs / 2, x + hs / 2, y + hs / 2, 0xFFFFFF, filled ? BoxMode::BF : BoxMode::B);
        };
        auto lineHandles = [&](const clsArrow& a, bool filled) {
            const float midLat = static_cast<float>((a.YStartLat() + a.YEndLat()) / 2);
            const float midLon = static_cast<float>((a.XStartLon() + a.XEndLon()) / 2);
            handle(midLat, midLon, filled);
            handle(a.YStartLat(), a.XStartLon(), filled);
            handle(a.YEndLat(), a.XEndLon(), filled);
        };
        // The defaults differ: with nothing stored, line handles are off and label handles are on.
        // Job lines get hollow handles and lines under edit filled ones; withArrows governs the
        // lines only, not the labels.
        if (withArrows && MapSetting("gMapOptArrow", "0") == QStringLiteral("1")) {
            if (const auto& users = gUserLines())
                for (const auto& e : *users)
                    if (e.item && e.item->Visible())
                        lineHandles(*e.item, false);
            if (const auto& edits = gEditLines())
                for (const auto& e : *edits)
                    if (e.item)
                        lineHandles(*e.item, true);
        }
        if (MapSetting("gMapOptLabels", "1") == QStringLiteral("1"))
            for (const auto& e : gMapLabels())
                if (e.item && e.item->Visible())
                    handle(e.item->YLat(), e.item->XLon(), false);
        Map1->update();
    } catch (...) {
        Trap("DrawPickPoints", 1);
    }
}

// --- close-up ----------------------------------------------------------------------------------------------------

QImage frmDispJobMap::CloseUpImage(double x, double y, double zoom, const QSize& size)
{
    const auto& m = MapState();
    const DrawSurface& s = *Map1->surface;
    const QSize full = Map1->image.size();
    // The view covers zoom times less ground per pixel than the map: its
    // extent in km follows its own size, so a view shaped unlike the map is
    // not stretched.
    const double kmPerPixelX = full.width() > 0 ? m.MapWidth / full.width() / zoom : 0;
    const double kmPerPixelY = full.height() > 0 ? m.MapHeight / full.height() / zoom : 0;
    const double wKm = kmPerPixelX * size.width(), hKm = kmPerPixelY * size.height();
    // As x grows west and y north, the top left corner is the one with the larger x and y.
    const QRectF from(QPointF(s.ToPixelX(x + wKm / 2), s.ToPixelY(y + hKm / 2)),
                      QPointF(s.ToPixelX(x - wKm / 2), s.ToPixelY(y - hKm / 2)));
    QImage view(size, QImage::Format_RGB32);
    // Where the view reaches past the edge of the map image there is nothing to copy, and the
    // black stays.
    view.fill(Qt::black);
    {
        // The inner block ends the painter before the image is returned; Qt wants painting on an
        // image finished before it is used elsewhere.
        QPainter p(&view);
        p.setRenderHint(QPainter::SmoothPixmapTransform);
        p.drawImage(QRectF(QPointF(0, 0), QSizeF(size)), Map1->image, from.normalized());
        p.setPen(QPen(Qt::white, 1));
        p.drawLine(QPointF(size.width() / 2.0, 0), QPointF(size.width() / 2.0, size.height()));
        p.drawLine(QPointF(0, size.height() / 2.0), QPointF(size.width(), size.height() / 2.0));
    }
    return view;
}

void frmDispJobMap::initCloseUpMap()
{
    try {
        auto* z = frmDispZoom::Instance();
        if (!z)
            return;
        const auto& m = MapState();
        // The rough view shows the map centre, which "Recenter" then goes to.
        z->CLat = m.Centre().Lat();
        z->CLon = m.Centre().Lon();
        z->ShowRough(CloseUpImage(0, 0, std::max(z->ZoomLevel, 0.1f), z->ViewSize()));
        if (z->ZoomLevel < 0.1f)
            z->ZoomLevel = 0.1f;
        // The magnified copy is only a stand-in: the close-up is drawn at
        // once at its own scale, around the same centre, in every mode.
        auto& ms = MapState();
        // The close-up is drawn around the last press on the map, so the centre is put there as if
        // it had been pressed. This has to come before RepaintCloseupMap.
        ms.mouseDown = ms.Centre();
        PublishMapState();
        RepaintCloseupMap();
    } catch (...) {
        Trap("initCloseUpMap", 1);
    }
}

void frmDispJobMap::RoughRefreshCloseUpMap(double& lastLat, double& lastLon, double lat, double lon, float x, float y)
{
    try {
        auto* z = frmDispZoom::Instance();
        if (!z || z->LockCaption() != QStringLiteral("Unlocked"))
            return;
        const double d = GeoCalc::Instance().Distance(lastLat, lastLon, lat, lon);
        // The view follows only after the pointer has gone more than a third of MouseReach from
        // the last drawn place: with a reach of 3 km, after more than 1 km. The last place is not
        // updated on the way out here, so slow small moves add up until they count.
        if (!(d > MapState().MouseReach / 3))
            return;
        z->CLat = lat;
        z->CLon = lon;
        lastLat = lat;
        lastLon = lon;
        if (z->ZoomLevel < 0.1f)
            z->ZoomLevel = 0.1f;
        z->ShowRough(CloseUpImage(x, y, z->ZoomLevel, z->ViewSize()));
    } catch (...) {
        Trap("RoughRefreshCloseUpMap", 1);
    }
}

void frmDispJobMap::RescaleCloseupMap(DrawSurface& target, double& widthKm, double& heightKm)
{
    try {
        auto* z = frmDispZoom::Instance();
        double zoom = z ? z->ZoomLevel : 1;
        // A zoom of 0 would divide by zero below. It becomes 1 and is written back, so the window
        // and the drawing agree; with no close-up window the map's own scale is used.
        if (zoom == 0) {
            zoom = 1;
            if (z)
                z->ZoomLevel = 1;
        }
        const int dpiX = target.LogicalDpiX() > 0 ? target.LogicalDpiX() : 96;
        const int dpiY = target.LogicalDpiY() > 0 ? target.LogicalDpiY() : 96;
        // Zooming in divides the scale denominator: a map at 1:500000 and zoom 4 gives 1:125000.
        // The target's size goes in as twips, 1440 to the inch, so 960 pixels at 96 dpi are 14400.
        const double s = ScaleDenominator() / zoom;
        widthKm = mapscale::ExtentKm(target.PixelWidth() * 1440.0 / dpiX, s);
        heightKm = mapscale::ExtentKm(target.PixelHeight() * 1440.0 / dpiY, s);
        // The larger values go to the left and top, which puts 0, 0 in the middle with x growing
        // west and y north, as on the main map. The same drawing code can then serve both
        // surfaces.
        target.Scale(widthKm / 2, heightKm / 2, -widthKm / 2, -heightKm / 2);
    } catch (...) {
        Trap("RescaleCloseupMap", 1);
    }
}
