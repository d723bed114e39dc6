#include "app/jobview/windows/ChannelControls.h"

#include "app/core/modLookupTables.h"
#include "app/jobs/JobDbCheck.h"
#include "platform/tools/TextNumber.h"
#include "platform/ui/MsgBox.h"

#include <QKeyEvent>
#include <QLineEdit>
#include <QPointer>
#include <QTimer>

#include <cmath>
#include <limits>

namespace {

QString TvOrFm(ChannelBox::Service s)
{
    return s == ChannelBox::Service::FM ? QStringLiteral("The FM channel") : QStringLiteral("The TV channel");
}

}  // namespace

// --- the whole entry ---------------------------------------------------------------------------

bool WholeEntryBox::TakenWhole(const QString& text, int* value) const
{
    const textnumber::Reading r = textnumber::Read(text.toStdString());
    if (!r.ok() || r.value != std::floor(r.value) || std::fabs(r.value) > std::numeric_limits<int>::max())
        return false;
    const int v = static_cast<int>(r.value);
    if (!Takes(v))
        return false;
    if (value)
        *value = v;
    return true;
}

QValidator::State WholeEntryBox::validate(QString& text, int&) const
{
    // Never Invalid: a key refused here would be dropped and the next ones taken into another
    // number ("1e1" becoming 11). What is not yet a number the box takes waits to be entered.
    return TakenWhole(text) ? QValidator::Acceptable : QValidator::Intermediate;
}

int WholeEntryBox::valueFromText(const QString& text) const
{
    int v = value();
    TakenWhole(text, &v);
    return v;
}

void WholeEntryBox::fixup(QString& text) const
{
    // Entered by leaving the box (or stepping it) with a text it does not take: the box goes back
    // to its value, and the user is told once the focus has moved. The box's edit and the box
    // itself both ask for the same text as it is left: told once.
    // The value's own text (a value set by code off the raster) is nothing the user entered.
    if (fromCode_ || text.trimmed().isEmpty() || text == leftRefused_ || text == textFromValue(value()))
        return;
    leftRefused_ = text;
    refusal_ = QStringLiteral("\"%1\" is not taken: %2 takes %3; it stays at %4.")
                   .arg(text.trimmed(), BoxName(), Wanted(), Kept());
    QPointer<WholeEntryBox> self(const_cast<WholeEntryBox*>(this));
    QTimer::singleShot(0, self, [self] {
        if (self && !self->leftRefused_.isEmpty())
            self->Tell(self->leftRefused_);
    });
}

void WholeEntryBox::Tell(QString text)
{
    leftRefused_.clear();
    refusal_ = QStringLiteral("\"%1\" is not taken: %2 takes %3; it stays at %4.")
                   .arg(text.trimmed(), BoxName(), Wanted(), Kept());
    {
        const bool was = fromCode_;
        fromCode_ = true;
        lineEdit()->setText(textFromValue(value()));
        fromCode_ = was;
    }
    MsgBox(refusal_, vbOKOnly | vbExclamation, window() ? window()->windowTitle() : QString());
    setFocus(Qt::OtherFocusReason);
    selectAll();
}

bool WholeEntryBox::Commit()
{
    if (!leftRefused_.isEmpty()) {
        Tell(leftRefused_);
        return false;
    }
    const QString text = lineEdit()->text();
    if (text == textFromValue(value()))
        return true;
    if (TakenWhole(text)) {
        interpretText();
        return true;
    }
    Tell(text);
    return false;
}

void WholeEntryBox::keyPressEvent(QKeyEvent* event)
{
    // Return refused here presses nothing else: no default button goes on with the value kept.
    if ((event->key() == Qt::Key_Return || event->key() == Qt::Key_Enter) && !Commit()) {
        event->accept();
        return;
    }
    QSpinBox::keyPressEvent(event);
}

// --- channels ----------------------------------------------------------------------------------

ChannelBox::ChannelBox(Service service, QWidget* parent) : WholeEntryBox(parent), service_(service)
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

QString ChannelBox::BoxName() const { return TvOrFm(service_); }

QString ChannelBox::Wanted() const
{
    return QStringLiteral("a whole number from %1 to %2").arg(minimum()).arg(maximum());
}

QString ChannelBox::Kept() const { return QStringLiteral("channel %1").arg(value()); }

QString ChannelBox::frequencyText() const { return FrequencyText(service_, value()); }

QString ChannelBox::FrequencyText(Service service, int c)
{
    if (service == Service::FM)
        return QString::number(87.9 + 0.2 * (c - 200), 'f', 1) + QStringLiteral(" MHz");
    const int low = TVChannelLowerEdgeMHz(c);
    return QString::number(low) + QLatin1Char('-') + QString::number(low + 6) + QStringLiteral(" MHz");
}

// --- AM frequencies ----------------------------------------------------------------------------

AMFreqBox::AMFreqBox(QWidget* parent) : WholeEntryBox(parent)
{
    setRange(static_cast<int>(kAMBand_kHz.least), static_cast<int>(kAMBand_kHz.most));
    setSingleStep(10);
    setKeyboardTracking(false);
    connect(this, &QSpinBox::valueChanged, this, [this] {
        if (!fromCode_)
            emit FreqChange();
    });
}

bool AMFreqBox::Takes(int kHz) const { return IsAMFrequency(kHz); }

QString AMFreqBox::BoxName() const { return QStringLiteral("The AM frequency (kHz)"); }

QString AMFreqBox::Wanted() const
{
    return QStringLiteral("a whole number from %1 to %2 in steps of 10").arg(minimum()).arg(maximum());
}

QString AMFreqBox::Kept() const { return QStringLiteral("%1 kHz").arg(value()); }

void AMFreqBox::setFrequency(int kHz)
{
    fromCode_ = true;
    setValue(kHz);
    fromCode_ = false;
}
