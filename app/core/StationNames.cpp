#include "app/core/StationNames.h"

#include "platform/tools/ShownName.h"

namespace stationnames {

bool IsNameColumn(const QString& caption)
{
    for (const char* part : {"call", "city", "owner", "name", "company", "affil", "county", "dma", "comments"})
        if (caption.contains(QLatin1String(part), Qt::CaseInsensitive))
            return true;
    // "State" as a word, so that "Status" is not taken for it.
    for (const QStringView word : QStringView(caption).split(QLatin1Char(' ')))
        if (word.compare(QLatin1String("State"), Qt::CaseInsensitive) == 0)
            return true;
    return false;
}

QString NameCell(const QVariant& value)
{
    if (value.isNull())
        return QString();
    QString name = value.toString();
    // Blanks only: a tab or a line break at the end is part of what is shown.
    while (name.endsWith(QLatin1Char(' ')))
        name.chop(1);
    return ListedName(name);
}

}  // namespace stationnames
