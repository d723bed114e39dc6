/*
 * Checks FileExpander against zlib itself: a file packed by Pack is expanded with zlib's one-shot
 * call, and a stream made by zlib is expanded by Unpack, so a fault shared by both directions
 * can't hide in a round trip. Other tests feed Unpack damaged, empty, absent or hugely expanding
 * input and look at the exception, the target and the folder afterwards. Each test works in its
 * own temporary folder, filled and read back through the small helpers at the top.
 */
#include "platform/tools/FileExpander.h"
#include "platform/tools/FileTools.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QTemporaryDir>

#include <gtest/gtest.h>

#include <zlib.h>

#include <vector>

namespace {

// A failed ASSERT_TRUE returns from this helper only, so the calling test is marked failed but
// runs on. The bytes are flushed when f is destroyed, hence before the caller opens the path
// again.
void expanderWriteRaw(const QString& path, const QByteArray& bytes)
{
    QFile f(path);
    ASSERT_TRUE(f.open(QIODevice::WriteOnly));
    f.write(bytes);
}

// The marker keeps a file that can't be opened apart from an empty one, which the empty round trip
// relies on.
QByteArray expanderReadAll(const QString& path)
{
    QFile f(path);
    return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray("<missing>");
}

// Gives the same bytes for the same n: the generator starts from a constant and wraps modulo 2^32.
// Odd positions walk the alphabet, so i = 1 gives 'a', i = 51 gives 'z' and i = 53 gives 'a'
// again.
QByteArray sample(int n)
{
    QByteArray b;
    quint32 x = 12345;
    for (int i = 0; i < n; ++i) {
        x = x * 1103515245u + 12345u;
        // Half text-like, half noisy, so it compresses but not to nothing.
        b.append(i % 2 ? static_cast<char>('a' + (i / 2) % 26) : static_cast<char>(x >> 24));
    }
    return b;
}

}  // namespace

TEST(FileExpander, PackIsAPlainZlibStreamOfLevel9)
{
    QTemporaryDir tmp;
    const QByteArray original = sample(200000);
    expanderWriteRaw(tmp.filePath("census.dat"), original);
    FileExpander::Pack(tmp.filePath("census.dat"), tmp.filePath("census.pck"));
    const QByteArray packed = expanderReadAll(tmp.filePath("census.pck"));
    // RFC 1950 header: CM 8 (deflate), FLEVEL 3 (maximum compression).
    ASSERT_GE(packed.size(), 2);
    // For a stream that starts 78 DA, 0x78 & 0x0f is 8 and 0xDA >> 6 is 3.
    EXPECT_EQ(static_cast<unsigned char>(packed[0]) & 0x0f, 8);
    EXPECT_EQ((static_cast<unsigned char>(packed[1]) >> 6) & 3, 3);
    // zlib's own one-shot expansion reads it back.
    std::vector<unsigned char> out(static_cast<size_t>(original.size()));
    // Goes in as the room in out and comes back as the bytes written; a stream longer than the
    // original would give Z_BUF_ERROR.
    uLongf outLen = static_cast<uLongf>(out.size());
    ASSERT_EQ(uncompress(out.data(), &outLen, reinterpret_cast<const Bytef*>(packed.constData()),
                         static_cast<uLong>(packed.size())),
              Z_OK);
    EXPECT_EQ(QByteArray(reinterpret_cast<const char*>(out.data()), static_cast<qsizetype>(outLen)), original);
}

TEST(FileExpander, UnpackReadsZlibCompressedFileWithProgress)
{
    QTemporaryDir tmp;
    const QByteArray original = sample(3 * 1024 * 1024);
    uLongf packedLen = compressBound(static_cast<uLong>(original.size()));
    std::vector<unsigned char> packed(packedLen);
    ASSERT_EQ(compress2(packed.data(), &packedLen, reinterpret_cast<const Bytef*>(original.constData()),
                        static_cast<uLong>(original.size()), 9),
              Z_OK);
    expanderWriteRaw(tmp.filePath("blocks.pck"),
             QByteArray(reinterpret_cast<const char*>(packed.data()), static_cast<qsizetype>(packedLen)));

    std::vector<int> seen;
    FileExpander::Unpack(tmp.filePath("blocks.pck"), tmp.filePath("blocks.dat"), [&](int p) { seen.push_back(p); });
    EXPECT_EQ(expanderReadAll(tmp.filePath("blocks.dat")), original);
    ASSERT_GE(seen.size(), 2u);
    EXPECT_EQ(seen.front(), 0);
    EXPECT_EQ(seen.back(), 100);
    // Strictly rising from 0 to 100 means no percentage is reported twice, so there are at most
    // 101 calls.
    for (size_t i = 1; i < seen.size(); ++i)
        EXPECT_GT(seen[i], seen[i - 1]);
}

TEST(FileExpander, RoundTripOfEmptyAndSmallFiles)
{
    QTemporaryDir tmp;
    // The three file names are reused, so Pack and Unpack must also replace what the previous
    // round left.
    for (const QByteArray& data : {QByteArray(), QByteArray("x"), sample(1000)}) {
        expanderWriteRaw(tmp.filePath("in"), data);
        FileExpander::Pack(tmp.filePath("in"), tmp.filePath("packed"));
        FileExpander::Unpack(tmp.filePath("packed"), tmp.filePath("out"));
        EXPECT_EQ(expanderReadAll(tmp.filePath("out")), data);
    }
}

TEST(FileExpander, DamagedOrTruncatedStreamThrowsAndKeepsTarget)
{
    QTemporaryDir tmp;
    expanderWriteRaw(tmp.filePath("in"), sample(100000));
    FileExpander::Pack(tmp.filePath("in"), tmp.filePath("packed"));
    const QByteArray packed = expanderReadAll(tmp.filePath("packed"));

    QByteArray corrupt = packed;
    // XOR with a nonzero value is sure to change the byte, and the middle position leaves the zlib
    // header intact, so the damage must be found while expanding.
    corrupt[corrupt.size() / 2] = static_cast<char>(corrupt[corrupt.size() / 2] ^ 0x55);
    QByteArray trailing = packed + QByteArray("junk");
    struct Case {
        const char* what;
        QByteArray bytes;
    };
    const Case cases[] = {{"truncated", packed.left(packed.size() / 2)},
                          {"corrupt", corrupt},
                          {"not zlib", QByteArray("plain text, not packed")},
                          {"data after end", trailing},
                          {"empty", QByteArray()}};
    for (const Case& c : cases) {
        expanderWriteRaw(tmp.filePath("bad"), c.bytes);
        expanderWriteRaw(tmp.filePath("target"), "earlier");
        EXPECT_THROW(FileExpander::Unpack(tmp.filePath("bad"), tmp.filePath("target")), FileError) << c.what;
        EXPECT_EQ(expanderReadAll(tmp.filePath("target")), QByteArray("earlier")) << c.what;
    }
    // The four are in, packed, bad and target; hidden files are listed so that a dot-named
    // temporary would count too.
    EXPECT_EQ(QDir(tmp.path()).entryList(QDir::Files | QDir::Hidden).size(), 4);  // no temporaries left
    EXPECT_THROW(FileExpander::Unpack(tmp.filePath("missing"), tmp.filePath("t")), FileError);
}

// A packed file made to expand far beyond any database (a "zip bomb": blank
// bytes compress about 1000 to 1) is refused once its output passes 100 times
// its own size (at least 16 MiB), naming the file and leaving no target; a
// highly compressible file within the floor still expands.
TEST(FileExpander, ExpansionIsBounded)
{
    struct Case {
        const char* what;
        qsizetype bytes;
        bool refused;
    };
    // By the 100-fold rule alone both would be refused. 1 MiB passes because it is below the 16
    // MiB floor; 24 MiB packs to some 24 KB, whose hundredfold is also below the floor, so the
    // limit is 16 MiB and it fails.
    const Case cases[] = {{"blank 1 MiB: within the floor", qsizetype(1) << 20, false},
                          {"blank 24 MiB: over 1000 to 1", qsizetype(24) << 20, true}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        QTemporaryDir tmp;
        const QByteArray blank(c.bytes, '\0');
        uLongf packedSize = compressBound(static_cast<uLong>(blank.size()));
        QByteArray packed(static_cast<qsizetype>(packedSize), '\0');
        ASSERT_EQ(compress2(reinterpret_cast<Bytef*>(packed.data()), &packedSize,
                            reinterpret_cast<const Bytef*>(blank.constData()), static_cast<uLong>(blank.size()), 9),
                  Z_OK);
        // Cuts the buffer from the worst-case bound to the real stream. Left in, the padding would
        // raise the size the limit is worked out from and count as data after the end.
        packed.truncate(static_cast<qsizetype>(packedSize));
        ASSERT_LT(packed.size() * FileTools::kMaxExpansionRatio, c.bytes);
        const QString source = tmp.filePath("bomb.fmd");
        expanderWriteRaw(source, packed);
        if (!c.refused) {
            FileExpander::Unpack(source, tmp.filePath("out"));
            EXPECT_EQ(QFileInfo(tmp.filePath("out")).size(), c.bytes);
            continue;
        }
        try {
            FileExpander::Unpack(source, tmp.filePath("out"));
            // Does not throw, so the folder check below still runs.
            ADD_FAILURE() << "expanded";
        } catch (const FileError& e) {
            // The error must name the packed source, not the target being written.
            EXPECT_EQ(e.path(), source);
        }
        EXPECT_EQ(QDir(tmp.path()).entryList(QDir::Files | QDir::Hidden), QStringList{"bomb.fmd"});
    }
}
