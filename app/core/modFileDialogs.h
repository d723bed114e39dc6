#pragma once
// The one family of file-name questions of the program. Each wrapper asks for
// one kind of file with its own title, filter, default extension and start
// folder, returns the chosen full path ("" when the user cancelled) and
// remembers the folder of the choice in MRUFolders.xml under its own key
// ("frmMain/GetCSVDialog", "modMapping/GetPathLossDialog"), so a save and an
// open of one kind of file keep separate folders.
//
// Wrappers named Get... ask where to save, Put... what to read (GetXFRDialog,
// GetPathLossDialog and GetReadFromDialog read too).
//
// A chosen path is returned whole: long paths are never shortened, because a
// shortened name could point at another file than the one the user agreed to
// overwrite. A typed name without extension gets the wrapper's default one.
//
// The questions go through the program's DialogService, so tests script them.

#include "platform/ui/Dialogs.h"

#include <QString>
#include <QStringList>

namespace modFileDialogs {

// The remembered-folder key of a wrapper of frmMain: "frmMain/<name>".
QString MainKey(const char* wrapperName);

// --- save questions (the overwrite question is the dialog's) ---------------
// Each starts in the folder remembered for its kind, else (nothing
// remembered, or that folder gone) in the open job's folder (the Jobs folder
// without a job), and proposes the job's name with the kind's extension.
QString GetBMPDialog();
QString GetMDBDialog();
QString GetCSVDialog();
QString GetKMLDialog();
QString GetLWCDialog();
QString GetMLFDialog();
QString GetMLineFDialog();   // always starts in the Jobs folder
QString GetCOVDialog();
// An empty title asks "Save to Text File".
QString GetTXTDialog(const QString& title = QString());
// proposed: empty, a full path or a bare name (a contour group's name). A
// path starts the dialog in its folder; a bare name starts in the job folder.
QString GetGEODialog(const QString& proposed = QString());

// --- open questions (only an existing file can be chosen) ------------------
// The drawing layer's files and the other job files below: the remembered
// folder, else (or when it no longer exists) the job folder.
QString PutMLineFDialog();
QString PutMLFDialog();
QString PutCSVDialog();   // remembered folder, else the job folder
QString PutCOVDialog();   // remembered folder, else the job folder
QString PutLWCDialog();   // remembered folder, else the job folder
// Start folder: the argument, else the remembered one, else the job folder
// (PutMDBDialog: the current directory). Empty titles take the defaults.
QString PutTXTDialog(const QString& startFolder = QString(), const QString& title = QString());
QString PutMDBDialog(const QString& startFolder = QString(), const QString& title = QString());
// Note the argument order (title first); a start folder that no longer exists
// gives the job folder.
QString PutGEODialog(const QString& title = QString(), const QString& startFolder = QString());
// An existing GEO or KML polygon file (both offered, either chosen alone).
QString PutPolygonDialog(const QString& title = QString(), const QString& startFolder = QString());

// --- wrappers of their own shape --------------------------------------------
// mode "Open": an open question with several files allowed; the result holds
// one entry per chosen file, its full path when its name ends in ".xfr" (any
// case) and "" otherwise; a single chosen file that is not ".xfr" gives an
// empty list. Any other mode: a save question whose result is the one path.
// Empty list when nothing was chosen.
QStringList GetXFRDialog(const QString& mode);

// The propagation files of the coverage tools. One chosen file: its full path.
// Several (multiSelect): the folder, then each file name, separated by the
// character of code 0. Starts in the remembered folder, or the coverage folder
// when that is empty or gone.
QString GetPathLossDialog(const QString& defaultFile, bool multiSelect);

// A save question prepared by the caller (title, filter, default suffix); the
// start folder is the one remembered under "frmMain/GetSaveToDialog", else
// the job's as above, and the proposed name the job's.
QString GetSaveToDialog(FileDialogOptions prepared);
// The same question started in the caller's folder with the caller's name
// (a job's PDF in the job's folder); the folder saved to is remembered as
// GetSaveToDialog's.
QString GetSaveToDialogAt(FileDialogOptions prepared);
// An open question prepared by the caller (start folder included); nothing is
// remembered.
QString GetReadFromDialog(FileDialogOptions prepared);

// The folder part of a path: the path without its last element ("" for a
// path of one element).
QString FolderPart(const QString& path);

// Every file question of the program, whoever asks it, starts in a folder of
// the user's: one given that is none (or gone) becomes the open job's folder,
// the Jobs folder without a job; a save question given no name proposes the
// job's, with the question's extension. Installed once, as the program starts.
void StartEveryFileQuestionInTheJobsFolder();

}  // namespace modFileDialogs
