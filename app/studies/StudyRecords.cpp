/*
 * Turns station records into the byte layout of the analysis files and back, and holds the
 * program-wide study records. Writing appends to a vector; reading moves a caller's position
 * forward and checks the remaining length before each access. PutCommon and TakeCommon carry the
 * fields both station types share and must keep the same order, with the differing tail following
 * in each station function. A failed read throws with the position possibly inside the record, so
 * the caller has to drop it.
 */
#include "app/studies/StudyRecords.h"

#include <bit>
#include <cmath>
#include <cstring>
#include <stdexcept>

namespace studybytes {

namespace {
template <typename T>
void PutRaw(std::vector<std::uint8_t>& out, T v)
{
    // Values are copied in memory order, so the build is refused where that order differs from the
    // files'.
    static_assert(std::endian::native == std::endian::little, "the study files are little-endian");
    std::uint8_t b[sizeof(T)];
    std::memcpy(b, &v, sizeof(T));
    out.insert(out.end(), b, b + sizeof(T));
}
template <typename T>
T TakeRaw(std::span<const std::uint8_t> bytes, std::size_t& pos)
{
    // Checked before the copy, and pos moves only after it, so a short read leaves pos at the
    // start of this value.
    Need(bytes, pos, sizeof(T));
    T v;
    std::memcpy(&v, bytes.data() + pos, sizeof(T));
    pos += sizeof(T);
    return v;
}
}  // namespace

void PutI16(std::vector<std::uint8_t>& out, std::int16_t v) { PutRaw(out, v); }
void PutI32(std::vector<std::uint8_t>& out, std::int32_t v) { PutRaw(out, v); }
void PutF32(std::vector<std::uint8_t>& out, float v) { PutRaw(out, v); }
void PutF64(std::vector<std::uint8_t>& out, double v) { PutRaw(out, v); }

void PutText(std::vector<std::uint8_t>& out, const QString& text)
{
    QByteArray b = text.toLatin1();
    // The length is stored as int16, so 32767 is the most it can hold. A length of 40000 would be
    // stored as -25536, which TakeText refuses.
    if (b.size() > 32767)
        b.truncate(32767);
    PutI16(out, static_cast<std::int16_t>(b.size()));
    out.insert(out.end(), b.begin(), b.end());
}

void PutFixed(std::vector<std::uint8_t>& out, const QString& text, int n)
{
    // Cutting first keeps the pad count below from going negative. "ABC" with n = 5 gets two
    // blanks.
    QByteArray b = text.toLatin1().left(n);
    out.insert(out.end(), b.begin(), b.end());
    out.insert(out.end(), static_cast<std::size_t>(n - b.size()), ' ');
}

void PutZeros(std::vector<std::uint8_t>& out, std::size_t n) { out.insert(out.end(), n, 0); }

void Need(std::span<const std::uint8_t> bytes, std::size_t pos, std::size_t n)
{
    // Compares with what is left instead of adding pos and n, which could wrap. The first test
    // guards the unsigned subtraction. With 10 bytes, pos 8 and n 4, 2 are left and it throws.
    if (pos > bytes.size() || bytes.size() - pos < n)
        throw std::runtime_error("file ends early");
}

std::int16_t TakeI16(std::span<const std::uint8_t> bytes, std::size_t& pos) { return TakeRaw<std::int16_t>(bytes, pos); }
std::int32_t TakeI32(std::span<const std::uint8_t> bytes, std::size_t& pos) { return TakeRaw<std::int32_t>(bytes, pos); }
float TakeF32(std::span<const std::uint8_t> bytes, std::size_t& pos) { return TakeRaw<float>(bytes, pos); }
double TakeF64(std::span<const std::uint8_t> bytes, std::size_t& pos) { return TakeRaw<double>(bytes, pos); }

QString TakeText(std::span<const std::uint8_t> bytes, std::size_t& pos)
{
    const std::int16_t n = TakeI16(bytes, pos);
    if (n < 0)
        throw std::runtime_error("negative text length");
    Need(bytes, pos, static_cast<std::size_t>(n));
    QString s = QString::fromLatin1(reinterpret_cast<const char*>(bytes.data() + pos), n);
    pos += static_cast<std::size_t>(n);
    return s;
}

QString TakeFixed(std::span<const std::uint8_t> bytes, std::size_t& pos, int n)
{
    Need(bytes, pos, static_cast<std::size_t>(n));
    QString s = QString::fromLatin1(reinterpret_cast<const char*>(bytes.data() + pos), n);
    pos += static_cast<std::size_t>(n);
    // Zero bytes at the end go as well as blanks; leading and inner ones stay.
    while (!s.isEmpty() && (s.back() == QLatin1Char(' ') || s.back() == QChar(0)))
        s.chop(1);
    return s;
}

}  // namespace studybytes

using namespace studybytes;

namespace {

template <typename St>
void PutCommon(std::vector<std::uint8_t>& out, const St& st)
{
    PutI32(out, st.application_id);
    PutText(out, st.fac_callsign);
    PutF64(out, st.lat);
    PutF64(out, st.lon);
    PutF32(out, st.rcamsl);
    for (float v : st.Pattern)
        PutF32(out, v);
    PutF32(out, st.ant_rotation);
    PutI32(out, st.antenna_id);
}

template <typename St>
void TakeCommon(std::span<const std::uint8_t> bytes, std::size_t& pos, St& st)
{
    st.application_id = TakeI32(bytes, pos);
    st.fac_callsign = TakeText(bytes, pos);
    st.lat = TakeF64(bytes, pos);
    st.lon = TakeF64(bytes, pos);
    st.rcamsl = TakeF32(bytes, pos);
    for (float& v : st.Pattern)
        v = TakeF32(bytes, pos);
    st.ant_rotation = TakeF32(bytes, pos);
    st.antenna_id = TakeI32(bytes, pos);
    // A site that is no number would make every later computation meaningless.
    if (!std::isfinite(st.lat) || !std::isfinite(st.lon) || std::abs(st.lat) > 90 || std::abs(st.lon) > 360)
        throw std::runtime_error("station position out of range");
}

}  // namespace

void PutStation(std::vector<std::uint8_t>& out, const FMStudyStation_Type& st)
{
    PutCommon(out, st);
    PutF32(out, st.ERP);
    out.insert(out.end(), st.reserved.begin(), st.reserved.end());
    PutI16(out, st.station_channel);
}

void PutStation(std::vector<std::uint8_t>& out, const TV6Station_Type& st)
{
    PutCommon(out, st);
    // A copy is brought to 1808 bytes, so the record keeps its fixed size even if the vector was
    // resized.
    std::vector<std::uint8_t> r = st.reserved;
    r.resize(1808, 0);
    out.insert(out.end(), r.begin(), r.end());
    // ERP follows the reserved block here but precedes it in an FM record, which is why it is not
    // in PutCommon.
    PutF32(out, st.ERP);
    PutI16(out, st.station_channel);
}

FMStudyStation_Type TakeFMStation(std::span<const std::uint8_t> bytes, std::size_t& pos)
{
    FMStudyStation_Type st;
    TakeCommon(bytes, pos, st);
    st.ERP = TakeF32(bytes, pos);
    Need(bytes, pos, 8);
    // Kept as they are, so a station read and written again returns the same reserved bytes.
    std::memcpy(st.reserved.data(), bytes.data() + pos, 8);
    pos += 8;
    st.station_channel = TakeI16(bytes, pos);
    return st;
}

TV6Station_Type TakeTV6Station(std::span<const std::uint8_t> bytes, std::size_t& pos)
{
    TV6Station_Type st;
    TakeCommon(bytes, pos, st);
    Need(bytes, pos, 1808);
    st.reserved.assign(bytes.begin() + static_cast<std::ptrdiff_t>(pos),
                       bytes.begin() + static_cast<std::ptrdiff_t>(pos + 1808));
    pos += 1808;
    st.ERP = TakeF32(bytes, pos);
    st.station_channel = TakeI16(bytes, pos);
    return st;
}

namespace {
struct Records {
    TV6Int_Type tv6, tv6Edit;
    FMDUStudy_Type du, duEdit;
};
Records& R()
{
    // Built on the first call; the accessors below return references into it, so edits are seen
    // everywhere.
    static Records r;
    return r;
}
}  // namespace

TV6Int_Type& TV6Data() { return R().tv6; }
TV6Int_Type& TV6DataEdit() { return R().tv6Edit; }
FMDUStudy_Type& gFMDUStudy() { return R().du; }
FMDUStudy_Type& gFMDUStudyEdit() { return R().duEdit; }
// Assigns fresh records in place: flat patterns of 1.0, TV channel 6, limits of 47 and 60 dBu.
void ResetStudyRecords() { R() = Records{}; }
