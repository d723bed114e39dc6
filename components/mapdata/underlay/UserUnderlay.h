// User underlays: the user's own bitmaps registered with the box they show,
// kept as ".uly" files in the underlay folder and painted under the map.
//
// An underlay file (".uly", and a topographic tile ".tly" alike) is a zip
// package holding one picture, followed by a 32-byte trailer with no mark:
//   L-32  Double NLat   L-24  Double SLat   L-16  Double ELon   L-8  Double WLon
// (little-endian IEEE-754). A file counts as an underlay only when the
// trailer passes CViewOK. The zip reader finds its directory from the end,
// so the trailer behind the package does not disturb unpacking.
//
// For the map's painter: Init() once the folders are known, then
// CurrentDisplayList() gives every listed underlay with its picture path
// (BMPName), its box and Show (true for the ones the user selected and that
// unpacked).
#pragma once

#include <QString>
#include <QStringList>

#include <optional>
#include <vector>

class SettingsStore;

namespace userunderlay {

struct Bounds_Type {
    double NLat = 0, SLat = 0, ELon = 0, WLon = 0;   // degrees, east positive
    bool operator==(const Bounds_Type&) const = default;
};

struct UnderlayType {
    QString UnderlayName;   // full path of the ".uly"
    QString BMPName;        // full path of its picture once unpacked
    double NLat = 0, SLat = 0, ELon = 0, WLon = 0;
    bool Show = false;
};

// Edges within +-90 / +-180 (inclusive), north above south, east above west.
bool CViewOK(const Bounds_Type& b);

// The trailer's bytes, and the trailer of a file's last 32 bytes (nothing when
// the file is shorter or cannot be read).
QByteArray EncodeBrand(const Bounds_Type& b);
std::optional<Bounds_Type> ParseBrand(const QByteArray& fileTail);
std::optional<Bounds_Type> ReadBrand(const QString& path);

// State shared by the underlay windows and the map for the life of the program.
struct UnderlayState {
    std::vector<UnderlayType> userList;
    Bounds_Type view;             // the map's view as last handed in
    QStringList selection;        // file names (no folder) the user chose
    QString workFolder;           // the program's temporary work folder
    QString bmpFolder;            // workFolder/UL_BMP
    QString underlayFolder;       // the ".uly" files
};
UnderlayState& State();
void ResetState();

// Rebuilds the folders and the list: the bitmap folder under workFolder, the
// underlay folder from "Common"/"Folders"/"UnderlayFolder" (the per-user
// folder's "Underlays" when blank, stored back), made when missing; every
// "*.uly" (any case) whose trailer passes CViewOK, Show false. The selection
// is emptied.
void Init(SettingsStore& settings, const QString& workFolder);
// The ".uly" files of a folder as the list holds them.
std::vector<UnderlayType> ListUserUnderlays(const QString& underlayFolder, const QString& bmpFolder);

// The whole list (empty when there is none).
std::vector<UnderlayType> CurrentDisplayList();

// The selection dialog's lists: underlays overlapping the held view that are
// not selected, and the selected names.
QStringList AvailableUnderlays();
// The selection as a list numbered from 0; one empty name when nothing is
// selected. SetSelected takes such a list back (empty names dropped) before
// the selection window opens on it.
QStringList WhatsSelected();
void SetSelected(const QStringList& names);
// Replaces the selection and sets Show: each chosen underlay's picture is
// unpacked into the bitmap folder unless it is there. Names that could not
// be unpacked are returned (and are not shown).
QStringList ApplySelection(const QStringList& names);

// Registration: packs the bitmap into ulyPath with the trailer, written whole
// (temporary name, then renamed). When the chosen name differs from the
// bitmap's base name the bitmap is first copied into workFolder under the
// chosen base name, so the package always holds "<uly base>.bmp".
// Throws std::runtime_error when the bitmap is missing or a write fails.
// North must lie above south and east above west (else "Boundary Error.").
enum class MakeResult { Written, BoundaryError, NoBitmap };
MakeResult MakeUserUnderlay(const QString& bitmapPath, const QString& ulyPath, const Bounds_Type& b,
                            const QString& workFolder);

}  // namespace userunderlay
