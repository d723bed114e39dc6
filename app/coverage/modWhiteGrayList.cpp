/*
 * Turns white/gray candidates into the text and colours the user sees, and into a list file that
 * can be read back. StationRowCells and GetRecordType each open the FM database read-only for one
 * application id and keep nothing between calls. KindColor matches the very strings GetRecordType
 * returns, so a kind renamed in one must be renamed in the other. Saving builds the whole file in
 * memory with PutI16 and PutI32; reading takes the same fields in the same order through Cursor,
 * so writer and reader must change together.
 */
#include "app/coverage/modWhiteGrayList.h"

#include "app/allocation/JobCoordinates.h"
#include "app/core/FMRowClass.h"
#include "app/core/BinHead.h"
#include "app/core/StoredPower.h"
#include "platform/db/Database.h"
#include "platform/tools/GeoCalc.h"
#include "platform/tools/GeoPlace.h"
#include "platform/ui/VbColor.h"

#include <QFile>
#include <QFileInfo>
#include "platform/tools/FileTools.h"

#include <algorithm>
#include <cmath>
#include <optional>
#include <stdexcept>

namespace modWhiteGray {

namespace {

const char* const kListCompany = "Zorvane, Inc.";
const char* const kListMemo = "WG List File.";

QString Trimmed(const std::string& s) { return QString::fromLatin1(s.data(), static_cast<qsizetype>(s.size())).trimmed(); }

// Going through the unsigned type keeps the shift free of sign bits: -1 becomes 0xFFFF and is
// stored as FF FF, 300 as 2C 01.
void PutI16(QByteArray& b, std::int16_t v)
{
    const auto u = static_cast<std::uint16_t>(v);
    b.append(static_cast<char>(u & 0xFF));
    b.append(static_cast<char>(u >> 8));
}
void PutI32(QByteArray& b, std::int32_t v)
{
    const auto u = static_cast<std::uint32_t>(v);
    for (int i = 0; i < 4; ++i)
        b.append(static_cast<char>((u >> (8 * i)) & 0xFF));
}

// Reads little-endian fields; false once the bytes run out.
struct Cursor {
    const QByteArray& b;
    qsizetype pos = 0;
    // A negative n is refused first, so a damaged class length such as -5 fails here instead of
    // moving pos backwards.
    bool Has(qsizetype n) const { return n >= 0 && pos + n <= b.size(); }
    bool I16(std::int16_t& v)
    {
        if (!Has(2))
            return false;
        // The cast to an unsigned byte matters where char is signed: a byte 0xFF would otherwise
        // widen to -1 and set all the higher bits of the result.
        v = static_cast<std::int16_t>(static_cast<std::uint8_t>(b[pos]) | (static_cast<std::uint8_t>(b[pos + 1]) << 8));
        pos += 2;
        return true;
    }
    bool I32(std::int32_t& v)
    {
        if (!Has(4))
            return false;
        std::uint32_t u = 0;
        for (int i = 0; i < 4; ++i)
            u |= static_cast<std::uint32_t>(static_cast<std::uint8_t>(b[pos + i])) << (8 * i);
        v = static_cast<std::int32_t>(u);
        pos += 4;
        return true;
    }
};

}  // namespace

// The -1 that marks a cancelled selection is not zero, so that entry survives the filter and is
// sorted by its channel like the others.
std::vector<WGStation_Type> GridOrder(const std::vector<WGStation_Type>& list)
{
    std::vector<WGStation_Type> kept;
    std::copy_if(list.begin(), list.end(), std::back_inserter(kept), [](const WGStation_Type& s) { return s.AppID != 0; });
    if (kept.empty())
        return list;
    // The stable sort carries the promise about equal channels: 201, 200, 201 becomes 200 and then
    // the two 201 entries in their first order.
    std::stable_sort(kept.begin(), kept.end(),
                     [](const WGStation_Type& a, const WGStation_Type& b) { return a.Channel < b.Channel; });
    return kept;
}

QString FormatTenths(double value)
{
    // One decimal, rounded half away from zero as the grid's number format does.
    const double r = std::round(value * 10.0) / 10.0;
    // Rounding -0.04 gives a negative zero, which could print with a minus sign; comparing with 0
    // and substituting 0.0 makes it read "0.0".
    return QString::number(r == 0 ? 0.0 : r, 'f', 1);
}

QStringList StationRowCells(const QString& fmDbPath, std::int32_t appId, const Nad83Place& centre)
{
    if (fmDbPath.isEmpty() || !QFileInfo(fmDbPath).isFile())
        return {};
    db::Database d(fmDbPath, db::OpenMode::ReadOnly);
    // The cells below fetch their columns by position, so a column added or moved in this query
    // shifts the numbers used further down: 2 is the call sign, 4 the class, 6 to 8 the powers, 11
    // the antenna.
    db::Statement st = d.Prepare(
        QStringLiteral("SELECT lat, lon, fac_callsign, fm_dom_status, ") + fmrow::ClassSql() +
        QStringLiteral(", station_channel, max_horiz_erp, horiz_erp, vert_erp, comm_city, haat_horiz_rc_mtr, antenna_id "
                       "FROM fm_data WHERE application_id = ?1"));
    st.BindAll(appId);
    if (!st.Step())
        return {};
    // The station databases keep NAD 27 sites in quarter seconds, longitude
    // positive west; the centre is NAD 83, east positive. The distance is
    // measured to the site the study's contour stands on, so list and contour
    // agree.
    const GeoPlace site = GeoPlace::Nad27(jobcoords::LatDegrees(st.GetDouble(0)), jobcoords::LonDegrees(st.GetDouble(1))).ToNad83();
    double dist = 0, bearing = 0;
    GeoCalc::Instance().RangeBearing(centre.Lat(), site.Lon(), site.Lat(), centre.Lon(), dist, bearing);
    // The largest of the three powers; no horizontal power shows no power. A
    // power no study can use is shown as stored, never as a figure.
    QString erp;
    std::optional<double> m;
    // With stored powers 2, 3 and 5 the cell shows 5. The first power that Fault objects to ends
    // the search, and its stored text, unless blank, takes the cell even when a good figure was
    // found before it.
    for (int c : {6, 7, 8}) {
        const QVariant stored = st.GetValue(c);
        if (!storedpower::Fault(stored).isEmpty()) {
            erp = stored.toString().trimmed();
            break;
        }
        if (const auto kw = storedpower::Figure(stored); kw && (!m || *kw > *m))
            m = kw;
    }
    // Column 7 is horiz_erp: when it is null the cell stays empty, even if one of the other two
    // powers gave a figure.
    if (erp.isEmpty() && m && !st.IsNull(7))
        erp = QString::number(*m);
    // A null column becomes an empty cell; in number() the test also keeps a missing height or
    // channel from being printed as a figure.
    auto text = [&st](int c) { return st.IsNull(c) ? QString() : st.GetValue(c).toString(); };
    auto number = [&st](int c) { return st.IsNull(c) ? QString() : QString::number(st.GetDouble(c)); };
    return {QString(),       text(2).trimmed(),     text(3),  FormatTenths(dist), FormatTenths(bearing), text(4),
            number(5),       erp,                   text(9),  number(10),         text(11)};
}

QString GetRecordType(const QString& fmDbPath, std::int32_t appId)
{
    if (fmDbPath.isEmpty() || !QFileInfo(fmDbPath).isFile())
        return QStringLiteral("Unknown");
    db::Database d(fmDbPath, db::OpenMode::ReadOnly);
    db::Statement st = d.Prepare(QStringLiteral("SELECT ") + fmrow::ClassSql() +
                                 QStringLiteral(", fac_type FROM fm_data WHERE application_id = ?1"));
    st.BindAll(appId);
    // A row that matches none of the tests does not settle the answer; the next row of the same
    // application is tried. Within a row the order decides: facility "ED" with class "L1" gives
    // "Low-Power", since the class test comes before the "ED" test.
    while (st.Step()) {
        const QString cls = st.GetText(0).trimmed(), fac = st.GetText(1).trimmed();
        if (fac == QLatin1String("H"))
            return QStringLiteral("Comm");
        if (cls == QLatin1String("L1"))
            return QStringLiteral("Low-Power");
        if (fac == QLatin1String("ED"))
            return QStringLiteral("NCE");
        // The candidate query asks for class D stations as "DM": the same code names them here.
        if (cls == QLatin1String("DM"))
            return QStringLiteral("Class D");
    }
    return QStringLiteral("Unknown");
}

// The comparison is exact, capitals included, so "nce" would fall through to red. With red in the
// low byte, the blue of "Comm" is the value 16711680 and the red of "Unknown" is 255.
std::int32_t KindColor(const QString& kind)
{
    if (kind == QLatin1String("NCE"))
        return RGB(0, 255, 0);
    if (kind == QLatin1String("Comm"))
        return RGB(0, 0, 255);
    if (kind == QLatin1String("Low-Power"))
        return RGB(0, 255, 255);
    if (kind == QLatin1String("Class D"))
        return RGB(255, 0, 255);
    return RGB(255, 0, 0);
}

void SaveToBookFile(const QString& path, const std::vector<WGListEntry>& list)
{
    if (path.isEmpty() || list.empty())
        return;
    // The count goes into a signed 16-bit field: 32768 entries would be stored as -32768, which
    // ReadBookBytes turns away as an empty list.
    if (list.size() > static_cast<std::size_t>(kWGListMaxEntries))
        throw std::runtime_error("A white/gray list holds at most 32767 stations");
    BinHead_Type head;
    head.CoName = kListCompany;
    head.numRecs = static_cast<std::int16_t>(list.size());
    head.Filename = path.toLatin1().toStdString();
    head.Memo = kListMemo;
    const auto headBytes = WriteBinHead(head);
    QByteArray out(reinterpret_cast<const char*>(headBytes.data()), static_cast<qsizetype>(headBytes.size()));
    // An entry takes 18 bytes plus its class text, so one of class "C1" takes 20. The fields have
    // no markers between them, and a change of order or width here makes files that ReadBookBytes
    // misreads.
    for (const WGListEntry& e : list) {
        PutI16(out, e.ChanRelation);
        PutI32(out, e.FacilityID);
        PutI32(out, e.AntennaID);
        PutI32(out, e.AppID);
        // The cut keeps the length within the signed 16-bit field that precedes the text.
        // Characters outside Latin-1 do not survive the conversion.
        const QByteArray cls = e.StationClass.toLatin1().left(32767);
        PutI16(out, static_cast<std::int16_t>(cls.size()));
        out.append(cls);
        PutI16(out, e.Selected ? -1 : 0);
    }
    SaveFile f(path);
    // A short write counts as a failure too, and commit is reached only after all bytes were
    // accepted.
    if (!f.open(QIODevice::WriteOnly) || f.write(out) != out.size() || !f.commit())
        throw std::runtime_error("Cannot write the white/gray list file " + path.toStdString());
}

bool ReadBookBytes(const QByteArray& bytes, std::vector<WGListEntry>& list)
{
    // The head is read through a span of fixed size, so the bytes must be there before the span is
    // made.
    if (bytes.size() < static_cast<qsizetype>(BinHead_Type::kSize))
        return false;
    const BinHead_Type head = ReadBinHead(std::span<const std::uint8_t>(
        reinterpret_cast<const std::uint8_t*>(bytes.constData()), BinHead_Type::kSize));
    // Both texts and a positive count are required, which also makes the count fit for the reserve
    // below.
    if (Trimmed(head.CoName.trimmed()) != QLatin1String(kListCompany) ||
        Trimmed(head.Memo.trimmed()) != QLatin1String(kListMemo) || head.numRecs <= 0)
        return false;
    Cursor c{bytes, static_cast<qsizetype>(BinHead_Type::kSize)};
    // Entries collect in a local vector and reach the caller's list only after the last one is
    // whole. Bytes left over after the counted entries are ignored.
    std::vector<WGListEntry> read;
    read.reserve(static_cast<std::size_t>(head.numRecs));
    for (int i = 0; i < head.numRecs; ++i) {
        WGListEntry e;
        std::int16_t len = 0, sel = 0;
        // The order of the tests matters: the length is read before Has checks that so many
        // characters follow, and only then is the text taken from the buffer.
        if (!c.I16(e.ChanRelation) || !c.I32(e.FacilityID) || !c.I32(e.AntennaID) || !c.I32(e.AppID) || !c.I16(len) ||
            !c.Has(len))
            return false;
        e.StationClass = QString::fromLatin1(bytes.constData() + c.pos, len);
        c.pos += len;
        if (!c.I16(sel))
            return false;
        // Any non-zero value counts as selected, not just the -1 that SaveToBookFile writes.
        e.Selected = sel != 0;
        read.push_back(std::move(e));
    }
    list = std::move(read);
    return true;
}

// The file is read up to 16 MiB; if an entry runs past that point, ReadBookBytes finds it cut
// short and returns false.
bool ReadFromBookFile(const QString& path, std::vector<WGListEntry>& list)
{
    if (path.isEmpty())
        return false;
    QFile f(path);
    if (!f.open(QIODevice::ReadOnly))
        return false;
    // A list file is small: the head and short entries; more than this is no list file.
    return ReadBookBytes(f.read(16 * 1024 * 1024), list);
}

}  // namespace modWhiteGray
