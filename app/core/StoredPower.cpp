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

namespace {

// What a stored power reads as: no figure (NULL or a blank text), a number, or a text that is none.
struct Reading {
    bool none = false;
    std::optional<double> number;
};
Reading Read(const QVariant& stored)
{
    if (stored.isNull())
        return {true, std::nullopt};
    if (IsNumber(stored))
        return {false, stored.toDouble()};
    const textnumber::Reading r = textnumber::Read(stored.toString().toStdString());
    if (r.fault == textnumber::Fault::Empty)
        return {true, std::nullopt};
    // A text "NaN" or "inf" is no number to the reader, as it is to a study.
    return {false, r.ok() ? std::optional<double>(r.value) : std::nullopt};
}

}  // namespace

QString Fault(const QVariant& stored)
{
    const Reading r = Read(stored);
    if (r.none)
        return {};
    return r.number ? Fault(*r.number) : kNotANumber;
}

std::optional<double> Figure(const QVariant& stored)
{
    const Reading r = Read(stored);
    if (!r.number || !Fault(*r.number).isEmpty())
        return std::nullopt;
    return r.number;
}

QString Named(const QString& field, const QVariant& stored)
{
    const QString why = Fault(stored);
    return why.isEmpty() ? QString() : QStringLiteral("%1 '%2' %3").arg(field, stored.toString(), why);
}

}  // namespace storedpower
