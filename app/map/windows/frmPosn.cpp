/*
 * Reads the job's site from its database, compares it with the map's centre, and hands one of two
 * places to the map window. Form_Load chooses the display datum and then runs UpdateFields, which
 * fills job_ and newCentre_. The recentre buttons stay disabled until that has succeeded; each
 * then passes one of those members to Recentre, which also closes the window. Setting the offset
 * text recolours its box through a signal, so nothing calls the colouring directly.
 */
#include "app/map/windows/frmPosn.h"

#include "app/core/StoredFlags.h"
#include "app/core/BasicVal.h"
#include "app/core/modErrorTrap.h"
#include "app/core/modGlobals.h"
#include "app/core/modSettings.h"
#include "app/map/windows/frmDispJobMap.h"
#include "app/map/modMapState.h"
#include "components/tools/latlon/QVXLatLon.h"
#include "platform/db/Database.h"
#include "platform/tools/GeoPlace.h"
#include "platform/tools/GeoCalc.h"
#include "platform/tools/SettingsStore.h"

#include <QFileInfo>
#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLineEdit>
#include <QPointer>
#include <QPushButton>
#include <QVBoxLayout>

namespace modRecenter {

// The text is judged, not the distance behind it, so colour and number agree: 44.04 km shows as
// "044.0" and stays white, 44.06 km shows as "044.1" and turns yellow.
std::int32_t OffsetColour(const QString& shown)
{
    bool ok = false;
    const float km = shown.trimmed().toFloat(&ok);
    // Text that is not a number, an empty box included, counts as no warning.
    if (!ok)
        return kWhite;
    // The higher limit must be tested first, or 70 km would stop at yellow. Both tests are strict:
    // exactly 60.0 is yellow and exactly 44.0 is white.
    if (km > 60.0f)
        return kRed;
    if (km > 44.0f)
        return kYellow;
    return kWhite;
}

QString OffsetText(double km)
{
    // The width of 5 counts the point and the decimal and is only a minimum: 0 gives "000.0",
    // while 1234.56 grows to "1234.6".
    return QStringLiteral("%1").arg(km, 5, 'f', 1, QLatin1Char('0'));
}

std::optional<JobCentre> ReadJobCentre(const QString& jobDbPath, int mode)
{
    if (jobDbPath.isEmpty() || !QFileInfo::exists(jobDbPath))
        return std::nullopt;
    db::Database job(jobDbPath, db::OpenMode::ReadOnly);
    db::Statement st = job.Prepare(QStringLiteral("SELECT TLat, TLon, ScanRange FROM Information LIMIT 1"));
    if (!st.Step())
        return std::nullopt;
    JobCentre c;
    // FM and TV jobs keep the longitude positive west, AM jobs east positive;
    // the window works east positive like the map. A job's site is NAD 83.
    const double stored = st.GetValue(1).toDouble();
    // Any mode but ModeAM takes the negated branch: a stored 97.5 becomes -97.5, whereas an AM
    // job's -97.5 passes unchanged.
    c.site = GeoPlace::Nad83(st.GetValue(0).toDouble(), mode == ModeAM ? stored : -stored);
    c.scanRange_km = st.GetValue(2).toInt();
    return c;
}

Nad83Place NewCentre(const std::optional<Nad83Place>& picked, const GeoPlace& mapCentre)
{
    return picked ? *picked : Nad83Place(mapCentre);
}

}  // namespace modRecenter

namespace {

// The QPointer empties itself when the dialog is destroyed, so Instance gives nullptr rather than
// a dangling pointer.
QPointer<frmPosn>& Loaded()
{
    static QPointer<frmPosn> form;
    return form;
}

}  // namespace

frmPosn* frmPosn::Instance()
{
    return Loaded().data();
}

frmPosn::frmPosn(QWidget* parent) : QDialog(parent)
{
    setObjectName(QStringLiteral("frmPosn"));
    setWindowTitle(QStringLiteral("Recenter Map"));
    // Closing deletes the dialog, so it must be created on the heap and no pointer to it may be
    // kept past close(). Qt defers the deletion to the event loop, which lets a handler that
    // called close() return first.
    setAttribute(Qt::WA_DeleteOnClose);
    Loaded() = this;
    auto* outer = new QHBoxLayout(this);
    auto* left = new QVBoxLayout;
    fraNew = new QGroupBox(QStringLiteral("New Map Center"), this);
    QVXLatLonM = new QVXLatLon(fraNew);
    (new QVBoxLayout(fraNew))->addWidget(QVXLatLonM);
    auto* fraOffset = new QGroupBox(QStringLiteral("Offset(km)  Scan Rng(km)"), this);
    auto* ol = new QHBoxLayout(fraOffset);
    tbxOffset = new QLineEdit(fraOffset);
    tbxScanRange = new QLineEdit(fraOffset);
    for (QLineEdit* e : {tbxOffset, tbxScanRange}) {
        e->setReadOnly(true);
        e->setEnabled(false);
        e->setAlignment(Qt::AlignCenter);
        e->setAutoFillBackground(true);
        ol->addWidget(e);
    }
    fraJob = new QGroupBox(QStringLiteral("Job Center"), this);
    QVXLatLonJ = new QVXLatLon(fraJob);
    (new QVBoxLayout(fraJob))->addWidget(QVXLatLonJ);
    for (QVXLatLon* c : {QVXLatLonM, QVXLatLonJ}) {
        c->setResolution(0);
        c->setLocked(true);
        // Each double click steps the resolution 0, 1, 2 and back to 0. The pointer c is captured
        // by value because the loop variable is gone by the time of the click.
        connect(c, &QVXLatLon::DblClick, this, [c] {
            const int next = c->Resolution() + 1;
            c->setResolution(next > 2 ? 0 : next);
        });
    }
    left->addWidget(fraNew);
    left->addWidget(fraOffset);
    left->addWidget(fraJob);
    outer->addLayout(left);
    auto* right = new QVBoxLayout;
    cmdRecenter = new QPushButton(QStringLiteral("New Center"), this);
    cmdExit = new QPushButton(QStringLiteral("Cancel"), this);
    cmdJobCenter = new QPushButton(QStringLiteral("Job Center"), this);
    right->addWidget(cmdRecenter);
    right->addWidget(cmdExit);
    right->addWidget(cmdJobCenter);
    outer->addLayout(right);
    // Nothing to recentre on until the job's centre has been read.
    cmdRecenter->setEnabled(false);
    cmdJobCenter->setEnabled(false);
    connect(cmdRecenter, &QPushButton::clicked, this, &frmPosn::cmdRecenter_Click);
    connect(cmdExit, &QPushButton::clicked, this, &frmPosn::cmdExit_Click);
    connect(cmdJobCenter, &QPushButton::clicked, this, &frmPosn::cmdJobCenter_Click);
    // Connected before any text is set, so the setText in UpdateFields also triggers the
    // colouring.
    connect(tbxOffset, &QLineEdit::textChanged, this, &frmPosn::tbxOffset_Change);
}

frmPosn::~frmPosn()
{
    // A newer window may have taken the slot meanwhile; its registration must not be wiped.
    if (Loaded() == this)
        Loaded() = nullptr;
}

// Call this only inside a catch block: std::current_exception is null anywhere else.
void frmPosn::Trap(const char* procedure)
{
    bool show = true;
    modErrorTrap::ErrTrap(std::string("frmPosn:") + procedure + ":1", show, std::current_exception());
}

void frmPosn::Form_Load()
{
    try {
        // The datum is read once per load; UpdateFields relies on nad27_ and does not look at the
        // stored flag again.
        nad27_ = !storedflags::Read(storedflags::kDatumNAD83);
        const QString datum = nad27_ ? QStringLiteral("NAD-27") : QStringLiteral("NAD-83");
        fraNew->setTitle(QStringLiteral("New Map Center ") + datum);
        fraJob->setTitle(QStringLiteral("Job Center ") + datum);
        for (QVXLatLon* c : {QVXLatLonM, QVXLatLonJ})
            c->setDatum(nad27_ ? Datum::NAD27 : Datum::NAD83);
        if (QFileInfo::exists(Globals().gJobDBPath))
            UpdateFields();
    } catch (...) {
        Trap("Form_Load");
    }
}

void frmPosn::UpdateFields()
{
    try {
        job_ = modRecenter::ReadJobCentre(Globals().gJobDBPath, Globals().gProgramMode);
        // job_ has already been emptied here, so a button enabled by an earlier call does nothing
        // when clicked.
        if (!job_)
            return;
        const MapStateData& m = MapState();
        newCentre_ = modRecenter::NewCentre(m.clickPoint, m.Centre());
        tbxScanRange->setText(QString::number(job_->scanRange_km));
        // Each box shows its place in the window's datum.
        const Datum shown = nad27_ ? Datum::NAD27 : Datum::NAD83;
        // Only these copies are converted for display; the distance and the recentring go on using
        // the NAD 83 members.
        const GeoPlace jobShown = job_->site.Place().InOrAsIs(shown);
        const GeoPlace newShown = newCentre_.Place().InOrAsIs(shown);
        QVXLatLonJ->setLatDDeg(jobShown.Lat());
        QVXLatLonJ->setLonDDeg(jobShown.Lon());
        QVXLatLonM->setLatDDeg(newShown.Lat());
        QVXLatLonM->setLonDDeg(newShown.Lon());
        // The offset is that of the map's current centre, whatever is proposed.
        tbxOffset->setText(modRecenter::OffsetText(
            GeoCalc::Instance().Distance(job_->site.Lat(), job_->site.Lon(), m.Centre().Lat(), m.Centre().Lon())));
        // Reached only when every field was filled; an exception above leaves the buttons as they
        // were.
        cmdRecenter->setEnabled(true);
        cmdJobCenter->setEnabled(true);
    } catch (...) {
        Trap("UpdateFields");
    }
}

void frmPosn::tbxOffset_Change()
{
    offsetColour_ = modRecenter::OffsetColour(tbxOffset->text());
    QPalette p = tbxOffset->palette();
    // Red sits in the low byte: kYellow, 0x00FFFF, unpacks to red 255, green 255, blue 0.
    const QColor c(offsetColour_ & 0xFF, (offsetColour_ >> 8) & 0xFF, (offsetColour_ >> 16) & 0xFF);
    p.setColor(QPalette::Base, c);
    p.setColor(QPalette::Window, c);
    tbxOffset->setPalette(p);
}

void frmPosn::Recentre(const GeoPlace& place)
{
    // Without a map window nothing moves, yet this window still closes. If RecenterMap throws,
    // close() is skipped and the calling handler reports the error.
    if (frmDispJobMap* map = frmDispJobMap::Instance())
        map->RecenterMap(place);
    close();
}

void frmPosn::cmdRecenter_Click()
{
    try {
        // UpdateFields sets newCentre_ only after the job has been read, so without a job there is
        // no proposed centre to use.
        if (job_)
            Recentre(newCentre_);
    } catch (...) {
        Trap("cmdRecenter_Click");
    }
}

void frmPosn::cmdJobCenter_Click()
{
    try {
        if (job_)
            Recentre(job_->site);
    } catch (...) {
        Trap("cmdJobCenter_Click");
    }
}

void frmPosn::cmdExit_Click()
{
    // Cancelling also passes through closeEvent, so the picked point is dropped although the map
    // did not move.
    close();
}

void frmPosn::closeEvent(QCloseEvent* event)
{
    // The picked point serves one recentring at most.
    MapState().clickPoint.reset();
    // Unregistered here as well as in the destructor, because the deletion comes later and
    // Instance must not return a closed window in between.
    if (Loaded() == this)
        Loaded() = nullptr;
    QDialog::closeEvent(event);
}
