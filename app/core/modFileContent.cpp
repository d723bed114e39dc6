/*
 * Checks the bytes of a file before its reader parses them and puts any refusal into words the
 * user can act on. TextFault tests for an empty file, then for UTF-16, then for a NUL byte, and
 * returns the first reason found; EmptyFault applies the first test alone, and only to a file of
 * no bytes. NeedText turns TextFault's answer into an exception.
 */
#include "app/core/modFileContent.h"

#include "app/core/modPlainFailure.h"

#include <algorithm>

namespace modFileContent {

namespace {

QString Empty(const QByteArray& bytes, const QString& kind, const QString& outcome)
{
    return QStringLiteral("The %1 file is empty (%2 bytes); %3").arg(kind).arg(bytes.size()).arg(outcome);
}

// UTF-16 text: its byte-order mark, or (without one) plain letters each
// followed or preceded by a NUL throughout its first line.
std::optional<QString> Utf16Kind(const QByteArray& bytes)
{
    if (bytes.startsWith("\xFF\xFE"))
        return QStringLiteral("UTF-16 (little-endian)");
    if (bytes.startsWith("\xFE\xFF"))
        return QStringLiteral("UTF-16 (big-endian)");
    // Rounded down to whole pairs and capped at 64 bytes: a file of 7 bytes is judged by 6. Under
    // two pairs there is too little to tell.
    const qsizetype n = std::min<qsizetype>(bytes.size() & ~qsizetype{1}, 64);
    if (n < 4)
        return std::nullopt;
    bool little = true, big = true;
    for (qsizetype i = 0; i < n; i += 2) {
        const char a = bytes[i], b = bytes[i + 1];
        // One pair that breaks the pattern rules that byte order out. "A\0B\0" leaves only
        // little-endian standing.
        little = little && a != '\0' && b == '\0';
        big = big && a == '\0' && b != '\0';
    }
    if (little)
        return QStringLiteral("UTF-16 (little-endian)");
    if (big)
        return QStringLiteral("UTF-16 (big-endian)");
    return std::nullopt;
}

}  // namespace

std::optional<QString> TextFault(const QByteArray& bytes, const QString& kind, const QString& outcome)
{
    // A file of three blanks is refused as well, and the message still gives its real size, 3
    // bytes.
    if (bytes.trimmed().isEmpty())
        return Empty(bytes, kind, outcome);
    // Must come before the NUL test, which would call UTF-16 text a binary file.
    if (const auto wide = Utf16Kind(bytes))
        return QStringLiteral("Not a %1 file as the program reads it: it is %2 text (two bytes a character, "
                              "as some editors save \"Unicode\"); save it as UTF-8 or ANSI text and try again; %3")
            .arg(kind, *wide, outcome);
    if (const qsizetype nul = bytes.indexOf('\0'); nul >= 0)
        return QStringLiteral("Not a %1 file: line %2 holds a NUL byte (byte %3), so this is a binary file; %4")
            .arg(kind)
            .arg(bytes.left(nul).count('\n') + 1)
            .arg(nul + 1)
            .arg(outcome);
    return std::nullopt;
}

std::optional<QString> EmptyFault(const QByteArray& bytes, const QString& kind, const QString& outcome)
{
    if (bytes.isEmpty())
        return Empty(bytes, kind, outcome);
    return std::nullopt;
}

void NeedText(const QByteArray& bytes, const QString& kind, const QString& outcome, const QString& path)
{
    if (const auto why = TextFault(bytes, kind, outcome))
        throw PlainFailure(*why, path);
}

}  // namespace modFileContent
