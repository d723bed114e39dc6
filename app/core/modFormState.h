#pragma once
// What the engines know of the program's windows without linking any: the
// list of open window names, the screen's twips, the main window to parent a
// dialog on and the folders last used by each file dialog ("MRUFolders.xml"
// in the per-user folder). The windows library (app/core/windows/modUtilForm)
// adds the window places and tells this module about live windows.
//
// Twips: 1440 per inch, so 15 per pixel on a 96 dpi screen.

#include <functional>
#include <string>
#include <vector>

class QWidget;

namespace modUtilForm {

// True when a loaded window of the program has exactly this name: a name in
// the open-window list, or (once the windows library is linked) a live window
// whose objectName is the name. Case-sensitive; never throws.
bool IsFormLoaded(const std::string& formName);
// The windows library's look at the live windows (empty: none).
void SetLiveWindowProbe(std::function<bool(const std::string&)> probe);

// "load" appends the name to the open-window list, "unload" removes the first
// equal entry; the action is compared without case; anything else does nothing.
void UpdateFormList(const std::string& formName, const std::string& action);
const std::vector<std::string>& FormList();

// Twips per pixel of the primary screen (15 at 96 dpi).
double TwipsPerPixelX();
double TwipsPerPixelY();
// The program's one twips helper: design sizes in twips to pixels and back,
// rounded to the nearest whole unit.
int PxX(long twips);
int PxY(long twips);
long TwipsX(int px);
long TwipsY(int px);
// Screen size in twips (primary screen), or the test override.
void ScreenSizeTwips(long& width, long& height);
void SetScreenSizeTwipsOverride(long width, long height);  // 0, 0 removes it
bool ScreenSizeTwipsOverridden();

// The main window dialogs open over; null before the windows library set it
// or after it closed.
QWidget* MainWindow();
void SetMainWindowSource(std::function<QWidget*()> source);

// The folder remembered for a dialog key under "Data/<key>" of
// MRUFolders.xml, trimmed; empty when none (or after an error, which goes to
// the trap).
std::string GetMRUFolder(const std::string& dialogKey);
// Stores the folder (an empty one too) and saves the file.
void SaveMRUFolder(const std::string& dialogKey, const std::string& folder);

// File names in the per-user folder.
inline constexpr const char* kFormPosnFile = "FormPosn.xml";
inline constexpr const char* kMRUFoldersFile = "MRUFolders.xml";

// The open-window list and the screen override emptied (the probe and the
// main window source stay: they belong to the linked windows library).
void ResetFormStateForTests();

}  // namespace modUtilForm
