/*
 * Two spin boxes that tell a user's change from one made by code. Both forward Qt's valueChanged
 * as their own signal, except while fromCode_ is set, which the setters do around setValue. The
 * channel box also turns a channel into its frequency text.
 */
#include "app/jobview/ChannelControls.h"

ChannelBox::ChannelBox(Service service, QWidget* parent) : QSpinBox(parent), service_(service)
{
    if (service == Service::FM)
        setRange(200, 300);   // FM channels 200 (87.9 MHz) to 300 (107.9 MHz), 47 CFR 73.201
    else
        setRange(2, 69);
    // Without keyboard tracking valueChanged waits until the entry is finished, so typing 251 does
    // not announce the digits on the way.
    setKeyboardTracking(false);
    connect(this, &QSpinBox::valueChanged, this, [this] {
        if (!fromCode_)
            emit chanChange();
    });
}

void ChannelBox::setChannel(int channel)
{
    // setValue emits synchronously, so the flag has to be up before the call and down after it.
    fromCode_ = true;
    setValue(channel);
    fromCode_ = false;
}

QString ChannelBox::frequencyText() const { return FrequencyText(service_, value()); }

QString ChannelBox::FrequencyText(Service service, int c)
{
    if (service == Service::FM)
        return QString::number(87.9 + 0.2 * (c - 200), 'f', 1) + QStringLiteral(" MHz");
    // Lower edges of the TV channels, 47 CFR 73.603.
    int low = 0;
    // The TV channels lie in separate blocks, each 6 MHz per channel: channel 7 gives 174-180 MHz,
    // channel 14 gives 470-476 MHz.
    if (c >= 2 && c <= 4)
        low = 54 + 6 * (c - 2);
    else if (c >= 5 && c <= 6)
        low = 76 + 6 * (c - 5);
    else if (c >= 7 && c <= 13)
        low = 174 + 6 * (c - 7);
    else if (c >= 14)
        low = 470 + 6 * (c - 14);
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

void AMFreqBox::setFrequency(int kHz)
{
    fromCode_ = true;
    setValue(kHz);
    fromCode_ = false;
}
