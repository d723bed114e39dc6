/*
 * Both directions run the same pipeline: read a block, feed it to zlib, drain the output into an
 * AtomicFile, then tell the ticker how far the source has been read. Each call owns its buffers,
 * stream and output on the stack, so calls share no state here. Failures throw FileError, and
 * unwinding then frees the zlib state and drops the uncommitted temporary.
 */
#include "platform/tools/FileExpander.h"

#include "platform/tools/FileTools.h"

#include <QFile>
#include <QFileInfo>

#include <zlib.h>

namespace {

constexpr qsizetype kStreamBlock = 1 << 18;

// Reports whole percent of the source read, each value once, ending at 100.
class ProgressTicker {
public:
    // Keeps a reference to the callback, which must outlive the ticker.
    ProgressTicker(const FileExpander::Progress& cb, qint64 total) : cb_(cb), total_(total) {}
    void at(qint64 done)
    {
        if (!cb_)
            return;
        // With 262144 of 1000000 bytes read this gives 26; an empty source counts as 100 at once,
        // avoiding a division by zero.
        const int pct = total_ > 0 ? static_cast<int>(done * 100 / total_) : 100;
        if (pct != last_) {
            last_ = pct;
            cb_(pct);
        }
    }

private:
    const FileExpander::Progress& cb_;
    qint64 total_;
    // Starts below any percentage so that a first 0 is reported.
    int last_ = -1;
};

// zlib stream state, released on every path out.
struct ZStream {
    // Zeroed because the init calls read the allocator fields, where null selects zlib's own.
    z_stream s {};
    bool deflating;
    explicit ZStream(bool deflate) : deflating(deflate) {}
    ~ZStream() { deflating ? deflateEnd(&s) : inflateEnd(&s); }
};


}  // namespace

void FileExpander::Pack(const QString& source, const QString& target, const Progress& progress, int level)
{
    if (level < 0 || level > 9)
        throw FileError(QStringLiteral("Compression level out of range"), target);
    QFile in(source);
    if (!FileTools::FileExists(source) || !in.open(QIODevice::ReadOnly))
        throw FileError(QStringLiteral("Cannot read the file"), source);
    AtomicFile out(target);
    ZStream z(true);
    if (deflateInit(&z.s, level) != Z_OK)
        throw FileError(QStringLiteral("Cannot start compression"), target);
    ProgressTicker tick(progress, in.size());
    tick.at(0);
    QByteArray outBuf(kStreamBlock, '\0');
    qint64 done = 0;
    int flush = Z_NO_FLUSH;
    do {
        QByteArray inBuf = in.read(kStreamBlock);
        if (in.error() != QFileDevice::NoError)
            throw FileError(QStringLiteral("Cannot read the file"), source);
        done += inBuf.size();
        // An empty source goes through here once with no input and Z_FINISH, which still produces
        // a valid stream.
        flush = in.atEnd() || inBuf.isEmpty() ? Z_FINISH : Z_NO_FLUSH;
        z.s.next_in = reinterpret_cast<Bytef*>(inBuf.data());
        z.s.avail_in = static_cast<uInt>(inBuf.size());
        // A full output block may leave more pending inside zlib, so new input waits until a call
        // leaves room.
        do {
            z.s.next_out = reinterpret_cast<Bytef*>(outBuf.data());
            z.s.avail_out = static_cast<uInt>(outBuf.size());
            const int rc = deflate(&z.s, flush);
            // Z_BUF_ERROR is let through: it comes when the previous call exactly filled the block
            // and nothing remained, and yields zero bytes.
            if (rc == Z_STREAM_ERROR)
                throw FileError(QStringLiteral("Compression failed"), target);
            out.write(QByteArray::fromRawData(outBuf.constData(), outBuf.size() - z.s.avail_out));
        } while (z.s.avail_out == 0);
        tick.at(done);
    } while (flush != Z_FINISH);
    out.Commit();
    // The loop has usually reported 100 before the commit, so 100 does not prove the target is in
    // place.
    tick.at(in.size());
}

void FileExpander::Unpack(const QString& source, const QString& target, const Progress& progress)
{
    QFile in(source);
    if (!FileTools::FileExists(source) || !in.open(QIODevice::ReadOnly))
        throw FileError(QStringLiteral("Cannot read the file"), source);
    AtomicFile out(target);
    // Uses the resolved target's folder, since free space matters where the bytes land. It is
    // measured once, before expansion.
    const qint64 limit = FileTools::ExpansionLimit(in.size(), QFileInfo(out.targetPath()).absolutePath());
    qint64 written = 0;
    ZStream z(false);
    if (inflateInit(&z.s) != Z_OK)
        throw FileError(QStringLiteral("Cannot start expansion"), source);
    ProgressTicker tick(progress, in.size());
    tick.at(0);
    QByteArray outBuf(kStreamBlock, '\0');
    qint64 done = 0;
    int rc = Z_OK;
    while (rc != Z_STREAM_END) {
        QByteArray inBuf = in.read(kStreamBlock);
        if (in.error() != QFileDevice::NoError)
            throw FileError(QStringLiteral("Cannot read the file"), source);
        // Input ran out before zlib saw the stream's end; an empty source fails here too.
        if (inBuf.isEmpty())
            throw FileError(QStringLiteral("Packed file is truncated"), source);
        done += inBuf.size();
        z.s.next_in = reinterpret_cast<Bytef*>(inBuf.data());
        z.s.avail_in = static_cast<uInt>(inBuf.size());
        do {
            z.s.next_out = reinterpret_cast<Bytef*>(outBuf.data());
            z.s.avail_out = static_cast<uInt>(outBuf.size());
            rc = inflate(&z.s, Z_NO_FLUSH);
            if (rc == Z_NEED_DICT || rc == Z_DATA_ERROR || rc == Z_MEM_ERROR || rc == Z_STREAM_ERROR)
                throw FileError(QStringLiteral("Packed file is damaged (") +
                                    QString::fromLatin1(z.s.msg ? z.s.msg : "zlib error") + QLatin1Char(')'),
                                source);
            const qsizetype n = outBuf.size() - z.s.avail_out;
            // Counted per block: with a limit of 1000000, three full blocks (786432) are written
            // and a fourth (1048576) throws.
            written += n;
            // Refused before the bytes reach the disk; the temporary file goes
            // with `out`, so nothing of the expansion is left behind.
            if (written > limit)
                throw FileError(QStringLiteral("Packed file refused: it expands to more than ") +
                                    QString::number(limit) + QStringLiteral(" bytes (") +
                                    QString::number(FileTools::kMaxExpansionRatio) +
                                    QStringLiteral(" times its size, or the free space)"),
                                source);
            out.write(QByteArray::fromRawData(outBuf.constData(), n));
        } while (z.s.avail_out == 0 && rc != Z_STREAM_END);
        // Z_BUF_ERROR here only means "more input needed"; the loop reads on.
        if (rc == Z_STREAM_END && (z.s.avail_in != 0 || !in.atEnd()))
            throw FileError(QStringLiteral("Packed file has data after its end"), source);
        tick.at(done);
    }
    // Reached only after Z_STREAM_END, when inflate has also verified the checksum.
    out.Commit();
    tick.at(in.size());
}
