/*
 * Prepares the engine's shared state for one contour request: the protected level, the colours and
 * the include flags in gIntChoice. Stored settings are the channel between this code and the
 * question window: GCI_WhatContours writes preselections, lets the window change them and only
 * then loads the flags. One table holds the flags' keys and defaults, and both the loader and the
 * key lookups index it by IntChoice. SetOfKind works from its argument alone and touches none of
 * this state.
 */
#include "app/contours/ContourChoice.h"

#include "app/core/StoredFlags.h"

#include "app/allocation/ContourLevels.h"
#include "app/contours/ContourEngine.h"
#include "app/contours/ContourRequest.h"
#include "app/contours/StationRecord.h"
#include "app/contours/StationRule.h"
#include "app/core/modErrorTrap.h"
#include "app/core/modGlobals.h"

#include <cmath>
#include <exception>
#include <variant>

namespace {

struct ChoiceKey {
    const char* key;
    const char* def;
};
// Rows follow the order of IntChoice, since the enum value is the row index: IntC_Can is 3 and
// finds "Con_IntC_Can". A new choice needs its row at the same position.
constexpr ChoiceKey kChoiceKeys[kIntChoiceCount] = {
    {"Con_IntB", "0"},     {"Con_IntB1", "0"},     {"Con_IntOther", "1"},    {"Con_IntC_Can", "0"},
    {"Con_IntOther_Can", "1"}, {"Con_IntB_Mex", "0"}, {"Con_IntB1_Mex", "0"}, {"Con_IntOther_Mex", "0"},
    {"Con_IncB_PR", "0"},  {"Con_IncB1_PR", "0"},  {"Con_IncA_PR", "0"},     {"Con_CoChan_PR", "0"},
    {"Con_FirstAdj_PR", "0"}, {"Con_23Adj_PR", "0"}};

QString Bool(bool v) { return v ? QStringLiteral("True") : QStringLiteral("False"); }

}  // namespace

// The index is not checked, so choice must lie in 0 to kIntChoiceCount - 1.
const char* IntChoiceKey(int choice) { return kChoiceKeys[choice].key; }
const char* IntChoiceDefault(int choice) { return kChoiceKeys[choice].def; }

int ProtectedLevel(int chan, const QString& stnClass)
{
    return static_cast<int>(contourlevels::Protected(stnClass, chan));
}

ContourSet SetOfKind(int contourKind)
{
    switch (contourKind) {
    case ContourKind::kUser: return ContourSet::User;
    case ContourKind::k70_60_54: return ContourSet::Fixed70_60_54;
    case ContourKind::kGradeAB: return ContourSet::GradeAB;
    default: return ContourSet::ProtectedInterfering;
    }
}

float ShortSpacingFactor() { return ContourJobChan() <= 220 ? 1.5f : 1.0f; }

float SetUpContourRequest()
{
    ContourEngineState& s = ContourEngine();
    s.gJobProtLevel = ProtectedLevel(ContourJobChan(), JobClass());
    static const struct {
        int slot;
        const char* key;
        const char* def;
    } colours[] = {{4, "Con_Color4", "65280"},
                   {3, "Con_Color3", "255"},
                   {0, "Con_Color0", "65535"},
                   {1, "Con_Color1", "16776960"},
                   {2, "Con_Color2", "16711935"}};
    // Each slot is named in its row, so the order of rows is free. The defaults repeat
    // kDefaultContourColours: slot 3 gets 255 in both places.
    for (const auto& c : colours)
        s.gContourColors[static_cast<std::size_t>(c.slot)] = static_cast<std::int32_t>(
            std::llround(ContourSettingNumber(QString::fromLatin1(c.key), QString::fromLatin1(c.def))));
    return ShortSpacingFactor();
}

bool GCI_WhatContours(const ContourRequest& request)
{
    ContourEngineState& s = ContourEngine();
    bool shown = false;
    try {
        if (storedflags::Read(storedflags::kConAsk)) {
            if (request.Kind() == ContourRequestKind::JobCentre) {
                SaveContourSetting(QStringLiteral("Con_Proposed"), Bool(true));
                SaveContourSetting(QStringLiteral("Con_Affected"), Bool(false));
            } else if (const StationRecord* station = std::get_if<StationRecord>(&request.Subject())) {
                bool proposed = false, affected = false;
                // A station with InTV6 set leaves both options off. For the others affected is
                // always on, and proposed joins it only when the station shares the job's channel.
                if (!station->InTV6) {
                    affected = true;
                    proposed = GetChannelByKey(*station) == ContourJobChan();
                }
                SaveContourSetting(QStringLiteral("Con_Proposed"), Bool(proposed));
                SaveContourSetting(QStringLiteral("Con_Affected"), Bool(affected));
            }
            // The preselections must be stored by now, because the question works on the settings.
            if (s.questions.askContourType) {
                s.questions.askContourType(request.Key());
                shown = true;
            }
        }
    } catch (...) {
        // A failure is reported and goes no further: the flags below are still loaded from
        // whatever the settings hold.
        bool ask = true;
        modErrorTrap::ErrTrap("modContour:GCI_WhatContours:", ask, std::current_exception());
    }
    // The three the contour options show are read as the window reads them.
    static const storedflags::Flag* const onWindow[] = {&storedflags::kConIncludeB, &storedflags::kConIncludeB1,
                                                        &storedflags::kConIncludeOther};
    // This runs after the question so that its answers count. From index 3 on, only the exact text
    // "1" is true; "True" would read as false.
    for (int i = 0; i < kIntChoiceCount; ++i)
        s.gIntChoice[static_cast<std::size_t>(i)] =
            i < 3 ? storedflags::Read(*onWindow[i])
                  : ContourSetting(QString::fromLatin1(kChoiceKeys[i].key), QString::fromLatin1(kChoiceKeys[i].def)) ==
                        QLatin1String("1");
    return shown;
}
