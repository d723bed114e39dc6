#include "FuzzTarget.h"

#include "app/core/modErrorTrap.h"
#include "app/draw/DrawHost.h"
#include "platform/ui/MsgBox.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QTemporaryDir>

#include <algorithm>
#include <cstdio>
#include <cstring>
#include <iterator>
#include <memory>
#include <optional>

namespace fuzz {

namespace {

std::vector<Target>& registry()
{
    static std::vector<Target> targets;
    return targets;
}

// splitmix64: small, fast and the same on every platform, so a mutation pass
// replays exactly.
std::uint64_t next(std::uint64_t& state)
{
    std::uint64_t z = (state += 0x9E3779B97F4A7C15ull);
    z = (z ^ (z >> 30)) * 0xBF58476D1CE4E5B9ull;
    z = (z ^ (z >> 27)) * 0x94D049BB133111EBull;
    return z ^ (z >> 31);
}

std::size_t below(std::uint64_t& state, std::size_t n) { return n == 0 ? 0 : next(state) % n; }

// Values that sit on the edges readers get wrong: signs, widths, counts.
constexpr std::int64_t kInteresting[] = {0,      1,      -1,          2,          16,         127,
                                         128,    255,    256,         32767,      -32768,     65535,
                                         65536,  -2,     2147483647,  -2147483647 - 1, 4294967295ll,
                                         1000000000000000000ll, -1000000000000000000ll};

}  // namespace

int Register(Target target)
{
    registry().push_back(std::move(target));
    return static_cast<int>(registry().size());
}

const std::vector<Target>& Targets() { return registry(); }

void PrepareProcess()
{
    static bool done = false;
    if (done)
        return;
    done = true;
    // Readers log what they leave out (a damaged tile, a bad header); over
    // thousands of damaged inputs that is noise, so only fatal messages show.
    qInstallMessageHandler([](QtMsgType type, const QMessageLogContext&, const QString& text) {
        if (type == QtCriticalMsg || type == QtFatalMsg)
            std::fprintf(stderr, "%s\n", qPrintable(text));
    });
    modErrorTrap::SetEndProgramHook([](int) {});
    modErrorTrap::SetSaveJobHook([] {});
    // Every question is answered by its default; nothing waits for a person.
    SetMsgBoxService(std::make_shared<ScriptedMsgBoxService>());
    DrawHost().mapCentre = [] { return std::optional<GeoPlace>(GeoPlace::Nad83(38.9, -77.0)); };
}

QString ScratchFolder()
{
    // Every input is written to a file and read back: in memory (/dev/shm)
    // when the system has it, the passes spend far less time waiting on the disk.
    static const std::unique_ptr<QTemporaryDir> dir = [] {
        const QFileInfo shm(QStringLiteral("/dev/shm"));
        if (shm.isDir() && shm.isWritable()) {
            auto d = std::make_unique<QTemporaryDir>(QStringLiteral("/dev/shm/orbalyx-fuzz-XXXXXX"));
            if (d->isValid())
                return d;
        }
        return std::make_unique<QTemporaryDir>();
    }();
    if (!dir->isValid())
        qFatal("fuzz: cannot create a scratch folder");
    return dir->path();
}

QString ScratchFile(const QString& fileName, const QByteArray& bytes)
{
    const QString path = QDir(ScratchFolder()).filePath(fileName);
    QFile f(path);
    if (!f.open(QIODevice::WriteOnly | QIODevice::Truncate) || f.write(bytes) != bytes.size())
        qFatal("fuzz: cannot write the scratch file %s", qPrintable(path));
    return path;
}

QByteArray FileBytes(const QString& path)
{
    QFile f(path);
    return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
}

QString FreshScratchFolder(const QString& name)
{
    QDir dir(QDir(ScratchFolder()).filePath(name));
    dir.removeRecursively();
    if (!QDir().mkpath(dir.path()))
        qFatal("fuzz: cannot create the scratch folder %s", qPrintable(dir.path()));
    return dir.path();
}

QByteArray Mutate(const QByteArray& input, const std::vector<QByteArray>& pool, std::uint64_t& state)
{
    QByteArray b = input;
    const int rounds = 1 + static_cast<int>(below(state, 4));
    for (int r = 0; r < rounds; ++r) {
        const qsizetype n = b.size();
        const auto at = [&](qsizetype size) { return static_cast<qsizetype>(below(state, static_cast<std::size_t>(size))); };
        switch (below(state, 9)) {
        case 0:  // flip one bit
            if (n > 0) {
                const qsizetype i = at(n);
                b[i] = static_cast<char>(b[i] ^ (1 << below(state, 8)));
            }
            break;
        case 1:  // one random byte
            if (n > 0)
                b[at(n)] = static_cast<char>(next(state));
            break;
        case 2: {  // an interesting integer, 1, 2, 4 or 8 bytes little-endian
            const std::int64_t v = kInteresting[below(state, std::size(kInteresting))];
            const qsizetype width = qsizetype(1) << below(state, 4);
            if (n >= width) {
                const qsizetype i = at(n - width + 1);
                std::memcpy(b.data() + i, &v, static_cast<std::size_t>(width));
            }
            break;
        }
        case 3:  // an interesting number as text
            b.insert(n > 0 ? at(n + 1) : 0, QByteArray::number(static_cast<qlonglong>(
                                                kInteresting[below(state, std::size(kInteresting))])));
            break;
        case 4:  // cut a range
            if (n > 0) {
                const qsizetype i = at(n);
                b.remove(i, 1 + at(std::min<qsizetype>(n - i, 64)));
            }
            break;
        case 5:  // cut the tail
            if (n > 0)
                b.truncate(at(n));
            break;
        case 6:  // repeat a short range many times (nesting, long counts)
            if (n > 0) {
                const qsizetype i = at(n);
                const QByteArray piece = b.mid(i, 1 + at(std::min<qsizetype>(n - i, 16)));
                b.insert(i, piece.repeated(1 + static_cast<qsizetype>(below(state, 300))));
            }
            break;
        case 7:  // splice in part of another input
            if (!pool.empty()) {
                const QByteArray& other = pool[below(state, pool.size())];
                if (!other.isEmpty()) {
                    const qsizetype from = at(other.size());
                    const QByteArray piece = other.mid(from, 1 + at(other.size() - from));
                    b.insert(n > 0 ? at(n + 1) : 0, piece);
                }
            }
            break;
        default:  // copy a range over another place of the same input
            if (n > 1) {
                const qsizetype from = at(n), to = at(n);
                const qsizetype len = std::min(1 + at(std::min<qsizetype>(n, 32)), std::min(n - from, n - to));
                std::memmove(b.data() + to, b.constData() + from, static_cast<std::size_t>(len));
            }
            break;
        }
    }
    // Keep inputs small: a reader's cost is judged on what a short file can ask.
    if (b.size() > (qsizetype(1) << 20))
        b.truncate(qsizetype(1) << 20);
    return b;
}

}  // namespace fuzz
