/*
 * Keeps antenna patterns and their descriptions in flat files of fixed-size records. The antpat
 * helpers turn numbers and fields into record bytes and back and throw on bad input; the routines
 * of modPropagation and modFMdb do the file work around them and end failures in Trap. Lookups
 * read a pattern file by binary search, which relies on ascending numbers, while description files
 * are scanned from the start. Changes build the complete new content in memory before any file is
 * replaced.
 */
#include "app/terrain/patterns/AntPatterns.h"

#include "app/core/modErrorTrap.h"
#include "app/core/modGlobals.h"
#include "platform/tools/FileTools.h"
#include "platform/ui/MsgBox.h"

#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QMutex>
#include <QSet>
#include <QThread>

#include <cmath>
#include <cstring>
#include <stdexcept>

namespace antpat {

namespace {

// Goes through an unsigned copy so that shifting a negative number is well defined. 258 is stored
// as the bytes 2, 1, 0, 0 on any host.
void PutI32(std::uint8_t* p, std::int32_t v)
{
    const auto u = static_cast<std::uint32_t>(v);
    for (int i = 0; i < 4; ++i)
        p[i] = static_cast<std::uint8_t>(u >> (8 * i));
}

std::int32_t GetI32(const std::uint8_t* p)
{
    std::uint32_t u = 0;
    // Each byte is widened before the shift; as a plain int, a high byte of 128 or more would be
    // shifted into the sign bit.
    for (int i = 0; i < 4; ++i)
        u |= static_cast<std::uint32_t>(p[i]) << (8 * i);
    return static_cast<std::int32_t>(u);
}

// Cuts or pads to exactly n characters, so the fields after it keep their offsets: "AB" with n = 3
// becomes "AB" and one blank.
std::string Fixed(const std::string& s, std::size_t n)
{
    std::string r = s.substr(0, std::min(n, s.size()));
    r.resize(n, ' ');
    return r;
}

}  // namespace

bool IsApfFile(const QString& path)
{
    // Takes the name without its folder first, so a dot in a folder name does not count. The
    // comparison is case sensitive: "x.apf" passes, "x.APF" does not.
    const QString name = QFileInfo(path).fileName();
    const qsizetype dot = name.lastIndexOf(QLatin1Char('.'));
    return dot >= 0 && name.mid(dot + 1) == QLatin1String("apf");
}

std::array<std::uint8_t, kRecordSize> PackAntPatRecord(std::int32_t number, std::span<const float> values)
{
    if (values.size() < 360)
        throw std::out_of_range("Subscript out of range");
    std::array<std::uint8_t, kRecordSize> r{};
    PutI32(r.data(), number);
    // Four fields share one 40-bit group. Fields 1.0, 0.5, 0, 0 give 1000 + 500 * 1024 = 513000,
    // written as the bytes E8 D3 07 00 00.
    for (int g = 0; g < 90; ++g) {
        std::uint64_t v = 0;
        for (int k = 0; k < 4; ++k) {
            const float f = values[static_cast<std::size_t>(4 * g + k)];
            const double q = std::nearbyint(static_cast<double>(f) * 1000.0);
            // The range is tested after rounding, so 1.0234 is stored as 1023 while 1.0236 rounds
            // to 1024 and is refused. The negated form also refuses NaN, which fails both
            // comparisons.
            if (!(q >= 0 && q <= 1023))
                throw std::out_of_range("Antenna pattern value " + std::to_string(f) + " at azimuth " +
                                        std::to_string(4 * g + k) + " is outside 0 to 1.023");
            v |= static_cast<std::uint64_t>(q) << (10 * k);
        }
        for (int b = 0; b < 5; ++b)
            r[static_cast<std::size_t>(4 + 5 * g + b)] = static_cast<std::uint8_t>(v >> (8 * b));
    }
    return r;
}

AntPattern UnpackAntPatRecord(std::span<const std::uint8_t> record, std::int32_t* number)
{
    if (record.size() < kRecordSize)
        throw std::out_of_range("Input past end of file");
    if (number)
        *number = GetI32(record.data());
    AntPattern out{};
    for (int g = 0; g < 90; ++g) {
        std::uint64_t v = 0;
        for (int b = 0; b < 5; ++b)
            v |= static_cast<std::uint64_t>(record[static_cast<std::size_t>(4 + 5 * g + b)]) << (8 * b);
        // The mask keeps a field's own 10 bits, so every bit pattern decodes to something from 0
        // to 1.023 and needs no range check.
        for (int k = 0; k < 4; ++k)
            out[static_cast<std::size_t>(4 * g + k)] = static_cast<float>(static_cast<double>((v >> (10 * k)) & 0x3FF) / 1000.0);
    }
    return out;
}

// Neither sorts nor checks the numbers: the caller supplies them ascending, or GetAntPat will miss
// records.
void WritePatternFile(const QString& path, const std::vector<std::array<std::uint8_t, kRecordSize>>& records)
{
    QByteArray b;
    b.reserve(static_cast<qsizetype>(records.size() * kRecordSize));
    for (const auto& r : records)
        b.append(reinterpret_cast<const char*>(r.data()), static_cast<qsizetype>(kRecordSize));
    FileTools::WriteFileAtomic(path, b);
}

std::array<std::uint8_t, kDescriptSize> PackAntDescript(std::int32_t number, const std::string& make,
                                                        const std::string& model)
{
    std::array<std::uint8_t, kDescriptSize> r{};
    PutI32(r.data(), number);
    const std::string m = Fixed(make, 3), t = Fixed(model, 60);
    std::memcpy(r.data() + 4, m.data(), 3);
    std::memcpy(r.data() + 7, t.data(), 60);
    return r;
}

}  // namespace antpat

namespace {

// Call it only from inside a catch block: std::current_exception is null anywhere else.
void Trap(const std::string& where)
{
    bool show = true;
    modErrorTrap::ErrTrap(where, show, std::current_exception());
}

QByteArray ReadAll(const QString& path)
{
    QFile f(path);
    if (!f.open(QIODevice::ReadOnly))
        throw std::runtime_error("File not found: " + path.toStdString());
    return f.readAll();
}

// Marks "no pattern" by the -1 in element 0, which callers must test, since the other fields look
// like a full circle. Needs at least 360 elements.
void NotFound(std::span<float> values)
{
    for (std::size_t i = 1; i < 360; ++i)
        values[i] = 1.0f;
    values[0] = -1.0f;
}

// A pattern file that is not there is the user's to mend, not a fault of the
// program: it is named with what to do, once a file (a study asks it for
// every station), and logged; a worker thread only logs it.
void TellMissingPatternFile(const QString& path)
{
    static QMutex lock;
    static QSet<QString> told;
    {
        QMutexLocker hold(&lock);
        if (told.contains(path))
            return;
        told.insert(path);
    }
    const QString text =
        QStringLiteral("The antenna pattern file %1 is missing: no directional pattern can be read from it, and the "
                       "stations that name one are taken as not found in it.\r\nPut the file back, or choose the "
                       "station database again with Tools > Select Database...: the program takes the pattern file "
                       "of the same name beside it.")
            .arg(QDir::toNativeSeparators(path));
    modErrorTrap::WriteErrorLog("Antenna patterns: " + text.toStdString());
    if (QCoreApplication::instance() && QThread::currentThread() == QCoreApplication::instance()->thread())
        MsgBox(text, vbOKOnly + vbExclamation, QStringLiteral("Antenna Pattern File Missing"));
}

}  // namespace

namespace modPropagation {

QString ProgramPatternFile() { return QDir(Globals().gResourceFolder).filePath(QStringLiteral("fcc.pat")); }
QString ProgramDescriptionFile() { return QDir(Globals().gResourceFolder).filePath(QStringLiteral("fcc.fam")); }

void GetAntPat(const QString& path, std::int32_t number, std::span<float> values)
{
    if (values.size() < 360)
        return;
    // Answered before the file is touched, so number 0 needs no file. In an ".apf" file 0 is an
    // ordinary number and is searched for.
    if (number == 0 && !antpat::IsApfFile(path)) {
        for (std::size_t i = 0; i < 360; ++i)
            values[i] = 1.0f;
        return;
    }
    if (!QFileInfo(path).isFile()) {
        if (path != ProgramPatternFile())
            TellMissingPatternFile(path);
        NotFound(values);
        return;
    }
    // Names the stage in the trap's location text: 3 while searching, 4 while unpacking, 5 once
    // the search has ended without a match.
    int step = 3;
    try {
        QFile f(path);
        if (!f.open(QIODevice::ReadOnly))
            throw std::runtime_error("File not found: " + path.toStdString());
        // Whole records only; leftover bytes at the end are ignored. An empty file gives hi = -1,
        // so the loop is skipped and the not-found pattern results.
        const qint64 n = f.size() / static_cast<qint64>(antpat::kRecordSize);
        qint64 lo = 0, hi = n - 1;
        std::array<std::uint8_t, antpat::kRecordSize> rec{};
        while (lo <= hi) {
            // With 5 records the first probe is index 2; a larger wanted number moves lo to 3, a
            // smaller one moves hi to 1. Only the probed records are read from disk.
            const qint64 mid = lo + (hi - lo) / 2;
            if (!f.seek(mid * static_cast<qint64>(antpat::kRecordSize)) ||
                f.read(reinterpret_cast<char*>(rec.data()), static_cast<qint64>(rec.size())) !=
                    static_cast<qint64>(rec.size()))
                throw std::runtime_error("Input past end of file");
            std::int32_t num = 0;
            std::memcpy(&num, rec.data(), 4);
            if (num == number) {
                step = 4;
                const AntPattern p = antpat::UnpackAntPatRecord(rec);
                std::copy(p.begin(), p.end(), values.begin());
                return;
            }
            if (num < number)
                lo = mid + 1;
            else
                hi = mid - 1;
        }
        step = 5;
        NotFound(values);
    } catch (...) {
        // A missing or unreadable file is reported, and the caller gets the
        // not-found pattern rather than whatever its array held before.
        Trap("modPropagation:GetAntPat:" + std::to_string(step));
        NotFound(values);
    }
}

void DelAntPat(const QString& path, std::int32_t number)
{
    int step = 1;
    try {
        const QByteArray b = ReadAll(path);
        const std::size_t n = static_cast<std::size_t>(b.size()) / antpat::kRecordSize;
        if (n == 0)
            return;
        step = 2;
        QByteArray kept;
        std::size_t keptCount = 0;
        for (std::size_t k = 0; k < n; ++k) {
            std::int32_t num = 0;
            std::memcpy(&num, b.constData() + k * antpat::kRecordSize, 4);
            // Records numbered 0 go whenever they are met, and they alone are enough to cause a
            // rewrite.
            if (num == number || num == 0)
                continue;
            ++keptCount;
            // A negative number counts as kept but is not copied: it causes no rewrite by itself,
            // yet drops out of one that another record causes.
            if (num > 0)
                kept.append(b.constData() + k * antpat::kRecordSize, static_cast<qsizetype>(antpat::kRecordSize));
        }
        step = 3;
        if (keptCount == n)
            return;
        step = 4;
        if (QCoreApplication::instance())   // pending window events run once
            QCoreApplication::processEvents();
        // New file first under a temporary name; the old one becomes the
        // ".bak" only once the new one is complete, so a failure never leaves
        // the pattern file missing or partial.
        const QString tmp = FileTools::TemporaryPath(path);
        FileTools::WriteFileAtomic(tmp, kept);
        const QString bak = path + QStringLiteral(".bak");
        // QFile::copy does not overwrite an existing file, so the previous backup has to go first.
        // A failure here or in the copy leaves the pattern file as it was.
        if (QFileInfo::exists(bak) && !QFile::remove(bak))
            throw std::runtime_error("Permission denied: " + bak.toStdString());
        if (!QFile::copy(path, bak))
            throw std::runtime_error("Cannot keep " + bak.toStdString());
        // Up to this rename, path still holds the old records, and by now the backup is complete.
        if (std::rename(tmp.toLocal8Bit().constData(), path.toLocal8Bit().constData()) != 0)
            throw std::runtime_error("Cannot replace " + path.toStdString());
    } catch (...) {
        QFile::remove(path + QStringLiteral(".new"));
        Trap("modPropagation:DelAntPat:" + std::to_string(step));
    }
}

// Here number is both input and output. If the file cannot be read, the error is trapped before
// number, make or model has been changed.
void GetAntDescript(const QString& path, std::int32_t& number, std::string& make, std::string& model)
{
    int step = 2;
    try {
        const bool none = path == ProgramDescriptionFile() && !QFileInfo(path).isFile();
        const QByteArray b = none ? QByteArray() : ReadAll(path);
        const std::size_t n = static_cast<std::size_t>(b.size()) / antpat::kDescriptSize;
        std::int32_t largest = 0;
        bool found = false;
        for (std::size_t k = 0; k < n; ++k) {
            const char* p = b.constData() + k * antpat::kDescriptSize;
            std::int32_t num = 0;
            std::memcpy(&num, p, 4);
            largest = std::max(largest, num);
            // The first match wins, so a later record with the same number is not seen. The texts
            // come back at full width, trailing blanks included.
            if (num == number) {
                make.assign(p + 4, 3);
                model.assign(p + 7, 60);
                found = true;
                break;
            }
        }
        step = 4;
        if (!found) {
            // With records 3 and 8, asking for 5 gives 9; a file with no records gives 1.
            number = largest + 1;
            make.clear();
            model.clear();
        }
        step = 5;
        // Applies to found and newly chosen numbers alike: 7 becomes 2000000007. The limit keeps a
        // number that already carries the base from getting it twice.
        if (path == Globals().gLocalAntDescPath && number < 9999999)
            number += antpat::kLocalBase;
    } catch (...) {
        Trap("modPropagation:GetAntDescript:" + std::to_string(step));
    }
}

void PutAntDescript(const QString& path, std::int32_t number, const std::string& make, const std::string& model)
{
    try {
        // An existing file that cannot be opened throws here, so it is not replaced by one holding
        // just the new record.
        QByteArray b = QFileInfo::exists(path) ? ReadAll(path) : QByteArray();
        const auto r = antpat::PackAntDescript(number, make, model);
        b.append(reinterpret_cast<const char*>(r.data()), static_cast<qsizetype>(r.size()));
        FileTools::WriteFileAtomic(path, b);
    } catch (...) {
        Trap("modPropagation:PutAntDescript:1");
    }
}

void FillInAntPattern(std::span<float> values)
{
    if (values.size() != 361)
        return;
    try {
        // Works on a copy, so the caller's span changes only when the whole circle is filled.
        std::array<float, 361> w{};
        std::copy(values.begin(), values.end(), w.begin());
        auto v = [&w](int az) -> float& { return w[static_cast<std::size_t>(az + 1)]; };
        // Azimuth 0 must be known because it both starts the walk and closes the circle. The
        // negated test counts NaN as missing too.
        if (!(v(0) > -1.0f)) {
            values[0] = -1.0f;
            return;
        }
        int p = 0;
        // p stands on a known azimuth and q runs to the next one, or to 360, which stands for
        // azimuth 0 again. With 0.6 at 356, 1.0 at 0 and nothing between, d is 0.1 and 357 to 359
        // become 0.7, 0.8 and 0.9. If only azimuth 0 is known, its value fills the circle.
        while (p < 360) {
            int q = p + 1;
            while (q < 360 && !(v(q) > -1.0f))
                ++q;
            const double vq = q == 360 ? v(0) : v(q);
            if (q - p >= 2) {
                const double d = (vq - v(p)) / (q - p);
                double acc = d;
                for (int k = 1; k < q - p; ++k, acc += d)
                    v(p + k) = static_cast<float>(v(p) + acc);
            }
            p = q;
        }
        std::copy(w.begin(), w.end(), values.begin());
    } catch (...) {
        Trap("modPropagation:FillInAntPattern:1");
        values[0] = -1.0f;
    }
}

}  // namespace modPropagation

namespace modFMdb {

void PutAntPat(const QString& path, std::int32_t number, std::span<const float> values)
{
    try {
        // Packing comes first, so a refused value throws before the file is read or written.
        const auto r = antpat::PackAntPatRecord(number, values);
        QByteArray b = QFileInfo::exists(path) ? ReadAll(path) : QByteArray();
        // The record goes at the end without sorting; GetAntPat's search can rely on finding it
        // only if number is above those already in the file.
        b.append(reinterpret_cast<const char*>(r.data()), static_cast<qsizetype>(r.size()));
        FileTools::WriteFileAtomic(path, b);
    } catch (...) {
        Trap("modFMdb:PutAntPat:1");
    }
}

}  // namespace modFMdb
