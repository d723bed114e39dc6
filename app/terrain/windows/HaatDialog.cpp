/*
 * Computes the HAAT of a site over N radials and lets the user settle it in a modal picker.
 * HAT_N_Rads converts the position to the terrain source's datum, then a stored flag selects the
 * slope or the FCC method; both end in PickRadials. Radials travel to and from the picker through
 * the global gHATRadInfo. The returned float is either a height or a negative code for cancel,
 * redo or missing terrain, so callers must test for the codes first.
 */
#include "app/terrain/windows/HaatDialog.h"

#include "app/core/StoredFlags.h"

#include "app/core/modErrorTrap.h"
#include "app/terrain/TerrainDatum.h"
#include "app/terrain/TerrainUi.h"
#include "app/terrain/windows/TerrainForms.h"
#include "app/terrain/windows/frmPickRadials.h"
#include "app/terrain/modPropagation.h"
#include "platform/geodata/RasterGrid.h"

#include <stdexcept>

namespace modPropagation {

namespace {

// Both methods take their point count from here, so they follow the same setting.
int DialogPoints()
{
    return PointsSetting(51);
}

// Does nothing unless both hooks are set and the manager reports itself loaded.
void SetContourManagerVisible(bool visible)
{
    const auto& ui = TerrainUi();
    if (ui.contourManagerLoaded && ui.setContourManagerVisible && ui.contourManagerLoaded())
        ui.setContourManagerVisible(visible);
}

// Shows the picker over the computed radials and turns its outcome into the
// routine's result. Radials that found no terrain at all are no HAAT: the
// user is told which tiles are missing and the result is -9999 (no picker,
// never a silent 0 m).
float PickRadials(double lat, double lon, const RasterGrid& reader, int N, std::span<HATRadInfo> rads,
                  const char* location)
{
    if (SiteAverage(rads, N) == kNoData) {
        NoteMissingTerrain(reader, lat, lon);
        ScheduleTerrainNotices();
        return kNoData;
    }
    ScheduleTerrainNotices();
    float result = 0;
    SetContourManagerVisible(false);
    // The picker works on this global copy, so rads stays unchanged on cancel or redo. rads must
    // hold at least N entries.
    gHATRadInfo.assign(rads.begin(), rads.begin() + N);
    if (frmPickRadials* old = frmPickRadials::Loaded())
        old->close();
    QString manual;
    {
        frmPickRadials dlg;
        frmPickRadials::numRads = static_cast<std::int16_t>(N);
        // Any N other than 8 gets the 12-radial setup.
        if (N == 8)
            dlg.pInit8();
        else
            dlg.pInit12();
        dlg.ShowModal();
        // The text is taken while the dialog still exists; the outcome is static and can be read
        // after the dialog is gone.
        manual = dlg.tbxManual->text();
    }
    const QString outcome = frmPickRadials::Result;
    // The contour manager comes back after every outcome.
    SetContourManagerVisible(true);
    if (outcome == QLatin1String("Cancel") || outcome == QLatin1String("Redo12") || outcome == QLatin1String("Redo8")) {
        gHATRadInfo.resize(1);
        // -999 means cancelled; -512 and -508 ask the caller to run again with 12 or 8 radials.
        return outcome == QLatin1String("Cancel") ? -999.0f : (outcome == QLatin1String("Redo12") ? -512.0f : -508.0f);
    }
    std::copy(gHATRadInfo.begin(), gHATRadInfo.begin() + N, rads.begin());
    gHATRadInfo.resize(1);
    // Averaged afresh because the picker may have changed the radials. No usable average now gives
    // 0, which keeps kNoData for missing terrain.
    result = SiteAverage(rads, N);
    if (result == kNoData)
        result = 0;
    if (outcome == QLatin1String("Manual")) {
        try {
            bool ok = false;
            const double v = manual.trimmed().toDouble(&ok);
            // Rounds to a whole number within 16-bit range, so "152.4" gives 152. Text that is no
            // number, or is out of range, is reported and the average above stands.
            const double r = std::nearbyint(v);
            if (!ok || r < -32768 || r > 32767)
                throw std::invalid_argument("Type mismatch: \"" + manual.toStdString() + "\"");
            result = static_cast<float>(r);
        } catch (...) {
            bool show = true;
            modErrorTrap::ErrTrap(std::string("modPropagation:") + location + ":7", show, std::current_exception());
        }
    }
    return result;
}

}  // namespace

float HAT_N_Rads(double lat, double lon, const RasterGrid& reader, std::int16_t& N, std::span<HATRadInfo> rads)
{
    int step = 1;
    try {
        RequirePosition(lat, lon);
        const int P = DialogPoints();
        step = 3;
        // Must come before either method, since both sample the raster at this position.
        ToDatumOfSource(static_cast<std::int16_t>(reader.SourceCode()), lat, lon);
        step = 4;
        if (storedflags::Read(storedflags::kConCalcMethod) == 1)
            return HAT_N_Rads_FCC_Method(lat, lon, reader, N, rads);
        step = 5;
        YieldToEvents();
        if (!SlopeHatRadials(lat, lon, reader, N, P, rads)) {
            NoteMissingTerrain(reader, lat, lon);
            ScheduleTerrainNotices();
            return kNoData;
        }
        step = 6;
        return PickRadials(lat, lon, reader, N, rads, "HAT_N_Rads");
    } catch (...) {
        bool show = true;
        modErrorTrap::ErrTrap("modPropagation:HAT_N_Rads:" + std::to_string(step), show, std::current_exception());
        return 0.0f;
    }
}

// Does no datum conversion itself, so a direct caller passes a position already in the source's
// datum. Errors are trapped here and give 0, so HAT_N_Rads does not report them again.
float HAT_N_Rads_FCC_Method(double& lat, double& lon, const RasterGrid& reader, std::int16_t& N,
                            std::span<HATRadInfo> rads)
{
    try {
        RequirePosition(lat, lon);
        FccHatRadials(lat, lon, reader, N, DialogPoints(), rads);
        return PickRadials(lat, lon, reader, N, rads, "HAT_N_Rads_FCC_Method");
    } catch (...) {
        bool show = true;
        modErrorTrap::ErrTrap("modPropagation:HAT_N_Rads_FCC_Method:1", show, std::current_exception());
        return 0.0f;
    }
}

}  // namespace modPropagation
