/*
 * Reads a marker's ring radius in kilometres and returns it in hundredths, strictly for a shown
 * ring and leniently for a hidden one.
 */
#include "app/draw/windows/RingRadiusBox.h"

#include "app/core/windows/NumberBox.h"

#include <QLineEdit>

#include <cmath>

namespace ringradius {

void Declare(QLineEdit* box) { numberbox::Declare(box, QStringLiteral("Ring Radius (km)"), {0, 420, false, false}); }

std::optional<std::int32_t> Read(QLineEdit* box, bool ringShown)
{
    Declare(box);
    std::optional<double> km;
    if (ringShown) {
        km = numberbox::Read(box);
        // Unlike the branch below, an unusable entry ends the read here instead of becoming 0.
        if (!km)
            return std::nullopt;
    } else if (const auto d = numberbox::DeclaredOf(box); d && !numberbox::Refusal(box->text(), d->boxName, d->range)) {
        km = box->text().trimmed().toDouble();
    }
    // 1.5 km gives 150; in the default rounding mode halves go to the even number, so 0.125 km
    // gives 12.
    return static_cast<std::int32_t>(std::nearbyint(km.value_or(0) * 100.0));
}

}  // namespace ringradius
