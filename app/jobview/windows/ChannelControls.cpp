#include "app/jobview/windows/ChannelControls.h"

#include "app/core/modLookupTables.h"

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

void AMFreqBox::setFrequency(int kHz)
{
    fromCode_ = true;
    setValue(kHz);
    fromCode_ = false;
}
