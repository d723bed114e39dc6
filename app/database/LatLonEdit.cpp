#include "app/database/LatLonEdit.h"

#include <QEvent>
#include <QHBoxLayout>
#include <QLineEdit>
#include <QRegularExpression>

#include <cmath>

LatLonEdit::LatLonEdit(QWidget* parent) : QWidget(parent)
{
    setObjectName(QStringLiteral("QVXLatLon1"));
    auto* h = new QHBoxLayout(this);
    h->setContentsMargins(0, 0, 0, 0);
    txtLat = new QLineEdit(this);
    txtLon = new QLineEdit(this);
    txtLat->setObjectName(QStringLiteral("txtLat"));
    txtLon->setObjectName(QStringLiteral("txtLon"));
    h->addWidget(txtLat);
    h->addWidget(txtLon);
    for (QLineEdit* e : {txtLat, txtLon})
        e->installEventFilter(this);
    connect(txtLat, &QLineEdit::textEdited, this, [this](const QString& t) {
        if (const auto v = Parse(t, true)) {
            lat_ = *v;
            emit LatChange();
        }
    });
    connect(txtLon, &QLineEdit::textEdited, this, [this](const QString& t) {
        if (const auto v = Parse(t, false)) {
            lon_ = *v;
            emit LonChange();
        }
    });
    show_();
}

void LatLonEdit::setLatDDeg(double lat)
{
    lat_ = lat;
    show_();
    emit LatChange();
}

void LatLonEdit::setLonDDeg(double lon)
{
    lon_ = lon;
    show_();
    emit LonChange();
}

void LatLonEdit::setResolution(int resolution)
{
    resolution_ = resolution;
    show_();
}

void LatLonEdit::setLocked(bool locked)
{
    txtLat->setReadOnly(locked);
    txtLon->setReadOnly(locked);
}

void LatLonEdit::show_()
{
    txtLat->setText(Format(lat_, true, resolution_));
    txtLon->setText(Format(lon_, false, resolution_));
}

std::optional<double> LatLonEdit::Parse(const QString& text, bool latitude)
{
    QString t = text.trimmed().toUpper();
    if (t.isEmpty())
        return std::nullopt;
    double sign = 1;
    const QChar h = t.at(0);
    if (h == QLatin1Char('S') || h == QLatin1Char('W') || h == QLatin1Char('-'))
        sign = -1;
    if (h == QLatin1Char('N') || h == QLatin1Char('S') || h == QLatin1Char('E') || h == QLatin1Char('W') ||
        h == QLatin1Char('+') || h == QLatin1Char('-'))
        t.remove(0, 1);
    const QStringList parts = t.split(QRegularExpression(QStringLiteral("[:\\s]+")), Qt::SkipEmptyParts);
    if (parts.isEmpty() || parts.size() > 3)
        return std::nullopt;
    double v = 0, scale = 1;
    for (const QString& p : parts) {
        bool ok = false;
        const double x = p.toDouble(&ok);
        if (!ok || x < 0)
            return std::nullopt;
        v += x / scale;
        scale *= 60;
    }
    v *= sign;
    if (std::fabs(v) > (latitude ? 90.0 : 180.0))
        return std::nullopt;
    return v;
}

QString LatLonEdit::Format(double degrees, bool latitude, int resolution)
{
    const QChar hemi = latitude ? (degrees < 0 ? QLatin1Char('S') : QLatin1Char('N'))
                                : (degrees < 0 ? QLatin1Char('W') : QLatin1Char('E'));
    const double a = std::fabs(degrees);
    if (resolution == 2)
        return hemi + QString::number(a, 'f', 6);
    if (resolution == 1) {
        int d = static_cast<int>(a);
        double m = std::round((a - d) * 60 * 10000) / 10000;
        if (m >= 60) {
            ++d;
            m = 0;
        }
        return hemi + QStringLiteral("%1 %2").arg(d).arg(m, 0, 'f', 4);
    }
    long total = std::lround(a * 3600);
    const long d = total / 3600;
    total %= 3600;
    return hemi + QStringLiteral("%1:%2:%3").arg(d).arg(total / 60, 2, 10, QLatin1Char('0')).arg(total % 60, 2, 10,
                                                                                                   QLatin1Char('0'));
}

bool LatLonEdit::eventFilter(QObject* watched, QEvent* event)
{
    if (event->type() == QEvent::MouseButtonDblClick) {
        emit DblClick();
        return true;
    }
    return QWidget::eventFilter(watched, event);
}
