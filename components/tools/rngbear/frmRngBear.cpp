/*
 * Solves for whichever of three fields, location A, location B or the range with its bearings, the
 * user has left open. An edit runs a change handler, then updateData settles which field is the
 * result and locks it; the Calculate button runs ReadTyped, updateData and calcData in that order.
 * known_, locked_ and colours_ carry each field's role, while workRange_ and workBearing_ keep the
 * numbers in kilometres and degrees whatever unit is shown. busy_ mutes the edit handlers while
 * results are written into the boxes. Units, datum and start values live in modRngBear::Shared().
 */
#include "components/tools/rngbear/frmRngBear.h"

#include "app/core/windows/NumberBox.h"
#include "app/core/windows/modUtilForm.h"

#include "components/tools/latlon/QVXLatLon.h"
#include "components/tools/rngbear/modRngBear.h"
#include "platform/tools/GeoPlace.h"
#include "platform/tools/ProfileTool.h"
#include "platform/tools/SettingsStore.h"
#include "platform/trap/ComponentErrTrap.h"
#include "platform/ui/MsgBox.h"

#include <QApplication>
#include <QCloseEvent>
#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QTimer>
#include <QVBoxLayout>

#include <algorithm>
#include <cmath>

namespace {

// A function-local static, so the trap is built on the first call and then shared by every window
// of this class.
ComponentErrTrap& Trapper()
{
    static ComponentErrTrap trap("Range and Bearing Calculator", "qvxRngBear01");
    return trap;
}

// Sets a busy flag for a scope and clears it however the scope ends, so that
// a trapped failure never leaves the window deaf to edits.
class BusyScope {
public:
    explicit BusyScope(bool& flag) : flag_(flag) { flag_ = true; }
    // Sets false rather than the value found on entry, so scopes must not nest: an inner one would
    // unmute the handlers while the outer one is still writing. The edit handlers return on busy_
    // before they open a scope.
    ~BusyScope() { flag_ = false; }
    BusyScope(const BusyScope&) = delete;
    BusyScope& operator=(const BusyScope&) = delete;

private:
    bool& flag_;
};

// Digits of a text as a whole number: other characters and leading zeros go;
// no digit at all gives "0".
QString StripNonNum(const QString& text)
{
    QString digits;
    for (QChar c : text)
        if (c >= QLatin1Char('0') && c <= QLatin1Char('9'))
            digits += c;
    // Stops at one digit, so "000" ends as "0" and "045" as "45".
    while (digits.size() > 1 && digits.front() == QLatin1Char('0'))
        digits.remove(0, 1);
    return digits.isEmpty() ? QStringLiteral("0") : digits;
}

// Text that does not parse, the empty text included, counts as 0.0, so a caller that must tell an
// empty box from a typed 0 has to look at the text itself.
double TextValue(const QString& text)
{
    bool ok = false;
    const double v = text.trimmed().toDouble(&ok);
    return ok ? v : 0.0;
}

void PadZeros(QString& text, int length)
{
    while (text.size() < length)
        text += QLatin1Char('0');
}

// Windows packs a colour with red in the lowest byte: 255 gives (255, 0, 0), red, and 0xFF0000
// gives (0, 0, 255), blue.
QColor WinColour(int c) { return QColor(c & 0xFF, (c >> 8) & 0xFF, (c >> 16) & 0xFF); }

// An exclusive limit on either side of the equator: LatChanged refuses an absolute value of 75 or
// more, and the boxes are declared with a limit 1e-5 lower so that 75 itself falls outside.
constexpr double kMaxLatitude = 75.0;

}  // namespace

frmRngBear::frmRngBear(QWidget* parent) : QDialog(parent)
{
    setObjectName(QStringLiteral("frmRngBear"));
    // Qt deletes the window once a close is accepted, so it has to be created with new, and a
    // caller's pointer is no longer valid after that.
    setAttribute(Qt::WA_DeleteOnClose);
    setWindowFlags(Qt::Dialog | Qt::CustomizeWindowHint | Qt::WindowTitleHint | Qt::WindowStaysOnTopHint);

    // Builds one location's frame and hands the entry control and its three buttons back through
    // the reference parameters, so the member pointers are set only once this has run for A and
    // for B.
    auto location = [this](const QString& caption, QVXLatLon*& entry, std::array<QRadioButton*, 3>& buttons,
                           const char* name) {
        auto* frame = new QGroupBox(caption, this);
        auto* v = new QVBoxLayout(frame);
        entry = new QVXLatLon(frame);
        entry->setObjectName(QString::fromLatin1(name));
        v->addWidget(entry);
        auto* resFrame = new QGroupBox(frame);
        auto* h = new QHBoxLayout(resFrame);
        const char* captions[3] = {"S", "M", "D"};
        for (int i = 0; i < 3; ++i) {
            buttons[static_cast<std::size_t>(i)] = new QRadioButton(QString::fromLatin1(captions[i]), resFrame);
        }
        // The index is the resolution number handed to setResolution (0 S, 1 M, 2 D); adding the
        // buttons backwards shows them as D, M, S without changing that numbering.
        for (int i = 2; i >= 0; --i)
            h->addWidget(buttons[static_cast<std::size_t>(i)]);
        // Matches the starting value 0 of resA_ and resBChoice_; change them together.
        buttons[0]->setChecked(true);
        v->addWidget(resFrame);
        return frame;
    };
    fraA = location(QStringLiteral("Location A"), QVXLatLonA, res, "QVXLatLonA");
    fraB = location(QStringLiteral("Location B"), QVXLatLonB, resB, "QVXLatLonB");

    auto* fraBearing = new QGroupBox(QStringLiteral("Bearing"), this);
    auto* bg = new QGridLayout(fraBearing);
    for (int i = 0; i < 2; ++i) {
        Azimuth[static_cast<std::size_t>(i)] = new QLineEdit(fraBearing);
        Azimuth[static_cast<std::size_t>(i)]->setObjectName(QStringLiteral("Azimuth%1").arg(i));
        // Wide enough for the longest bearing, "359.9", in the box's own font.
        QLineEdit* box = Azimuth[static_cast<std::size_t>(i)];
        const int text = box->fontMetrics().horizontalAdvance(QStringLiteral("359.9"));
        // The 2 * 6 leaves room for the box's frame. With text 30 pixels wide and no margins, room
        // is 42 and the box may grow to 60; with text 70 wide, room is 82 and so is the maximum,
        // which therefore never drops below the minimum.
        const int room = text + box->textMargins().left() + box->textMargins().right() + 2 * 6;
        box->setMinimumWidth(room);
        box->setMaximumWidth(std::max(60, room));
    }
    bg->addWidget(Azimuth[0], 0, 0);
    bg->addWidget(new QLabel(QStringLiteral("TO B \u2192"), fraBearing), 0, 1);
    bg->addWidget(new QLabel(QStringLiteral("\u2190 TO A"), fraBearing), 1, 0);
    bg->addWidget(Azimuth[1], 1, 1);
    auto* fraRange = new QGroupBox(QStringLiteral("Range"), this);
    auto* rh = new QHBoxLayout(fraRange);
    Range = new QLineEdit(fraRange);
    Range->setObjectName(QStringLiteral("Range"));
    lblRange = new QLabel(QStringLiteral("km"), fraRange);
    rh->addWidget(Range);
    rh->addWidget(lblRange);
    auto* middle = new QVBoxLayout;
    middle->addWidget(fraBearing);
    middle->addWidget(fraRange);

    for (int i = 0; i < 3; ++i) {
        cmdClear[static_cast<std::size_t>(i)] = new QPushButton(QStringLiteral("Clear"), this);
        // Buttons in a QDialog are auto-default and take over Enter when focused. Turning that off
        // here and on the other two leaves Enter to Calculate.
        cmdClear[static_cast<std::size_t>(i)]->setAutoDefault(false);
    }
    cmdProfile = new QPushButton(QStringLiteral("Draw Profile"), this);
    cmdProfile->setAutoDefault(false);
    cmdCalc = new QPushButton(QStringLiteral("Calculate"), this);
    cmdCalc->setDefault(true);
    cmdExit = new QPushButton(QStringLiteral("Close"), this);
    cmdExit->setAutoDefault(false);

    auto* grid = new QGridLayout(this);
    grid->addWidget(fraA, 0, 0);
    grid->addLayout(middle, 0, 1);
    grid->addWidget(fraB, 0, 2);
    // The button index is the field index passed to Clear, so the middle column, which holds
    // bearing and range, gets button 2 and location B gets button 1.
    grid->addWidget(cmdClear[0], 1, 0);
    grid->addWidget(cmdClear[2], 1, 1);
    grid->addWidget(cmdClear[1], 1, 2);
    auto* bottom = new QHBoxLayout;
    bottom->addWidget(cmdProfile);
    bottom->addStretch();
    bottom->addWidget(cmdCalc);
    bottom->addWidget(cmdExit);
    grid->addLayout(bottom, 2, 0, 1, 3);
    grid->setSizeConstraint(QLayout::SetFixedSize);

    for (QLineEdit* e : {Azimuth[0], Azimuth[1], Range})
        e->installEventFilter(this);
    // The location boxes are watched only so that eventFilter can note the last one entered; their
    // keys stay with their own control.
    for (QVXLatLon* ll : {QVXLatLonA, QVXLatLonB})
        for (QLineEdit* e : {ll->txtLatD, ll->txtLatM, ll->txtLatS, ll->txtLonD, ll->txtLonM, ll->txtLonS})
            e->installEventFilter(this);

    // Load.
    modRngBear::SharedState& s = modRngBear::Shared();
    // May come back empty where the host has no profile window; the methods that need the tool try
    // again and test the pointer before use.
    profile_ = ProfileTool::Create();
    if (profile_)
        profile_->SetShowOptionsButton(s.ProfileOptionsButtonVisible);
    const bool flat = modRngBear::FlatEarthChosen();
    setWindowTitle(flat ? QStringLiteral("Lat/Lon/Bearing Calculator FCC 73.208 Method.")
                        : QStringLiteral("Lat/Lon/Bearing Calculator Great Circle Method."));
    // The earth model is fixed here for the life of the window, in step with the title set just
    // above.
    geo_.SetSphericalEarth(!flat);
    // Needs the frames and both location controls, since it writes the datum into the titles and
    // into each control.
    setDatum(s.Datum);
    try {
        // Has to come before the label and DeclareRangeBoxes, which both use the unit's
        // abbreviation, the latter also its factor. A failure is reported and the window still
        // opens with the unit values already held.
        modRngBear::GetLinUnits();
    } catch (const std::exception& e) {
        bool show = true;
        Trapper().ErrTrap("modRngBear:GetLinUnits:0", show, e);
    }
    lblRange->setText(s.UnitAbbrev);
    // Latitudes of 75 degrees and more are refused as they are typed.
    QVXLatLonA->DeclareBoxes(QStringLiteral("Location A"), kMaxLatitude - 1e-5);
    QVXLatLonB->DeclareBoxes(QStringLiteral("Location B"), kMaxLatitude - 1e-5);
    DeclareRangeBoxes();
    // Runs before the signals are connected, so emptying the boxes sets off no edit handler; it
    // also puts the roles, locks and colours in their starting state.
    Clear(-1);
    lastLatA_ = QVXLatLonA->Place() ? QVXLatLonA->Place()->Lat() : QVXLatLon::NoPosition;

    // Back where it was closed, through the program's one window-place
    // utility (frame corner kept, before and after the window manager frames
    // it).
    if (modUtilForm::HasScrnPosn("frmRngBear"))
        modUtilForm::RestoreFormPosn(this, "frmRngBear", false);

    connect(QVXLatLonA, &QVXLatLon::LatChange, this, [this] { LatChanged(false); });
    connect(QVXLatLonB, &QVXLatLon::LatChange, this, [this] { LatChanged(true); });
    connect(QVXLatLonA, &QVXLatLon::LonChange, this, [this] { LonChanged(false); });
    connect(QVXLatLonB, &QVXLatLon::LonChange, this, [this] { LonChanged(true); });
    for (QVXLatLon* e : {QVXLatLonA, QVXLatLonB})
        connect(e, &QVXLatLon::DblClick, this, [e] { e->setResolution((e->Resolution() + 1) % 3); });
    for (int i = 0; i < 3; ++i) {
        connect(res[static_cast<std::size_t>(i)], &QRadioButton::clicked, this, [this, i] {
            // Remembered so that calcData can apply the chosen resolution again after it computes
            // location B from A.
            resA_ = i;
            // Changing the resolution may rewrite the boxes. Without the flag that would count as
            // an edit and turn a computed result red.
            BusyScope busy(busy_);
            QVXLatLonA->setResolution(i);
        });
        connect(resB[static_cast<std::size_t>(i)], &QRadioButton::clicked, this, [this, i] {
            resBChoice_ = i;
            BusyScope busy(busy_);
            QVXLatLonB->setResolution(i);
        });
        connect(cmdClear[static_cast<std::size_t>(i)], &QPushButton::clicked, this, [this, i] { Clear(i); });
    }
    connect(Azimuth[0], &QLineEdit::textChanged, this, [this] { Azimuth_Change(0); });
    connect(Azimuth[1], &QLineEdit::textChanged, this, [this] { Azimuth_Change(1); });
    connect(Range, &QLineEdit::textChanged, this, [this] { Range_Change(); });
    connect(cmdCalc, &QPushButton::clicked, this, &frmRngBear::cmdCalc_Click);
    connect(cmdExit, &QPushButton::clicked, this, &frmRngBear::cmdExit_Click);
    connect(cmdProfile, &QPushButton::clicked, this, &frmRngBear::cmdProfile_Click);
}

frmRngBear::~frmRngBear() = default;

// Builds a label of window, procedure and step, such as "frmRngBear:cmdProfile_Click:3", so a
// report shows how far the procedure had got.
void frmRngBear::Trap(const char* procedure, int step)
{
    bool show = true;
    Trapper().ErrTrap("frmRngBear:" + std::string(procedure) + ":" + std::to_string(step), show, nullptr);
}

::Datum frmRngBear::Datum() const { return modRngBear::Shared().Datum; }

// The datum is kept in the shared state, not in the window, so Datum() returns whatever was stored
// there last. The coordinates are not converted here; each control is handed the new datum.
void frmRngBear::setDatum(::Datum datum)
{
    modRngBear::Shared().Datum = datum;
    const QString d = DatumText(datum);
    fraA->setTitle(QStringLiteral("Location A ") + d);
    fraB->setTitle(QStringLiteral("Location B ") + d);
    for (QVXLatLon* entry : {QVXLatLonA, QVXLatLonB})
        entry->setDatum(datum);
}

// --- start modes -----------------------------------------------------------------

void frmRngBear::AB()
{
    const modRngBear::SharedState& s = modRngBear::Shared();
    QVXLatLonA->setLatDDeg(s.LatitudeA);
    QVXLatLonB->setLatDDeg(s.LatitudeB);
    QVXLatLonA->setLonDDeg(s.LongitudeA);
    QVXLatLonB->setLonDDeg(s.LongitudeB);
    lastLatA_ = s.LatitudeA;
    // updateData goes first because it sets the locks that WhoCanCalc consults inside calcData.
    updateData();
    calcData();
}

// Starts from location A with a range and bearing, and computes B. The box writes are left unmuted
// on purpose of the flow: Range_Change and Azimuth_Change turn the texts into workRange_ and
// workBearing_, which calcData reads.
void frmRngBear::AR()
{
    // A copy, because the edit handlers and calcData write to the shared state while these values
    // are still being used.
    const modRngBear::SharedState s = modRngBear::Shared();
    QVXLatLonA->setLatDDeg(s.LatitudeA);
    QVXLatLonA->setLonDDeg(s.LongitudeA);
    lastLatA_ = s.LatitudeA;
    QVXLatLonB->Clear();
    // The shared range is in kilometres; it is shown in the current unit, and Range_Change divides
    // by the same factor to get kilometres back.
    Range->setText(modRngBear::FormatRange(s.UnitFactor * s.Range));
    Azimuth[0]->setText(QString::number(s.Bearing));
    updateData();
    calcData();
}

void frmRngBear::BR()
{
    // A copy matters here: setting B's longitude can run LonChanged, which stores the latitude
    // then in the boxes into Shared().LatitudeB before the next line would read it.
    const modRngBear::SharedState s = modRngBear::Shared();
    QVXLatLonA->Clear();
    QVXLatLonB->setLonDDeg(s.LongitudeB);
    QVXLatLonB->setLatDDeg(s.LatitudeB);
    Range->setText(modRngBear::FormatRange(s.UnitFactor * s.Range));
    // The shared bearing runs from A to B, but computing A from B needs the opposite one.
    // Azimuth_Change supplies it: 45 in this box puts 225 into workBearing_[1].
    Azimuth[0]->setText(QString::number(s.Bearing));
    updateData();
    calcData();
}

void frmRngBear::ANoCalc()
{
    const modRngBear::SharedState& s = modRngBear::Shared();
    // A zero in either coordinate counts as no location given, and the boxes are then left as they
    // are.
    if (s.LatitudeA != 0 && s.LongitudeA != 0) {
        QVXLatLonA->setLatDDeg(s.LatitudeA);
        QVXLatLonA->setLonDDeg(s.LongitudeA);
        lastLatA_ = s.LatitudeA;
    }
}

// --- the calculation core ----------------------------------------------------------

int frmRngBear::WhoCanCalc()
{
    // known_ is worked out afresh only while fewer than two fields are marked. Once two are marked
    // the choice is kept, so a computed third field does not become an input: with A and range
    // marked, filling in B leaves {true, false, true} and the answer stays 0.
    const int set = int(known_[0]) + int(known_[1]) + int(known_[2]);
    if (set <= 1) {
        known_[0] = QVXLatLonA->Place().has_value();
        known_[1] = QVXLatLonB->Place().has_value();
        // Working values start at -1, so 0, a valid bearing or range, still counts as known; any
        // one of the three is enough.
        known_[2] = workBearing_[0] > -1 || workBearing_[1] > -1 || workRange_ > -1;
    }
    // The two locations win when all three are marked, unless one is locked as a result. After B
    // was computed from A, the next Calculate marks all three with locked_[1] set, so the answer
    // is 0 and B is computed again from A.
    if (known_[0] && known_[1])
        return !locked_[0] && !locked_[1] ? 2 : 0;
    if (known_[0] && known_[2])
        return 0;
    if (known_[1] && known_[2])
        return !locked_[2] && !locked_[1] ? 1 : 0;
    return 3;
}

void frmRngBear::DeclareRangeBoxes()
{
    const modRngBear::SharedState& s = modRngBear::Shared();
    // The flat-earth method holds only out to 475 km; the great circle takes
    // any range on the earth. A range of nothing has no bearing.
    const double limitKm = modRngBear::FlatEarthChosen() ? modRngBear::kFlatEarthLimitKm : 30000.0;
    // The limit is converted to the unit shown: 475 km times a miles factor of about 0.621 gives
    // about 295.
    numberbox::Declare(Range, QStringLiteral("Range (%1)").arg(s.UnitAbbrev), {0, limitKm * s.UnitFactor, true, false});
    numberbox::Declare(Azimuth[0], QStringLiteral("Bearing to B (degrees)"), {0, 360, false, false});
    numberbox::Declare(Azimuth[1], QStringLiteral("Bearing to A (degrees)"), {0, 360, false, false});
}

bool frmRngBear::ReadTyped()
{
    // A location of empty boxes is the one to compute; one partly typed, or
    // typed with a number out of its range, is refused naming the box, and
    // nothing is computed from it.
    std::array<bool, 3> given{};
    const std::array<QVXLatLon*, 2> ends{QVXLatLonA, QVXLatLonB};
    for (std::size_t i = 0; i < 2; ++i) {
        QVXLatLon* e = ends[i];
        if (e->Locked()) {   // a result of the last Calculate
            given[i] = e->Place().has_value();
            continue;
        }
        // Three outcomes: no value means the entry was refused, false means the boxes are empty,
        // true means a complete location.
        const std::optional<bool> typed = e->ReadBoxes();
        if (!typed)
            return false;
        given[i] = *typed;
    }
    if (Range->isReadOnly()) {
        // The result of the two locations: with one of them emptied it is
        // stale, not a given to compute from.
        given[2] = given[0] && given[1];
    } else {
        // Repeated at each reading so that the captions and limits follow the unit and method in
        // force now.
        DeclareRangeBoxes();
        given[2] = !Range->text().trimmed().isEmpty() || !Azimuth[0]->text().trimmed().isEmpty() ||
                   !Azimuth[1]->text().trimmed().isEmpty();
        if (given[2])
            for (QLineEdit* e : {Range, Azimuth[0], Azimuth[1]})
                if (!numberbox::Read(e))
                    return false;
    }
    if (int(given[0]) + int(given[1]) + int(given[2]) >= 2) {
        // What is computed follows what the boxes hold now, not a value an
        // emptied box still kept.
        known_ = given;
        return true;
    }
    // Two of the three are needed: the box the user was in is named when it
    // is one of those missing, else the first box of the first missing.
    const auto missing = [&](const QLineEdit* box) {
        // Relies on the six location boxes being direct children of their QVXLatLon; with a
        // container in between, the box the user was in would no longer be recognised.
        for (std::size_t i = 0; i < 2; ++i)
            if (!given[i] && box && box->parentWidget() == ends[i])
                return true;
        return !given[2] && (box == Range || box == Azimuth[0] || box == Azimuth[1]);
    };
    QLineEdit* name = lastEntered_ && missing(lastEntered_) ? lastEntered_.data()
                      : !given[0]                          ? QVXLatLonA->txtLatD
                      : !given[1]                          ? QVXLatLonB->txtLatD
                                                           : Range;
    // Called for the refusal it gives; the answer is false whatever it returns, as fewer than two
    // fields were given.
    numberbox::Read(name);
    return false;
}

void frmRngBear::ShowRangeEditable()
{
    // Computed from the two locations, the range and bearings are a result:
    // typing there would be overwritten by the next Calculate.
    const bool result = locked_[2] || colours_[2] == kBlue;
    for (QLineEdit* e : {Range, Azimuth[0], Azimuth[1]})
        e->setReadOnly(result);
}

// Picks the field that is to be the result and locks it. With A and range known and nothing
// locked, unlock is false, so locked_[1] is set and B's control is locked. The field being decided
// is not part of its own test, so calling this again without a change gives the same locks.
void frmRngBear::updateData()
{
    WhoCanCalc();
    if (known_[0] && known_[1]) {
        locked_[2] = !(locked_[0] || locked_[1]);
    } else if (known_[0] && known_[2]) {
        // A lock on either of the two given fields means that one is itself a result, so the third
        // is left open.
        const bool unlock = locked_[2] || locked_[0];
        locked_[1] = !unlock;
        QVXLatLonB->setLocked(!unlock);
    } else if (known_[1] && known_[2]) {
        const bool unlock = locked_[2] || locked_[1];
        locked_[0] = !unlock;
        QVXLatLonA->setLocked(!unlock);
    } else {
        // Fewer than two fields are known, so there is no result yet and everything stays open for
        // typing.
        locked_ = {false, false, false};
        QVXLatLonA->setLocked(false);
        QVXLatLonB->setLocked(false);
    }
    ShowRangeEditable();
}

void frmRngBear::CalcRngBrng(double latA, double lonA, double& range_km, double& bearingAB, double latB, double lonB,
                             double& bearingBA) const
{
    range_km = 0;
    bearingAB = 0;
    geo_.RangeBearing(latA, lonB, latB, lonA, range_km, bearingAB);
    // Brings a negative bearing into the range 0 to 360: -90 becomes 270.
    if (bearingAB < 0)
        bearingAB += 360;
    // On a great circle the way back is in general not the way out plus 180 degrees, so it gets
    // its own call; the range from that call is dropped.
    double unused = 0;
    bearingBA = 0;
    geo_.RangeBearing(latB, lonA, latA, lonB, unused, bearingBA);
    if (bearingBA < 0)
        bearingBA += 360;
}

void frmRngBear::CalcPosn(double lat, double lon, double range_km, double bearing_deg, double& latOut,
                          double& lonOut) const
{
    geo_.DestinationPoint(lat, lon, latOut, lonOut, range_km, bearing_deg);
}

void frmRngBear::calcData()
{
    try {
        // Opened inside the try block, so the flag is already cleared when the catch reports a
        // failure.
        BusyScope busy(busy_);
        const int who = WhoCanCalc();
        // Both ends are in the window's datum (each control is told it).
        const std::optional<GeoPlace> a = QVXLatLonA->Place(), b = QVXLatLonB->Place();
        // Each branch checks its inputs again, because known_ may still mark a field whose boxes
        // or working values no longer hold anything. If no branch fits, nothing is changed.
        if (who == 2 && a && b) {
            double range = 0, ab = 0, ba = 0;
            CalcRngBrng(a->Lat(), a->Lon(), range, ab, b->Lat(), b->Lon(), ba);
            workRange_ = range;
            workBearing_[0] = static_cast<float>(ab);
            workBearing_[1] = static_cast<float>(ba);
            Azimuth[0]->setText(modRngBear::FormatBearing(workBearing_[0]));
            Azimuth[1]->setText(modRngBear::FormatBearing(workBearing_[1]));
            // The unit is read again before label and number are written, so that the two agree.
            modRngBear::GetLinUnits();
            const modRngBear::SharedState& s = modRngBear::Shared();
            lblRange->setText(s.UnitAbbrev);
            Range->setText(modRngBear::FormatRange(s.UnitFactor * workRange_));
            changeColor(2, kBlue);
            changeColor(0, kBlack);
            changeColor(1, kBlack);
            // Comes after the range text is written, because MP_update reads the range from the
            // box.
            MP_update();
        } else if (who == 0 && a && workBearing_[0] > -1 && workRange_ > -1) {
            double lat = 0, lon = 0;
            CalcPosn(a->Lat(), a->Lon(), workRange_, workBearing_[0], lat, lon);
            QVXLatLonB->setLatDDeg(lat);
            QVXLatLonB->setLonDDeg(lon);
            // RememberLatitude does not run while busy_ is set, so the computed latitude is
            // recorded here as the one a later refused edit goes back to; the branch for A does
            // the same with lastLatA_.
            modRngBear::Shared().LatitudeB = lat;
            changeColor(1, kBlue);
            changeColor(2, kBlack);
            changeColor(0, kBlack);
            QVXLatLonA->setResolution(resA_);
            MP_update();
        } else if (who == 1 && b && workBearing_[1] > -1 && workRange_ > -1) {
            // Mirror of the case above: it starts at B and so uses the bearing from B to A.
            double lat = 0, lon = 0;
            CalcPosn(b->Lat(), b->Lon(), workRange_, workBearing_[1], lat, lon);
            QVXLatLonA->setLatDDeg(lat);
            QVXLatLonA->setLonDDeg(lon);
            lastLatA_ = lat;
            changeColor(1, kBlack);
            changeColor(2, kBlack);
            changeColor(0, kBlue);
            QVXLatLonB->setResolution(resBChoice_);
            MP_update();
        }
    } catch (const std::exception&) {
        Trap("calcData", 0);
    }
}

void frmRngBear::changeColor(int field, int colour)
{
    switch (field) {
    case 0: QVXLatLonA->setForecolor(colour); break;
    case 1: QVXLatLonB->setForecolor(colour); break;
    case 2:
        for (QLineEdit* e : {Range, Azimuth[0], Azimuth[1]}) {
            QPalette p = e->palette();
            p.setColor(QPalette::Text, WinColour(colour));
            e->setPalette(p);
        }
        break;
    default: break;
    }
    colours_.at(static_cast<std::size_t>(field)) = colour;
    // Read-only depends on the colour of field 2, so this follows the store above; run earlier it
    // would test the old colour.
    if (field == 2)
        ShowRangeEditable();
}

// Marks the computed field stale after an edit. calcData leaves one field blue and the other two
// black, so the first match is the only result; with nothing blue this does nothing.
void frmRngBear::BlueToRed()
{
    if (colours_[2] == kBlue)
        changeColor(2, kRed);
    else if (colours_[0] == kBlue)
        changeColor(0, kRed);
    else if (colours_[1] == kBlue)
        changeColor(1, kRed);
}

void frmRngBear::Clr_A() { QVXLatLonA->Clear(); }
void frmRngBear::Clr_B() { QVXLatLonB->Clear(); }

void frmRngBear::Clr_R()
{
    Azimuth[0]->clear();
    Azimuth[1]->clear();
    Range->clear();
    // -1 stands for no value, since 0 is a valid range and a valid bearing. WhoCanCalc and
    // calcData test for greater than -1.
    workRange_ = -1;
    workBearing_ = {-1.0f, -1.0f};
}

void frmRngBear::Clear(int index)
{
    {
        BusyScope busy(busy_);
        switch (index) {
        case 0: Clr_A(); break;
        case 1: Clr_B(); break;
        case 2: Clr_R(); break;
        default:
            Clr_R();
            Clr_A();
            Clr_B();
            break;
        }
        // Locks, roles and colours are reset for all three fields even when one is cleared, then
        // updateData derives them from what is left. Clearing A while B and a range remain gives
        // known_ {false, true, true} and locks A as the next result.
        QVXLatLonA->setLocked(false);
        QVXLatLonB->setLocked(false);
        for (int f = 0; f < 3; ++f) {
            known_[static_cast<std::size_t>(f)] = false;
            locked_[static_cast<std::size_t>(f)] = false;
            changeColor(f, kBlack);
        }
        updateData();
    }
}

void frmRngBear::MP_update()
{
    SettingsStore& st = SettingsStore::instance();
    const QString title = modRngBear::ClientTitle();
    const QString save = st.GetSetting(title, QStringLiteral("Profile"), QStringLiteral("SaveLastPosn"),
                                       QStringLiteral("False"));
    // Only the word True, in any case, turns saving on; a missing setting reads as False.
    if (save.trimmed().compare(QLatin1String("True"), Qt::CaseInsensitive) != 0)
        return;
    bool ok = false;
    double range = Range->text().trimmed().toDouble(&ok) / modRngBear::Shared().UnitFactor;
    // 999 lies beyond the flat-earth limit, so a range that cannot be read ends at the test below
    // and no position is saved.
    if (!ok)
        range = 999;
    modRngBear::Shared().Range = range;
    if (range >= modRngBear::kFlatEarthLimitKm)
        return;
    const std::optional<GeoPlace> a = QVXLatLonA->Place(), b = QVXLatLonB->Place();
    if (!a || !b)
        return;
    const double v[4] = {a->Lat(), a->Lon(), b->Lat(), b->Lon()};
    const char* keys[4] = {"DefLatA", "DefLonA", "DefLatB", "DefLonB"};
    // Fifteen significant digits keep the coordinates to practically the full precision of a
    // double.
    for (int i = 0; i < 4; ++i)
        st.SaveSetting(title, QStringLiteral("Profile"), QString::fromLatin1(keys[i]), QString::number(v[i], 'g', 15));
}

// --- edits -----------------------------------------------------------------------------

void frmRngBear::LatChanged(bool locationB)
{
    if (busy_)
        return;
    try {
        QVXLatLon* e = locationB ? QVXLatLonB : QVXLatLonA;
        // The place whole, in the window's datum; while the other half is empty there is none yet.
        const std::optional<GeoPlace> at = e->Place();
        // Needs a whole place, so while the longitude is still empty the limit is not tested here.
        if (at && std::abs(at->Lat()) >= kMaxLatitude) {
            MsgBox(QStringLiteral("Maximum Latitude is 75 degrees!"), vbExclamation + vbOKOnly,
                   QStringLiteral("Warning:"));
            // Both locations go back to the last latitude they accepted.
            BusyScope busy(busy_);
            e->setLatDDeg(locationB ? modRngBear::Shared().LatitudeB : lastLatA_);
            return;
        }
        updateData();
        BlueToRed();
        // Comes after the limit test, so a latitude refused there never replaces the one to go
        // back to.
        RememberLatitude(locationB);
    } catch (const std::exception&) {
        Trap(locationB ? "QVXLatLonB_LatChange" : "QVXLatLonA_LatChange", 0);
    }
}

void frmRngBear::RememberLatitude(bool locationB)
{
    // The latitude a refused one goes back to: the last whole place's.
    if (const std::optional<GeoPlace> at = (locationB ? QVXLatLonB : QVXLatLonA)->Place())
        (locationB ? modRngBear::Shared().LatitudeB : lastLatA_) = at->Lat();
}

void frmRngBear::LonChanged(bool locationB)
{
    if (busy_)
        return;
    updateData();
    BlueToRed();
    // When the longitude is typed last, this is the edit that completes the place, so the latitude
    // is recorded here too.
    RememberLatitude(locationB);
}

void frmRngBear::Azimuth_Change(int i)
{
    // Writing the opposite bearing below changes the other box and calls this handler for it;
    // busy_ ends that call at once, otherwise the two boxes would keep rewriting each other.
    if (locked_[2] || busy_)
        return;
    try {
        BusyScope busy(busy_);
        QLineEdit* box = Azimuth[static_cast<std::size_t>(i)];
        int s = box->cursorPosition();
        const int n = static_cast<int>(box->text().size());
        // Leading zeros go, so "045" becomes "45", and an emptied box becomes "0".
        QString t = StripNonNum(box->text()).left(3);
        if (t != box->text())
            box->setText(t);
        // Stripping may have shortened the text, so the cursor is pulled back inside it.
        s = std::min(s, static_cast<int>(t.size()));
        BlueToRed();
        double v = TextValue(t);
        // A bearing over 360 is refused, and the text goes back to the last accepted one, still
        // held in workBearing_ because that is updated further down.
        if (s > 0 && v > 360) {
            const float wb = workBearing_[static_cast<std::size_t>(i)];
            QString back = wb > -1 ? modRngBear::FormatBearing(wb) : QString();
            if (!back.isEmpty())
                PadZeros(back, n - 1);
            box->setText(back);
            box->setCursorPosition(std::max(0, s - 1));
            v = TextValue(back);
        }
        // The opposite direction, within 0 and below 360 for any bearing up to 360: 45 gives 225,
        // 180 gives 0 and 270 gives 90.
        const float other = static_cast<float>(v >= 180 ? v - 180 : v + 180);
        if (i == 0) {
            workBearing_[1] = other;
            Azimuth[1]->setText(QString::number(other));
            workBearing_[0] = static_cast<float>(TextValue(Azimuth[0]->text()));
        } else {
            workBearing_[0] = other;
            Azimuth[0]->setText(modRngBear::FormatBearing(other));
            workBearing_[1] = static_cast<float>(TextValue(Azimuth[1]->text()));
        }
        updateData();
        box->setCursorPosition(std::min(s, static_cast<int>(box->text().size())));
        // Three digits complete a bearing, so the focus moves on to the range; "45" leaves it
        // here.
        if (box->text().trimmed().size() > 2)
            Range->setFocus();
    } catch (const std::exception&) {
        Trap("Azimuth_Change", 0);
    }
}

void frmRngBear::Range_Change()
{
    try {
        const modRngBear::SharedState& sh = modRngBear::Shared();
        if (!locked_[2] && !busy_) {
            BusyScope busy(busy_);
            const bool flat = modRngBear::FlatEarthChosen();
            const double limitKm = flat ? modRngBear::kFlatEarthLimitKm : 30000.0;
            // Longest text accepted: five characters for the flat earth, seven for the great
            // circle, the decimal point included.
            const int limitLen = flat ? 5 : 7;
            BlueToRed();
            if (Range->text().trimmed() == QLatin1String(".")) {
                Range->setText(QStringLiteral("0."));
                Range->setCursorPosition(2);
            }
            if (!Range->text().isEmpty()) {
                const QString t = Range->text();
                // Compared in kilometres, as the limit is: 295 miles divided by about 0.621 is
                // about 475.
                const double v = TextValue(t) / sh.UnitFactor;
                const int n = static_cast<int>(t.size());
                const int s = Range->cursorPosition();
                const ushort before = s > 0 ? t[s - 1].unicode() : 0;
                // Looks only at the character left of the cursor, the one just typed, along with
                // the length and value of the whole text. With the cursor at the start nothing is
                // refused.
                if (s > 0 && (before < 46 || before > 57 || n > limitLen || v > limitKm)) {
                    modRngBear::GetLinUnits();
                    lblRange->setText(sh.UnitAbbrev);
                    // Nothing entered before: the refused text simply goes.
                    QString back = workRange_ > -1 ? modRngBear::FormatRange(sh.UnitFactor * workRange_) : QString();
                    if (!back.isEmpty())
                        PadZeros(back, n - 1);
                    Range->setText(back.left(limitLen));
                    Range->setCursorPosition(std::max(0, std::min(s - 1, static_cast<int>(Range->text().size()))));
                }
                if (!Range->text().isEmpty()) {
                    // Set only after a refused text has been replaced, so workRange_ holds the
                    // last accepted range, the one the branch above restores. An emptied box does
                    // not get here and leaves it unchanged.
                    workRange_ = TextValue(Range->text()) / sh.UnitFactor;
                    updateData();
                    Range->setCursorPosition(std::min(s, static_cast<int>(Range->text().size())));
                }
            }
            if (Range->text().trimmed().size() >= limitLen) {
                // A full box moves the focus on: to location B while fewer than two fields are
                // known, otherwise to Calculate.
                if (WhoCanCalc() == 3)
                    QVXLatLonB->setFocus();
                else
                    cmdCalc->setFocus();
            }
        }
        // Stands outside the lock and busy test, so it also covers a range that calcData writes:
        // two locations too far apart for the flat-earth method bring up this warning.
        if (modRngBear::FlatEarthChosen() && TextValue(Range->text()) / sh.UnitFactor > modRngBear::kFlatEarthLimitKm)
            MsgBox(sh.UnitFactor != 1.0 ? QStringLiteral("The Flat Earth tool is inaccurate beyond 295 miles!")
                                        : QStringLiteral("The Flat Earth tool is inaccurate beyond 475 kilometers!"),
                   vbExclamation + vbOKOnly, QStringLiteral("Warning:"));
    } catch (const std::exception&) {
        Trap("Range_Change", 0);
    }
}

// --- keys and focus ----------------------------------------------------------------------

bool frmRngBear::eventFilter(QObject* watched, QEvent* event)
{
    auto* box = qobject_cast<QLineEdit*>(watched);
    // Recorded before location boxes are passed on below, so that ReadTyped can name any of the
    // nine boxes.
    if (box && event->type() == QEvent::FocusIn)
        lastEntered_ = box;
    if (box && box != Range && box != Azimuth[0] && box != Azimuth[1])
        return QDialog::eventFilter(watched, event);   // a location's box: its own control's keys
    if (box && event->type() == QEvent::KeyPress) {
        const auto* key = static_cast<QKeyEvent*>(event);
        const QString text = key->text();
        // Control characters pass too, so Ctrl+V works; pasted text is checked by the change
        // handlers instead of here.
        if (text.isEmpty() || text[0] == QLatin1Char('\b') || !text[0].isPrint())
            return QDialog::eventFilter(watched, event);  // navigation and Backspace
        // Swallows typing while the range and bearings show a result, the same condition that
        // makes them read-only.
        if (locked_[2] || colours_[2] == kBlue)
            return true;
        const QChar c = text[0];
        // A decimal point is accepted only in the range, and only once.
        if (c == QLatin1Char('.') && (box != Range || box->text().contains(QLatin1Char('.'))))
            return true;
        if (!(c.isDigit() || c == QLatin1Char('.'))) {
            QApplication::beep();
            return true;
        }
    } else if (box && event->type() == QEvent::FocusIn && !locked_[2] && !box->text().isEmpty()) {
        // Delayed to the next pass of the event loop, because a mouse click sets the cursor after
        // the focus arrives and would undo the selection. Passing box as context drops the call if
        // the box is destroyed first.
        QTimer::singleShot(0, box, [box] { box->selectAll(); });
    }
    return QDialog::eventFilter(watched, event);
}

// --- buttons -----------------------------------------------------------------------------

void frmRngBear::cmdCalc_Click()
{
    // A refusal stops here, so the previous result and the roles of the fields stay as they were.
    if (!ReadTyped())
        return;
    updateData();
    calcData();
}

void frmRngBear::cmdExit_Click()
{
    updateData();
    close();
}

void frmRngBear::cmdProfile_Click()
{
    // Carried into the error label to show which stage failed.
    int step = 0;
    try {
        modRngBear::SharedState& s = modRngBear::Shared();
        // Stored in kilometres; an empty or unreadable box gives 0, which passes the limit test
        // below.
        s.Range = TextValue(Range->text()) / s.UnitFactor;
        step = 1;
        const std::optional<GeoPlace> a = QVXLatLonA->Place(), b = QVXLatLonB->Place();
        if (s.Range >= modRngBear::kFlatEarthLimitKm)
            return;
        if (!a || !b)
            return;
        step = 3;
        if (!profile_)
            profile_ = ProfileTool::Create();
        if (!profile_)
            return;   // no profile window in this host
        // Set before drawing, since both places are passed in the window's datum.
        profile_->SetDatum(s.Datum);
        step = 4;
        profile_->DrawProfile(*a, *b);  // in the datum typed: the profile shifts them
    } catch (const std::exception&) {
        Trap("cmdProfile_Click", step);
    }
}

void frmRngBear::ShowProfilerOptions()
{
    // Hidden, not closed, so the delete-on-close attribute does not apply and profile_ stays alive
    // for the options.
    hide();
    if (!profile_)
        profile_ = ProfileTool::Create();
    if (profile_)
        profile_->ShowOptions();
}

void frmRngBear::closeEvent(QCloseEvent* event)
{
    // Uses the same name as the constructor, which looks for the saved position under it.
    modUtilForm::SaveFormPosn(this, "frmRngBear", false);
    // The terrain profile drawn from here is a window of its own: it stays
    // open when the calculator closes.
    QDialog::closeEvent(event);
}
