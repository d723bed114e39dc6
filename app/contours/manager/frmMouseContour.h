// frmMouseContour, "MouseContour:": while it is open, every left click on the
// FM job map adds an omnidirectional contour of a hypothetical station at the
// clicked point (height above average terrain or above ground, ERP, level and
// curve as typed) to the current contour group, as "MouseClick-<n>".
#pragma once

#include "app/contours/ContourStudies.h"

#include <QWidget>

#include <array>
#include <functional>

class QLineEdit;
class QKeyEvent;
class QPushButton;
class QRadioButton;

class frmMouseContour : public QWidget {
    Q_OBJECT
public:
    explicit frmMouseContour(QWidget* parent = nullptr);
    ~frmMouseContour() override;

    // The open window, or nullptr.
    static frmMouseContour* Instance();
    // The job's FM class, for the defaults (installed by the shell).
    static std::function<QString()>& JobClass();
    // Switches the map's mouse to this window's clicks and back (installed by the shell).
    static std::function<void(bool on)>& MapMouse();

    // A left click on the map at the point (decimal degrees, east positive):
    // true when a contour was added.
    bool MapClick(double lat, double lon);

    std::array<QRadioButton*, 2> optAntHeight{};   // 0 "HAAT", 1 "AGL"
    QLineEdit* tbxAntHeight = nullptr;             // m
    std::array<QRadioButton*, 2> optContour{};     // 0 "50:50", 1 "50:10"
    QLineEdit* tbxContour = nullptr;               // dB(uV/m)
    QLineEdit* tbxERP = nullptr;                   // kW
    QPushButton* cmdExit = nullptr;

protected:
    void closeEvent(QCloseEvent* event) override;
    // Esc does what "Exit" does.
    void keyPressEvent(QKeyEvent* event) override;

private:
    MouseContourInput input_;   // keeps the last computed point
};
