#pragma once
// What the study windows need of windows above them; app/shell fills these
// at start-up. A missing hook does nothing.

#include <functional>

struct StudyHooksType {
    // Recentres the map on a point (degrees, east positive).
    std::function<void(double lat, double lon)> recenterMap;
    // The job control panel's "Desired/Undesired" row is cleared (the
    // calculator closed).
    std::function<void()> duClosed;
};

StudyHooksType& StudyHooks();
void ResetStudyHooks();
