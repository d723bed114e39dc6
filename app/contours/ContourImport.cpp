/*
 * Turns one contour file of another format into an ImportedContour. ReadContourImportFile picks
 * the reader by file extension and hands it the whole file as bytes. Each reader takes what
 * station data its format has, gathers points in a PointTable of 360 whole-degree slots, and ends
 * in Finish, which passes the table through DistNtoDist360. Unreadable input leaves by a thrown
 * ContourImportError, so a caller gets a complete contour or none.
 */
#include "app/contours/ContourImport.h"

#include "app/contours/DistToContour.h"
#include "app/core/modFileContent.h"
#include "platform/tools/TextNumber.h"

#include <QFile>
#include <QFileInfo>
#include <QStringList>

#include <cmath>
#include <cstring>
#include <vector>

namespace {

// Marks a degree without a point. It cannot be mistaken for a distance, because Store turns
// negative ones away.
constexpr float kNoValue = -1.0f;
constexpr float kMaxDistanceKm = 2000.0f;

// Being noreturn, it lets callers use an optional's value straight after the check that calls it.
[[noreturn]] void Refuse(const QString& fileName) { throw ContourImportError(fileName); }

// An empty file, or a binary one given to a text reader, is refused for what
// it is before any line is read.
void NeedText(const QByteArray& bytes, const QString& kind, const QString& fileName)
{
    if (const auto why = modFileContent::TextFault(bytes, kind, QStringLiteral("no contour was read")))
        throw ContourImportError(fileName, *why);
}

// The file's lines as single-byte text, line ends (LF or CR LF) removed.
std::vector<QString> Lines(const QByteArray& bytes)
{
    std::vector<QString> lines;
    for (const QByteArray& raw : bytes.split('\n')) {
        QByteArray l = raw;
        if (l.endsWith('\r'))
            l.chop(1);
        lines.push_back(QString::fromLatin1(l));
    }
    // A final line end leaves no extra empty line.
    if (!lines.empty() && lines.back().isEmpty() && bytes.endsWith('\n'))
        lines.pop_back();
    return lines;
}

// A whole field that must be a number; nullopt when it is not.
// A field read whole as one number (textnumber::Read): "4O.5" or "35.25x" is none, not 4 or 35.25.
std::optional<double> StrictNumber(const QString& field)
{
    // The text is read through std::string, and the value counts only when the reading reports ok.
    const textnumber::Reading r = textnumber::Read(field.toStdString());
    return r.ok() ? std::optional<double>(r.value) : std::nullopt;
}

// The number of a field, or the file is refused.
double FieldNumber(const QString& field, const QString& fileName)
{
    const std::optional<double> v = StrictNumber(field);
    if (!v)
        Refuse(fileName);
    return *v;
}

// The distances by whole degree, with the number of points accepted. A repeated degree overwrites
// the earlier distance but still adds to stored, so stored tells only whether there was a point,
// not how many slots are filled.
struct PointTable {
    std::array<float, 360> dist;
    int stored = 0;
    PointTable() { dist.fill(kNoValue); }
    void Store(double azimuth, double km)
    {
        // Whole degrees, halves to the even degree.
        const double az = std::nearbyint(azimuth);
        // Tested after rounding: 359.4 goes to slot 359, while 359.5 rounds to 360 and is dropped,
        // not wrapped to 0. A point out of range is passed over without refusing the file.
        if (az < 0 || az > 359 || km < 0 || km > kMaxDistanceKm)
            return;
        dist[static_cast<std::size_t>(az)] = static_cast<float>(km);
        ++stored;
    }
};

// One "azimuth<sep>distance" line into the table. Lines too short to hold a
// point (when skipShort) and lines of a single field are passed over; fields
// past the second are ignored; a field that is not a number refuses the file.
void ReadPointLine(const QString& line, QChar sep, bool skipShort, PointTable& t, const QString& fileName)
{
    const QString l = line.trimmed();
    // A point needs at least three characters, as in "5,7".
    if (skipShort && l.size() < 3)
        return;
    const QStringList f = l.split(sep);
    if (f.size() < 2)
        return;
    const auto az = StrictNumber(f[0]);
    const auto km = StrictNumber(f[1]);
    // A heading row with two text fields, such as "Azimuth,Distance", therefore refuses the file.
    if (!az || !km)
        Refuse(fileName);
    t.Store(*az, *km);
}

// Last step of each reader. A file whose points were all missing or out of range is refused here,
// before DistNtoDist360 sees a table holding nothing but kNoValue.
void Finish(PointTable& t, ImportedContour& out, const QString& fileName)
{
    if (t.stored == 0)
        Refuse(fileName);
    DistNtoDist360(t.dist);
    out.Dist = t.dist;
}

// Packs three comma-separated hexadecimal bytes with the first in the lowest byte: "FF,80,00"
// gives 255 + 256 x 128 + 0 = 33023. Fields past the third are ignored.
std::int32_t HexColour(const QString& line, const QString& fileName)
{
    const QStringList f = line.split(QLatin1Char(','));
    if (f.size() < 3)
        Refuse(fileName);
    std::int64_t rgb[3] = {0, 0, 0};
    for (int i = 0; i < 3; ++i) {
        bool ok = false;
        rgb[i] = f[i].trimmed().toLongLong(&ok, 16);
        if (!ok || rgb[i] < 0 || rgb[i] > 255)
            Refuse(fileName);
    }
    return static_cast<std::int32_t>(rgb[0] + 256 * rgb[1] + 65536 * rgb[2]);
}

// Little-endian reader that refuses the file at any read past its end.
class ImportByteReader {
public:
    // Keeps a reference to the bytes, not a copy, so they must outlive the reader and the pointers
    // Take returns.
    ImportByteReader(const QByteArray& b, const QString& fileName) : b_(b), name_(fileName) {}
    const char* Take(qsizetype n)
    {
        // Compares with what remains instead of adding n to the position, so a large length cannot
        // overflow the sum.
        if (n < 0 || b_.size() - pos_ < n)
            Refuse(name_);
        const char* p = b_.constData() + pos_;
        pos_ += n;
        return p;
    }
    template <typename T>
    T Get()
    {
        T v;
        // Copied bytewise because a field may start at an odd offset after a text of odd length.
        std::memcpy(&v, Take(sizeof(T)), sizeof(T));   // the build targets are little-endian
        return v;
    }
    QString Text()
    {
        const auto n = Get<std::uint16_t>();
        return QString::fromLatin1(Take(n), n);
    }

private:
    const QByteArray& b_;
    QString name_;
    qsizetype pos_ = 0;
};

}  // namespace

ContourImportError::ContourImportError(const QString& fileName)
    : std::runtime_error("not a readable contour file"),
      message_(QStringLiteral("%1 is not a contour file this program can read.").arg(fileName))
{
}

ContourImportError::ContourImportError(const QString& fileName, const QString& reason)
    : std::runtime_error(reason.toStdString()), message_(reason + QStringLiteral(".\n\nFile: ") + fileName)
{
}

QString ContourImportError::Message() const { return message_; }

// Only the part after the last dot decides, in either case: "site.old.CSV" is Csv. The content is
// not looked at here.
ContourImportKind ContourImportKindOf(const QString& path)
{
    const QString ext = QFileInfo(path).suffix().toLower();
    if (ext == QLatin1String("csv"))
        return ContourImportKind::Csv;
    if (ext == QLatin1String("tsv"))
        return ContourImportKind::Tsv;
    if (ext == QLatin1String("amv"))
        return ContourImportKind::Amv;
    if (ext == QLatin1String("amc"))
        return ContourImportKind::Amc;
    if (ext == QLatin1String("con"))
        return ContourImportKind::Con;
    return ContourImportKind::Unknown;
}

// These files carry points only, so nothing but Dist is filled in.
ImportedContour ReadDelimitedContour(const QByteArray& bytes, char separator, const QString& fileName)
{
    NeedText(bytes, separator == '\t' ? QStringLiteral("TSV contour") : QStringLiteral("CSV contour"), fileName);
    PointTable t;
    for (const QString& line : Lines(bytes))
        ReadPointLine(line, QLatin1Char(separator), true, t, fileName);
    ImportedContour out;
    Finish(t, out, fileName);
    return out;
}

ImportedContour ReadAMVContour(const QByteArray& bytes, const QString& fileName)
{
    NeedText(bytes, QStringLiteral("text AM contour"), fileName);
    const std::vector<QString> lines = Lines(bytes);
    // Seven head lines come before the points: banner, ID, level, curve label, colour, latitude,
    // longitude. A file with just these passes here and is refused by Finish for want of a point.
    if (lines.size() < 7 || lines[0].trimmed() != QLatin1String("Orbalyx contour file Start."))
        Refuse(fileName);
    ImportedContour out;
    out.HasStation = true;
    out.ID = lines[1].trimmed();
    // The level is written with its unit ("0.5 mV/m").
    QString level = lines[2].trimmed();
    if (level.endsWith(QLatin1String("mV/m"), Qt::CaseInsensitive))
        level.chop(4);
    out.mVm = static_cast<float>(FieldNumber(level, fileName));
    out.CurveLabel = lines[3].trimmed();
    out.Color = HexColour(lines[4].trimmed(), fileName);
    const double lat = FieldNumber(lines[5], fileName);
    out.Site = GeoPlace::Nad83(lat, FieldNumber(lines[6], fileName));
    PointTable t;
    for (std::size_t i = 7; i < lines.size(); ++i)
        ReadPointLine(lines[i], QLatin1Char(','), false, t, fileName);
    Finish(t, out, fileName);
    return out;
}

ImportedContour ReadGCContour(const QByteArray& bytes, const QString& fileName)
{
    NeedText(bytes, QStringLiteral("GC contour"), fileName);
    const std::vector<QString> lines = Lines(bytes);
    // Spaces are removed before comparing, so "1, M" passes too.
    if (lines.size() < 4 || QString(lines[0]).remove(QLatin1Char(' ')) != QLatin1String("1,M"))
        Refuse(fileName);
    ImportedContour out;
    out.HasStation = true;
    out.ID = lines[1].left(11).trimmed();
    // The level sits in fixed columns, seven characters from the 18th on; the ID is likewise cut
    // from the first eleven characters of its line.
    out.mVm = static_cast<float>(FieldNumber(lines[2].mid(17, 7), fileName));
    // The file name serves as the label.
    out.CurveLabel = fileName;
    const QStringList c = lines[3].split(QLatin1Char(','));
    if (c.size() < 6)
        Refuse(fileName);
    // Fields 0 to 2 are latitude and 3 to 5 longitude, in degrees, minutes and seconds:
    // "40,30,0,75,15,0" becomes 40.5 and -75.25.
    const auto latMin = StrictNumber(c[1]), latSec = StrictNumber(c[2]);
    const auto lonMin = StrictNumber(c[4]), lonSec = StrictNumber(c[5]);
    if (!latMin || !latSec || !lonMin || !lonSec)
        Refuse(fileName);
    const double lat = FieldNumber(c[0], fileName) + *latMin / 60.0 + *latSec / 3600.0;
    // The file gives west longitude as a positive number.
    out.Site = GeoPlace::Nad83(lat, -(FieldNumber(c[3], fileName) + *lonMin / 60.0 + *lonSec / 3600.0));
    PointTable t;
    // Points start at the eighth line; the three lines after the coordinates are passed over
    // unread.
    for (std::size_t i = 7; i < lines.size(); ++i)
        ReadPointLine(lines[i], QLatin1Char(','), true, t, fileName);
    Finish(t, out, fileName);
    return out;
}

// Reads the fields strictly in file order, since each text's length decides where the next field
// begins. Even unused fields must be taken, to keep the position right and to refuse a file cut
// short. Only one record is read, and bytes after it are ignored.
ImportedContour ReadAMCContour(const QByteArray& bytes, const QString& fileName)
{
    if (const auto why = modFileContent::EmptyFault(bytes, QStringLiteral("binary AM contour"),
                                                    QStringLiteral("no contour was read")))
        throw ContourImportError(fileName, *why);
    ImportByteReader r(bytes, fileName);
    // Head: nothing of it is used, but it must be whole.
    r.Text();
    r.Text();
    r.Get<std::int16_t>();
    r.Text();
    r.Take(64);
    r.Text();
    r.Text();
    ImportedContour out;
    out.HasStation = true;
    out.ID = r.Text().trimmed();
    r.Take(12);
    out.CurveLabel = r.Text().trimmed();
    out.mVm = r.Get<float>();
    out.Color = r.Get<std::int32_t>();
    const double lat = r.Get<double>();
    const double lon = r.Get<double>();
    // Skips 292 bytes: a 4-byte value and 72 values of 4 bytes.
    r.Take(4 + 72 * 4);
    PointTable t;
    for (int az = 0; az < 360; ++az) {
        const double km = r.Get<double>();
        // A NaN would pass Store's range tests, as every comparison with it is false, so it is
        // stopped here. Its degree stays at kNoValue.
        if (std::isfinite(km))
            t.Store(az, km);
    }
    r.Get<std::int16_t>();
    r.Take(20);
    r.Text();
    // Checked before the place is built; exactly 90 and 180 degrees are accepted.
    if (!std::isfinite(lat) || !std::isfinite(lon) || std::abs(lat) > 90 || std::abs(lon) > 180 ||
        !std::isfinite(out.mVm))
        Refuse(fileName);
    out.Site = GeoPlace::Nad83(lat, lon);
    Finish(t, out, fileName);
    return out;
}

ImportedContour ReadContourImportFile(const QString& path)
{
    // Messages carry the bare file name, without its folder.
    const QString name = QFileInfo(path).fileName();
    const ContourImportKind kind = ContourImportKindOf(path);
    if (kind == ContourImportKind::Unknown)
        Refuse(name);
    QFile f(path);
    if (!f.open(QIODevice::ReadOnly))
        Refuse(name);
    const QByteArray bytes = f.readAll();
    switch (kind) {
    case ContourImportKind::Csv:
        return ReadDelimitedContour(bytes, ',', name);
    case ContourImportKind::Tsv:
        return ReadDelimitedContour(bytes, '\t', name);
    case ContourImportKind::Amv:
        return ReadAMVContour(bytes, name);
    case ContourImportKind::Con:
        return ReadGCContour(bytes, name);
    case ContourImportKind::Amc:
    case ContourImportKind::Unknown:
        break;
    }
    // Only Amc arrives here, because Unknown was refused before the file was opened.
    return ReadAMCContour(bytes, name);
}

namespace {
template <typename T>
void Put(QByteArray& b, T v)
{
    b.append(reinterpret_cast<const char*>(&v), sizeof(T));
}
void PutText(QByteArray& b, const QString& s)
{
    // The length is counted on the converted bytes, which is what ImportByteReader::Text takes
    // back.
    const QByteArray l = s.toLatin1();
    Put<std::uint16_t>(b, static_cast<std::uint16_t>(l.size()));
    b.append(l);
}
}  // namespace

// Writes the fields in the order ReadAMCContour takes them, with zeros for the blocks it skips.
// The two must change together, or every later field shifts.
QByteArray WriteAMCContourForTesting(const ImportedContour& c)
{
    QByteArray b;
    PutText(b, QStringLiteral("AM"));
    PutText(b, QStringLiteral("head"));
    Put<std::int16_t>(b, 1);
    PutText(b, QString());
    b.append(QByteArray(64, '\0'));
    PutText(b, QString());
    PutText(b, QString());
    PutText(b, c.ID);
    b.append(QByteArray(12, '\0'));
    PutText(b, c.CurveLabel);
    Put<float>(b, c.mVm);
    // An unset colour is written as 0 and so reads back as a set colour of 0.
    Put<std::int32_t>(b, c.Color.value_or(0));
    Put<double>(b, c.Site.Lat());
    Put<double>(b, c.Site.Lon());
    b.append(QByteArray(4 + 72 * 4, '\0'));
    for (float d : c.Dist)
        Put<double>(b, d);
    Put<std::int16_t>(b, 0);
    b.append(QByteArray(20, '\0'));
    PutText(b, QString());
    return b;
}
