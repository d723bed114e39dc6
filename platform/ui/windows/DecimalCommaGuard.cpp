#include "platform/ui/windows/DecimalCommaGuard.h"

#include "platform/tools/NumericLocale.h"
#include "platform/ui/MsgBox.h"

#include <QLineEdit>
#include <QValidator>

namespace {

class NoDecimalComma final : public QValidator {
public:
    explicit NoDecimalComma(QObject* parent) : QValidator(parent) {}
    State validate(QString& input, int&) const override
    {
        // No number these boxes take is written with a comma at all.
        return input.contains(QLatin1Char(',')) ? Invalid : Acceptable;
    }
};

}  // namespace

void GuardDecimalComma(QLineEdit* box, const QString& title)
{
    if (!box)
        return;
    box->setValidator(new NoDecimalComma(box));
    // Typed or pasted, the refused text is the box's text with a comma in it.
    QObject::connect(box, &QLineEdit::inputRejected, box, [box, title] {
        QString typed = box->text();   // the refused text while the signal runs, or the text before it
        if (!typed.contains(QLatin1Char(',')))
            typed += QLatin1Char(',');
        SayDecimalCommaRefused(typed, title);
    });
}
