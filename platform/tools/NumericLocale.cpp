#include "platform/tools/NumericLocale.h"

#include <QLocale>

#include <clocale>

namespace {

bool NumberBlank(char c) { return c == ' ' || c == '\t' || c == '\r' || c == '\n'; }

}  // namespace

void FixNumericLocale()
{
    std::setlocale(LC_NUMERIC, "C");
    QLocale::setDefault(QLocale::c());
}

bool HasDecimalComma(std::string_view t)
{
    std::size_t p = 0;
    const auto skip = [&] {
        while (p < t.size() && NumberBlank(t[p]))
            ++p;
    };
    skip();
    if (p < t.size() && (t[p] == '+' || t[p] == '-'))
        ++p;
    // The mantissa as a leading-number reader (Basic's Val) takes it: digits
    // with at most one point, blanks anywhere. A comma with no digit before
    // it (",5") counts too: such a reader gives 0.
    bool point = false;
    for (; p < t.size(); ++p) {
        const char c = t[p];
        if (NumberBlank(c) || (c >= '0' && c <= '9'))
            continue;
        if (c == '.' && !point)
            point = true;
        else
            break;
    }
    if (p >= t.size() || t[p] != ',')
        return false;
    ++p;
    skip();
    return p < t.size() && t[p] >= '0' && t[p] <= '9';
}

bool HasDecimalComma(const QString& text)
{
    return HasDecimalComma(std::string_view(text.toLatin1().toStdString()));
}

QString DecimalCommaMessage(const QString& text)
{
    return QStringLiteral("\"%1\" is not a number here: numbers are typed with a decimal point "
                          "(28.3, not 28,3) and without thousands separators.")
        .arg(text.trimmed());
}
