/*
 * Keeps window bookkeeping for the program: which forms are open, where each was last placed and
 * which folder each dialog last used. Open forms, the main window and a screen-size override live
 * in one in-memory state, while positions and folders are read from XML files in the user folder
 * on every call, so nothing is cached between calls. Geometry is held in twips and turned into
 * pixels through the primary screen's DPI. Failures in the form list, positions, placement and
 * folders are caught here; most go to the error trap, and callers see defaults or unchanged values
 * instead of an exception.
 */
#include "app/core/modUtilForm.h"

#include "app/core/AppFolders.h"
#include "app/core/modErrorTrap.h"
#include "app/core/VariantValue.h"
#include "platform/tools/XmlStore.h"

#include <QApplication>
#include <QGuiApplication>
#include <QMdiSubWindow>
#include <QScreen>
#include <QStyle>
#include <QWidget>

#include <algorithm>
#include <cmath>
#include <mutex>

namespace modUtilForm {
namespace {

// The main window pointer is borrowed, never owned or deleted here. It does not notice the
// window's destruction, so SetMainWindow(nullptr) has to come first if PlaceForm may still run.
struct State {
    std::vector<std::string> forms;
    QWidget* mainWindow = nullptr;
    long screenWidthOverride = 0;
    long screenHeightOverride = 0;
};

State& S()
{
    static State s;
    return s;
}

std::string Lower(std::string s)
{
    // The unsigned char parameter matters: std::tolower is undefined for negative values, which a
    // plain char can hold for non-ASCII bytes.
    std::transform(s.begin(), s.end(), s.begin(), [](unsigned char c) { return static_cast<char>(std::tolower(c)); });
    return s;
}

QString UserFile(const char* name)
{
    return QString::fromStdString((AppFolders::UserFolder() / name).string());
}

// Form "frmA" gives "Data/frmA/L-T-W-H". The last part names the order of the stored fields, which
// differs from the top-first parameter order used by the functions below.
QString PosnKey(const std::string& formName)
{
    return QStringLiteral("Data/") + QString::fromStdString(formName) + QStringLiteral("/L-T-W-H");
}

QString FolderKey(const std::string& dialogKey)
{
    return QStringLiteral("Data/") + QString::fromStdString(dialogKey);
}

// Without a primary screen 96 dpi is assumed, which makes a pixel 15 twips.
double ScreenDpiX()
{
    const QScreen* screen = QGuiApplication::primaryScreen();
    return screen ? screen->logicalDotsPerInchX() : 96.0;
}

double ScreenDpiY()
{
    const QScreen* screen = QGuiApplication::primaryScreen();
    return screen ? screen->logicalDotsPerInchY() : 96.0;
}

// Call only from inside a catch block: std::current_exception() is null elsewhere. The step number
// tells the log how far the procedure had got.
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
        // QApplication::allWidgets needs a widget application, so a console run ends here. An
        // empty name is refused because it would match any widget that was never named.
        if (!qobject_cast<QApplication*>(QCoreApplication::instance()) || formName.empty())
            return false;
        const QString name = QString::fromStdString(formName);
        for (QWidget* w : QApplication::allWidgets()) {
            if (w->objectName() != name)
                continue;
            // Only a top-level window or the direct content of an MDI subwindow counts, so a
            // button or panel sharing the name does not. Visibility is not tested: a hidden form
            // is still loaded.
            if (w->isWindow() || qobject_cast<QMdiSubWindow*>(w->parentWidget()))
                return true;
        }
    } catch (...) {
        // Never raises: a failure means "not loaded".
    }
    return false;
}

// Compares by object name, not by pointer, so another open window of the same name also gives
// true.
bool IsFormLoaded(const QWidget* form)
{
    return form && IsFormLoaded(form->objectName().toStdString());
}

void UpdateFormList(const std::string& formName, const std::string& action)
{
    try {
        const std::string a = Lower(action);
        auto& forms = S().forms;
        if (a == "load") {
            // Duplicates are kept on purpose of counting: two loads of one name need two unloads
            // before it leaves the list. The action ignores case, the form name does not.
            forms.push_back(formName);
        } else if (a == "unload") {
            if (auto it = std::find(forms.begin(), forms.end(), formName); it != forms.end())
                forms.erase(it);
        }
    } catch (...) {
        Trap("UpdateFormList", 1);
    }
}

const std::vector<std::string>& FormList()
{
    return S().forms;
}

// --- screen ----------------------------------------------------------------------------

// 1440 twips per inch: 15 twips per pixel at 96 dpi.
double TwipsPerPixelX()
{
    return 1440.0 / ScreenDpiX();
}

double TwipsPerPixelY()
{
    return 1440.0 / ScreenDpiY();
}

// Rounds to the nearest pixel, so twips do not survive a round trip: at 96 dpi 1507 twips become
// 100 px, which convert back to 1500.
int PxX(long twips) { return static_cast<int>(std::lround(static_cast<double>(twips) / TwipsPerPixelX())); }
int PxY(long twips) { return static_cast<int>(std::lround(static_cast<double>(twips) / TwipsPerPixelY())); }
long TwipsX(int px) { return std::lround(px * TwipsPerPixelX()); }
long TwipsY(int px) { return std::lround(px * TwipsPerPixelY()); }

void ScreenSizeTwips(long& width, long& height)
{
    // The override applies only when both sides are positive; setting either to 0 returns to the
    // real screen.
    if (S().screenWidthOverride > 0 && S().screenHeightOverride > 0) {
        width = S().screenWidthOverride;
        height = S().screenHeightOverride;
        return;
    }
    const QScreen* screen = QGuiApplication::primaryScreen();
    const QSize px = screen ? screen->geometry().size() : QSize(1024, 768);
    width = std::lround(px.width() * TwipsPerPixelX());
    height = std::lround(px.height() * TwipsPerPixelY());
}

void SetScreenSizeTwipsOverride(long width, long height)
{
    S().screenWidthOverride = width;
    S().screenHeightOverride = height;
}

// The result is in twips. With the 20 px fallback at 96 dpi it is 20 * 15 + 120 = 420.
int WindowTitleHeight()
{
    int captionPx = 0;
    if (qobject_cast<QApplication*>(QCoreApplication::instance()) && QApplication::style())
        captionPx = QApplication::style()->pixelMetric(QStyle::PM_TitleBarHeight);
    if (captionPx <= 0)
        captionPx = 20;
    return static_cast<int>(std::lround(captionPx * TwipsPerPixelY() + 120));
}

// --- positions ---------------------------------------------------------------------------

void GetScrnPosn(const std::string& formName, long& top, long& left, long& width, long& height)
{
    int step = 1;
    try {
        XmlStore store(UserFile(kFormPosnFile));
        step = 2;
        const QString value = store.GetValue(PosnKey(formName)).trimmed();
        // No stored position: the form gets three quarters of the screen, centred. A screen of
        // 15360 x 11520 twips gives 11520 x 8640 at left 1920, top 1440.
        if (value.isEmpty()) {
            long sw = 0, sh = 0;
            ScreenSizeTwips(sw, sh);
            width = std::lround(sw * 0.75);
            height = std::lround(sh * 0.75);
            left = (sw - width) / 2;
            top = (sh - height) / 2;
            return;
        }
        step = 3;
        const QStringList parts = value.split(QLatin1Char(','));
        if (parts.size() < 4)
            throw ErrObject(9, "Subscript out of range", "modUtilForm.GetScrnPosn");
        // The file is plain text that users edit: each field is the number
        // at its start ("120px" gives 120, a field without one gives 0),
        // rounded half to even; only a missing field is an error.
        long v[4] = {0, 0, 0, 0};
        // All four fields are converted before any output is set, so a failure leaves the caller's
        // values untouched. Callers should therefore initialise them. Fields after the fourth are
        // ignored.
        for (int i = 0; i < 4; ++i)
            v[i] = VariantValue(parts[i].toStdString()).toInt32();
        left = v[0];
        top = v[1];
        width = v[2];
        height = v[3];
    } catch (...) {
        Trap("GetScrnPosn", step);
    }
}

// An unreadable file counts as no position and, unlike in GetScrnPosn, is not reported.
bool HasScrnPosn(const std::string& formName)
{
    try {
        XmlStore store(UserFile(kFormPosnFile));
        return !store.GetValue(PosnKey(formName)).trimmed().isEmpty();
    } catch (...) {
        return false;
    }
}

void SaveScrnPosn(const std::string& formName, long top, long left, long width, long height)
{
    int step = 1;
    try {
        // A position file we cannot read is not overwritten: Load throws and
        // the trap reports it.
        XmlStore store(UserFile(kFormPosnFile));
        step = 2;
        store.SetValue(PosnKey(formName), QStringLiteral("%1,%2,%3,%4").arg(left).arg(top).arg(width).arg(height));
        step = 3;
        store.Save();
    } catch (...) {
        Trap("SaveScrnPosn", step);
    }
}

void PlaceForm(QWidget* form)
{
    try {
        QWidget* main = S().mainWindow;
        if (!form || !main)
            return;
        // An MDI child is moved by its subwindow, since moving the form itself would only shift it
        // inside its frame.
        QWidget* frame = qobject_cast<QMdiSubWindow*>(form->parentWidget()) ? form->parentWidget() : form;
        const QWidget* over = main;
        QPoint origin(0, 0);
        // A top-level window is placed in screen coordinates over the main
        // window; an MDI child in its area's coordinates.
        if (frame->isWindow())
            origin = main->frameGeometry().topLeft();
        else if (frame->parentWidget())
            over = frame->parentWidget();
        // Centred across, a third of the spare height down: a 400 x 300 form over a 1000 x 800
        // area lands at 300, 165. Clamping at 0 keeps the top left corner of an oversized form
        // within reach.
        const int left = std::max(0, (over->width() - frame->width()) / 2);
        const int top = std::max(0, static_cast<int>((over->height() - frame->height()) * 0.33));
        frame->move(origin + QPoint(left, top));
    } catch (...) {
        Trap("PlaceForm", 1);
    }
}

void SetMainWindow(QWidget* mainWindow)
{
    S().mainWindow = mainWindow;
}

QWidget* MainWindow()
{
    return S().mainWindow;
}

// --- recent folders -------------------------------------------------------------------------

std::string GetMRUFolder(const std::string& dialogKey)
{
    try {
        XmlStore store(UserFile(kMRUFoldersFile));
        // An empty result means either no folder stored or a failed read; only the trap tells them
        // apart.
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
    int step = 1;
    try {
        // The existing file is loaded first so that saving one dialog's folder keeps the entries
        // of the others.
        XmlStore store(UserFile(kMRUFoldersFile));
        step = 2;
        store.SetValue(FolderKey(dialogKey), QString::fromStdString(folder));
        step = 3;
        store.Save();
    } catch (...) {
        Trap("SaveMRUFolder", step);
    }
}

// Clears memory only; the position and folder files stay as they are.
void ResetForTests()
{
    S().forms.clear();
    S().mainWindow = nullptr;
    S().screenWidthOverride = 0;
    S().screenHeightOverride = 0;
}

}  // namespace modUtilForm
