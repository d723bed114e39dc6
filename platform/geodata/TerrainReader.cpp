#include "platform/geodata/TerrainReader.h"

#include "platform/geodata/ZippedTile.h"

#include <QDebug>

#include <algorithm>
#include <chrono>
#include <atomic>
#include <cctype>
#include <cerrno>
#include <cmath>
#include <cstring>
#include <fstream>
#include <map>
#include <mutex>
#include <optional>
#include <set>
#include <sstream>
#include <thread>
#include <unordered_map>
#include <utility>
#include <vector>

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

namespace fs = std::filesystem;
using namespace terrain_marks;

namespace {

enum class SampleType { I16LE, I16BE, F32LE, F32BE };

int SampleBytes(SampleType t) { return (t == SampleType::I16LE || t == SampleType::I16BE) ? 2 : 4; }

struct Tile {
    fs::path file;
    SampleType type = SampleType::I16BE;
    bool gridFloat = false;
    bool cellCentred = false;
    int rows = 0;
    int cols = 0;
    // Posts: node index of sample (0, 0). Cell centres: node index of the
    // north-west corner of cell (0, 0).
    std::int64_t northIdx = 0;
    std::int64_t westIdx = 0;
    bool hasNodata = false;
    double nodata = 0;
    bool ocean = false;  // -500 is GLOBE's sea surface
    // A tile in a zip archive ("N48W125.hgt.zip"): the member that holds it.
    bool zipped = false;
    zipped_tile::Member member;
};

// The bytes of a tile's samples.
std::size_t TileBytes(const Tile& t)
{
    return static_cast<std::size_t>(t.rows) * static_cast<std::size_t>(t.cols) *
           static_cast<std::size_t>(SampleBytes(t.type));
}

// What a file was when it was read: a file written into or replaced since differs in one of
// these (a copy over it moves its times, a rename over it its inode).
struct FileIdentity {
    std::uint64_t device = 0, inode = 0, size = 0;
    std::int64_t modified_ns = 0, changed_ns = 0;
    bool operator==(const FileIdentity&) const = default;

    static FileIdentity Of(const struct stat& st)
    {
        return {static_cast<std::uint64_t>(st.st_dev), static_cast<std::uint64_t>(st.st_ino),
                static_cast<std::uint64_t>(st.st_size),
                static_cast<std::int64_t>(st.st_mtim.tv_sec) * 1000000000 + st.st_mtim.tv_nsec,
                static_cast<std::int64_t>(st.st_ctim.tv_sec) * 1000000000 + st.st_ctim.tv_nsec};
    }
    std::string Text() const
    {
        return std::to_string(device) + ":" + std::to_string(inode) + ":" + std::to_string(size) + ":" +
               std::to_string(modified_ns) + ":" + std::to_string(changed_ns);
    }
};

// A file's identity now; nullopt when it cannot be looked at.
std::optional<FileIdentity> IdentityNow(const fs::path& file)
{
    struct stat st {};
    if (::stat(file.c_str(), &st) != 0)
        return std::nullopt;
    return FileIdentity::Of(st);
}

// A file read once, and what it was before and after the read.
struct WholeRead {
    std::vector<std::uint8_t> bytes;
    FileIdentity before, after;
    bool complete = false;  // read to its size, and nothing moved meanwhile
};

// Reads `need` bytes from `offset` (the tile's samples, or one of them; a longer file's rest is
// not the tile's), or up to the file's end where it is shorter.
WholeRead ReadOnce(const fs::path& file, std::size_t need, std::size_t offset = 0)
{
    WholeRead r;
    const int fd = ::open(file.c_str(), O_RDONLY | O_CLOEXEC);
    if (fd < 0)
        return r;
    struct stat st {};
    if (::fstat(fd, &st) != 0 || st.st_size <= 0) {
        ::close(fd);
        return r;
    }
    r.before = FileIdentity::Of(st);
    std::size_t done = 0;
    try {
        const auto size = static_cast<std::size_t>(st.st_size);
        r.bytes.resize(size > offset ? std::min(size - offset, need) : 0);
    } catch (const std::bad_alloc&) {
        ::close(fd);
        r.bytes.clear();
        return r;
    }
    while (done < r.bytes.size()) {
        const ssize_t n =
            ::pread(fd, r.bytes.data() + done, r.bytes.size() - done, static_cast<off_t>(offset + done));
        if (n < 0 && errno == EINTR)
            continue;
        if (n <= 0)
            break;
        done += static_cast<std::size_t>(n);
    }
    struct stat end {};
    const bool looked = ::fstat(fd, &end) == 0;
    ::close(fd);
    if (looked)
        r.after = FileIdentity::Of(end);
    r.complete = looked && done == r.bytes.size() && r.before == r.after;
    return r;
}

// A tile's bytes, held in memory: read whole from its file, or the expanded member of a
// zipped tile.
class Mapping {
public:
    Mapping(std::vector<std::uint8_t> bytes, FileIdentity identity)
        : owned_(std::make_shared<const std::vector<std::uint8_t>>(std::move(bytes))), identity_(identity)
    {
    }
    // A zipped tile's bytes, shared with the process's other readers of the same archive.
    Mapping(std::shared_ptr<const std::vector<std::uint8_t>> bytes, FileIdentity identity)
        : owned_(std::move(bytes)), identity_(identity)
    {
    }
    Mapping(const Mapping&) = delete;
    Mapping& operator=(const Mapping&) = delete;
    const std::uint8_t* data() const { return owned_->empty() ? nullptr : owned_->data(); }
    std::size_t size() const { return owned_->size(); }
    // The file as it was when these bytes were read.
    const FileIdentity& identity() const { return identity_; }

private:
    std::shared_ptr<const std::vector<std::uint8_t>> owned_;
    FileIdentity identity_;
};

// Reads a tile whole, again while it changes under the read (a copy over it takes a few
// milliseconds); nullptr when it never held still, with `unsteady` set.
std::unique_ptr<Mapping> ReadTileWhole(const fs::path& file, std::size_t need, bool& unsteady)
{
    unsteady = false;
    constexpr int kAttempts = 8;
    // A short file is taken as short only when two reads a pause apart find it the same: a copy
    // written over the tile in pieces holds still between two of its writes, long enough for one
    // whole read of what it has written so far.
    std::optional<FileIdentity> shortBefore;
    for (int attempt = 0; attempt < kAttempts; ++attempt) {
        WholeRead r = ReadOnce(file, need);
        if (r.complete && r.bytes.size() >= need)
            return std::make_unique<Mapping>(std::move(r.bytes), r.before);
        // A file that is missing, or simply short and staying so, is not changing.
        if (r.complete || r.bytes.empty()) {
            const auto now = IdentityNow(file);
            if (!now)
                return nullptr;
            if (r.complete && *now == r.before) {
                if (shortBefore && *shortBefore == r.before)
                    return nullptr;
                shortBefore = r.before;
            }
        }
        std::this_thread::sleep_for(std::chrono::milliseconds(5 << std::min(attempt, 5)));
    }
    unsteady = true;
    return nullptr;
}

std::int64_t FloorDiv(std::int64_t a, std::int64_t b)
{
    std::int64_t q = a / b;
    if ((a % b != 0) && ((a < 0) != (b < 0)))
        --q;
    return q;
}

std::mutex g_problemMutex;
TerrainProblemHook g_problemHook;

// Logs a problem with a file once per run and passes it to the program's
// listener, which tells the user.
void LogOnce(const fs::path& file, const std::string& what)
{
    static std::set<std::string> seen;
    TerrainProblemHook hook;
    {
        std::lock_guard lock(g_problemMutex);
        const std::string key = file.string() + "|" + what;
        if (!seen.insert(key).second)
            return;
        hook = g_problemHook;
    }
    qWarning().noquote() << QString::fromStdString("Terrain tile: " + file.string() + ": " + what);
    if (hook)
        hook(file, what);
}

// Heights a terrain post can hold: below the Dead Sea shore and above
// Everest no land lies, so a value outside is damage, not terrain.
constexpr double kLowestHeight = -500.0;
constexpr double kHighestHeight = 9000.0;

// Largest row or column count a header may declare: a 1" grid of the whole
// globe has 1,296,000 columns.
constexpr double kMaxHeaderCount = 1296001.0;

bool WholeCount(double v) { return v >= 2 && v <= kMaxHeaderCount && v == std::floor(v); }

// A corner that lies on the globe (longitudes to 360 for grids that run
// east of 180).
bool OnGlobe(double lat, double lon) { return lat >= -90.0 && lat <= 90.0 && lon >= -180.0 && lon <= 360.0; }

std::string Lower(std::string s)
{
    for (auto& c : s)
        c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
    return s;
}

std::uintmax_t FileSize(const fs::path& p)
{
    std::error_code ec;
    const auto n = fs::file_size(p, ec);
    return ec ? 0 : n;
}

// "key value" lines of a header, keys lower-cased.
std::map<std::string, std::string> ReadHeader(const fs::path& hdr)
{
    std::map<std::string, std::string> out;
    std::ifstream in(hdr);
    std::string line;
    while (std::getline(in, line)) {
        std::istringstream ls(line);
        std::string k, v;
        if (ls >> k >> v)
            out[Lower(k)] = v;
    }
    return out;
}

bool ToDouble(const std::map<std::string, std::string>& h, const std::string& key, double& out)
{
    const auto it = h.find(key);
    if (it == h.end())
        return false;
    try {
        std::size_t used = 0;
        out = std::stod(it->second, &used);
        return used > 0 && std::isfinite(out);
    } catch (...) {
        return false;
    }
}

// Whole arc-seconds of a cell size in degrees, or 0 when it is not whole.
int WholeArcSeconds(double cell_deg)
{
    const double s = cell_deg * 3600.0;
    const double r = std::round(s);
    if (r < 1 || std::fabs(s - r) > 1e-6 * r)
        return 0;
    return static_cast<int>(r);
}

// Where a sample-centre coordinate sits against the node lattice: 0 on a
// node, 1 half a cell off, -1 neither. idx receives the node index at or
// just below the coordinate.
int LatticePlace(double coord_deg, int spacing, std::int64_t& idx)
{
    const double u = coord_deg * 3600.0 / spacing;
    const double f = std::floor(u + 1e-6);
    const double frac = u - f;
    if (std::fabs(frac) < 1e-4) {
        idx = static_cast<std::int64_t>(f);
        return 0;
    }
    if (std::fabs(frac - 0.5) < 1e-4) {
        idx = static_cast<std::int64_t>(f);
        return 1;
    }
    return -1;
}

// The node box of a cell-centred tile from the centre of its north-west
// sample; false when the samples are not half a cell off the lattice.
bool PlaceTile(Tile& t, double nwCentreLat, double nwCentreLon, int spacing)
{
    std::int64_t li = 0, lo = 0;
    const int pl = LatticePlace(nwCentreLat, spacing, li);
    const int po = LatticePlace(nwCentreLon, spacing, lo);
    if (pl < 0 || po < 0 || pl != po)
        return false;
    t.cellCentred = pl == 1;
    if (t.cellCentred) {
        t.northIdx = li + 1;  // the cell's north edge lies half a cell above its centre
        t.westIdx = lo;
    } else {
        t.northIdx = li;
        t.westIdx = lo;
    }
    return true;
}

bool ParseHgtName(const std::string& stem, int& lat, int& lon)
{
    if (stem.size() != 7)
        return false;
    const char ns = static_cast<char>(std::toupper(static_cast<unsigned char>(stem[0])));
    const char ew = static_cast<char>(std::toupper(static_cast<unsigned char>(stem[3])));
    if ((ns != 'N' && ns != 'S') || (ew != 'E' && ew != 'W'))
        return false;
    for (int i : {1, 2, 4, 5, 6})
        if (!std::isdigit(static_cast<unsigned char>(stem[static_cast<std::size_t>(i)])))
            return false;
    lat = std::stoi(stem.substr(1, 2)) * (ns == 'S' ? -1 : 1);
    lon = std::stoi(stem.substr(4, 3)) * (ew == 'W' ? -1 : 1);
    // The name is the tile's south-west corner.
    return lat >= -90 && lat < 90 && lon >= -180 && lon < 180;
}

}  // namespace

namespace {
std::atomic<std::uint64_t> g_folderLooks{0};
std::atomic<std::uint64_t> g_folderListings{0};

// What a folder was when it was searched, from one look at it: a tile added to, removed from
// or renamed in it moves its modification and change times; a folder made anew, or one moved
// into its place, has another inode. All zero for a folder that is not there (or not a folder).
struct FolderIdentity {
    std::uint64_t device = 0, inode = 0;
    std::int64_t modified_ns = 0, changed_ns = 0;
    bool operator==(const FolderIdentity&) const = default;

    static FolderIdentity Of(const fs::path& folder)
    {
        g_folderLooks.fetch_add(1, std::memory_order_relaxed);
        struct stat st {};
        if (::stat(folder.c_str(), &st) != 0 || !S_ISDIR(st.st_mode))
            return {};
        return {static_cast<std::uint64_t>(st.st_dev), static_cast<std::uint64_t>(st.st_ino),
                static_cast<std::int64_t>(st.st_mtim.tv_sec) * 1000000000 + st.st_mtim.tv_nsec,
                static_cast<std::int64_t>(st.st_ctim.tv_sec) * 1000000000 + st.st_ctim.tv_nsec};
    }
    bool Present() const { return inode != 0; }
};

std::size_t EntryCount(const fs::path& folder)
{
    g_folderListings.fetch_add(1, std::memory_order_relaxed);
    std::error_code ec;
    std::size_t n = 0;
    for (auto it = fs::directory_iterator(folder, fs::directory_options::skip_permission_denied, ec);
         !ec && it != fs::directory_iterator(); it.increment(ec))
        ++n;
    return n;
}

// One searched folder. File times move in steps of the system's clock tick,
// so a folder changed within a moment of the search may keep its times when
// a tile is added just after: for such a folder its entries are counted too.
struct FolderStamp {
    fs::path folder;
    FolderIdentity identity;
    bool recent = false;
    std::size_t entries = 0;

    static FolderStamp Of(const fs::path& folder)
    {
        FolderStamp f{folder, FolderIdentity::Of(folder)};
        if (f.identity.Present()) {
            // (Its change time alone moving recently does not matter: an entry added in the
            // same tick still moves the modification time.)
            const auto now = std::chrono::system_clock::now().time_since_epoch();
            f.recent = std::chrono::duration_cast<std::chrono::nanoseconds>(now).count() - f.identity.modified_ns <
                       std::chrono::nanoseconds(std::chrono::seconds(2)).count();
            if (f.recent)
                f.entries = EntryCount(folder);
        }
        return f;
    }
    bool Changed() const
    {
        const FolderIdentity now = FolderIdentity::Of(folder);
        return !(now == identity) || (recent && EntryCount(folder) != entries);
    }
};
}  // namespace

TerrainFolderLooks TerrainFolderLookCount()
{
    return {g_folderLooks.load(std::memory_order_relaxed), g_folderListings.load(std::memory_order_relaxed)};
}

struct TerrainFolderReader::Impl {
    fs::path folder;
    bool open = false;
    // The folders searched as the search found them (a folder's times move
    // when a file is added, removed or renamed in it).
    std::vector<FolderStamp> searched;
    std::vector<Tile> tiles;
    int postTiles = 0;
    int floatTiles = 0;
    GeoBounds bounds;
    // 1-degree cell (floor lat, floor lon) -> tiles touching it.
    std::unordered_map<std::int64_t, std::vector<int>> index;

    // What reads of a tile share once it is mapped. A tile is mapped on its
    // first read and stays mapped, unchanged, while the reader is open, so
    // the contour threads read it without taking a lock; only the first read
    // of each tile takes 'mapMutex'.
    struct TileState {
        std::atomic<bool> tried{false};
        std::unique_ptr<Mapping> map;  // written once, before 'tried' turns true
        std::atomic<bool> damageReported{false};
        bool unsteady = false;         // written once, before 'tried' turns true
        // The file as the reads of a value alone found it (the first), and whether a later one
        // found another; under 'mapMutex'.
        std::optional<FileIdentity> alone;
        bool aloneDiffered = false;
    };
    std::unique_ptr<TileState[]> state;  // one per tile, sized when Open ends
    mutable std::mutex mapMutex;

    // Tells apart the readers a thread's last-tile memory may belong to, even
    // when a new reader reuses a freed one's address.
    const std::uint64_t id = NextId();
    static std::uint64_t NextId()
    {
        static std::atomic<std::uint64_t> next{1};
        return next.fetch_add(1, std::memory_order_relaxed);
    }

    static std::int64_t Key(std::int64_t latDeg, std::int64_t lonDeg) { return (latDeg + 1000) * 4096 + (lonDeg + 1000); }

    // The tile's mapping, or nullptr when it cannot be mapped.
    const Mapping* Mapped(int tile) const
    {
        TileState& st = state[static_cast<std::size_t>(tile)];
        if (!st.tried.load(std::memory_order_acquire)) {
            std::lock_guard lock(mapMutex);
            if (!st.tried.load(std::memory_order_relaxed)) {
                const Tile& t = tiles[static_cast<std::size_t>(tile)];
                const std::size_t need = TileBytes(t);
                std::unique_ptr<Mapping> m;
                if (t.zipped) {
                    // Its area reads as outside, as that of a tile that is not there.
                    try {
                        const auto before = IdentityNow(t.file);
                        auto bytes = zipped_tile::ExpandKept(t.file, t.member, need);
                        const auto after = IdentityNow(t.file);
                        if (before && after && *before == *after)
                            m = std::make_unique<Mapping>(std::move(bytes), *before);
                        else
                            st.unsteady = true;
                    } catch (const zipped_tile::ZipTileError& e) {
                        LogOnce(t.file, e.what());
                    } catch (const std::bad_alloc&) {
                        LogOnce(t.file, "cannot be expanded: not enough memory");
                    }
                } else {
                    m = ReadTileWhole(t.file, need, st.unsteady);
                }
                if (st.unsteady) {
                    LogOnce(t.file, "changed while it was read (written over where it lies?); its area reads as "
                                    "outside until it is read again");
                } else if (m ? !m->data() || m->size() < need : !t.zipped) {
                    // (A zipped tile that could not be expanded has said why.)
                    LogOnce(t.file, "cannot be read or is shorter than its size");
                    m.reset();
                }
                st.map = std::move(m);
                st.tried.store(true, std::memory_order_release);
            }
        }
        return st.map.get();
    }

    // The raw sample (r, c) of a tile: value, or nullopt for a void.
    std::optional<double> Sample(int tile, int r, int c) const
    {
        const Mapping* m = Mapped(tile);
        if (!m)
            return std::nullopt;
        return Decode(tile, m->data() + SampleOffset(tiles[static_cast<std::size_t>(tile)], r, c));
    }

    static std::size_t SampleOffset(const Tile& t, int r, int c)
    {
        return (static_cast<std::size_t>(r) * static_cast<std::size_t>(t.cols) + static_cast<std::size_t>(c)) *
               static_cast<std::size_t>(SampleBytes(t.type));
    }

    // A post node's value read alone from its tile's file, for a caller that asks no other node
    // of the tile: kVoid or the whole-metre sample, as PostNode gives it once the tile is held.
    // nullopt where it cannot answer so (no post tile there, the tile held or tried already, a
    // zipped tile, a file shorter than its tile, one that cannot be read, or one that changed
    // during the read): PostNode then reads the tile whole, with everything that reports.
    std::optional<std::int32_t> PostNodeAlone(std::int64_t i, std::int64_t j, int spacing) const
    {
        const int tile = PostTile(i, j, spacing);
        if (tile < 0 || state[static_cast<std::size_t>(tile)].tried.load(std::memory_order_acquire))
            return std::nullopt;
        const Tile& t = tiles[static_cast<std::size_t>(tile)];
        if (t.zipped)
            return std::nullopt;
        const std::size_t size = static_cast<std::size_t>(SampleBytes(t.type));
        const WholeRead r = ReadOnce(
            t.file, size, SampleOffset(t, static_cast<int>(t.northIdx - i), static_cast<int>(j - t.westIdx)));
        if (!r.complete || r.bytes.size() != size || r.before.size < TileBytes(t))
            return std::nullopt;
        {
            // What this value was read from, for ChangedFile to hold against the tile's later reads.
            TileState& st = state[static_cast<std::size_t>(tile)];
            std::lock_guard lock(mapMutex);
            if (!st.alone)
                st.alone = r.before;
            else if (!(*st.alone == r.before))
                st.aloneDiffered = true;
        }
        const auto v = Decode(tile, r.bytes.data());
        return v ? static_cast<std::int32_t>(std::nearbyint(*v)) : kVoid;
    }

    // The value of a tile's sample lying at p: value, or nullopt for a void (a height no land
    // has among them, its tile then reported once as damaged).
    std::optional<double> Decode(int tile, const std::uint8_t* p) const
    {
        const Tile& t = tiles[static_cast<std::size_t>(tile)];
        double v = 0;
        switch (t.type) {
        case SampleType::I16BE: {
            const auto s = static_cast<std::int16_t>((p[0] << 8) | p[1]);
            if (s == -32768)
                return std::nullopt;
            v = s;
            break;
        }
        case SampleType::I16LE: {
            const auto s = static_cast<std::int16_t>((p[1] << 8) | p[0]);
            if (s == -32768)
                return std::nullopt;
            v = s;
            break;
        }
        case SampleType::F32LE:
        case SampleType::F32BE: {
            std::uint32_t u = 0;
            if (t.type == SampleType::F32LE)
                u = static_cast<std::uint32_t>(p[0]) | (static_cast<std::uint32_t>(p[1]) << 8) |
                    (static_cast<std::uint32_t>(p[2]) << 16) | (static_cast<std::uint32_t>(p[3]) << 24);
            else
                u = static_cast<std::uint32_t>(p[3]) | (static_cast<std::uint32_t>(p[2]) << 8) |
                    (static_cast<std::uint32_t>(p[1]) << 16) | (static_cast<std::uint32_t>(p[0]) << 24);
            float f = 0;
            std::memcpy(&f, &u, sizeof f);
            if (!std::isfinite(f) || f < -1.0e30f)
                return std::nullopt;
            v = f;
            break;
        }
        }
        if (t.hasNodata && v == t.nodata)
            return std::nullopt;
        if (v < kLowestHeight || v > kHighestHeight) {
            auto& reported = state[static_cast<std::size_t>(tile)].damageReported;
            if (!reported.load(std::memory_order_relaxed) && !reported.exchange(true, std::memory_order_relaxed)) {
                LogOnce(t.file, "holds heights outside -500 to 9,000 m (a damaged tile?); they are read as voids");
            }
            return std::nullopt;
        }
        return v;
    }

    template <typename Pred>
    int FindTile(std::int64_t latIdx, std::int64_t lonIdx, int spacing, Pred covers) const
    {
        // Neighbouring reads nearly always fall in the tile of the last one
        // this thread read; each thread keeps its own so threads working in
        // different tiles do not overwrite each other's.
        struct LastTile {
            std::uint64_t reader = 0;
            int tile = -1;
        };
        thread_local LastTile last;
        if (last.reader == id && covers(tiles[static_cast<std::size_t>(last.tile)]))
            return last.tile;
        const auto it = index.find(Key(FloorDiv(latIdx * spacing, 3600), FloorDiv(lonIdx * spacing, 3600)));
        if (it == index.end())
            return -1;
        for (int i : it->second) {
            if (covers(tiles[static_cast<std::size_t>(i)])) {
                last = {id, i};
                return i;
            }
        }
        return -1;
    }

    // The post tile holding node (i, j), or -1.
    int PostTile(std::int64_t i, std::int64_t j, int spacing) const
    {
        return FindTile(i, j, spacing, [&](const Tile& tl) {
            return !tl.cellCentred && i <= tl.northIdx && i > tl.northIdx - tl.rows && j >= tl.westIdx &&
                   j < tl.westIdx + tl.cols;
        });
    }

    // A post node: -9999 outside, -9998 void, else the whole-metre sample.
    std::int32_t PostNode(std::int64_t i, std::int64_t j, int spacing) const
    {
        const int t = PostTile(i, j, spacing);
        if (t < 0)
            return kOutside;
        const Tile& tl = tiles[static_cast<std::size_t>(t)];
        const auto v = Sample(t, static_cast<int>(tl.northIdx - i), static_cast<int>(j - tl.westIdx));
        if (!v)
            return Mapped(t) ? kVoid : kOutside;
        return static_cast<std::int32_t>(std::nearbyint(*v));
    }

    // A cell whose north edge is node row n and west edge node column w.
    // Outside: nullopt in 'present'.
    std::optional<double> Cell(std::int64_t n, std::int64_t w, int spacing, bool& present, bool& ocean) const
    {
        const int t = FindTile(n, w, spacing, [&](const Tile& tl) {
            return tl.cellCentred && n <= tl.northIdx && n > tl.northIdx - tl.rows && w >= tl.westIdx &&
                   w < tl.westIdx + tl.cols;
        });
        present = t >= 0 && Mapped(t) != nullptr;
        if (!present)
            return std::nullopt;
        const Tile& tl = tiles[static_cast<std::size_t>(t)];
        ocean = tl.ocean;
        return Sample(t, static_cast<int>(tl.northIdx - n), static_cast<int>(w - tl.westIdx));
    }

    // A node of cell-centre data: the mean of the (up to four) cells that
    // meet at it; cells beyond the edge of the data set are left out, so the
    // corner node of a data set is its corner cell.
    std::int32_t CellNode(std::int64_t i, std::int64_t j, int spacing) const
    {
        double sum = 0;
        int present = 0;
        int oceans = 0;
        bool voided = false;
        for (int dn = 0; dn < 2; ++dn) {
            for (int dw = 0; dw < 2; ++dw) {
                // The cell south of the node has its north edge on it (i);
                // the cell north of it has its north edge one row up (i + 1).
                bool here = false, ocean = false;
                const auto v = Cell(i + dn, j - dw, spacing, here, ocean);
                if (!here)
                    continue;
                ++present;
                if (!v)
                    voided = true;
                else if (ocean && *v == kOcean)
                    ++oceans;  // sea level
                else
                    sum += *v;
            }
        }
        if (present == 0)
            return kOutside;
        if (voided)
            return kVoid;
        if (oceans == present)
            return kOcean;
        return static_cast<std::int32_t>(std::nearbyint(sum / present));
    }

    void AddTile(Tile t)
    {
        (t.gridFloat ? floatTiles : postTiles) += 1;
        tiles.push_back(t);
    }
};

TerrainFolderReader::TerrainFolderReader(int spacing_arcsec, int postCode, int gridFloatCode)
    : spacing_(spacing_arcsec), postCode_(postCode), gridFloatCode_(gridFloatCode), d_(std::make_unique<Impl>())
{
}

TerrainFolderReader::~TerrainFolderReader() = default;

bool TerrainFolderReader::Open(const fs::path& dataPath, const fs::path& cacheFolder)
{
    return Open(std::vector<fs::path>{dataPath}, cacheFolder);
}

bool TerrainFolderReader::Open(const std::vector<fs::path>& folders, const fs::path& /*cacheFolder*/)
{
    auto d = std::make_unique<Impl>();
    d->folder = folders.empty() ? fs::path() : folders.front();
    // SRTM tiles (plain or zipped) taken so far, by lower-case name: the same
    // tile in a later folder is left out, so the first folder's copy is read.
    std::set<std::string> taken;
    for (const fs::path& folder : folders)
        AddFolder(*d, folder, taken);
    IndexTiles(*d);
    d_ = std::move(d);
    return d_->open;
}

namespace {

// The files of a terrain folder and of its folders two deep, in name order; each folder listed
// is stamped into searched.
std::vector<fs::path> ListTerrainFiles(const fs::path& dataPath, std::vector<FolderStamp>& searched)
{
    std::error_code ec;
    g_folderListings.fetch_add(1, std::memory_order_relaxed);
    std::vector<fs::path> files;
    for (auto it = fs::recursive_directory_iterator(dataPath, fs::directory_options::skip_permission_denied, ec);
         !ec && it != fs::recursive_directory_iterator(); it.increment(ec)) {
        if (it.depth() > 2)
            it.disable_recursion_pending();
        else if (it->is_directory(ec)) {
            searched.push_back(FolderStamp::Of(it->path()));
            g_folderListings.fetch_add(1, std::memory_order_relaxed);
        }
        if (it->is_regular_file(ec))
            files.push_back(it->path());
    }
    std::sort(files.begin(), files.end());
    return files;
}

// A ".hgt" tile of the name (plain or zipped) of `size` bytes: true when it is the reader's of
// spacing S (arc-seconds); a tile of another resolution belongs to another reader, a size no
// tile has is a damaged tile.
bool HgtTile(Tile& t, const std::string& stem, std::uintmax_t size, const char* what, int S)
{
    const int n = 3600 / S + 1;
    int lat = 0, lon = 0;
    if (!ParseHgtName(stem, lat, lon))
        return false;
    if (size == 1201ull * 1201 * 2 || size == 3601ull * 3601 * 2) {
        if (size != static_cast<std::uintmax_t>(n) * n * 2)
            return false;
    } else {
        LogOnce(t.file, std::string(what) + " is not that of a 1\" or 3\" tile");
        return false;
    }
    t.type = SampleType::I16BE;
    t.rows = t.cols = n;
    t.northIdx = static_cast<std::int64_t>(lat + 1) * 3600 / S;
    t.westIdx = static_cast<std::int64_t>(lon) * 3600 / S;
    return true;
}

// The GLOBE tiles' names: "a10g" to "p10g", without an extension.
bool GlobeName(const std::string& ext, const std::string& stem)
{
    return ext.empty() && stem.size() == 4 && Lower(stem).substr(1) == "10g" && Lower(stem)[0] >= 'a' &&
           Lower(stem)[0] <= 'p';
}

// A GLOBE tile (30" cells, the 30" reader's alone) of its lettered place on the globe.
std::optional<Tile> GlobeTile(const fs::path& f, const std::string& stem, int S)
{
    if (S != 30)
        return std::nullopt;
    Tile t;
    t.file = f;
    const int k = Lower(stem)[0] - 'a';
    const int band = k / 4;                 // 0: 50..90 N, 1: 0..50 N, 2: 50 S..0, 3: 90..50 S
    const int north[] = {90, 50, 0, -50};
    const int rowsOf[] = {4800, 6000, 6000, 4800};
    t.type = SampleType::I16LE;
    t.rows = rowsOf[band];
    t.cols = 10800;
    t.cellCentred = true;
    t.ocean = true;
    t.northIdx = static_cast<std::int64_t>(north[band]) * 120;
    t.westIdx = static_cast<std::int64_t>(-180 + 90 * (k % 4)) * 120;
    if (FileSize(f) != static_cast<std::uintmax_t>(t.rows) * t.cols * 2) {
        LogOnce(f, "size does not match a GLOBE tile");
        return std::nullopt;
    }
    return t;
}

using Header = std::map<std::string, std::string>;

// A float grid (".flt") beside its ".hdr" f, when its cells are S arc-seconds.
std::optional<Tile> FloatGridTile(const fs::path& f, const fs::path& flt, const Header& h, int S)
{
    Tile t;
    double ncols = 0, nrows = 0;
    double cs = 0, x = 0, y = 0;
    const bool corner = h.count("xllcorner") != 0;
    if (!ToDouble(h, "ncols", ncols) || !ToDouble(h, "nrows", nrows) || !ToDouble(h, "cellsize", cs) ||
        !ToDouble(h, corner ? "xllcorner" : "xllcenter", x) || !ToDouble(h, corner ? "yllcorner" : "yllcenter", y) ||
        !WholeCount(ncols) || !WholeCount(nrows) || !OnGlobe(y, x) || !(cs > 0 && cs <= 1)) {
        LogOnce(f, "header lacks its sizes or corner, or they are out of range");
        return std::nullopt;
    }
    const int cellS = WholeArcSeconds(cs);
    if (cellS == 0) {
        LogOnce(f, "cell size is not whole arc-seconds");
        return std::nullopt;
    }
    if (cellS != S)
        return std::nullopt;
    const auto bo = h.count("byteorder") ? Lower(h.at("byteorder")) : std::string("lsbfirst");
    t.type = bo.rfind("msb", 0) == 0 ? SampleType::F32BE : SampleType::F32LE;
    t.gridFloat = true;
    t.file = flt;
    t.rows = static_cast<int>(nrows);
    t.cols = static_cast<int>(ncols);
    t.hasNodata = ToDouble(h, "nodata_value", t.nodata);
    const double half = corner ? cs / 2 : 0.0;
    const double nwLat = y + half + (nrows - 1) * cs;
    const double nwLon = x + half;
    if (!OnGlobe(nwLat, nwLon) || !OnGlobe(y, x + ncols * cs)) {
        LogOnce(f, "grid reaches beyond the globe");
        return std::nullopt;
    }
    if (!PlaceTile(t, nwLat, nwLon, S)) {
        LogOnce(f, "corner does not sit on the arc-second lattice");
        return std::nullopt;
    }
    if (FileSize(flt) < static_cast<std::uintmax_t>(t.rows) * t.cols * 4) {
        LogOnce(flt, "shorter than its header says");
        return std::nullopt;
    }
    return t;
}

// A 16-bit raster (".dem", else ".bil") beside its ".hdr" f, when its cells are S arc-seconds.
std::optional<Tile> RasterTile(const fs::path& f, const Header& h, int S)
{
    std::error_code ec;
    fs::path raw = f;
    raw.replace_extension(".dem");
    if (!fs::exists(raw, ec)) {
        raw.replace_extension(".bil");
        if (!fs::exists(raw, ec))
            return std::nullopt;
    }
    Tile t;
    double ncols = 0, nrows = 0;
    double ulx = 0, uly = 0, xdim = 0, ydim = 0, nbits = 16;
    ToDouble(h, "nbits", nbits);
    if (!ToDouble(h, "ncols", ncols) || !ToDouble(h, "nrows", nrows) || !ToDouble(h, "ulxmap", ulx) ||
        !ToDouble(h, "ulymap", uly) || !ToDouble(h, "xdim", xdim) || !ToDouble(h, "ydim", ydim) || nbits != 16 ||
        !WholeCount(ncols) || !WholeCount(nrows) || !OnGlobe(uly, ulx) || !(xdim > 0 && xdim <= 1) ||
        !(ydim > 0 && ydim <= 1) || !OnGlobe(uly - nrows * ydim, ulx + ncols * xdim)) {
        LogOnce(f, "header lacks its sizes, corner or 16-bit depth, or they are out of range");
        return std::nullopt;
    }
    const int sx = WholeArcSeconds(xdim), sy = WholeArcSeconds(ydim);
    if (sx == 0 || sy == 0 || sx != sy) {
        LogOnce(f, "cell size is not whole arc-seconds");
        return std::nullopt;
    }
    if (sx != S)
        return std::nullopt;
    const auto bo = h.count("byteorder") ? Lower(h.at("byteorder")) : std::string("m");
    t.type = (bo == "i" || bo.rfind("lsb", 0) == 0) ? SampleType::I16LE : SampleType::I16BE;
    t.file = raw;
    t.rows = static_cast<int>(nrows);
    t.cols = static_cast<int>(ncols);
    t.hasNodata = ToDouble(h, "nodata", t.nodata);
    t.ocean = true;
    if (!PlaceTile(t, uly, ulx, S)) {
        LogOnce(f, "corner does not sit on the arc-second lattice");
        return std::nullopt;
    }
    if (FileSize(raw) < static_cast<std::uintmax_t>(t.rows) * t.cols * 2) {
        LogOnce(raw, "shorter than its header says");
        return std::nullopt;
    }
    return t;
}

// The grid a ".hdr" describes: a float grid when its ".flt" lies beside it, else a 16-bit raster.
std::optional<Tile> HeaderTile(const fs::path& f, int S)
{
    const Header h = ReadHeader(f);
    std::error_code ec;
    fs::path flt = f;
    flt.replace_extension(".flt");
    if (fs::exists(flt, ec))
        return FloatGridTile(f, flt, h, S);
    return RasterTile(f, h, S);
}

// A zipped ".hgt" tile not taken already.
std::optional<Tile> ZippedTile(const fs::path& f, const std::set<std::string>& taken, int S)
{
    const std::string stem = zipped_tile::TileStem(f.filename().string());
    int lat = 0, lon = 0;
    if (!ParseHgtName(stem, lat, lon) || taken.count(Lower(stem)))
        return std::nullopt;
    Tile t;
    t.file = f;
    try {
        t.member = zipped_tile::FindMember(f, stem);
    } catch (const zipped_tile::ZipTileError& e) {
        LogOnce(f, e.what());
        return std::nullopt;
    }
    if (!HgtTile(t, stem, t.member.size, ("size of " + t.member.name).c_str(), S))
        return std::nullopt;
    t.zipped = true;
    return t;
}

}  // namespace

void TerrainFolderReader::AddFolder(Impl& impl, const fs::path& dataPath, std::set<std::string>& taken) const
{
    Impl* d = &impl;
    if (dataPath.empty())
        return;
    // Stamped before it is listed, so that a tile added meanwhile moves its times past the stamp.
    // A folder that is not there is watched, so that tiles put in a folder made later are read.
    d->searched.push_back(FolderStamp::Of(dataPath));
    if (!d->searched.back().identity.Present())
        return;
    const std::vector<fs::path> files = ListTerrainFiles(dataPath, d->searched);
    const int S = spacing_;
    // Plain tiles first: a zipped copy of a tile that also lies unzipped in
    // the folder is left out.
    std::vector<fs::path> zips;
    for (const auto& f : files) {
        const std::string ext = Lower(f.extension().string());
        const std::string stem = f.stem().string();
        if (ext == ".hgt") {
            Tile t;
            t.file = f;
            if (!taken.count(Lower(stem)) && HgtTile(t, stem, FileSize(f), "size", S)) {
                taken.insert(Lower(stem));
                d->AddTile(t);
            }
        } else if (ext == ".zip") {
            if (!zipped_tile::TileStem(f.filename().string()).empty())
                zips.push_back(f);
        } else if (GlobeName(ext, stem)) {
            if (const auto t = GlobeTile(f, stem, S))
                d->AddTile(*t);
        } else if (ext == ".hdr") {
            if (const auto t = HeaderTile(f, S))
                d->AddTile(*t);
        }
    }
    for (const auto& f : zips)
        if (const auto t = ZippedTile(f, taken, S)) {
            taken.insert(Lower(zipped_tile::TileStem(f.filename().string())));
            d->AddTile(*t);
        }
}

void TerrainFolderReader::IndexTiles(Impl& impl) const
{
    Impl* d = &impl;
    const int S = spacing_;
    // Index by 1-degree cell, and the bounding box. A cell lists its tiles in
    // the order they were found, so an earlier folder's tile answers first.
    bool first = true;
    for (std::size_t k = 0; k < d->tiles.size(); ++k) {
        const Tile& t = d->tiles[k];
        const double north = static_cast<double>(t.northIdx) * S / 3600.0;
        const double west = static_cast<double>(t.westIdx) * S / 3600.0;
        const int span = t.cellCentred ? 0 : 1;
        const double south = static_cast<double>(t.northIdx - t.rows + span) * S / 3600.0;
        const double east = static_cast<double>(t.westIdx + t.cols - span) * S / 3600.0;
        for (auto la = static_cast<std::int64_t>(std::floor(south)); la <= static_cast<std::int64_t>(std::floor(north)); ++la)
            for (auto lo = static_cast<std::int64_t>(std::floor(west)); lo <= static_cast<std::int64_t>(std::floor(east)); ++lo)
                d->index[Impl::Key(la, lo)].push_back(static_cast<int>(k));
        if (first) {
            d->bounds = {south, west, north, east};
            first = false;
        } else {
            d->bounds.south_deg = std::min(d->bounds.south_deg, south);
            d->bounds.west_deg = std::min(d->bounds.west_deg, west);
            d->bounds.north_deg = std::max(d->bounds.north_deg, north);
            d->bounds.east_deg = std::max(d->bounds.east_deg, east);
        }
    }
    d->state = std::make_unique<Impl::TileState[]>(d->tiles.size());
    d->open = !d->tiles.empty();
}

bool TerrainFolderReader::IsOpen() const { return d_->open; }

bool TerrainFolderReader::FolderChanged() const
{
    return std::any_of(d_->searched.begin(), d_->searched.end(), [](const FolderStamp& f) { return f.Changed(); });
}

int TerrainFolderReader::TileCount() const { return static_cast<int>(d_->tiles.size()); }

std::string TerrainFolderReader::SourceStamp(const GeoBounds& area) const
{
    if (!d_->open || !(area.north_deg >= area.south_deg && area.east_deg >= area.west_deg) ||
        !PositionOnGlobe(area.south_deg, area.west_deg) || !PositionOnGlobe(area.north_deg, area.east_deg))
        return {};
    // The tiles of the 1-degree cells the area touches, in the order they answer (a node an
    // earlier folder's tile holds is never read from a later one's).
    std::vector<int> found;
    for (auto la = static_cast<std::int64_t>(std::floor(area.south_deg)); la <= static_cast<std::int64_t>(std::floor(area.north_deg)); ++la)
        for (auto lo = static_cast<std::int64_t>(std::floor(area.west_deg)); lo <= static_cast<std::int64_t>(std::floor(area.east_deg)); ++lo)
            if (const auto it = d_->index.find(Impl::Key(la, lo)); it != d_->index.end())
                for (int k : it->second)
                    if (std::find(found.begin(), found.end(), k) == found.end())
                        found.push_back(k);
    std::sort(found.begin(), found.end());
    std::string stamp = std::to_string(spacing_);
    for (const FolderStamp& f : d_->searched)
        stamp += "|" + f.folder.string();
    for (int k : found) {
        const Tile& t = d_->tiles[static_cast<std::size_t>(k)];
        const Impl::TileState& st = d_->state[static_cast<std::size_t>(k)];
        stamp += "|" + t.file.string() + "=";
        if (st.tried.load(std::memory_order_acquire))
            stamp += st.map ? st.map->identity().Text() : std::string(st.unsteady ? "unsteady" : "unread");
        else if (const auto now = IdentityNow(t.file))
            stamp += now->Text();
        else
            stamp += "gone";
    }
    return stamp;
}

fs::path TerrainFolderReader::UnsteadyFile() const
{
    for (std::size_t k = 0; k < d_->tiles.size(); ++k) {
        const Impl::TileState& st = d_->state[k];
        if (st.tried.load(std::memory_order_acquire) && st.unsteady)
            return d_->tiles[k].file;
    }
    return {};
}

fs::path TerrainFolderReader::ChangedFile() const
{
    std::lock_guard lock(d_->mapMutex);
    for (std::size_t k = 0; k < d_->tiles.size(); ++k) {
        const Impl::TileState& st = d_->state[k];
        std::optional<FileIdentity> read = st.alone;
        if (st.tried.load(std::memory_order_acquire) && st.map) {
            if (read && !(*read == st.map->identity()))
                return d_->tiles[k].file;
            read = st.map->identity();
        }
        if (!read)
            continue;
        const auto now = IdentityNow(d_->tiles[k].file);
        if (st.aloneDiffered || !now || !(*now == *read))
            return d_->tiles[k].file;
    }
    return {};
}

int TerrainFolderReader::SourceCode() const
{
    if (!d_->open)
        return -1;
    return d_->floatTiles > d_->postTiles ? gridFloatCode_ : postCode_;
}

GeoBounds TerrainFolderReader::Bounds() const { return d_->bounds; }

fs::path TerrainFolderReader::Name() const { return d_->folder.filename(); }

namespace {
// Node numbers of the globe at a spacing: beyond them a node is outside, and
// the products of the tile lookup cannot overflow.
bool NodeOnGlobe(std::int64_t latIndex, std::int64_t lonIndex, int spacing)
{
    const std::int64_t perDeg = 3600 / std::max(1, spacing) + 1;
    return latIndex >= -90 * perDeg && latIndex <= 90 * perDeg && lonIndex >= -180 * perDeg && lonIndex <= 360 * perDeg;
}

// The node (lat index, lon index) nearest a position, at the spacing.
std::pair<std::int64_t, std::int64_t> NearestNode(double lat_deg, double lon_deg, int spacing)
{
    const double k = 3600.0 / spacing;
    return {static_cast<std::int64_t>(std::nearbyint(lat_deg * k)), static_cast<std::int64_t>(std::nearbyint(lon_deg * k))};
}
}  // namespace

std::int32_t TerrainFolderReader::NodeValue(std::int64_t latIndex, std::int64_t lonIndex) const
{
    if (!d_->open || !NodeOnGlobe(latIndex, lonIndex, spacing_))
        return kOutside;
    const std::int32_t post = d_->PostNode(latIndex, lonIndex, spacing_);
    if (post != kOutside)
        return post;
    return d_->CellNode(latIndex, lonIndex, spacing_);
}

TerrainPostTile TerrainFolderReader::PostTileAt(std::int64_t latIndex, std::int64_t lonIndex) const
{
    TerrainPostTile w;
    if (!d_->open || !NodeOnGlobe(latIndex, lonIndex, spacing_))
        return w;
    const int t = d_->PostTile(latIndex, lonIndex, spacing_);
    if (t < 0)
        return w;
    const Tile& tl = d_->tiles[static_cast<std::size_t>(t)];
    if (tl.type != SampleType::I16BE && tl.type != SampleType::I16LE)
        return w;   // 32-bit floats: NodeValue reads them
    const Mapping* m = d_->Mapped(t);
    if (!m)
        return w;
    w.data_ = m->data();
    w.north_ = tl.northIdx;
    w.west_ = tl.westIdx;
    w.rows_ = tl.rows;
    w.cols_ = tl.cols;
    w.bigEndian_ = tl.type == SampleType::I16BE;
    w.hasNodata_ = tl.hasNodata;
    w.nodata_ = tl.nodata;
    return w;
}

std::int32_t TerrainFolderReader::ElevationAt(double lat_deg, double lon_deg) const
{
    if (!PositionOnGlobe(lat_deg, lon_deg))
        return kOutside;
    const auto [i, j] = NearestNode(lat_deg, lon_deg, spacing_);
    return NodeValue(i, j);
}

GridSample TerrainFolderReader::SampleAt(double lat_deg, double lon_deg) const
{
    const std::int32_t v = ElevationAt(lat_deg, lon_deg);
    if (v == kOutside)
        return {GridSample::Outside, 0};
    if (v == kVoid)
        return {GridSample::Void, 0};
    return {GridSample::Value, static_cast<double>(v)};
}

std::optional<double> TerrainFolderReader::SingleValueAt(double lat_deg, double lon_deg) const
{
    if (d_->open && PositionOnGlobe(lat_deg, lon_deg)) {
        const auto [i, j] = NearestNode(lat_deg, lon_deg, spacing_);
        if (NodeOnGlobe(i, j, spacing_))
            if (const auto v = d_->PostNodeAlone(i, j, spacing_))
                return *v == kVoid ? std::nullopt : std::optional<double>(*v);
    }
    return ValueAt(lat_deg, lon_deg);
}

std::optional<double> TerrainFolderReader::ValueAt(double lat_deg, double lon_deg) const
{
    const GridSample s = SampleAt(lat_deg, lon_deg);
    if (s.kind != GridSample::Value)
        return std::nullopt;
    return s.value;
}

void SetTerrainProblemHook(TerrainProblemHook hook)
{
    std::lock_guard lock(g_problemMutex);
    g_problemHook = std::move(hook);
}
