// Conductivity radial files of an AM site: for the 72 bearings 0, 5, ..., 355
// degrees, the conductivity at the radial's start and the boundaries crossed.
//
// File layout (little-endian, no head), one block per bearing in order:
//
//   offset  size        content
//   ------  ----------  --------------------------------------------------
//        0  4           int32 n: the number of crossings
//        4  16 (n + 1)  elements 0..n: double Dist (km), float Val1, float
//                       Val2 (mS/m); element 0's Val1 is the conductivity
//                       at the start, elements 1..n the crossings
//
// Kinds: ".sigma" (M3 map) and ".R2sigma" (Region 2 map), named after the
// site and measured from the point 1 km out on each bearing; ".ConstSigma"
// (one conductivity, "0015.0.ConstSigma", 1440 bytes); ".usrsigma" (a user
// CSV of bearing, distance, conductivity rows, continued by the M3 radial
// from an "M3" row on). Map and constant files are caches: a file is written
// whole under a temporary name and renamed into place, and one whose bytes do
// not parse is built again.
#pragma once

#include "components/am/groundwave/AM.h"
#include "components/am/groundwave/modM3Data.h"

#include <QByteArray>
#include <QString>

#include <array>
#include <functional>
#include <stdexcept>
#include <vector>

namespace modAMSigma {

using qvxAMGWave::CondDelta_Type;
inline constexpr int kRadials = 72;
using Radial = std::vector<CondDelta_Type>;  // elements 0..n
using RadialFile = std::array<Radial, kRadials>;

QByteArray EncodeRadialFile(const RadialFile& file);
// Throws std::runtime_error naming `name` when a count is negative or beyond
// the bytes, the bytes end early or go on after the 72nd block.
RadialFile DecodeRadialFile(const QByteArray& bytes, const QString& name);
RadialFile ReadRadialFile(const QString& path);
// Whole or nothing: temporary file, then rename. Throws when it cannot.
void WriteRadialFile(const QString& path, const RadialFile& file);

// The conductivity after walking k crossings: it becomes Val1 of a crossing
// unless that equals the current one, then Val2. Throws std::out_of_range
// ("Error Reading Conductivity Data") for k beyond the radial.
float GetCondFromSigmaArray(const Radial& radial, int k);

// The radials of a site over a map, one object serving all 72 bearings; each
// starts 1 km out along its bearing. Throws when a start point has no
// conductivity on the map (outside it) or the geometry fails.
using Progress = std::function<void(int radial)>;
RadialFile BuildMapRadials(qvxAMGWave::AM& am, std::shared_ptr<const qvxAMGWave::ConductivityMap> map, double lat,
                           double lon, const Progress& progress = {});
RadialFile ConstantRadials(float sigma);

// File names in the cache folder.
QString MapSigmaName(qvxAMGWave::AM& am, double lon, double lat, qvxAMGWave::MapKind kind);
QString ConstSigmaName(float sigma);  // "0015.0.ConstSigma"

// The conductivity map a contour needs is not in the maps folder: every site
// of a batch fails alike, so callers say it once.
struct MissingMap : std::runtime_error {
    using std::runtime_error::runtime_error;
};

// The site's map file in `sigmaFolder` (created when missing), built from the
// map in `mapFolder` when the cache holds no sound one. Throws naming the
// cause: no map file (MissingMap), a map that is refused, a failure on a
// radial.
QString MakeMapSigmaFile(qvxAMGWave::AM& am, const QString& sigmaFolder, const QString& mapFolder,
                         qvxAMGWave::MapKind kind, double lon, double lat, const Progress& progress = {});
QString MakeConstSigmaFile(const QString& sigmaFolder, float sigma);

// One user CSV row.
struct UserRow {
    int bearing = 0;      // whole degrees, half to even
    float dist_km = 0;
    float sigma = 0;      // mS/m; kM3 from this distance on the M3 map applies
    int line = 0;
};
inline constexpr float kM3 = -9999.0f;
// Rows of the CSV text (UTF-8, a leading byte order mark skipped): blank
// lines are skipped, and so is the first line when none of its fields is a
// number (a heading). Any other line throws std::runtime_error naming the line
// number and its text when it has fewer than three fields, its bearing,
// distance or conductivity does not parse (or is below 0, or the
// conductivity is 0), its bearing is not one of the radials 0, 5, ..., 355
// (after rounding to the whole degree, half to even), it follows its
// bearing's M3 row, or its distance is not beyond that of the bearing's row
// before it. Bearings may come in any order.
std::vector<UserRow> ParseUserCsv(const QByteArray& text);
// The rows of one bearing in file order up to and including its first M3 row.
std::vector<UserRow> RowsOfBearing(const std::vector<UserRow>& rows, int bearing);
// The bearings (degrees) whose radial needs the M3 map: those without rows and
// those whose rows end with an M3 row.
std::vector<int> BearingsLeftToMap(const std::vector<UserRow>& rows);
// Those bearings for a message: "5, 10 and 355" or "0, 5, 10 and 67 more".
QString BearingsText(const std::vector<int>& bearings);
// The user radials: each bearing with rows starts with them and hands over to
// the M3 radial at the first crossing at or beyond its M3 row; a bearing
// without rows is the M3 radial. `m3` is read only for the bearings of
// BearingsLeftToMap.
RadialFile MergeUserRadials(const RadialFile& m3, const std::vector<UserRow>& rows);
// "<csv folder>/<csv base name>.usrsigma", built anew from the CSV and, only
// when a bearing hands over to the map, the M3 file `m3File` gives (which may
// throw, MissingMap included). A CSV that does not parse throws naming the
// file and the line.
QString MakeUserSigmaFile(const std::function<QString()>& m3File, const QString& csvPath);

}  // namespace modAMSigma
