// Complex arithmetic of the groundwave series. It differs from std::complex on
// purpose where the series depend on it: the square root is the root with a
// non-negative imaginary part (not the principal root), every power goes
// through exp(w log z) with the component's arc tangent, a zero base gives 0
// for every exponent, and 0 / 0 is 0.
//
// A division of a non-zero number by an exact zero throws ComponentError
// (number 11) instead of ending the program; callers turn it into a failed
// result.
#pragma once

#include <cmath>

namespace qvxAMGWave {

struct Complex {
    double Re = 0;
    double Im = 0;
};

namespace modComplex {

inline constexpr Complex ONE{1, 0};
inline constexpr Complex TWO{2, 0};
inline constexpr Complex THREE{3, 0};
inline constexpr Complex J{0, 1};

inline Complex CPX(double re, double im) { return Complex{re, im}; }
inline Complex CpxSum(const Complex& a, const Complex& b) { return {a.Re + b.Re, a.Im + b.Im}; }
inline Complex CpxDif(const Complex& a, const Complex& b) { return {a.Re - b.Re, a.Im - b.Im}; }
inline Complex CpxNeg(const Complex& z) { return {-z.Re, -z.Im}; }
inline Complex CpxProd(const Complex& a, const Complex& b)
{
    return {a.Re * b.Re - a.Im * b.Im, a.Re * b.Im + a.Im * b.Re};
}
inline bool CpxIsZero(const Complex& z) { return z.Re == 0 && z.Im == 0; }
inline bool CpxCompare(const Complex& a, const Complex& b) { return a.Re == b.Re && a.Im == b.Im; }

// Reports a non-zero number over an exact zero (kept out of line: the series divide often and
// never by zero in practice).
[[noreturn]] void ThrowDivideByZero();

inline Complex CpxDiv(const Complex& a, const Complex& b)
{
    if (CpxIsZero(a))
        return {0, 0};
    if (CpxIsZero(b))
        ThrowDivideByZero();
    const double d = b.Re * b.Re + b.Im * b.Im;
    return {(a.Re * b.Re + a.Im * b.Im) / d, (a.Im * b.Re - a.Re * b.Im) / d};
}
inline double CpxAbs(const Complex& z) { return std::sqrt(z.Re * z.Re + z.Im * z.Im); }
Complex CpxExp(const Complex& z);
// (ln |z|, ATan2(Im, Re)); throws std::domain_error for 0.
Complex CpxLog(const Complex& z);
Complex CpxPow(const Complex& z, const Complex& w);
Complex CpxIntPow(const Complex& z, int n);
// Throws std::domain_error for a negative real number (Im exactly 0).
Complex cpxSQRT(const Complex& z);

}  // namespace modComplex

// Operators for readability in the series; each is the operation above.
inline Complex operator+(const Complex& a, const Complex& b) { return modComplex::CpxSum(a, b); }
inline Complex operator-(const Complex& a, const Complex& b) { return modComplex::CpxDif(a, b); }
inline Complex operator-(const Complex& z) { return modComplex::CpxNeg(z); }
inline Complex operator*(const Complex& a, const Complex& b) { return modComplex::CpxProd(a, b); }
inline Complex operator/(const Complex& a, const Complex& b) { return modComplex::CpxDiv(a, b); }
inline Complex operator*(double r, const Complex& z) { return modComplex::CpxProd({r, 0}, z); }
inline Complex operator+(double r, const Complex& z) { return modComplex::CpxSum({r, 0}, z); }
inline Complex operator+(const Complex& z, double r) { return modComplex::CpxSum(z, {r, 0}); }
inline Complex operator-(const Complex& z, double r) { return modComplex::CpxDif(z, {r, 0}); }
inline Complex operator-(double r, const Complex& z) { return modComplex::CpxDif({r, 0}, z); }
inline Complex operator/(const Complex& z, double r) { return modComplex::CpxDiv(z, {r, 0}); }
inline Complex operator/(double r, const Complex& z) { return modComplex::CpxDiv({r, 0}, z); }

}  // namespace qvxAMGWave
