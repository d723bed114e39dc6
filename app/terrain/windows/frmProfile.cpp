/*
 * Draws the terrain between two points A and B in one shared, non-modal window, with the sight
 * line, its Fresnel zone and a Longley-Rice loss, and prints or exports the same profile. A
 * request enters through the tool object at the end, which finds or creates the window and hands
 * it NAD83 coordinates. The window reads the stored options, has terrainprofile build the profile,
 * keeps the result together with the options used, and fills its labels and graph from that pair.
 * Screen and paper share one painting routine. The options dialog writes to the stored settings
 * and then asks an open window to rebuild, so settings must be saved before a redraw.
 */
#include "app/terrain/windows/frmProfile.h"

#include "app/core/StoredFlags.h"
#include "app/core/BasicVal.h"
#include "app/core/modErrorTrap.h"
#include "app/core/modGlobals.h"
#include "app/core/modSettings.h"
#include "app/core/windows/NumberBox.h"
#include "app/core/windows/modUtilForm.h"
#include "platform/itm/itm.h"
#include "platform/tools/GeoPlace.h"
#include "platform/tools/ProfileTool.h"
#include "platform/tools/SettingsStore.h"
#include "platform/ui/MsgBox.h"

#include <QComboBox>
#include <QFormLayout>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QLineEdit>
#include <QMouseEvent>
#include <QPagedPaintDevice>
#include <QPainter>
#include <QPainterPath>

#include <algorithm>
#include <cmath>

using terrainprofile::Profile;

namespace {

// The one profile window. The QPointer turns null by itself when the window is destroyed, which
// happens after a close because of WA_DeleteOnClose, so Instance can then create a new one without
// a dangling pointer.
QPointer<frmProfile>& Window()
{
    static QPointer<frmProfile> w;
    return w;
}

// Must be called from inside a catch block, since std::current_exception is empty outside one.
void Trap(const char* procedure)
{
    bool show = true;
    modErrorTrap::ErrTrap(std::string("frmProfile:") + procedure + ":1", show, std::current_exception());
}

// A colour of the settings: red + 256 green + 65536 blue.
QColor SettingColour(const char* key, long def)
{
    // Red sits in the lowest byte, the reverse of the usual RRGGBB notation. The default 16711680
    // is 255 * 65536, so it gives red 0, green 0, blue 255.
    const long long v = SettingInt(Globals().AppTitle, QStringLiteral("Colors"), QString::fromLatin1(key), def, 0,
                                   0xFFFFFF);
    return QColor(static_cast<int>(v & 255), static_cast<int>((v >> 8) & 255), static_cast<int>((v >> 16) & 255));
}

// A round step for about `parts` divisions of span.
double NiceStep(double span, int parts)
{
    // Rounds span / parts up to 1, 2, 5 or 10 times a power of ten, so there are about `parts`
    // divisions or fewer. A span of 37 km in 8 parts gives raw 4.625 and mag 1, hence a step of 5.
    // The floor of 1e-9 keeps the logarithm finite for a zero span and the step above zero,
    // without which the mark loops in PaintProfile would not end.
    const double raw = span / std::max(1, parts);
    const double mag = std::pow(10.0, std::floor(std::log10(std::max(raw, 1e-9))));
    for (const double m : {1.0, 2.0, 5.0, 10.0})
        if (raw <= m * mag)
            return m * mag;
    // Reached only when rounding in the logarithm leaves raw just above 10 * mag.
    return 10 * mag;
}

}  // namespace

ProfileColours ProfileColours::Read()
{
    // The values are matched to the members by position, so their order here must follow the
    // declaration of ProfileColours.
    return {SettingColour("cLOS", 16711680),       SettingColour("cFresnel", 255),
            SettingColour("cRange", 16711935),     SettingColour("cElevation", 65280),
            SettingColour("cStrobe", 255),         SettingColour("cLRMarker", 16776960)};
}

void PaintProfile(QPainter& p, const QRectF& area, const Profile& prof, const terrainprofile::Options& /*o*/,
                  const ProfileColours& c, double cursor_km)
{
    const std::size_t n = prof.heights.size();
    // Two samples are the least that make a line, and the mapping below divides by the distance.
    // Returning here paints nothing, not even the background.
    if (n < 2 || prof.distance_km <= 0)
        return;
    // Vertical extent: terrain with bulge, the sight line and its Fresnel zone.
    double lo = 1e30, hi = -1e30;
    // The bulge is counted even where the terrain has a gap, because the sea level curve is drawn
    // across the whole width. Gap heights are left out, as they are no real heights and would
    // spoil the scale.
    for (std::size_t i = 0; i < n; ++i) {
        lo = std::min(lo, prof.bulge_m[i]);
        if (!Profile::IsGap(prof.heights[i])) {
            lo = std::min(lo, prof.heights[i] + prof.bulge_m[i]);
            hi = std::max(hi, prof.heights[i] + prof.bulge_m[i]);
        }
        if (prof.sightKnown) {
            lo = std::min(lo, prof.sight_m[i] - prof.fresnel_m[i]);
            hi = std::max(hi, prof.sight_m[i] + prof.fresnel_m[i]);
        }
    }
    // With gaps everywhere and no sight line, hi is still -1e30. Ten metres of height then stand
    // in, so that the division by hi - lo stays valid.
    if (hi <= lo)
        hi = lo + 10;
    const double pad = (hi - lo) * 0.06;
    lo -= pad;
    hi += pad;
    const QFontMetricsF fm(p.font());
    // The left margin holds the height captions and the bottom one the distance captions.
    // ProfileGraph::mouseMoveEvent repeats the left margin and the 4 units on the right to turn a
    // pixel into a distance, so a change here must be made there too.
    const double left = area.left() + fm.horizontalAdvance(QStringLiteral("00000 m")) + 6;
    const double bottom = area.bottom() - fm.height() - 4;
    const QRectF plot(left, area.top() + 4, area.right() - left - 4, bottom - area.top() - 4);
    // Maps kilometres from A and metres of height to the plot. Heights count upwards from the
    // bottom edge: with lo 100 and hi 300, a height of 150 lies a quarter of the way up.
    auto at = [&](double x_km, double y_m) {
        return QPointF(plot.left() + x_km / prof.distance_km * plot.width(),
                       plot.bottom() - (y_m - lo) / (hi - lo) * plot.height());
    };
    p.save();
    p.setRenderHint(QPainter::Antialiasing, true);
    p.fillRect(area, Qt::white);
    // Distance and height marks.
    p.setPen(QPen(c.range, 0, Qt::DotLine));
    const double dx = NiceStep(prof.distance_km, 8);
    // The small tolerance keeps the mark at the far end when repeated addition of dx lands a trace
    // beyond the distance.
    for (double x = 0; x <= prof.distance_km + 1e-9; x += dx) {
        p.drawLine(at(x, lo), at(x, hi));
        p.drawText(at(x, lo) + QPointF(-fm.horizontalAdvance(QString::number(x)) / 2, fm.ascent() + 2), QString::number(x));
    }
    const double dy = NiceStep(hi - lo, 5);
    p.setPen(QPen(Qt::gray, 0, Qt::DotLine));
    // Starts at the first multiple of dy inside the plot. From lo 37 to hi 130 the step is 20, so
    // the lines stand at 40, 60, 80, 100 and 120.
    for (double y = std::ceil(lo / dy) * dy; y <= hi; y += dy) {
        p.drawLine(at(0, y), at(prof.distance_km, y));
        const QString t = QStringLiteral("%1 m").arg(y, 0, 'f', 0);
        p.drawText(QPointF(area.left() + 2, at(0, y).y() + fm.ascent() / 2), t);
    }
    // The curved sea level of the effective earth.
    p.setPen(QPen(Qt::darkGray, 0));
    for (std::size_t i = 1; i < n; ++i)
        p.drawLine(at(prof.DistanceAt(i - 1), prof.bulge_m[i - 1]), at(prof.DistanceAt(i), prof.bulge_m[i]));
    // Terrain: one filled run per stretch with data; a gap stays open and is
    // marked along the bottom.
    for (std::size_t i = 0; i < n;) {
        if (Profile::IsGap(prof.heights[i])) {
            std::size_t j = i;
            while (j < n && Profile::IsGap(prof.heights[j]))
                ++j;
            // The hatching reaches to the neighbouring samples that have data, so it meets the
            // terrain on both sides. A gap at samples 3 to 5 is hatched from sample 2 to sample 6;
            // at an end of the path it stops at the last sample there.
            const double x0 = prof.DistanceAt(i > 0 ? i - 1 : i), x1 = prof.DistanceAt(j < n ? j : n - 1);
            p.fillRect(QRectF(at(x0, lo) - QPointF(0, 6), at(x1, lo)), QBrush(Qt::red, Qt::BDiagPattern));
            i = j;
            continue;
        }
        std::size_t j = i;
        // The outline starts on the sea level curve, climbs to the terrain, follows it and drops
        // back to sea level at the last sample of the run. Both loops leave i at the first sample
        // not yet handled, so runs and gaps alternate until n.
        QPainterPath path(at(prof.DistanceAt(i), prof.bulge_m[i]));
        while (j < n && !Profile::IsGap(prof.heights[j])) {
            path.lineTo(at(prof.DistanceAt(j), prof.heights[j] + prof.bulge_m[j]));
            ++j;
        }
        path.lineTo(at(prof.DistanceAt(j - 1), prof.bulge_m[j - 1]));
        path.closeSubpath();
        QColor fill = c.elevation;
        fill.setAlpha(110);
        p.setPen(QPen(c.elevation.darker(150), 0));
        p.setBrush(fill);
        p.drawPath(path);
        i = j;
    }
    p.setBrush(Qt::NoBrush);
    if (prof.sightKnown) {
        p.setPen(QPen(c.fresnel, 0, Qt::DashLine));
        // One pass for the lower edge of the zone and one for the upper. Both start at the antenna
        // at A itself, where the zone has no width.
        for (const int side : {-1, 1}) {
            QPainterPath f(at(0, prof.sight_m[0]));
            for (std::size_t i = 1; i < n; ++i)
                f.lineTo(at(prof.DistanceAt(i), prof.sight_m[i] + side * prof.fresnel_m[i]));
            p.drawPath(f);
        }
        p.setPen(QPen(c.sight, 0));
        p.drawLine(at(0, prof.sight_m.front()), at(prof.distance_km, prof.sight_m.back()));
        p.setPen(QPen(Qt::black, 0));
        p.setBrush(c.markers);
        const double r = std::max(3.0, plot.width() / 150);
        p.drawEllipse(at(0, prof.sight_m.front()), r, r);
        p.drawEllipse(at(prof.distance_km, prof.sight_m.back()), r, r);
        p.setBrush(Qt::NoBrush);
        p.setPen(QPen(c.markers.darker(160), 0));
        // The masts: from each antenna down to the ground below it. This needs a terrain height at
        // both ends, which is why it stands under sightKnown.
        p.drawLine(at(0, prof.sight_m.front()), at(0, prof.heights.front() + prof.bulge_m.front()));
        p.drawLine(at(prof.distance_km, prof.sight_m.back()), at(prof.distance_km, prof.heights.back() + prof.bulge_m.back()));
    }
    // A cursor outside the path, such as the -1 that Fill sets, means that no strobe is drawn.
    if (cursor_km >= 0 && cursor_km <= prof.distance_km) {
        p.setPen(QPen(c.cursor, 0));
        p.drawLine(at(cursor_km, lo), at(cursor_km, hi));
    }
    p.setPen(QPen(Qt::black, 0));
    p.drawRect(plot);
    p.restore();
}

void ProfileGraph::paintEvent(QPaintEvent*)
{
    QPainter p(this);
    // Cleared here because PaintProfile may return without painting, and because the pointers stay
    // null until frmProfile::Fill sets them.
    p.fillRect(rect(), Qt::white);
    if (profile && options)
        PaintProfile(p, QRectF(rect()), *profile, *options, colours, cursor_km);
}

void ProfileGraph::mouseMoveEvent(QMouseEvent* e)
{
    if (!profile || !mouseMoved)
        return;
    // The inverse of the horizontal mapping in PaintProfile. In a graph 760 wide with left at 46,
    // w is 710, so x = 401 on a 20 km path gives 355 / 710 * 20 = 10 km. Positions in the margins
    // give values below 0 or above the distance; the receiver discards those.
    const QFontMetricsF fm(font());
    const double left = fm.horizontalAdvance(QStringLiteral("00000 m")) + 6;
    const double w = width() - left - 4;
    if (w > 0)
        mouseMoved((e->position().x() - left) / w * profile->distance_km);
}

// ---- the window --------------------------------------------------------------

frmProfile::frmProfile(QWidget* parent) : QWidget(parent, Qt::Window)
{
    setObjectName(QStringLiteral("frmProfile"));
    setWindowTitle(QStringLiteral("Terrain Profile"));
    // Closing destroys the window and its profile, and the pointer in Window() clears itself with
    // it.
    setAttribute(Qt::WA_DeleteOnClose);
    auto* grid = new QGridLayout(this);
    Picture1 = new ProfileGraph(this);
    Picture1->setObjectName(QStringLiteral("Picture1"));
    Picture1->setMinimumSize(640, 300);
    // Without tracking, Qt reports mouse moves only while a button is held, and the readout would
    // not follow the pointer.
    Picture1->setMouseTracking(true);
    Picture1->mouseMoved = [this](double x) { Picture1_MouseMove(x); };
    grid->addWidget(Picture1, 0, 0, 1, 3);
    auto label = [this](const char* name) {
        auto* l = new QLabel(this);
        l->setObjectName(QString::fromLatin1(name));
        l->setTextInteractionFlags(Qt::TextSelectableByMouse);
        return l;
    };
    lblA = label("lblA");
    lblB = label("lblB");
    lblPath = label("lblPath");
    lblSight = label("lblSight");
    lblLoss = label("lblLoss");
    lblNote = label("lblNote");
    lblNote->setWordWrap(true);
    lblCursor = label("lblCursor");
    grid->addWidget(lblA, 1, 0);
    grid->addWidget(lblB, 1, 1);
    grid->addWidget(lblPath, 1, 2);
    grid->addWidget(lblSight, 2, 0);
    grid->addWidget(lblLoss, 2, 1);
    grid->addWidget(lblCursor, 2, 2);
    grid->addWidget(lblNote, 3, 0, 1, 3);
    auto* buttons = new QHBoxLayout;
    cmdOptions = new QPushButton(QStringLiteral("Options..."), this);
    cmdOptions->setObjectName(QStringLiteral("cmdOptions"));
    cmdClose = new QPushButton(QStringLiteral("Close"), this);
    cmdClose->setObjectName(QStringLiteral("cmdClose"));
    buttons->addStretch();
    buttons->addWidget(cmdOptions);
    buttons->addWidget(cmdClose);
    grid->addLayout(buttons, 4, 0, 1, 3);
    connect(cmdOptions, &QPushButton::clicked, this, [this] { cmdOptions_Click(); });
    connect(cmdClose, &QPushButton::clicked, this, &QWidget::close);
}

frmProfile::~frmProfile() = default;

frmProfile* frmProfile::Instance(bool create)
{
    // With create false this only looks, and the result may be null. A new window is not shown
    // here; DrawProfile shows it once there is a profile.
    if (!Window() && create) {
        QWidget* owner = modUtilForm::MainWindow();
        Window() = new frmProfile(owner);
        // First shown in the upper left of the main window's area, whole on
        // the screen.
        Window()->resize(760, 560);
        if (owner)
            Window()->move(owner->geometry().topLeft() + QPoint(20, 60));
    }
    return Window().data();
}

bool frmProfile::DrawProfile(double latA, double lonA, double latB, double lonB)
{
    try {
        const terrainprofile::Options o = terrainprofile::ReadOptions();
        terrainprofile::Built b = terrainprofile::Build(latA, lonA, latB, lonB, o);
        // Without a profile the user is told why and the members stay untouched, so a window that
        // already shows a path keeps it, with its own options.
        if (!b.profile) {
            MsgBox(b.error, vbOKOnly + vbExclamation, QStringLiteral("Terrain Profile"));
            return false;
        }
        options_ = o;
        // The stored terrain choice may be 0, which defers to the contour options. The code
        // reported by the profile replaces it, so options_ names the terrain that was really used.
        options_.terrainCode = b.profile->terrainCode;
        profile_ = std::move(b.profile);
        Fill();
        show();
        raise();
        return true;
    } catch (...) {
        Trap("DrawProfile");
        return false;
    }
}

bool frmProfile::Redraw()
{
    if (!profile_)
        return false;
    // Builds the same path again with the options now in the settings. False comes back without a
    // profile, or when the new build fails.
    const terrainprofile::Profile old = *profile_;
    return DrawProfile(old.latA, old.lonA, old.latB, old.lonB);
}

void frmProfile::SetDatum(Datum datum)
{
    // The datum affects only how the coordinates are written, so the profile is not rebuilt.
    // Before the first profile it is just remembered, since Fill dereferences profile_.
    datum_ = datum;
    if (profile_)
        Fill();
}

void frmProfile::SetShowOptionsButton(bool visible) { cmdOptions->setVisible(visible); }

QString frmProfile::PointText(double lat, double lon, float h) const
{
    // Coordinates are held in NAD83 and converted only for display. The hemisphere letters are
    // taken after the conversion, with north and east positive: a shown longitude of -75.25 reads
    // 75.25000 W.
    const GeoPlace shown = GeoPlace::Nad83(lat, lon).InOrAsIs(datum_);
    lat = shown.Lat();
    lon = shown.Lon();
    const QString hText = Profile::IsGap(h) ? QStringLiteral("no terrain data") : QStringLiteral("%1 m AMSL").arg(h, 0, 'f', 1);
    return QStringLiteral("%1 %2, %3 %4 (%5)\n%6")
        .arg(std::fabs(lat), 0, 'f', 5)
        .arg(lat >= 0 ? QLatin1Char('N') : QLatin1Char('S'))
        .arg(std::fabs(lon), 0, 'f', 5)
        .arg(lon >= 0 ? QLatin1Char('E') : QLatin1Char('W'))
        .arg(DatumText(datum_), hText);
}

void frmProfile::Fill()
{
    // Needs a profile. The graph gets pointers to the members profile_ and options_, not copies,
    // so this must run after each replacement of the profile and before the next paint. Labels use
    // options_, the values the profile was built with, and not the stored ones, which may have
    // changed since; colours are read afresh.
    const terrainprofile::Profile& p = *profile_;
    Picture1->profile = &p;
    Picture1->options = &options_;
    Picture1->colours = ProfileColours::Read();
    Picture1->cursor_km = -1;
    lblA->setText(QStringLiteral("A: ") + PointText(p.latA, p.lonA, p.heights.front()) +
                  QStringLiteral(", antenna %1 m").arg(options_.heightA_m, 0, 'f', 1));
    lblB->setText(QStringLiteral("B: ") + PointText(p.latB, p.lonB, p.heights.back()) +
                  QStringLiteral(", antenna %1 m").arg(options_.heightB_m, 0, 'f', 1));
    lblPath->setText(QStringLiteral("Distance %1 km\nBearing A to B %2°, B to A %3°\n%4 MHz, k = %5")
                         .arg(p.distance_km, 0, 'f', 2)
                         .arg(p.bearing_deg, 0, 'f', 1)
                         .arg(p.backBearing_deg, 0, 'f', 1)
                         .arg(options_.freq_MHz, 0, 'g', 6)
                         .arg(options_.kFactor, 0, 'f', 3));
    // worstClearance is measured in Fresnel radii: 1.0 or more leaves the whole zone free, 0.6 is
    // shown as 60%, and a negative value means blocked. For a blocked path it is turned back into
    // metres with the radius at the nearest sample: -0.5 with a radius of 20 m gives 10 m. With
    // 0.5 km spacing, a worst point at 3 km takes sample 6.
    if (!p.sightKnown)
        lblSight->setText(QStringLiteral("Line of sight: unknown (no terrain at an end)"));
    else if (p.sightClear && p.worstClearance >= 1.0)
        lblSight->setText(QStringLiteral("Line of sight: clear\nFirst Fresnel zone clear all the way"));
    else if (p.sightClear)
        lblSight->setText(QStringLiteral("Line of sight: clear\nFirst Fresnel zone only %1% clear at %2 km")
                              .arg(p.worstClearance * 100, 0, 'f', 0)
                              .arg(p.worstAt_km, 0, 'f', 2));
    else
        lblSight->setText(QStringLiteral("Line of sight: blocked\nat %1 km, %2 m below the line")
                              .arg(p.worstAt_km, 0, 'f', 2)
                              .arg(-p.worstClearance * p.fresnel_m.at(static_cast<std::size_t>(
                                                           std::lround(p.worstAt_km / p.spacing_km))), 0, 'f', 1));
    if (p.itm) {
        // Indexed by the numeric value of the mode, so the order must follow that enumeration and
        // its values must stay within 0 to 3.
        static const char* modes[] = {"", "line of sight", "diffraction", "troposcatter"};
        lblLoss->setText(QStringLiteral("Longley-Rice loss: %1 dB\n(%2)")
                             .arg(p.itm->loss_db, 0, 'f', 1)
                             .arg(QString::fromLatin1(modes[static_cast<int>(p.itm->mode)])));
    } else {
        lblLoss->setText(QStringLiteral("Longley-Rice loss: none"));
    }
    QStringList notes;
    if (p.gaps > 0)
        notes << QStringLiteral("%1 point(s) without terrain data are left as gaps.").arg(p.gaps);
    if (!p.itmNote.isEmpty())
        notes << p.itmNote;
    if (p.itm && p.itm->warning != itm::kNoWarning)
        notes << QStringLiteral("Longley-Rice warning %1: %2").arg(p.itm->warning).arg(terrainprofile::WarningText(p.itm->warning));
    lblNote->setText(notes.join(QLatin1Char(' ')));
    // The old readout belonged to the previous profile or datum, and the cursor line was reset
    // above.
    lblCursor->clear();
    Picture1->update();
}

void frmProfile::Picture1_MouseMove(double x_km)
{
    if (!profile_)
        return;
    const terrainprofile::Profile& p = *profile_;
    // Outside the path the last readout and cursor line stay as they are.
    if (x_km < 0 || x_km > p.distance_km)
        return;
    // Snaps to the nearest sample, so the readout gives stored values and no interpolation: 1.26
    // km at 0.5 km spacing is 2.52, hence sample 3. The check below covers rounding past the last
    // sample.
    const auto i = static_cast<std::size_t>(std::lround(x_km / p.spacing_km));
    if (i >= p.heights.size())
        return;
    Picture1->cursor_km = p.DistanceAt(i);
    QString t = QStringLiteral("%1 km from A: ").arg(p.DistanceAt(i), 0, 'f', 2);
    if (Profile::IsGap(p.heights[i]))
        t += QStringLiteral("no terrain data");
    else
        t += QStringLiteral("%1 m AMSL").arg(p.heights[i], 0, 'f', 1);
    // Clearance is the sight line less the terrain and the earth bulge, so it is negative where
    // the ground rises above the line. It is left out over a gap, which has no height to subtract.
    if (p.sightKnown && !Profile::IsGap(p.heights[i]))
        t += QStringLiteral("\nclearance %1 m, Fresnel radius %2 m")
                 .arg(p.sight_m[i] - p.heights[i] - p.bulge_m[i], 0, 'f', 1)
                 .arg(p.fresnel_m[i], 0, 'f', 1);
    lblCursor->setText(t);
    Picture1->update();
}

void frmProfile::cmdOptions_Click()
{
    // Nothing is redrawn here: cmdOK_Click of the dialog does it before ShowModal returns.
    frmProfileOptions dlg(this);
    dlg.ShowModal();
}

bool frmProfile::PrintTo(QPagedPaintDevice& device)
{
    if (!profile_)
        return false;
    QPainter p;
    if (!p.begin(&device))
        return false;
    const QRectF page(0, 0, device.width(), device.height());
    const QFontMetricsF fm(p.font());
    // The text is taken from the labels, so the page carries the same datum, figures and notes as
    // the window.
    const QString head = windowTitle() + QLatin1Char('\n') + lblA->text() + QLatin1Char('\n') + lblB->text() +
                         QLatin1Char('\n') + lblPath->text() + QLatin1Char('\n') + lblSight->text() + QLatin1Char('\n') +
                         lblLoss->text() + QLatin1Char('\n') + lblNote->text();
    const QRectF text = fm.boundingRect(page, Qt::TextWordWrap, head);
    p.drawText(page, Qt::TextWordWrap, head);
    // The graph takes the height left under the text, but at least a third of the page, so that
    // long notes cannot squeeze it flat.
    PaintProfile(p, QRectF(page.left(), text.bottom() + fm.height(), page.width(),
                           std::max(page.height() - text.bottom() - fm.height(), page.height() / 3)),
                 *profile_, options_, ProfileColours::Read());
    return p.end();
}

QString frmProfile::ExportTo(const QString& path, bool itmArray)
{
    // Without a profile or a path the result is an empty string and nothing is written.
    if (!profile_ || path.isEmpty())
        return QString();
    QByteArray bytes;
    if (itmArray) {
        bytes = terrainprofile::ItmArrayCsv(*profile_, options_);
        // An empty array means there is no loss to export. The profile's own note gives the reason
        // if it has one, and no file is written.
        if (bytes.isEmpty())
            return profile_->itmNote.isEmpty() ? QStringLiteral("There is no Longley-Rice loss for this profile.")
                                               : profile_->itmNote;
    } else {
        bytes = terrainprofile::ProfileCsv(*profile_);
    }
    return terrainprofile::WriteCsv(path, bytes);
}

// ---- options -----------------------------------------------------------------

namespace {

// The code is what gets stored and the position in the list is not, so entries may be reordered or
// reworded, but a code must keep its meaning.
struct TerrainChoice {
    int code;
    const char* caption;
};
constexpr TerrainChoice kTerrainChoices[] = {
    {0, "As the contours (Contour options)"}, {2, "3 arc-second (SRTM / USGS .hgt)"},
    {9, "1 arc-second (SRTM .hgt)"},          {7, "1 arc-second NED (GridFloat)"},
    {1, "30 arc-second GLOBE"},               {3, "30 arc-second FCC"},
};

}  // namespace

frmProfileOptions::frmProfileOptions(QWidget* parent) : QDialog(parent)
{
    setObjectName(QStringLiteral("frmProfileOptions"));
    // Above the calculator, which stays on top of the program's windows.
    setWindowFlag(Qt::WindowStaysOnTopHint, true);
    setWindowTitle(QStringLiteral("Profiler Options"));
    auto* form = new QFormLayout(this);
    const terrainprofile::Options o = terrainprofile::ReadOptions();
    auto edit = [this, form](const char* name, const char* caption, double v) {
        auto* e = new QLineEdit(QString::number(v, 'g', 8), this);
        e->setObjectName(QString::fromLatin1(name));
        form->addRow(QString::fromLatin1(caption), e);
        return e;
    };
    txtFreq = edit("txtFreq", "Frequency (MHz)", o.freq_MHz);
    txtK = edit("txtK", "Effective earth radius factor k", o.kFactor);
    txtHeightA = edit("txtHeightA", "Antenna height at A (m above ground)", o.heightA_m);
    txtHeightB = edit("txtHeightB", "Antenna height at B (m above ground)", o.heightB_m);
    // The ranges the profile's Longley-Rice loss takes (CheckOptions).
    numberbox::Declare(txtFreq, QStringLiteral("Frequency (MHz)"), itm::kFrequency_MHz);
    numberbox::Declare(txtK, QStringLiteral("Effective earth radius factor k"), terrainprofile::kKFactor);
    numberbox::Declare(txtHeightA, QStringLiteral("Antenna height at A (m above ground)"), terrainprofile::kAntennaHeight_m);
    numberbox::Declare(txtHeightB, QStringLiteral("Antenna height at B (m above ground)"), terrainprofile::kAntennaHeight_m);
    cboTerrain = new QComboBox(this);
    cboTerrain->setObjectName(QStringLiteral("cboTerrain"));
    // If the stored code matches no entry, the box stays on its first one, and OK would then save
    // code 0.
    for (const auto& c : kTerrainChoices) {
        cboTerrain->addItem(QString::fromLatin1(c.caption), c.code);
        if (c.code == o.terrainCode)
            cboTerrain->setCurrentIndex(cboTerrain->count() - 1);
    }
    cboTerrain->setProperty(storedflags::kChoiceProperty, storedflags::Name(storedflags::kProfileTerrain));
    form->addRow(QStringLiteral("Terrain"), cboTerrain);
    form->addRow(new QLabel(QStringLiteral("The Longley-Rice climate, ground and variability come from Options > ITM..."), this));
    auto* row = new QHBoxLayout;
    cmdOK = new QPushButton(QStringLiteral("OK"), this);
    cmdOK->setObjectName(QStringLiteral("cmdOK"));
    cmdOK->setDefault(true);
    cmdCancel = new QPushButton(QStringLiteral("Cancel"), this);
    cmdCancel->setObjectName(QStringLiteral("cmdCancel"));
    row->addStretch();
    row->addWidget(cmdOK);
    row->addWidget(cmdCancel);
    form->addRow(row);
    connect(cmdOK, &QPushButton::clicked, this, [this] { cmdOK_Click(); });
    connect(cmdCancel, &QPushButton::clicked, this, &QDialog::reject);
}

std::function<void(frmProfileOptions&)>& frmProfileOptions::ModalDriverForTesting()
{
    static std::function<void(frmProfileOptions&)> driver;
    return driver;
}

void frmProfileOptions::ShowModal()
{
    // An installed driver replaces the event loop, so a test can fill in the boxes and call the
    // handlers without a user. With none set, the dialog runs normally.
    if (auto& d = ModalDriverForTesting())
        d(*this);
    else
        exec();
}

void frmProfileOptions::cmdOK_Click()
{
    try {
        // Starts from the stored options, so that whatever the dialog has no control for is saved
        // back unchanged.
        terrainprofile::Options o = terrainprofile::ReadOptions();
        // Each box is paired with the field it fills. A box without a usable value ends the
        // handler with the dialog still open and nothing saved, since o is only a local copy.
        for (const auto& [box, out] : {std::pair{txtFreq, &o.freq_MHz}, std::pair{txtK, &o.kFactor},
                                       std::pair{txtHeightA, &o.heightA_m}, std::pair{txtHeightB, &o.heightB_m}}) {
            const auto v = numberbox::Read(box);
            if (!v)
                return;
            *out = *v;
        }
        o.terrainCode = cboTerrain->currentData().toInt();
        if (const QString e = terrainprofile::CheckOptions(o); !e.isEmpty()) {
            MsgBox(e, vbOKOnly + vbExclamation, windowTitle());
            return;
        }
        // The order matters: Redraw reads the options from the settings, so they must be saved
        // first. The dialog is accepted before the redraw, so it is already hidden if the build
        // reports an error. A failed redraw does not undo the saved options.
        terrainprofile::SaveOptions(o);
        accept();
        if (frmProfile* w = frmProfile::Instance(false); w && w->HasProfile())
            w->Redraw();
    } catch (...) {
        bool show = true;
        modErrorTrap::ErrTrap("frmProfileOptions:cmdOK_Click:1", show, std::current_exception());
    }
}

// ---- the tool the small tools and the menus hold ------------------------------

namespace {

// Keeps the button state and the datum apart from the window, so both can be set before a window
// exists and survive its closing. Each tool has its own pair, but the window is shared, so the
// tool that draws last decides what it shows.
class ProfileToolImpl : public ProfileTool {
public:
    void SetShowOptionsButton(bool visible) override
    {
        showOptions_ = visible;
        if (frmProfile* w = frmProfile::Instance(false))
            w->SetShowOptionsButton(visible);
    }
    void SetDatum(Datum datum) override
    {
        datum_ = datum;
        if (frmProfile* w = frmProfile::Instance(false))
            w->SetDatum(datum);
    }
    void DrawProfile(const GeoPlace& a, const GeoPlace& b) override
    {
        frmProfile* w = frmProfile::Instance(true);
        // Applied before drawing, so a new window shows its first labels in the right datum.
        w->SetShowOptionsButton(showOptions_);
        w->SetDatum(datum_);
        const GeoPlace a83 = a.ToNad83(), b83 = b.ToNad83();
        // A failed first draw would leave a hidden, empty window behind, so it is destroyed. A
        // window that still holds an earlier profile is kept.
        if (!w->DrawProfile(a83.Lat(), a83.Lon(), b83.Lat(), b83.Lon()) && !w->HasProfile())
            w->deleteLater();
    }
    void ShowOptions() override
    {
        frmProfileOptions dlg(modUtilForm::MainWindow());
        dlg.ShowModal();
    }
    void Close() override
    {
        if (frmProfile* w = frmProfile::Instance(false))
            w->close();
    }
    bool ProfileShown() const override
    {
        const frmProfile* w = frmProfile::Instance(false);
        // Visibility is checked as well, because a closed window lives on until Qt carries out its
        // deferred deletion.
        return w && w->isVisible() && w->HasProfile();
    }
    bool PrintProfile(QPagedPaintDevice& device) override
    {
        frmProfile* w = frmProfile::Instance(false);
        return w && w->PrintTo(device);
    }
    QString ExportProfile(const QString& path, Export what) override
    {
        frmProfile* w = frmProfile::Instance(false);
        // Any value other than ItmArray exports the plain profile. Without a window the result is
        // an empty string, the same as ExportTo gives without a profile.
        return w ? w->ExportTo(path, what == Export::ItmArray) : QString();
    }

private:
    bool showOptions_ = true;
    Datum datum_ = Datum::NAD83;
};

}  // namespace

void InstallProfileTool()
{
    // The factory makes a new tool at each call, with the options button shown and NAD83 as its
    // starting values.
    ProfileTool::SetFactory([] { return std::make_unique<ProfileToolImpl>(); });
}
