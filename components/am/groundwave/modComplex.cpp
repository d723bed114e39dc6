/*
 * Builds powers from CpxLog and CpxExp, answering a zero base first because the logarithm throws
 * on it.
 */
#include "components/am/groundwave/modComplex.h"

#include "components/am/groundwave/modAMMain.h"
#include "platform/trap/ComponentErrTrap.h"

#include <cmath>
#include <stdexcept>

namespace qvxAMGWave::modComplex {

void ThrowDivideByZero() { throw ComponentError(11, "Complex Divide-by-Zero Error!"); }

Complex CpxExp(const Complex& z)
{
    const double e = std::exp(z.Re);
    return {e * std::cos(z.Im), e * std::sin(z.Im)};
}

Complex CpxLog(const Complex& z)
{
    if (CpxIsZero(z))
        throw std::domain_error("Invalid procedure call or argument");
    return {std::log(CpxAbs(z)), modAMMain::ATan2(z.Im, z.Re)};
}

Complex CpxPow(const Complex& z, const Complex& w)
{
    if (CpxIsZero(z))
        return {0, 0};
    return CpxExp(CpxProd(w, CpxLog(z)));
}

Complex CpxIntPow(const Complex& z, int n) { return CpxPow(z, {static_cast<double>(n), 0}); }

Complex cpxSQRT(const Complex& z)
{
    if (z.Im != 0) {
        // s is the imaginary part, and the sign of Im passes to the real part: -3 + 4i has
        // magnitude 5, so s = 2 and the root is 1 + 2i, while 3 - 4i gives -2 + i.
        const double s = std::sqrt((CpxAbs(z) - z.Re) / 2.0);
        return {z.Im / (2.0 * s), s};
    }
    if (z.Re < 0)
        throw std::domain_error("Invalid procedure call or argument");
    return {std::sqrt(z.Re), z.Im};
}

}  // namespace qvxAMGWave::modComplex
