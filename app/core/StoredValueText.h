#pragma once
// How a value read from a file the program did not just write is shown when it is refused: NULL as
// "NULL", anything else quoted as it stands, cut after 40 characters. Every refusal of a stored value
// quotes it so, the station lists' and the job record's alike.

#include <QString>
#include <QVariant>

inline QString StoredValueText(const QVariant& v)
{
    if (v.isNull())
        return QStringLiteral("NULL");
    QString t = v.toString();
    if (t.size() > 40)
        t = t.left(40) + QStringLiteral("...");
    return QStringLiteral("'") + t + QStringLiteral("'");
}
