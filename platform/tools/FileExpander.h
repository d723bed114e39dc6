// Packed files: a packed file is the zlib stream (RFC 1950, level 9) of the
// original file's bytes, nothing before or after it. Packing and expanding
// stream through the file in blocks, report progress in whole percent of the
// source read, and write the result to a temporary name renamed into place only
// when complete; a truncated or corrupt stream throws FileError and leaves no
// target behind (an earlier target stays as it was). Expansion stops with
// FileError naming the packed file once it would write more than
// FileTools::ExpansionLimit.
#pragma once

#include <QString>

#include <functional>

class FileExpander {
public:
    using Progress = std::function<void(int percent)>;

    // Compresses source into target (level 0-9, default 9).
    static void Pack(const QString& source, const QString& target,
                     const Progress& progress = {}, int level = 9);
    // Expands a packed source into target.
    static void Unpack(const QString& source, const QString& target,
                       const Progress& progress = {});
};
