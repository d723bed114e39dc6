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

bool ClearOfThePanel(long panelRightTwips, long areaLeftTwips)
{
    // A frame's own few pixels between the panel and what stands beside it.
    const long gap = 60;
    const long minWidth = 2880;
    bool tableMoved = false;
    // Moves a place still at the seeded column to `newLeft`; the width it
    // gives up, or 0 when the place is not the seeded one.
    const auto clear = [&](const char* form, long newLeft) -> long {
        if (!modUtilForm::HasScrnPosn(form))
            return 0;
        long top = 0, left = 0, width = 0, height = 0;
        modUtilForm::GetScrnPosn(form, top, left, width, height);
        if (left != kPanelWidthTwips || newLeft <= left || width <= 0)
            return 0;
        const long narrower = std::max(minWidth, width - (newLeft - left));
        modUtilForm::SaveScrnPosn(form, top, newLeft, narrower, height);
        return width - narrower;
    };
    for (const char* table : {"FrmDispGridOnly1", "FrmDispGridOnly2", "FrmDispGridOnly5"})
        tableMoved = clear(table, panelRightTwips + gap) > 0 || tableMoved;

    long top = 0, left = 0, width = 0, height = 0;
    const bool mapSeeded = modUtilForm::HasScrnPosn("frmDispJobMap");
    if (mapSeeded)
        modUtilForm::GetScrnPosn("frmDispJobMap", top, left, width, height);
    if (const long given = mapSeeded ? clear("frmDispJobMap", panelRightTwips - areaLeftTwips + gap) : 0; given > 0) {
        // The map sizes itself from the picture's width, seeded from the
        // same place: made narrower with it unless the user set it since.
        auto& s = Settings();
        const QString app = Globals().AppTitle;
        const QString seeded = QString::number(std::max(minWidth, width));
        if (s.GetSetting(app, QStringLiteral("Map"), QStringLiteral("WidthTwips"), QString()) == seeded)
            s.SaveSetting(app, QStringLiteral("Map"), QStringLiteral("WidthTwips"),
                          QString::number(std::max(minWidth, width - given)));
    }
    return tableMoved;
}

}  // namespace FirstRunLayout
