/*
 * Converts a path loss header to bytes and back, and loads one from disk. Numbers are stored low
 * byte first with no padding; two paths of variable length sit near the end, each behind a 16-bit
 * length, so every offset after the first path depends on the text before it. GetCurrentHeaderInfo
 * reads through ReadHeaderFile, which gathers exactly the header's bytes and leaves the decoding
 * to ReadHeader.
 */
#include "app/core/PathLossHead.h"

#include <bit>
#include <cstring>
#include <fstream>

namespace pathloss {
namespace {

class Writer {
public:
    // Copies the value's bits into an unsigned type of the same width and emits them by shifting,
    // so the byte order doesn't depend on the machine: the 16-bit value 882 (0x0372) becomes 0x72,
    // 0x03. A type that isn't 2, 4 or 8 bytes wide fails to compile at the bit_cast.
    template <typename T>
    void Num(T v)
    {
        using U = std::conditional_t<sizeof(T) == 8, std::uint64_t,
                                     std::conditional_t<sizeof(T) == 4, std::uint32_t, std::uint16_t>>;
        const U u = std::bit_cast<U>(v);
        for (std::size_t i = 0; i < sizeof(T); ++i) out.push_back(static_cast<std::uint8_t>(u >> (8 * i)));
    }
    template <std::size_t N>
    void Text(const FixedText<N>& t) { out.insert(out.end(), t.bytes().begin(), t.bytes().end()); }
    void Counted(const std::string& s)
    {
        Num(static_cast<std::int16_t>(s.size()));
        out.insert(out.end(), s.begin(), s.end());
    }
    std::vector<std::uint8_t> out;
};

class Reader {
public:
    explicit Reader(std::span<const std::uint8_t> b) : bytes(b) {}
    bool Has(std::size_t n) const { return at + n <= bytes.size(); }
    // Doesn't check the bounds itself: the caller makes sure that sizeof(T) bytes remain.
    template <typename T>
    T Num()
    {
        using U = std::conditional_t<sizeof(T) == 8, std::uint64_t,
                                     std::conditional_t<sizeof(T) == 4, std::uint32_t, std::uint16_t>>;
        U u = 0;
        // The byte is widened to U before the shift, since a plain int can't be shifted by 32 bits
        // or more.
        for (std::size_t i = 0; i < sizeof(T); ++i) u |= static_cast<U>(static_cast<U>(bytes[at + i]) << (8 * i));
        at += sizeof(T);
        return std::bit_cast<T>(u);
    }
    template <std::size_t N>
    void Text(FixedText<N>& t)
    {
        std::memcpy(t.bytes().data(), bytes.data() + at, N);
        at += N;
    }
    std::span<const std::uint8_t> bytes;
    std::size_t at = 0;
};

}  // namespace

// The order of the calls is the file layout. ReadHeader takes the fields in the same order, so a
// change here needs the same change there and in the fixed offsets of ReadHeaderFile.
std::vector<std::uint8_t> WriteHeader(const PathLossHead_Type& h)
{
    Writer w;
    const auto head = WriteBinHead(h.Head);
    w.out.assign(head.begin(), head.end());
    w.Num(h.ITM.Polarization);
    w.Num(h.ITM.RadioClimate);
    w.Num(h.ITM.Dielectric);
    w.Num(h.ITM.Conductivity);
    w.Num(h.ITM.SurfRef);
    w.Num(h.ITM.Confidence);
    w.Num(h.ITM.Reliability);
    w.Text(h.Site.ID);
    w.Num(h.Site.Lat);
    w.Num(h.Site.Lon);
    w.Num(h.Site.RxHeightAGL);
    w.Num(h.Site.TxHeightAMSL);
    w.Num(h.Site.Frequency);
    w.Num(h.Site.ErrorFlag);
    w.Num(h.Site.TerrainCode);
    w.Num(h.Site.Radius);
    w.Num(h.Site.BinSize);
    w.Text(h.Site.FilePath);
    w.Counted(h.QueuePath);
    w.Counted(h.OutputBase);
    w.Num(h.RowLat);
    w.Num(h.North);
    w.Num(h.South);
    w.Num(h.East);
    w.Num(h.West);
    w.Num(h.LastColumn);
    return w.out;
}

std::optional<PathLossHead_Type> ReadHeader(std::span<const std::uint8_t> bytes)
{
    if (bytes.size() < PathLossHead_Type::kFixedSize) return std::nullopt;
    PathLossHead_Type h;
    h.Head = ReadBinHead(bytes);
    Reader r(bytes);
    // ReadBinHead works on the span and doesn't move this reader, so the leading block is skipped
    // by hand.
    r.at = BinHead_Type::kSize;
    h.ITM.Polarization = r.Num<std::int16_t>();
    h.ITM.RadioClimate = r.Num<std::int16_t>();
    h.ITM.Dielectric = r.Num<double>();
    h.ITM.Conductivity = r.Num<double>();
    h.ITM.SurfRef = r.Num<double>();
    h.ITM.Confidence = r.Num<double>();
    h.ITM.Reliability = r.Num<double>();
    r.Text(h.Site.ID);
    h.Site.Lat = r.Num<double>();
    h.Site.Lon = r.Num<double>();
    h.Site.RxHeightAGL = r.Num<float>();
    h.Site.TxHeightAMSL = r.Num<float>();
    h.Site.Frequency = r.Num<float>();
    h.Site.ErrorFlag = r.Num<std::int32_t>();
    h.Site.TerrainCode = r.Num<std::int16_t>();
    h.Site.Radius = r.Num<std::int16_t>();
    h.Site.BinSize = r.Num<double>();
    r.Text(h.Site.FilePath);
    for (std::string* s : {&h.QueuePath, &h.OutputBase}) {
        const int n = r.Num<std::int16_t>();
        // A length with its top bit set reads as negative and is refused before it is converted to
        // an unsigned size.
        if (n < 0 || !r.Has(static_cast<std::size_t>(n))) return std::nullopt;
        s->assign(reinterpret_cast<const char*>(bytes.data() + r.at), static_cast<std::size_t>(n));
        r.at += static_cast<std::size_t>(n);
    }
    // Five doubles and one 16-bit number, 5 * 8 + 2 = 42 bytes, follow the second path.
    if (!r.Has(42)) return std::nullopt;
    h.RowLat = r.Num<double>();
    h.North = r.Num<double>();
    h.South = r.Num<double>();
    h.East = r.Num<double>();
    h.West = r.Num<double>();
    h.LastColumn = r.Num<std::int16_t>();
    return h;
}

std::optional<PathLossHead_Type> ReadHeaderFile(const std::filesystem::path& path)
{
    std::ifstream in(path, std::ios::binary);
    if (!in) return std::nullopt;
    // The longest header: 882 bytes and two paths of up to 32767 characters.
    std::vector<std::uint8_t> bytes(PathLossHead_Type::kFixedSize);
    in.read(reinterpret_cast<char*>(bytes.data()), static_cast<std::streamsize>(bytes.size()));
    if (in.gcount() != static_cast<std::streamsize>(bytes.size())) return std::nullopt;
    // Read the two counted paths' lengths, then the rest.
    auto count_at = [&](std::size_t at) {
        return static_cast<std::int16_t>(bytes[at] | (bytes[at + 1] << 8));
    };
    // The first length is at 836. The first read took 882 bytes as if both paths were empty, so
    // some of them may already be path text; reading n more completes the count.
    const int n = count_at(836);
    if (n < 0) return std::nullopt;
    bytes.resize(PathLossHead_Type::kFixedSize + n);
    in.read(reinterpret_cast<char*>(bytes.data()) + PathLossHead_Type::kFixedSize, n);
    if (in.gcount() != n) return std::nullopt;
    // The second length follows the first path: with n = 10 it is at 848, and with m = 20 the
    // whole header is 882 + 10 + 20 = 912 bytes.
    const int m = count_at(838 + n);
    if (m < 0) return std::nullopt;
    const std::size_t old = bytes.size();
    bytes.resize(old + m);
    in.read(reinterpret_cast<char*>(bytes.data()) + old, m);
    if (in.gcount() != m) return std::nullopt;
    return ReadHeader(bytes);
}

std::string JobBaseName(const std::string& path)
{
    const std::size_t slash = path.find_last_of("/\\");
    std::string name = slash == std::string::npos ? path : path.substr(slash + 1);
    // The dot is sought after the folder is cut off, so a dot in a folder name doesn't count. Only
    // the last extension goes: "a.b/site.v2.bin" gives "site.v2".
    const std::size_t dot = name.find_last_of('.');
    if (dot != std::string::npos) name.erase(dot);
    return name;
}

std::optional<PathLossHead_Type> GetCurrentHeaderInfo(const std::filesystem::path& path)
{
    auto h = ReadHeaderFile(path);
    if (!h) return std::nullopt;
    // The header must name the same job as the file holding it. Folder and extension are ignored,
    // so a moved file still matches while a renamed one gives nullopt, the same answer as an
    // unreadable header. The comparison is case-sensitive.
    if (JobBaseName(h->Site.FilePath.trimmed()) != JobBaseName(path.string())) return std::nullopt;
    return h;
}

}  // namespace pathloss
