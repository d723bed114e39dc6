#include "platform/ui/windows/DecimalCommaGuard.h"

#include "platform/tools/NumericLocale.h"
#include "platform/ui/MsgBox.h"

#include <QLineEdit>
#include <QPointer>
#include <QValidator>

#include <utility>

namespace {

class NoDecimalComma final : public QValidator {
public:
    explicit NoDecimalComma(QObject* parent) : QValidator(parent) {}
    State validate(QString& input, int&) const override
    {
        // No number these boxes take is written with a comma at all.
        refusedComma_ = input.contains(QLatin1Char(','));
        return refusedComma_ ? Invalid : Acceptable;
    }
    // True once when the last text this validator judged was refused for its comma. A line edit
    // also rejects input for its length (a paste past its most of 32767 characters), with the
    // same signal and no comma anywhere: that rejection is not this one's to tell.
    bool TakeCommaRefusal() const { return std::exchange(refusedComma_, false); }

private:
    mutable bool refusedComma_ = false;
};

}  // namespace

void GuardDecimalComma(QLineEdit* box, const QString& title)
{
    if (!box)
        return;
    QPointer<NoDecimalComma> validator = new NoDecimalComma(box);
    box->setValidator(validator);
    // Typed or pasted, the refused text is the box's text with a comma in it.
    QObject::connect(box, &QLineEdit::inputRejected, box, [box, title, validator] {
        if (!validator || box->validator() != validator || !validator->TakeCommaRefusal())
            return;
        QString typed = box->text();   // the refused text while the signal runs, or the text before it
        if (!typed.contains(QLatin1Char(',')))
            typed += QLatin1Char(',');
        SayDecimalCommaRefused(typed, title);
    });
}
