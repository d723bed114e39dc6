#include "app/options/modOptionValues.h"

#include "app/core/windows/modUtilForm.h"

#include <cmath>

namespace optionvalues {

std::optional<double> LeadingNumber(const QString& text)
{
    const QString t = text.trimmed();
    qsizetype n = 0;
    if (n < t.size() && (t[n] == QLatin1Char('-') || t[n] == QLatin1Char('+')))
        ++n;
    bool digits = false, point = false;
    while (n < t.size()) {
        if (t[n].isDigit()) {
            digits = true;
        } else if (t[n] == QLatin1Char('.') && !point) {
            point = true;
        } else {
            break;
        }
        ++n;
    }
    if (!digits)
        return std::nullopt;
    bool ok = false;
    const double v = t.left(n).toDouble(&ok);
    return ok ? std::optional<double>(v) : std::nullopt;
}

std::optional<long> LeadingWhole(const QString& text)
{
    const auto v = LeadingNumber(text);
    if (!v)
        return std::nullopt;
    return static_cast<long>(std::nearbyint(*v));
}

}  // namespace optionvalues

namespace optionvalues {

void EnterWindow(QWidget* dialog, const char* formName)
{
    modUtilForm::RestoreFormPosn(dialog, formName, false);
    modUtilForm::UpdateFormList(formName, "Load");
}

void LeaveWindow(const QWidget* dialog, const char* formName)
{
    modUtilForm::SaveFormPosn(dialog, formName, false);
    modUtilForm::UpdateFormList(formName, "unLoad");
}

}  // namespace optionvalues
