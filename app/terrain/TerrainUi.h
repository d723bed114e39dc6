#pragma once
// State and outside services of the terrain dialogs. The job map, the job
// control panel and the FM contour manager live in folders above this one;
// they (or the shell's registrations) fill these hooks, and until then the
// dialogs do without them.
#include "platform/tools/GeoPlace.h"

#include <QString>
#include <QStringList>

#include <array>
#include <cstdint>
#include <functional>
#include <optional>
#include <utility>

struct TerrainUiHooks {
    // The job map draws the picker's checked radials (exclusive-or; a second
    // drawing removes them) and records them in gRadialDrawn.
    std::function<void()> drawRadial;
    // The map centre, a place with its datum (the map's NAD 83); empty without a map.
    std::function<std::optional<GeoPlace>()> jobCentre;
    // The class of the proposed station (gProposedClass).
    std::function<QString()> proposedClass;
    // The antenna of the station a job was built around, where it stands at
    // the site (latitude, longitude east positive) and the job's heights are
    // its own rather than a class reference (a TV job): metres above mean
    // sea level and above ground, either possibly unknown. Empty otherwise.
    struct OwnAntenna {
        std::optional<float> amsl_m;
        std::optional<float> agl_m;
    };
    std::function<std::optional<OwnAntenna>(double lat, double lon)> ownAntenna;
    // The FM contour manager window: loaded, and its Visible property.
    std::function<bool()> contourManagerLoaded;
    std::function<void(bool visible)> setContourManagerVisible;
    // The number of radials of the current FM contour record's HAAT set, for
    // a profile opened by another window than the radial picker.
    std::function<int()> currentContourNumRads;
    // Tells the user about the terrain data: tiles missing under a site's
    // radials, a damaged or unusable tile. Called on the program's thread.
    std::function<void(const QString& text)> notice;
};

TerrainUiHooks& TerrainUi();
// Also forgets the notices already given.
void ResetTerrainUi();

// Notices about the terrain data are gathered from any thread (a tile read
// meets a damaged tile while a reader's lock is held) and given through
// TerrainUi().notice on the program's thread. Each text is given once per
// run; the missing tiles of all sites computed in one go (a whole contour
// list) make one notice. A tile is named again only when it is found to be
// otherwise than it was told (missing, then put in the folder void).
void QueueTerrainNotice(const QString& text);
// The tiles without usable heights under a site's radials; those among
// `voids` were read and found void there, the others are void no longer.
void NoteMissingTiles(const QStringList& names, const QStringList& voids = {});
// The tiles among `names` still waiting to be told are not told after all
// (a later computation that needs them notes them again): the site they
// were noted for was only passed through, as a position typed digit by
// digit passes through "6" on the way to "65" or a refused "6,5".
void ForgetUntoldTiles(const QStringList& names);
// A tile file that is there but could not be read (its file name,
// "N40W097.hgt"): a later notice about the terrain under a site calls
// it damaged, not missing.
void NoteDamagedTile(const QString& name);
// A tile that was read but holds no height where a site's radials needed one
// (every post there void): a later notice calls it void, not missing nor
// damaged.
void NoteVoidTile(const QString& name);
// Gives what is gathered now (on the program's thread; elsewhere nothing).
void FlushTerrainNotices();
// Gives it once the program's thread has been free of terrain work for a
// moment, so that a run of computations ends in one notice; at once when
// the program has no event loop.
void ScheduleTerrainNotices();
// The text of the notice for tiles without usable data: those among
// `damaged` are called damaged, those among `voids` void, the others missing.
QString MissingTilesNotice(const QStringList& names, const QStringList& damaged = {}, const QStringList& voids = {});

// The window or action that opened the current modal chain ("Map Center",
// "Proposed", or "<radial>:<window name>" for the radial profile).
extern QString gCallerTag;
// Radial i of the picker is drawn on the job map now (-1) or not (0).
extern std::array<std::int16_t, 12> gRadialDrawn;

// The radial picker's choice as the job map draws it: set while the picker is
// loaded, with its radial count and the radials ticked. The picker writes it;
// the map only reads it.
struct RadialPickState {
    bool loaded = false;
    std::int16_t numRads = 8;
    std::array<bool, 12> ticked{};
};
RadialPickState& RadialPick();
