// The lines of a text file the program writes with CR LF line ends, without
// the ends; the empty text after the last line end is not a line.
#pragma once

#include <QFile>
#include <QString>
#include <QStringList>

namespace testutil {

inline QStringList CrLfLines(const QString& path)
{
    QFile f(path);
    if (!f.open(QIODevice::ReadOnly))
        return {};
    QStringList lines = QString::fromLatin1(f.readAll()).split(QStringLiteral("\r\n"));
    if (!lines.isEmpty() && lines.last().isEmpty())
        lines.removeLast();
    return lines;
}

}  // namespace testutil
