// The propagation manager's shared state: the host's title, its folders, the list of finished
// path-loss grids and the window's saved coverage settings.
#pragma once

#include "components/propmanager/PropJob.h"

#include <QString>

#include <optional>

#include <vector>

class SettingsStore;

namespace propmgr {

struct PropMgrState {
    QString clientTitle = QStringLiteral("Orbalyx");  // the host's settings title
    QString ownTitle = QStringLiteral("qvxPropMgr02");  // the component's own settings title
    QString pathLossFolder;
    QString archiveFolder;
    QString cacheFolder;
    QString dataFolder;
    QString propSaveFolder;  // where the last ".qvprop" went
    // Census blocks and their people for block counting; the shell fills it (empty: none).
    BlockSource blocks;
};
PropMgrState& PropMgr();
void ResetPropMgrForTesting();

// Reads the folders from the folder table and creates missing ones.
void InitFolders(SettingsStore& store);
// Makes the folder and its missing parents; false when it cannot.
bool CreateSubfolders(const QString& path);

// One finished grid of the path-loss folder.
struct PLFile_Type {
    QString path;
    QString id;  // station identifier, trimmed; empty when the header is not usable
};
// The ".pathloss" files of the folder (extension exactly in lower case), newest first.
std::vector<PLFile_Type> GetFileNamesFromDisk(const QString& folder);

// The file list commands. A grid's files are B.pathloss, B.index, B.bmp (and B.pop, which stays).
// Packs B.pathloss into ID_n.Archive (n the first free number) in the archive folder, then
// removes B.index, B.pathloss and B.bmp; returns the archive. Throws when packing fails (all
// files stay).
QString SendToArchive(const PLFile_Type& file, const QString& archiveFolder);
// Unpacks an archive into the path-loss folder and deletes it. Refused (PropFileError naming
// the file, nothing changed) when it cannot be unpacked or a file of the same name is there.
QStringList RestoreFromArchive(const QString& archivePath, const QString& pathLossFolder);
// Deletes B.index, B.pathloss and B.bmp, read-only ones too; missing ones are passed over.
void DeletePathLossFiles(const PLFile_Type& file);

// The coverage settings of the window (section "Coverage" under the component's own title):
// levels SS0..SS6, colours SC0..SC6, Disable D1..D6, "HighResPop", "Census2010".
PropJobInputs LoadCoverageSettings(const SettingsStore& store, const QString& ownTitle);
void SaveCoverageSettings(SettingsStore& store, const QString& ownTitle, const PropJobInputs& in);

// A box's or a stored text read whole as one number (textnumber::Read: a "+" and blanks round
// it taken, "12 m", "2,400" and "5abc" are none); nullopt when it is not one.
std::optional<double> BoxNumber(const QString& text);
// A text typed so far that is no number yet but may become one ("", "-", ".", "1e-"): a box
// read on every key leaves it be rather than refuse it.
bool StillTyping(const QString& text);

// A number in one of the window's display patterns: "#" a digit shown only
// when significant, "0" a digit always shown, "," thousands grouping, "." the
// decimal point (always shown when in the pattern); rounded to the pattern's
// decimals, halves away from zero. So "###" shows 0 as an empty box and
// "###.##" shows 50 as "50.", as the window's boxes show them.
QString FormatPattern(double value, const QString& pattern);

// The lat/lon control's next display resolution: 0 (D-M-S), 1 (D-Min),
// 2 (degrees), then 0 again; anything above 2 starts again at 0.
int latlonRes(int resolution);

}  // namespace propmgr
