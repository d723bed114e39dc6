/*
 * Keeps a latitude and a longitude in decimal degrees and mirrors them in two line edits. Typing
 * runs through Parse, and a readable value is stored and signalled while the text stays as typed.
 * Values set by the program go the other way: they are stored, then showValues rewrites both boxes
 * through Format. Changing the resolution alters only the display, not the stored degrees.
 */
#include "platform/ui/LatLonEntry.h"

#include <QEvent>
#include <QFormLayout>
#include <QLineEdit>
#include <QRegularExpression>

#include <cmath>

LatLonEntry::LatLonEntry(QWidget* parent) : QWidget(parent)
{
    setObjectName(QStringLiteral("QVXLatLon1"));
    auto* form = new QFormLayout(this);
    form->setContentsMargins(0, 0, 0, 0);
    tbxLat = new QLineEdit(this);
    tbxLat->setObjectName(QStringLiteral("tbxLat"));
    tbxLon = new QLineEdit(this);
    tbxLon->setObjectName(QStringLiteral("tbxLon"));
    form->addRow(QStringLiteral("Lat:"), tbxLat);
    form->addRow(QStringLiteral("Lon:"), tbxLon);
    for (QLineEdit* box : {tbxLat, tbxLon})
        box->installEventFilter(this);
    // textEdited fires for user edits but not for setText, so showValues cannot trigger LatChange
    // or loop back into Parse. Text that does not parse, such as a half-typed value, leaves lat_
    // at its last good value.
    connect(tbxLat, &QLineEdit::textEdited, this, [this](const QString& t) {
        if (const auto v = Parse(t, true)) {
            lat_ = *v;
            emit LatChange();
        }
    });
    connect(tbxLon, &QLineEdit::textEdited, this, [this](const QString& t) {
        if (const auto v = Parse(t, false)) {
            lon_ = *v;
            emit LonChange();
        }
    });
    showValues();
}

void LatLonEntry::setLatDDeg(double lat)
{
    lat_ = lat;
    showValues();
}

void LatLonEntry::setLonDDeg(double lon)
{
    lon_ = lon;
    showValues();
}

void LatLonEntry::setResolution(int resolution)
{
    resolution_ = resolution >= 0 && resolution <= 2 ? resolution : 0;
    showValues();
}

void LatLonEntry::setLocked(bool locked)
{
    locked_ = locked;
    tbxLat->setReadOnly(locked);
    tbxLon->setReadOnly(locked);
}

// Rewrites both boxes, so unfinished typing in either one is replaced by the stored value.
void LatLonEntry::showValues()
{
    tbxLat->setText(Format(lat_, true, resolution_));
    tbxLon->setText(Format(lon_, false, resolution_));
}

std::optional<double> LatLonEntry::Parse(const QString& text, bool latitude)
{
    QString t = text.trimmed().toUpper();
    if (t.isEmpty())
        return std::nullopt;
    const QChar plus = latitude ? QLatin1Char('N') : QLatin1Char('E');
    const QChar minus = latitude ? QLatin1Char('S') : QLatin1Char('W');
    double sign = 1;
    int marks = 0;   // at most one hemisphere letter or sign
    // Reports whether c is a mark for this axis and, for a minus mark, also sets sign as a side
    // effect.
    const auto takeMark = [&](QChar c) {
        if (c == plus || c == QLatin1Char('+'))
            return true;
        if (c == minus || c == QLatin1Char('-')) {
            sign = -1;
            return true;
        }
        return false;
    };
    if (takeMark(t.front())) {
        t.remove(0, 1);
        ++marks;
    }
    // Only a letter counts at the end. In "40+" the sign stays in the text, and the number
    // conversion below rejects it.
    if (!t.isEmpty() && (t.back() == plus || t.back() == minus) && takeMark(t.back())) {
        t.chop(1);
        ++marks;
    }
    // "-40S" stops here instead of having one of its two marks ignored.
    if (marks > 1)
        return std::nullopt;
    static const QRegularExpression separators(QStringLiteral("[:\\s]+"));
    // Skipping empty parts allows the blank left by "N 40" once the letter is removed.
    const QStringList parts = t.split(separators, Qt::SkipEmptyParts);
    if (parts.isEmpty() || parts.size() > 3)
        return std::nullopt;
    double v = 0;
    double scale = 1;
    for (int i = 0; i < parts.size(); ++i) {
        bool ok = false;
        const double x = parts[i].toDouble(&ok);
        // Minutes and seconds below 60; no second sign inside the number.
        if (!ok || !std::isfinite(x) || x < 0 || (i > 0 && x >= 60) || parts[i].front() == QLatin1Char('-') ||
            parts[i].front() == QLatin1Char('+'))
            return std::nullopt;
        // For "97 15 30" this adds 97, 15/60 and 30/3600, giving about 97.2583.
        v += x / scale;
        scale *= 60;
    }
    // Checked on the sum, so "90:00:01" fails as a latitude though each part is acceptable.
    if (v > (latitude ? 90.0 : 180.0))
        return std::nullopt;
    return sign * v;
}

QString LatLonEntry::Format(double degrees, bool latitude, int resolution)
{
    const QChar hemi = latitude ? (degrees < 0 ? QLatin1Char('S') : QLatin1Char('N'))
                                : (degrees < 0 ? QLatin1Char('W') : QLatin1Char('E'));
    const double a = std::isfinite(degrees) ? std::fabs(degrees) : 0.0;
    const int degWidth = latitude ? 2 : 3;
    const QChar zero = QLatin1Char('0');
    // The width covers the degree digits, the point and six decimals, so 40.5 becomes
    // "N40.500000".
    if (resolution == 2)
        return hemi + QStringLiteral("%1").arg(a, degWidth + 7, 'f', 6, zero);
    if (resolution == 1) {
        // Whole units of 1/10000 minute, so a rounded 60 carries into the degrees.
        const long long units = std::llround(a * 600000.0);
        return hemi + QStringLiteral("%1:%2")
                          .arg(units / 600000, degWidth, 10, zero)
                          .arg(static_cast<double>(units % 600000) / 10000.0, 7, 'f', 4, zero);
    }
    // Whole tenths of a second.
    const long long tenths = std::llround(a * 36000.0);
    // 97.258472 gives 3501305 tenths: 97 degrees with 9305 left, then 15 minutes and 305 tenths,
    // shown as 30.5. Rounding before splitting keeps the seconds from showing as 60.0.
    const long long rest = tenths % 36000;
    return hemi + QStringLiteral("%1:%2:%3")
                      .arg(tenths / 36000, degWidth, 10, zero)
                      .arg(rest / 600, 2, 10, zero)
                      .arg(static_cast<double>(rest % 600) / 10.0, 4, 'f', 1, zero);
}

bool LatLonEntry::eventFilter(QObject* watched, QEvent* event)
{
    if (event->type() == QEvent::MouseButtonDblClick && (watched == tbxLat || watched == tbxLon)) {
        emit DblClick();
        // Consuming the event keeps the line edit from selecting a word on the double-click.
        return true;
    }
    return QWidget::eventFilter(watched, event);
}

void LatLonEntry::mouseDoubleClickEvent(QMouseEvent* event)
{
    emit DblClick();
    QWidget::mouseDoubleClickEvent(event);
}
