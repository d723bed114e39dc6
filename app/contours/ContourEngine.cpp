#include "app/contours/ContourEngine.h"

#include "app/allocation/modStationList.h"
#include "app/core/modGlobals.h"
#include "app/core/modSettings.h"
#include "app/jobs/JobHooks.h"
#include "app/jobs/StationDbCheck.h"
#include "platform/tools/SettingsStore.h"

#include <cmath>
#include <stdexcept>

ContourEngineState& ContourEngine()
{
    static ContourEngineState state;
    return state;
}

void ResetContourEngine(bool services)
{
    ContourEngineState& s = ContourEngine();
    ContourTerrain terrain = std::move(s.terrain);
    ContourQuestions questions = std::move(s.questions);
    ContourHost host = std::move(s.host);
    s = ContourEngineState{};
    if (!services) {
        s.terrain = std::move(terrain);
        s.questions = std::move(questions);
        s.host = std::move(host);
    }
}

int JobChan() { return modStationList::View().JobChan; }
QString JobClass() { return modStationList::View().JobClass; }
double JobLat() { return modStationList::View().joblat; }
double JobLon() { return modStationList::View().joblon; }

QString ContourSetting(const QString& key, const QString& def)
{
    return Settings().GetSetting(Globals().AppTitle, QStringLiteral("Contour"), key, def);
}

void SaveContourSetting(const QString& key, const QString& value)
{
    Settings().SaveSetting(Globals().AppTitle, QStringLiteral("Contour"), key, value);
}

double ContourSettingNumber(const QString& key, const QString& def)
{
    return LeadingNumber(ContourSetting(key, def));
}

std::int16_t RoundInt(double v)
{
    const double r = std::nearbyint(v);   // the default rounding mode sends halves to even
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
