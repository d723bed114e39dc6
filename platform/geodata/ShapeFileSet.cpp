/*
 * Keeps a list of shape files in the settings store and turns their lines and polygons into one
 * flat run of points for the map. The client title chooses which stored list is used, so it has to
 * be set before the list is read or written. GetLines holds no open files or cached points: a call
 * reads the list again, opens the files in turn and keeps the shapes that meet the view bounds.
 * WhyNotDrawn applies the same open and type tests to a single path and puts the reason into
 * words.
 */
#include "platform/geodata/ShapeFileSet.h"

#include "platform/tools/SettingsStore.h"

#include <shapefil.h>

#include <algorithm>
#include <memory>

namespace {

const QString kSection = QStringLiteral("ShapeFiles");

struct ShpCloser {
    void operator()(SHPInfo* h) const { SHPClose(h); }
};
struct ObjectDestroyer {
    void operator()(SHPObject* o) const { SHPDestroyObject(o); }
};

// Polygons pass because their rings are drawn as outlines; the Z and M variants pass too, though
// GetLines uses only X and Y.
bool IsLineType(int type)
{
    switch (type) {
    case SHPT_ARC:
    case SHPT_ARCZ:
    case SHPT_ARCM:
    case SHPT_POLYGON:
    case SHPT_POLYGONZ:
    case SHPT_POLYGONM:
        return true;
    default:
        return false;
    }
}

QString TypeName(int type)
{
    switch (type) {
    case SHPT_POINT:
    case SHPT_POINTZ:
    case SHPT_POINTM:
        return QStringLiteral("points");
    case SHPT_MULTIPOINT:
    case SHPT_MULTIPOINTZ:
    case SHPT_MULTIPOINTM:
        return QStringLiteral("groups of points");
    case SHPT_MULTIPATCH:
        return QStringLiteral("surface patches");
    default:
        return QStringLiteral("shapes of type %1").arg(type);
    }
}

}  // namespace

std::optional<QString> ShapeFileSet::WhyNotDrawn(const QString& path)
{
    std::unique_ptr<SHPInfo, ShpCloser> shp(SHPOpen(path.toLocal8Bit().constData(), "rb"));
    if (!shp)
        return QStringLiteral("%1: cannot be opened. A shape file is read with the index file (.shx) of the same "
                              "name beside it; copy both, then add it again.")
            .arg(path);
    int count = 0, type = 0;
    SHPGetInfo(shp.get(), &count, &type, nullptr, nullptr);
    if (!IsLineType(type))
        return QStringLiteral("%1: holds %2, and the map's shape-file layer draws lines and polygons only. Choose "
                              "a file of lines or polygons.")
            .arg(path, TypeName(type));
    // Tested after the type, so an empty point file is reported for its kind, not for being empty.
    if (count < 1)
        return QStringLiteral("%1: holds no shapes.").arg(path);
    return std::nullopt;
}

ShapeFileSet& ShapeFileSet::Instance()
{
    static ShapeFileSet set;
    return set;
}

void ShapeFileSet::SetClientApp(const QString& appTitle)
{
    if (!appTitle.isEmpty())
        appTitle_ = appTitle;
}

QStringList ShapeFileSet::Files() const
{
    const SettingsStore& s = SettingsStore::instance();
    const int count = s.GetSetting(appTitle_, kSection, QStringLiteral("Count"), QStringLiteral("0")).toInt();
    QStringList files;
    for (int i = 1; i <= count; ++i) {
        const QString f = s.GetSetting(appTitle_, kSection, QStringLiteral("File%1").arg(i), QString());
        // A blank entry is skipped without ending the list: a Count of 3 with File2 blank gives
        // two files.
        if (!f.isEmpty())
            files << f;
    }
    return files;
}

void ShapeFileSet::SetFiles(const QStringList& paths)
{
    SettingsStore& s = SettingsStore::instance();
    // Cleared first, or shrinking the list from five files to three would leave File4 and File5
    // behind.
    s.DeleteSection(appTitle_, kSection);
    s.SaveSetting(appTitle_, kSection, QStringLiteral("Count"), QString::number(paths.size()));
    for (int i = 0; i < paths.size(); ++i)
        s.SaveSetting(appTitle_, kSection, QStringLiteral("File%1").arg(i + 1), paths[i]);
}

std::vector<ShapeFileSet::PointRecord> ShapeFileSet::GetLines() const
{
    std::vector<PointRecord> out;
    // Written as negated comparisons so that a NaN bound also returns nothing.
    if (!(north_ > south_) || !(east_ > west_))
        return out;
    for (const QString& path : Files()) {
        std::unique_ptr<SHPInfo, ShpCloser> shp(SHPOpen(path.toLocal8Bit().constData(), "rb"));
        if (!shp)
            continue;
        int count = 0, type = 0;
        SHPGetInfo(shp.get(), &count, &type, nullptr, nullptr);
        if (!IsLineType(type))
            continue;
        for (int i = 0; i < count; ++i) {
            std::unique_ptr<SHPObject, ObjectDestroyer> obj(SHPReadObject(shp.get(), i));
            // A record carries its own type, so a null shape inside a line file is passed over
            // here.
            if (!obj || !IsLineType(obj->nSHPType) || obj->nVertices < 1)
                continue;
            // Boxes that merely touch the view count as meeting it, and a shape that passes is
            // added whole, not clipped.
            if (obj->dfXMax < west_ || obj->dfXMin > east_ || obj->dfYMax < south_ || obj->dfYMin > north_)
                continue;
            for (int part = 0; part < std::max(obj->nParts, 1); ++part) {
                // A part runs to the start of the next, the last to the vertex count: starts 0 and
                // 6 with 10 vertices give 0 to 5 and 6 to 9. With no parts listed, all vertices
                // form one.
                const int from = obj->nParts > 0 ? obj->panPartStart[part] : 0;
                const int to = part + 1 < obj->nParts ? obj->panPartStart[part + 1] : obj->nVertices;
                for (int v = from; v < to; ++v)
                    out.push_back({obj->padfY[v], obj->padfX[v]});
                out.push_back({kSeparator, 0.0});
            }
        }
    }
    return out;
}
