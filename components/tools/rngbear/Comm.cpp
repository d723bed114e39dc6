/*
 * Value accessors read and write modRngBear::Shared(), while the window pointer, its parent and
 * its next position sit in function-local statics, so a Comm object holds no state of its own.
 * ShowForm and ShowOptionsForm both go through UnloadForm and then LoadWindow, which replaces an
 * open window instead of reusing it. Among the value setters only setDatum also reaches a window
 * that is already loaded.
 */
#include "components/tools/rngbear/Comm.h"

#include "components/tools/rngbear/frmRngBear.h"
#include "components/tools/rngbear/modRngBear.h"

#include <QLabel>
#include <QPointer>
#include <QWidget>

#include <memory>

namespace {

// QPointer turns null by itself when the window is destroyed elsewhere, so callers test for null
// and never meet a dangling pointer.
QPointer<frmRngBear>& LoadedWindow()
{
    static QPointer<frmRngBear> window;
    return window;
}

QPointer<QWidget>& WindowParent()
{
    static QPointer<QWidget> parent;
    return parent;
}

// -1 means not set. LoadWindow moves the window only when both are 0 or more: left 200 with top
// still -1 leaves the placement alone.
struct Position {
    int left = -1, top = -1;
};
Position& NextPosition()
{
    static Position p;
    return p;
}

frmRngBear* LoadWindow()
{
    auto* w = new frmRngBear(WindowParent());
    const Position p = NextPosition();
    if (p.left >= 0 && p.top >= 0)
        w->move(p.left, p.top);
    LoadedWindow() = w;
    return w;
}

}  // namespace

Comm::Comm()
{
    // Building the units table: the unit factor follows the display units.
    try {
        modRngBear::GetLinUnits();
    } catch (const std::exception&) {
        // An unreadable setting keeps kilometres; the window reports it when it loads.
    }
}

double Comm::Bearing() const { return modRngBear::Shared().Bearing; }
void Comm::setBearing(double deg) { modRngBear::Shared().Bearing = deg; }
::Datum Comm::Datum() const { return modRngBear::Shared().Datum; }
void Comm::setDatum(::Datum datum)
{
    modRngBear::Shared().Datum = datum;
    if (frmRngBear* w = LoadedWindow())
        w->setDatum(datum);
}
double Comm::LatitudeA() const { return modRngBear::Shared().LatitudeA; }
void Comm::setLatitudeA(double deg) { modRngBear::Shared().LatitudeA = deg; }
double Comm::LongitudeA() const { return modRngBear::Shared().LongitudeA; }
void Comm::setLongitudeA(double deg) { modRngBear::Shared().LongitudeA = deg; }
double Comm::LatitudeB() const { return modRngBear::Shared().LatitudeB; }
void Comm::setLatitudeB(double deg) { modRngBear::Shared().LatitudeB = deg; }
double Comm::LongitudeB() const { return modRngBear::Shared().LongitudeB; }
void Comm::setLongitudeB(double deg) { modRngBear::Shared().LongitudeB = deg; }
double Comm::Range() const { return modRngBear::Shared().Range; }
void Comm::setRange(double km) { modRngBear::Shared().Range = km; }
bool Comm::ProfileOptionsButtonVisible() const { return modRngBear::Shared().ProfileOptionsButtonVisible; }
void Comm::setProfileOptionsButtonVisible(bool visible) { modRngBear::Shared().ProfileOptionsButtonVisible = visible; }

// While a window is loaded this gives its real place, so a value just passed to setFrmLeft does
// not read back until the window is unloaded.
int Comm::frmLeft() const
{
    const frmRngBear* w = LoadedWindow();
    return w ? w->x() : NextPosition().left;
}
void Comm::setFrmLeft(int left) { NextPosition().left = left; }
int Comm::frmTop() const
{
    const frmRngBear* w = LoadedWindow();
    return w ? w->y() : NextPosition().top;
}
void Comm::setFrmTop(int top) { NextPosition().top = top; }

void Comm::SetClientApp(const ComponentClientApp& app)
{
    if (app.Title.empty())
        return;
    // The trap gets its own shared copy, so the host's argument need not outlive the call.
    ComponentErrTrap::SetClientApp(std::make_shared<const ComponentClientApp>(app));
}

void Comm::ShowForm(RB_Init init)
{
    UnloadForm();
    frmRngBear* w = LoadWindow();
    try {
        modRngBear::GetLinUnits();
    } catch (const std::exception&) {
        // The window has reported it at load; the units stay as they were.
    }
    // Set after GetLinUnits so that the label follows the units just read.
    w->lblRange->setText(modRngBear::Shared().UnitAbbrev);
    w->show();
    switch (init) {
    case locA_LocB: w->AB(); break;
    case LocA_Range: w->AR(); break;
    case LocB_Range: w->BR(); break;
    case RB_None: w->ANoCalc(); break;
    }
}

void Comm::ShowOptionsForm()
{
    UnloadForm();
    LoadWindow()->ShowProfilerOptions();
}

void Comm::UnloadForm()
{
    if (frmRngBear* w = LoadedWindow()) {
        // With the attribute off, close() does not dispose of the window; the delete below ends it
        // at once, before another is loaded.
        w->setAttribute(Qt::WA_DeleteOnClose, false);
        w->close();
        delete w;
    }
    LoadedWindow() = nullptr;
}

quintptr Comm::hWnd() const
{
    // winId() makes Qt create the native window if there is none yet.
    frmRngBear* w = LoadedWindow();
    return w ? static_cast<quintptr>(w->winId()) : 0;
}

frmRngBear* Comm::Window() { return LoadedWindow(); }

void Comm::SetWindowParent(QWidget* parent) { WindowParent() = parent; }
