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
// The member of a recovery copy that says whose changes it keeps: the
// identity of the job they were made in and the paths it was opened under
// ("<job>.origin"; "identity=", "opened=" and "file=" lines). Readers that
// know it not leave it in the work folder, which no save packs.
inline const QString kOriginEnding = QStringLiteral(".origin");
// The identity a job database carries (information.iGUID of its first row):
// "" where it has none (a job saved before jobs had one, a blank or nil id)
// or the database does not read.
QString IdentityOfDatabase(const QString& jobDb);
// The same of a job file, its database read from a scratch unpacking.
QString IdentityOfJobFile(const QString& jobFile);
// A fresh identity written into the job database (Save As makes a job of
// its own); false when it could not be written.
bool GiveNewIdentity(const QString& jobDb);
// True when both paths name one file (the same device and inode).
bool SameFile(const QString& a, const QString& b);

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
