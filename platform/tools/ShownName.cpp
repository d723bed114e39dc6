/*
 * Turns a name from outside into text fit for a message or a list, in layers. One test decides
 * which code points are hidden; counting them and spelling them out rest on it, and the isolating,
 * quoting and listing functions build on the spelled-out name. Hidden characters are looked for in
 * UTF-32 code points, while the size limit and the collapsing of control runs go by UTF-16 units.
 */
#include "platform/tools/ShownName.h"

#include <QChar>

bool IsHiddenCharacter(char32_t c)
{
    if (c < 0x20 || (c >= 0x7F && c < 0xA0))
        return true;
    return QChar::category(c) == QChar::Other_Format;
}

qsizetype HiddenCharacters(const QString& name)
{
    qsizetype n = 0;
    for (const char32_t c : name.toUcs4())
        if (IsHiddenCharacter(c))
            ++n;
    return n;
}

QString VisibleName(const QString& name)
{
    if (HiddenCharacters(name) == 0)
        return name;
    QString out;
    out.reserve(name.size() + 16);
    for (const char32_t c : name.toUcs4()) {
        // A tab gives "<U+0009>": hex 9 padded to four digits; a code of five digits keeps them
        // all.
        if (IsHiddenCharacter(c))
            out += QStringLiteral("<U+") +
                   QString::number(static_cast<uint>(c), 16).toUpper().rightJustified(4, QLatin1Char('0')) +
                   QLatin1Char('>');
        else
            out += QString::fromUcs4(&c, 1);
    }
    return out;
}

bool ControlRunsToSpaces(QString& name)
{
    QString out;
    out.reserve(name.size());
    bool changed = false, inRun = false;
    for (const QChar c : name) {
        const char16_t u = c.unicode();
        if (u < 0x20 || u == 0x7F || (u >= 0x80 && u < 0xA0)) {
            changed = true;
            if (!inRun)
                out.append(QLatin1Char(' '));
            // A tab and a line break in a row give one space, since the second finds the flag set.
            inRun = true;
            continue;
        }
        inRun = false;
        out.append(c);
    }
    if (!changed)
        return false;
    // Trimming is reached only after a control character was found: " a " stays as it is, "\ta "
    // becomes "a".
    name = out.trimmed();
    return true;
}

QString ShownName(const QString& name, qsizetype atMost)
{
    QString shown = name;
    bool cut = false;
    if (atMost > 0 && shown.size() > atMost) {
        // Not between the two halves of a character beyond the 16-bit plane.
        qsizetype at = atMost;
        if (shown[at - 1].isHighSurrogate())
            --at;
        // Cut before the codes are spelled out, so a name within the limit may still be shown
        // longer than it.
        shown.truncate(at);
        cut = true;
    }
    return QChar(0x2068) + VisibleName(shown) + QChar(0x2069) + (cut ? QStringLiteral("...") : QString());
}

QString ListedName(const QString& name)
{
    for (const char32_t c : name.toUcs4()) {
        const QChar::Direction d = QChar::direction(c);
        if (IsHiddenCharacter(c) || d == QChar::DirR || d == QChar::DirAL)
            return ShownName(name);
    }
    return name;
}

QString QuotedName(const QString& name, qsizetype atMost)
{
    return QLatin1Char('"') + ShownName(name, atMost) + QLatin1Char('"');
}
