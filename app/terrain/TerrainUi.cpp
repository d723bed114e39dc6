#include "app/terrain/TerrainUi.h"

#include "app/core/modUtilForm.h"

#include <cmath>

QString gCallerTag;
std::array<std::int16_t, 12> gRadialDrawn{};

TerrainUiHooks& TerrainUi()
{
    static TerrainUiHooks hooks;
    return hooks;
}

RadialPickState& RadialPick()
{
    static RadialPickState state;
    return state;
}

void ResetTerrainUi()
{
    TerrainUi() = TerrainUiHooks{};
    RadialPick() = RadialPickState{};
    gCallerTag.clear();
    gRadialDrawn.fill(0);
}

void LoadFormPlace(QWidget& form, const char* name)
{
    long top = 0, left = 0, width = 0, height = 0;
    modUtilForm::GetScrnPosn(name, top, left, width, height);
    form.move(static_cast<int>(std::lround(left / 15.0)), static_cast<int>(std::lround(top / 15.0)));
    modUtilForm::UpdateFormList(name, "load");
}

void UnloadFormPlace(const QWidget& form, const char* name)
{
    modUtilForm::SaveScrnPosn(name, std::lround(form.y() * 15.0), std::lround(form.x() * 15.0), -1, -1);
    modUtilForm::UpdateFormList(name, "unload");
}
