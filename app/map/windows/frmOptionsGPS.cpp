/*
 * Follows a GPS receiver while its window is open and draws the position on the map. Form_Load
 * opens the receiver and starts Timer1; from then on each tick reads the fix, refreshes the
 * readouts and, if the fix is valid, moves the map or draws the target and adds a line to the log.
 * The tracking mode lives in a stored flag and the colour in the globals, and the trail is kept in
 * the map state. "Shut Down" undoes this in a fixed order, ending with a repaint. The receiver's
 * connection settings are edited in a separate modal dialog at the end.
 */
#include "app/map/windows/frmOptionsGPS.h"

#include "app/core/modErrorTrap.h"
#include "app/core/modGlobals.h"
#include "app/core/modSettings.h"
#include "app/core/StoredFlags.h"
#include "app/core/windows/NumberBox.h"
#include "app/jobs/JobHooks.h"
#include "app/map/GpsOverlay.h"
#include "app/map/OverlayData.h"
#include "app/map/windows/frmDispJobMap.h"
#include "app/map/modGpsTrack.h"
#include "app/map/modMapState.h"
#include "app/map/modMapping.h"
#include "components/tools/latlon/QVXLatLon.h"
#include "platform/tools/GpsReceiver.h"
#include "platform/tools/SettingsStore.h"
#include "platform/ui/Dialogs.h"
#include "platform/ui/MsgBox.h"

#include <QComboBox>
#include <QCoreApplication>
#include <QDialogButtonBox>
#include <QFormLayout>
#include <QSpinBox>
#include <QFileInfo>
#include <QFrame>
#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPainter>
#include <QPointer>
#include <QPushButton>
#include <QRadioButton>
#include <QTimer>
#include <QVBoxLayout>

#include <cmath>
#include <numbers>

namespace {

// Holds the open window, or null. It is assigned in the constructor and released on close or
// destruction, whichever comes first.
QPointer<frmOptionsGPS>& Loaded()
{
    static QPointer<frmOptionsGPS> form;
    return form;
}

// Red sits in the low byte. ToBgr is the exact inverse for opaque colours: red 255, green 128,
// blue 0 packs to 33023 and unpacks to the same three values.
QColor FromBgr(std::int32_t c)
{
    return QColor(c & 0xFF, (c >> 8) & 0xFF, (c >> 16) & 0xFF);
}

std::int32_t ToBgr(const QColor& c)
{
    return c.red() | (c.green() << 8) | (c.blue() << 16);
}

const QString kNoJob = QStringLiteral("No job open: the track is not logged.");

}  // namespace

// --- the colour sample ----------------------------------------------------------------

GpsTargetSample::GpsTargetSample(QWidget* parent) : QWidget(parent)
{
    // 615 x 400 twips at 15 twips a pixel.
    setFixedSize(41, 27);
    setCursor(Qt::PointingHandCursor);
}

void GpsTargetSample::paintEvent(QPaintEvent*)
{
    QPainter p(this);
    p.fillRect(rect(), FromBgr(backColor));
    // Drawn in twips from the top left corner; the dart points right
    // (heading 90) with its notch at the circle's centre.
    p.scale(width() / 615.0, height() / 400.0);
    p.setRenderHint(QPainter::Antialiasing);
    // Width 0 is Qt's cosmetic pen, one pixel wide whatever the scale. A width of 1 would be one
    // twip and all but vanish.
    p.setPen(QPen(FromBgr(color), 0));
    const QPointF c(575.0 / 3.0, 375.0 / 2.0);
    const double L = 200, h = 90;
    // The point at distance d from the centre in the given bearing, with sine on x and cosine on
    // y. As y grows downwards, bearing 90 goes right and bearing 0 goes down.
    auto at = [&c](double bearing_deg, double d) {
        const double b = bearing_deg * std::numbers::pi / 180.0;
        return QPointF(c.x() + d * std::sin(b), c.y() + d * std::cos(b));
    };
    p.drawEllipse(c, L * 0.1, L * 0.1);
    // Keeps the bearing within 360. For heading 90 the sum is 300, so nothing is taken off.
    const double b1 = h + 210 > 360 ? h + 210 - 360 : h + 210;
    // The three corners relative to the centre: p1 at about (-173, +100), the tip t at (+400, 0)
    // and p3 at about (-173, -100). With the centre near (192, 188) they all lie inside 615 by
    // 400.
    const QPointF p1 = at(b1, L), t = at(h, 2 * L), p3 = at(h + 150, L);
    p.drawLine(c, p1);
    p.drawLine(p1, t);
    p.drawLine(p3, t);
    p.drawLine(p3, c);
}

void GpsTargetSample::mousePressEvent(QMouseEvent*)
{
    // The window sets onClick after creating the sample; until then a press does nothing.
    if (onClick)
        onClick();
}

// --- the window ---------------------------------------------------------------------------

frmOptionsGPS* frmOptionsGPS::Instance()
{
    return Loaded().data();
}

// Builds the window and wires it up, but starts neither the timer nor the receiver. Both wait for
// Form_Load, which also replaces the texts and choices that are mere placeholders here.
frmOptionsGPS::frmOptionsGPS(QWidget* parent) : QDialog(parent)
{
    setObjectName(QStringLiteral("frmOptionsGPS"));
    setWindowTitle(QStringLiteral("GPS Tracking:"));
    setAttribute(Qt::WA_DeleteOnClose);
    Loaded() = this;

    auto* outer = new QVBoxLayout(this);
    GPSLatLon = new QVXLatLon(this);
    GPSLatLon->setResolution(0);
    GPSLatLon->setLocked(true);
    // A receiver's fix is WGS 84, which the program takes as NAD 83 (they part by about a metre).
    GPSLatLon->setDatum(Datum::NAD83);
    outer->addWidget(GPSLatLon);

    auto* readouts = new QHBoxLayout;
    // Puts a widget into a captioned box. Adding it to the box's layout also makes the box its
    // parent, so the box deletes it.
    auto framed = [this](const QString& caption, QWidget* w) {
        auto* box = new QGroupBox(caption, this);
        auto* l = new QVBoxLayout(box);
        l->addWidget(w);
        return box;
    };
    lbAzimuth = new QLabel(QStringLiteral("000.0"), this);
    lbSpeed = new QLabel(QStringLiteral("0.00"), this);
    readouts->addWidget(framed(QStringLiteral("Bearing (degrees)"), lbAzimuth));
    readouts->addWidget(framed(QStringLiteral("Speed (mph)"), lbSpeed));
    auto* fixBox = new QGroupBox(this);
    auto* fixLayout = new QGridLayout(fixBox);
    lbHDOP = new QLabel(this);
    Label2 = new QLabel(QStringLiteral("FIX"), this);
    Label3 = new QLabel(QStringLiteral("VALID"), this);
    shGPSValid = new QFrame(this);
    shGPSValid->setFixedSize(18, 18);
    shGPSValid->setFrameShape(QFrame::Box);
    shGPSValid->setAutoFillBackground(true);
    fixLayout->addWidget(lbHDOP, 0, 0, 1, 2);
    fixLayout->addWidget(Label2, 1, 0);
    fixLayout->addWidget(shGPSValid, 1, 1);
    fixLayout->addWidget(Label3, 2, 0);
    readouts->addWidget(fixBox);
    outer->addLayout(readouts);

    auto* buttons = new QHBoxLayout;
    cmdSync = new QPushButton(QStringLiteral("Sync GPS"), this);
    cmdGPS = new QPushButton(QStringLiteral("GPS Settings..."), this);
    buttons->addWidget(cmdSync);
    buttons->addWidget(cmdGPS);
    outer->addLayout(buttons);

    auto* live = new QGroupBox(QStringLiteral("Live Tracking:"), this);
    auto* liveLayout = new QVBoxLayout(live);
    cmdMARK = new QPushButton(QStringLiteral("Mark Location"), this);
    optGPS0 = new QRadioButton(QStringLiteral("Track by Map Center."), this);
    optGPS1 = new QRadioButton(QStringLiteral("Track by Cursor."), this);
    optGPS0->setChecked(true);
    // The mode the poll tracks by: held while the program runs, set back to
    // the map centre at each opening of the window.
    optGPS1->setProperty(storedflags::kControlProperty, storedflags::Name(storedflags::kGpsTrackByCursor));
    // Both buttons name the same flag because they stand for its two values; the added '!' tells
    // the map-centre button, which goes with false, from the cursor button.
    optGPS0->setProperty(storedflags::kControlProperty,
                         storedflags::Name(storedflags::kGpsTrackByCursor) + QLatin1Char('!'));
    liveLayout->addWidget(cmdMARK);
    liveLayout->addWidget(optGPS0);
    liveLayout->addWidget(optGPS1);
    outer->addWidget(live);

    auto* lower = new QHBoxLayout;
    Map1 = new GpsTargetSample(this);
    lower->addWidget(framed(QStringLiteral("Color:"), Map1));
    tbxRate = new QLineEdit(QStringLiteral("5"), this);
    tbxRate->setObjectName(QStringLiteral("tbxRate"));
    numberbox::Declare(tbxRate, QStringLiteral("Rate (s)"), modGpsTrack::kPollRate_s);
    tbxRate->setMaximumWidth(60);
    lower->addWidget(framed(QStringLiteral("Rate:"), tbxRate));
    outer->addLayout(lower);

    lbStatus = new QLabel(this);
    lbStatus->setWordWrap(true);
    outer->addWidget(lbStatus);

    auto* end = new QHBoxLayout;
    cmdLoadFile = new QPushButton(QStringLiteral("Load File..."), this);
    cmdOK = new QPushButton(QStringLiteral("Shut Down"), this);
    end->addWidget(cmdLoadFile);
    end->addWidget(cmdOK);
    outer->addLayout(end);
    // No button takes what the window shows: Return presses only the focused
    // button, never "Sync GPS", which the dialog would make its default.
    for (QPushButton* b : findChildren<QPushButton*>())
        b->setAutoDefault(false);

    Timer1 = new QTimer(this);
    connect(Timer1, &QTimer::timeout, this, &frmOptionsGPS::Timer1_Timer);
    // Read when the user is done with the box (Enter, or leaving it), not at
    // each key: the "1" typed on the way to "10" is no rate to refuse.
    connect(tbxRate, &QLineEdit::editingFinished, this, &frmOptionsGPS::tbxRate_Change);
    // Connected to clicked and not to toggled: clicked comes from the user alone, so setChecked in
    // Form_Load does not run optGPS_Click.
    connect(optGPS0, &QRadioButton::clicked, this, [this] { optGPS_Click(0); });
    connect(optGPS1, &QRadioButton::clicked, this, [this] { optGPS_Click(1); });
    connect(cmdSync, &QPushButton::clicked, this, &frmOptionsGPS::cmdSync_Click);
    connect(cmdGPS, &QPushButton::clicked, this, &frmOptionsGPS::cmdGPS_Click);
    connect(cmdMARK, &QPushButton::clicked, this, &frmOptionsGPS::cmdMARK_Click);
    connect(cmdLoadFile, &QPushButton::clicked, this, &frmOptionsGPS::cmdLoadFile_Click);
    connect(cmdOK, &QPushButton::clicked, this, &frmOptionsGPS::cmdOK_Click);
    Map1->onClick = [this] { Map1_Click(); };
    // Shows red until the first poll has looked at the receiver.
    SetLight(modGpsTrack::kRed);
}

frmOptionsGPS::~frmOptionsGPS()
{
    // Compared first so that an old window does not remove the entry of a newer one.
    if (Loaded() == this)
        Loaded() = nullptr;
}

void frmOptionsGPS::closeEvent(QCloseEvent* event)
{
    // Deletion after a close is deferred to the event loop, so the timer is stopped now to keep a
    // poll from arriving in between. The receiver and the log are not touched here; cmdOK_Click
    // deals with them.
    Timer1->stop();
    if (Loaded() == this)
        Loaded() = nullptr;
    QDialog::closeEvent(event);
}

// Adds the window's name to that of the procedure. It belongs inside a catch block, where
// std::current_exception() has something to return.
void frmOptionsGPS::Trap(const char* procedure)
{
    bool show = true;
    modErrorTrap::ErrTrap(std::string("frmOptionsGPS:") + procedure + ":1", show, std::current_exception());
}

// Keeps the packed value in lightColour_ and paints it into the frame, so the two agree as long as
// the colour is changed through this method.
void frmOptionsGPS::SetLight(std::int32_t colour)
{
    lightColour_ = colour;
    QPalette pal = shGPSValid->palette();
    pal.setColor(QPalette::Window, FromBgr(colour));
    shGPSValid->setPalette(pal);
}

void frmOptionsGPS::Form_Load()
{
    try {
        storedflags::Write(storedflags::kGpsTrackByCursor, optGPS1->isChecked());
        // setText does not raise editingFinished, so tbxRate_Change does not run and the interval
        // is set by hand below: 10 seconds in the box, 10000 milliseconds in the timer. The two
        // must be changed together.
        tbxRate->setText(QStringLiteral("10"));
        // The text tbxRate_Change puts back when an entry is refused, so it needs a value before
        // the user can edit the box.
        rate_ = tbxRate->text();
        Timer1->setInterval(10000);
        Timer1->start();
        const QString text = Settings().GetSetting(Globals().AppTitle, QStringLiteral("Settings"),
                                                                  QStringLiteral("gGPStgtColor"), qint64(16777215));
        bool ok = false;
        // A stored text that is not a whole number falls back to the same value as a missing one,
        // 16777215, which unpacks to 255 in each channel, white.
        const qint64 colour = text.toLongLong(&ok);
        Globals().gGPStgtColor = ok ? colour : 16777215;
        Map1->color = static_cast<std::int32_t>(Globals().gGPStgtColor);
        // With a map open the sample takes its background, so the target colour is judged against
        // what it will be drawn on.
        if (frmDispJobMap* map = frmDispJobMap::Instance(); map && map->Map1)
            Map1->backColor = static_cast<std::int32_t>(map->Map1->backColor);
        // Written directly because checking the button from code does not go through optGPS_Click.
        storedflags::Write(storedflags::kGpsTrackByCursor, false);
        optGPS0->setChecked(true);
        GpsReceiver& rx = GpsReceiver::Instance();
        rx.Open();
        lbStatus->setText(rx.LastError());
    } catch (...) {
        Trap("Form_Load");
    }
}

void frmOptionsGPS::tbxRate_Change()
{
    // If a refusal moves the focus off the box, editingFinished is raised again while the first
    // call is still at work; the flag makes that inner call return.
    if (readingRate_)
        return;
    readingRate_ = true;
    // Read gives no value for a refused entry. Timer and rate_ change together on success, so
    // rate_ is the text of the interval in force.
    if (const std::optional<double> rate_s = numberbox::Read(tbxRate)) {
        Timer1->setInterval(modGpsTrack::PollInterval_ms(*rate_s));
        rate_ = tbxRate->text();
    } else {
        // Refused: the poll goes on at the rate in force, and the box shows it.
        tbxRate->setText(rate_);
        tbxRate->selectAll();
    }
    readingRate_ = false;
}

void frmOptionsGPS::optGPS_Click(int index)
{
    storedflags::Write(storedflags::kGpsTrackByCursor, index == 1);
    // Starting a running timer begins a new full wait: at a rate of 10 seconds, a choice made 7
    // seconds after a poll puts the next poll 10 seconds after the click.
    Timer1->start();
}

// One poll. The readouts are refreshed whether or not there is a fix; the map and the log are
// reached with a valid one alone. An exception is trapped here, and the timer keeps running for
// the next poll.
void frmOptionsGPS::Timer1_Timer()
{
    try {
        GpsReceiver& rx = GpsReceiver::Instance();
        const bool valid = rx.FixValid();
        const float hdop = rx.HDOP();
        // Shared with the map's own painting through Overlays, so it is updated even when the fix
        // is lost.
        Overlays().gps = {valid, hdop};
        SetLight(modGpsTrack::FixLightColour(valid, hdop));
        // Syncing is offered just while there is no valid fix.
        cmdSync->setEnabled(!valid);
        QString status = rx.LastError();
        // Without a job there is no folder for the log: the window says so
        // and the next valid fix tries again.
        if (valid && !modGpsTrack::CreateSaveLog(Globals().gJobFilePath))
            status = kNoJob;
        lbStatus->setText(status);

        lbHDOP->setText(modGpsTrack::GeneralNumber(hdop, 7));
        GPSLatLon->setLatDDeg(rx.Latitude());
        GPSLatLon->setLonDDeg(rx.Longitude());
        lbSpeed->setText(QString::number(rx.Speed(), 'f', 2));
        // Padded with zeros to five characters, like the "000.0" shown at the start: 7.5 appears
        // as "007.5".
        lbAzimuth->setText(QStringLiteral("%1").arg(rx.Heading(), 5, 'f', 1, QLatin1Char('0')));

        if (!rx.FixValid())
            return;
        // Cleared first and set again after RecenterMap, so it stays false in cursor mode, without
        // a map window, or when recentring throws.
        GpsTrack().gGPSCentered = false;
        frmDispJobMap* map = frmDispJobMap::Instance();
        if (map) {
            if (!storedflags::Read(storedflags::kGpsTrackByCursor)) {
                map->RecenterMap(GeoPlace::Nad83(rx.Latitude(), rx.Longitude()));
                // Reached in map-centre mode only, after the map has been moved to the fix.
                GpsTrack().gGPSCentered = true;
            } else if (map->Map1 && map->Map1->surface) {
                // The symbol size follows the map: 2 percent of MapWidth, so a width of 100 gives
                // a unit of 2.
                const float unit = static_cast<float>(MapState().MapWidth * 0.02);
                // Cursor mode leaves the map where it is and draws on the existing surface,
                // without a full UpdateDisplay. The trail is drawn after the target and so lies
                // over it; update() then brings the surface to the screen.
                MapOverlays::DrawGPSTarget(*map->Map1->surface, unit, rx.Latitude(), rx.Longitude(), rx.Heading(),
                                           QStringLiteral("frmOptionsGPS"));
                MapOverlays::DrawGPSTrail(*map->Map1->surface, unit);
                map->Map1->update();
            }
        }
        // Without a started log the fix is shown but not recorded. CreateSaveLog has already had
        // its chance earlier in this same poll.
        if (modGpsTrack::Log().LogStarted) {
            // Filled from the receiver and not from the readouts, so the log is spared the
            // rounding done for display.
            modGpsTrack::FixRecord f;
            f.utcDate = rx.UTCdate();
            f.utcTime = rx.UTCTime();
            f.lat_deg = rx.Latitude();
            f.lon_deg = rx.Longitude();
            f.heading_deg = rx.Heading();
            f.amsl_m = rx.AMSL();
            f.speed_mph = rx.Speed();
            f.magneticVariation = rx.MagneticVariation();
            f.satellites = rx.Satellites();
            f.hdop = rx.HDOP();
            modGpsTrack::AppendFix(f);
        }
    } catch (...) {
        Trap("Timer1_Timer");
    }
}

void frmOptionsGPS::cmdSync_Click()
{
    try {
        GpsReceiver::Instance().Sync();
        // LastError is shown whatever it holds, so an empty one clears a message left from before.
        // cmdGPS_Click does the same.
        lbStatus->setText(GpsReceiver::Instance().LastError());
    } catch (...) {
        Trap("cmdSync_Click");
    }
}

void frmOptionsGPS::cmdGPS_Click()
{
    try {
        GpsReceiver::Instance().ShowSettings();
        lbStatus->setText(GpsReceiver::Instance().LastError());
    } catch (...) {
        Trap("cmdGPS_Click");
    }
}

void frmOptionsGPS::cmdMARK_Click()
{
    try {
        GpsReceiver& rx = GpsReceiver::Instance();
        // Without a valid fix there is no position to mark, and the click has no effect.
        if (!rx.FixValid())
            return;
        // The marker is named by the receiver's UTC time, which tells marks made at different
        // moments apart.
        const auto r = modGpsTrack::AddMarker(Globals().gJobDBPath, rx.Latitude(), rx.Longitude(),
                                              QStringLiteral("GPS:") + rx.UTCTime());
        if (r == modGpsTrack::MarkResult::NoJob) {
            lbStatus->setText(QStringLiteral("No job open: the marker is not stored."));
            return;
        }
        // The new marker is in the job's database at this point. The map's array is loaded again
        // before the repaint, since a repaint alone would draw from the array as it was.
        if (r == modGpsTrack::MarkResult::Added) {
            JobFiles().gJobChanged = true;
            if (MapPanel().loadMapArray)
                MapPanel().loadMapArray();
            modMapping::UpdateDisplay(100, false);
        }
    } catch (...) {
        Trap("AddMarker");
    }
}

void frmOptionsGPS::cmdLoadFile_Click()
{
    try {
        FileDialogOptions o;
        o.title = QStringLiteral("Read From 'Comma Separated Value' File");
        // Logs are written without an extension; offer them as well.
        o.filter = QStringLiteral("GPS logs (*gps[0-9][0-9][0-9])|*gps[0-9][0-9][0-9]|"
                                  "Comma Separated Value (*.csv)|*.csv|All files|*");
        // Starts in the folder of the open job's file, as the track logs are kept with the job.
        o.initialFolder = QFileInfo(Globals().gJobFilePath).absolutePath();
        o.parent = this;
        const std::optional<QString> path = CurrentDialogService().GetOpenFileName(o);
        if (!path || path->isEmpty())
            return;
        // The lines go straight into the shared trail that the map draws, so a repaint is enough
        // to show them.
        const modGpsTrack::LogReadResult r = modGpsTrack::ReadGpsLog(*path, MapState().gGPSTrail);
        // A wrong header ends the load with a message and no repaint.
        if (!r.validHeader) {
            MsgBox(QStringLiteral("Not a Valid GPS Log!"), vbExclamation, QStringLiteral("Error Opening File"));
            return;
        }
        // Damaged lines do not stop the load: the rest is kept, and the status gives their number
        // and the first refusal as an example, if there is one.
        if (r.damaged > 0)
            lbStatus->setText(QStringLiteral("%1 damaged line(s) skipped.").arg(r.damaged) +
                              (r.refused.isEmpty() ? QString() : QLatin1Char(' ') + r.refused.front()));
        modMapping::UpdateDisplay(100, false);
    } catch (...) {
        Trap("GetGPSTrailFromFile");
    }
}

void frmOptionsGPS::Map1_Click()
{
    try {
        const std::optional<QColor> c = CurrentDialogService().GetColor(
            QStringLiteral("Set GPS Target Color:"), FromBgr(static_cast<std::int32_t>(Globals().gGPStgtColor)), this);
        // A cancelled dialog gives no colour, and then global, setting and sample stay as they
        // were.
        if (!c)
            return;
        Globals().gGPStgtColor = ToBgr(*c);
        // Saved as a decimal number, the form Form_Load parses; red 255, green 128, blue 0 is
        // stored as "33023".
        Settings().SaveSetting(Globals().AppTitle, QStringLiteral("Settings"), QStringLiteral("gGPStgtColor"),
                               QString::number(Globals().gGPStgtColor));
        Map1->color = static_cast<std::int32_t>(Globals().gGPStgtColor);
        Map1->update();
    } catch (...) {
        Trap("Map1_Click");
    }
}

// The order matters. Tracking, timer and log are stopped first, so that events handled by
// processEvents cannot start another poll or write another line, and the receiver is closed after
// that.
void frmOptionsGPS::cmdOK_Click()
{
    try {
        GpsReceiver& rx = GpsReceiver::Instance();
        rx.StopTracking();
        Timer1->stop();
        modGpsTrack::Log().LogStarted = false;
        QCoreApplication::processEvents();
        rx.CloseReceiver();
        // The window is to be deleted on close, but Qt defers that to the event loop, so the lines
        // after it still run. They use global state and none of the window's widgets.
        close();
        // Trail and fix are emptied before the repaint; otherwise the map would be drawn with the
        // old track once more.
        MapState().gGPSTrail.clear();
        Overlays().gps = {};
        modMapping::UpdateDisplay(100, false);
    } catch (...) {
        Trap("cmdOK_Click");
    }
}

// --- the receiver's settings --------------------------------------------------------------

bool EditGpsSettings(GpsSettings& s, QWidget* parent)
{
    // Lives on the stack and runs modally. The settings in s are written after OK alone, so Cancel
    // returns false and leaves them as they were.
    QDialog dlg(parent);
    dlg.setWindowTitle(QStringLiteral("GPS Receiver"));
    auto* form = new QFormLayout(&dlg);
    auto* source = new QComboBox(&dlg);
    source->setObjectName(QStringLiteral("cboSource"));
    source->addItems({QStringLiteral("gpsd service"), QStringLiteral("Serial device (NMEA 0183)")});
    // The source is used as a list index, so the order of the two entries must follow the enum.
    // The way back below takes index 1 as Serial and anything else as Gpsd.
    source->setCurrentIndex(static_cast<int>(s.source));
    source->setProperty(storedflags::kChoiceProperty, storedflags::Name(storedflags::kGpsSource));
    auto* host = new QLineEdit(s.host, &dlg);
    auto* port = new QSpinBox(&dlg);
    // The range is set before the value because a new spin box ends at 99: a port of 5000 would be
    // cut down to that.
    port->setRange(1, 65535);
    port->setValue(s.port);
    auto* device = new QLineEdit(s.device, &dlg);
    // The rates the receiver takes, and no other: what is shown is what it runs at.
    auto* baud = new QComboBox(&dlg);
    baud->setObjectName(QStringLiteral("cboBaud"));
    for (int b : GpsSettings::kBaudRates)
        baud->addItem(QString::number(b), b);
    // findData returns -1 for a rate that is not in the list; max turns that into 0, so the first
    // rate is selected and the box is not left empty.
    baud->setCurrentIndex(std::max(0, baud->findData(s.baud)));
    baud->setProperty(storedflags::kChoiceProperty, storedflags::Name(storedflags::kGpsBaud));
    form->addRow(QStringLiteral("Source:"), source);
    form->addRow(QStringLiteral("gpsd host:"), host);
    form->addRow(QStringLiteral("gpsd port:"), port);
    form->addRow(QStringLiteral("Device:"), device);
    form->addRow(QStringLiteral("Baud rate:"), baud);
    auto* buttons = new QDialogButtonBox(QDialogButtonBox::Ok | QDialogButtonBox::Cancel, &dlg);
    form->addRow(buttons);
    QObject::connect(buttons, &QDialogButtonBox::accepted, &dlg, &QDialog::accept);
    QObject::connect(buttons, &QDialogButtonBox::rejected, &dlg, &QDialog::reject);
    if (dlg.exec() != QDialog::Accepted)
        return false;
    s.source = source->currentIndex() == 1 ? GpsSettings::Source::Serial : GpsSettings::Source::Gpsd;
    // A blank host means this computer, so the stored host is not empty after OK.
    s.host = host->text().trimmed().isEmpty() ? QStringLiteral("localhost") : host->text().trimmed();
    s.port = port->value();
    s.device = device->text().trimmed();
    // Taken from the number attached to the entry, not parsed from its text.
    s.baud = baud->currentData().toInt();
    return true;
}
