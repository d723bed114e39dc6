// The AM station file ".amsd": one AM station (facility, antenna system,
// augmentations, towers) behind the program's common binary head, and the
// main window's side of the AM station editor (the file dialog, the hand-over
// entry point and the editor's Save and Cancel events).
//
// File layout (little-endian, single-byte text):
//
//   offset  size  content
//   ------  ----  --------------------------------------------------------
//        0   466  BinHead_Type: CoName "Zorvane, Inc.", numRecs 1, Filename
//                 = the path written (cut to 72), Memo "AM Station
//                 Information File."; Key1, Key2 and Block zero bytes
//      466   var  the facility record (9 fields)
//            var  the antenna-system record (24 fields)
//            var  aug_count augmentation records (3 fields), augmentation 1 first
//            var  tower_count tower records (13 fields), tower 1 first
//
// Each field is a tagged value: a 16-bit type code, then its value:
//
//   code  kind      value bytes
//      0  Empty     none
//      1  Null      none
//      2  Integer   2 (signed 16-bit)
//      3  Long      4 (signed 32-bit)
//      4  Single    4 (IEEE single)
//      5  Double    8 (IEEE double)
//      6  Currency  8 (signed 64-bit, 1/10000 units)
//      7  Date      8 (IEEE double, days since 30 Dec 1899)
//      8  String    16-bit length n, then n single-byte characters
//     11  Boolean   2 (True = -1)
//     17  Byte      1
//
// A field keeps the kind it had in memory (database values keep their
// column's type), so the same field may be of different kinds in two files.
// The reader accepts a file only when CoName and Memo, blanks removed, are the
// texts above; anything else yields the blank new station.
#pragma once

#include "components/am/records/AmRecords.h"

#include <QByteArray>
#include <QString>

#include <array>
#include <cstdint>
#include <functional>
#include <vector>


namespace modAMStationFile {

inline constexpr const char* kCoName = "Zorvane, Inc.";
inline constexpr const char* kMemo = "AM Station Information File.";

// The bytes of a station file (head, records). Throws std::out_of_range when
// an array holds fewer records than its count.
QByteArray EncodeStation(const AmFacility_Type& fac, const AmAntSys_Type& sta, const AmTowerArray& twrs,
                         const AmAugArray& augs, const QString& path);
// Reads a station from the bytes. False when the head is not an AM station
// file's; throws when the file ends inside a record or a count is no number.
// A count of 0 leaves that array as it was.
bool DecodeStation(const QByteArray& bytes, AmFacility_Type& fac, AmAntSys_Type& sta, AmTowerArray& twrs,
                   AmAugArray& augs);

// frmMain.SaveToAMStationFile: writes the station to the path (asks for one
// when empty; a cancel writes nothing). The file is written whole or not at all.
void SaveToAMStationFile(const AmFacility_Type& fac, const AmAntSys_Type& sta, const AmTowerArray& twrs,
                         const AmAugArray& augs, QString path);
// frmMain.ReadFromAMStationFile: fills the station from the path, or from a
// file the user picks when the path names no file; the blank new station when
// no valid file is read.
void ReadFromAMStationFile(AmFacility_Type& fac, AmAntSys_Type& sta, AmTowerArray& twrs, AmAugArray& augs,
                           QString path);
// frmMain.GetAMStationFileName: "WRITE" (any case) asks for a destination,
// anything else for a source. "" when cancelled.
QString GetAMStationFileName(const QString& readWrite);
// The file the AM commands read a new station from: the setting
// "Common"/"Settings"/"DefaultAMStationFile", else "Default.amsd" in the
// resources folder.
QString DefaultAMStationFile();

// The blank non-directional station and blank user facility (modAM's
// InitNewAMAnt and InitNewAMFac); the AM subsystem may register its own.
void InitNewAMAnt(AmAntSys_Type& sta, AmTowerArray& twrs, AmAugArray& augs);
void InitNewAMFac(AmFacility_Type& fac);

// What the editor's events need of the AM subsystem and the windows.
struct AMEditorHooks {
    std::function<void(AmAntSys_Type&, AmTowerArray&, AmAugArray&)> initNewAMAnt;
    std::function<void(AmFacility_Type&)> initNewAMFac;
    // modAM.AddEditedRecordToAMJob: the station's key (ant_sys_id) in the job, 0 when none was added.
    std::function<int(const QString& jobDb, const AmFacility_Type&, const AmAntSys_Type&, const AmTowerArray&,
                      const AmAugArray&)>
        addEditedRecordToAMJob;
    std::function<void(int intervalMs, bool gridToo)> updateDisplay;
    std::function<void()> showShortList;   // frmShortList shown modally again
    std::function<QString()> caller;       // gCaller
    // The current AM facility's call sign (the destination dialog's name).
    std::function<QString()> currentCallsign;
    // The AM station editor: opens it on the station (false when it refuses
    // the station), and closes it without an event.
    std::function<bool(const AmFacility_Type&, const AmAntSys_Type&, const AmTowerArray&, const AmAugArray&)>
        openEditor;
    std::function<void()> closeEditor;
};
AMEditorHooks& AMEditor();

// The AM station editor reference (frmMain.AMsta): true while the editor
// opened by EditAMStation is on the screen.
bool AMstaActive();
void SetAMstaActive(bool active);
// frmMain.EditAMStation: hands a station to the editor (the openEditor hook);
// without one nothing opens.
void EditAMStation(AmFacility_Type& fac, AmAntSys_Type& sta, AmTowerArray& twrs, AmAugArray& augs);
// The editor's events.
void AMsta_Save(const AmFacility_Type& fac, const AmAntSys_Type& sta, const AmTowerArray& twrs,
                const AmAugArray& augs);
void AMsta_Cancel();
// What the window that opened the editor does once OK has put the station in
// the job, given the station's key (the contour manager's Map Center makes
// the station's contours); once only, and Cancel drops it.
void SetAfterSave(std::function<void(int antSysId)> then);

void ResetForTests();

}  // namespace modAMStationFile
