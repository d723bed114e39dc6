// The recent-job lists of the File menu: five job files per program mode, kept
// in MRUFile.xml of the per-user folder under the keys "<mode>/File1" to
// "<mode>/File5" (mode "FM", "AM" or "TV"; File1 the most recent). The current
// mode's list is held in memory; it is written on a mode change and at shutdown.
#pragma once

#include <QString>
#include <QStringList>

inline constexpr int kMRUCount = 5;

// The current mode's five entries, most recent first; "" for an unused place.
const QStringList& MRUList();
// Every job of the recent lists of all three modes, the current mode's as held
// in memory first, each once; the stored file is only read.
QStringList AllRecentJobs();
// gUserFolder/MRUFile.xml.
QString MRUFilePath();
// Reads the mode's list, sets gLastJobFile to its first entry and shows it in
// the main window's File menu. A missing file gives an empty list; a damaged
// one is set aside as MRUFile.xml.bad and an empty list is used.
void LoadMRU(int mode);
// Puts the path at the top; the other non-empty entries move down one place,
// the same path is not repeated, and the sixth falls off. Nothing is written.
void UpdateMRU(const QString& jobFile);
// Stores the list held in memory as the mode's list in MRUFile.xml.
void SaveMRU(int mode);
// "&1 <path>" for item 1, and so on.
QString MRUCaption(int item, const QString& path);
// Empties the list in memory (tests).
void ClearMRU();
