/*
 * Finds an elevation tile inside a zip archive, expands it into memory and shares the bytes among
 * callers. TileStem picks out archives by file name, FindMember looks through the archive's
 * directory for the tile, and the Member it returns is what Expand and ExpandKept need to read it.
 * ExpandKept puts a process-wide store in front of Expand, guarded by one mutex and keyed on the
 * archive's identity on disk. Failures to find or expand a tile are thrown as ZipTileError, with
 * texts that start at the verb so that they read on after the archive's name.
 */
#include "platform/geodata/ZippedTile.h"

#include <atomic>

#include <sys/stat.h>
#include <unzip.h>

#include <algorithm>
#include <cctype>
#include <deque>
#include <mutex>
#include <optional>

namespace zipped_tile {

namespace {

constexpr uLong kEncryptedFlag = 1u;  // bit 0 of the general-purpose flags

std::string Lower(std::string s)
{
    // The cast matters: tolower is undefined for a negative char, which a non-ASCII byte can be.
    for (auto& c : s)
        c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
    return s;
}

// An open archive, closed on every way out.
class Archive {
public:
    // A throw here means the destructor does not run, so unzClose gets only a handle that opened.
    explicit Archive(const std::filesystem::path& zip) : zip_(unzOpen64(zip.c_str()))
    {
        if (!zip_)
            throw ZipTileError("is not a readable zip archive (damaged or cut short)");
    }
    ~Archive() { unzClose(zip_); }
    Archive(const Archive&) = delete;
    Archive& operator=(const Archive&) = delete;
    unzFile get() const { return zip_; }

private:
    unzFile zip_;
};

// The name and details of the archive's current member.
bool CurrentMember(unzFile zip, std::string& name, unz_file_info64& info)
{
    // Zero-filled and passed one byte short, so a name of 1023 bytes or more is cut but still
    // terminated.
    char buf[1024] = {};
    if (unzGetCurrentFileInfo64(zip, &info, buf, sizeof buf - 1, nullptr, 0, nullptr, 0) != UNZ_OK)
        return false;
    name = buf;
    return true;
}

}  // namespace

// "N46W122.SRTMGL1.hgt.zip" gives "N46W122": the suffix is matched in any case, then the name is
// cut at its first dot with its own case kept. Other names, and a bare ".hgt.zip", give an empty
// string.
std::string TileStem(const std::string& fileName)
{
    const std::string lower = Lower(fileName);
    static const std::string kSuffix = ".hgt.zip";
    if (lower.size() <= kSuffix.size() || lower.compare(lower.size() - kSuffix.size(), kSuffix.size(), kSuffix) != 0)
        return {};
    return fileName.substr(0, fileName.find('.'));
}

// Folders inside the archive and letter case are ignored, and the first match in directory order
// wins. The stored name is returned unchanged because Expand looks it up exactly.
Member FindMember(const std::filesystem::path& zip, const std::string& stem)
{
    const Archive archive(zip);
    const std::string want = Lower(stem) + ".hgt";
    int rc = unzGoToFirstFile(archive.get());
    while (rc == UNZ_OK) {
        std::string name;
        unz_file_info64 info{};
        if (!CurrentMember(archive.get(), name, info))
            throw ZipTileError("is a damaged zip archive (its directory cannot be read)");
        const std::size_t slash = name.find_last_of("/\\");
        if (Lower(slash == std::string::npos ? name : name.substr(slash + 1)) == want) {
            if (info.flag & kEncryptedFlag)
                throw ZipTileError("holds " + name + " encrypted, which cannot be read");
            return {name, info.uncompressed_size};
        }
        rc = unzGoToNextFile(archive.get());
    }
    // Only the end-of-list code means the whole directory was searched; another code means the
    // walk broke off, so the tile cannot be called absent.
    if (rc != UNZ_END_OF_LIST_OF_FILE)
        throw ZipTileError("is a damaged zip archive (its directory cannot be read)");
    throw ZipTileError("holds no tile " + stem + ".hgt");
}

namespace {
std::atomic<std::uint64_t> g_expands{0};
}  // namespace

std::uint64_t ExpandCount() { return g_expands.load(); }

std::vector<std::uint8_t> Expand(const std::filesystem::path& zip, const Member& member, std::uint64_t maxBytes)
{
    ++g_expands;
    // Tested before the buffer is allocated, since the size comes from the archive itself.
    if (member.size > maxBytes)
        throw ZipTileError("holds " + member.name + " larger than any tile");
    const Archive archive(zip);
    // Case-sensitive: the name is the one stored.
    if (unzLocateFile(archive.get(), member.name.c_str(), 1) != UNZ_OK)
        throw ZipTileError("is a damaged zip archive (" + member.name + " is no longer in its directory)");
    if (unzOpenCurrentFile(archive.get()) != UNZ_OK)
        throw ZipTileError("is a damaged zip archive (" + member.name + " cannot be opened)");
    std::vector<std::uint8_t> out(static_cast<std::size_t>(member.size));
    std::size_t got = 0;
    int n = 0;
    while (got < out.size()) {
        // Reads at most 1 MiB at a time: a 3" tile of 1201 x 1201 x 2 = 2,884,802 bytes takes at
        // least three reads.
        const auto want = static_cast<unsigned>(std::min<std::size_t>(out.size() - got, 1u << 20));
        n = unzReadCurrentFile(archive.get(), out.data() + got, want);
        if (n <= 0)
            break;
        got += static_cast<std::size_t>(n);
    }
    // Nothing may follow the declared size.
    std::uint8_t extra = 0;
    const int more = n < 0 ? n : unzReadCurrentFile(archive.get(), &extra, 1);
    // Closing is what reports a CRC mismatch, so its result is taken before the tests below, which
    // put read errors first, then a wrong size, then the checksum.
    const int closed = unzCloseCurrentFile(archive.get());
    if (n < 0 || more < 0)
        throw ZipTileError("is a damaged zip archive (" + member.name + " cannot be expanded)");
    if (got != out.size() || more > 0)
        throw ZipTileError("is a damaged zip archive (" + member.name + " is not the size its directory gives)");
    if (closed == UNZ_CRCERROR)
        throw ZipTileError("is a damaged zip archive (" + member.name + " fails its CRC check)");
    if (closed != UNZ_OK)
        throw ZipTileError("is a damaged zip archive (" + member.name + " cannot be expanded)");
    return out;
}

namespace {

// What an archive is where it lies: one copied over, written into or renamed over moves one of these.
struct ArchiveIdentity {
    std::uint64_t device = 0, inode = 0, size = 0;
    std::int64_t modified_ns = 0, changed_ns = 0;
    bool operator==(const ArchiveIdentity&) const = default;
};

std::optional<ArchiveIdentity> IdentityOf(const std::filesystem::path& zip)
{
    struct stat st {};
    if (::stat(zip.c_str(), &st) != 0)
        return std::nullopt;
    return ArchiveIdentity{static_cast<std::uint64_t>(st.st_dev), static_cast<std::uint64_t>(st.st_ino),
                           static_cast<std::uint64_t>(st.st_size),
                           static_cast<std::int64_t>(st.st_mtim.tv_sec) * 1000000000 + st.st_mtim.tv_nsec,
                           static_cast<std::int64_t>(st.st_ctim.tv_sec) * 1000000000 + st.st_ctim.tv_nsec};
}

using Bytes = std::shared_ptr<const std::vector<std::uint8_t>>;

struct KeptTile {
    std::filesystem::path zip;
    std::string member;
    ArchiveIdentity identity;
    // Weak, so this entry does not keep the bytes alive: `recent` or a caller must. A tile pushed
    // out of `recent` can still be shared while a reader holds it.
    std::weak_ptr<const std::vector<std::uint8_t>> bytes;
};

struct KeptTiles {
    std::mutex lock;
    std::vector<KeptTile> tiles;  // every tile expanded whose bytes may still be held
    std::deque<Bytes> recent;     // the last expanded or given, newest first, up to kKeptBytes
};

KeptTiles& Kept()
{
    static KeptTiles k;
    return k;
}

// Puts `bytes` first among the recent ones and lets the oldest go past kKeptBytes.
void Touch(KeptTiles& k, const Bytes& bytes)
{
    // The caller must hold k.lock. Removing an earlier entry first keeps a tile from being counted
    // twice. The newest tile stays even if it alone exceeds the limit; otherwise the first one to
    // pass it goes, with everything older.
    std::erase(k.recent, bytes);
    k.recent.push_front(bytes);
    std::uint64_t total = 0;
    for (auto it = k.recent.begin(); it != k.recent.end(); ++it) {
        total += (*it)->size();
        if (total > kKeptBytes && it != k.recent.begin()) {
            k.recent.erase(it, k.recent.end());
            break;
        }
    }
    std::erase_if(k.tiles, [](const KeptTile& t) { return t.bytes.expired(); });
}

}  // namespace

// The lock is released while a tile is expanded, so callers wanting other tiles need not wait for
// it.
Bytes ExpandKept(const std::filesystem::path& zip, const Member& member, std::uint64_t maxBytes)
{
    KeptTiles& k = Kept();
    const std::optional<ArchiveIdentity> before = IdentityOf(zip);
    if (before) {
        const std::lock_guard hold(k.lock);
        for (const KeptTile& t : k.tiles)
            if (t.identity == *before && t.member == member.name && t.zip == zip)
                if (Bytes b = t.bytes.lock(); b && b->size() <= maxBytes) {
                    Touch(k, b);
                    return b;
                }
    }
    Bytes bytes = std::make_shared<const std::vector<std::uint8_t>>(Expand(zip, member, maxBytes));
    // Kept only if the archive looks the same before and after the expansion; otherwise bytes of
    // one file could be filed under another's identity. The caller still gets them, but the next
    // call expands again.
    if (before && IdentityOf(zip) == before) {
        const std::lock_guard hold(k.lock);
        k.tiles.push_back({zip, member.name, *before, bytes});
        Touch(k, bytes);
    }
    return bytes;
}

}  // namespace zipped_tile
