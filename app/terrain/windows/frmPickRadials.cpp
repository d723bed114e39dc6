/*
 * Runs the modal picker in which the user ticks radials, shortens them and accepts a height of
 * average terrain. The caller sets numRads and fills gHATRadInfo, calls ShowModal, then reads
 * Result and the Valid marks. ShowModal loads the form, runs the modal loop and unloads it. A
 * slider move goes through Slider1_Scroll to updateHAT, which computes on the copy WorkRad_;
 * Slider1_MouseUp stores that copy in gHATRadInfo. PublishPick mirrors the ticks into the state
 * the map draws from, and Updating_ keeps changes made by code from running the handlers again.
 */
#include "app/terrain/windows/frmPickRadials.h"

#include "app/core/BasicVal.h"
#include "app/core/modErrorTrap.h"
#include "app/core/windows/modUtilForm.h"
#include "app/draw/DrawHost.h"
#include "app/terrain/TerrainUi.h"
#include "app/terrain/windows/TerrainForms.h"
#include "app/terrain/windows/frmRadProfile.h"
#include "app/terrain/modPropagation.h"

#include <QApplication>
#include <QCloseEvent>
#include <QFontMetricsF>
#include <QPainter>

#include <algorithm>
#include <cmath>

namespace {

// One name serves as the key of the saved position, the open-window entry, the prefix of error
// reports and the caller tag handed to frmRadProfile, so a change here reaches all four.
constexpr const char* kName = "frmPickRadials";

// The layout's twips were laid out for a system font about 5 pixels wide a
// character; a wider font (DejaVu Sans is about 7) gets a dialog as much
// larger, so no caption or label is cut off.
double FontScale()
{
    // Measured once, at the first call, so a font set later is not followed. A 7-pixel average
    // gives 1.4; a font narrower than 5 pixels leaves the layout at 1.0.
    static const double scale = std::max(1.0, QFontMetricsF(QApplication::font()).averageCharWidth() / 5.0);
    return scale;
}

// Twips of the layout to pixels (1440 twips to the inch at 96 pixels).
int Px(int twips) { return static_cast<int>(std::lround(twips / 15.0 * FontScale())); }
void Place(QWidget* w, int left, int top, int width, int height)
{
    w->setGeometry(Px(left), Px(top), Px(width), Px(height));
}

QString F1(double v) { return QString::number(v, 'f', 1); }  // "###0.0"
// "####.#": the point always shown, at most one decimal.
QString Fmt41(double v)
{
    QString s = QString::number(v, 'f', 1);
    if (s.endsWith(QLatin1String(".0")))
        s.chop(1);
    // The leading zero goes as well: 0.5 shows as ".5" and -0.5 as "-.5", while 12.0 has already
    // become "12.".
    if (s.startsWith(QLatin1String("0.")))
        s.remove(0, 1);
    else if (s.startsWith(QLatin1String("-0.")))
        s.remove(1, 1);
    return s;
}
QString Km(double v) { return QString::number(v, 'f', 2) + QStringLiteral("km"); }  // "#0.00km"
// A radial cut to its first k of P points reaches its k-th point: the points lie evenly from
// the segment's start to its end, 13 km further (0 km for none or one).
double CutLength(int k, int P) { return k < 1 ? 0.0 : modPropagation::PointDistance(13.0f, P, k - 1); }
// Rounds to a whole number, halves to even, and pads to three digits: 45 gives "045".
QString Three(double v) { return QStringLiteral("%1").arg(static_cast<int>(std::nearbyint(v)), 3, 10, QLatin1Char('0')); }

int PointSetting(const char* def)
{
    return modPropagation::RoundHalfEven(
        modPropagation::ContourNumber(QStringLiteral("Con_NumPoints"), QString::fromLatin1(def).toDouble()));
}

// Points to the picker between Form_Load and Form_Unload and does not own it. The destructor
// clears it too, so the map's state never refers to a dialog that is gone.
frmPickRadials* g_loaded = nullptr;

// What the map draws: the loaded picker's radial count and ticks.
void PublishPick()
{
    RadialPickState& pick = RadialPick();
    pick.loaded = g_loaded != nullptr;
    pick.numRads = frmPickRadials::numRads;
    // With no picker loaded each tick is published as false, so clearing g_loaded and publishing
    // again is enough to take the ticks off the map's state.
    for (std::size_t i = 0; i < pick.ticked.size(); ++i)
        pick.ticked[i] = g_loaded && g_loaded->cbxRadial[i] && g_loaded->cbxRadial[i]->isChecked();
}

void DrawRadial()
{
    // Published first, so that the drawing hook finds the present ticks. The hook is optional.
    PublishPick();
    if (TerrainUi().drawRadial)
        TerrainUi().drawRadial();
}

}  // namespace

// Static because the count is chosen before the dialog loads: Form_Load reads it to lay out 8 or
// 12 radials.
std::int16_t frmPickRadials::numRads = 8;
// "Cancel" is the resting value. OKButton_Click and cmdNumRads_Click replace it; every other way
// out leaves it standing, and frmHAAT::ShowModal tests for it after loading.
QString frmPickRadials::Result = QStringLiteral("Cancel");
// Working copy of one radial while the slider moves; workRadFor_ tells which radial it belongs to,
// -1 for none since loading.
HATRadInfo frmPickRadials::WorkRad_{};

void RadialStar::paintEvent(QPaintEvent*)
{
    QPainter p(this);
    p.setRenderHint(QPainter::Antialiasing);
    // Tips are held in a 1600 by 1600 design square centred on (800, 800), with y upwards. Widget
    // y runs downwards, hence 800 - y: the tip (0, 450) is drawn at (800, 350), above the centre.
    const double sx = width() / 1600.0, sy = height() / 1600.0;
    const QPointF centre(800 * sx, 800 * sy);
    for (std::size_t i = 0; i < 12; ++i) {
        if (!visible[i])
            continue;
        p.setPen(QPen(colour[i], lineWidth[i]));
        p.drawLine(centre, QPointF((tip[i].x() + 800) * sx, (800 - tip[i].y()) * sy));
    }
}

frmPickRadials::frmPickRadials(QWidget* parent) : QDialog(parent)
{
    setObjectName(QString::fromLatin1(kName));
    setWindowFlags(Qt::Dialog | Qt::MSWindowsFixedSizeDialogHint | Qt::WindowTitleHint | Qt::WindowCloseButtonHint);
    setFixedSize(Px(5040), Px(5040));

    Frame1 = new QGroupBox(QStringLiteral("Radial Details:"), this);
    // The label comes in by reference to the pointer, so the call fills the member (MinHt, MaxHt
    // or MeanHt) as well as returning the frame.
    auto valueFrame = [this](const char* caption, QLabel*& label) {
        auto* f = new QGroupBox(QString::fromLatin1(caption), Frame1);
        label = new QLabel(f);
        label->setAlignment(Qt::AlignCenter);
        return f;
    };
    QGroupBox* Frame2 = valueFrame("Min", MinHt);
    QGroupBox* Frame3 = valueFrame("Max", MaxHt);
    QGroupBox* Frame4 = valueFrame("Average", MeanHt);
    lblCurrentRad = new QLabel(Frame1);
    lblLength = new QLabel(Frame1);
    cmdProfile = new QPushButton(QStringLiteral("Profile"), Frame1);

    Frame8 = new QGroupBox(QStringLiteral("Select Radials:"), this);
    Picture8 = new RadialStar(this);
    for (std::size_t i = 0; i < 12; ++i) {
        lbl8[i] = new ClickLabel(Picture8);
        lbl8[i]->setAutoFillBackground(true);
        lbl8[i]->setCursor(Qt::PointingHandCursor);
        connect(lbl8[i], &ClickLabel::clicked, this, [this, i] { lbl8_Click(static_cast<int>(i)); });
        cbxRadial[i] = new QCheckBox(Frame8);
        // toggled also fires when code changes a tick. The map's state is therefore published on
        // every change, and Updating_ is what holds back the recomputation inside cbxRadial_Click.
        connect(cbxRadial[i], &QCheckBox::toggled, this, [this, i] {
            PublishPick();
            cbxRadial_Click(static_cast<int>(i));
        });
    }
    for (std::size_t i = 0; i < 2; ++i) {
        cmd8[i] = new QToolButton(Frame8);
        cmd8[i]->setText(i == 0 ? QStringLiteral("\u21BB") : QStringLiteral("\u21BA"));  // clockwise, anticlockwise
        connect(cmd8[i], &QToolButton::clicked, this, [this, i] { cmd8_Click(static_cast<int>(i)); });
    }
    QGroupBox* Frame6 = new QGroupBox(QStringLiteral("HAT"), Frame8);
    lblHAT = new QLabel(Frame6);
    lblHAT->setAlignment(Qt::AlignCenter);

    QGroupBox* Frame7 = new QGroupBox(QStringLiteral("Manual Override:"), this);
    cbxManual = new QCheckBox(QStringLiteral("Use This Value for HAT."), Frame7);
    tbxManual = new QLineEdit(Frame7);
    tbxManual->setEnabled(false);
    connect(cbxManual, &QCheckBox::toggled, this, [this] { cbxManual_Click(); });

    QGroupBox* Frame5 = new QGroupBox(QStringLiteral("Length"), this);
    Slider1 = new QSlider(Qt::Vertical, Frame5);
    // The slider holds the number of points kept, negated: -40 means the first 40 points. Every
    // reader flips the sign, and a value past the range is clamped, so a count above 64 shows as
    // 64.
    Slider1->setRange(-64, 0);
    Slider1->setInvertedAppearance(true);  // -64 at the top: up lengthens the radial
    Slider1->setSingleStep(1);
    Slider1->setPageStep(15);
    Slider1->setTickInterval(2);
    Slider1->setTickPosition(QSlider::TicksRight);
    connect(Slider1, &QSlider::valueChanged, this, [this] { Slider1_Scroll(); });
    connect(Slider1, &QSlider::sliderReleased, this, [this] { Slider1_MouseUp(); });

    OKButton = new QPushButton(QStringLiteral("OK"), this);
    OKButton->setDefault(true);
    CancelButton = new QPushButton(QStringLiteral("Skip"), this);
    cmdNumRads = new QPushButton(this);
    connect(OKButton, &QPushButton::clicked, this, [this] { OKButton_Click(); });
    connect(CancelButton, &QPushButton::clicked, this, [this] { CancelButton_Click(); });
    connect(cmdNumRads, &QPushButton::clicked, this, [this] { cmdNumRads_Click(); });
    connect(cmdProfile, &QPushButton::clicked, this, [this] { cmdProfile_Click(); });

    // Design places of the slider frame and the length label.
    Place(Frame5, 2640, 0, 1095, 4935);
    Place(Slider1, 240, 240, 615, 4575);
    Place(Frame2, 240, 240, 855, 495);
    Place(Frame3, 240, 735, 855, 495);
    Place(Frame4, 240, 1230, 855, 495);
    Place(Frame6, 1800, 0, 855, 495);
    Place(Frame7, 0, 4080, 2655, 855);
}

frmPickRadials::~frmPickRadials()
{
    // Covers a dialog destroyed while still loaded. The pointer is cleared before publishing, so
    // PublishPick does not read this object's boxes.
    if (g_loaded == this) {
        g_loaded = nullptr;
        PublishPick();
    }
}

frmPickRadials* frmPickRadials::Loaded() { return g_loaded; }

std::function<void(frmPickRadials&)>& frmPickRadials::ModalDriverForTesting()
{
    static std::function<void(frmPickRadials&)> driver;
    return driver;
}

// Call it from inside a catch block: it reports std::current_exception(), which is empty
// elsewhere.
void frmPickRadials::Trap(const char* procedure)
{
    bool show = true;
    modErrorTrap::ErrTrap(std::string(kName) + ":" + procedure + ":1", show, std::current_exception());
}

void frmPickRadials::LayoutControls()
{
    Place(Frame1, 0, 0, 2655, 1935);
    Place(MinHt, 0, 240, 855, 255);
    Place(MaxHt, 0, 240, 855, 255);
    Place(MeanHt, 0, 240, 855, 255);
    Place(lblCurrentRad, 1200, 240, 1335, 255);
    Place(lblLength, 1200, 840, 1335, 255);
    Place(cmdProfile, 1320, 1320, 1095, 375);
    Place(Frame8, 0, 1920, 2655, 2175);
    // The star is a child of the dialog, not of Frame8, though it lies over that frame. Its place
    // is therefore in dialog coordinates, and the raise at the end keeps the frame from covering
    // it.
    Place(Picture8, 120, 2280, 1600, 1600);
    Place(lblHAT, 0, 240, 855, 255);
    Place(cmd8[0], 1920, 600, 495, 495);
    Place(cmd8[1], 1920, 1560, 495, 495);
    // All twelve boxes share one spot; Choose and init keep just the current radial's box visible.
    for (auto* c : cbxRadial)
        Place(c, 1800, 1200, 615, 255);
    // The override box is as wide as its caption; its value box sits beside
    // it where the frame has room, else under it, and the frame and the
    // window grow to hold both.
    cbxManual->move(Px(120), Px(240));
    cbxManual->resize(cbxManual->sizeHint().width(), std::max(cbxManual->sizeHint().height(), Px(255)));
    QWidget* frame = cbxManual->parentWidget();
    QPoint at(cbxManual->geometry().right() + Px(105), Px(360));
    // At scale 1 the frame is 177 pixels wide and the value box 49, with 8 left free at the edge:
    // the box stays beside the caption up to x = 120 and goes below it from there on.
    if (at.x() + Px(735) > frame->width() - Px(120))
        at = QPoint(cbxManual->x(), cbxManual->geometry().bottom() + Px(60));
    tbxManual->setGeometry(at.x(), at.y(), Px(735), tbxManual->height());
    frame->resize(frame->width(), std::max(frame->height(), tbxManual->geometry().bottom() + Px(120)));
    setFixedSize(width(), std::max(Px(5040), frame->geometry().bottom() + Px(105)));
    Place(OKButton, 3840, 240, 1095, 375);
    Place(CancelButton, 3840, 840, 1095, 375);
    Place(cmdNumRads, 3840, 4560, 1095, 375);
    Picture8->raise();
}

void frmPickRadials::Form_Load()
{
    try {
        LoadFormPlace(*this, kName);
        // Cleared before init, whose updateVals and tick handlers do nothing while it is set.
        Updating_ = false;
        cmdNumRads->setEnabled(false);
        // Must precede init: InitStar scales the labels' places by the star's actual size.
        LayoutControls();
        tbxManual->clear();
        // Set ahead of init so that the ticks made there are published as those of a loaded
        // picker.
        g_loaded = this;
        PublishPick();
        loaded_ = true;
        // No radial has been worked on yet, so a slider release without a move computes a fresh
        // copy instead of storing one left by an earlier dialog.
        workRadFor_ = -1;
        setWindowTitle(gCallerTag + QLatin1Char(' '));
        Is8Rads_ = numRads == 8;
        if (Is8Rads_)
            init(8, 45);
        else
            init(12, 30);
        // The override starts from the computed average, ready to be edited.
        tbxManual->setText(lblHAT->text());
        // Result is static and still holds the last dialog's answer until this line.
        Result = QStringLiteral("Cancel");
        cmdNumRads->setEnabled(true);
    } catch (...) {
        Trap("Form_Load");
    }
}

void frmPickRadials::init(int n, int stepDeg)
{
    try {
        CurrentRad_ = 0;
        updateVals();
        // Comes before the ticks are set: it resets each line to width 1, and each tick's handler
        // then widens the line to 3 through ShowCheckedHat.
        InitStar(n);
        float sum = 0;
        int count = 0;
        for (int i = 0; i < n; ++i) {
            const auto k = static_cast<std::size_t>(i);
            cbxRadial[k]->setVisible(false);
            cbxRadial[k]->setText(Three(i * stepDeg));
            Picture8->colour[k] = Qt::black;
            // A record list shorter than n leaves the remaining radials unticked instead of being
            // read past its end.
            if (k < gHATRadInfo.size() && gHATRadInfo[k].Valid != 0) {
                cbxRadial[k]->setChecked(true);
                sum += gHATRadInfo[k].AvgHeight;
                ++count;
            } else {
                cbxRadial[k]->setChecked(false);
            }
            gRadialDrawn[k] = -1;
        }
        DrawRadial();
        // The mean of the ticked radials' own averages: 100, 120 and 140 give "120.0". Written
        // after the loop, it replaces the text the tick handlers left on the way; without ticks it
        // is "0", which also avoids a division by zero.
        lblHAT->setText(count > 0 ? F1(sum / static_cast<float>(count)) : QStringLiteral("0"));
        CurrentRad_ = 0;
        cbxRadial[0]->setVisible(true);
        Picture8->colour[0] = Qt::red;
        Picture8->update();
        cmdNumRads->setText(n == 12 ? QStringLiteral("8 Radials") : QStringLiteral("12 Radials"));
        SetSlider(gHATRadInfo.empty() ? 0 : -gHATRadInfo[0].NumPoints);
    } catch (...) {
        Trap(n == 12 ? "init12" : "init8");
    }
}

void frmPickRadials::InitStar(int n)
{
    const int step = static_cast<int>(std::nearbyint(360.0 / n));
    const double sx = Picture8->width() / 1600.0, sy = Picture8->height() / 1600.0;
    // Runs over all twelve slots whatever n is, so that with 8 radials the last four lines, labels
    // and boxes are hidden.
    for (int i = 0; i < 12; ++i) {
        const auto k = static_cast<std::size_t>(i);
        if (i >= n) {
            Picture8->visible[k] = false;
            lbl8[k]->setVisible(false);
            cbxRadial[k]->setVisible(false);
            continue;
        }
        // Degrees clockwise from the top, so sine gives x and cosine gives y. With 8 radials i = 2
        // is 90 degrees and its tip is (450, 0), to the right.
        const float a = static_cast<float>(i * step * M_PI / 180.0);
        Picture8->tip[k] = QPointF(std::sin(a) * 450, std::cos(a) * 450);
        Picture8->visible[k] = true;
        Picture8->lineWidth[k] = 1;
        double left = std::sin(a) * 475, top = std::cos(a) * 475;
        // A label is placed by its upper left corner, so those left of or above the centre are
        // pushed further out to clear the line. At 0 degrees top goes from 475 to 475 * 1.55 + 100
        // = 836.25.
        if (left < 0)
            left = left * 1.55 - 100;
        if (top > 0)
            top = top * 1.55 + 100;
        lbl8[k]->setText(Three(a * 180.0 / M_PI));
        lbl8[k]->adjustSize();
        lbl8[k]->move(static_cast<int>((left + 800) * sx), static_cast<int>((800 - top) * sy));
        lbl8[k]->setVisible(true);
    }
    Picture8->update();
}

void frmPickRadials::SetSlider(int value)
{
    // Without the blocker, setting the value from code would run Slider1_Scroll and recompute the
    // radial as if the user had moved the slider.
    const QSignalBlocker block(Slider1);
    Slider1->setValue(value);
}

void frmPickRadials::updateVals()
{
    if (Updating_)
        return;
    try {
        const int P = PointSetting("51");
        // An index with no record leaves the old figures showing; this is not treated as an error.
        if (static_cast<std::size_t>(CurrentRad_) >= gHATRadInfo.size())
            return;
        // Shows the stored record, not the working copy WorkRad_.
        const HATRadInfo& r = gHATRadInfo[static_cast<std::size_t>(CurrentRad_)];
        MaxHt->setText(F1(r.MaxHeight));
        MinHt->setText(F1(r.MinHeight));
        MeanHt->setText(F1(r.AvgHeight));
        SetSlider(-r.NumPoints);
        // Read back from the slider, so the length agrees with the count it shows after clamping.
        // With 51 points, 26 of them reach 25 of the 50 steps: 6.50km.
        lblLength->setText(Km(CutLength(-Slider1->value(), P)));
        // The bearing follows from index and count: index 3 of 8 radials is "135 degrees".
        lblCurrentRad->setText(Three(360.0 / numRads * CurrentRad_) + QStringLiteral(" degrees"));
    } catch (...) {
        Trap("updateVals");
    }
}

void frmPickRadials::ShowCheckedHat()
{
    // The stored averages of the checked radials; their lines drawn wide.
    float total = 0;
    int count = 0;
    for (int i = 0; i < numRads; ++i) {
        const auto ii = static_cast<std::size_t>(i);
        if (cbxRadial[ii]->isChecked()) {
            // Every ticked radial weighs the same, however many points it keeps. A tick without a
            // record makes at() throw, which the callers trap.
            total += gHATRadInfo.at(ii).AvgHeight;
            ++count;
            Picture8->lineWidth[ii] = 3;
        } else {
            Picture8->lineWidth[ii] = 1;
        }
    }
    Picture8->update();
    lblHAT->setText(count > 0 ? Fmt41(total / static_cast<float>(count)) : QStringLiteral("0"));
    // Overwrites whatever the manual box held each time the average is formed again.
    tbxManual->setText(lblHAT->text());
}

void frmPickRadials::updateHAT(int r, int k)
{
    try {
        const int P = PointSetting("300");
        // Held while the copy and the labels change, so that no tick handler or updateVals puts
        // the stored figures back halfway through.
        Updating_ = true;
        // A copy, so gHATRadInfo keeps its old cut until Slider1_MouseUp stores the new one. The
        // point heights stay whole in the copy; the cut only changes NumPoints and the statistics.
        WorkRad_ = gHATRadInfo.at(static_cast<std::size_t>(r));
        workRadFor_ = r;
        WorkRad_.NumPoints = static_cast<std::int16_t>(k);
        // Mean, minimum and maximum over the usable points (no terrain mark),
        // as the radial's own statistics are formed.
        double sum = 0;
        int usable = 0;
        WorkRad_.MaxHeight = 0;
        WorkRad_.MinHeight = 9000;
        for (int j = 0; j < k && j < HATRadInfo::kMaxPoints; ++j) {
            const float e = WorkRad_.Heights[static_cast<std::size_t>(j)];
            // A marked point counts neither in the sum nor in the divisor: 100, a mark and 130
            // average 115 over two points.
            if (modPropagation::IsTerrainMark(e))
                continue;
            // From the first usable point on, as in the radial's own statistics.
            WorkRad_.MaxHeight = usable == 0 ? e : std::max(WorkRad_.MaxHeight, e);
            WorkRad_.MinHeight = usable == 0 ? e : std::min(WorkRad_.MinHeight, e);
            sum += e;
            ++usable;
        }
        // A radial cut to nothing shows zeros instead of the starting minimum of 9000, and is
        // marked not valid below.
        if (k < 1) {
            sum = 0;
            WorkRad_.MinHeight = 0;
            WorkRad_.MaxHeight = 0;
        } else if (usable > 0) {
            sum /= usable;
        }
        WorkRad_.AvgHeight = static_cast<float>(sum);
        WorkRad_.Valid = k > 0 ? -1 : 0;
        ShowCheckedHat();
        MaxHt->setText(F1(WorkRad_.MaxHeight));
        MinHt->setText(F1(WorkRad_.MinHeight));
        MeanHt->setText(F1(WorkRad_.AvgHeight));
        SetSlider(-WorkRad_.NumPoints);
        lblLength->setText(Km(CutLength(-Slider1->value(), P)));
        lblCurrentRad->setText(Three(360.0 / numRads * CurrentRad_) + QStringLiteral(" degrees"));
        Updating_ = false;
    } catch (...) {
        Trap("updateHAT");
    }
}

void frmPickRadials::cbxRadial_Click(int)
{
    // OKButton_Click clears the ticks under this flag, so the accepted average stays in lblHAT
    // instead of dropping to "0".
    if (Updating_)
        return;
    try {
        ShowCheckedHat();
        updateVals();
    } catch (...) {
        Trap("cbxRadial_Click");
    }
}

void frmPickRadials::Choose(int index)
{
    // The old radial is put back to black and its box hidden while CurrentRad_ still points to it.
    // Callers pass an index from 0 to numRads - 1; it is not checked here.
    Picture8->colour[static_cast<std::size_t>(CurrentRad_)] = Qt::black;
    cbxRadial[static_cast<std::size_t>(CurrentRad_)]->setVisible(false);
    CurrentRad_ = index;
    cbxRadial[static_cast<std::size_t>(CurrentRad_)]->setVisible(true);
    Picture8->colour[static_cast<std::size_t>(CurrentRad_)] = Qt::red;
    Picture8->update();
    updateVals();
}

void frmPickRadials::lbl8_Click(int index)
{
    try {
        if (index >= 0 && index < numRads)
            Choose(index);
    } catch (...) {
        Trap("lbl8_Click");
    }
}

void frmPickRadials::cmd8_Click(int index)
{
    try {
        const int n = numRads;
        // Steps round the circle: with 8 radials 7 goes on to 0, and 0 goes back to 7. Adding n
        // first matters because in C++ the remainder of -1 would be negative.
        Choose(index == 0 ? (CurrentRad_ + 1) % n : (CurrentRad_ + n - 1) % n);
    } catch (...) {
        Trap("cmd8_Click");
    }
}

void frmPickRadials::Slider1_Scroll()
{
    try {
        const int P = PointSetting("300");
        const double length = CutLength(-Slider1->value(), P);
        lblLength->setText(Km(length));
        Slider1->setToolTip(Km(length));
        updateHAT(CurrentRad_, -Slider1->value());
        updateVals();
    } catch (...) {
        Trap("Slider1_Scroll");
    }
}

void frmPickRadials::Slider1_MouseUp()
{
    try {
        // A release without a move for the radial on show recomputes that
        // radial for the count the slider shows, so another radial's record
        // is never stored in its place.
        if (workRadFor_ != CurrentRad_)
            updateHAT(CurrentRad_, -Slider1->value());
        Updating_ = true;
        // The ticks go into the Valid marks of all radials here, not just the one that was moved.
        for (int i = 0; i < numRads; ++i)
            gHATRadInfo.at(static_cast<std::size_t>(i)).Valid =
                cbxRadial[static_cast<std::size_t>(i)]->isChecked() ? -1 : 0;
        RequestMapRepaint(100, false);
        gRadialDrawn.fill(0);
        // Replaces the whole record, Valid included, so this radial carries updateHAT's mark: -1
        // for one point or more. OKButton_Click and cmdNumRads_Click set Valid from the ticks
        // again.
        gHATRadInfo.at(static_cast<std::size_t>(CurrentRad_)) = WorkRad_;
        Updating_ = false;
        updateVals();
    } catch (...) {
        Trap("Slider1_MouseUp");
    }
}

void frmPickRadials::cbxManual_Click()
{
    // While the override is on, the radial details, the star and the tick frame are disabled and
    // the value box opens; turning it off reverses this.
    const bool on = cbxManual->isChecked();
    Frame8->setEnabled(!on);
    Frame1->setEnabled(!on);
    Picture8->setEnabled(!on);
    tbxManual->setEnabled(on);
}

void frmPickRadials::cmdProfile_Click()
{
    try {
        if (modUtilForm::IsFormLoaded("frmRadProfile"))
            return;
        const QString kept = gCallerTag;
        // The tag tells the profile dialog which radial to show and who opened it:
        // "3:frmPickRadials" for index 3. The caller's own tag is kept aside, as it also supplies
        // this window's title.
        gCallerTag = QString::number(CurrentRad_) + QLatin1Char(':') + QString::fromLatin1(kName);
        {
            // The inner block destroys the profile dialog before the tag is put back, so its
            // unloading still runs under the tag it was opened with.
            frmRadProfile profile(parentWidget());
            profile.ShowModal();
        }
        gCallerTag = kept;
    } catch (...) {
        Trap("cmdProfile_Click");
    }
}

void frmPickRadials::OKButton_Click()
{
    try {
        Updating_ = true;
        for (int i = 0; i < numRads; ++i) {
            const auto ii = static_cast<std::size_t>(i);
            // The tick must be read into Valid before the next line clears it.
            gHATRadInfo.at(ii).Valid = cbxRadial[ii]->isChecked() ? -1 : 0;
            cbxRadial[ii]->setChecked(false);
            gRadialDrawn[ii] = 0;
        }
        Updating_ = false;
        // Tells the caller which figure was accepted: the override's value or the ticked radials'
        // average.
        Result = cbxManual->isChecked() ? QStringLiteral("Manual") : QStringLiteral("OK");
        hide();
    } catch (...) {
        Trap("OKButton_Click");
    }
}

void frmPickRadials::CancelButton_Click()
{
    try {
        // Valid is not written and Result is not touched: it still holds the "Cancel" set by
        // Form_Load.
        for (int i = 0; i < numRads; ++i) {
            cbxRadial[static_cast<std::size_t>(i)]->setChecked(false);
            gRadialDrawn[static_cast<std::size_t>(i)] = 0;
        }
        hide();
    } catch (...) {
        Trap("CancelButton_Click");
    }
}

void frmPickRadials::cmdNumRads_Click()
{
    try {
        cmdNumRads->setEnabled(false);
        // Asks for the other layout. The dialog does not rebuild itself; it stores the ticks,
        // hides, and leaves the caller to run again with the new count.
        Result = Is8Rads_ ? QStringLiteral("Redo12") : QStringLiteral("Redo8");
        for (int i = 0; i < numRads; ++i) {
            const auto ii = static_cast<std::size_t>(i);
            gHATRadInfo.at(ii).Valid = cbxRadial[ii]->isChecked() ? -1 : 0;
            cbxRadial[ii]->setChecked(false);
            gRadialDrawn[ii] = 0;
        }
        hide();
    } catch (...) {
        Trap("cmdNumRads_Click");
    }
}

void frmPickRadials::reject()
{
    // Esc: "Skip".
    CancelButton_Click();
}

void frmPickRadials::closeEvent(QCloseEvent* e)
{
    // Closed by the window system: unloaded at once, Result stays "Cancel".
    Form_Unload();
    QDialog::closeEvent(e);
}

void frmPickRadials::Form_Unload()
{
    // Closing by the window system unloads once from closeEvent, and ShowModal then unloads again:
    // the flag turns the second call into nothing. It is cleared before the work, so a failure is
    // not repeated either.
    if (!loaded_)
        return;
    try {
        loaded_ = false;
        RequestMapRepaint(100, false);
        UnloadFormPlace(*this, kName);
        if (g_loaded == this) {
            g_loaded = nullptr;
            PublishPick();
        }
    } catch (...) {
        Trap("Form_Unload");
    }
}

void frmPickRadials::ShowModal()
{
    Form_Load();
    RunModal(*this, ModalDriverForTesting());
    // The buttons only hide the dialog, so the unloading is done here. Result and gHATRadInfo
    // outlive it for the caller to read.
    Form_Unload();
}
