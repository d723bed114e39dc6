#pragma once
// ProfileTool: the terrain profile window as the small tools see it. The
// calculator hands it two points; the program that owns a profile window
// installs a factory at start-up. Until one is installed there is none.
//
// The ends are handed over as places of either datum (the profile is drawn in
// NAD 83); the datum setting only says in which datum the window shows them.

#include "platform/tools/GeoPlace.h"

#include <QString>

#include <functional>
#include <memory>

class QPagedPaintDevice;

class ProfileTool {
public:
    virtual ~ProfileTool() = default;
    virtual void SetShowOptionsButton(bool visible) = 0;
    // The datum the window shows the points in (they are handed over in NAD 83).
    virtual void SetDatum(Datum datum) = 0;
    virtual void DrawProfile(const GeoPlace& a, const GeoPlace& b) = 0;
    virtual void ShowOptions() = 0;
    virtual void Close() = 0;

    // Whether the profile window is open.
    virtual bool ProfileShown() const { return false; }
    // Draws the open profile on a page of the device; false when none is
    // open or nothing was drawn.
    virtual bool PrintProfile(QPagedPaintDevice& device)
    {
        (void)device;
        return false;
    }
    // What the export writes: the profile's points, or the Longley-Rice loss
    // from A to each point in turn.
    enum class Export { Profile, ItmArray };
    // Writes the open profile to path; an empty path (a cancelled question)
    // writes nothing. Returns the message to show, empty when written or
    // when there was nothing to do.
    virtual QString ExportProfile(const QString& path, Export what)
    {
        (void)path;
        (void)what;
        return QString();
    }

    using Factory = std::function<std::unique_ptr<ProfileTool>()>;
    // Installs the factory (an empty one removes it).
    static void SetFactory(Factory factory);
    // A new tool from the installed factory, or nullptr when none is installed.
    static std::unique_ptr<ProfileTool> Create();
    // The program's own tool (menus, map, print dialog), made from the
    // factory on first use; nullptr when none is installed.
    static ProfileTool* Shared();
};
