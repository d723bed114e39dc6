#pragma once
// Files chosen by the user that hold nothing to read.
//
// A reader of outside files meets two mistakes before any of its own rules:
// a file that is empty, and (for a text format) a binary file picked by
// mistake. Both are said for what they are, with the file's kind and what was
// not done, rather than read as a file of nothing or of garbage.

#include <QByteArray>
#include <QString>

#include <optional>

namespace modFileContent {

// Why a text file cannot be read: it is empty (nothing but blanks), it is
// UTF-16 text (a byte-order mark, or letters and NULs in turn through its
// first 64 bytes: said so, not called binary), or it holds a NUL byte (named
// by its line and byte, both from 1); nullopt when it may be read. `kind` names the file in the text ("marker", "GEO") and
// `outcome` says what did not happen ("no marker was added").
std::optional<QString> TextFault(const QByteArray& bytes, const QString& kind, const QString& outcome);

// The same for a binary format, where NUL bytes are ordinary: only a file of
// no byte at all is refused.
std::optional<QString> EmptyFault(const QByteArray& bytes, const QString& kind, const QString& outcome);

// TextFault thrown as a PlainFailure naming `path`.
void NeedText(const QByteArray& bytes, const QString& kind, const QString& outcome, const QString& path);

}  // namespace modFileContent
