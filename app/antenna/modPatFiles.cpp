/*
 * Turns the edited pattern into bytes, either for the local pattern and description files or for
 * one exported file. Both record writers run the same range check first, so a pattern that cannot
 * be stored stops before a file is touched. Saving reads the two existing files whole, appends one
 * record to each in memory and writes them back. The number for a new record comes from scanning
 * the description file.
 */
#include "app/antenna/modPatFiles.h"

#include "app/terrain/patterns/AntPatterns.h"
#include "components/antenna/antdata/AntDataFiles.h"
#include "platform/tools/FileTools.h"

#include <QFile>
#include <QFileInfo>

#include <cmath>
#include <cstring>

namespace editant {

namespace {

// A missing file reads as empty, so a first save starts new files. A file that exists but will not
// open throws instead, or it would be replaced by a lone record.
QByteArray ReadWhole(const QString& path)
{
    if (!QFileInfo::exists(path))
        return {};
    QFile f(path);
    if (!f.open(QIODevice::ReadOnly))
        throw std::runtime_error("cannot read " + path.toStdString());
    return f.readAll();
}

// Builds the value from the highest byte down, so the stored order is little-endian: 01 94 35 77
// gives 2,000,000,001. The cast to an unsigned byte keeps bytes of 0x80 and above from
// sign-extending into the rest.
std::int32_t GetI32(const char* p)
{
    std::uint32_t v = 0;
    for (int k = 3; k >= 0; --k)
        v = (v << 8) | static_cast<std::uint8_t>(p[k]);
    std::int32_t r;
    std::memcpy(&r, &v, sizeof r);
    return r;
}

}  // namespace

PatternNotStorable::PatternNotStorable(int az, float v)
    : std::runtime_error("relative field " + std::to_string(v) + " at azimuth " + std::to_string(az) +
                         " is outside 0 to 1.023"),
      azimuth(az), value(v)
{
}

int FirstUnstorable(const Pattern360& field)
{
    for (int a = 0; a < 360; ++a) {
        // Rounds before testing, so 1.0234 becomes 1023 and fits, while 1.0236 becomes 1024 and
        // does not.
        const double q = std::nearbyint(static_cast<double>(field[static_cast<std::size_t>(a)]) * 1000.0);
        if (!(q >= 0.0 && q <= 1023.0))  // also NaN
            return a;
    }
    return -1;
}

std::int32_t NextLocalNumber(const QString& famPath)
{
    const QByteArray b = ReadWhole(famPath);
    std::int64_t largest = 0;
    // Whole-number division drops an incomplete record at the end, so GetI32 stays within the
    // bytes read.
    const qsizetype n = b.size() / static_cast<qsizetype>(antpat::kDescriptSize);
    for (qsizetype r = 0; r < n; ++r)
        largest = std::max<std::int64_t>(largest, GetI32(b.constData() + r * antpat::kDescriptSize));
    // Counted in 64 bits so that the step past INT32_MAX can be detected. A largest number of
    // 2,000,000,001 gives 2,000,000,002.
    std::int64_t next = largest + 1;
    if (next <= 9999998)
        next += antpat::kLocalBase;
    if (next > INT32_MAX)
        throw std::runtime_error("no pattern number is left in " + famPath.toStdString());
    return static_cast<std::int32_t>(next);
}

void SaveLocalPattern(const QString& lpfPath, const QString& famPath, std::int32_t number, const QString& make,
                      const QString& model, const Pattern360& field)
{
    if (const int a = FirstUnstorable(field); a >= 0)
        throw PatternNotStorable(a, field[static_cast<std::size_t>(a)]);
    const auto rec = antpat::PackAntPatRecord(number, field);
    const auto desc = antpat::PackAntDescript(number, qvxAntData01::ToCp1252(make).toStdString(),
                                              qvxAntData01::ToCp1252(model).toStdString());
    // Both files are read before either is written, so a read failure leaves both as they were.
    QByteArray pat = ReadWhole(lpfPath);
    QByteArray fam = ReadWhole(famPath);
    pat.append(reinterpret_cast<const char*>(rec.data()), static_cast<qsizetype>(rec.size()));
    fam.append(reinterpret_cast<const char*>(desc.data()), static_cast<qsizetype>(desc.size()));
    FileTools::WriteFileAtomic(lpfPath, pat);
    FileTools::WriteFileAtomic(famPath, fam);
}

ExportKind ExportKindOf(const QString& path)
{
    // Only the part after the last dot counts: "a.b.CSV" exports as csv.
    const QString ext = QFileInfo(path).suffix().toLower();
    if (ext == QLatin1String("apf"))
        return ExportKind::Apf;
    if (ext == QLatin1String("csv"))
        return ExportKind::Csv;
    return ExportKind::None;
}

void ExportApf(const QString& path, const Pattern360& field)
{
    if (const int a = FirstUnstorable(field); a >= 0)
        throw PatternNotStorable(a, field[static_cast<std::size_t>(a)]);
    antpat::WritePatternFile(path, {antpat::PackAntPatRecord(0, field)});
}

void ExportCsv(const QString& path, const Pattern360& field, const Pattern360& dB)
{
    if (path.size() < 5)
        return;
    FileTools::WriteFileAtomic(path, qvxAntData01::PatternCsvText(field, dB));
}

}  // namespace editant
