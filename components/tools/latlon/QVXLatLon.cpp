#include "components/tools/latlon/QVXLatLon.h"
#include "app/core/ValueRange.h"
#include "app/core/windows/NumberBox.h"
#include "platform/tools/NumericLocale.h"
#include "platform/tools/TextNumber.h"
#include "platform/ui/MsgBox.h"

#include <QApplication>
#include <QEvent>
#include <QFocusEvent>
#include <QKeyEvent>
#include <QLabel>
#include <QLayout>
#include <QLineEdit>
#include <QMouseEvent>
#include <QPushButton>
#include <QTimer>
#include <QToolTip>

#include <cfenv>
#include <cmath>

namespace {

// Design geometry in twips (1/1440 inch); the control scales it to the font.
constexpr int kDesignWidth = 1980;
constexpr int kDesignHeight = 915;
// The row that names the datum, under the longitude's boxes, once the window tells it.
constexpr int kDatumRowTop = 915;
constexpr int kDatumRowHeight = 225;

double FlooredMod(double a, double b) { return a - b * std::floor(a / b); }

}  // namespace

QVXLatLon::QVXLatLon(QWidget* parent) : QWidget(parent)
{
    setObjectName(QStringLiteral("QVXLatLon1"));
    lat_.sign = 1;   // "N"
    lon_.sign = -1;  // "W"
    const int fontPx = fontMetrics().height();
    pxPerTwip_ = std::max(1.0 / 15.0, (fontPx + 8) / 285.0);

    // Labels first, so that the boxes lie above them.
    auto label = [this](const char* name, const char* caption) {
        auto* l = new QLabel(QString::fromLatin1(caption), this);
        l->setObjectName(QString::fromLatin1(name));
        return l;
    };
    lblDeg = label("lblDeg", "Deg");
    lblMin = label("lblMin", "Min");
    lblSec = label("lblSec", "Sec");
    LblDeg2 = label("LblDeg2", "Deg");
    LblMin2 = label("LblMin2", "Min");
    LblSec2 = label("LblSec2", "Sec");
    lblDatum = label("lblDatum", "");
    lblDatum->hide();
    auto button = [this](const char* name, const char* caption) {
        auto* b = new QPushButton(QString::fromLatin1(caption), this);
        b->setObjectName(QString::fromLatin1(name));
        // Reached by Tab after the six boxes (a keyboard user turns the
        // hemisphere with Space), not between them, where a typist going
        // box to box would meet them; never taken by a click, which leaves
        // the focus in the box being typed.
        b->setFocusPolicy(Qt::TabFocus);
        // Never a dialog's default: Return typed in a host's box is the
        // host's action, not a turn of the hemisphere.
        b->setAutoDefault(false);
        return b;
    };
    btnLatDir = button("btnLatDir", "N");
    btnLonDir = button("btnLonDir", "W");
    auto box = [this](const char* name) {
        auto* e = new QLineEdit(this);
        e->setObjectName(QString::fromLatin1(name));
        e->setAlignment(Qt::AlignCenter);
        e->installEventFilter(this);
        return e;
    };
    txtLatD = box("txtLatD");
    txtLatM = box("txtLatM");
    txtLatS = box("txtLatS");
    txtLonD = box("txtLonD");
    txtLonM = box("txtLonM");
    txtLonS = box("txtLonS");
    setTabOrder(txtLatD, txtLatM);
    setTabOrder(txtLatM, txtLatS);
    setTabOrder(txtLatS, txtLonD);
    setTabOrder(txtLonD, txtLonM);
    setTabOrder(txtLonM, txtLonS);
    setTabOrder(txtLonS, btnLatDir);
    setTabOrder(btnLatDir, btnLonDir);

    SetGeometry(lblDeg, 360, 0, 300, 195);
    SetGeometry(lblMin, 960, 0, 255, 195);
    SetGeometry(lblSec, 1440, 0, 285, 195);
    SetGeometry(btnLatDir, 0, 240, 285, 285);
    SetGeometry(txtLatD, 360, 240, 495, 285);
    SetGeometry(txtLatM, 960, 240, 375, 285);
    SetGeometry(txtLatS, 1440, 240, 495, 285);
    SetGeometry(LblDeg2, 360, 240, 375, 255);
    SetGeometry(LblMin2, 960, 240, 255, 195);
    SetGeometry(LblSec2, 1440, 240, 285, 195);
    SetGeometry(btnLonDir, 0, 600, 285, 285);
    SetGeometry(txtLonD, 360, 600, 495, 285);
    SetGeometry(txtLonM, 960, 600, 375, 285);
    SetGeometry(txtLonS, 1440, 600, 495, 285);
    SetGeometry(lblDatum, 360, kDatumRowTop, kDesignWidth - 360, kDatumRowHeight);

    const std::array<std::pair<QLineEdit*, Box>, 6> boxes{
        {{txtLatD, LatD}, {txtLatM, LatM}, {txtLatS, LatS}, {txtLonD, LonD}, {txtLonM, LonM}, {txtLonS, LonS}}};
    for (auto [e, b] : boxes)
        connect(e, &QLineEdit::textChanged, this, [this, b = b] { BoxChanged(b); });

    connect(btnLatDir, &QPushButton::clicked, this, [this] {
        lat_.sign = -lat_.sign;
        btnLatDir->setText(lat_.sign > 0 ? QStringLiteral("N") : QStringLiteral("S"));
        emit LatChange();
    });
    connect(btnLonDir, &QPushButton::clicked, this, [this] {
        lon_.sign = -lon_.sign;
        btnLonDir->setText(lon_.sign > 0 ? QStringLiteral("E") : QStringLiteral("W"));
        emit LonChange();
    });

    ShowPosition(DegMinSec);
}

void QVXLatLon::SetGeometry(QWidget* w, int left, int top, int width, int height)
{
    w->setGeometry(static_cast<int>(std::lround(left * pxPerTwip_)), static_cast<int>(std::lround(top * pxPerTwip_)),
                   static_cast<int>(std::lround(width * pxPerTwip_)), static_cast<int>(std::lround(height * pxPerTwip_)));
}

QSize QVXLatLon::sizeHint() const
{
    const int height = datum_ ? kDatumRowTop + kDatumRowHeight : kDesignHeight;
    return {static_cast<int>(std::lround(kDesignWidth * pxPerTwip_)),
            static_cast<int>(std::lround(height * pxPerTwip_))};
}

// --- the place with its datum ------------------------------------------------

void QVXLatLon::setDatum(Datum datum)
{
    const bool grows = !datum_;
    datum_ = datum;
    lblDatum->setText(DatumShown());
    lblDatum->show();
    if (grows) {
        updateGeometry();
        // A host that placed the control by hand gave it the design's size: the datum's row is
        // made room for below it.
        if (height() < sizeHint().height() && !(parentWidget() && parentWidget()->layout() &&
                                                 parentWidget()->layout()->indexOf(this) >= 0))
            resize(width(), sizeHint().height());
    }
}

QString QVXLatLon::DatumShown() const
{
    if (!datum_)
        return {};
    return *datum_ == Datum::NAD27 ? QStringLiteral("(NAD 27)") : QStringLiteral("(NAD 83)");
}

std::optional<GeoPlace> QVXLatLon::Place() const
{
    const double lat = LatDDeg(), lon = LonDDeg();
    if (lat <= NoPosition || lon <= NoPosition)
        return std::nullopt;
    return GeoPlace(lat, lon, GetDatum());
}

void QVXLatLon::setPlace(const GeoPlace& place)
{
    const GeoPlace shown = place.GetDatum() == GetDatum() ? place : place.InOrAsIs(GetDatum());
    setLatDDeg(shown.Lat());
    setLonDDeg(shown.Lon());
}

QVXLatLon::PlaceReading QVXLatLon::ReadPlace()
{
    PlaceReading r;
    // The box the reading stops at is the one the user was told of, and the one with the focus.
    const std::optional<bool> typed = ReadBoxes();
    if (!typed) {
        for (QLineEdit* e : ShownBoxes())
            if (e && window()->focusWidget() == e)
                if (const auto d = numberbox::DeclaredOf(e))
                    r.refusedBox = d->boxName;
        return r;
    }
    if (!*typed) {
        r.kind = PlaceReading::Kind::Empty;
        return r;
    }
    r.kind = PlaceReading::Kind::Place;
    r.place = GeoPlace(LatDDeg(), LonDDeg(), GetDatum());
    return r;
}

// --- values ------------------------------------------------------------------

double QVXLatLon::LatDDeg() const
{
    // A cleared half stays at the marker whichever way its button was turned.
    if (std::fabs(lat_.mag) >= 999)
        return NoPosition;
    return lat_.sign * lat_.mag;
}

double QVXLatLon::LonDDeg() const
{
    if (std::fabs(lon_.mag) >= 999)
        return NoPosition;
    return lon_.sign * lon_.mag;
}

void QVXLatLon::setLatDDeg(double lat_deg)
{
    lat_.sign = lat_deg >= 0 ? 1 : -1;
    btnLatDir->setText(lat_.sign > 0 ? QStringLiteral("N") : QStringLiteral("S"));
    lat_.mag = std::fabs(lat_deg);
    ShowPosition(resolution_);
}

void QVXLatLon::setLonDDeg(double lon_deg)
{
    lon_.sign = lon_deg > 0 ? 1 : -1;
    btnLonDir->setText(lon_.sign > 0 ? QStringLiteral("E") : QStringLiteral("W"));
    lon_.mag = std::fabs(lon_deg);
    ShowPosition(resolution_);
}

void QVXLatLon::UserSetPosition(double lat_deg, double lon_deg)
{
    setLatDDeg(lat_deg);
    setLonDDeg(lon_deg);
    emit LatChange();
    emit LonChange();
}

void QVXLatLon::Clear()
{
    inUpdate_ = true;
    for (QLineEdit* e : {txtLatD, txtLatM, txtLatS, txtLonD, txtLonM, txtLonS})
        e->clear();
    lat_.sign = 1;
    btnLatDir->setText(QStringLiteral("N"));
    lat_.mag = NoPosition;
    lon_.mag = -NoPosition;
    lon_.sign = -1;
    btnLonDir->setText(QStringLiteral("W"));
    inUpdate_ = false;
}

void QVXLatLon::setResolution(int resolution)
{
    ShowPosition(resolution);
}

// --- showing -----------------------------------------------------------------

std::array<QString, 3> QVXLatLon::BoxTexts(double magnitude_deg, bool latitude, int resolution)
{
    std::array<QString, 3> out;
    const double m = std::fabs(magnitude_deg);
    // Whole tenths of an arc second, ties to even, so that a carry from the
    // seconds reaches minutes and degrees (never "60.0" or "60").
    const int saved = std::fegetround();
    std::fesetround(FE_TONEAREST);
    const double t = std::nearbyint(m * 36000.0);
    std::fesetround(saved);
    const double d = std::floor(t / 36000.0);
    const double n = std::floor(FlooredMod(t / 600.0, 60.0));
    const double s = FlooredMod(t / 10.0, 60.0);
    // Both rows show at least two degree digits ("#00" and "00" agree).
    (void)latitude;
    switch (resolution) {
    case DegMinSec:
        out[0] = QString::asprintf("%02.0f", d);
        out[1] = QString::asprintf("%02.0f", n);
        out[2] = QString::asprintf("%04.1f", s);
        break;
    case DegMin:
        out[0] = QString::asprintf("%02.0f", d);
        out[1] = QString::asprintf("%07.4f", n + s / 60.0);
        break;
    case Deg:
        out[0] = QString::asprintf("%08.5f", m);
        break;
    default:
        break;
    }
    return out;
}

void QVXLatLon::ShowPosition(int resolution)
{
    resolution_ = resolution;
    ApplyDeclarations();
    inUpdate_ = true;
    if (resolution >= DegMinSec && resolution <= Deg) {
        ApplyLayout();
        const std::array<std::pair<const Half*, std::array<QLineEdit*, 3>>, 2> halves{
            {{&lat_, {txtLatD, txtLatM, txtLatS}}, {&lon_, {txtLonD, txtLonM, txtLonS}}}};
        for (const auto& [half, boxes] : halves) {
            if (std::fabs(half->mag) >= 999)
                continue;
            const auto texts = BoxTexts(half->mag, half == &lat_, resolution);
            boxes[0]->setText(texts[0]);
            if (resolution != Deg)
                boxes[1]->setText(texts[1]);
            if (resolution == DegMinSec)
                boxes[2]->setText(texts[2]);
        }
    }
    inUpdate_ = false;
}

void QVXLatLon::ApplyLayout()
{
    if (resolution_ < DegMinSec || resolution_ > Deg) {
        // No layout of its own: only the halves follow their hidden flags.
        for (QWidget* w : {static_cast<QWidget*>(btnLatDir), static_cast<QWidget*>(txtLatD),
                           static_cast<QWidget*>(lblDeg)})
            w->setVisible(!latHidden_);
        for (QWidget* w : {static_cast<QWidget*>(btnLonDir), static_cast<QWidget*>(txtLonD)})
            w->setVisible(!lonHidden_);
        return;
    }
    laidOut_ = true;
    const bool lat = !latHidden_, lon = !lonHidden_;
    const bool mins = resolution_ == DegMinSec || resolution_ == DegMin;
    const bool secs = resolution_ == DegMinSec;
    btnLatDir->setVisible(lat);
    txtLatD->setVisible(lat);
    lblDeg->setVisible(lat);
    txtLatM->setVisible(lat && mins);
    lblMin->setVisible(lat && mins);
    txtLatS->setVisible(lat && secs);
    lblSec->setVisible(lat && secs);
    btnLonDir->setVisible(lon);
    txtLonD->setVisible(lon);
    // The longitude's own headings stand where the latitude's boxes are:
    // shown only with the latitude hidden, as the row's headings; with it
    // shown they would lie under its boxes, the headings above serving both.
    LblDeg2->setVisible(lon && !lat);
    LblMin2->setVisible(lon && !lat && mins);
    LblSec2->setVisible(lon && !lat && secs);
    txtLonM->setVisible(lon && mins);
    txtLonS->setVisible(lon && secs);

    const int degW = resolution_ == Deg ? 1600 : 495;
    const int minW = resolution_ == DegMin ? 800 : 375;
    SetGeometry(txtLatD, 360, 240, degW, 285);
    SetGeometry(txtLonD, 360, 600, degW, 285);
    SetGeometry(txtLatM, 960, 240, minW, 285);
    SetGeometry(txtLonM, 960, 600, minW, 285);
    // Each part is written with so many digits (two or three degree digits, two minute digits,
    // seconds to the hundredth "22.56"; a longitude's degrees one digit more): a box typed to
    // that many hands the keys on. The boxes cut nothing: a text longer than that, typed or
    // pasted ("40 48 12.5 N"), is there whole to be read, never cut to the part's digits.
    const bool dmsWidths = resolution_ == DegMinSec;
    width_ = resolution_ == Deg ? std::array<int, 6>{8, 0, 0, 9, 0, 0}
             : dmsWidths        ? std::array<int, 6>{2, 2, 5, 3, 2, 5}
                                : std::array<int, 6>{2, 8, 0, 3, 8, 0};
    for (QLineEdit* e : {txtLatD, txtLatM, txtLatS, txtLonD, txtLonM, txtLonS})
        e->setMaxLength(32767);
}

void QVXLatLon::setLatHidden(bool hidden)
{
    latHidden_ = hidden;
    ApplyLayout();
}

void QVXLatLon::setLonHidden(bool hidden)
{
    lonHidden_ = hidden;
    ApplyLayout();
}

void QVXLatLon::setBoxesEnabled(bool enabled)
{
    enabled_ = enabled;
    ApplyEnabled();
}

void QVXLatLon::ApplyEnabled()
{
    for (QLineEdit* e : {txtLatD, txtLatM, txtLatS, txtLonD, txtLonM, txtLonS})
        e->setEnabled(enabled_);
}

void QVXLatLon::setLocked(bool locked)
{
    locked_ = locked;
    setEnabled(!locked);
}

void QVXLatLon::setForecolor(int colour)
{
    forecolor_ = colour;
    ApplyForecolor();
}

void QVXLatLon::ApplyForecolor()
{
    if (forecolor_ < 0)
        return;
    // Windows colour values hold red in the low byte.
    const QColor c(forecolor_ & 0xFF, (forecolor_ >> 8) & 0xFF, (forecolor_ >> 16) & 0xFF);
    for (QLineEdit* e : {txtLatD, txtLatM, txtLatS, txtLonD, txtLonM, txtLonS}) {
        QPalette p = e->palette();
        p.setColor(QPalette::Text, c);
        e->setPalette(p);
    }
}

QString QVXLatLon::RowText(bool latitude) const
{
    QStringList parts{latitude ? btnLatDir->text() : btnLonDir->text()};
    const std::array<QLineEdit*, 3> boxes = latitude ? std::array<QLineEdit*, 3>{txtLatD, txtLatM, txtLatS}
                                                     : std::array<QLineEdit*, 3>{txtLonD, txtLonM, txtLonS};
    const int shown = resolution_ == DegMin ? 2 : resolution_ == Deg ? 1 : 3;
    for (int i = 0; i < shown; ++i)
        parts << boxes[i]->text();
    return parts.join(QLatin1Char(' '));
}

// --- reading at the host's action ---------------------------------------------

void QVXLatLon::DeclareBoxes(const QString& owner, double latMost)
{
    owner_ = owner;
    latMost_ = latMost;
    ApplyDeclarations();
}

void QVXLatLon::ApplyDeclarations()
{
    if (owner_.isEmpty())
        return;
    // The boxes hold magnitudes (the hemisphere is the button's); minutes and
    // seconds stop short of 60, as a carry would show them.
    for (const Box b : {LatD, LatM, LatS, LonD, LonM, LonS})
        if (resolution_ != Deg || b % 3 == 0)
            numberbox::Declare(BoxOf(b), BoxName(b), BoxRange(b));
}

QString QVXLatLon::BoxName(Box box) const
{
    const bool latitude = box == LatD || box == LatM || box == LatS;
    const int part = box % 3;
    QString name = latitude ? QStringLiteral("latitude") : QStringLiteral("longitude");
    name += resolution_ == Deg ? QStringLiteral(" (degrees)")
            : part == 0        ? QStringLiteral(" degrees")
            : part == 1        ? QStringLiteral(" minutes")
                               : QStringLiteral(" seconds");
    if (owner_.isEmpty())
        return name.left(1).toUpper() + name.mid(1);
    return owner_ + QLatin1Char(' ') + name;
}

numberbox::Range QVXLatLon::BoxRange(Box box) const
{
    const bool latitude = box == LatD || box == LatM || box == LatS;
    const double most = latitude ? latMost_ : 180.0;
    const bool dms = resolution_ == DegMinSec;
    switch (box % 3) {
    case 0:
        return resolution_ == Deg ? numberbox::Range{0, most, false, false}
                                  : numberbox::Range{0, std::floor(most), false, true};
    case 1: return {0, dms ? 59.0 : 59.9999, false, dms};
    default: return {0, 59.99, false, false};
    }
}

void QVXLatLon::RefuseKey(QLineEdit* box, const QString& text)
{
    const auto which = [this, box] {
        for (const Box b : {LatD, LatM, LatS, LonD, LonM, LonS})
            if (BoxOf(b) == box)
                return b;
        return LatD;
    }();
    // Said where the key went, and heard: a key dropped without a sign leaves the typist
    // believing the box holds it.
    // A host that declared the box itself (its own caption and range) is the one to say.
    const auto declared = numberbox::DeclaredOf(box);
    const QString name = declared ? declared->boxName : BoxName(which);
    const valuerange::Range range = declared ? declared->range : BoxRange(which);
    refusal_ = QStringLiteral("\"%1\" is not taken: %2 takes %3.").arg(text, name, valuerange::Wanted(range));
    refusedBox_ = box;
    QApplication::beep();
    QToolTip::showText(box->mapToGlobal(QPoint(0, box->height())), refusal_, box);
}

void QVXLatLon::ClearRefusal(const QLineEdit* taken)
{
    // A good value taken into the refused box (typed, pasted, or a whole
    // place spread over the boxes, `taken` null) ends the refusal: its words
    // left over the box would say the value now shown is refused.
    if (refusal_.isEmpty() || (taken && taken != refusedBox_))
        return;
    if (QToolTip::isVisible() && QToolTip::text() == refusal_)
        QToolTip::hideText();
    refusal_.clear();
    refusedBox_ = nullptr;
}

std::array<QLineEdit*, 6> QVXLatLon::ShownBoxes() const
{
    const bool mins = resolution_ == DegMinSec || resolution_ == DegMin;
    const bool secs = resolution_ == DegMinSec;
    const bool lat = !latHidden_, lon = !lonHidden_;
    return {lat ? txtLatD : nullptr,        lat && mins ? txtLatM : nullptr, lat && secs ? txtLatS : nullptr,
            lon ? txtLonD : nullptr,        lon && mins ? txtLonM : nullptr, lon && secs ? txtLonS : nullptr};
}

std::optional<bool> QVXLatLon::ReadBoxes()
{
    ApplyDeclarations();
    bool typed = false;
    for (QLineEdit* e : ShownBoxes())
        typed = typed || (e && !e->text().trimmed().isEmpty());
    if (!typed)
        return false;
    // A box the control made read-only (minutes at 90 degrees) holds nothing
    // of the user's. A text typed is judged before a box left empty, so that
    // the refusal names the box where the slip is.
    for (const bool typedFirst : {true, false})
        for (QLineEdit* e : ShownBoxes())
            if (e && !e->isReadOnly() && e->text().trimmed().isEmpty() != typedFirst && !numberbox::Read(e))
                return std::nullopt;
    return true;
}

QString QVXLatLon::LatText() const { return RowText(true); }
QString QVXLatLon::LonText() const { return RowText(false); }

// --- typing ------------------------------------------------------------------

double QVXLatLon::WholeNumber(const QString& text)
{
    const textnumber::Reading r = textnumber::Read(text.toStdString());
    return r.ok() ? r.value : 0.0;
}

std::optional<QVXLatLon::WrittenPlace> QVXLatLon::ReadWrittenPlace(const QString& text, bool latitude)
{
    QString t = text;
    for (const QChar mark : {QChar(0x00B0), QChar(0x00BA), QChar(0x2032), QChar(0x2033), QChar(u'\''), QChar(u'"')})
        t.replace(mark, QLatin1Char(' '));
    t = t.trimmed();
    WrittenPlace place;
    const QChar plus = latitude ? u'N' : u'E';
    const QChar minus = latitude ? u'S' : u'W';
    for (const bool front : {true, false}) {
        if (t.isEmpty() || place.sign != 0)
            break;
        const QChar c = (front ? t.front() : t.back()).toUpper();
        if (c != plus && c != minus)
            continue;
        place.sign = c == plus ? 1 : -1;
        t = (front ? t.mid(1) : t.chopped(1)).trimmed();
    }
    const QStringList tokens = t.split(QLatin1Char(' '), Qt::SkipEmptyParts);
    if (tokens.isEmpty() || tokens.size() > 3 || (tokens.size() == 1 && place.sign == 0))
        return std::nullopt;
    const double most = latitude ? 90.0 : 180.0;
    double magnitude = 0;
    for (qsizetype i = 0; i < tokens.size(); ++i) {
        const QString& part = tokens[i];
        // The hemisphere is the row's sign: a sign written on a part would contradict it.
        if (part.startsWith(QLatin1Char('+')) || part.startsWith(QLatin1Char('-')))
            return std::nullopt;
        const textnumber::Reading r = textnumber::Read(part.toStdString());
        const bool last = i + 1 == tokens.size();
        if (!r.ok() || (!last && r.value != std::floor(r.value)) || (i > 0 && r.value >= 60))
            return std::nullopt;
        magnitude += r.value / std::pow(60.0, static_cast<double>(i));
        place.parts << part;
    }
    if (tokens.size() > 1 && magnitude > most)
        return std::nullopt;
    return place;
}

bool QVXLatLon::SpreadWrittenPlace(Box which, const QString& text)
{
    const bool latitude = which == LatD || which == LatM || which == LatS;
    const auto place = ReadWrittenPlace(text, latitude);
    if (!place)
        return false;
    Half& half = latitude ? lat_ : lon_;
    const std::array<QLineEdit*, 3> row = latitude ? std::array<QLineEdit*, 3>{txtLatD, txtLatM, txtLatS}
                                                   : std::array<QLineEdit*, 3>{txtLonD, txtLonM, txtLonS};
    const int shown = resolution_ == DegMinSec ? 3 : resolution_ == DegMin ? 2 : resolution_ == Deg ? 1 : 0;
    // One number with its hemisphere is the part of the box it was given to; more parts begin at
    // the degrees, whichever box of the row took them.
    const int first = place->parts.size() == 1 ? which % 3 : 0;
    const int written = static_cast<int>(place->parts.size());
    if (first >= shown || first + written > 3)
        return false;
    std::array<QString, 3> texts;
    for (int k = 0; k < 3; ++k)
        texts[static_cast<std::size_t>(k)] = row[static_cast<std::size_t>(k)]->text().trimmed();
    for (int k = 0; k < written; ++k)
        texts[static_cast<std::size_t>(first + k)] = place->parts[k].trimmed();
    if (first == 0)
        for (int k = written; k < 3; ++k)
            texts[static_cast<std::size_t>(k)] = QStringLiteral("00");
    // Every part written is kept as written where the resolution shows a box for it; a place
    // written finer than the boxes (seconds in a degrees-and-minutes box) is shown as the
    // resolution shows it and held as written.
    double magnitude = 0;
    for (int k = 0; k < 3; ++k) {
        const textnumber::Reading r = textnumber::Read(texts[static_cast<std::size_t>(k)].toStdString());
        if (!texts[static_cast<std::size_t>(k)].isEmpty() && !r.ok())
            return false;   // a box of the row that is no number: the row is not one place
        if (r.ok() && (r.value < 0 || (k > 0 && r.value >= 60)))
            return false;   // "113.5E" in the seconds: no seconds of a place
        magnitude += (r.ok() ? r.value : 0.0) / std::pow(60.0, k);
    }
    const double most = latitude ? 90.0 : 180.0;
    const bool fits = first + written <= shown;
    if (magnitude > most)
        return false;
    const bool wasUpdating = inUpdate_;
    inUpdate_ = true;
    if (fits) {
        for (int k = 0; k < shown; ++k)
            row[static_cast<std::size_t>(k)]->setText(texts[static_cast<std::size_t>(k)]);
    } else {
        const auto boxTexts = BoxTexts(magnitude, latitude, resolution_);
        for (int k = 0; k < shown; ++k)
            row[static_cast<std::size_t>(k)]->setText(boxTexts[static_cast<std::size_t>(k)]);
    }
    if (place->sign != 0) {
        half.sign = place->sign;
        QPushButton* button = latitude ? btnLatDir : btnLonDir;
        button->setText(latitude ? (half.sign > 0 ? QStringLiteral("N") : QStringLiteral("S"))
                                 : (half.sign > 0 ? QStringLiteral("E") : QStringLiteral("W")));
    }
    half.atLimit = magnitude == most;
    row[1]->setReadOnly(half.atLimit);
    row[2]->setReadOnly(half.atLimit);
    half.mag = magnitude;
    half.lastDeg = WholeNumber(row[0]->text());
    half.lastMin = shown >= 2 ? WholeNumber(row[1]->text()) : 0;
    half.lastSec = shown >= 3 ? WholeNumber(row[2]->text()) : 0;
    inUpdate_ = wasUpdating;
    if (latitude)
        emit LatChange();
    else
        emit LonChange();
    return true;
}

QLineEdit* QVXLatLon::BoxOf(Box box) const
{
    switch (box) {
    case LatD: return txtLatD;
    case LatM: return txtLatM;
    case LatS: return txtLatS;
    case LonD: return txtLonD;
    case LonM: return txtLonM;
    case LonS: return txtLonS;
    }
    return txtLatD;
}

void QVXLatLon::FocusIfAble(QLineEdit* box)
{
    if (box && !box->isHidden() && box->isEnabled()) {
        box->setFocus(Qt::OtherFocusReason);
        // The Tab a typist presses after a full box, not knowing the focus went on by itself,
        // stays here instead of skipping this box.
        jumpedTo_ = box;
        // The next key replaces the box's text at once: the select-all its
        // focus asks for waits for the event loop, and a quick typist's keys
        // come first, to a full box that refuses them.
        box->selectAll();
    }
}

void QVXLatLon::BoxChanged(Box which)
{
    if (inUpdate_)
        return;
    inUpdate_ = true;
    QLineEdit* box = BoxOf(which);
    const bool latitude = which == LatD || which == LatM || which == LatS;
    Half& half = latitude ? lat_ : lon_;
    const int part = which % 3;  // 0 degrees, 1 minutes, 2 seconds
    const float limit = latitude ? 90.0f : 180.0f;
    std::array<QLineEdit*, 3> row = latitude ? std::array<QLineEdit*, 3>{txtLatD, txtLatM, txtLatS}
                                             : std::array<QLineEdit*, 3>{txtLonD, txtLonM, txtLonS};
    const auto raise = [this, latitude] {
        if (latitude)
            emit LatChange();
        else
            emit LonChange();
    };

    // Blanks round a part stay as typed ("5 "): the reader takes them, and the box keeps what it was given.
    QString trimmed = box->text().trimmed();
    // "57," on the way to "57,5": not yet a number to take (read as 0, it
    // would become the value a refusal puts back).
    if (trimmed.endsWith(QLatin1Char(',')) && HasDecimalComma(trimmed + QLatin1Char('0'))) {
        inUpdate_ = false;
        return;
    }
    if (!trimmed.isEmpty() && HasDecimalComma(trimmed)) {
        // Refused and said, and left as typed: "40,5" would read as 40 degrees here and as 0 in
        // the position, so the half takes none of it; given back a part of its own (the seconds
        // 5.76 once came back rounded to 5.8) the box would show a text nobody typed beside a
        // message naming another. Said once while the box is entered, however many keys follow;
        // the host's reading at its action refuses it again, by the same message.
        if (!box->property("qvxCommaTold").toBool()) {
            box->setProperty("qvxCommaTold", true);
            RefuseDecimalComma(trimmed, window()->windowTitle());
        }
        // Nothing is computed from the digits before the comma ("57" of "57,5", taken key by
        // key): the half is the place it was as the user entered the box.
        if (entered_ && entered_->box == box && (entered_->half.mag != half.mag || entered_->half.sign != half.sign)) {
            half = entered_->half;
            row[1]->setReadOnly(half.atLimit);
            row[2]->setReadOnly(half.atLimit);
            raise();
        }
        inUpdate_ = false;
        return;
    }
    // A box of the row whose text is not one number ("4a", "2OOO", "1e-400"):
    // the half takes none of the row, never the number such a text begins with
    // nor a 0 for it. The text stays for the host, whose reading at its action
    // refuses it by the box's name.
    const auto notANumber = [](const QLineEdit* e) {
        const QString t = e->text().trimmed();
        return !t.isEmpty() && !textnumber::Read(t.toStdString()).ok();
    };
    if (!trimmed.isEmpty() && notANumber(box)) {
        // A place is read whole as it comes whole (a paste, the box left); keys typed one by one
        // are not spread while the typist is still writing ("1e" on the way to "1e1", "40 4").
        if (keyBox_ != box && SpreadWrittenPlace(which, trimmed)) {
            ClearRefusal(nullptr);
            inUpdate_ = false;
            return;
        }
        RefuseKey(box, trimmed);
        inUpdate_ = false;
        return;
    }
    if (!trimmed.isEmpty()) {
        const float v = static_cast<float>(textnumber::Read(trimmed.toStdString()).value);
        const int p = box->cursorPosition();
        if (part == 0) {
            half.atLimit = v == limit;
            if (half.atLimit)
                half.mag = limit;
            row[1]->setReadOnly(half.atLimit);
            row[2]->setReadOnly(half.atLimit);
            if (half.atLimit)
                raise();
        }
        // Negative parts are refused in every box: the hemisphere comes only
        // from the button, so a sign in a box would contradict it.
        const bool refused = part == 0 ? (v > limit || v < 0) : (v >= 60 || v < 0);
        // A part out of its range is said beside the box and not taken, and the box keeps it as
        // typed or pasted: given back its last part, the box would hold a text nobody typed (a
        // pasted "-5" in the seconds once brought back 5.76 as 5.8) and the keys after it would
        // go onto that. The host's reading at its action refuses it by the box's name.
        if (refused) {
            RefuseKey(box, trimmed);
            inUpdate_ = false;
            return;
        }
        const int parts = resolution_ == DegMinSec ? 3 : resolution_ == DegMin ? 2 : 1;
        bool rowNumbers = true;
        for (int k = 0; k < std::max(parts, part + 1); ++k)
            rowNumbers = rowNumbers && !notANumber(row[static_cast<std::size_t>(k)]);
        if (!box->text().isEmpty() && !half.atLimit && rowNumbers) {
            half.lastDeg = half.lastMin = half.lastSec = 0;
            half.lastDeg = WholeNumber(row[0]->text());
            if (resolution_ == DegMinSec || resolution_ == DegMin || part >= 1)
                half.lastMin = WholeNumber(row[1]->text());
            if (resolution_ == DegMinSec || part == 2)
                half.lastSec = WholeNumber(row[2]->text());
            half.mag = half.lastDeg + half.lastMin / 60.0 + half.lastSec / 3600.0;
            ClearRefusal(box);
            raise();
            box->setCursorPosition(std::min(p, static_cast<int>(box->text().size())));
            // A full box hands the keys on to the next one, never from the last back to the first,
            // whose text the next key would replace.
            const int width = width_[static_cast<std::size_t>(which)];
            const bool full = width > 0 && box->text().trimmed().size() >= width;
            const bool dms = resolution_ == DegMinSec;
            const bool dm = dms || resolution_ == DegMin;
            switch (which) {
            case LatD: if (full && dm) FocusIfAble(txtLatM); break;
            case LatM: if (full && dms) FocusIfAble(txtLatS); break;
            case LatS: if (full && !lonHidden_) FocusIfAble(txtLonD); break;
            case LonD: if (full && dm) FocusIfAble(txtLonM); break;
            case LonM: if (full && dms) FocusIfAble(txtLonS); break;
            case LonS: break;
            }
        }
        if (which == LatD && half.atLimit && !lonHidden_)
            FocusIfAble(txtLonD);
    }
    inUpdate_ = false;
}

// --- events ------------------------------------------------------------------

bool QVXLatLon::eventFilter(QObject* watched, QEvent* event)
{
    if (event->type() == QEvent::KeyPress) {
        if (auto* e = qobject_cast<QLineEdit*>(watched)) {
            const auto* key = static_cast<QKeyEvent*>(event);
            const bool afterJump = jumpedTo_ == e;
            jumpedTo_ = nullptr;
            if (key->key() == Qt::Key_Tab && key->modifiers() == Qt::NoModifier && afterJump)
                return true;
            // A key with Ctrl, or the desktop's paste key (Ctrl+V, Shift+Insert), brings no typed
            // character: a place it pastes is read whole, as any paste is.
            const bool typing = !key->text().isEmpty() && key->text().at(0).isPrint() &&
                                !(key->modifiers() & Qt::ControlModifier) && !key->matches(QKeySequence::Paste);
            if (typing) {
                keyBox_ = e;
                QTimer::singleShot(0, this, [this] { keyBox_ = nullptr; });
            }
            // Every other key goes into the box as typed: a key past the part's digits is part
            // of the text the box reads whole, never dropped.
        }
    } else if (event->type() == QEvent::FocusOut && watched == jumpedTo_) {
        jumpedTo_ = nullptr;
    }
    if (event->type() == QEvent::FocusOut && !inUpdate_) {
        // Left holding a place typed whole into one box: read as the place, as a paste is.
        for (const Box b : {LatD, LatM, LatS, LonD, LonM, LonS})
            if (BoxOf(b) == watched) {
                const QString t = BoxOf(b)->text().trimmed();
                if (!t.isEmpty() && !textnumber::Read(t.toStdString()).ok()) {
                    inUpdate_ = true;
                    SpreadWrittenPlace(b, t);
                    inUpdate_ = false;
                }
            }
    }
    if (event->type() == QEvent::FocusIn) {
        if (auto* e = qobject_cast<QLineEdit*>(watched)) {
            // A decimal comma is said again in a new entry of the box, and gives the row back the
            // place it held now.
            e->setProperty("qvxCommaTold", QVariant());
            for (const Box b : {LatD, LatM, LatS, LonD, LonM, LonS})
                if (BoxOf(b) == e)
                    entered_ = Entered{e, b == LatD || b == LatM || b == LatS ? lat_ : lon_};
            // A click puts the cursor where it lands after the focus came,
            // so the selection waits for it; any other way selects now: a
            // selection made later would take keys already typed into the
            // box and have the next key replace them.
            if (static_cast<QFocusEvent*>(event)->reason() == Qt::MouseFocusReason)
                QTimer::singleShot(0, e, [e] { e->selectAll(); });
            else
                e->selectAll();
        }
    }
    return QWidget::eventFilter(watched, event);
}

void QVXLatLon::mousePressEvent(QMouseEvent* event)
{
    if (!childAt(event->position().toPoint()))
        emit Click();
    QWidget::mousePressEvent(event);
}

void QVXLatLon::mouseDoubleClickEvent(QMouseEvent* event)
{
    if (!childAt(event->position().toPoint()))
        emit DblClick();
    QWidget::mouseDoubleClickEvent(event);
}

// --- stored form -------------------------------------------------------------

QVariantMap QVXLatLon::WriteProperties() const
{
    QVariantMap bag;
    bag.insert(QStringLiteral("LatDDeg"), LatDDeg());
    bag.insert(QStringLiteral("LonDDeg"), LonDDeg());
    bag.insert(QStringLiteral("Resolution"), resolution_);
    bag.insert(QStringLiteral("Locked"), !locked_);
    bag.insert(QStringLiteral("Enabled"), enabled_);
    bag.insert(QStringLiteral("LatHidden"), latHidden_);
    bag.insert(QStringLiteral("LonHidden"), lonHidden_);
    return bag;
}

void QVXLatLon::ReadProperties(const QVariantMap& bag)
{
    const auto entry = [&bag](const char* name, const QVariant& def) {
        for (auto it = bag.cbegin(); it != bag.cend(); ++it)
            if (it.key().compare(QLatin1String(name), Qt::CaseInsensitive) == 0)
                return it.value();
        return def;
    };
    const double lat = entry("LatDDeg", 0.0).toDouble();
    const double lon = entry("LonDDeg", 0.0).toDouble();
    const int res = entry("Resolution", 0).toInt();
    setLocked(!entry("Locked", true).toBool());
    enabled_ = entry("Enabled", true).toBool();
    latHidden_ = entry("LatHidden", false).toBool();
    lonHidden_ = entry("LonHidden", false).toBool();
    lat_.sign = lat >= 0 ? 1 : -1;
    btnLatDir->setText(lat_.sign > 0 ? QStringLiteral("N") : QStringLiteral("S"));
    lat_.mag = std::fabs(lat);
    lon_.sign = lon > 0 ? 1 : -1;
    btnLonDir->setText(lon_.sign > 0 ? QStringLiteral("E") : QStringLiteral("W"));
    lon_.mag = std::fabs(lon);
    ApplyEnabled();
    ShowPosition(res);
}

// --- command interface ---------------------------------------------------------

QString QVXLatLon::IndexDef(int index)
{
    switch (index) {
    case 0: return QStringLiteral("First New Command");
    case 1: return QStringLiteral("Second New Command");
    case 2: return {};
    default: return QStringLiteral("Undefined");
    }
}

QVariant QVXLatLon::GetParm(int index)
{
    if (index >= 0 && index <= 2)
        return {};
    return QStringLiteral("Undefined");
}
