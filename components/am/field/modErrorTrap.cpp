#include "components/am/field/modErrorTrap.h"

#include <QRegularExpression>

#include <cmath>
#include <cstdio>

namespace qvxAMField {

namespace {

ComponentErrTrap& Trap()
{
    static ComponentErrTrap trap(kComponentTitle, kComponentTitle, ComponentErrTrap::Options{true, false});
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
    static const QRegularExpression re(QStringLiteral(R"(^\s*([+-]?(\d+\.?\d*|\.\d+)([eE][+-]?\d+)?))"));
    const auto m = re.match(text);
    if (!m.hasMatch())
        return 0.0;
    const double v = m.captured(1).toDouble();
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

std::string NumberText(double value)
{
    char buf[64];
    std::snprintf(buf, sizeof buf, "%.15g", value);
    return buf;
}

std::string FieldText(const AmVariant& value)
{
    if (value.vt == AmVariant::Double)
        return NumberText(value.d);
    return value.ToText().toStdString();
}

} // namespace qvxAMField
