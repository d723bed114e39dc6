/*
 * Fills a small window with facts about the map's centre, all read afresh from the map state,
 * settings and terrain sources on each SetVals call. The open form is kept in one static pointer,
 * so other code can reach it through Instance and must expect null. Construction only builds empty
 * labels; Form_Load or SetVals has to follow. The conductivity figure comes from a function
 * registered from outside, and the free text functions turn missing or invalid values into fixed
 * marks.
 */
#include "app/map/windows/frmInfoMapCenter.h"

#include "app/core/StoredFlags.h"
#include "app/core/BasicVal.h"
#include "app/core/modErrorTrap.h"
#include "app/core/modGlobals.h"
#include "app/core/modSettings.h"
#include "app/map/modMapState.h"
#include "app/terrain/HATRadInfo.h"
#include "app/terrain/modPropagation.h"
#include "components/tools/latlon/QVXLatLon.h"
#include "platform/tools/GeoPlace.h"
#include "platform/tools/GeoCalc.h"
#include "platform/tools/SettingsStore.h"

#include <QFontMetrics>
#include <QGridLayout>
#include <QGroupBox>
#include <QLabel>
#include <QPointer>
#include <QPushButton>
#include <QVBoxLayout>

#include <algorithm>
#include <array>
#include <cmath>

namespace modMapCentreInfo {

QString ElevationText(float metres)
{
    // A NaN fails this comparison too and shows "Error". Exactly -9900 still counts as a value.
    return metres >= -9900.0f ? QString::number(metres, 'f', 1) : QStringLiteral("Error");
}

QString ConductivityText(std::optional<float> mmhos)
{
    if (!mmhos || !(*mmhos >= 1.0f))
        return QStringLiteral("???");
    return QString::number(std::lround(*mmhos));
}

int RadialCount(const QString& jobClass)
{
    // The comparison is case-sensitive. SetVals has room for 12 radials, so a larger count here
    // needs a larger array there.
    return jobClass == QLatin1String("DX") ? 12 : 8;
}

namespace {
ConductivityLookup& Lookup()
{
    // Created on first use, so a lookup can be registered during static start-up in any order.
    static ConductivityLookup lookup;
    return lookup;
}
}  // namespace

void SetConductivityLookup(ConductivityLookup lookup)
{
    // Replaces the former lookup; passing an empty function removes it.
    Lookup() = std::move(lookup);
}

const ConductivityLookup& Conductivity()
{
    // May be an empty function, and calling that throws, so test it first as SetVals does.
    return Lookup();
}

}  // namespace modMapCentreInfo

namespace {

QPointer<frmInfoMapCenter>& Loaded()
{
    // QPointer turns null by itself when the form is destroyed, so it cannot be left pointing at a
    // deleted window.
    static QPointer<frmInfoMapCenter> form;
    return form;
}

QLabel* ValueLabel(QWidget* parent)
{
    auto* l = new QLabel(parent);
    l->setAlignment(Qt::AlignCenter);
    l->setFrameShape(QFrame::Box);
    // Without this a child label does not paint its own background, and the white set below would
    // not show.
    l->setAutoFillBackground(true);
    QPalette p = l->palette();
    p.setColor(QPalette::Window, Qt::white);
    l->setPalette(p);
    l->setMinimumWidth(70);
    return l;
}

}  // namespace

// What a title bar takes beside its caption: the window icon and the
// minimise, maximise and close buttons with their margins, in pixels.
constexpr int kTitleBarButtons_px = 140;

frmInfoMapCenter* frmInfoMapCenter::Instance()
{
    return Loaded().data();
}

frmInfoMapCenter::frmInfoMapCenter(QWidget* parent) : QDialog(parent)
{
    setObjectName(QStringLiteral("frmInfoMapCenter"));
    setWindowTitle(QStringLiteral("Map Center Information:"));
    setAttribute(Qt::WA_DeleteOnClose);
    // The newest form takes the slot, which is why the destructor and closeEvent check that it is
    // still theirs before clearing it.
    Loaded() = this;
    auto* grid = new QGridLayout(this);
    int row = 0;
    // Each call uses two grid rows, the caption above and the value with its unit below. Four
    // calls use rows 0 to 7, so the position box lands in row 8 and OK in row 9.
    auto add = [&](const char* caption, QLabel*& value, const char* unit) {
        grid->addWidget(new QLabel(QString::fromLatin1(caption), this), row++, 0, 1, 2);
        value = ValueLabel(this);
        grid->addWidget(value, row, 0);
        grid->addWidget(new QLabel(QString::fromLatin1(unit), this), row++, 1);
    };
    add("Height above mean sea level:", lblAMSL, "meters AMSL");
    add("Height of average terrain:", lblHAT, "meters HAT");
    add("Distance to Job Center:", lblDist, "km");
    add("M3 Ground Conductivity:", lblCond, "millimhos/meter");
    fraPosition = new QGroupBox(QStringLiteral("Lat/Long [NAD83]:"), this);
    auto* pl = new QVBoxLayout(fraPosition);
    QVXLatLon1 = new QVXLatLon(fraPosition);
    QVXLatLon1->setResolution(0);
    QVXLatLon1->setLocked(true);
    pl->addWidget(QVXLatLon1);
    grid->addWidget(fraPosition, row++, 0, 1, 2);
    cmdOK = new QPushButton(QStringLiteral("OK"), this);
    grid->addWidget(cmdOK, row, 0, 1, 2);
    connect(cmdOK, &QPushButton::clicked, this, &QDialog::close);
    connect(QVXLatLon1, &QVXLatLon::DblClick, this, &frmInfoMapCenter::QVXLatLon1_DblClick);
    // The contents alone are narrower than the caption: wide enough for the
    // caption in a bold title font beside the window manager's icon and
    // buttons, so the title bar does not cut it.
    QFont bold = font();
    bold.setBold(true);
    setMinimumWidth(std::max(minimumSizeHint().width(),
                             QFontMetrics(bold).horizontalAdvance(windowTitle()) + kTitleBarButtons_px));
}

frmInfoMapCenter::~frmInfoMapCenter()
{
    if (Loaded() == this)
        Loaded() = nullptr;
}

void frmInfoMapCenter::closeEvent(QCloseEvent* event)
{
    // Cleared already at closing, because the delete-on-close happens later; until then Instance
    // would return a form that is going away.
    if (Loaded() == this)
        Loaded() = nullptr;
    QDialog::closeEvent(event);
}

void frmInfoMapCenter::Form_Load()
{
    SetVals();
}

void frmInfoMapCenter::QVXLatLon1_DblClick()
{
    // Steps through 0, 1, 2 and back to 0.
    const int next = QVXLatLon1->Resolution() + 1;
    QVXLatLon1->setResolution(next > 2 ? 0 : next);
}

void frmInfoMapCenter::SetVals()
{
    using namespace modMapCentreInfo;
    // Counts the steps for the error report. If one throws, the values set before it stay and the
    // later ones keep their former text.
    int line = 1;
    try {
        const MapStateData& m = MapState();
        const double lat = m.Centre().Lat(), lon = m.Centre().Lon();
        line = 2;
        // Needed whatever datum is displayed, since the conductivity lookup takes NAD27
        // coordinates.
        const GeoPlace p27 = m.Centre().ToNad27();
        const double lat27 = p27.Lat(), lon27 = p27.Lon();
        const QString app = Globals().AppTitle;
        line = 3;
        // One flag decides the datum, both coordinates and the box title; they must change
        // together, or the title would name the wrong datum for the numbers.
        const bool nad27 = !storedflags::Read(storedflags::kDatumNAD83);
        QVXLatLon1->setDatum(nad27 ? Datum::NAD27 : Datum::NAD83);
        QVXLatLon1->setLatDDeg(nad27 ? lat27 : lat);
        QVXLatLon1->setLonDDeg(nad27 ? lon27 : lon);
        fraPosition->setTitle(nad27 ? QStringLiteral("Lat/Long [NAD27]:") : QStringLiteral("Lat/Long [NAD83]:"));
        line = 4;
        // The source the map draws, as the map options show it; with none
        // (-1) the position alone is shown.
        const int code = modPropagation::MapTerrainCode();
        if (code == -1)
            return;
        line = 5;
        if (const RasterGrid* reader = modPropagation::TerrainReaderFor(code)) {
            std::array<HATRadInfo, 12> rads{};
            // The limit of 32767 is the largest value a 16-bit integer holds, so the cast cannot
            // overflow.
            const auto points = static_cast<std::int16_t>(
                SettingInt(app, QStringLiteral("Contour"), QStringLiteral("Con_NumPoints"), 300, 2, 32767));
            // All twelve entries are prepared, although only the first eight are needed for
            // classes other than "DX".
            for (HATRadInfo& r : rads) {
                r.Valid = -1;
                r.NumPoints = points;
            }
            std::int16_t n = static_cast<std::int16_t>(RadialCount(m.JobClass));
            lblHAT->setText(ElevationText(modPropagation::HAT_N_RadsSilent(lat, lon, *reader, n, rads)));
        } else {
            // -9999 lies below the -9900 limit, so the label reads "Error" while the remaining
            // values are still worked out.
            lblHAT->setText(ElevationText(-9999));
        }
        line = 6;
        // The site is converted to NAD83 first, so that both ends of the distance are in the same
        // datum as the centre's lat and lon.
        lblDist->setText(QString::number(GeoCalc::Instance().Distance(m.Site().ToNad83().Lat(), m.Site().ToNad83().Lon(), lat, lon), 'f', 1));
        line = 7;
        lblAMSL->setText(ElevationText(modPropagation::GetAMSL(lat, lon, static_cast<std::int16_t>(code))));
        line = 8;
        lblCond->setText(ConductivityText(Conductivity() ? Conductivity()(lat27, lon27) : std::nullopt));
    } catch (...) {
        bool show = true;
        modErrorTrap::ErrTrap("frmInfoMapCenter:SetVals:" + std::to_string(line), show, std::current_exception());
    }
}
