// Shared set-up of the terrain tests: a private folder per test (cache,
// resource, user), the program state back at its start values, scripted
// message boxes, a settings store of the test's own, and synthetic terrain
// readers built in code.
#pragma once

#include "app/core/AppFolders.h"
#include "app/core/modErrorTrap.h"
#include "app/core/modGlobals.h"
#include "app/core/modSettings.h"
#include "app/terrain/modPropagation.h"
#include "platform/geodata/RasterGrid.h"
#include "platform/tools/GeoCalc.h"
#include "platform/tools/SettingsStore.h"
#include "platform/ui/MsgBox.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QTemporaryDir>

#include <gtest/gtest.h>

#include <atomic>
#include <cmath>
#include <cstring>
#include <functional>
#include <memory>

// A terrain reader over a function of the node position: nodes at whole
// multiples of the spacing, the function's value rounded to whole metres;
// std::nullopt from the function is "outside" (-9999).
class FunctionGrid : public RasterGrid {
public:
    using Fn = std::function<std::optional<double>(double lat, double lon)>;
    FunctionGrid(int spacing_arcsec, int code, Fn fn) : s_(spacing_arcsec), code_(code), fn_(std::move(fn)) {}

    bool Open(const std::filesystem::path&, const std::filesystem::path&) override { return true; }
    bool IsOpen() const override { return true; }
    std::optional<double> ValueAt(double lat, double lon) const override
    {
        const GridSample g = SampleAt(lat, lon);
        return g.kind == GridSample::Value ? std::optional<double>(g.value) : std::nullopt;
    }
    GridSample SampleAt(double lat, double lon) const override
    {
        ++reads;
        const double k = 3600.0 / s_;
        const double nLat = std::nearbyint(lat * k) / k, nLon = std::nearbyint(lon * k) / k;
        const auto v = fn_(nLat, nLon);
        if (!v)
            return {GridSample::Outside, 0};
        if (*v == -9998)
            return {GridSample::Void, 0};
        return {GridSample::Value, std::nearbyint(*v)};
    }
    double CellSize_deg() const override { return s_ / 3600.0; }
    int SourceCode() const override { return code_; }
    GeoBounds Bounds() const override { return {-90, -180, 90, 180}; }

    mutable std::atomic<long> reads{0};

private:
    int s_;
    int code_;
    Fn fn_;
};

class TerrainTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        ASSERT_TRUE(tmp.isValid());
        ResetGlobals();
        modErrorTrap::ResetForTests();
        modErrorTrap::SetEndProgramHook([](int) {});
        AppFolders::SetUserFolderOverride(path("user").toStdString());
        QDir().mkpath(path("user"));
        auto& g = Globals();
        g.gResourceFolder = path("res");
        g.gCacheFolder = path("cache");
        QDir().mkpath(g.gResourceFolder);
        QDir().mkpath(g.gCacheFolder);
        store = std::make_unique<SettingsStore>(path("config"));
        SetSettingsStoreForTesting(store.get());
        msg = std::make_shared<ScriptedMsgBoxService>();
        SetMsgBoxService(msg);
        modPropagation::ResetTerrainReaders();
        // Sources without a reader in the test stay empty (no data).
        for (const int code : {1, 2, 3, 7})
            modPropagation::SetTerrainReader(code, std::make_shared<FunctionGrid>(30, code, [](double, double) {
                                                 return std::optional<double>();
                                             }));
    }
    void TearDown() override
    {
        modPropagation::ResetTerrainReaders();
        SetMsgBoxService(nullptr);
        SetSettingsStoreForTesting(nullptr);
        AppFolders::ResetOverrides();
        modErrorTrap::ResetForTests();
    }

    void Set(const char* key, const char* value)
    {
        store->SaveSetting(Globals().AppTitle, QStringLiteral("Contour"), QString::fromLatin1(key),
                           QString::fromLatin1(value));
    }
    QString path(const QString& rel) const { return QDir(tmp.path()).filePath(rel); }

    // Installs a reader for a source code and returns it.
    std::shared_ptr<FunctionGrid> Install(int code, int spacing, FunctionGrid::Fn fn)
    {
        auto g = std::make_shared<FunctionGrid>(spacing, code, std::move(fn));
        modPropagation::SetTerrainReader(code, g);
        return g;
    }

    QTemporaryDir tmp;
    std::unique_ptr<SettingsStore> store;
    std::shared_ptr<ScriptedMsgBoxService> msg;
};
