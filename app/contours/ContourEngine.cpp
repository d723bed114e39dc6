/*
 * Owns the single engine state and binds it to the program's terrain functions, the job view and
 * the settings. The contour group is the master list and gContours a copy of it, so the add and
 * delete functions change the group first, then take the copy again and mark the job changed. A
 * change the group refuses leaves the copy, the job mark and the current index as they were.
 */
#include "app/contours/ContourEngine.h"

#include "app/contours/ContourDialogue.h"
#include "app/allocation/modStationList.h"
#include "app/core/modGlobals.h"
#include "app/core/modSettings.h"
#include "app/jobs/JobHooks.h"
#include "app/terrain/patterns/AntPatterns.h"
#include "platform/geodata/RasterGrid.h"
#include "platform/tools/SettingsStore.h"

#include <cmath>
#include <limits>
#include <stdexcept>

ContourTerrain ProgramTerrain()
{
    using namespace modPropagation;
    ContourTerrain t;
    // Both forms are given: the plain call, and the prepare step whose work may run on other
    // threads. Replacing the service by a plain callable drops the second form.
    t.calcRadials = {[](double lat, double lon, std::int16_t& numRads, std::array<float, 360>& radialHat,
                        std::int16_t& tres) { return CalcRadials(lat, lon, numRads, radialHat, tres); },
                     [](double lat, double lon, std::int16_t tres) { return PrepareRadials(lat, lon, tres); }};
    t.calcDistToContour = {[](const std::array<float, 360>& erp, int curve, double dBu, int chan, float antAmsl,
                              const std::array<float, 360>& radialHat, std::array<float, 360>& dist) {
                               CalcDistToContour(erp, curve, dBu, static_cast<std::int16_t>(chan), antAmsl,
                                                 radialHat, dist);
                           },
                           [] { return ConcurrentDistToContour(); }};
    t.hatNRadsSilent = [](double lat, double lon, int tres, int nRads, std::array<HATRadInfo, 12>& radials) {
        // The reader depends on the terrain source code, so it is looked up on each call. Without
        // one the result is kNoData and the radial records stay untouched.
        const RasterGrid* reader = ComputationReaderFor(tres);
        if (!reader)
            return kNoData;
        std::int16_t n = static_cast<std::int16_t>(nRads);
        return HAT_N_RadsSilent(lat, lon, *reader, n, radials);
    };
    t.getAntPat = [](const QString& file, std::int32_t number) {
        std::array<float, 360> p{};
        GetAntPat(file, number, p);
        return p;
    };
    t.calcOneRadial = [](double lat, double lon, float bearing, int tres) {
        return CalcOneRadial(lat, lon, bearing, static_cast<std::int16_t>(tres));
    };
    t.bestDataHeight = [](double lon, double lat) {
        std::int32_t code = 0;
        return BestDataHeight(lon, lat, code);
    };
    return t;
}

ContourEngineState& ContourEngine()
{
    // The terrain services are bound while the static is built, so the first caller already finds
    // them in place.
    static ContourEngineState state = [] {
        ContourEngineState s;
        s.terrain = ProgramTerrain();
        return s;
    }();
    return state;
}

void ResetContourEngine(bool services)
{
    ContourEngineState& s = ContourEngine();
    // The services live inside the state that is about to be replaced, so they are moved out first
    // and put back afterwards. Without this a plain reset would lose the installed questions and
    // host.
    ContourTerrain terrain = std::move(s.terrain);
    ContourQuestions questions = std::move(s.questions);
    ContourHost host = std::move(s.host);
    s = ContourEngineState{};
    s.terrain = ProgramTerrain();
    if (!services) {
        s.terrain = std::move(terrain);
        s.questions = std::move(questions);
        s.host = std::move(host);
    } else {
        ResetContourDialogue();
    }
}

int ContourJobChan() { return modStationList::View().JobChan; }
QString JobClass() { return modStationList::View().JobClass; }
// The map centre is converted to NAD 83 here, so callers must not shift it again.
double JobLat() { return modStationList::View().jobCentre.ToNad83().Lat(); }
double JobLon() { return modStationList::View().jobCentre.ToNad83().Lon(); }

void SaveContourSetting(const QString& key, const QString& value)
{
    Settings().SaveSetting(Globals().AppTitle, QStringLiteral("Contour"), key, value);
}

double ContourSettingNumber(const QString& key, const QString& def)
{
    // A stored value that is not one number keeps the default, logged once; "True" and "False",
    // which the callers that hold a switch read themselves, read 0 here as they always did.
    const QString text = ContourSetting(key, def);
    if (!StoredNumber(text) && BooleanText(text))
        return 0.0;
    return NumberInRange(text, StoredNumber(def).value_or(0.0), -std::numeric_limits<double>::max(),
                         std::numeric_limits<double>::max(), QStringLiteral("Contour ") + key);
}

std::int16_t RoundInt(double v)
{
    // Rounding comes before the range test: 2.5 gives 2 and 3.5 gives 4, while 32767.5 rounds to
    // 32768 and throws.
    const double r = modPropagation::RoundHalfEven(v);
    if (r > 32767.0 || r < -32768.0)
        throw std::overflow_error("Overflow");
    return static_cast<std::int16_t>(r);
}

void RefreshContours()
{
    ContourEngineState& s = ContourEngine();
    if (s.gContourGroup)
        s.gContourGroup->GetGroup(s.gContours);
    else
        s.gContours.clear();
}

void AddContourSite(const FMContourInfo& record)
{
    ContourEngineState& s = ContourEngine();
    if (!s.gContourGroup)
        return;
    // The group answers with the record's 1-based place, or 0 when it stored nothing. That place
    // becomes the current index once the copy holds the record at r - 1.
    const int r = s.gContourGroup->PutInGroup(record);
    if (r == 0)
        return;
    RefreshContours();
    SetJobChanged(true);
    s.gContourIndex = r;
}

void DeleteContourSite(int index)
{
    ContourEngineState& s = ContourEngine();
    if (!s.gContourGroup)
        return;
    if (!s.gContourGroup->RemoveFromGroup(index))
        return;
    RefreshContours();
    SetJobChanged(true);
}
