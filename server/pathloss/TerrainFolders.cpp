/*
 * Turns a terrain code into an opened reader and explains in words what terrain is lacking.
 * FolderOpener supplies the readers: CheckTerrain uses it to test the configured folders, while
 * MissingTerrainNotice takes any such opener and has MissingJobTiles probe a job's box through the
 * reader. Both text functions return an empty string when there is nothing to report.
 */
#include "server/pathloss/TerrainFolders.h"

#include "platform/geodata/TerrainReader.h"
#include "server/pathloss/JobFaults.h"

#include <algorithm>
#include <cerrno>
#include <dirent.h>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <cstring>

namespace pathloss {
namespace fs = std::filesystem;

TerrainOpener FolderOpener(std::map<int, fs::path> folders, fs::path cache, std::map<int, fs::path> shipped)
{
    // The maps and the cache path are held by value, so the opener may outlive the options it was
    // made from.
    return [folders = std::move(folders), cache = std::move(cache),
            shipped = std::move(shipped)](int code) -> std::unique_ptr<RasterGrid> {
        const auto it = folders.find(code);
        // A code without a folder of its own gives no reader, even when a shipped folder exists
        // for it.
        if (it == folders.end() || it->second.empty()) return nullptr;
        std::vector<fs::path> search{it->second};
        // The shipped folder comes second in the search list, and is left out when it equals the
        // first.
        if (const auto s = shipped.find(code); s != shipped.end() && !s->second.empty() && s->second != it->second)
            search.push_back(s->second);
        std::unique_ptr<TerrainFolderReader> r;
        switch (code) {
        case 2: r = std::make_unique<TerrainReader2>(); break;
        case 9: r = std::make_unique<TerrainReader3>(); break;
        case 1:
        case 3: r = std::make_unique<TerrainReader1>(code); break;
        default: return nullptr;
        }
        if (!r->Open(search, cache)) return nullptr;
        return r;
    };
}

std::vector<std::string> MissingJobTiles(const PathLossHead_Type& h, const RasterGrid* reader)
{
    std::vector<std::string> out;
    // The box is widened to take in the site, which may lie outside the cells' area.
    const double north = std::max(h.North, h.Site.Lat), south = std::min(h.South, h.Site.Lat);
    const double east = std::max(h.East, h.Site.Lon), west = std::min(h.West, h.Site.Lon);
    // Written as a negated test so that a NaN bound also ends here. Boxes over 20 degrees a side
    // return an empty list, which therefore does not prove that their terrain is complete.
    if (!(north >= south && east >= west) || north - south > 20.0 || east - west > 20.0) return out;
    for (int la = static_cast<int>(std::floor(north)); la >= static_cast<int>(std::floor(south)); --la)
        for (int lo = static_cast<int>(std::floor(west)); lo <= static_cast<int>(std::floor(east)); ++lo) {
            // The middle of the box's part of this tile (clear of a neighbour's edge posts); a
            // tile the box only touches at its edge is read from its neighbour.
            const double s0 = std::max(south, static_cast<double>(la)), n0 = std::min(north, la + 1.0);
            const double w0 = std::max(west, static_cast<double>(lo)), e0 = std::min(east, lo + 1.0);
            // With north 56.0 and south 55.2, row 56 gives s0 = n0 = 56 and is skipped. The
            // equality cases keep a box of no height or width, such as a single point, which would
            // otherwise match no tile.
            if (!(s0 < n0 || (north == south && s0 == n0)) || !(w0 < e0 || (east == west && w0 == e0))) continue;
            const double plat = (s0 + n0) / 2.0, plon = (w0 + e0) / 2.0;
            // One sample stands for the whole tile part, and any kind but Outside counts as
            // present. Without a reader every tile touched is listed.
            if (reader && reader->SampleAt(plat, plon).kind != GridSample::Outside) continue;
            char name[32];
            // Tiles are named by their southwest corner; floor, unlike truncation, keeps this true
            // below zero: longitude -2.5 gives -3, hence W003.
            std::snprintf(name, sizeof name, "%c%02d%c%03d", la < 0 ? 'S' : 'N', std::abs(la), lo < 0 ? 'W' : 'E', std::abs(lo));
            out.emplace_back(name);
        }
    return out;
}

std::string MissingTerrainNotice(const PathLossHead_Type& h, const TerrainOpener& open,
                                 const std::map<int, fs::path>& folders)
{
    const int code = h.Site.TerrainCode;
    // An empty opener is allowed and leaves the reader null, so the notice then names all the
    // job's tiles.
    const std::unique_ptr<RasterGrid> reader = open ? open(code) : nullptr;
    const std::vector<std::string> tiles = MissingJobTiles(h, reader.get());
    if (tiles.empty()) return {};
    std::string list;
    for (const std::string& t : tiles) list += (list.empty() ? "" : ", ") + t;
    const auto it = folders.find(code);
    const std::string folder = it == folders.end() || it->second.empty() ? std::string("(no folder is set for it)")
                                                                          : it->second.string();
    const bool one = tiles.size() == 1;
    return "No " + TerrainKind(code) + " terrain data in " + list + ". Put " + (one ? "this tile" : "these tiles") +
           " in " + folder + "; until then the cells whose path crosses " + (one ? "it" : "them") + " hold no value.";
}

namespace {

// Why a folder gave no tiles: the system's reason where it cannot be read as a folder (missing, a
// loop of links, no permission), else that it holds none.
std::string NoTilesReason(const fs::path& folder)
{
    // Opened only to learn the system's reason; errno is read straight after the failure, before
    // another call can change it.
    DIR* d = ::opendir(folder.c_str());
    if (!d) return std::string("cannot be read (") + std::strerror(errno) + ")";
    ::closedir(d);
    return "holds no terrain tiles";
}

}  // namespace

std::string CheckTerrain(const BatchOptions& o)
{
    const TerrainOpener open = FolderOpener(o.terrain, o.cache, o.shippedTerrain);
    std::string problems;
    bool any = false;
    for (const auto& [code, folder] : o.terrain) {
        if (folder.empty()) continue;
        // The reader is dropped at once, as only its opening matters here. A failure is reported
        // by itself only for codes in namedTerrain; other folders may fail quietly as long as one
        // code opens.
        const bool tiles = open(code) != nullptr;
        any = any || tiles;
        if (!tiles && o.namedTerrain.count(code))
            problems += (problems.empty() ? "" : "; ") + std::to_string(code) + "=" + folder.string() + " " +
                        NoTilesReason(folder);
    }
    if (!problems.empty()) return "No terrain: " + problems + ".";
    if (!any) {
        std::string folders;
        for (const auto& [code, folder] : o.terrain)
            if (!folder.empty()) folders += (folders.empty() ? " (" : ", ") + std::to_string(code) + "=" + folder.string();
        return "No terrain: no terrain folder holds tiles" + (folders.empty() ? std::string() : folders + ")") +
               ". Give --terrain CODE=DIR (1 GLOBE 30\", 2 3\", 3 FCC 30\", 9 1\").";
    }
    return {};
}

}  // namespace pathloss
