#include "components/am/field/modErrorTrap.h"


#include <cmath>
#include <charconv>

namespace qvxAMField {

namespace {

ComponentErrTrap& Trap()
{
    static ComponentErrTrap trap(kComponentTitle, kComponentTitle, ComponentErrTrap::Options{false, false});
    return trap;
}

} // namespace

void ErrTrap(const std::string& location, const std::exception& err)
{
    bool show = false;  // engines log; the caller decides what the user sees
    Trap().ErrTrap(location, show, &err);
}

double LeadingNumber(const QString& text)
{
    // Blanks, an optional sign, digits with at most one point, an optional
    // exponent: the longest such start of the text.
    const QByteArray b = text.toLatin1();
    qsizetype i = 0;
    const qsizetype n = b.size();
    while (i < n && (b[i] == ' ' || b[i] == '\t'))
        ++i;
    const qsizetype start = i;
    if (i < n && (b[i] == '+' || b[i] == '-'))
        ++i;
    qsizetype digits = 0;
    while (i < n && b[i] >= '0' && b[i] <= '9')
        ++i, ++digits;
    if (i < n && b[i] == '.') {
        ++i;
        while (i < n && b[i] >= '0' && b[i] <= '9')
            ++i, ++digits;
    }
    if (digits == 0)
        return 0.0;
    if (i < n && (b[i] == 'e' || b[i] == 'E')) {
        qsizetype j = i + 1;
        if (j < n && (b[j] == '+' || b[j] == '-'))
            ++j;
        if (j < n && b[j] >= '0' && b[j] <= '9') {
            while (j < n && b[j] >= '0' && b[j] <= '9')
                ++j;
            i = j;
        }
    }
    const double v = b.mid(start, i - start).toDouble();  // locale-independent
    return std::isfinite(v) ? v : 0.0;
}

double LeadingNumber(const AmVariant& value, const char* field)
{
    if (value.vt == AmVariant::String)
        return LeadingNumber(QString::fromLatin1(value.s));
    return FieldNumber(value, field);
}

double FieldNumber(const AmVariant& value, const char* field)
{
    double v = 0.0;
    try {
        v = value.ToDouble();
    } catch (const std::exception&) {
        if (value.vt == AmVariant::String)
            throw ComponentError(13, std::string("Type mismatch (") + field + ")");
        throw ComponentError(94, std::string("Invalid use of Null (") + field + ")");
    }
    if (!std::isfinite(v))
        throw ComponentError(13, std::string("Type mismatch (") + field + ")");
    return v;
}

double ToploadNumber(const AmVariant& value, const char* field)
{
    return AmIsAbsent(value) ? 0.0 : FieldNumber(value, field);
}

std::string NumberText(double value)
{
    // Locale-independent: the reports always use a point.
    char buf[64];
    const auto r = std::to_chars(buf, buf + sizeof buf, value, std::chars_format::general, 15);
    return std::string(buf, r.ptr);
}

std::string FieldText(const AmVariant& value)
{
    if (value.vt == AmVariant::Double)
        return NumberText(value.d);
    return value.ToText().toStdString();
}

} // namespace qvxAMField
