/*
 * Reads and writes binary measurement and key files, and converts text lines into measured points.
 * A file is an info record, a head that readers step over, then a point array or a value table;
 * the banner in the info record tells which. Fields follow each other without tags, so each Put
 * function and its reader must keep the same order. Parsing and encoding work in memory; ReadWhole
 * and WriteWhole do the disk access. Text conversion runs through ForEachLine, where an exception
 * ends one line and not the whole run.
 */
#include "components/mapdata/fielddata/FieldFiles.h"

#include <QDateTime>
#include <QFile>
#include <QRandomGenerator>
#include "platform/tools/FileTools.h"
#include "platform/tools/TextNumber.h"
#include <QtEndian>

#include <cfenv>
#include <cmath>
#include <cstring>
#include <limits>

namespace fielddata {

namespace {

// --- byte writer ------------------------------------------------------------

class Writer {
public:
    void I16(std::int16_t v) { Raw(qToLittleEndian(v)); }
    void I32(std::int32_t v) { Raw(qToLittleEndian(v)); }
    void F32(float v)
    {
        std::uint32_t u;
        std::memcpy(&u, &v, 4);
        Raw(qToLittleEndian(u));
    }
    void F64(double v)
    {
        std::uint64_t u;
        std::memcpy(&u, &v, 8);
        Raw(qToLittleEndian(u));
    }
    // Two bytes, -1 for true; the reader takes any nonzero value as true.
    void Bool(bool v) { I16(v ? -1 : 0); }
    void Str(const QString& s)
    {
        // Characters beyond one byte would not read back: they become "?".
        QByteArray b = s.toLatin1();
        if (b.size() > 0xFFFF)
            b.truncate(0xFFFF);
        // Taken after the cut, so the length fits 16 bits and matches the bytes that follow.
        Raw(qToLittleEndian(static_cast<std::uint16_t>(b.size())));
        bytes.append(b);
    }
    QByteArray bytes;

private:
    // Appends v as it lies in memory, so callers must bring it into little-endian order first.
    template <typename T>
    void Raw(T v)
    {
        bytes.append(reinterpret_cast<const char*>(&v), sizeof v);
    }
};

// --- byte reader: every read checks the length first -------------------------

class Reader {
public:
    // Keeps a reference to the bytes, not a copy: the array must outlive the Reader.
    Reader(const QByteArray& b, const QString& name) : b_(b), name_(name) {}
    std::int16_t I16() { return static_cast<std::int16_t>(qFromLittleEndian<std::uint16_t>(Take(2))); }
    std::int32_t I32() { return static_cast<std::int32_t>(qFromLittleEndian<std::uint32_t>(Take(4))); }
    float F32()
    {
        const std::uint32_t u = qFromLittleEndian<std::uint32_t>(Take(4));
        float v;
        std::memcpy(&v, &u, 4);
        return v;
    }
    double F64()
    {
        const std::uint64_t u = qFromLittleEndian<std::uint64_t>(Take(8));
        double v;
        std::memcpy(&v, &u, 8);
        return v;
    }
    bool Bool() { return I16() != 0; }
    QString Str()
    {
        const std::uint16_t n = qFromLittleEndian<std::uint16_t>(Take(2));
        const char* p = Take(n);
        return QString::fromLatin1(p, n);
    }
    void Skip(qsizetype n) { Take(n); }
    qsizetype Left() const { return b_.size() - pos_; }
    // Both texts go into one arg call, so a percent sign in the file name is not taken for a
    // placeholder.
    [[noreturn]] void Fail(const QString& what) const
    {
        throw FieldFileError(QStringLiteral("%1: %2").arg(name_, what).toStdString());
    }

private:
    // The one place where pos_ moves. Comparing n with what is left, rather than adding it to pos_
    // first, leaves no sum that could overflow.
    const char* Take(qsizetype n)
    {
        if (n < 0 || n > Left())
            Fail(QStringLiteral("the file ends inside a record (byte %1)").arg(pos_));
        const char* p = b_.constData() + pos_;
        pos_ += n;
        return p;
    }
    const QByteArray& b_;
    QString name_;
    qsizetype pos_ = 0;
};

// Stands at the front of both kinds of file. In a measurement file NumRecs is the index of the
// last point, not the number of points: five points are stored as 4.
struct InfoRecord {
    std::int32_t NumRecs = 0;
    BoundaryViewType Bounds;
    QString Banner, DispLabel, SourceFile;
    std::int16_t LatCol = 0, LonCol = 0, DataCol = 0;
};

void PutInfo(Writer& w, const InfoRecord& r)
{
    w.I32(r.NumRecs);
    w.F64(r.Bounds.NLat);
    w.F64(r.Bounds.SLat);
    w.F64(r.Bounds.ELon);
    w.F64(r.Bounds.WLon);
    w.Str(r.Banner);
    w.Str(r.DispLabel);
    w.Str(r.SourceFile);
    w.I16(r.LatCol);
    w.I16(r.LonCol);
    w.I16(r.DataCol);
}

// One statement per field keeps the reads in file order; as arguments of one call they could run
// in any order.
InfoRecord GetInfo(Reader& r)
{
    InfoRecord i;
    i.NumRecs = r.I32();
    i.Bounds.NLat = r.F64();
    i.Bounds.SLat = r.F64();
    i.Bounds.ELon = r.F64();
    i.Bounds.WLon = r.F64();
    i.Banner = r.Str();
    i.DispLabel = r.Str();
    i.SourceFile = r.Str();
    i.LatCol = r.I16();
    i.LonCol = r.I16();
    i.DataCol = r.I16();
    return i;
}

// The head record: no reader checks its content.
void PutHead(Writer& w, const QString& path, std::int16_t numRecs, const char* memo)
{
    w.Str(QStringLiteral("Orbalyx"));
    w.Str(QStringLiteral("Field measurement file written by Orbalyx."));
    w.I16(numRecs);
    w.Str(QString());
    // This byte and the 63 random ones below make up the 64 that SkipHead steps over. With the
    // clock as seed, two encodings of the same data are not expected to match byte for byte.
    w.bytes.append(static_cast<char>(255));
    QRandomGenerator rng(static_cast<quint32>(QDateTime::currentMSecsSinceEpoch()));
    for (int i = 1; i < 64; ++i)
        w.bytes.append(static_cast<char>(static_cast<unsigned char>(std::lround(rng.generateDouble() * 255))));
    w.Str(path);
    w.Str(QString::fromLatin1(memo) +
          QLocale::c().toString(QDateTime::currentDateTime(), QStringLiteral("M/d/yyyy h:mm:ss AP")));
}

// Must use up exactly what PutHead wrote, since no marker shows where the body starts. The strings
// vary in length, so they are read rather than skipped by a fixed amount.
void SkipHead(Reader& r)
{
    r.Str();
    r.Str();
    r.I16();
    r.Str();
    r.Skip(64);
    r.Str();
    r.Str();
}

// With an empty PI a point takes 54 bytes: 24 for Lat, Lon and Val, 8 for Color and Freq, 2 for
// the length of PI, 10 for the five flags, 2 for Qual and 8 for ErrorRate. kPointBytes has to
// follow a change here.
void PutPoint(Writer& w, const FieldTestDataType& p)
{
    w.F64(p.Lat);
    w.F64(p.Lon);
    w.F64(p.Val);
    w.I32(p.Color);
    w.F32(p.Freq);
    w.Bool(p.Stereo);
    w.Str(p.RDS.PI);
    w.Bool(p.RDS.TA);
    w.Bool(p.RDS.TP);
    w.Bool(p.RDS.MS);
    w.I16(p.RDS.Qual);
    w.Bool(p.DARC.Decoded);
    w.F64(p.DARC.ErrorRate);
}

FieldTestDataType GetPoint(Reader& r)
{
    FieldTestDataType p;
    p.Lat = r.F64();
    p.Lon = r.F64();
    p.Val = r.F64();
    p.Color = r.I32();
    p.Freq = r.F32();
    p.Stereo = r.Bool();
    p.RDS.PI = r.Str();
    p.RDS.TA = r.Bool();
    p.RDS.TP = r.Bool();
    p.RDS.MS = r.Bool();
    p.RDS.Qual = r.I16();
    p.DARC.Decoded = r.Bool();
    p.DARC.ErrorRate = r.F64();
    return p;
}

// The loops write no lengths. GetTable takes them from a freshly made ValueKeyType, so the array
// sizes are part of the file layout.
void PutTable(Writer& w, const ValueKeyType& k)
{
    w.Str(k.Name);
    w.Str(k.Units);
    for (auto v : k.GreaterThan)
        w.I16(v);
    for (auto v : k.Color)
        w.I32(v);
    for (auto v : k.LevelFlag)
        w.I16(v);
    w.I16(k.BestServerMax);
    w.I32(k.BestServerColor);
    w.I16(k.CoChanModerate);
    w.I16(k.CoChanSevere);
    w.I16(k.Adj1Moderate);
    w.I16(k.Adj2Moderate);
    w.I16(k.Adj3Moderate);
    for (auto v : k.IntColor)
        w.I32(v);
}

ValueKeyType GetTable(Reader& r)
{
    ValueKeyType k;
    k.Name = r.Str();
    k.Units = r.Str();
    for (auto& v : k.GreaterThan)
        v = r.I16();
    for (auto& v : k.Color)
        v = r.I32();
    for (auto& v : k.LevelFlag)
        v = r.I16();
    k.BestServerMax = r.I16();
    k.BestServerColor = r.I32();
    k.CoChanModerate = r.I16();
    k.CoChanSevere = r.I16();
    k.Adj1Moderate = r.I16();
    k.Adj2Moderate = r.I16();
    k.Adj3Moderate = r.I16();
    for (auto& v : k.IntColor)
        v = r.I32();
    return k;
}

QByteArray ReadWhole(const QString& path)
{
    QFile f(path);
    if (!f.open(QIODevice::ReadOnly))
        throw FieldFileError(QStringLiteral("%1: cannot be opened (%2)").arg(path, f.errorString()).toStdString());
    return f.readAll();
}

void WriteWhole(const QString& path, const QByteArray& bytes)
{
    SaveFile f(path);
    // The steps run in this order and stop at the first failure; a short write counts as one, and
    // commit is then not called.
    if (!f.open(QIODevice::WriteOnly) || f.write(bytes) != bytes.size() || !f.commit())
        throw FieldFileError(QStringLiteral("%1: cannot be written (%2)").arg(path, f.errorString()).toStdString());
}

constexpr int kPointBytes = 54;   // a point with an empty PI

}  // namespace

// --- readers -------------------------------------------------------------------

BoundaryViewType ParseFDBounds(const QByteArray& bytes, const QString& name)
{
    // Reads no further than the info record, so damage behind it goes unnoticed here. Another
    // banner gives default bounds, not an exception.
    Reader r(bytes, name);
    const InfoRecord info = GetInfo(r);
    return info.Banner == QLatin1String(kDataBanner) ? info.Bounds : BoundaryViewType{};
}

FieldDataType ParseFDData(const QByteArray& bytes, const QString& name)
{
    Reader r(bytes, name);
    const InfoRecord info = GetInfo(r);
    FieldDataType out;
    if (info.Banner != QLatin1String(kDataBanner))
        return out;
    // A negative number ends the parse before the head; the caller gets that number and no points.
    if (info.NumRecs < 0) {
        out.NumRecs = info.NumRecs;
        return out;
    }
    SkipHead(r);
    if (r.I16() != 1)
        r.Fail(QStringLiteral("the point array is not one-dimensional"));
    // Counts the spare element too: five points have count 6, start 0 and a closing last index of
    // 4.
    const std::int32_t count = r.I32();
    if (r.I32() != 0)
        r.Fail(QStringLiteral("the point array does not start at 0"));
    // Every element takes at least kPointBytes, so a count the rest of the
    // file cannot hold is refused before anything is reserved.
    if (count < 0 || count > r.Left() / kPointBytes)
        r.Fail(QStringLiteral("the point count %1 does not fit the file").arg(count));
    std::vector<FieldTestDataType> points;
    points.reserve(static_cast<std::size_t>(count));
    for (std::int32_t i = 0; i < count; ++i)
        points.push_back(GetPoint(r));
    out.DispLabel = r.Str();
    out.NumRecs = r.I32();
    // -1 stands for no points. The upper test means the resize below can shorten the list but
    // never lengthen it. This closing number is the one returned, not the one in the info record.
    if (out.NumRecs < -1 || out.NumRecs >= count)
        r.Fail(QStringLiteral("the last point index %1 lies outside the %2 stored").arg(out.NumRecs).arg(count));
    // The spare element after the last point is no measurement.
    points.resize(static_cast<std::size_t>(out.NumRecs + 1));
    out.Data = std::move(points);
    return out;
}

bool ParseValueData(const QByteArray& bytes, const QString& name, ValueKeyType& table)
{
    Reader r(bytes, name);
    const InfoRecord info = GetInfo(r);
    if (info.Banner != QLatin1String(kKeyBanner))
        return false;
    SkipHead(r);
    // GetTable finishes a whole table before the assignment, so an exception halfway leaves the
    // caller's table as it was.
    table = GetTable(r);
    return true;
}

// The path doubles as the name in error messages. The temporary bytes live to the end of the full
// expression, which is as long as the Reader needs them.
BoundaryViewType GetFDBounds(const QString& path) { return ParseFDBounds(ReadWhole(path), path); }
FieldDataType GetFDData(const QString& path) { return ParseFDData(ReadWhole(path), path); }
bool GetValueData(const QString& path, ValueKeyType& table)
{
    return ParseValueData(ReadWhole(path), path, table);
}

// --- writers ----------------------------------------------------------------------

QByteArray EncodeFDFile(const QString& path, const DataFileHeader& header, const FieldDataType& data)
{
    // NumRecs is a last index, so it must be at least 0 and below Data.size(). An empty set (-1)
    // can be parsed but is refused here.
    if (data.NumRecs < 0 || data.NumRecs >= kMaxPoints || static_cast<std::size_t>(data.NumRecs) >= data.Data.size())
        throw FieldFileError(QStringLiteral("%1: %2 points cannot be stored (at most %3 a file)")
                                 .arg(path)
                                 .arg(static_cast<qint64>(data.NumRecs) + 1)
                                 .arg(kMaxPoints)
                                 .toStdString());
    Writer w;
    // This label comes from the header; the one written after the points comes from the data, and
    // that is the one ParseFDData returns.
    PutInfo(w, InfoRecord{data.NumRecs, header.Bounds, QString::fromLatin1(kDataBanner), header.DispLabel,
                          header.SourceFile, header.LatCol, header.LonCol, header.DataCol});
    PutHead(w, path, static_cast<std::int16_t>(data.NumRecs), "Zorvane Field Measurement Data File.  Created: ");
    w.I16(1);
    // NumRecs + 1 points and the spare element: a last index of 4 is written as 6.
    w.I32(data.NumRecs + 2);
    w.I32(0);
    for (std::int32_t i = 0; i <= data.NumRecs; ++i)
        PutPoint(w, data.Data[static_cast<std::size_t>(i)]);
    PutPoint(w, FieldTestDataType{});   // the spare element
    w.Str(data.DispLabel);
    w.I32(data.NumRecs);
    return w.bytes;
}

QByteArray EncodeValueData(const QString& path, const ValueKeyType& table)
{
    Writer w;
    // Everything but the banner is a neutral filler, as ParseValueData looks at nothing else in
    // this record.
    PutInfo(w, InfoRecord{0, {}, QString::fromLatin1(kKeyBanner), QString(), QStringLiteral("User Data"), 0, 0, 0});
    PutHead(w, path, 0, "Zorvane Field Measurement Key File.  Created: ");
    PutTable(w, table);
    return w.bytes;
}

void WriteFDFile(const QString& path, const DataFileHeader& header, const FieldDataType& data)
{
    // Encoding finishes before WriteWhole opens the file, so data that EncodeFDFile refuses leaves
    // the disk untouched.
    WriteWhole(path, EncodeFDFile(path, header, data));
}

void PutValueData(const QString& path, const ValueKeyType& table) { WriteWhole(path, EncodeValueData(path, table)); }

// --- numbers -------------------------------------------------------------------------

bool IsNumericText(QByteArrayView text)
{
    return textnumber::Read(std::string_view(text.data(), static_cast<std::size_t>(text.size()))).ok();
}

// --- conversions -----------------------------------------------------------------------

namespace {

// A value that does not fit its field ends the line, as an overflow would.
struct LineDropped {};

// A field that is not all one number: the line is not taken, and the user is told which.
struct LineRefused {
    std::string said;
};

// The number a line's field holds, read whole; a blank field reads as 0.
double Number(const QList<QByteArray>& f, qsizetype i, const char* name)
{
    // ForEachLine trims trailing tabs, so blank fields at the end of a receiver line arrive here
    // as missing ones and must read as 0 too.
    if (i >= f.size())
        return 0;
    const QByteArray& text = f[i];
    const textnumber::Reading r = textnumber::Read(std::string_view(text.data(), static_cast<std::size_t>(text.size())));
    if (r.ok() || r.fault == textnumber::Fault::Empty)
        return r.value;
    const std::string named = *name ? std::string(" (") + name + ")" : std::string();
    // Counted from 1 for the user: index 2 with the name "Data" is reported as "field 3 (Data)".
    throw LineRefused{"field " + std::to_string(i + 1) + named + " " + textnumber::Said(r.fault) + ": \"" +
                      text.toStdString() + "\""};
}

double Finite(double v)
{
    if (!std::isfinite(v))
        throw LineDropped{};
    return v;
}

float ToSingle(double v)
{
    // Converting a double beyond the float range is undefined, so a value such as 1e39 drops the
    // line instead.
    if (!std::isfinite(v) || std::fabs(v) > std::numeric_limits<float>::max())
        throw LineDropped{};
    return static_cast<float>(v);
}

std::int16_t ToInt16(double v)
{
    const double r = std::nearbyint(v);   // halves to even in the default mode
    // Tested after rounding: 32767.4 is kept as 32767, while 32767.5 rounds to 32768 and drops the
    // line.
    if (!std::isfinite(r) || r < -32768 || r > 32767)
        throw LineDropped{};
    return static_cast<std::int16_t>(r);
}

void Keep(ConvertedInput& out, const FieldTestDataType& p)
{
    // Exactly 90 or 180 degrees is left out too, without an entry in Refused. The test comes
    // before the bounds are widened, so a point that is not kept cannot stretch them.
    if (!(p.Lat > -90 && p.Lat < 90 && p.Lon > -180 && p.Lon < 180))
        return;
    BoundaryViewType& b = out.Bounds;
    b.NLat = std::max(b.NLat, p.Lat);
    b.SLat = std::min(b.SLat, p.Lat);
    b.ELon = std::max(b.ELon, p.Lon);
    b.WLon = std::min(b.WLon, p.Lon);
    out.Points.push_back(p);
}

template <typename Fill>
ConvertedInput ForEachLine(const QByteArray& text, Fill fill)
{
    ConvertedInput out;
    long n = 0;
    for (const QByteArray& line : text.split('\n')) {
        // Blank lines count too, so the number in a message matches the line in the user's text.
        ++n;
        // Also removes the carriage return of a CRLF line end, which would otherwise stick to the
        // last field.
        const QByteArray trimmed = line.trimmed();
        if (trimmed.isEmpty())
            continue;
        try {
            // A fresh point per line reaches Keep only once fill has finished, so a line that
            // throws halfway leaves nothing behind.
            FieldTestDataType p;
            if (fill(trimmed, p))
                Keep(out, p);
        } catch (const LineDropped&) {
        } catch (const LineRefused& r) {
            out.Refused.push_back("Line " + std::to_string(n) + ", " + r.said);
        }
    }
    return out;
}

}  // namespace

ConvertedInput ConvertUserText(const QByteArray& text, int latCol, int lonCol, int dataCol, int freqCol)
{
    const std::pair<const char*, int> columns[] = {
        {"The Lat column", latCol}, {"The Lon column", lonCol}, {"The Data column", dataCol}, {"The Freq column", freqCol}};
    // Checked once, before a line is read, because the columns index f directly; the size test
    // below covers only the upper end.
    for (const auto& [what, column] : columns)
        valuerange::Require(kColumnRange, column, QString::fromLatin1(what));
    return ForEachLine(text, [&](const QByteArray& line, FieldTestDataType& p) {
        const QList<QByteArray> f = line.split(',');
        const qsizetype last = f.size() - 1;
        if (last < latCol || last < lonCol || last < dataCol || last < freqCol)
            return false;
        // Number would turn an empty position into 0 and move the point to the equator or the
        // prime meridian. An empty Data or Freq does read as 0: "47.5,-122.3,,98.1" with columns 0
        // to 3 is kept with Val 0.
        if (f[latCol].isEmpty() || f[lonCol].isEmpty())
            return false;
        p.Lat = Finite(Number(f, latCol, "Lat"));
        p.Lon = Finite(Number(f, lonCol, "Lon"));
        p.Val = Finite(Number(f, dataCol, "Data"));
        p.Freq = ToSingle(Number(f, freqCol, "Freq"));
        return true;
    });
}

ConvertedInput ConvertReceiverText(const QByteArray& text, int format)
{
    // Format 2 has Freq and Value at indices 7 and 8, any other format at 8 and 9; from index 10
    // on the layouts agree.
    const int freqField = format == 2 ? 7 : 8;
    const int valField = format == 2 ? 8 : 9;
    return ForEachLine(text, [&](const QByteArray& line, FieldTestDataType& p) {
        const QList<QByteArray> f = line.split('\t');
        // A line without two numbers at the front, such as a heading, is passed over silently; a
        // bad field further on is reported in Refused.
        if (f.size() < 2 || !IsNumericText(f[1]) || !IsNumericText(f[0]))
            return false;
        auto num = [&](int i) {
            // Used only in messages and indexed by field; 17 is the highest index asked for below.
            static const char* const names[18] = {"Lon", "Lat", "", "", "", "", "", "", "", "", "Stereo", "PI",
                                                   "TA", "TP", "MS", "DARC", "RDS quality", "DARC error rate"};
            return Finite(Number(f, i, i == freqField ? "Freq" : i == valField ? "Value" : names[i]));
        };
        // Only exactly 1 is true, unlike in Reader::Bool; a blank field gives false.
        auto flag = [&](int i) { return num(i) == 1.0; };
        // Positions come in millionths of a degree, longitude first: -122300000 becomes -122.3.
        p.Lon = num(0) / 1000000.0;
        p.Lat = num(1) / 1000000.0;
        p.Freq = ToSingle(num(freqField));
        p.Val = num(valField);
        p.Stereo = flag(10);
        // The field has to be a number and is stored as text with up to 15 significant digits; a
        // blank one becomes "0", not an empty string.
        p.RDS.PI = QString::number(num(11), 'g', 15);
        p.RDS.TA = flag(12);
        p.RDS.TP = flag(13);
        p.RDS.MS = flag(14);
        p.DARC.Decoded = flag(15);
        p.RDS.Qual = ToInt16(num(16));
        p.DARC.ErrorRate = num(17);
        return true;
    });
}

}  // namespace fielddata
