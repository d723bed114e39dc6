#include "server/pathloss/SurfaceCache.h"

#include "platform/tools/TempMark.h"
#include "server/pathloss/PropLog.h"
#include "server/pathloss/Temporaries.h"

#include <algorithm>
#include <atomic>
#include <bit>
#include <cerrno>
#include <chrono>
#include <cmath>
#include <csignal>
#include <cstring>
#include <new>
#include <optional>
#include <fcntl.h>
#include <string>
#include <vector>
#include <sys/mman.h>
#include <sys/stat.h>
#include <sys/vfs.h>
#include <unistd.h>

namespace pathloss {
namespace {

namespace fs = std::filesystem;
using Node = AkimaGrid::NodeSlopes;
static_assert(sizeof(Node) == 32, "the file holds four doubles a node");

constexpr char kMagic[8] = {'O', 'R', 'B', 'X', 'S', 'L', 'P', '1'};
constexpr std::size_t kTrailer = 40;
constexpr std::size_t kLargePage = std::size_t{2} << 20;
// A file being written is named "<name>.slopes.tmp~HOST~PID" (before, "<name>.slopes.tmpPID").
constexpr char kTempMark[] = ".slopes.tmp";
// The file is the memory image of the slopes: only where numbers are stored little-endian.
constexpr bool kLittle = std::endian::native == std::endian::little;

std::uint64_t Word(const unsigned char* p)
{
    std::uint64_t w = 0;
    for (int i = 0; i < 8; ++i) w |= static_cast<std::uint64_t>(p[i]) << (8 * i);
    return w;
}

void PutWord(unsigned char* p, std::uint64_t w)
{
    for (int i = 0; i < 8; ++i) p[i] = static_cast<unsigned char>(w >> (8 * i));
}

std::uint32_t Word32(const unsigned char* p)
{
    return static_cast<std::uint32_t>(p[0]) | static_cast<std::uint32_t>(p[1]) << 8 |
           static_cast<std::uint32_t>(p[2]) << 16 | static_cast<std::uint32_t>(p[3]) << 24;
}

void PutWord32(unsigned char* p, std::uint32_t w)
{
    for (int i = 0; i < 4; ++i) p[i] = static_cast<unsigned char>(w >> (8 * i));
}

std::size_t NodeBytes(const HeightArray& g)
{
    return static_cast<std::size_t>(g.nRows) * static_cast<std::size_t>(g.nCols) * sizeof(Node);
}

// The trailer of a grid's slopes, its own digest last.
void MakeTrailer(unsigned char* t, const HeightArray& g, std::uint64_t nodes_digest)
{
    std::memcpy(t, kMagic, 8);
    PutWord32(t + 8, static_cast<std::uint32_t>(g.nCols));
    PutWord32(t + 12, static_cast<std::uint32_t>(g.nRows));
    PutWord(t + 16, HeightsDigest(g));
    PutWord(t + 24, nodes_digest);
    PutWord(t + 32, Digest64(t, 32));
}

// The mappings a bus error may hit, for the handler to know its own. A watch is taken by its
// `used` flag, then filled, then published by its start; given up in the reverse order.
struct Watch {
    std::atomic<bool> used{false};
    std::atomic<std::uintptr_t> start{0};
    std::atomic<std::size_t> bytes{0};
};
constexpr int kWatches = 64;   // mapped surfaces alive at once in one server: a few
Watch g_watches[kWatches];
struct sigaction g_before{};   // the bus error's handling before this module's

// A bus error within a watched mapping: the mapping's whole range is put over by zeros (mmap is
// a plain system call, safe in a handler), so the read that faulted and every later one go on.
// The job's next check sees it in the digest: it is taken over the whole mapping after the
// cells it vouches for, and zeros everywhere give the file's digest only where the file held
// zeros everywhere, when every cell read the numbers the file holds anyway. A mark of the loss
// beside it would therefore refuse nothing the digest lets through but sound cells.
//
// A SIGBUS sent from outside (kill, sigqueue: no fault of any read) takes the action the
// programs' table of ending signals gives it, which is the handling found before this one, and
// this watch stays: swallowed once, such a signal once left the job running to its end with
// exit 0 and every later cut of a slopes file unguarded. Any other bus error is handled as it
// was before; by default the fault comes again and ends the process, as it always would.
void OnBusError(int signal, siginfo_t* info, void* context)
{
    const bool sent = info->si_code <= 0;   // SI_USER, SI_QUEUE, SI_TKILL: sent, not raised by a read
    const auto at = reinterpret_cast<std::uintptr_t>(info->si_addr);
    for (Watch& w : g_watches) {
        if (sent) break;
        const std::uintptr_t start = w.start.load(std::memory_order_acquire);
        const std::size_t bytes = w.bytes.load(std::memory_order_acquire);
        if (start == 0 || at < start || at - start >= bytes) continue;
        if (::mmap(reinterpret_cast<void*>(start), bytes, PROT_READ, MAP_PRIVATE | MAP_ANONYMOUS | MAP_FIXED, -1, 0) !=
            MAP_FAILED)
            return;
        break;
    }
    if ((g_before.sa_flags & SA_SIGINFO) && g_before.sa_sigaction) {
        g_before.sa_sigaction(signal, info, context);
        return;
    }
    if (g_before.sa_handler == SIG_IGN) return;
    if (g_before.sa_handler != SIG_DFL) {
        g_before.sa_handler(signal);
        return;
    }
    ::signal(SIGBUS, SIG_DFL);
    // A sent signal comes no second time by itself: raised again, it is delivered as this
    // handler returns, and its default action ends the process as the table says.
    if (sent) ::raise(SIGBUS);
}

bool WatchBusErrors()
{
    static const bool installed = [] {
        struct sigaction a{};
        a.sa_sigaction = OnBusError;
        a.sa_flags = SA_SIGINFO | SA_RESTART;
        ::sigemptyset(&a.sa_mask);
        return ::sigaction(SIGBUS, &a, &g_before) == 0;
    }();
    return installed;
}

}  // namespace

// The file's slopes mapped read-only, on a 2 MB boundary of memory as they lie on one of the
// file (so that the system may give them 2 MB pages), watched from before the first read.
std::shared_ptr<MappedSlopes> MappedSlopes::Map(int fd, std::size_t bytes, const fs::path& file, std::uint64_t digest)
{
    struct stat st{};
    if (!WatchBusErrors() || ::fstat(fd, &st) != 0) return nullptr;
    int watch = -1;
    for (int k = 0; k < kWatches && watch < 0; ++k) {
        bool free = false;
        if (g_watches[k].used.compare_exchange_strong(free, true)) watch = k;
    }
    if (watch < 0) return nullptr;
    Watch& w = g_watches[watch];
    const auto giveUp = [&w] {
        w.used.store(false);
        return nullptr;
    };
    // Room for the mapping and a large page to spare, then the file mapped at its first
    // boundary over the reservation, and the spare given back.
    void* room = ::mmap(nullptr, bytes + kLargePage, PROT_NONE, MAP_PRIVATE | MAP_ANONYMOUS, -1, 0);
    if (room == MAP_FAILED) return giveUp();
    const auto start = reinterpret_cast<std::uintptr_t>(room);
    const std::uintptr_t aligned = (start + kLargePage - 1) & ~(kLargePage - 1);
    void* at = ::mmap(reinterpret_cast<void*>(aligned), bytes, PROT_READ, MAP_SHARED | MAP_FIXED, fd, 0);
    if (at == MAP_FAILED) {
        ::munmap(room, bytes + kLargePage);
        return giveUp();
    }
    if (aligned > start) ::munmap(room, aligned - start);
    const std::uintptr_t end = aligned + bytes, roomEnd = start + bytes + kLargePage;
    if (roomEnd > end) ::munmap(reinterpret_cast<void*>(end), roomEnd - end);
#if defined(MADV_HUGEPAGE)
    ::madvise(at, bytes, MADV_HUGEPAGE);   // a request; where it is refused, small pages serve
#endif
    w.bytes.store(bytes, std::memory_order_release);
    w.start.store(aligned, std::memory_order_release);
    std::shared_ptr<MappedSlopes> m(new MappedSlopes);
    m->nodes_ = static_cast<const Node*>(at);
    m->bytes_ = bytes;
    m->file_ = file;
    m->digest_ = digest;
    m->device_ = static_cast<std::uint64_t>(st.st_dev);
    m->inode_ = static_cast<std::uint64_t>(st.st_ino);
    m->watch_ = watch;
    return m;
}

MappedSlopes::~MappedSlopes()
{
    if (watch_ < 0) return;
    Watch& w = g_watches[watch_];
    w.start.store(0, std::memory_order_release);
    w.bytes.store(0, std::memory_order_release);
    ::munmap(const_cast<Node*>(nodes_), bytes_);
    w.used.store(false);
}

bool MappedSlopes::Intact() const
{
    return Digest64(nodes_, bytes_) == digest_;
}

void MappedSlopes::Release() const
{
    // On a shared mapping of a file this drops the page table's entries alone, never the data.
    ::madvise(const_cast<Node*>(nodes_), bytes_, MADV_DONTNEED);
}

void MappedSlopes::Drop() const
{
    struct stat st{};
    if (::stat(file_.c_str(), &st) == 0 && static_cast<std::uint64_t>(st.st_dev) == device_ &&
        static_cast<std::uint64_t>(st.st_ino) == inode_)
        ::unlink(file_.c_str());
}

namespace {

// The file's slopes read into memory of this process's own, laid out as the surface's own
// large tables are.
std::shared_ptr<const Node> CopyNodes(int fd, std::size_t bytes)
{
    unsigned char* at = nullptr;
    try {
        at = static_cast<unsigned char*>(AllocateLargeTable(bytes));
    } catch (const std::bad_alloc&) {
        return nullptr;
    }
    std::shared_ptr<const Node> nodes(reinterpret_cast<const Node*>(at),
                                      [bytes](const Node* p) { FreeLargeTable(const_cast<Node*>(p), bytes); });
    for (std::size_t done = 0; done < bytes;) {
        const ssize_t r = ::pread(fd, at + done, bytes - done, static_cast<off_t>(done));
        if (r < 0 && errno == EINTR) continue;
        if (r <= 0) return nullptr;   // cut short meanwhile, or unreadable
        done += static_cast<std::size_t>(r);
    }
    return nodes;
}

struct Fd {
    int fd = -1;
    ~Fd()
    {
        if (fd >= 0) ::close(fd);
    }
};

}  // namespace

std::uint64_t HeightsDigest(const HeightArray& g)
{
    unsigned char counts[8];
    PutWord32(counts, static_cast<std::uint32_t>(g.nRows));
    PutWord32(counts + 4, static_cast<std::uint32_t>(g.nCols));
    std::uint64_t h = Digest64(counts, sizeof counts);
    // The numbers as stored in memory: this digest is only ever compared on one byte order.
    h = Digest64(g.Lats.data(), g.Lats.size() * sizeof(double), h);
    h = Digest64(g.Lons.data(), g.Lons.size() * sizeof(double), h);
    return Digest64(g.Heights.data(), g.Heights.size() * sizeof(float), h);
}

fs::path SurfaceFileFor(const fs::path& height_cache)
{
    fs::path p = height_cache;
    p.replace_extension(".slopes");
    return p;
}

namespace {

// The folder a file lies in (or is to be written in).
fs::path FolderOf(const fs::path& file)
{
    return file.has_parent_path() ? file.parent_path() : fs::path(".");
}

}  // namespace

SlopesAccess SlopesAccessFor(const fs::path& path)
{
    // The folder's filesystem: the file itself may not be there yet.
    const fs::path folder = FolderOf(path);
    struct statfs s{};
    if (::statfs(folder.c_str(), &s) != 0) return SlopesAccess::Copied;
    // Filesystems of local disks and memory (their numbers as the system's magic.h gives them).
    // The numbers are 32 bits wide, whatever the width of the field that carries them.
    switch (static_cast<std::uint32_t>(s.f_type)) {
    case 0xEF53u:         // ext2, ext3, ext4
    case 0x58465342u:     // xfs
    case 0x9123683Eu:     // btrfs
    case 0xF2F52010u:     // f2fs
    case 0x2FC12FC1u:     // zfs
    case 0xCA451A4Eu:     // bcachefs
    case 0x01021994u:     // tmpfs
    case 0x858458F6u:     // ramfs
    case 0x794C7630u:     // overlay (a container's disk)
        return SlopesAccess::Mapped;
    default:
        return SlopesAccess::Copied;
    }
}

std::shared_ptr<const AkimaGrid> ReadSurfaceFile(const fs::path& path, const HeightArray& g, std::span<const double> z)
{
    return ReadSurfaceFile(path, g, z, SlopesAccessFor(path));
}

std::shared_ptr<const AkimaGrid> ReadSurfaceFile(const fs::path& path, const HeightArray& g, std::span<const double> z,
                                                 SlopesAccess access)
{
    return ReadSurfaceFile(path, g, z, access, nullptr);
}

std::shared_ptr<const AkimaGrid> ReadSurfaceFile(const fs::path& path, const HeightArray& g, std::span<const double> z,
                                                 SlopesAccess access, std::shared_ptr<const MappedSlopes>* mapping)
{
    if (mapping) mapping->reset();
    if (!kLittle || g.nRows < 2 || g.nCols < 2) return nullptr;
    const std::size_t values = static_cast<std::size_t>(g.nRows) * static_cast<std::size_t>(g.nCols);
    if (g.Lats.size() != static_cast<std::size_t>(g.nRows) || g.Lons.size() != static_cast<std::size_t>(g.nCols) ||
        g.Heights.size() != values || z.size() != values)
        return nullptr;
    const std::size_t bytes = NodeBytes(g);
    Fd f;
    f.fd = ::open(path.c_str(), O_RDONLY | O_CLOEXEC);
    if (f.fd < 0) return nullptr;
    struct stat st{};
    if (::fstat(f.fd, &st) != 0 || !S_ISREG(st.st_mode) || static_cast<std::uint64_t>(st.st_size) != bytes + kTrailer)
        return nullptr;
    unsigned char t[kTrailer];
    if (::pread(f.fd, t, kTrailer, static_cast<off_t>(bytes)) != static_cast<ssize_t>(kTrailer)) return nullptr;
    if (std::memcmp(t, kMagic, 8) != 0 || Word(t + 32) != Digest64(t, 32)) return nullptr;
    if (Word32(t + 8) != static_cast<std::uint32_t>(g.nCols) || Word32(t + 12) != static_cast<std::uint32_t>(g.nRows))
        return nullptr;
    // Made from other heights (the terrain cache rebuilt since): built again.
    if (Word(t + 16) != HeightsDigest(g)) return nullptr;
    std::shared_ptr<const MappedSlopes> mapped;
    std::shared_ptr<const Node> nodes;
    if (access == SlopesAccess::Mapped) mapped = MappedSlopes::Map(f.fd, bytes, path, Word(t + 24));
    // Read into memory where it is not to be mapped, or cannot be (every watch taken, say).
    nodes = mapped ? std::shared_ptr<const Node>(mapped, mapped->Nodes()) : CopyNodes(f.fd, bytes);
    if (!nodes) return nullptr;
    // Damage anywhere in the slopes (or the file cut short meanwhile); and every node's height
    // its own, however the digests met.
    if (mapped ? !mapped->Intact() : Digest64(nodes.get(), bytes) != Word(t + 24)) return nullptr;
    const Node* n = nodes.get();
    for (std::size_t k = 0; k < values; ++k)
        if (!(n[k].z == z[k]) || !(n[k].z == static_cast<double>(g.Heights[k]))) return nullptr;
    try {
        auto surface = std::make_shared<const AkimaGrid>(std::span<const double>(g.Lons),
                                                         std::span<const double>(g.Lats), z,
                                                         std::span<const Node>(n, values), std::move(nodes));
        if (mapping) *mapping = std::move(mapped);
        return surface;
    } catch (const std::invalid_argument&) {
        return nullptr;
    }
}

bool PutSurfaceInFile(const fs::path& path, const HeightArray& g, const AkimaGrid& surface)
{
    if (!kLittle || g.HasVoids()) return false;
    const std::span<const Node> nodes = surface.Nodes();
    if (nodes.size() != g.Heights.size() || surface.nx() != static_cast<std::size_t>(g.nCols) ||
        surface.ny() != static_cast<std::size_t>(g.nRows))
        return false;
    const auto* data = reinterpret_cast<const unsigned char*>(nodes.data());
    const std::size_t bytes = nodes.size_bytes();
    unsigned char t[kTrailer];
    MakeTrailer(t, g, Digest64(data, bytes));
    const fs::path tmp = TemporaryFor(path);
    Fd f;
    f.fd = ::open(tmp.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0644);
    if (f.fd < 0) return false;
    const auto put = [&](const unsigned char* p, std::size_t n) {
        while (n > 0) {
            const ssize_t w = ::write(f.fd, p, n);
            if (w < 0 && errno == EINTR) continue;
            if (w <= 0) return false;
            p += w;
            n -= static_cast<std::size_t>(w);
        }
        return true;
    };
    // Synced before the rename: after a crash the name holds a whole file or none.
    const bool written = put(data, bytes) && put(t, kTrailer) && ::fsync(f.fd) == 0;
    ::close(f.fd);
    f.fd = -1;
    if (!written || ::rename(tmp.c_str(), path.c_str()) != 0) {
        ::unlink(tmp.c_str());
        return false;
    }
    return true;
}

void PruneSlopes(const fs::path& folder, std::uintmax_t budget, const fs::path& keep)
{
    struct Kept {
        fs::file_time_type used;
        std::uintmax_t bytes;
        fs::path path;
    };
    std::vector<Kept> files;
    std::error_code ec;
    // A file being written lives a second or so under its temporary name: one whose writer has
    // ended was left by a server stopped while it wrote; another host's, once an hour old.
    const auto now = fs::file_time_type::clock::now();
    for (fs::directory_iterator it(folder, ec), end; !ec && it != end; it.increment(ec)) {
        const fs::path& p = it->path();
        if (!it->is_regular_file(ec)) continue;
        const std::string name = p.filename().string();
        if (const std::size_t at = name.rfind(kTempMark); at != std::string::npos && at > 0) {
            const auto modified = fs::last_write_time(p, ec);
            if (!ec && TempMark::Abandoned(std::string_view(name).substr(at + sizeof ".slopes." - 1),
                                           std::chrono::duration<double>(now - modified).count(),
                                           kForeignTemporarySeconds))
                fs::remove(p, ec);
            ec.clear();
            continue;
        }
        if (p.extension() != ".slopes") continue;
        const auto used = fs::last_write_time(p, ec);
        const auto bytes = fs::file_size(p, ec);
        if (!ec) files.push_back({used, bytes, p});
        ec.clear();
    }
    // The file just written first, then the last used.
    std::sort(files.begin(), files.end(), [&](const Kept& a, const Kept& b) {
        const bool ka = a.path == keep, kb = b.path == keep;
        return ka != kb ? ka : a.used > b.used;
    });
    // Kept while they fit, newest first; from the first that does not, all older ones go. A
    // server that still maps or reads one keeps what it has (the name goes, not the pages).
    std::uintmax_t total = 0;
    bool over = false;
    for (const Kept& f : files) {
        if (f.path != keep && (over || total + f.bytes > budget)) {
            over = true;
            fs::remove(f.path, ec);
            continue;
        }
        total += f.bytes;
    }
}

std::shared_ptr<const AkimaGrid> SharedSurface(const fs::path& height_cache, const HeightArray& g,
                                               std::span<const double> z, int threads, const FreeSpaceHook& free_space,
                                               std::shared_ptr<const MappedSlopes>* mapping)
{
    if (mapping) mapping->reset();
    const fs::path file = height_cache.empty() ? fs::path() : SurfaceFileFor(height_cache);
    const SlopesAccess access = file.empty() ? SlopesAccess::Copied : SlopesAccessFor(file);
    if (!file.empty())
        if (auto read = ReadSurfaceFile(file, g, z, access, mapping)) {
            // Marked as used, so that the cache's budget lets the boxes in use stay longest.
            ::utimensat(AT_FDCWD, file.c_str(), nullptr, 0);
            return read;
        }
    auto built = std::make_shared<const AkimaGrid>(std::span<const double>(g.Lons), std::span<const double>(g.Lats), z,
                                                   threads);
    if (file.empty()) return built;
    // Written for the others where the disk can spare it, the oldest files given up for it;
    // read back only where it is mapped (a copy would be the built one).
    const fs::path folder = FolderOf(file);
    const std::optional<std::uint64_t> free = free_space ? free_space(folder) : AvailableBytes(folder);
    if (!free || *free < NodeBytes(g) + kTrailer + kSlopesFreeFloor) return built;
    if (!PutSurfaceInFile(file, g, *built)) return built;
    PruneSlopes(folder, kSlopesBudget, file);
    if (access == SlopesAccess::Mapped)
        if (auto mapped = ReadSurfaceFile(file, g, z, access, mapping)) return mapped;
    return built;
}

}  // namespace pathloss
