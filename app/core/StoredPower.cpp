#include "app/core/StoredPower.h"

#include "platform/tools/TextNumber.h"

#include <cmath>

namespace storedpower {

namespace {

const QString kNotANumber = QStringLiteral("is not a number of kW");

bool IsNumber(const QVariant& v)
{
    switch (v.typeId()) {
    case QMetaType::Double:
    case QMetaType::Float:
    case QMetaType::Int:
    case QMetaType::UInt:
    case QMetaType::LongLong:
    case QMetaType::ULongLong: return true;
    default: return false;
    }
}

}  // namespace

QString Fault(double kw)
{
    if (!std::isfinite(kw))
        return kNotANumber;
    if (kw < 0)
        return QStringLiteral("is a negative power (kW)");
    return {};
}

QString Fault(const QVariant& stored)
{
    if (stored.isNull())
        return {};
    if (IsNumber(stored))
        return Fault(stored.toDouble());
    const std::string text = stored.toString().toStdString();
    const textnumber::Reading r = textnumber::Read(text);
    if (r.fault == textnumber::Fault::Empty)
        return {};
    // A text "NaN" or "inf" is no number to the reader, as it is to a study.
    return r.ok() ? Fault(r.value) : kNotANumber;
}

std::optional<double> Figure(const QVariant& stored)
{
    if (stored.isNull() || !Fault(stored).isEmpty())
        return std::nullopt;
    if (IsNumber(stored))
        return stored.toDouble();
    const textnumber::Reading r = textnumber::Read(stored.toString().toStdString());
    return r.ok() ? std::optional<double>(r.value) : std::nullopt;
}

}  // namespace storedpower
