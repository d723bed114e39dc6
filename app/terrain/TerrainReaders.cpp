// The program-wide terrain readers and the small helpers every terrain
// routine shares.
#include "app/core/AppFolders.h"
#include "app/core/modGlobals.h"
#include "app/core/modSettings.h"
#include "app/terrain/modPropagation.h"
#include "platform/geodata/TerrainReader.h"
#include "platform/tools/SettingsStore.h"

#include <QCoreApplication>
#include <QDir>

#include <cmath>
#include <map>
#include <mutex>

namespace modPropagation {

namespace {

// Slots: 1 and 3 the two 30" readers, 2 the 3" reader (codes 2 and 8),
// 7 the 1" reader (codes 7 and 9).
int SlotOf(int code)
{
    switch (code) {
    case 1: return 1;
    case 3: return 3;
    case 2:
    case 8: return 2;
    case 7:
    case 9: return 7;
    default: return 0;
    }
}

std::mutex g_mutex;
std::map<int, std::shared_ptr<RasterGrid>> g_readers;

QString ResourceFolder()
{
    const QString r = Globals().gResourceFolder;
    return r.isEmpty() ? QString::fromStdString(AppFolders::ResourceFolder().string()) : r;
}

}  // namespace

std::filesystem::path TerrainFolderFor(int code)
{
    const QString res = ResourceFolder();
    QString key, def;
    switch (SlotOf(code)) {
    case 1: key = QStringLiteral("gGlobeDIR"); def = QDir(res).filePath(QStringLiteral("globe")); break;
    case 3: key = QStringLiteral("FCCTerFolder"); def = QDir(res).filePath(QStringLiteral("fccter")); break;
    case 2: key = QStringLiteral("USGSTerFolder"); def = QDir(res).filePath(QStringLiteral("terrain")); break;
    case 7: key = QStringLiteral("SRTM01TerFolder"); def = QDir(res).filePath(QStringLiteral("ter01sec")); break;
    default: return {};
    }
    QString folder = Settings().GetSetting(kCommonApp, QStringLiteral("Folders"), key, def).trimmed();
    if (folder.isEmpty())
        folder = def;
    return folder.toStdString();
}

RasterGrid* TerrainReaderFor(int code)
{
    const int slot = SlotOf(code);
    if (slot == 0)
        return nullptr;
    std::lock_guard lock(g_mutex);
    auto& r = g_readers[slot];
    if (!r) {
        std::shared_ptr<TerrainFolderReader> reader;
        switch (slot) {
        case 1: reader = std::make_shared<TerrainReader1>(1); break;
        case 3: reader = std::make_shared<TerrainReader1>(3); break;
        case 2: reader = std::make_shared<TerrainReader2>(); break;
        default: reader = std::make_shared<TerrainReader3>(); break;
        }
        reader->Open(TerrainFolderFor(slot), Globals().gCacheFolder.toStdString());
        r = reader;
    }
    return r.get();
}

RasterGrid* ComputationReaderFor(int code) { return TerrainReaderFor(code == 0 ? 1 : code); }

void SetTerrainReader(int code, std::shared_ptr<RasterGrid> reader)
{
    const int slot = SlotOf(code);
    if (slot == 0)
        return;
    std::lock_guard lock(g_mutex);
    g_readers[slot] = std::move(reader);
}

void ResetTerrainReaders()
{
    std::lock_guard lock(g_mutex);
    g_readers.clear();
}

std::int32_t ReaderValue(const RasterGrid& reader, double lon, double lat)
{
    const GridSample s = reader.SampleAt(lat, lon);
    switch (s.kind) {
    case GridSample::Value: return static_cast<std::int32_t>(std::nearbyint(s.value));
    case GridSample::Void: return -9998;
    default: return -9999;
    }
}

void ReaderSpacing(const RasterGrid& reader, int& lonSec, int& latSec) { reader.GetSpacing(lonSec, latSec); }

QString ContourSetting(const QString& key, const QString& def)
{
    return Settings().GetSetting(Globals().AppTitle, QStringLiteral("Contour"), key, def);
}

int RoundHalfEven(double v) { return static_cast<int>(std::nearbyint(v)); }

void YieldToEvents()
{
    if (QCoreApplication::instance())
        QCoreApplication::processEvents();
}

}  // namespace modPropagation
