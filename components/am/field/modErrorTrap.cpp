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

double LeadingNumber(const QVariant& value, const char* field)
{
    if (!value.isValid() || value.isNull())
        throw ComponentError(94, std::string("Invalid use of Null (") + field + ")");
    if (value.typeId() == QMetaType::QString || value.typeId() == QMetaType::QByteArray)
        return LeadingNumber(value.toString());
    bool ok = false;
    const double v = value.toDouble(&ok);
    if (!ok || !std::isfinite(v))
        throw ComponentError(13, std::string("Type mismatch (") + field + ")");
    return v;
}

double FieldNumber(const QVariant& value, const char* field)
{
    if (!value.isValid() || value.isNull())
        throw ComponentError(94, std::string("Invalid use of Null (") + field + ")");
    bool ok = false;
    double v = 0.0;
    if (value.typeId() == QMetaType::QString || value.typeId() == QMetaType::QByteArray)
        v = value.toString().trimmed().toDouble(&ok);
    else
        v = value.toDouble(&ok);
    if (!ok || !std::isfinite(v))
        throw ComponentError(13, std::string("Type mismatch (") + field + ")");
    return v;
}

std::string NumberText(double value)
{
    char buf[64];
    std::snprintf(buf, sizeof buf, "%.15g", value);
    return buf;
}

std::string FieldText(const QVariant& value)
{
    if (!value.isValid() || value.isNull())
        return {};
    if (value.typeId() == QMetaType::QString || value.typeId() == QMetaType::QByteArray)
        return value.toString().toStdString();
    bool ok = false;
    const double v = value.toDouble(&ok);
    return ok ? NumberText(v) : value.toString().toStdString();
}

} // namespace qvxAMField
