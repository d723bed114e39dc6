#include "components/am/skywave/windows/SkyToolFormat.h"

#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <string>

namespace amengines {

double LeadingNumber(const QString& text)
{
    const QByteArray s = text.toLatin1();
    int i = 0;
    const int n = s.size();
    while (i < n && (s[i] == ' ' || s[i] == '\t'))
        ++i;
    std::string num;
    if (i < n && (s[i] == '+' || s[i] == '-'))
        num += s[i++];
    bool digits = false;
    while (i < n && s[i] >= '0' && s[i] <= '9') {
        num += s[i++];
        digits = true;
    }
    if (i < n && s[i] == '.') {
        num += s[i++];
        while (i < n && s[i] >= '0' && s[i] <= '9') {
            num += s[i++];
            digits = true;
        }
    }
    if (!digits)
        return 0;
    if (i < n && (s[i] == 'e' || s[i] == 'E')) {
        std::string exp = "e";
        int j = i + 1;
        if (j < n && (s[j] == '+' || s[j] == '-'))
            exp += s[j++];
        bool expDigits = false;
        while (j < n && s[j] >= '0' && s[j] <= '9') {
            exp += s[j++];
            expDigits = true;
        }
        if (expDigits)
            num += exp;
    }
    const double v = std::strtod(num.c_str(), nullptr);
    return std::isfinite(v) ? v : 0.0;
}

namespace {

QString Fixed(double v, int decimals)
{
    char buf[400];
    std::snprintf(buf, sizeof buf, "%.*f", decimals, v);
    QString s = QString::fromLatin1(buf);
    // A value that rounds to zero shows without a sign.
    if (s.startsWith(QLatin1Char('-')) && s.mid(1).toDouble() == 0.0)
        s.remove(0, 1);
    return s;
}

QString Group(const QString& fixed)
{
    QString sign, body = fixed;
    if (body.startsWith(QLatin1Char('-'))) {
        sign = QStringLiteral("-");
        body.remove(0, 1);
    }
    const qsizetype point = body.indexOf(QLatin1Char('.'));
    QString whole = point < 0 ? body : body.left(point);
    const QString frac = point < 0 ? QString() : body.mid(point);
    for (qsizetype k = whole.size() - 3; k > 0; k -= 3)
        whole.insert(k, QLatin1Char(','));
    return sign + whole + frac;
}

} // namespace

QString FormatFixed(double v, int decimals) { return Fixed(v, decimals); }

QString FormatGrouped1(double v) { return Group(Fixed(v, 1)); }

QString FormatGroupedUpTo4(double v)
{
    QString s = Fixed(v, 4);
    while (s.endsWith(QLatin1Char('0')))
        s.chop(1);
    if (s.endsWith(QLatin1Char('.')))
        s.chop(1);
    return Group(s);
}

QString FormatScientific4(double v)
{
    if (!std::isfinite(v))
        return QString();
    char buf[64];
    std::snprintf(buf, sizeof buf, "%.4E", v);
    QString s = QString::fromLatin1(buf);
    const qsizetype e = s.indexOf(QLatin1Char('E'));
    const QString mant = s.left(e);
    const int exponent = s.mid(e + 1).toInt();
    QString expText = QString::number(std::abs(exponent)).rightJustified(2, QLatin1Char('0'));
    return mant + QLatin1Char('E') + (exponent < 0 ? QStringLiteral("-") : QString()) + expText;
}

} // namespace amengines
