/*
 * Computes and draws the terrain profile of one radial and answers the mouse over it. Form_Load
 * takes the radial index and the radial count from shared state, then drawLine copies the record's
 * heights into model_ and runs Curvature, MinMaxAv and Extent in that order, as each needs what
 * the one before it left. The picture points at the same model, so a repaint shows whatever model_
 * holds then. Mouse positions travel back in km through a callback to the window, which sets the
 * marker. drawing_ and pending_ hold the read-out back until a drawing has finished.
 */
#include "app/terrain/windows/frmRadProfile.h"

#include "app/core/StoredFlags.h"
#include "app/core/BasicVal.h"
#include "app/core/modDegreesText.h"
#include "app/core/modErrorTrap.h"
#include "app/core/modGlobals.h"
#include "app/core/modSettings.h"
#include "app/core/windows/modUtilForm.h"
#include "app/core/modUtils.h"
#include "app/terrain/TerrainUi.h"
#include "app/terrain/windows/TerrainForms.h"
#include "app/terrain/windows/frmPickRadials.h"
#include "app/terrain/modPropagation.h"
#include "platform/tools/GeoPlace.h"
#include "platform/tools/SettingsStore.h"

#include <QCloseEvent>
#include <QGridLayout>
#include <QGroupBox>
#include <QMouseEvent>
#include <QPainter>
#include <QPainterPath>

#include <cmath>

namespace {

constexpr const char* kName = "frmRadProfile";

QString F1(double v) { return QString::number(v, 'f', 1); }

// Must be called from inside a catch block, because std::current_exception is null outside one.
void RadProfileTrap(const char* procedure)
{
    bool show = true;
    modErrorTrap::ErrTrap(std::string(kName) + ":" + procedure + ":1", show, std::current_exception());
}

}  // namespace

// ---- the numbers -----------------------------------------------------------

void RadialProfileModel::Curvature()
{
    // The radial is treated as a chord L km long under an arc of the enlarged earth, and the bulge
    // is the arc's height above that chord in metres. Re comes to 8495 km, so the middle rises
    // about 13 * 13 / (8 * 8495) km, or 2.5 m.
    const double L = kLength_km;
    const double Re = std::nearbyint(kEarthRadius_m / 1000.0 * 4.0 / 3.0);
    const double half = std::sqrt(4 * Re * Re - L * L) * 0.5;
    // ArcSin(-x) plus a quarter turn is the arc cosine of x, so theta is the angle the chord spans
    // at the earth's centre, by the cosine rule.
    const double theta = modUtils::ArcSin(-(1 - L * L / (2 * Re * Re))) + 2 * std::atan(1.0);
    // The points lie evenly over the chord, the first and the last at its ends (no bulge).
    const double dTheta = P > 1 ? theta / (P - 1) : 0.0;
    // Zeroes every point first; the loop then fills the inner points, so both ends stay exactly 0.
    bulge.assign(static_cast<std::size_t>(P), 0.0f);
    for (int k = 1; k < P - 1; ++k)
        bulge[static_cast<std::size_t>(k)] = static_cast<float>((Re * std::cos(theta / 2 - k * dTheta) - half) * 1000);
}

// Needs P, heights and bulge set beforehand; at() throws when heights is empty or either list is
// too short. maxH and minH are bare terrain, while cMax and cMin include the bulge.
void RadialProfileModel::MinMaxAv()
{
    maxH = minH = cMax = cMin = heights.at(0);
    double sum = std::nearbyint(heights[0]);
    for (int i = 2; i <= P; ++i) {
        const auto k = static_cast<std::size_t>(i - 1);
        // Rounding at every step makes the average differ from a plain mean: 10.4 and 10.4 sum to
        // 10, then 20, which gives 10.0.
        sum = std::nearbyint(sum + heights.at(k));
        const float c = heights[k] + bulge.at(k);
        cMax = std::max(cMax, c);
        cMin = std::min(cMin, c);
        maxH = std::max(maxH, heights[k]);
        minH = std::min(minH, heights[k]);
    }
    avg = static_cast<float>(sum / P);
}

// Flatter terrain gets a larger factor and so more empty space above it. With heights and curve
// both running from 100 to 150, the span of 50 selects 1.5, giving bottom 85 and top 270.
void RadialProfileModel::Extent()
{
    const float span = maxH - minH;
    const float factor = span < 10 ? 5.0f : (span < 100 ? 1.5f : 1.0f);
    bottom = cMin - 0.1f * cMax;
    top = factor * (1.2f * cMax);
}

// offset is kept from one level to the next, so the upward shifts add up. With bottom 85 and top
// 270 the step is 62 and the levels are 90, 160, 230 and 300.
std::vector<int> RadialProfileModel::Levels() const
{
    std::vector<int> out;
    const double hStep = std::nearbyint(std::fabs(top - bottom) / 3.0);
    double offset = 0;
    for (int j = 0; j <= 3; ++j) {
        double y = bottom + bulge.at(0) + j * hStep + offset;
        while (static_cast<long long>(std::nearbyint(y)) % 10 != 0) {
            offset += 1;
            y = bottom + bulge[0] + j * hStep + offset;
        }
        out.push_back(static_cast<int>(std::nearbyint(y)));
    }
    return out;
}

// Interpolates linearly between the two points around x_km. With a step of 0.26 km, 0.65 km gives
// k = 3 and t = 0.5, halfway between indexes 2 and 3. On false both outputs are left untouched,
// which includes x_km exactly at the last point.
bool RadialProfileModel::ReadOut(double x_km, float& elevation, float& withBulge) const
{
    if (!(step > 0))
        return false;
    const int k = static_cast<int>(std::floor(x_km / step)) + 1;
    if (k < 1 || k + 1 > P)
        return false;
    const double t = (x_km - (k - 1) * step) / step;
    const auto a = static_cast<std::size_t>(k - 1), b = static_cast<std::size_t>(k);
    const double bb = bulge[a] + (bulge[b] - bulge[a]) * t;
    const double y = heights[a] + bb + (heights[b] - heights[a]) * t;
    withBulge = static_cast<float>(y);
    elevation = static_cast<float>(y - bb);
    return true;
}

// ---- the picture -----------------------------------------------------------

void ProfilePicture::paintEvent(QPaintEvent*)
{
    QPainter p(this);
    p.fillRect(rect(), Qt::white);
    if (!model || model->P < 2)
        return;
    const RadialProfileModel& m = *model;
    const double right = (m.P - 1) * m.step;
    const double sx = width() / right, sy = height() / (m.top - m.bottom);
    // Maps km and metres to pixels; y is flipped because widget coordinates grow downwards.
    auto at = [&](double x, double y) { return QPointF(x * sx, (m.top - y) * sy); };
    // Profile: the computed points black, the rest red.
    QPointF last = at(0, m.heights[0]);
    for (int i = 2; i <= m.P; ++i) {
        const auto k = static_cast<std::size_t>(i - 1);
        const QPointF next = at((i - 1) * m.step, m.heights[k] + m.bulge[k]);
        // A segment takes its colour from its far end, so the one leading from the last computed
        // point to the next is already red.
        p.setPen(i <= numPoints ? QColor(Qt::black) : QColor(255, 0, 0));
        p.drawLine(last, next);
        last = next;
    }
    // Height levels following the bulge, with their labels.
    const std::vector<int> levels = m.Levels();
    p.setPen(QColor(0, 255, 0));
    for (const int y : levels) {
        // Taking off the first point's bulge lets the line start at y on the left edge and then
        // rise and fall with the bulge.
        const double base = y - m.bulge[0];
        QPointF from = at(0, y);
        for (int i = 2; i <= m.P; ++i) {
            const QPointF to = at((i - 1) * m.step, base + m.bulge[static_cast<std::size_t>(i - 1)]);
            p.drawLine(from, to);
            from = to;
        }
        p.drawText(at(m.step, y), QString::number(y));
    }
    // Distance marks at c/2, 3c/2, 5c/2 km.
    int c = static_cast<int>(std::nearbyint(RadialProfileModel::kLength_km / 3));
    if (c == 0)
        c = 1;
    p.setPen(QColor(255, 0, 255));
    for (const double x : {c / 2.0, 3 * c / 2.0, 5 * c / 2.0}) {
        p.drawLine(at(x, m.bottom), at(x, m.top));
        p.drawText(at(x, m.top) + QPointF(2, 12), QString::number(static_cast<int>(std::nearbyint(x))));
    }
    if (haveMarker) {
        p.setPen(Qt::black);
        p.setBrush(QColor(0, 255, 255));
        // Comes to 1/200 of the widget's width in pixels, whatever the profile's length.
        const double r = std::fabs(right / 200) * sx;
        p.drawEllipse(at(marker.x(), marker.y()), r, r);
    }
}

void ProfilePicture::mouseMoveEvent(QMouseEvent* e)
{
    // Inverts the horizontal scale of paintEvent, so both must keep using (P - 1) * step as the
    // full width.
    if (model && model->P >= 2 && mouseMoved)
        mouseMoved(e->position().x() / width() * (model->P - 1) * model->step);
}

// ---- the window --------------------------------------------------------------

frmRadProfile::frmRadProfile(QWidget* parent) : QDialog(parent)
{
    setObjectName(QString::fromLatin1(kName));
    setWindowTitle(QStringLiteral("Radial Profile"));
    auto* grid = new QGridLayout(this);
    Picture1 = new ProfilePicture(this);
    Picture1->setMinimumSize(480, 260);
    // Without tracking, Qt delivers move events only while a button is held down.
    Picture1->setMouseTracking(true);
    Picture1->model = &model_;
    Picture1->mouseMoved = [this](double x) { Picture1_MouseMove(x); };
    grid->addWidget(Picture1, 0, 0, 1, 4);

    // Builds a titled group with the value label in column 0 and its caption beside it, and stores
    // each new label through the given member pointer. A null caption leaves the value alone in
    // its row.
    auto box = [this](const QString& title, std::initializer_list<std::pair<const char*, QLabel**>> rows) {
        auto* g = new QGroupBox(title, this);
        auto* l = new QGridLayout(g);
        int row = 0;
        for (auto [caption, label] : rows) {
            *label = new QLabel(g);
            l->addWidget(*label, row, 0);
            if (caption)
                l->addWidget(new QLabel(QString::fromLatin1(caption), g), row, 1);
            ++row;
        }
        return g;
    };
    grid->addWidget(box(QStringLiteral("Cursor"), {{"km from Start", &lblCurPosn}, {"AMSL", &lblCurHt}}), 1, 0);
    QGroupBox* start = box(QStringLiteral("Start Point"), {{nullptr, &lblSLat}, {nullptr, &lblSLon}, {"AMSL", &lblSAMSL}});
    QGroupBox* end = box(QStringLiteral("End Point"), {{nullptr, &lblELat}, {nullptr, &lblELon}, {"AMSL", &lblEAMSL}});
    grid->addWidget(start, 1, 1);
    grid->addWidget(end, 1, 2);
    grid->addWidget(box(QStringLiteral("Profile"), {{"Range km", &lblDist}, {"Bearing", &lblAzd}, {"Maximum", &lblMaxHt},
                                                    {"Minimum", &lblMinHt}, {"Average", &lblAvHt}}),
                    1, 3);
    cmdExit = new QPushButton(QStringLiteral("Close"), this);
    grid->addWidget(cmdExit, 2, 3);
    connect(cmdExit, &QPushButton::clicked, this, [this] { cmdExit_Click(); });
    // Form_Load finds the two groups by these names and uses the result unchecked, so the names
    // must match there.
    start->setObjectName(QStringLiteral("Frame2"));
    end->setObjectName(QStringLiteral("Frame3"));
}

frmRadProfile::~frmRadProfile() = default;

std::function<void(frmRadProfile&)>& frmRadProfile::ModalDriverForTesting()
{
    static std::function<void(frmRadProfile&)> driver;
    return driver;
}

void frmRadProfile::Form_Load()
{
    try {
        LoadFormPlace(*this, kName);
        // The tag starts with the index, so "12:frmPickRadials" gives radial 12; the name after
        // the colon decides below where the radial count comes from.
        r_ = modPropagation::RoundHalfEven(Val(gCallerTag));
        if (gCallerTag.contains(QLatin1String("frmPickRadials")))
            n_ = frmPickRadials::numRads;
        else
            n_ = TerrainUi().currentContourNumRads ? TerrainUi().currentContourNumRads() : 0;
        loaded_ = true;
        datum_ = storedflags::ReadText(storedflags::kDatumNAD83);
        findChild<QGroupBox*>(QStringLiteral("Frame2"))->setTitle(QStringLiteral("Start Point ") + datum_);
        findChild<QGroupBox*>(QStringLiteral("Frame3"))->setTitle(QStringLiteral("End Point ") + datum_);
        // Set before drawLine, which clears it on success. If drawLine returns early or fails, it
        // stays true and mouse moves are ignored.
        pending_ = true;
        drawing_ = false;
        setWindowTitle(QStringLiteral("Radial Profile"));
        drawLine();
    } catch (...) {
        RadProfileTrap("Form_Load");
    }
}

void frmRadProfile::drawLine()
{
    try {
        const int P = modPropagation::RoundHalfEven(
            modPropagation::ContourNumber(QStringLiteral("Con_NumPoints"), 51));
        // Also keeps the bearing below from dividing by zero.
        if (n_ == 0)
            return;
        drawing_ = true;
        Picture1->haveMarker = false;
        const HATRadInfo& rec = gHATRadInfo.at(static_cast<std::size_t>(r_));
        // Checked before the copy below, which takes P heights from the record. The throw lands in
        // this function's own catch and is reported there.
        if (P < 2 || P > HATRadInfo::kMaxPoints || rec.NumPoints > P)
            throw std::out_of_range("Subscript out of range");
        auto show = [this](double lat, double lon, QLabel* latL, QLabel* lonL) {
            // The record's positions are taken as NAD-83 and converted just for display when the
            // stored datum is NAD-27.
            GeoPlace shown = GeoPlace::Nad83(lat, lon);
            if (DatumNamed(datum_) == Datum::NAD27)
                shown = shown.ToNad27();
            latL->setText(modMapping::fDDtoDMS(shown.Lat()));
            lonL->setText(modMapping::fDDtoDMS(shown.Lon()));
        };
        show(rec.FirstLat, rec.FirstLon, lblSLat, lblSLon);
        show(rec.LastLat, rec.LastLon, lblELat, lblELon);
        // Radials are evenly spaced from 0 degrees: index 1 of 8 gives 45, shown as 045.
        const int bearing = modPropagation::RoundHalfEven(360.0 / n_ * r_);
        lblDist->setText(F1(RadialProfileModel::kLength_km));
        lblAzd->setText(QStringLiteral("%1").arg(bearing, 3, 10, QLatin1Char('0')));
        model_.P = P;
        model_.step = modPropagation::PointDistance(static_cast<float>(RadialProfileModel::kLength_km), P, 1);
        model_.Curvature();
        model_.heights.assign(rec.Heights.begin(), rec.Heights.begin() + P);
        model_.MinMaxAv();
        lblSAMSL->setText(F1(model_.heights.front()));
        lblEAMSL->setText(F1(model_.heights.back()));
        lblAvHt->setText(F1(model_.avg));
        lblMaxHt->setText(F1(model_.maxH));
        lblMinHt->setText(F1(model_.minH));
        model_.Extent();
        Picture1->numPoints = rec.NumPoints;
        Picture1->update();
        pending_ = false;
        drawing_ = false;
    } catch (...) {
        RadProfileTrap("drawLine");
    }
}

void frmRadProfile::Picture1_MouseMove(double x_km)
{
    // Skips moves that arrive before the model is complete.
    if (drawing_ || pending_)
        return;
    try {
        float elevation = 0, withBulge = 0;
        if (!model_.ReadOut(x_km, elevation, withBulge))
            return;
        lblCurPosn->setText(QString::number(x_km, 'f', 2));
        lblCurHt->setText(F1(elevation));
        Picture1->haveMarker = true;
        // The marker uses the height with the bulge so that it sits on the drawn line, while the
        // label shows the bare terrain.
        Picture1->marker = QPointF(x_km, withBulge);
        Picture1->update();
    } catch (...) {
        RadProfileTrap("Picture1_MouseMove");
    }
}

void frmRadProfile::cmdExit_Click()
{
    // hide() raises no close event, so the unload has to be called here.
    Form_Unload();
    hide();
}

void frmRadProfile::closeEvent(QCloseEvent* e)
{
    Form_Unload();
    QDialog::closeEvent(e);
}

void frmRadProfile::Form_Unload()
{
    if (!loaded_)
        return;
    try {
        // Cleared before the call, so the unload runs once per load even if it throws or several
        // closing paths reach it.
        loaded_ = false;
        UnloadFormPlace(*this, kName);
    } catch (...) {
        RadProfileTrap("Form_Unload");
    }
}

void frmRadProfile::ShowModal()
{
    Form_Load();
    RunModal(*this, ModalDriverForTesting());
    // Covers a modal run that ended without unloading; otherwise it does nothing.
    Form_Unload();
}
