// Translating the Jet SQL idioms the program's queries were written with into
// their SQLite forms. Only patterns and identifiers are handled here; values are
// always bound.
#pragma once

#include <QString>

namespace db {

// A Jet LIKE pattern ("W*", "K?AB") as a SQLite LIKE pattern for use with
// "LIKE ?n ESCAPE '\'": "*" becomes "%", "?" becomes "_", and a literal "%",
// "_" or "\" in the user's text is escaped so it matches only itself. Like
// Jet's, SQLite's LIKE ignores case for ASCII letters.
QString LikePattern(const QString& jetPattern);

// The escape clause that goes with LikePattern: " ESCAPE '\'".
inline QString LikeEscapeClause() { return QStringLiteral(" ESCAPE '\\'"); }

}  // namespace db
