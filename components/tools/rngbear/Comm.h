#pragma once
// Comm: the host's handle on the range and bearing calculator. All objects
// share one calculator window and one set of values (modRngBear::Shared()).
//
//   Comm calc;
//   calc.SetClientApp({"Orbalyx", folder});   // settings title, error log folder
//   calc.setDatum(Datum::NAD83);
//   calc.setLatitudeA(40); calc.setLongitudeA(-75);
//   calc.ShowForm();                           // RB_None: A shown, nothing computed

#include "platform/tools/GeoPlace.h"
#include "platform/trap/ComponentErrTrap.h"

#include <QtGlobal>

#include <functional>

class frmRngBear;
class QWidget;

class Comm {
public:
    enum RB_Init { locA_LocB = 0, LocA_Range = 1, LocB_Range = 2, RB_None = 3 };

    Comm();

    double Bearing() const;
    void setBearing(double deg);
    ::Datum Datum() const;  // the datum both ends are shown and typed in
    void setDatum(::Datum datum);
    double LatitudeA() const;
    void setLatitudeA(double deg);
    double LongitudeA() const;
    void setLongitudeA(double deg);
    double LatitudeB() const;
    void setLatitudeB(double deg);
    double LongitudeB() const;
    void setLongitudeB(double deg);
    double Range() const;  // km
    void setRange(double km);
    bool ProfileOptionsButtonVisible() const;
    void setProfileOptionsButtonVisible(bool visible);

    // The window's position for its next load (pixels); only a window not yet
    // loaded takes it.
    int frmLeft() const;
    void setFrmLeft(int left);
    int frmTop() const;
    void setFrmTop(int top);

    // The host's title and folder; an empty title keeps the previous host.
    void SetClientApp(const ComponentClientApp& app);
    // Closes an open window, loads a fresh one and starts it in a mode.
    void ShowForm(RB_Init init = RB_None);
    void ShowOptionsForm();
    void UnloadForm();
    // The loaded window's handle; 0 when none is loaded.
    quintptr hWnd() const;
    // The loaded window itself (nullptr when none), for hosts that keep it on top.
    static frmRngBear* Window();

    // The parent of windows loaded from now on (the host's main window).
    static void SetWindowParent(QWidget* parent);
};
