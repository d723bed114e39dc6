// ESRI shape files of the map's shape-file layer (a file from the web, a
// colleague's copy): the check the manager makes at Add and the lines the
// layer draws, over a main file (.shp) or an index file (.shx) of any bytes
// beside a sound other half.
#include "FuzzTarget.h"

#include "platform/geodata/ShapeFileSet.h"

#include <shapefil.h>

namespace {

// "<scratch>/<name>.shp" and ".shx": a two-part line and a closed square,
// written by shapelib.
QString WriteSoundPair(const QString& name)
{
    const QString base = fuzz::FreshScratchFolder(QStringLiteral("shape_") + name) + QLatin1Char('/') + name;
    SHPHandle h = SHPCreate(base.toLocal8Bit().constData(), SHPT_ARC);
    if (!h)
        return QString();
    double x[] = {-96.0, -95.9, -95.8, -96.1, -96.2};
    double y[] = {41.2, 41.25, 41.3, 41.1, 41.0};
    int starts[] = {0, 3};
    SHPObject* o = SHPCreateObject(SHPT_ARC, -1, 2, starts, nullptr, 5, x, y, nullptr, nullptr);
    SHPWriteObject(h, -1, o);
    SHPDestroyObject(o);
    double sx[] = {-96.0, -95.9, -95.9, -96.0, -96.0};
    double sy[] = {41.2, 41.2, 41.3, 41.3, 41.2};
    o = SHPCreateSimpleObject(SHPT_ARC, 5, sx, sy, nullptr);
    SHPWriteObject(h, -1, o);
    SHPDestroyObject(o);
    SHPClose(h);
    return base;
}

// The check and the lines of the set over the one file, its bounds round
// the fixture's lines; the list is written to the settings once, since the
// input takes the same path each time.
void ReadAsLayer(const QString& shp)
{
    (void)ShapeFileSet::WhyNotDrawn(shp);
    static ShapeFileSet* set = [&shp] {
        static ShapeFileSet s;
        s.SetClientApp(QStringLiteral("OrbalyxFuzz"));
        s.SetFiles({shp});
        s.SetNorth(42);
        s.SetEast(-95);
        s.SetSouth(40);
        s.SetWest(-97);
        return &s;
    }();
    (void)set->GetLines();
}

void ReadWithHalf(const QByteArray& bytes, const char* fuzzed, const char* sound)
{
    static const QString soundBase = WriteSoundPair(QStringLiteral("sound"));
    const QString base = fuzz::ScratchFolder() + QStringLiteral("/input");
    fuzz::ScratchFile(QStringLiteral("input.") + QLatin1String(fuzzed), bytes);
    fuzz::ScratchFile(QStringLiteral("input.") + QLatin1String(sound),
                      fuzz::FileBytes(soundBase + QLatin1Char('.') + QLatin1String(sound)));
    ReadAsLayer(base + QStringLiteral(".shp"));
}

std::vector<QByteArray> Seeds(const char* ext)
{
    const QString base = WriteSoundPair(QStringLiteral("seed"));
    const QByteArray whole = fuzz::FileBytes(base + QLatin1Char('.') + QLatin1String(ext));
    return {whole, whole.left(whole.size() / 2)};
}

}  // namespace

ORBALYX_FUZZ_TARGET({"shp", [](const QByteArray& b) { ReadWithHalf(b, "shp", "shx"); }, [] { return Seeds("shp"); },
                     1000});
ORBALYX_FUZZ_TARGET({"shx", [](const QByteArray& b) { ReadWithHalf(b, "shx", "shp"); }, [] { return Seeds("shx"); },
                     1000});
