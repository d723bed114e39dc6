#include "app/jobview/windows/ChannelControls.h"

#include "app/core/modLookupTables.h"

#include <QApplication>
#include <QLineEdit>
#include <QToolTip>

#include <algorithm>

namespace {

// Said beside the box and heard: the key or entry is not taken.
void Sign(const QSpinBox* box, const QString& said)
{
    if (qobject_cast<QApplication*>(QCoreApplication::instance()))
        QApplication::beep();
    QToolTip::showText(box->mapToGlobal(QPoint(0, box->height())), said);
}

// A key that makes no number (a letter, a point, a comma) is refused as it is typed; the box keeps
// what it held. A number is held as typed ("70" stays "70", never cut to 7) and judged when it is
// entered (Return, or the box left): one the box does not take is refused, and the box shows the
// value it keeps, named in the refusal, so nothing the user did not ask for looks like what was typed.
QString Refusal(const QString& text, const QString& box, const QString& takes, const QString& keeps = QString())
{
    QString said = QStringLiteral("\"%1\" is not taken: %2 takes %3").arg(text.trimmed(), box, takes);
    if (!keeps.isEmpty())
        said += QStringLiteral("; it stays at %1").arg(keeps);
    return said + QLatin1Char('.');
}

// Digits only: a number the user is typing, held as typed until it is entered.
bool Digits(const QString& text)
{
    const QString t = text.trimmed();
    return !t.isEmpty() && std::all_of(t.begin(), t.end(), [](QChar c) { return c >= u'0' && c <= u'9'; });
}

QString TvOrFm(ChannelBox::Service s)
{
    return s == ChannelBox::Service::FM ? QStringLiteral("The FM channel") : QStringLiteral("The TV channel");
}

const QString kAmBox = QStringLiteral("The AM frequency (kHz)");

}  // namespace

ChannelBox::ChannelBox(Service service, QWidget* parent) : QSpinBox(parent), service_(service)
{
    if (service == Service::FM)
        setRange(200, 300);   // FM channels 200 (87.9 MHz) to 300 (107.9 MHz), 47 CFR 73.201
    else
        setRange(2, 69);
    setKeyboardTracking(false);
    connect(this, &QSpinBox::valueChanged, this, [this] {
        if (!fromCode_)
            emit chanChange();
    });
}

void ChannelBox::setChannel(int channel)
{
    fromCode_ = true;
    setValue(channel);
    fromCode_ = false;
}

QValidator::State ChannelBox::validate(QString& text, int& pos) const
{
    QValidator::State state = QSpinBox::validate(text, pos);
    if (state == QValidator::Invalid && Digits(text))
        state = QValidator::Intermediate;
    if (state == QValidator::Invalid && !fromCode_)
        Refuse(text, false);
    return state;
}

void ChannelBox::fixup(QString& text) const
{
    // Entered outside what the box takes ("70" or "1" for a TV channel): the box goes back to
    // its channel, and says so.
    if (!fromCode_ && !text.trimmed().isEmpty())
        Refuse(text, true);
    QSpinBox::fixup(text);
}

void ChannelBox::Refuse(const QString& text, bool entered) const
{
    refusal_ = Refusal(text, TvOrFm(service_), QStringLiteral("a whole number from %1 to %2").arg(minimum()).arg(maximum()),
                       entered ? QStringLiteral("channel %1").arg(value()) : QString());
    Sign(this, refusal_);
}

QString ChannelBox::frequencyText() const { return FrequencyText(service_, value()); }

QString ChannelBox::FrequencyText(Service service, int c)
{
    if (service == Service::FM)
        return QString::number(87.9 + 0.2 * (c - 200), 'f', 1) + QStringLiteral(" MHz");
    const int low = TVChannelLowerEdgeMHz(c);
    return QString::number(low) + QLatin1Char('-') + QString::number(low + 6) + QStringLiteral(" MHz");
}

AMFreqBox::AMFreqBox(QWidget* parent) : QSpinBox(parent)
{
    setRange(530, 1700);   // the AM band in 10 kHz steps, 47 CFR 73.14
    setSingleStep(10);
    setKeyboardTracking(false);
    connect(this, &QSpinBox::valueChanged, this, [this] {
        if (!fromCode_)
            emit FreqChange();
    });
}

QValidator::State AMFreqBox::validate(QString& text, int& pos) const
{
    QValidator::State state = QSpinBox::validate(text, pos);
    bool whole = false;
    const int kHz = text.trimmed().toInt(&whole);
    if (state == QValidator::Acceptable && whole && kHz % 10 != 0)
        state = QValidator::Intermediate;
    if (state == QValidator::Invalid && Digits(text))
        state = QValidator::Intermediate;
    if (state == QValidator::Invalid && !fromCode_)
        Refuse(text, false);
    return state;
}

void AMFreqBox::fixup(QString& text) const
{
    if (!fromCode_ && !text.trimmed().isEmpty())
        Refuse(text, true);
    QSpinBox::fixup(text);
}

void AMFreqBox::Refuse(const QString& text, bool entered) const
{
    refusal_ = Refusal(text, kAmBox,
                       QStringLiteral("a whole number from %1 to %2 in steps of 10").arg(minimum()).arg(maximum()),
                       entered ? QStringLiteral("%1 kHz").arg(value()) : QString());
    Sign(this, refusal_);
}

void AMFreqBox::setFrequency(int kHz)
{
    fromCode_ = true;
    setValue(kHz);
    fromCode_ = false;
}
