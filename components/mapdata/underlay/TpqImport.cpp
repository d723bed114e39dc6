/*
 * Turns ".tpq" map files into stored tiles and rebuilds the tile index from tile files. For one
 * map file the name, and for some series the header, gives a grid; the JPEG images are cut out in
 * file order, and an image's position in that order decides its place in the grid. TPQtoULY passes
 * the images on to MakeTLYFile with a single index batch, and ProcessTPQfromDisk repeats this for
 * the matching files below a folder, collecting errors as texts. RegenerateIndex needs no map
 * files: it reads the bounds from the tiles' trailers and swaps in the finished index.
 */
#include "components/mapdata/underlay/TpqImport.h"
#include "platform/tools/FileTools.h"

#include <QDir>
#include <QDirIterator>
#include <QFile>
#include <QFileInfo>
#include <QTemporaryDir>
#include <QtEndian>

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstring>
#include <stdexcept>

namespace modTPQ {

namespace {

// Four bytes that are not read, then four doubles: 4 + 4 * 8 = 36.
constexpr int kHeaderBytes = 36;
// No real disk holds a file with more images than this; a header that asks
// for more columns is not a usable area.
constexpr int kMaxColumns = 10000;

double DoubleAt(const QByteArray& b, int offset)
{
    // Needs 8 bytes from the offset on; ReadTpqHeader checks the size before calling.
    const quint64 bits = qFromLittleEndian<quint64>(b.constData() + offset);
    double v = 0;
    std::memcpy(&v, &bits, sizeof v);
    return v;
}

unsigned char At(const QByteArray& b, qint64 i)
{
    // A plain char may be signed, and 0xFF would then compare as -1 and never equal a marker byte.
    return static_cast<unsigned char>(b.at(i));
}

// The end (exclusive, after FF D9) of the JPEG image whose FF D8 is at start;
// nullopt when the segments run past the data or break the marker syntax.
std::optional<qint64> WalkJpeg(const QByteArray& b, qint64 start)
{
    const qint64 n = b.size();
    // Steps over the FF D8. From here on, each turn of the outer loop starts on the FF of a
    // marker.
    qint64 p = start + 2;
    for (;;) {
        if (p >= n || At(b, p) != 0xFF)
            return std::nullopt;
        while (p < n && At(b, p) == 0xFF)
            ++p;  // fill bytes before a marker
        if (p >= n)
            return std::nullopt;
        const unsigned char m = At(b, p++);
        if (m == 0xD9)
            return p;
        if (m == 0x01 || (m >= 0xD0 && m <= 0xD7))
            continue;  // markers without a length
        if (m == 0x00 || m == 0xD8)
            return std::nullopt;
        if (p + 2 > n)
            return std::nullopt;
        // Big-endian, and the length counts its own two bytes. Since p stands on the length field,
        // 00 10 moves p by 16 to the next marker. Skipping by length also passes over an FF D9
        // inside a segment, such as that of an embedded thumbnail.
        const int length = (At(b, p) << 8) | At(b, p + 1);
        if (length < 2 || p + length > n)
            return std::nullopt;
        p += length;
        // Only a start of scan (DA) is followed by data without a length, which has to be searched
        // byte by byte.
        if (m != 0xDA)
            continue;
        // Entropy-coded data runs to the next marker that is neither a
        // stuffed zero nor a restart.
        for (;;) {
            if (p + 1 >= n)
                return std::nullopt;
            if (At(b, p) == 0xFF) {
                const unsigned char next = At(b, p + 1);
                if (next == 0x00 || (next >= 0xD0 && next <= 0xD7)) {
                    p += 2;
                    continue;
                }
                if (next == 0xFF) {
                    // One step only: the second FF may itself be the start of the marker.
                    ++p;
                    continue;
                }
                // Leaves p on the marker's FF for the outer loop, so images with several scans are
                // followed to their end.
                break;
            }
            ++p;
        }
    }
}

// "LL" and "LLL" of a quad name: characters 2-3 and 4-6 as whole numbers.
bool Degrees(const QString& name, int& ll, int& lll)
{
    if (name.size() < 6)
        return false;
    bool ok1 = false, ok2 = false;
    const QString a = name.mid(1, 2), b = name.mid(3, 3);
    // Checked by hand because toInt would also take a sign, as in "+7". "Q37122C4" gives 37 and
    // 122.
    for (QChar c : a + b)
        if (c < QLatin1Char('0') || c > QLatin1Char('9'))
            return false;
    ll = a.toInt(&ok1);
    lll = b.toInt(&ok2);
    return ok1 && ok2;
}

bool LetterDigit(const QString& name, const char* letters)
{
    if (name.size() < 2 || name.at(1) < QLatin1Char('0') || name.at(1) > QLatin1Char('9'))
        return false;
    // strchr also finds the terminating zero of the list, and toLatin1 gives 0 for a character
    // outside Latin-1, so 0 is ruled out separately.
    return std::strchr(letters, name.at(0).toLatin1()) != nullptr && name.at(0).toLatin1() != 0;
}

bool UsableHeader(const std::optional<TpqHeader>& h)
{
    if (!h)
        return false;
    // Finite values of at most 360 also keep the later conversions to int and long within range.
    for (double v : {h->west, h->north, h->east, h->south})
        if (!std::isfinite(v) || std::fabs(v) > 360)
            return false;
    return true;
}

int Columns(double value)
{
    // Callers pass the column count less one. An area 6 degrees wide gives 5 + 1 = 6 columns of
    // one degree, or 11 + 1 = 12 of half a degree.
    return static_cast<int>(std::nearbyint(value)) + 1;
}

QString Digits(double value, int width)
{
    return QStringLiteral("%1").arg(static_cast<long>(std::nearbyint(std::fabs(value))), width, 10, QChar('0'));
}

}  // namespace

std::optional<TpqHeader> ReadTpqHeader(const QByteArray& bytes)
{
    if (bytes.size() < kHeaderBytes)
        return std::nullopt;
    // The values are taken as they stand; GridOfTpq has them checked by UsableHeader in the branch
    // that depends on them.
    return TpqHeader{DoubleAt(bytes, 4), DoubleAt(bytes, 12), DoubleAt(bytes, 20), DoubleAt(bytes, 28)};
}

JpegScan FindJpegImages(const QByteArray& bytes)
{
    JpegScan scan;
    static const QByteArray soi("\xFF\xD8\xFF", 3);
    qint64 from = 0;
    for (;;) {
        const qint64 start = bytes.indexOf(soi, from);
        if (start < 0)
            break;
        const auto end = WalkJpeg(bytes, start);
        // The scan ends here because a lost image would shift the numbering, and with it the map
        // position, of those after it. Images found before stay valid.
        if (!end) {
            scan.damaged = true;
            scan.damagedAt = start;
            break;
        }
        scan.images.push_back({start, *end - start});
        // Continuing after the end, not after the start, keeps a thumbnail inside an image from
        // counting as an image.
        from = *end;
    }
    return scan;
}

std::optional<TpqGrid> GridOfTpq(const QString& baseName, const std::optional<TpqHeader>& header)
{
    const QString name = baseName.toUpper();
    TpqGrid g;
    g.imageName = name;
    int ll = 0, lll = 0;
    // Must come before the "_MAP1" test, which this name would pass too. The grid is fixed and
    // needs no header: 12 columns of about 4.926 degrees reach from -125.099 to about -65.99.
    if (name.contains(QLatin1String("US1_MAP1"))) {
        g.series = 1;
        g.north = 50;
        g.west = -125.099337748;
        g.tileHeight = 256.0 / 396.0 * 5;
        g.tileWidth = 298.0 / 302.5 * 5;
        g.columns = 12;
    } else if (name.contains(QLatin1String("_MAP1")) || name.contains(QLatin1String("_MAP2")) ||
               name.contains(QLatin1String("_MAP3"))) {
        if (!UsableHeader(header))
            return std::nullopt;
        const TpqHeader& h = *header;
        g.north = h.north;
        g.west = h.west;
        if (name.contains(QLatin1String("_MAP1"))) {
            g.series = 1;
            // The header's area is the size of one tile, so the first image covers it and the
            // second lies directly east of it.
            g.tileHeight = std::fabs(h.north - h.south);
            g.tileWidth = std::fabs(h.west - h.east);
            g.columns = 2;
        } else if (name.contains(QLatin1String("_MAP2"))) {
            g.series = 2;
            g.tileHeight = g.tileWidth = 1;
            g.columns = Columns(std::fabs(h.west - h.east) - 1);
        } else {
            g.series = 3;
            g.tileHeight = g.tileWidth = 0.5;
            g.columns = Columns(2 * std::fabs(h.west - h.east) - 1);
            // Gives the images a name in the form of the F files: south 35 and east -115 make
            // "F35115A1". The F lets SeriesOfImageName arrive at series 3 again.
            g.imageName = QStringLiteral("F") + Digits(h.south, 2) + Digits(h.east, 3) + QStringLiteral("A1");
        }
    } else if (LetterDigit(name, "G") && Degrees(name, ll, lll)) {
        // "G37122A1" starts at north 38, west -123, with two half-degree columns. The letter
        // becomes F, since G means no series to SeriesOfImageName.
        g = {3, ll + 1.0, -lll - 1.0, 0.5, 0.5, 2, QLatin1Char('F') + name.mid(1)};
    } else if (LetterDigit(name, "F") && Degrees(name, ll, lll)) {
        // Five degrees wide: "F35115A1" starts at north 40, west -120, with ten half-degree
        // columns.
        g = {3, ll + 5.0, -lll - 5.0, 0.5, 0.5, 10, name};
    } else if (LetterDigit(name, "KC") && Degrees(name, ll, lll) && name.size() >= 8) {
        // The letter before the last character picks the half of the degree: "K37122A1" has its
        // north edge at 37.5, any letter but A puts it at 38.
        const double north = name.at(name.size() - 2) == QLatin1Char('A') ? ll + 0.5 : ll + 1.0;
        g = {4, north, -lll - 1.0, 1.0 / 16, 1.0 / 16, 16, QLatin1Char('K') + name.mid(1)};
    } else if (LetterDigit(name, "QN") && Degrees(name, ll, lll) && name.size() >= 8) {
        // "A" to "H" become 1 to 8, counted northwards, and the digit counts westwards. "Q37122C4"
        // gives r = 3 and c = 4, so north 37.375 and west -122.5.
        const int r = name.at(name.size() - 2).unicode() - 64;
        const int c = name.at(name.size() - 1).unicode() - '0';
        if (r < 1 || r > 8 || c < 1 || c > 8)
            return std::nullopt;
        g = {5, ll + r / 8.0, -lll - c / 8.0, 1.0 / 80, 1.0 / 40, 5, QLatin1Char('Q') + name.mid(1)};
    } else {
        return std::nullopt;
    }
    // The negated comparison also rejects NaN. At least one column is required because TileOfImage
    // divides by the count.
    if (!(g.tileHeight > 0) || !(g.tileWidth > 0) || !std::isfinite(g.tileHeight) || !std::isfinite(g.tileWidth) ||
        g.columns < 1 || g.columns > kMaxColumns)
        return std::nullopt;
    return g;
}

modTOPO::TileBounds TileOfImage(const TpqGrid& grid, int k)
{
    // Images run from west to east, then row by row southwards. For "Q37122C4" image 7 (from 0)
    // falls in column 2, row 1: north 37.3625, west -122.45, south 37.35, east -122.425.
    const int column = k % grid.columns;
    const int row = k / grid.columns;
    modTOPO::TileBounds b;
    b.north = grid.north - row * grid.tileHeight;
    b.west = grid.west + column * grid.tileWidth;
    b.south = b.north - grid.tileHeight;
    b.east = b.west + grid.tileWidth;
    return b;
}

TpqConversion TPQtoULY(const QString& path)
{
    TpqConversion out;
    const QFileInfo info(path);
    QFile f(path);
    if (!f.open(QIODevice::ReadOnly)) {
        out.error = QStringLiteral("Cannot read %1.").arg(info.fileName());
        return out;
    }
    const QByteArray bytes = f.readAll();
    f.close();
    const auto grid = GridOfTpq(info.completeBaseName(), ReadTpqHeader(bytes));
    if (!grid) {
        out.error = QStringLiteral("%1 is not a map file of a known series.").arg(info.fileName());
        return out;
    }
    const JpegScan scan = FindJpegImages(bytes);
    out.images = static_cast<int>(scan.images.size());
    // A file whose very first image is damaged goes on: the loop then has nothing to do and the
    // message at the end names image 1.
    if (scan.images.empty() && !scan.damaged) {
        out.error = QStringLiteral("%1 holds no map images.").arg(info.fileName());
        return out;
    }
    QTemporaryDir work;
    if (!work.isValid()) {
        out.error = QStringLiteral("No temporary folder for %1.").arg(info.fileName());
        return out;
    }
    // The whole file goes into the index in one transaction: a failure on the
    // way leaves the index as it was (tiles already written stay on disk,
    // unlisted, and are written over when the file is imported again).
    std::optional<modTOPO::TopoIndexBatch> batch;
    try {
        batch.emplace();
    } catch (const std::exception& e) {
        out.error = QStringLiteral("Cannot open the tile index for %1: %2")
                        .arg(info.fileName(), QString::fromStdString(e.what()));
        return out;
    }
    int stored = 0;
    for (int k = 0; k < out.images; ++k) {
        const JpegSpan& span = scan.images[static_cast<std::size_t>(k)];
        // The number keeps the tiles of one map file apart, and the grid's name carries the
        // series: the eighth image of "Q37122C4" becomes "n8Q37122C4.jpg".
        const QString image =
            work.filePath(QStringLiteral("n%1%2.jpg").arg(k + 1).arg(grid->imageName));
        QFile img(image);
        if (!img.open(QIODevice::WriteOnly) ||
            img.write(bytes.constData() + span.start, span.length) != span.length) {
            out.error = QStringLiteral("Cannot write an image of %1.").arg(info.fileName());
            return out;
        }
        // Closed first, as MakeTLYFile packs the image by its path and needs all bytes on disk.
        img.close();
        QString why;
        if (!modTOPO::MakeTLYFile(TileOfImage(*grid, k), image, &why, nullptr, &*batch)) {
            out.error = QStringLiteral("Image %1 of %2: %3").arg(k + 1).arg(info.fileName(), why);
            return out;
        }
        ++stored;
        QFile::remove(image);
    }
    try {
        batch->Commit();
    } catch (const std::exception& e) {
        out.error = QStringLiteral("Cannot save the tile index for %1: %2")
                        .arg(info.fileName(), QString::fromStdString(e.what()));
        return out;
    }
    // Set only after the commit, so an import that ended early reports no tiles. With a damaged
    // image both tiles and error can be filled.
    out.tiles = stored;
    if (scan.damaged)
        out.error = QStringLiteral("Image %1 of %2 is damaged or cut short; the images before it were stored.")
                        .arg(out.images + 1)
                        .arg(info.fileName());
    return out;
}

// The series comes from the caller and is not checked against the file's name. False means that a
// tile with these bounds is indexed already.
bool AddTLYfileToIndex(const QString& tilePath, int series, const QString& indexPath)
{
    const auto bounds = modTOPO::ReadTileTrailer(tilePath);
    if (!bounds)
        throw std::runtime_error("No bounds in the tile file " + tilePath.toStdString());
    return modTOPO::InsertTopoIndex(series, tilePath, *bounds, indexPath);
}

bool FileOfSeries(const QString& fileName, const QString& series)
{
    const QString name = fileName.toUpper();
    const QString s = series.toUpper();
    // An empty series must be refused here, since every name starts with an empty string.
    if (!name.endsWith(QLatin1String(".TPQ")) || s.isEmpty())
        return false;
    // "_MAP2" is looked for anywhere in the name, a letter code only at its start, so "Q" takes
    // "q37122c4.tpq".
    if (s.startsWith(QLatin1Char('_')))
        return name.contains(s);
    return name.startsWith(s);
}

ImportReport ProcessTPQfromDisk(const QString& series, const QString& folder, int expected,
                                const ImportProgress& progress)
{
    ImportReport report;
    QStringList folders{folder};
    QDirIterator it(folder, QDir::Dirs | QDir::NoDotAndDotDot | QDir::Hidden, QDirIterator::Subdirectories);
    QStringList below;
    while (it.hasNext()) {
        const QString f = it.next();
        // Linked folders are listed by the iterator though not entered; leaving them out avoids
        // importing the same files under a second path.
        if (!it.fileInfo().isSymLink())
            below << f;
    }
    // Directory order depends on the file system; sorting makes the order of import repeatable.
    below.sort();
    folders << below;
    for (const QString& f : folders) {
        const QFileInfoList files = QDir(f).entryInfoList(QDir::Files | QDir::Hidden, QDir::Name);
        for (const QFileInfo& file : files) {
            if (FileOfSeries(file.fileName(), series)) {
                const TpqConversion c = TPQtoULY(file.absoluteFilePath());
                report.tiles += c.tiles;
                if (!c.error.isEmpty())
                    report.errors << c.error;
                ++report.files;
            }
            // 3 files of 8 expected give 37.5, rounded to 38. Without an expected count the value
            // stays 0, and more files than expected stop at 100.
            const int percent =
                expected > 0 ? std::clamp(static_cast<int>(std::lround(100.0 * report.files / expected)), 0, 100) : 0;
            // Called for each file looked at, of the series or not. A false answer stops the run
            // after the current file, and what was imported so far stays.
            if (progress && !progress(file.fileName(), percent))
                return report;
        }
    }
    return report;
}

RegenReport RegenerateIndex(bool deleteArchives)
{
    RegenReport report;
    const QString topo = modTOPO::TopoFolder();
    QDir().mkpath(topo);
    const QDir dir(topo);
    const QString indexPath = dir.filePath(QStringLiteral("TOPOMapIndex.mdb"));
    // The new index grows under another name, so the one in use stays untouched until the rename.
    const QString building = FileTools::TemporaryPath(indexPath);
    // CreateTopoIndex throws when its file exists, so a leftover of an interrupted run has to go
    // first.
    QFile::remove(building);
    modTOPO::CreateTopoIndex(building);
    QStringList archives;
    auto enter = [&](const QString& folder, int series, const QString& archiveSuffix) {
        for (const QFileInfo& f : QDir(folder).entryInfoList(QDir::Files, QDir::Name)) {
            if (f.suffix() == archiveSuffix) {
                // Only noted here; deletion waits until the new index is in place.
                archives << f.absoluteFilePath();
            } else if (f.suffix() == QLatin1String("tly")) {
                // Caught for each tile, so that one unreadable trailer is reported and the rest
                // are still entered.
                try {
                    AddTLYfileToIndex(f.absoluteFilePath(), series, building);
                    // Counts the tile files taken without an error, including one whose bounds
                    // were already in the new index.
                    ++report.tiles;
                } catch (const std::exception& e) {
                    report.errors << QString::fromStdString(e.what());
                }
            }
        }
    };
    try {
        for (int series = 1; series <= 5; ++series) {
            const QString folder = dir.filePath(QStringLiteral("Map%1").arg(series));
            if (!QFileInfo(folder).isDir())
                continue;
            if (series <= 3) {
                // Series 1 to 3 keep their tiles directly in the series folder, 4 and 5 one level
                // down in degree cells, as TileFolder places them.
                enter(folder, series, QStringLiteral("archive"));
            } else {
                for (const QFileInfo& cell : QDir(folder).entryInfoList(QDir::Dirs | QDir::NoDotAndDotDot, QDir::Name))
                    enter(cell.absoluteFilePath(), series, QStringLiteral("Archive"));
            }
        }
    } catch (...) {
        QFile::remove(building);
        throw;
    }
    const QString backup = dir.filePath(QStringLiteral("TOPOMapBackup.mdb"));
    if (QFileInfo::exists(indexPath)) {
        // QFile::copy does not overwrite, so the previous backup is removed first. If the copy
        // then fails, the new index is dropped and the old one stays in use.
        QFile::remove(backup);
        if (!QFile::copy(indexPath, backup)) {
            QFile::remove(building);
            throw std::runtime_error("Cannot keep a backup of " + indexPath.toStdString());
        }
    }
    // rename(2) replaces the old index in one step.
    if (std::rename(QFile::encodeName(building).constData(), QFile::encodeName(indexPath).constData()) != 0) {
        QFile::remove(building);
        throw std::runtime_error("Cannot put the new index in place: " + indexPath.toStdString());
    }
    // Last of all, so that a failure in any earlier step leaves the archives on disk.
    if (deleteArchives)
        for (const QString& a : archives)
            report.archivesDeleted += QFile::remove(a) ? 1 : 0;
    return report;
}

}  // namespace modTPQ
