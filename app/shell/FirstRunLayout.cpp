#include "app/shell/FirstRunLayout.h"

#include "app/core/modGlobals.h"
#include "app/core/modSettings.h"
#include "app/core/windows/modUtilForm.h"
#include "platform/tools/SettingsStore.h"

#include <QString>

#include <algorithm>
#include <cmath>

namespace FirstRunLayout {

namespace {

void SeedPlace(const char* form, long left, long top, long width, long height)
{
    if (!modUtilForm::HasScrnPosn(form))
        modUtilForm::SaveScrnPosn(form, top, left, width, height);
}

void SeedSetting(const char* section, const char* key, long value)
{
    auto& s = Settings();
    const QString app = Globals().AppTitle;
    if (!s.HasSetting(app, QString::fromLatin1(section), QString::fromLatin1(key)))
        s.SaveSetting(app, QString::fromLatin1(section), QString::fromLatin1(key), QString::number(value));
}

}  // namespace

void SeedWindowPlaces(long sw, long sh)
{
    if (sw <= 0 || sh <= 0)
        return;
    // The main window leaves room for a desktop panel at the bottom.
    const long mainHeight = std::lround(sh * 0.95);
    SeedPlace("frmMain", 0, 0, sw, mainHeight);
    // Below the main window's menu bar and toolbar; the panel sizes itself.
    const long barsHeight = 1200;
    SeedPlace("frmDispJobControl", 0, barsHeight, -1, -1);

    // The station tables (FM, AM, TV) along the bottom, right of the panel.
    const long tableTop = std::lround(sh * 0.70);
    // The stored size is the client's; the window's own borders (a few
    // pixels each side) must still fit left of the screen's right edge.
    const long frameBorders = 120;
    const long tableWidth = sw - kPanelWidthTwips - frameBorders;
    const long tableHeight = mainHeight - tableTop;
    for (const char* table : {"FrmDispGridOnly1", "FrmDispGridOnly2", "FrmDispGridOnly5"})
        SeedPlace(table, kPanelWidthTwips, tableTop, tableWidth, tableHeight);

    // The map window in the main window's work area (its place is relative
    // to that area), right of the panel and above the tables; the map
    // picture's size is what the map window keeps in the settings. The frame
    // takes its title bar, borders, the scale column and the status bar.
    const long frameWidth = 1200, frameHeight = 900;
    const long mapWidth = tableWidth - frameWidth;
    const long mapHeight = tableTop - barsHeight - frameHeight;
    SeedPlace("frmDispJobMap", kPanelWidthTwips, 0, mapWidth, mapHeight);
    SeedSetting("Map", "WidthTwips", std::max(2880L, mapWidth));
    SeedSetting("Map", "HeightTwips", std::max(2880L, mapHeight));
}

}  // namespace FirstRunLayout
