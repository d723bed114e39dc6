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

std::int32_t OffsetColour(const QString& shown)
{
    bool ok = false;
    const float km = shown.trimmed().toFloat(&ok);
    if (!ok)
        return kWhite;
    if (km > 60.0f)
        return kRed;
    if (km > 44.0f)
        return kYellow;
    return kWhite;
}

QString OffsetText(double km)
{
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
    c.lat = st.GetValue(0).toDouble();
    // FM and TV jobs keep the longitude positive west, AM jobs east positive;
    // the window works east positive like the map.
    const double stored = st.GetValue(1).toDouble();
    c.lon = mode == ModeAM ? stored : -stored;
    c.scanRange_km = st.GetValue(2).toInt();
    return c;
}

std::pair<double, double> NewCentre(const std::optional<std::pair<double, double>>& picked, double mapLat,
                                    double mapLon)
{
    return picked ? *picked : std::make_pair(mapLat, mapLon);
}

}  // namespace modRecenter

namespace {

QPointer<frmPosn>& Loaded()
{
    static QPointer<frmPosn> form;
    return form;
}

std::pair<double, double> To27(const std::pair<double, double>& p83)
{
    const GeoPlace p27 = GeoPlace::Nad83(p83.first, p83.second).ToNad27();
    return {p27.Lat(), p27.Lon()};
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
    connect(tbxOffset, &QLineEdit::textChanged, this, &frmPosn::tbxOffset_Change);
}

frmPosn::~frmPosn()
{
    if (Loaded() == this)
        Loaded() = nullptr;
}

void frmPosn::Trap(const char* procedure)
{
    bool show = true;
    modErrorTrap::ErrTrap(std::string("frmPosn:") + procedure + ":1", show, std::current_exception());
}

void frmPosn::Form_Load()
{
    try {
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
        if (!job_)
            return;
        const MapStateData& m = MapState();
        new83_ = modRecenter::NewCentre(m.gClickPoint, m.Centre().Lat(), m.Centre().Lon());
        tbxScanRange->setText(QString::number(job_->scanRange_km));
        const std::pair<double, double> job83{job_->lat, job_->lon};
        const auto jobShown = nad27_ ? To27(job83) : job83;
        const auto newShown = nad27_ ? To27(new83_) : new83_;
        QVXLatLonJ->setLatDDeg(jobShown.first);
        QVXLatLonJ->setLonDDeg(jobShown.second);
        QVXLatLonM->setLatDDeg(newShown.first);
        QVXLatLonM->setLonDDeg(newShown.second);
        // The offset is that of the map's current centre, whatever is proposed.
        tbxOffset->setText(
            modRecenter::OffsetText(GeoCalc::Instance().Distance(job_->lat, job_->lon, m.Centre().Lat(), m.Centre().Lon())));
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
    const QColor c(offsetColour_ & 0xFF, (offsetColour_ >> 8) & 0xFF, (offsetColour_ >> 16) & 0xFF);
    p.setColor(QPalette::Base, c);
    p.setColor(QPalette::Window, c);
    tbxOffset->setPalette(p);
}

void frmPosn::Recentre(double lat, double lon)
{
    if (frmDispJobMap* map = frmDispJobMap::Instance())
        map->RecenterMap(GeoPlace::Nad83(lat, lon));
    close();
}

void frmPosn::cmdRecenter_Click()
{
    try {
        if (job_)
            Recentre(new83_.first, new83_.second);
    } catch (...) {
        Trap("cmdRecenter_Click");
    }
}

void frmPosn::cmdJobCenter_Click()
{
    try {
        if (job_)
            Recentre(job_->lat, job_->lon);
    } catch (...) {
        Trap("cmdJobCenter_Click");
    }
}

void frmPosn::cmdExit_Click()
{
    close();
}

void frmPosn::closeEvent(QCloseEvent* event)
{
    // The picked point serves one recentring at most.
    MapState().gClickPoint.reset();
    if (Loaded() == this)
        Loaded() = nullptr;
    QDialog::closeEvent(event);
}
