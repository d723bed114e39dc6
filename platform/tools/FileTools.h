// File and folder helpers used across the program, and the one way files are
// written whole: to a temporary name in the target's folder, flushed to disk,
// then renamed over the target, so a crash or a failed write never leaves a
// half-written file behind (the old file, if any, stays as it was).
#pragma once

#include <QByteArray>
#include <QFile>
#include <QString>
#include <QStringList>

#include <functional>
#include <memory>
#include <stdexcept>

class QIODevice;
class QFile;

// Failure of a file, folder, archive or packing operation; carries the path and, where the
// system gave one, its error number (errno), so a message can say the reason in words.
class FileError : public std::runtime_error {
public:
    FileError(const QString& message, const QString& path, int systemError = 0);
    const QString& path() const { return path_; }
    // The message without the path.
    const QString& message() const { return message_; }
    // The system's error number, 0 for none.
    int systemError() const { return systemError_; }
    // The system's reason in words ("No space left on device"), else the message.
    QString reason() const;

private:
    QString message_;
    QString path_;
    int systemError_ = 0;
};

// A file being written under a temporary name beside its target (the file a
// symbolic link names, for a path that is one: FileTools::WriteTarget). Write
// through device(); Commit() flushes, syncs and renames it into place. Destroyed without
// Commit() (an exception on the way), the temporary file is removed and the
// target is untouched. A target with other names (hard links) is written in
// place at Commit(), so every name holds what was written; its old bytes are
// copied aside and the room for the new length made sure of first, so that a
// write that fails puts them back and leaves every name with the old file
// (the error says the file is unchanged). SaveFile does the same.
// CommitNew() puts the file in place only where no file of that name exists
// (FileError with EEXIST else): a file never replaces another by it.
class AtomicFile {
public:
    explicit AtomicFile(const QString& targetPath);
    ~AtomicFile();
    AtomicFile(const AtomicFile&) = delete;
    AtomicFile& operator=(const AtomicFile&) = delete;

    QIODevice& device();
    void write(const QByteArray& bytes);
    void Commit();
    void CommitNew();
    const QString& targetPath() const { return target_; }
    const QString& tempPath() const { return temp_; }

private:
    void Finish();
    QString target_;
    QString temp_;
    std::unique_ptr<QFile> file_;
    bool committed_ = false;
};

// Qt's QSaveFile way of writing a file whole (open, write, commit), through a temporary named
// for its writer like AtomicFile's (".NAME.tmp~HOST~PID~XXXXXX" beside the target), so that
// what a killed writer left is known as such and removed at the file's next save or opening.
// commit() flushes, syncs and renames the temporary into place (through a symbolic link, as
// AtomicFile); destroyed uncommitted (or after cancelWriting()), the temporary is removed and
// the target untouched. fileName() is the file written.
class SaveFile : public QFile {
public:
    explicit SaveFile(const QString& targetPath);
    ~SaveFile() override;
    SaveFile(const SaveFile&) = delete;
    SaveFile& operator=(const SaveFile&) = delete;

    using QFile::open;
    // Write-only modes only (Text allowed); false with errorString() when the temporary
    // cannot be made.
    bool open(OpenMode mode) override;
    bool commit();
    void cancelWriting();
    QString fileName() const override { return target_; }
    const QString& tempPath() const { return temp_; }

protected:
    // A write that fails says the system's reason (Qt's own text for a write
    // cut short by the file-size limit is "Unknown error").
    qint64 writeData(const char* data, qint64 len) override;

private:
    void discard();
    QString target_;
    QString temp_;
    bool committed_ = false;
};

class FileTools {
public:
    // Host application title under which form positions are kept.
    void SetClientApp(const QString& appTitle) { appTitle_ = appTitle; }
    const QString& clientApp() const { return appTitle_; }

    static bool FolderExists(const QString& folder);
    // Removes what an atomic write of this file left when its process was killed mid-write
    // (".NAME.tmp~HOST~PID~XXXXXX" beside it): at once where that process of this host has
    // ended, never while it runs; another host's (or an older ".NAME.tmpXXXXXX", which names
    // no writer) once untouched for kStaleTemporarySeconds (a write in progress keeps touching
    // its own). Returns how many went. Called when a file is opened through Archiver and
    // before every atomic write; PutBackCutInPlaceWrites runs first. For a path that is a
    // symbolic link, the temporaries are those beside the file it names (WriteTarget).
    static int RemoveStaleTemporaries(const QString& path);
    // Mends what a writer of this host left when it was killed while it wrote a file of other
    // names (hard links) in place: the file's old bytes, kept whole beside the name written
    // through (".NAME.before-save~HOST~PID~XXXXXX"), go back over the file, under every name
    // and with their time, where the file is neither those old bytes nor that writer's finished
    // new file (its temporary). The copy goes once the file is whole; one that cannot be put
    // back stays. The path may be any name of the file in that folder. Returns the names
    // written through whose files were put back.
    static QStringList PutBackCutInPlaceWrites(const QString& path);
    // A name to write the file through where the writer makes the file itself (a database, a
    // printer's output): beside it, named for this writer as AtomicFile's temporaries are
    // (".NAME.tmp~HOST~PID~XXXXXX", the X's random); what ended writers of the file left is
    // removed first. The caller renames it into place or removes it.
    static QString TemporaryPath(const QString& path);
    // The temporaries of the file that lie beside it, of any writer (full paths).
    static QStringList TemporariesOf(const QString& path);
    // The name of the file whose temporary a file of this name is (".NAME.tmp~HOST~PID~XXXXXX"
    // or ".NAME.tmpXXXXXX" gives "NAME"); "" for a name no temporary has.
    static QString TemporaryTarget(const QString& fileName);
    // The file a write of the path lands on: the path itself (absolute), or where its last
    // part is a symbolic link, or a chain of them, the file the last link names (which need
    // not exist yet). A file saved through a link is so written where the link points and the
    // link stays a link. A link to a device, pipe or socket is not followed (the path itself).
    // Throws FileError for a chain that does not end (a loop).
    static QString WriteTarget(const QString& path);
    static constexpr qint64 kStaleTemporarySeconds = 120;
    // Makes sure the folder exists, creating missing parents; throws FileError
    // when it cannot be created.
    static void CheckFolder(const QString& folder);
    static bool FileExists(const QString& path);
    // What stands at the path in place of a plain file, in the user's words
    // ("a folder", "a named pipe (FIFO)", "a socket", "a device"); "" for a
    // plain file (a link followed) or for nothing there. Such a path is never
    // opened: a pipe would hold the reader until something writes to it.
    static QString NotAFile(const QString& path);
    // Deletes the file; a path with no file behind it is no error. Throws when
    // a file is there and cannot be removed, so afterwards no file is left.
    static void DeleteFile(const QString& path);
    // Copies through a temporary name, so the target is either the old or the
    // complete new file. Throws when the source is missing, or when the target
    // exists and overwrite is false.
    static void CopyFile(const QString& from, const QString& to, bool overwrite = true);
    // Renames; across file systems copies then deletes the source.
    static void MoveFile(const QString& from, const QString& to, bool overwrite = true);
    // The file's lines without their terminators (LF or CR LF), UTF-8 text;
    // throws when the file cannot be read.
    static QStringList FileToArray(const QString& path);
    // The whole file; throws when it cannot be read or is no plain file (a
    // pipe, a socket, a device: never opened).
    static QByteArray ReadFile(const QString& path);
    // Element 0 is the folder itself, then every folder beneath it (all levels,
    // sorted by path when recursive, else only the first level).
    static QStringList ListFolders(const QString& folder, bool recursive = true);
    // Full paths of the plain files directly in the folder whose names match the
    // wildcard pattern ("*.fmj"; case-insensitive), sorted by name.
    static QStringList ListFiles(const QString& folder, const QString& pattern = QStringLiteral("*"));
    // Free space in MB (1048576 bytes) on the file system that holds the path,
    // rounded to whole MB; -1 when it cannot be found.
    static qint64 FreeSpaceMB(const QString& folder);
    // The most bytes that expanding a packed file or archive of `packedBytes`
    // may write into the folder: kMaxExpansionRatio times the packed size but
    // at least kMinExpansionLimit, and never more than the free space there
    // (when it can be found). Packed station databases and job archives stay
    // far below the ratio; a stream made to expand without end does not.
    static constexpr qint64 kMaxExpansionRatio = 100;
    static constexpr qint64 kMinExpansionLimit = qint64(16) << 20;
    static qint64 ExpansionLimit(qint64 packedBytes, const QString& folder);
    // Writes the bytes whole (temporary name + rename); throws FileError.
    static void WriteFileAtomic(const QString& path, const QByteArray& bytes);
    // Same, with the content produced by the writer; if it throws, the target
    // is untouched and the exception goes on.
    static void WriteFileAtomic(const QString& path, const std::function<void(QIODevice&)>& writer);
    // Stamps the file's modification time to now + offsetSeconds (0 now, a
    // negative offset earlier), so files can be ordered by FileDate.
    static void SetFileDate(const QString& path, qint64 offsetSeconds);
    // Modification time in milliseconds since the epoch; -1 when missing.
    static qint64 FileDate(const QString& path);

    // Two numbers kept under a key (window top and left, or width and height
    // under "<name>_WH") in the settings of the client application, section
    // "FormPosition". RestoreFormPosition leaves both at their values when
    // nothing is stored.
    void SaveFormPosition(const QString& key, double first, double second) const;
    void RestoreFormPosition(const QString& key, int& first, int& second) const;

private:
    QString appTitle_ = QStringLiteral("Common");
};
