/*
 * Holds one process-wide record about the program's windows: a list of open names, two callbacks
 * and an optional screen size. The setters and UpdateFormList fill it, and the queries read it,
 * giving a plain fallback when a callback or a screen is absent. Remembered folders take another
 * path: each call opens the XML store afresh, so no folder is cached here. The list and folder
 * functions catch their own exceptions, so their callers go on with an empty or negative answer.
 */
#include "app/core/modFormState.h"

#include "app/core/AppFolders.h"
#include "app/core/modErrorTrap.h"
#include "platform/tools/FileTools.h"
#include "platform/tools/XmlStore.h"

#include <QGuiApplication>
#include <QScreen>

#include <algorithm>
#include <cmath>

namespace modUtilForm {
namespace {

struct State {
    std::vector<std::string> forms;
    std::function<bool(const std::string&)> liveWindow;
    std::function<QWidget*()> mainWindow;
    long screenWidthOverride = 0;
    long screenHeightOverride = 0;
};

// Built on the first call, so code that runs while other units' static objects are still being set
// up also finds it ready.
State& S()
{
    static State s;
    return s;
}

std::string Lower(std::string s)
{
    // The unsigned char parameter matters: std::tolower is undefined for negative values, which a
    // plain char above 127 can give.
    std::transform(s.begin(), s.end(), s.begin(), [](unsigned char c) { return static_cast<char>(std::tolower(c)); });
    return s;
}

QString UserFile(const char* name)
{
    return QString::fromStdString((AppFolders::UserFolder() / name).string());
}

// Reading and saving both build their key here, so they must meet at the same place:
// "frmMain/GetCSVDialog" becomes "Data/frmMain/GetCSVDialog".
QString FolderKey(const std::string& dialogKey)
{
    return QStringLiteral("Data/") + QString::fromStdString(dialogKey);
}

// The primary screen, or none in a program without a GUI application.
const QScreen* PrimaryScreen()
{
    // The cast gives null both when no application object exists and when it is a plain
    // QCoreApplication; callers then use 96 dpi and 1024 by 768 pixels.
    return qobject_cast<QGuiApplication*>(QCoreApplication::instance()) ? QGuiApplication::primaryScreen() : nullptr;
}

double ScreenDpiX()
{
    const QScreen* screen = PrimaryScreen();
    return screen ? screen->logicalDotsPerInchX() : 96.0;
}

double ScreenDpiY()
{
    const QScreen* screen = PrimaryScreen();
    return screen ? screen->logicalDotsPerInchY() : 96.0;
}

// Call it only from inside a catch block, because std::current_exception is null elsewhere. The
// step number tells the log how far the procedure had come.
void Trap(const char* procedure, int step)
{
    bool show = true;
    modErrorTrap::ErrTrap(std::string("modUtilForm:") + procedure + ":" + std::to_string(step), show,
                          std::current_exception());
}

}  // namespace

// --- open-window list ------------------------------------------------------------------

bool IsFormLoaded(const std::string& formName)
{
    try {
        const auto& forms = S().forms;
        if (std::find(forms.begin(), forms.end(), formName) != forms.end())
            return true;
        // The probe is asked only about names missing from the list, and never about an empty one.
        if (formName.empty() || !S().liveWindow)
            return false;
        return S().liveWindow(formName);
    } catch (...) {
        // Never raises: a failure means "not loaded".
    }
    return false;
}

void SetLiveWindowProbe(std::function<bool(const std::string&)> probe) { S().liveWindow = std::move(probe); }

void UpdateFormList(const std::string& formName, const std::string& action)
{
    try {
        const std::string a = Lower(action);
        auto& forms = S().forms;
        if (a == "load") {
            forms.push_back(formName);
        } else if (a == "unload") {
            // One entry goes per unload, so a name loaded twice still counts as loaded after the
            // first unload.
            if (auto it = std::find(forms.begin(), forms.end(), formName); it != forms.end())
                forms.erase(it);
        }
    } catch (...) {
        Trap("UpdateFormList", 1);
    }
}

// This is the live list, not a copy: a later UpdateFormList can invalidate iterators, so copy it
// before a loop that may open or close windows.
const std::vector<std::string>& FormList()
{
    return S().forms;
}

// --- screen ----------------------------------------------------------------------------

// 1440 twips per inch: 15 twips per pixel at 96 dpi.
double TwipsPerPixelX()
{
    // A higher dpi gives fewer twips per pixel: 1440 / 120 = 12.
    return 1440.0 / ScreenDpiX();
}

double TwipsPerPixelY()
{
    return 1440.0 / ScreenDpiY();
}

// Rounding makes a round trip inexact: at 96 dpi 100 twips are 6.67 pixels, so 7, and 7 pixels
// give back 105 twips.
int PxX(long twips) { return static_cast<int>(std::lround(static_cast<double>(twips) / TwipsPerPixelX())); }
int PxY(long twips) { return static_cast<int>(std::lround(static_cast<double>(twips) / TwipsPerPixelY())); }
long TwipsX(int px) { return std::lround(px * TwipsPerPixelX()); }
long TwipsY(int px) { return std::lround(px * TwipsPerPixelY()); }

void ScreenSizeTwips(long& width, long& height)
{
    // Both sizes must be positive; an override with only one of them is ignored as a whole.
    if (S().screenWidthOverride > 0 && S().screenHeightOverride > 0) {
        width = S().screenWidthOverride;
        height = S().screenHeightOverride;
        return;
    }
    const QScreen* screen = PrimaryScreen();
    // Without a screen the result is 1024 * 15 = 15360 by 768 * 15 = 11520 twips.
    const QSize px = screen ? screen->geometry().size() : QSize(1024, 768);
    width = std::lround(px.width() * TwipsPerPixelX());
    height = std::lround(px.height() * TwipsPerPixelY());
}

bool ScreenSizeTwipsOverridden() { return S().screenWidthOverride > 0 && S().screenHeightOverride > 0; }

void SetScreenSizeTwipsOverride(long width, long height)
{
    S().screenWidthOverride = width;
    S().screenHeightOverride = height;
}

// --- the main window ---------------------------------------------------------------------

QWidget* MainWindow()
{
    // The source is asked at every call and its pointer is not kept here, so a window that has
    // closed is the source's to report as null.
    return S().mainWindow ? S().mainWindow() : nullptr;
}

void SetMainWindowSource(std::function<QWidget*()> source) { S().mainWindow = std::move(source); }

// --- recent folders -------------------------------------------------------------------------

std::string GetMRUFolder(const std::string& dialogKey)
{
    try {
        XmlStore store(UserFile(kMRUFoldersFile));
        return store.GetValue(FolderKey(dialogKey)).trimmed().toStdString();
    } catch (...) {
        // The original reports this under GetScrnPosn's name; the procedure's
        // own name is used here so the log points at the right place.
        Trap("GetMRUFolder", 1);
    }
    return {};
}

void SaveMRUFolder(const std::string& dialogKey, const std::string& folder)
{
    // Tells the trap what failed: 1 opening the store, 2 setting the value, 3 saving the file.
    int step = 1;
    try {
        XmlStore store(UserFile(kMRUFoldersFile));
        step = 2;
        store.SetValue(FolderKey(dialogKey), QString::fromStdString(folder));
        step = 3;
        store.Save();
    } catch (const FileError& e) {
        // Remembering the folder is a convenience and the file stays as it
        // was: a disk that takes no more is the user's to hear from the write
        // they asked for, not as a program fault in the middle of it.
        modErrorTrap::WriteErrorLog("modUtilForm:SaveMRUFolder: the folder is not remembered: " +
                                    std::string(e.what()));
    } catch (...) {
        Trap("SaveMRUFolder", step);
    }
}

void ResetFormStateForTests()
{
    S().forms.clear();
    S().screenWidthOverride = 0;
    S().screenHeightOverride = 0;
}

}  // namespace modUtilForm
