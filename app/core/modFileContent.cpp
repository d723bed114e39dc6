#include "app/core/modFileContent.h"

#include "app/core/modPlainFailure.h"

namespace modFileContent {

namespace {

QString Empty(const QByteArray& bytes, const QString& kind, const QString& outcome)
{
    return QStringLiteral("The %1 file is empty (%2 bytes); %3").arg(kind).arg(bytes.size()).arg(outcome);
}

}  // namespace

std::optional<QString> TextFault(const QByteArray& bytes, const QString& kind, const QString& outcome)
{
    if (bytes.trimmed().isEmpty())
        return Empty(bytes, kind, outcome);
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
