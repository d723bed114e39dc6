// The proposed-station entry controls of the job control panel: an FM or TV
// channel box and an AM frequency box. Each tells only of the user's edits;
// setting a value from code is silent, so the station list's own update of
// the controls never asks for another rebuild. A typed key or entry the box cannot take is
// refused with a beep and a word beside the box naming it and what it takes, never cut or
// put back in silence: a key that makes no number as it is typed, a number outside what the box
// takes ("70" for a TV channel) as it is entered, the box then showing the value it keeps.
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
    // What the last refused key or entry was told; empty before any.
    QString LastRefusal() const { return refusal_; }

signals:
    void chanChange();

protected:
    QValidator::State validate(QString& text, int& pos) const override;
    void fixup(QString& text) const override;

private:
    // `entered`: the whole entry is refused and the box keeps its channel, which is said.
    void Refuse(const QString& text, bool entered) const;

    Service service_;
    bool fromCode_ = false;
    mutable QString refusal_;
};

class AMFreqBox : public QSpinBox {
    Q_OBJECT
public:
    explicit AMFreqBox(QWidget* parent = nullptr);
    // The frequency in kHz as text.
    QString frequencyText() const { return QString::number(value()); }
    void setFrequency(int kHz);   // silent
    QString LastRefusal() const { return refusal_; }

signals:
    void FreqChange();

protected:
    // Whole kHz on the 10 kHz raster: 1005 is no AM frequency.
    QValidator::State validate(QString& text, int& pos) const override;
    void fixup(QString& text) const override;

private:
    void Refuse(const QString& text, bool entered) const;

    bool fromCode_ = false;
    mutable QString refusal_;
};
