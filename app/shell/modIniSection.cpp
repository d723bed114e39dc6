/*
 * Finds the section's header line from the top of the file, then returns the first matching key's
 * value from the lines below it.
 */
#include "app/shell/modIniSection.h"

#include <QFile>

namespace modIniSection {

void MakeBlockName(QString& section)
{
    if (!section.startsWith(QLatin1Char('[')))
        section.prepend(QLatin1Char('['));
    if (!section.endsWith(QLatin1Char(']')))
        section.append(QLatin1Char(']'));
}

QString GetParm(const QString& path, QString& section, const QString& key)
{
    QFile f(path);
    if (!f.open(QIODevice::ReadOnly))
        return QString();
    // This changes the caller's string, "Main" becoming "[Main]", but only once the file has
    // opened.
    MakeBlockName(section);
    // Single-byte text; lines end in CR LF or LF.
    auto nextLine = [&f](QString& line) {
        if (f.atEnd())
            return false;
        QByteArray b = f.readLine();
        while (b.endsWith('\n') || b.endsWith('\r'))
            b.chop(1);
        line = QString::fromLatin1(b);
        return true;
    };
    QString line;
    bool found = false;
    while (nextLine(line))
        if (line == section) {
            found = true;
            break;
        }
    if (!found)
        return QString();
    const QString wanted = key.trimmed();
    // The scan does not stop at the next header, so a key present only in a later section still
    // matches.
    while (nextLine(line)) {
        const int eq = line.indexOf(QLatin1Char('='));
        // A line without "=" gets an empty name.
        const QString name = (eq < 0 ? QString() : line.left(eq)).trimmed();
        if (name == wanted)
            return line.mid(eq + 1);
    }
    return QString();
}

}  // namespace modIniSection
