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

namespace {

// The number a text's start reads as (blanks skipped; 0 when it begins with
// no digit).
double LeadingNumber(const QString& text)
{
    int i = 0;
    while (i < text.size() && text[i].isSpace())
        ++i;
    QString digits;
    while (i < text.size() && ((text[i].isDigit() && text[i].unicode() < 128) || text[i] == QLatin1Char('.')))
        digits += text[i++];
    bool ok = false;
    const double v = digits.toDouble(&ok);
    return ok ? v : 0.0;
}

}  // namespace

QString StreetLine(const QString& streetAddress, const QString& poBox)
{
    if (!streetAddress.isEmpty())
        return streetAddress;
    QString box = poBox.toUpper();
    if (LeadingNumber(box) == 0) {
        static const QStringList prefixes{QStringLiteral("POBOX"),    QStringLiteral("PO BOX"),
                                          QStringLiteral("P.O.BOX"),  QStringLiteral("P.O. BOX"),
                                          QStringLiteral("P O BOX"),  QStringLiteral("BOX")};
        for (const QString& p : prefixes)
            if (box.startsWith(p)) {
                box = box.mid(p.size());
                break;
            }
    }
    return QStringLiteral("PO BOX ") + box;
}

}  // namespace modMailList
