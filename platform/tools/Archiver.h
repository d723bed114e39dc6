// Zip archives (minizip): packing named files into one archive and extracting
// archives into a folder. Job files, result archives and downloaded station
// databases all go through here.
//
// Writing builds the archive under a temporary name beside the target and
// renames it into place only when complete. Extraction treats the archive as
// outside input: every entry name is checked before anything is written, and an
// archive holding an absolute name, a drive letter or a ".." component is
// refused whole, and so is one that would expand beyond
// FileTools::ExpansionLimit. Every file is expanded into a staging folder and
// the stored CRC checked; the files are moved into place only when the whole
// archive expanded, so a refused or damaged archive writes nothing. Failures
// throw FileError naming the archive.
#pragma once

#include <QString>
#include <QStringList>

#include <memory>
#include <utility>
#include <vector>

struct ArchiveEntry {
    QString name;          // as stored, "/" separated
    qint64 size = 0;       // uncompressed bytes
    qint64 packedSize = 0; // compressed bytes
    bool isFolder = false;
};

// An open zip archive for reading: open, list, extract all, close (the order the
// downloaded-database code follows). Closed by the destructor as well.
class ZipReader {
public:
    ZipReader();
    explicit ZipReader(const QString& archivePath);
    ~ZipReader();
    ZipReader(const ZipReader&) = delete;
    ZipReader& operator=(const ZipReader&) = delete;

    void Open(const QString& archivePath);
    bool IsOpen() const;
    void Close();
    std::vector<ArchiveEntry> Entries();
    // Extracts every entry below the folder (created when missing); files of
    // the same name are replaced. Returns the extracted files' full paths.
    QStringList ExtractAll(const QString& folder);

private:
    struct Impl;
    std::unique_ptr<Impl> d_;
};

class Archiver {
public:
    // The host's application title (kept for symmetry with the other tools).
    void SetClientApp(const QString& appTitle) { appTitle_ = appTitle; }

    // One archive holding each listed file under its own file name; a listed
    // path with no file behind it is skipped; two files with the same name are
    // refused (unpacking would lose one). Returns the number of files stored.
    int Pack(const QString& archivePath, const QStringList& files);
    // From here on an archive is put in place only under a name no file has
    // (FileError with EEXIST else): it never replaces another file.
    void NeverReplace(bool on) { neverReplace_ = on; }
    // Each file under the given entry name ("sub/name.ext" allowed).
    int PackEntries(const QString& archivePath,
                    const std::vector<std::pair<QString, QString>>& nameAndPath);
    // Extracts everything into the folder; returns the files written.
    QStringList Unpack(const QString& archivePath, const QString& folder);
    std::vector<ArchiveEntry> List(const QString& archivePath);

    // True when the name is safe to extract below a folder: relative, no ".."
    // component, no drive letter, not empty.
    static bool IsSafeEntryName(const QString& name);

private:
    QString appTitle_ = QStringLiteral("Common");
    bool neverReplace_ = false;
};
