#include "platform/tools/Archiver.h"

#include "platform/tools/FileTools.h"

#include <QDateTime>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QRegularExpression>
#include <QSet>
#include <QTemporaryDir>

#include <unzip.h>
#include <zip.h>

#include <sys/time.h>
#include <cerrno>
#include <cstdio>
#include <cstring>

#include <vector>

namespace {

// The system's reason for the last failed call ("No space left on device"),
// in parentheses after the program's own words; nothing when the library
// failed without setting one. errno is taken at once, before anything else
// can change it.
QString WithReason(const QString& what, int err)
{
    if (err == 0)
        return what;
    return what + QStringLiteral(" (") + QString::fromLocal8Bit(std::strerror(err)) + QLatin1Char(')');
}


constexpr uLong kUtf8NameFlag = 1u << 11;  // general purpose bit 11: name is UTF-8
constexpr uLong kEncryptedFlag = 1u;
constexpr int kZipBlock = 1 << 16;

QString normalised(const QString& name)
{
    QString n = name;
    n.replace(QLatin1Char('\\'), QLatin1Char('/'));
    return n;
}

struct RawEntry {
    ArchiveEntry entry;
    uLong flags = 0;
    uLong dosDate = 0;
    bool symbolicLink = false;   // a Unix entry whose mode is a link's
};

QString decodeName(const QByteArray& raw, uLong flags)
{
    // Without bit 11 a name is in the DOS code page; plain ASCII is the same in
    // both and Latin-1 keeps any other byte recognisable.
    return (flags & kUtf8NameFlag) ? QString::fromUtf8(raw) : QString::fromLatin1(raw);
}

QDateTime fromDosDate(uLong dos)
{
    const int year = static_cast<int>((dos >> 25) & 0x7f) + 1980;
    const int month = static_cast<int>((dos >> 21) & 0x0f);
    const int day = static_cast<int>((dos >> 16) & 0x1f);
    const int hour = static_cast<int>((dos >> 11) & 0x1f);
    const int minute = static_cast<int>((dos >> 5) & 0x3f);
    const int second = static_cast<int>((dos & 0x1f) * 2);
    return QDateTime(QDate(year, month, day), QTime(hour, minute, second));
}

}  // namespace

// ------------------------------------------------------------------ ZipReader

struct ZipReader::Impl {
    unzFile zip = nullptr;
    QString path;
};

ZipReader::ZipReader() : d_(std::make_unique<Impl>()) {}

ZipReader::ZipReader(const QString& archivePath) : ZipReader() { Open(archivePath); }

ZipReader::~ZipReader() { Close(); }

void ZipReader::Open(const QString& archivePath)
{
    Close();
    if (!FileTools::FileExists(archivePath))
        throw FileError(QStringLiteral("No such archive"), archivePath);
    // A save killed mid-write left its temporary beside the archive (the archive itself is whole).
    FileTools::RemoveStaleTemporaries(archivePath);
    d_->zip = unzOpen64(QFile::encodeName(archivePath).constData());
    if (!d_->zip)
        throw FileError(QStringLiteral("Not a readable zip archive"), archivePath);
    d_->path = archivePath;
}

bool ZipReader::IsOpen() const { return d_->zip != nullptr; }

void ZipReader::Close()
{
    if (d_ && d_->zip) {
        unzClose(d_->zip);
        d_->zip = nullptr;
    }
}

namespace {

std::vector<RawEntry> readDirectory(unzFile zip, const QString& path)
{
    std::vector<RawEntry> out;
    int rc = unzGoToFirstFile(zip);
    while (rc == UNZ_OK) {
        unz_file_info64 info {};
        QByteArray name(65536, '\0');
        if (unzGetCurrentFileInfo64(zip, &info, name.data(), static_cast<uLong>(name.size()), nullptr, 0,
                                    nullptr, 0) != UNZ_OK)
            throw FileError(QStringLiteral("Damaged zip directory"), path);
        name.truncate(static_cast<qsizetype>(qstrnlen(name.constData(), name.size())));
        RawEntry e;
        e.entry.name = decodeName(name, info.flag);
        e.entry.size = static_cast<qint64>(info.uncompressed_size);
        e.entry.packedSize = static_cast<qint64>(info.compressed_size);
        e.entry.isFolder = e.entry.name.endsWith(QLatin1Char('/')) || e.entry.name.endsWith(QLatin1Char('\\'));
        e.flags = info.flag;
        e.dosDate = info.dosDate;
        // Made on Unix (host 3), the entry's mode is the upper half of its
        // external attributes.
        e.symbolicLink = (info.version >> 8) == 3 && ((info.external_fa >> 16) & 0170000u) == 0120000u;
        out.push_back(e);
        rc = unzGoToNextFile(zip);
    }
    if (rc != UNZ_END_OF_LIST_OF_FILE)
        throw FileError(QStringLiteral("Damaged zip directory"), path);
    return out;
}

// Creates root/rel one level at a time; a level that exists as a symbolic link
// (planted in the target folder) or as a file is refused, so nothing is ever
// created or written outside root.
void makeFolderInside(const QString& root, const QString& rel, const QString& archive)
{
    QString path = root;
    for (const QString& part : rel.split(QLatin1Char('/'), Qt::SkipEmptyParts)) {
        if (part == QStringLiteral("."))
            continue;
        path += QLatin1Char('/') + part;
        const QFileInfo fi(path);
        if (fi.isSymLink() || (fi.exists() && !fi.isDir()))
            throw FileError(QStringLiteral("Archive refused: entry leads through a link or file \"") + path +
                                QLatin1Char('"'),
                            archive);
        if (!fi.exists() && !QDir().mkdir(path))
            throw FileError(QStringLiteral("Cannot create the folder"), path);
    }
}

}  // namespace

std::vector<ArchiveEntry> ZipReader::Entries()
{
    if (!d_->zip)
        throw FileError(QStringLiteral("No archive open"), d_->path);
    std::vector<ArchiveEntry> out;
    for (const RawEntry& r : readDirectory(d_->zip, d_->path))
        out.push_back(r.entry);
    return out;
}

QStringList ZipReader::ExtractAll(const QString& folder)
{
    if (!d_->zip)
        throw FileError(QStringLiteral("No archive open"), d_->path);
    const std::vector<RawEntry> entries = readDirectory(d_->zip, d_->path);
    // The archive is outside input: check every name before writing anything.
    for (const RawEntry& r : entries) {
        if (!Archiver::IsSafeEntryName(r.entry.name))
            throw FileError(QStringLiteral("Archive refused: unsafe entry name \"") + r.entry.name +
                                QLatin1Char('"'),
                            d_->path);
        if (r.flags & kEncryptedFlag)
            throw FileError(QStringLiteral("Archive refused: encrypted entry \"") + r.entry.name +
                                QLatin1Char('"'),
                            d_->path);
        // A link's entry holds the path it points to; unpacked as a file it
        // would be read as the member it names.
        if (r.symbolicLink)
            throw FileError(QStringLiteral("Archive refused: entry \"") + r.entry.name +
                                QStringLiteral("\" is a symbolic link"),
                            d_->path);
    }
    // Two entries for one file: the later would silently replace the earlier,
    // and which copy the caller reads would depend on the order of the entries.
    QSet<QString> seen;
    for (const RawEntry& r : entries) {
        const QString rel = QDir::cleanPath(normalised(r.entry.name));
        if (r.entry.isFolder)
            continue;
        if (seen.contains(rel))
            throw FileError(QStringLiteral("Archive refused: it holds \"") + rel + QStringLiteral("\" twice"), d_->path);
        seen.insert(rel);
    }
    FileTools::CheckFolder(folder);
    const QString root = QFileInfo(folder).canonicalFilePath();

    // The sizes the directory declares, summed, must stay within the limit;
    // an entry that then yields more than it declared is damaged. So nothing
    // unpacks beyond the limit, and a refused archive writes nothing.
    const qint64 limit = FileTools::ExpansionLimit(QFileInfo(d_->path).size(), root);
    const auto refuseSize = [&] {
        throw FileError(QStringLiteral("Archive refused: it expands to more than ") + QString::number(limit) +
                            QStringLiteral(" bytes (") + QString::number(FileTools::kMaxExpansionRatio) +
                            QStringLiteral(" times its size, or the free space)"),
                        d_->path);
    };
    qint64 declared = 0;
    for (const RawEntry& r : entries) {
        if (r.entry.isFolder)
            continue;
        if (r.entry.size < 0 || r.entry.size > limit - declared)
            refuseSize();
        declared += r.entry.size;
    }

    // Every file is first expanded into a private staging folder beside the
    // targets and moved into place only when the whole archive has expanded
    // and every target has been checked: a damaged archive leaves no file.
    QTemporaryDir staging(root + QStringLiteral("/.unpack-XXXXXX"));
    if (!staging.isValid())
        throw FileError(QStringLiteral("Cannot create a temporary folder"), root);
    std::vector<QString> staged(entries.size());
    int rc = unzGoToFirstFile(d_->zip);
    for (std::size_t i = 0; i < entries.size(); ++i) {
        const RawEntry& r = entries[i];
        if (rc != UNZ_OK)
            throw FileError(QStringLiteral("Damaged zip directory"), d_->path);
        if (!r.entry.isFolder) {
            if (unzOpenCurrentFile(d_->zip) != UNZ_OK)
                throw FileError(QStringLiteral("Cannot read archive entry \"") + r.entry.name + QLatin1Char('"'),
                                d_->path);
            staged[i] = staging.filePath(QString::number(i));
            AtomicFile out(staged[i]);
            QByteArray buf(kZipBlock, '\0');
            int n = 0;
            qint64 total = 0;
            while ((n = unzReadCurrentFile(d_->zip, buf.data(), kZipBlock)) > 0) {
                total += n;
                if (total > r.entry.size)
                    break;
                out.write(QByteArray::fromRawData(buf.constData(), n));
            }
            const int closeRc = unzCloseCurrentFile(d_->zip);
            if (n < 0 || closeRc != UNZ_OK || total != r.entry.size)
                throw FileError(QStringLiteral("Damaged archive entry \"") + r.entry.name +
                                    (closeRc == UNZ_CRCERROR ? QStringLiteral("\" (CRC mismatch)")
                                                             : QStringLiteral("\"")),
                                d_->path);
            out.Commit();
        }
        rc = unzGoToNextFile(d_->zip);
    }

    std::vector<QString> dests(entries.size());
    for (std::size_t i = 0; i < entries.size(); ++i) {
        const RawEntry& r = entries[i];
        const QString rel = QDir::cleanPath(normalised(r.entry.name));
        dests[i] = root + QLatin1Char('/') + rel;
        if (r.entry.isFolder) {
            makeFolderInside(root, rel, d_->path);
            continue;
        }
        const qsizetype slash = rel.lastIndexOf(QLatin1Char('/'));
        if (slash > 0)
            makeFolderInside(root, rel.left(slash), d_->path);
        const QFileInfo target(dests[i]);
        if (target.isSymLink() || target.isDir())
            throw FileError(QStringLiteral("Archive refused: entry would replace a link or folder"), dests[i]);
    }

    QStringList written;
    for (std::size_t i = 0; i < entries.size(); ++i) {
        if (entries[i].entry.isFolder)
            continue;
        const QString& dest = dests[i];
        if (::rename(QFile::encodeName(staged[i]).constData(), QFile::encodeName(dest).constData()) != 0)
            throw FileError(QStringLiteral("Cannot move the unpacked file into place"), dest);
        const QDateTime when = fromDosDate(entries[i].dosDate);
        if (when.isValid()) {
            QFile f(dest);
            if (f.open(QIODevice::ReadWrite))
                f.setFileTime(when, QFileDevice::FileModificationTime);
        }
        written << dest;
    }
    return written;
}

// ------------------------------------------------------------------- Archiver

bool Archiver::IsSafeEntryName(const QString& name)
{
    const QString n = normalised(name);
    if (n.isEmpty() || n.startsWith(QLatin1Char('/')))
        return false;
    static const QRegularExpression drive(QStringLiteral("^[A-Za-z]:"));
    if (drive.match(n).hasMatch())
        return false;
    bool any = false;
    for (const QString& part : n.split(QLatin1Char('/'), Qt::SkipEmptyParts)) {
        if (part == QStringLiteral(".."))
            return false;
        if (part != QStringLiteral("."))
            any = true;
    }
    return any;
}

int Archiver::Pack(const QString& archivePath, const QStringList& files)
{
    std::vector<std::pair<QString, QString>> list;
    for (const QString& f : files)
        if (FileTools::FileExists(f))
            list.emplace_back(QFileInfo(f).fileName(), f);
    return PackEntries(archivePath, list);
}

int Archiver::PackEntries(const QString& archivePath, const std::vector<std::pair<QString, QString>>& nameAndPath)
{
    QSet<QString> seen;
    for (const auto& [name, path] : nameAndPath) {
        if (!IsSafeEntryName(name))
            throw FileError(QStringLiteral("Unusable archive entry name \"") + name + QLatin1Char('"'), archivePath);
        const QString key = QDir::cleanPath(normalised(name)).toLower();
        if (seen.contains(key))
            throw FileError(QStringLiteral("Two files named \"") + name + QStringLiteral("\" for one archive"),
                            archivePath);
        seen.insert(key);
        if (!FileTools::FileExists(path))
            throw FileError(QStringLiteral("No such file to pack"), path);
    }

    AtomicFile target(archivePath);  // minizip writes the temporary file by name
    errno = 0;
    zipFile zip = zipOpen64(QFile::encodeName(target.tempPath()).constData(), APPEND_STATUS_CREATE);
    if (!zip)
        throw FileError(WithReason(QStringLiteral("Cannot create the archive"), errno), archivePath);
    struct Closer {
        zipFile& z;
        ~Closer()
        {
            if (z)
                zipClose(z, nullptr);
        }
    } closer{zip};

    int count = 0;
    for (const auto& [name, path] : nameAndPath) {
        QFile in(path);
        if (!in.open(QIODevice::ReadOnly))
            throw FileError(QStringLiteral("Cannot read the file to pack (") + in.errorString() + QLatin1Char(')'),
                            path);
        const QFileInfo fi(path);
        zip_fileinfo zi {};
        const QDateTime mt = fi.lastModified();
        zi.tmz_date.tm_year = static_cast<uInt>(mt.date().year());
        zi.tmz_date.tm_mon = static_cast<uInt>(mt.date().month() - 1);
        zi.tmz_date.tm_mday = static_cast<uInt>(mt.date().day());
        zi.tmz_date.tm_hour = static_cast<uInt>(mt.time().hour());
        zi.tmz_date.tm_min = static_cast<uInt>(mt.time().minute());
        zi.tmz_date.tm_sec = static_cast<uInt>(mt.time().second());
        // The entry is marked as made on Unix, so unzip tools take its mode from here: the
        // file's own permissions, never fewer than its owner's reading and writing (a mode
        // of 0 would unpack as a file nobody may open).
        const QFileDevice::Permissions p = fi.permissions();
        unsigned mode = 0600;
        if (p & QFileDevice::ExeOwner) mode |= 0100;
        if (p & QFileDevice::ReadGroup) mode |= 0040;
        if (p & QFileDevice::WriteGroup) mode |= 0020;
        if (p & QFileDevice::ExeGroup) mode |= 0010;
        if (p & QFileDevice::ReadOther) mode |= 0004;
        if (p & QFileDevice::WriteOther) mode |= 0002;
        if (p & QFileDevice::ExeOther) mode |= 0001;
        zi.external_fa = static_cast<uLong>(0100000u | mode) << 16;
        const QByteArray entryName = QDir::cleanPath(normalised(name)).toUtf8();
        const int zip64 = fi.size() >= 0xffffffffLL ? 1 : 0;
        errno = 0;
        if (zipOpenNewFileInZip4_64(zip, entryName.constData(), &zi, nullptr, 0, nullptr, 0, nullptr, Z_DEFLATED,
                                    Z_BEST_COMPRESSION, 0, -MAX_WBITS, DEF_MEM_LEVEL, Z_DEFAULT_STRATEGY, nullptr,
                                    0, (3 << 8) | 45, kUtf8NameFlag, zip64) != ZIP_OK)
            throw FileError(WithReason(QStringLiteral("Cannot add to the archive"), errno), path);
        QByteArray buf;
        while (!(buf = in.read(kZipBlock)).isEmpty()) {
            errno = 0;
            if (zipWriteInFileInZip(zip, buf.constData(), static_cast<unsigned>(buf.size())) != ZIP_OK) {
                const int err = errno;
                throw FileError(WithReason(QStringLiteral("Cannot write the archive"), err), archivePath, err);
            }
        }
        if (in.error() != QFileDevice::NoError)
            throw FileError(QStringLiteral("Cannot read the file to pack (") + in.errorString() + QLatin1Char(')'),
                            path);
        errno = 0;
        if (zipCloseFileInZip(zip) != ZIP_OK) {
            const int err = errno;
            throw FileError(WithReason(QStringLiteral("Cannot write the archive"), err), archivePath, err);
        }
        ++count;
    }
    errno = 0;
    const int rc = zipClose(zip, nullptr);
    const int closeErr = errno;
    zip = nullptr;
    if (rc != ZIP_OK)
        throw FileError(WithReason(QStringLiteral("Cannot finish the archive"), closeErr), archivePath, closeErr);
    if (neverReplace_)
        target.CommitNew();
    else
        target.Commit();
    return count;
}

QStringList Archiver::Unpack(const QString& archivePath, const QString& folder)
{
    ZipReader reader(archivePath);
    QStringList files = reader.ExtractAll(folder);
    reader.Close();
    return files;
}

std::vector<ArchiveEntry> Archiver::List(const QString& archivePath)
{
    ZipReader reader(archivePath);
    return reader.Entries();
}
