/*
 * Turns a Jet LIKE pattern into SQLite's form character by character: "50%*" becomes "50\%%", the
 * user's percent sign escaped and the star a wildcard.
 */
#include "platform/db/SqlText.h"

namespace db {

QString LikePattern(const QString& jetPattern)
{
    QString out;
    out.reserve(jetPattern.size() + 4);
    for (QChar c : jetPattern) {
        switch (c.unicode()) {
        case '*': out += QLatin1Char('%'); break;
        case '?': out += QLatin1Char('_'); break;
        case '%':
        case '_':
        case '\\':
            out += QLatin1Char('\\');
            out += c;
            break;
        default: out += c;
        }
    }
    return out;
}

}  // namespace db
