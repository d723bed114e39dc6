// The proposed-station entry controls of the job control panel: an FM or TV
// channel box and an AM frequency box. Each tells only of the user's edits;
// setting a value from code is silent, so the station list's own update of
// the controls never asks for another rebuild.
#pragma once

#include <QSpinBox>
#include <QString>

class ChannelBox : public QSpinBox {
    Q_OBJECT
public:
    enum class Service { FM, TV };
    explicit ChannelBox(Service service, QWidget* parent = nullptr);

    int channel() const { return value(); }
    // Silent: no chanChange.
    void setChannel(int channel);
    // The frequency of the current channel ("92.1 MHz", "566-572 MHz").
    QString frequencyText() const;
    static QString FrequencyText(Service service, int channel);

signals:
    void chanChange();

private:
    Service service_;
    bool fromCode_ = false;
};

class AMFreqBox : public QSpinBox {
    Q_OBJECT
public:
    explicit AMFreqBox(QWidget* parent = nullptr);
    // The frequency in kHz as text.
    QString frequencyText() const { return QString::number(value()); }
    void setFrequency(int kHz);   // silent

signals:
    void FreqChange();

private:
    bool fromCode_ = false;
};
