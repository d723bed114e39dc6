#include "app/inhouse/modMailList.h"

#include <QStringList>

namespace modMailList {

ZipParts SplitZip(const QString& zipCode)
{
    const QString z = zipCode.trimmed();
    if (z.size() == 9)
        return {z.left(5), QStringLiteral("-") + z.right(4)};
    return {z, QString()};
}

QString StreetLine(const QString& streetAddress, const QString& poBox)
{
    if (!streetAddress.isEmpty())
        return streetAddress;
    // A box text that begins with a number follows whole; no prefix begins with a digit, a
    // point or a blank, so the prefixes alone tell it, and no number is read from the text.
    QString box = poBox.toUpper();
    static const QStringList prefixes{QStringLiteral("POBOX"),    QStringLiteral("PO BOX"),
                                      QStringLiteral("P.O.BOX"),  QStringLiteral("P.O. BOX"),
                                      QStringLiteral("P O BOX"),  QStringLiteral("BOX")};
    for (const QString& p : prefixes)
        if (box.startsWith(p)) {
            box = box.mid(p.size());
            break;
        }
    return QStringLiteral("PO BOX ") + box;
}

}  // namespace modMailList
