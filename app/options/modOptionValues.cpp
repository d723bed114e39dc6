/*
 * Turns stored option texts into numbers and pairs the opening and closing steps of option
 * dialogs. LeaveWindow must get the same formName as EnterWindow, as position and list entry go by
 * it.
 */
#include "app/options/modOptionValues.h"

#include "app/core/windows/modUtilForm.h"
#include "platform/tools/TextNumber.h"

#include <cmath>

namespace optionvalues {

std::optional<double> OptionNumber(const QString& text)
{
    const textnumber::Reading r = textnumber::Read(text.toStdString());
    return r.ok() ? std::optional<double>(r.value) : std::nullopt;
}

std::optional<long> OptionWhole(const QString& text)
{
    const auto v = OptionNumber(text);
    // Written as a negated comparison so that NaN, which fails every comparison, is refused as
    // well.
    if (v && !(std::fabs(*v) < 9.2e18))
        return std::nullopt;  // beyond a long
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
