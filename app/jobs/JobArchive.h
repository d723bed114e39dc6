// The job file's members and the list handed to the archiver.
//
// A job file (".fmj" FM, ".amj" AM, ".tvj" TV) is a zip archive holding, flat
// and under their own names:
//
//   <base>.tdb                 the job database (SQLite)
//   <base>.mco .mst .mr1 .mr2  county, state, primary and secondary road,
//   <base>.mrr .mhy .mpl       railroad, hydrography and place layers
//   <base>.mlf                 map labels
//   <base>.ldf                 user lines and arrows
//   <group>.ctr                one per contour group (never "Deleted")
//   <group>.pgr                one per polygon group with polygons (never "Deleted")
//
// where <base> is the job file's name less its last four characters. Endings
// are compared exactly (".CTR" is not a contour file).
//
// The pack list: indices 0..9 are the ten fixed members (always named, whether
// or not each exists); index 10 the contour files and index 11 the polygon
// group files, each a text of paths each preceded by one NUL. Index 11 is left
// out when the polygon list is blank, and index 10 too when both are.
#pragma once

#include <QString>
#include <QStringList>

#include <vector>

namespace JobArchive {

// The job file extension of a mode (0 FM ".fmj", 1 AM ".amj", 2 TV ".tvj").
QString JobExtension(int mode);

// The ten fixed member extensions in pack order.
const QStringList& FixedMemberExtensions();

// The pack list on a base path (folder joined with the base name).
std::vector<QString> BuildPackList(const QString& basePath, const QString& contourList,
                                   const QString& polygonList, bool withPolygonElement = true);
// The files named by a pack list: fixed members as they are, list elements
// split at NUL with empty pieces dropped.
QStringList PackListFiles(const std::vector<QString>& list);

// What a work-folder file is to the opener, by its last four characters.
enum class MemberKind { Contours, Labels, Lines, PolygonGroup, StateOutlines, CountyOutlines, Other };
MemberKind KindOfMember(const QString& fileName);

// Why a group name cannot be a file name ("" when it can): empty, "." or "..",
// a path separator, a character no file name may hold on the platforms the
// job files travel to (< > : " | ? * and control characters), or a trailing
// blank or dot.
QString GroupNameProblem(const QString& name);

// A new, empty folder with a fresh unique name inside the parent (created).
QString MakeFreshFolder(const QString& parent);
// Copies the files directly in `from` into `to` (made when missing),
// replacing files of the same name.
void CopyFolderFiles(const QString& from, const QString& to);
// Compacts an SQLite database into a new file (VACUUM INTO); the target must
// not exist.
void CompactDatabase(const QString& from, const QString& to);

// Packs the list into the job file: written whole under a temporary name and
// renamed over the job file only when complete. False (with the reason) when
// nothing could be packed or the archiver failed; the old job file is then
// untouched.
// `systemError` receives the system's error number of the failure where there
// was one; with `replace` false the file is written only under a name no file
// has (EEXIST else).
bool PackJobFile(const QString& jobFile, const std::vector<QString>& list, QString* why = nullptr,
                 int* systemError = nullptr, bool replace = true);

}  // namespace JobArchive
