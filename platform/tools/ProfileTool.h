#pragma once
// ProfileTool: the terrain profile window as the small tools see it. The
// calculator hands it two points; the program that owns a profile window
// installs a factory at start-up. Until one is installed there is none, and
// callers tell the user the profile is not available.

#include <functional>
#include <memory>

class ProfileTool {
public:
    // A point of the tool library: degrees, north and east positive; the third
    // field is the caller's (the calculator passes -1).
    struct Point {
        double Latitude = 0;
        double Longitude = 0;
        float Extra = -1.0f;
    };

    virtual ~ProfileTool() = default;
    virtual void SetShowOptionsButton(bool visible) = 0;
    // 0 NAD-27, 1 NAD-83: the datum of the points handed over.
    virtual void SetDatum(int datum) = 0;
    virtual void DrawProfile(const Point& a, const Point& b) = 0;
    virtual void ShowOptions() = 0;
    virtual void Close() = 0;

    using Factory = std::function<std::unique_ptr<ProfileTool>()>;
    // Installs the factory (an empty one removes it).
    static void SetFactory(Factory factory);
    // A new tool from the installed factory, or nullptr when none is installed.
    static std::unique_ptr<ProfileTool> Create();
};
