// What the sources of the job file's road (modJobFile.cpp: open,
// modJobFileSave.cpp: save, modJobFileLock.cpp: the lock, modJobFileRepair.cpp:
// repairs) share. Internal to those sources; callers use modJobFile.h.
#pragma once

#include <QString>
#include <QStringList>

#include <string>

struct FileDialogOptions;

namespace modJobFile::detail {

extern const QString kCrLf;

// modJobFileShared.cpp
void Trap(const std::string& proc, int step);
void Log(const QString& text);
QString FolderOf(const QString& path);
QString BaseNameOf(const QString& path);
QString JobBaseOf(const QString& jobFile);
void Pump();
void Display(const QString& text, int percent);
int Mode();
QString ModeExtension();
void SetJobDialogStart(FileDialogOptions& o, const QString& offered, const std::string& key, bool forSave = false);

// modJobFileSave.cpp
// The member of a recovery copy that holds the job file's stamp as the
// copy's program last read or wrote it ("<job>.readstamp").
inline const QString kReadStampEnding = QStringLiteral(".readstamp");
// Every name of the job file: the name given, the file a link names and that
// file's other names in its folder (absolute paths).
QStringList NamesOfJobFile(const QString& jobFile);

// modJobFileLock.cpp
void ReleaseJob();
void DropFailedOpen();
bool ResourcesForOpen(const QString& jobFile);
QString& CheckedForOpen();
bool LockForOpen(const QString& jobFile, bool asked, bool record);
bool MayWriteOver(const QString& jobFile);
void RememberKeptValues(bool afterSave);

// modJobFileRepair.cpp
bool ValidateJobDatabase(int mode, const QString& path);
void ReadCompanionFiles(const QString& folder, int mode);
void FinishContourGroups(int mode);
void CompactInPlace(const QString& base);
void RenameMembers(const QString& oldBase, const QString& newBase);
void DeleteOldContourFiles(const QString& folder);
void TakeInnerNamesFromJobFile(const QString& workFolder, const QString& base, const QString& jobFile);

}  // namespace modJobFile::detail
