/*
 * Draws the chosen map layers either stacked in one preview image or as one BMP file per layer,
 * polygon or contour. ReadValues checks the dialog's texts and fills Values; MakeFrame turns those
 * into pixel size, map span and centre, and each drawing routine receives that Frame with an open
 * surface. The bit number of a layer ties everything together: it indexes LayerNames, is its place
 * in the flags and is its key in Layers. PreviewLayers and PrintLayers follow separate order
 * tables, and both must open a surface, draw and close it before the image is read.
 */
#include "app/export/LayerExport.h"
#include "platform/tools/FileTools.h"
#include "platform/tools/WrittenOutput.h"

#include "app/map/MapLayers.h"
#include "app/map/modLabelPlacement.h"
#include "platform/ui/DrawSurface.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QImage>
#include <QLocale>
#include <QRegularExpression>

#include <cmath>
#include <stdexcept>

namespace LayerExport {

namespace {

// These are bit positions in the flags and also indexes into LayerNames, so moving a name there
// means changing these and both order tables.
constexpr int kContours = 10, kPolygons = 11;
constexpr int kPopulation = 15, kSpacingRings = 17, kTopo = 18, kCoverageUL = 19, kCoverageLines = 20;

// The routines that place texts remember them by the target's name, so that
// a later text does not cover an earlier one; each picture starts afresh.
const QString kPictureName = QStringLiteral("Picture1");

// An underlay's picture is kept as the background of the picture drawn after it, and its frame is
// drawn after the layer instead of before.
bool IsUnderlay(int bit)
{
    return bit == kPopulation || bit == kTopo || bit == kCoverageUL;
}

// A name part safe to join to a folder: no separators, no "..", no
// characters the usual file systems refuse.
QString Clean(QString name)
{
    static const QRegularExpression bad(QStringLiteral("[\\\\/:*?\"<>|\\x00-\\x1f]"));
    name.replace(bad, QStringLiteral("_"));
    // Repeated because a replacement can leave another pair of dots. An empty name stays empty;
    // callers that need a name must supply one.
    while (name.contains(QLatin1String("..")))
        name.replace(QLatin1String(".."), QLatin1String("_"));
    return name;
}

// Written whole under a temporary name or not at all; the reason is the
// system's (a full disk, a file size limit).
void Save(const QImage& image, const QString& path)
{
    SaveFile file(path);
    // The order matters: commit is reached only when the image was encoded without error, so an
    // incomplete file does not replace an existing one.
    if (file.open(QIODevice::WriteOnly) && image.save(&file, "BMP") && file.commit())
        return;
    // The image writer only says it failed; a trial write finds the reason.
    QString why = WrittenOutput::WriteTrialFailure(path);
    // The trial may succeed where the real write failed, and then the file's own error text is all
    // there is to report.
    if (why.isEmpty())
        why = file.errorString();
    throw std::runtime_error("Cannot write " + path.toStdString() + ": " + why.toStdString());
}

}  // namespace

const QStringList& LayerNames()
{
    static const QStringList names = {
        QStringLiteral("Markers"),      QStringLiteral("Railroads"),    QStringLiteral("Roads 2"),
        QStringLiteral("Roads 1"),      QStringLiteral("County Bdrs"),  QStringLiteral("County Nms"),
        QStringLiteral("State Bdrs"),   QStringLiteral("State Nms"),    QStringLiteral("Lat Lon"),
        QStringLiteral("Scale"),        QStringLiteral("Contours"),     QStringLiteral("Polygons"),
        QStringLiteral("City Names"),   QStringLiteral("Hydrology"),    QStringLiteral("Labels"),
        QStringLiteral("Population"),   QStringLiteral("Census Blks"),  QStringLiteral("Spacing Rngs"),
        QStringLiteral("TOPO! Maps"),   QStringLiteral("Coverage UL"),  QStringLiteral("Coverage Lines"),
        QStringLiteral("ESRI"),         QStringLiteral("Lines & Arrows")};
    return names;
}

std::int32_t Flags(const std::vector<bool>& checked)
{
    // Position i of the list becomes bit i: {true, false, true} gives 5. Entries past kLayerCount
    // are ignored and absent ones count as unticked.
    std::int32_t flags = 0;
    for (std::size_t i = 0; i < checked.size() && i < static_cast<std::size_t>(kLayerCount); ++i)
        if (checked[i])
            flags |= std::int32_t{1} << i;
    return flags;
}

std::optional<double> NumberIn(const QString& text, const valuerange::Range& range)
{
    bool ok = false;
    // A text such as "12,5" is refused rather than read as 12 or 125.
    const double v = text.trimmed().toDouble(&ok);   // the C locale: a decimal point, no separators
    if (!ok || !valuerange::Holds(range, v))
        return std::nullopt;
    return v;
}

ValueError ReadValues(const QString& width, const QString& height, const QString& scaleMillions,
                      const QString& fileBase, const QString& folder, std::int32_t flags, Values& out)
{
    const std::optional<double> wide = NumberIn(width, kWidth_cm);
    const std::optional<double> high = NumberIn(height, kHeight_cm);
    const std::optional<double> scale = NumberIn(scaleMillions, kScale_millions);
    // The first faulty field in this order is the one reported, even when several are wrong.
    if (!wide)
        return ValueError::Width;
    if (!high)
        return ValueError::Height;
    if (!scale)
        return ValueError::Scale;
    if (folder.trimmed().isEmpty() || !QFileInfo(folder).isDir())
        return ValueError::Folder;
    // Filled in a local and copied at the end, so out is untouched whenever an error is returned.
    Values v;
    v.cmWide = *wide;
    v.cmHigh = *high;
    // The dialog gives the scale in millions: 2.5 becomes 2,500,000.
    v.scaleN = *scale * 1'000'000.0;
    v.fileBase = fileBase;
    v.folder = folder;
    v.flags = flags;
    out = v;
    return ValueError::None;
}

QString FileName(const QString& fileBase)
{
    QString name = fileBase;
    // Both kinds of slash count as separators, so a pasted path is reduced to its last part:
    // C:\maps\area gives area.bmp, and a text ending in a slash gives layer.bmp.
    name.replace(QLatin1Char('\\'), QLatin1Char('/'));
    name = Clean(name.section(QLatin1Char('/'), -1));
    if (name.isEmpty())
        name = QStringLiteral("layer");
    // A suffix already present is kept, but the content is BMP whatever it says, because Save
    // names the format itself.
    if (QFileInfo(name).suffix().isEmpty())
        name += QStringLiteral(".bmp");
    return name;
}

double SymbolFactor(double scaleN)
{
    const double n = std::round(scaleN);
    // Written as a negated range test so that NaN, which fails both comparisons, is refused too.
    // The bounds are those of a signed 32-bit integer.
    if (!(n >= -2147483648.0 && n <= 2147483647.0))
        throw std::overflow_error("map scale out of range");
    // Grows with the square root of the scale number: 5,000,000 gives 12 and 1,250,000 gives 6. A
    // scale that rounds to 0 or less falls back to 1.
    const double sff = n > 0 ? 12.0 * std::sqrt(n / 5'000'000.0) : 0.0;
    return sff == 0.0 ? 1.0 : sff;
}

double SpanKm(double twips, double scaleN)
{
    // 567 twips to the centimetre times 100,000 cm to the kilometre is 56,700,000. At a scale of
    // 1,000,000, 5,670 twips (10 cm) span 100 km.
    return twips / 56'700'000.0 * scaleN;
}

const std::vector<std::pair<int, QString>>& ExportOrder()
{
    // The three underlays close the list so that their kept backgrounds cannot show through in
    // other layers' files. With all three ticked, the Topo file also shows Population, and the
    // CoverageUL file shows both. Contours and polygons have no prefix because their files are
    // named after each item.
    static const std::vector<std::pair<int, QString>> order = {
        {21, QStringLiteral("ESRI_")},         {14, QStringLiteral("Labels_")},
        {22, QStringLiteral("LinesArrows_")},  {16, QStringLiteral("CenBlks_")},
        {0, QStringLiteral("Markers_")},       {13, QStringLiteral("Hydro_")},
        {1, QStringLiteral("Rails_")},         {2, QStringLiteral("Roads2_")},
        {3, QStringLiteral("Roads1_")},        {4, QStringLiteral("CountyBorders_")},
        {5, QStringLiteral("CountyNames_")},   {12, QStringLiteral("CityNames_")},
        {6, QStringLiteral("StateBorders_")},  {7, QStringLiteral("StateNames_")},
        {8, QStringLiteral("LatLon_")},        {9, QStringLiteral("Scale_")},
        {kCoverageLines, QStringLiteral("CovLines_")},
        {kSpacingRings, QStringLiteral("SpacingRngs_")},
        {kContours, QString()},
        {kPolygons, QString()},
        {kPopulation, QStringLiteral("Population_")},
        {kTopo, QStringLiteral("Topo!_")},
        {kCoverageUL, QStringLiteral("CoverageUL_")}};
    return order;
}

const std::vector<int>& PreviewOrder()
{
    // Painted from the bottom up: a later entry covers an earlier one, so the coverage underlay
    // lies lowest and the labels and arrows end on top.
    static const std::vector<int> order = {kCoverageUL, kCoverageLines, kTopo, kPopulation, 21, 16, 0, 13, 1, 2,
                                           3, 4, 5, 12, 6, 7, 8, 9, kSpacingRings, kContours, kPolygons, 14, 22};
    return order;
}

bool Layers::Has(int bit) const
{
    if (bit == kContours)
        return static_cast<bool>(contours);
    if (bit == kPolygons)
        return static_cast<bool>(polygons);
    const auto it = single.find(bit);
    // An entry holding an empty function counts as absent, because calling it would throw.
    return it != single.end() && static_cast<bool>(it->second);
}

QString FreeItemPath(const QString& folder, const QString& name, const QString& fileName)
{
    const QDir dir(folder);
    const QString clean = Clean(name);
    QString path = dir.filePath(clean + QLatin1Char('_') + fileName);
    // For polygon WXYZ and map.bmp the tries are WXYZ_map.bmp, WXYZ1_map.bmp, WXYZ2_map.bmp and so
    // on. The limit ends the search with an exception instead of letting it run on.
    for (int n = 1; QFileInfo::exists(path); ++n) {
        if (n > 32767)
            throw std::overflow_error("too many files named " + clean.toStdString());
        path = dir.filePath(clean + QString::number(n) + QLatin1Char('_') + fileName);
    }
    return path;
}

QByteArray InfoBlock(const QDateTime& when, const Values& v, const GeoPlace& centre)
{
    const GeoPlace centre83 = centre.ToNad83();
    // The C locale keeps day and month names in English whatever the desktop is set to.
    const QLocale c = QLocale::c();
    const QString lines[] = {
        c.toString(when.date(), QStringLiteral("dddd, MMM d yyyy")),
        c.toString(when.time(), QStringLiteral("hh:mm:ss AP")),
        QStringLiteral("Scale = ") + QString::number(v.scaleN / 1'000'000.0, 'g', 15),
        QStringLiteral("Width = ") + QString::number(v.cmWide, 'g', 15),
        QStringLiteral("Height = ") + QString::number(v.cmHigh, 'g', 15),
        QStringLiteral("Lat   = ") + QString::number(centre83.Lat(), 'g', QLocale::FloatingPointShortest),
        QStringLiteral("Lon   = ") + QString::number(centre83.Lon(), 'g', QLocale::FloatingPointShortest),
        QString(41, QLatin1Char('='))};
    // The closing row of = signs separates this block from the next one, since PrintLayers appends
    // to the same info file on each run.
    QByteArray out;
    for (const QString& l : lines)
        out += l.toLatin1() + "\r\n";
    return out;
}

namespace {

Frame MakeFrame(const Values& v, const GeoPlace& centre, double dpi)
{
    Frame f;
    // 25.4 cm at 96 dpi gives 960 pixels. The minimum of 1 keeps a tiny size from producing an
    // empty image that cannot be painted on.
    f.widthPx = std::max(1, static_cast<int>(std::lround(v.cmWide / 2.54 * dpi)));
    f.heightPx = std::max(1, static_cast<int>(std::lround(v.cmHigh / 2.54 * dpi)));
    // The span comes from the rounded pixel count, not from the centimetres, so the kilometres
    // match the image that is really drawn.
    f.mapWidthKm = SpanKm(f.widthPx * 1440.0 / dpi, v.scaleN);
    f.mapHeightKm = SpanKm(f.heightPx * 1440.0 / dpi, v.scaleN);
    f.sff = SymbolFactor(v.scaleN);
    // One millimetre on paper is scaleN millimetres on the ground, and a million of those make a
    // kilometre: 2,500,000 gives 2.5.
    f.kmPerMm = v.scaleN / 1'000'000.0;
    f.scaleN = v.scaleN;
    const GeoPlace centre83 = centre.ToNad83();
    f.cntrLat = centre83.Lat();
    f.cntrLon = centre83.Lon();
    return f;
}

// The picture's surface in the map's frame: x km west, y km north of the
// centre.
std::shared_ptr<DrawSurface> OpenPicture(QImage& image, const Frame& f)
{
    auto s = std::make_shared<DrawSurface>(image);
    // Must be the same name that is passed to ClearAllLabels, or the texts remembered for this
    // surface would not be forgotten.
    s->Name = kPictureName;
    // The left edge gets the positive half width and the right edge the negative, which is why x
    // grows towards the west.
    s->Scale(f.mapWidthKm / 2, f.mapHeightKm / 2, -f.mapWidthKm / 2, -f.mapHeightKm / 2);
    return s;
}

// Ends the painting before the image is read; the placed texts let go of
// the surface, which must not outlive its image.
void ClosePicture(Frame& f)
{
    if (!f.surface)
        return;
    f.surface->End();
    maplabels::ClearAllLabels(kPictureName);
    f.surface.reset();
}

}  // namespace

Layers& ProgramLayers()
{
    // One registry for the whole program, created on the first call; the reference stays valid
    // afterwards, so routines can be added to it at any time.
    static Layers layers;
    return layers;
}

QImage PreviewLayers(const Values& v, const GeoPlace& centre, const Layers& layers, double dpi)
{
    Frame f = MakeFrame(v, centre, dpi);
    f.preview = true;
    QImage image(f.widthPx, f.heightPx, QImage::Format_RGB32);
    image.fill(Qt::white);
    // Texts remembered from an earlier picture would otherwise push labels aside in this one.
    maplabels::ClearAllLabels(kPictureName);
    f.surface = OpenPicture(image, f);
    try {
        DrawSurface& s = *f.surface;
        // Drawn first, so the layers may paint over the frame; a printed underlay instead gets its
        // frame on top.
        MapLayers::DrawBorder(s, f.mapWidthKm, f.mapHeightKm, 2, 0, 0xFFFFFF);
        for (const int bit : PreviewOrder()) {
            if (!(v.flags & (std::int32_t{1} << bit)))
                continue;
            if (bit == kContours || bit == kPolygons) {
                const auto& source = bit == kContours ? layers.contours : layers.polygons;
                // A ticked layer without a registered routine is passed over silently, here and
                // for the single layers below.
                if (source)
                    for (const Item& item : source(f))
                        item.draw(s, f);
                continue;
            }
            const auto it = layers.single.find(bit);
            if (it != layers.single.end() && it->second)
                it->second(s, f);
        }
    } catch (...) {
        // The surface paints into the local image, so it must be released before the exception
        // unwinds past that image.
        ClosePicture(f);
        throw;
    }
    ClosePicture(f);
    return image;
}

QStringList PrintLayers(const Values& v, const GeoPlace& centre, const Layers& layers, double dpi,
                        const QDateTime& when)
{
    const QString folder = QDir(v.folder).absolutePath();
    const QString fileName = FileName(v.fileBase);
    Frame f = MakeFrame(v, centre, dpi);

    // A single image is reused for all files, which is what lets an underlay remain as the
    // background of the next picture.
    QImage image(f.widthPx, f.heightPx, QImage::Format_RGB32);
    image.fill(Qt::white);
    QStringList written;
    bool keepUnderlay = false;
    // One picture: white unless an underlay went before, the layer, then the
    // frame on top of the underlays and under everything else.
    auto drawAndSave = [&](int bit, const Draw& draw, const QString& path) {
        if (!keepUnderlay)
            image.fill(Qt::white);
        maplabels::ClearAllLabels(kPictureName);
        f.surface = OpenPicture(image, f);
        try {
            DrawSurface& s = *f.surface;
            if (IsUnderlay(bit)) {
                draw(s, f);
                MapLayers::DrawBorder(s, f.mapWidthKm, f.mapHeightKm, 2, 0, 0xFFFFFF);
            } else {
                MapLayers::DrawBorder(s, f.mapWidthKm, f.mapHeightKm, 2, 0, 0xFFFFFF);
                draw(s, f);
            }
        } catch (...) {
            ClosePicture(f);
            throw;
        }
        ClosePicture(f);
        // Saved only after the surface is closed. A failure here ends the whole export: earlier
        // pictures stay on disk and no info block is added.
        Save(image, path);
        written << path;
        // Set after each picture, so it describes the one just saved when the next begins.
        keepUnderlay = IsUnderlay(bit);
    };
    const QDir dir(folder);
    for (const auto& [bit, prefix] : ExportOrder()) {
        if (!(v.flags & (std::int32_t{1} << bit)))
            continue;
        if (bit == kContours || bit == kPolygons) {
            const auto& source = bit == kContours ? layers.contours : layers.polygons;
            if (!source)
                continue;
            // No surface is open while the source lists its items, unlike in the preview, so a
            // source must leave all drawing to each item's draw function.
            for (const Item& item : source(f)) {
                // A contour's path is fixed, so exporting again replaces its file, while a polygon
                // takes the next free name. The search runs just before each save and therefore
                // sees polygons written earlier in this loop.
                const QString path = bit == kContours
                                         ? dir.filePath(Clean(item.name) + QLatin1Char('_') + fileName)
                                         : FreeItemPath(folder, item.name, fileName);
                drawAndSave(bit, item.draw, path);
            }
            continue;
        }
        const auto it = layers.single.find(bit);
        if (it == layers.single.end() || !it->second)
            continue;   // a layer whose routine has not been registered
        const auto named = layers.prefixes.find(bit);
        // A registered prefix function replaces the table's prefix and is asked at export time;
        // its text is cleaned because it becomes part of a file name. For map.bmp the table's
        // "Rails_" gives Rails_map.bmp.
        const QString layerPrefix = named != layers.prefixes.end() && named->second ? Clean(named->second()) : prefix;
        drawAndSave(bit, it->second, dir.filePath(layerPrefix + fileName));
    }
    // The full picture name is kept inside, giving Info_map.bmp.txt. It is opened for appending,
    // so each completed export adds one block after the earlier ones.
    QFile info(dir.filePath(QStringLiteral("Info_") + fileName + QStringLiteral(".txt")));
    const QByteArray block = InfoBlock(when, v, centre);
    // A short write counts as a failure too, not just a file that will not open.
    if (!info.open(QIODevice::WriteOnly | QIODevice::Append) || info.write(block) != block.size())
        throw std::runtime_error("Cannot write " + info.fileName().toStdString());
    return written;
}

}  // namespace LayerExport
