/*
 * Holds the open job's map layers, markers and chosen places in one global object and fills them
 * from files and the job database. LoadMapArray reads the six layer files through ReadLayer, which
 * turns separators into pen-up marks, and then calls LoadMarkers. SetCityOfLicense stores the
 * chosen places and lets a registered extractor produce their borders, so SetPlaceBorderExtractor
 * has to come first for borders to be made.
 */
#include "app/allocation/modJobLayers.h"

#include "platform/db/Database.h"
#include "platform/db/Statement.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>

#include <cmath>
#include <cstring>

namespace modJobLayers {

namespace {
JobLayers gLayers;
PlaceBorderExtractor gExtractor;

// The 4-byte little-endian float at a byte offset; 0 past the end.
float FloatAt(const QByteArray& b, qsizetype pos)
{
    // ReadLayer relies on this zero: reading beyond the data yields (0, 0), which is its end
    // condition.
    if (pos < 0 || pos + 4 > b.size())
        return 0.0f;
    // The value is assembled from the highest byte down, so the result does not depend on the
    // machine's byte order: 00 00 80 3F gives 0x3F800000, which is 1.0. The cast to an unsigned
    // byte prevents sign extension from spoiling the higher bits.
    std::uint32_t u = 0;
    for (int k = 3; k >= 0; --k)
        u = (u << 8) | static_cast<std::uint8_t>(b[pos + k]);
    float f = 0;
    std::memcpy(&f, &u, sizeof f);
    return f;
}
}  // namespace

const char* Extension(LayerId id)
{
    // Indexed by LayerId, so the order must follow the enum.
    static const char* const ext[LayerCount] = {".mst", ".mco", ".mr1", ".mr2", ".mrr", ".mhy"};
    return ext[id];
}

int HeadBytes(LayerId id) { return id == States || id == Counties ? 12 : 4; }

JobLayers& Layers() { return gLayers; }

void ResetLayers()
{
    // The global is assigned to, not replaced, so references from Layers() stay valid, but
    // pointers into its vectors do not. The extractor is dropped too and must be registered again.
    gLayers = JobLayers{};
    gExtractor = nullptr;
}

Layer ReadLayer(const QByteArray& bytes, int headBytes)
{
    Layer out;
    out.ok = true;
    // Each column takes eight bytes, so this is an estimate of the final size; the loop still
    // grows the vector when more are needed.
    const auto capacity = static_cast<std::size_t>(std::max<long long>(0, std::llround(bytes.size() / 8.0)));
    out.points.assign(capacity + 2, LayerPoint{});
    std::size_t i = 0;
    // With a 4-byte head the first vertex is at byte 8. A file of one chain with two vertices has
    // 24 bytes: columns come from bytes 8 and 16, then byte 24 is past the end and gives the
    // closing (0, 0), so count is 3. An empty file gives count 1.
    qsizetype pos = 4 + headBytes;   // the first separator and head
    for (;;) {
        const float x = FloatAt(bytes, pos);
        const float y = FloatAt(bytes, pos + 4);
        const qsizetype separator = pos;
        pos += 8;
        if (i >= out.points.size())
            out.points.resize(i + 1);
        out.points[i] = LayerPoint{x, y};
        ++i;
        if (x != 0.0f)
            continue;
        // At a separator x is the stored 0 and y is the first item of the next head, the chain's
        // id. A nonzero id makes the mark column; an id of 0 ends the layer just as the end of the
        // data does.
        if (y == 0.0f)
            break;
        pos = separator + 4 + headBytes;   // a chain mark: skip to the chain's first vertex
    }
    out.count = static_cast<std::int32_t>(i);
    out.points.resize(i + 1);   // columns 0 .. count, the last never written
    return out;
}

void LoadMapArray(const QString& folder, const QString& jobFilePath, const QString& jobDbPath)
{
    // Only the last suffix is removed, so a job file named "a.b.c" looks for "a.b.mst" and its
    // companions.
    const QString base = QDir(folder).filePath(QFileInfo(jobFilePath).completeBaseName());
    for (int id = 0; id < LayerCount; ++id) {
        Layer& layer = gLayers.layers[static_cast<std::size_t>(id)];
        QFile f(base + QString::fromLatin1(Extension(static_cast<LayerId>(id))));
        if (!f.exists()) {
            layer.ok = false;
            continue;
        }
        // An existing file that cannot be opened stops the load: layers already read keep their
        // new contents, while later layers and the markers are not touched.
        if (!f.open(QIODevice::ReadOnly))
            throw std::runtime_error("Cannot read " + f.fileName().toStdString());
        layer = ReadLayer(f.readAll(), HeadBytes(static_cast<LayerId>(id)));
    }
    LoadMarkers(jobDbPath);
}

void LoadMarkers(const QString& jobDbPath)
{
    gLayers.gMarkerCount = 0;
    // Rows collect in a local list that starts with the unused entry 0 and is moved into the
    // global only at the end. An exception halfway cuts it back to that entry, so a partial list
    // is never shown.
    std::vector<Marker_Type> markers{Marker_Type{}};
    try {
        if (!QFileInfo::exists(jobDbPath))
            throw std::runtime_error("no job database");
        db::Database job(jobDbPath, db::OpenMode::ReadOnly);
        db::Statement st = job.Prepare(QStringLiteral("SELECT * FROM markers;"));
        const bool hasRadius = st.FindColumn(QStringLiteral("RingRadius")) >= 0;
        while (st.Step()) {
            // The size includes entry 0, so the loop stops once 32,750 markers are held. That also
            // keeps the count within its 16-bit field.
            if (markers.size() > 32750)
                break;   // the marker list holds at most 32,750 markers
            Marker_Type m;
            m.name = st.GetText(QStringLiteral("name"));
            // Coordinates are stored in units of 1/14400 degree: 576000 becomes 40 degrees.
            m.lat = static_cast<float>(st.GetDouble(QStringLiteral("lat")) / 14400.0);
            m.lon = static_cast<float>(st.GetDouble(QStringLiteral("lon")) / 14400.0);
            m.ShowDot = st.GetInt(QStringLiteral("ShowDot")) != 0;
            m.ShowRing = st.GetInt(QStringLiteral("ShowRing")) != 0;
            m.RingRadius = hasRadius && !st.IsNull(QStringLiteral("RingRadius")) ? st.GetInt(QStringLiteral("RingRadius")) : 0;
            markers.push_back(m);
        }
    } catch (...) {
        // No markers table or no database: no markers, no message.
        markers.resize(1);
    }
    gLayers.gMarkers = std::move(markers);
    gLayers.gMarkerCount = static_cast<std::int16_t>(gLayers.gMarkers.size() - 1);
}

void SetPlaceBorderExtractor(PlaceBorderExtractor extractor) { gExtractor = std::move(extractor); }

void SetCityOfLicense(const std::vector<std::int32_t>& stCo, const std::vector<std::int32_t>& place,
                      const QString& mplPath)
{
    // Index 0 is not a place, so an input of size 3 holds two. A place list shorter than stCo is
    // filled up with 0.
    const std::size_t n = stCo.empty() ? 0 : stCo.size() - 1;
    gLayers.gCOLStCo.assign(n + 1, 0);
    gLayers.gCOLPlace.assign(n + 1, 0);
    if (n > 0) {
        for (std::size_t i = 1; i <= n; ++i) {
            gLayers.gCOLStCo[i] = stCo[i];
            gLayers.gCOLPlace[i] = i < place.size() ? place[i] : 0;
        }
        if (gExtractor)
            gExtractor(mplPath, gLayers.gCOLStCo, gLayers.gCOLPlace, gLayers.gCOLArray);
    } else {
        gLayers.gCOLArray.assign(1, LayerPoint{});
    }
    // Taken after the extractor has written gCOLArray. Element 0 is not counted, so five points
    // give 4, and the empty check keeps the unsigned subtraction from wrapping.
    gLayers.NumCOLFields = static_cast<std::int32_t>(gLayers.gCOLArray.empty() ? 0 : gLayers.gCOLArray.size() - 1);
}

}  // namespace modJobLayers
