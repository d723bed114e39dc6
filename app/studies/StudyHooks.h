#pragma once
// What the study windows need of windows above them; app/shell fills these
// at start-up. A missing hook does nothing.

#include <cstdint>
#include <functional>

struct StudyHooksType {
    // Recentres the map on a point (degrees, east positive).
    std::function<void(double lat, double lon)> recenterMap;
    // The job control panel's "Desired/Undesired" row is cleared (the
    // calculator closed).
    std::function<void()> duClosed;
    // The shorts list hands an FM station to the short-station editor and
    // gets back the key of the record it saved (the same key after a cancel).
    std::function<std::int32_t(std::int32_t applicationId)> editFMStation;
    // The shorts list hands an AM station to the AM station editor.
    std::function<void(std::int32_t antSysId, std::int32_t facilityId)> editAMStation;
};

StudyHooksType& StudyHooks();
void ResetStudyHooks();
