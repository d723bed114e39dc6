#include "app/terrain/TerrainUi.h"

QString gCallerTag;
std::array<std::int16_t, 12> gRadialDrawn{};

TerrainUiHooks& TerrainUi()
{
    static TerrainUiHooks hooks;
    return hooks;
}

void ResetTerrainUi()
{
    TerrainUi() = TerrainUiHooks{};
    gCallerTag.clear();
    gRadialDrawn.fill(0);
}
