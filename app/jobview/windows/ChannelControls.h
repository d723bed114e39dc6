// The proposed-station entry controls of the job control panel: an FM or TV
// channel box and an AM frequency box. Each tells only of the user's edits;
// setting a value from code is silent, so the station list's own update of
// the controls never asks for another rebuild. Every key typed and every paste stays in the box
// as it was given ("1e1", "1000kHz", "-5"): no key is dropped, so none after it is taken into
// some other number. The whole text is read by the one number reader when it is entered
// (Return, the box left, the window's Commit before it goes on): a whole number the box takes is
// taken, anything else is refused in a message naming the box, what it takes and the value it
// keeps, the box showing that value with the focus back in it; Return then presses nothing else.
#pragma once

#include <QSpinBox>
#include <QString>

// What a channel or frequency box shares: the whole text judged once, when entered.
class WholeEntryBox : public QSpinBox {
    Q_OBJECT
public:
    explicit WholeEntryBox(QWidget* parent = nullptr) : QSpinBox(parent) {}
    // The text entered now, as the window's own step (Next, OK) does before it goes on: true when
    // the box holds a value it takes (the text taken, or nothing typed), false when the text was
    // refused (the user told, the box back at its value with the focus).
    bool Commit();
    // What the last refused entry was told; empty before any.
    QString LastRefusal() const { return refusal_; }

protected:
    QValidator::State validate(QString& text, int& pos) const override;
    void fixup(QString& text) const override;
    int valueFromText(const QString& text) const override;
    void keyPressEvent(QKeyEvent* event) override;

    // The number the whole text reads as, when the box takes it.
    virtual bool Takes(int value) const { return value >= minimum() && value <= maximum(); }
    // "The TV channel", "a whole number from 2 to 69", "channel 14".
    virtual QString BoxName() const = 0;
    virtual QString Wanted() const = 0;
    virtual QString Kept() const = 0;

    bool fromCode_ = false;

private:
    bool TakenWhole(const QString& text, int* value = nullptr) const;
    // Tells the refusal of `text` now, the box back at its value with the focus.
    void Tell(QString text);   // a copy: it may be the refused text it clears

    mutable QString refusal_;
    // A text refused as the box was left, told once the focus has moved (a message shown from
    // inside the move would take the focus from a window still handing it on), or at once by a
    // Commit that comes first, so that the window does not go on with the value kept.
    mutable QString leftRefused_;
};

class ChannelBox : public WholeEntryBox {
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

protected:
    QString BoxName() const override;
    QString Wanted() const override;
    QString Kept() const override;

private:
    Service service_;
};

class AMFreqBox : public WholeEntryBox {
    Q_OBJECT
public:
    explicit AMFreqBox(QWidget* parent = nullptr);
    // The frequency in kHz as text.
    QString frequencyText() const { return QString::number(value()); }
    void setFrequency(int kHz);   // silent

signals:
    void FreqChange();

protected:
    // Whole kHz on the 10 kHz raster: 1005 is no AM frequency.
    bool Takes(int kHz) const override;
    QString BoxName() const override;
    QString Wanted() const override;
    QString Kept() const override;
};
