#pragma once
// Every reader of a stored flag's setting in the program's sources: the
// window's tick and the shared reader may agree while an engine reads the
// setting's text its own way (takes only "1" where the window stores
// "True"). The crawl judges a tick by what every reader takes, so a reading
// of the flag's section and key anywhere but the one reader is named.

#include <QString>
#include <QStringList>

namespace storedflags {
struct Flag;
}

namespace crawlreaders {

// "<file>:<line>" of each place in the program's sources (ORBALYX_SOURCE_DIR:
// app, components, platform, server) that names the flag's section and key
// itself instead of going through the flag's one reader and writer.
QStringList OwnReadings(const storedflags::Flag& f);

// The faults of a tick of `flag` judged at `where`: one line per own reading.
QStringList OwnReadingFaults(const QString& where, const QString& tick, const storedflags::Flag& flag);

}  // namespace crawlreaders
