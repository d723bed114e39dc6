/*
 * Shows a dialog that takes a name, a position, a ring radius and ring and dot ticks, and adds one
 * marker to the open job. The caller builds it and then names the placement, which picks the
 * starting point: map centre, job site or the last popup point. The position is held in MarkerLat
 * and MarkerLon as whole units of 1/14400 degree, in the datum on display, and edits in the
 * coordinate control rewrite that pair. OK stores the pair as NAD 83 and closes the window if the
 * marker was accepted. At most one window is registered as the current one, and closing or
 * destroying it clears that entry.
 */
#include "app/draw/windows/frmMarkerAdd.h"

#include "app/core/StoredFlags.h"
#include "app/core/modErrorTrap.h"
#include "app/core/modGlobals.h"
#include "app/core/modSettings.h"
#include "app/draw/DrawHost.h"
#include "app/draw/modMarkers.h"
#include "components/tools/latlon/QVXLatLon.h"
#include "platform/tools/GeoPlace.h"
#include "platform/tools/SettingsStore.h"
#include "platform/ui/MsgBox.h"
#include "app/draw/windows/RingRadiusBox.h"

#include <QCheckBox>
#include <QEvent>
#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>

#include <cmath>
#include <QPointer>
#include <QPushButton>
#include <QVBoxLayout>

namespace {

QPointer<frmMarkerAdd>& Loaded()
{
    // A QPointer turns null by itself when the window it watches is destroyed, so Instance() never
    // hands out a dangling pointer.
    static QPointer<frmMarkerAdd> form;
    return form;
}

}  // namespace

frmMarkerAdd* frmMarkerAdd::Instance()
{
    return Loaded().data();
}

frmMarkerAdd::frmMarkerAdd(QWidget* parent) : QDialog(parent)
{
    setObjectName(QStringLiteral("frmMarkerAdd"));
    setWindowTitle(QStringLiteral("Add Markers"));
    // The window deletes itself once closed, so it must be created with new, and a caller must not
    // use its pointer after a close.
    setAttribute(Qt::WA_DeleteOnClose);
    Loaded() = this;
    auto* grid = new QGridLayout(this);
    auto* frameName = new QGroupBox(QStringLiteral("Marker Name"), this);
    tbxName = new QLineEdit(frameName);
    tbxName->setMaxLength(128);
    (new QVBoxLayout(frameName))->addWidget(tbxName);
    grid->addWidget(frameName, 0, 0, 1, 2);
    frameLocation = new QGroupBox(QStringLiteral("Location"), this);
    QVXLatLon1 = new QVXLatLon(frameLocation);
    QVXLatLon1->setResolution(0);
    QVXLatLon1->setLocked(true);
    (new QVBoxLayout(frameLocation))->addWidget(QVXLatLon1);
    grid->addWidget(frameLocation, 1, 0, 2, 1);
    auto* show = new QGroupBox(QStringLiteral("Show:"), this);
    auto* sl = new QHBoxLayout(show);
    ckRing = new QCheckBox(QStringLiteral("Ring"), show);
    ckDot = new QCheckBox(QStringLiteral("Dot"), show);
    ckRing->setChecked(true);
    ckDot->setChecked(true);
    sl->addWidget(ckRing);
    sl->addWidget(ckDot);
    grid->addWidget(show, 1, 1);
    auto* radius = new QGroupBox(QStringLiteral("Ring Radius:"), this);
    auto* rl = new QHBoxLayout(radius);
    tbxRingRad = new QLineEdit(radius);
    // Shown as the edit window shows a marker without a radius: no ring
    // radius is 0.00 km, said, not an empty box read as 0.
    tbxRingRad->setText(QStringLiteral("0.00"));
    ringradius::Declare(tbxRingRad);
    rl->addWidget(tbxRingRad);
    rl->addWidget(new QLabel(QStringLiteral("km"), radius));
    grid->addWidget(radius, 2, 1);
    auto* buttons = new QVBoxLayout;
    cmdOK = new QPushButton(QStringLiteral("OK"), this);
    cmdClose = new QPushButton(QStringLiteral("Cancel"), this);
    cmdOK->setDefault(true);
    buttons->addWidget(cmdOK);
    buttons->addWidget(cmdClose);
    buttons->addStretch();
    grid->addLayout(buttons, 0, 2, 3, 1);
    connect(cmdOK, &QPushButton::clicked, this, &frmMarkerAdd::cmdOK_Click);
    connect(cmdClose, &QPushButton::clicked, this, &frmMarkerAdd::cmdClose_Click);
    // The marker's figures are kept in the window's datum (shifted to NAD 83 at Apply); a half
    // left empty holds no place and keeps the last one.
    auto take = [this] {
        // Either half's change rereads the whole place, so latitude and longitude are renewed
        // together as a pair.
        if (const std::optional<GeoPlace> p = QVXLatLon1->Place()) {
            const GeoPlace shown = p->InOrAsIs(Nad27() ? Datum::NAD27 : Datum::NAD83);
            MarkerLat = modMarkers::MarkerUnits(shown.Lat());
            MarkerLon = modMarkers::MarkerUnits(shown.Lon());
        }
    };
    connect(QVXLatLon1, &QVXLatLon::LatChange, this, take);
    connect(QVXLatLon1, &QVXLatLon::LonChange, this, take);
    connect(QVXLatLon1, &QVXLatLon::DblClick, this, [this] {
        // Each double click moves to the next resolution and wraps round: 0, 1, 2, then 0 again.
        const int next = QVXLatLon1->Resolution() + 1;
        QVXLatLon1->setResolution(next > 2 ? 0 : next);
    });
}

frmMarkerAdd::~frmMarkerAdd()
{
    // Covers a window destroyed without a close event, such as one deleted by its parent. The test
    // keeps an older window from clearing the entry of a newer one.
    if (Loaded() == this)
        Loaded() = nullptr;
}

// Call it from inside a catch block: std::current_exception() is empty anywhere else, and the
// error would be lost.
void frmMarkerAdd::Trap(const char* procedure)
{
    bool showMsg = true;
    modErrorTrap::ErrTrap(std::string("frmMarkerAdd:") + procedure + ":1", showMsg, std::current_exception());
}

bool frmMarkerAdd::Nad27() const
{
    return !storedflags::Read(storedflags::kDatumNAD83);
}

// Returns latitude and longitude in degrees, in the datum on display. Each source is first taken
// as NAD 83 and shifted once at the end. A placement other than the two names tested uses the
// popup point, and a source that has no place to give leaves 0, 0.
std::pair<double, double> frmMarkerAdd::PlacementPoint() const
{
    std::pair<double, double> p{0, 0};
    if (placement_ == QLatin1String("MarkerAtMapCenter")) {
        if (const auto c = DrawHost().mapCentre ? DrawHost().mapCentre() : std::nullopt)
            p = {c->ToNad83().Lat(), c->ToNad83().Lon()};
    } else if (placement_ == QLatin1String("MarkerAtJobCenter")) {
        const auto& h = modMarkers::Hooks();
        if (const auto s = h.jobSite ? h.jobSite() : std::nullopt)
            p = {s->ToNad83().Lat(), s->ToNad83().Lon()};
    } else if (DrawHost().popupPoint) {
        p = DrawHost().popupPoint();
    }
    if (Nad27()) {
        if (const auto p27 = GeoPlace::Nad83(p.first, p.second).In(Datum::NAD27))
            p = {p27->Lat(), p27->Lon()};
    }
    return p;
}

void frmMarkerAdd::Form_Load(const QString& placement)
{
    try {
        // Must be stored before PlacementPoint() runs, which reads it. Until then changeEvent
        // ignores activations, because a fresh QString is null.
        placement_ = placement;
        const auto p = PlacementPoint();
        frameLocation->setTitle(QStringLiteral("Location ") +
                                (Nad27() ? QStringLiteral("NAD-27") : QStringLiteral("NAD-83")));
        // The datum is set before the degrees, which PlacementPoint() has already put in that
        // datum.
        QVXLatLon1->setDatum(Nad27() ? Datum::NAD27 : Datum::NAD83);
        MarkerLat = modMarkers::MarkerUnits(p.first);
        MarkerLon = modMarkers::MarkerUnits(p.second);
        QVXLatLon1->setLatDDeg(p.first);
        QVXLatLon1->setLonDDeg(p.second);
    } catch (...) {
        Trap("Form_Load");
    }
}

// Asks for the placement point anew, so a window brought back to the front follows a map centre or
// popup point that has moved since.
void frmMarkerAdd::Form_Activate()
{
    try {
        const auto p = PlacementPoint();
        const std::int32_t lat = modMarkers::MarkerUnits(p.first), lon = modMarkers::MarkerUnits(p.second);
        if (lat != MarkerLat && lon != MarkerLon) {
            tbxName->clear();
            MarkerLat = lat;
            MarkerLon = lon;
        }
        QVXLatLon1->setLatDDeg(p.first);
        QVXLatLon1->setLonDDeg(p.second);
    } catch (...) {
        Trap("Form_Activate");
    }
}

void frmMarkerAdd::changeEvent(QEvent* event)
{
    // Qt sends ActivationChange both when the window gains and when it loses activation;
    // isActiveWindow() lets the gain through alone.
    if (event->type() == QEvent::ActivationChange && isActiveWindow() && !placement_.isNull())
        Form_Activate();
    QDialog::changeEvent(event);
}

// Returns true once the marker is stored and the host told, and false when the radius or the
// marker is refused or an error is trapped. The radius is read first, so a refused one leaves the
// job untouched.
bool frmMarkerAdd::cmdApply_Click()
{
    try {
        const std::optional<std::int32_t> radius = ringradius::Read(tbxRingRad, ckRing->isChecked());
        if (!radius)
            return false;
        modMarkers::Marker m;
        m.name = tbxName->text().trimmed();
        m.showDot = ckDot->isChecked();
        m.showRing = ckRing->isChecked();
        m.ringRadius = *radius;
        m.lat = MarkerLat;
        m.lon = MarkerLon;
        if (Nad27()) {
            // Dividing by 14400 turns the kept units back into degrees for the shift: 655200 is
            // 45.5 degrees. The result goes into the marker alone, so the window's own figures
            // stay in NAD 27.
            if (const auto p83 = GeoPlace::Nad27(MarkerLat / 14400.0, MarkerLon / 14400.0).In(Datum::NAD83)) {
                m.lat = modMarkers::MarkerUnits(p83->Lat());
                m.lon = modMarkers::MarkerUnits(p83->Lon());
            }
        }
        if (!modMarkers::AddMarker(Globals().gJobDBPath, m)) {
            MsgBox(QStringLiteral("Duplicate Record!"), vbOKOnly, Globals().AppTitle);
            return false;
        }
        if (DrawHost().setJobChanged)
            DrawHost().setJobChanged();
        // The markers are reloaded before the display update is requested, so the redraw can
        // include the new one. Each hook is tested first because the host may leave it unset.
        if (modMarkers::Hooks().reloadMarkers)
            modMarkers::Hooks().reloadMarkers();
        if (DrawHost().updateDisplay)
            DrawHost().updateDisplay(100, false);
        return true;
    } catch (...) {
        Trap("cmdApply_Click");
        return false;
    }
}

void frmMarkerAdd::cmdOK_Click()
{
    // A refused marker keeps the window open with what was typed.
    if (cmdApply_Click())
        cmdClose_Click();
}

void frmMarkerAdd::cmdClose_Click()
{
    close();
}

void frmMarkerAdd::closeEvent(QCloseEvent* event)
{
    // Cleared here because Qt defers the deletion after a close; without this, Instance() would
    // still return the closed window until then.
    if (Loaded() == this)
        Loaded() = nullptr;
    QDialog::closeEvent(event);
}
