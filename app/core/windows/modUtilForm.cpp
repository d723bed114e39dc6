#include "app/core/windows/modUtilForm.h"

#include "app/core/AppFolders.h"
#include "app/core/modErrorTrap.h"
#include "app/core/VariantValue.h"
#include "platform/tools/FileTools.h"
#include "platform/tools/XmlStore.h"

#include <QAbstractButton>
#include <QApplication>
#include <QCheckBox>
#include <QLabel>
#include <QLayout>
#include <QMdiSubWindow>
#include <QPointer>
#include <QPushButton>
#include <QRadioButton>
#include <QStyle>
#include <QTabBar>
#include <QTabWidget>
#include <QWidget>

#include <algorithm>
#include <cmath>

namespace modUtilForm {
namespace {

struct State {
    // Guarded: windows made after the main window is gone get no parent
    // rather than a dangling one.
    QPointer<QWidget> mainWindow;
};

State& S()
{
    static State s;
    return s;
}

QString UserFile(const char* name)
{
    return QString::fromStdString((AppFolders::UserFolder() / name).string());
}

QString PosnKey(const std::string& formName)
{
    return QStringLiteral("Data/") + QString::fromStdString(formName) + QStringLiteral("/L-T-W-H");
}

void Trap(const char* procedure, int step)
{
    bool show = true;
    modErrorTrap::ErrTrap(std::string("modUtilForm:") + procedure + ":" + std::to_string(step), show,
                          std::current_exception());
}

constexpr char kUnloadedProperty[] = "orbalyxFormUnloaded";

// A live window (top-level or MDI child) of the name, for the engines' look at
// the open windows.
bool LiveWindowNamed(const std::string& formName)
{
    if (!qobject_cast<QApplication*>(QCoreApplication::instance()))
        return false;
    const QString name = QString::fromStdString(formName);
    for (QWidget* w : QApplication::allWidgets()) {
        if (w->objectName() != name || w->property(kUnloadedProperty).toBool())
            continue;
        if (w->isWindow() || qobject_cast<QMdiSubWindow*>(w->parentWidget()))
            return true;
    }
    return false;
}

const bool kProbeInstalled = (SetLiveWindowProbe(LiveWindowNamed), true);

}  // namespace

// --- open-window list ------------------------------------------------------------------

bool IsFormLoaded(const QWidget* form)
{
    return form && IsFormLoaded(form->objectName().toStdString());
}

void SetFormUnloaded(QWidget* form, bool unloaded)
{
    if (form)
        form->setProperty(kUnloadedProperty, unloaded);
}


// --- screen ----------------------------------------------------------------------------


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
        long v[4] = {0, 0, 0, 0};
        bool stored = !value.isEmpty();
        if (stored) {
            step = 3;
            const QStringList parts = value.split(QLatin1Char(','));
            if (parts.size() < 4)
                throw ErrObject(9, "Subscript out of range", "modUtilForm.GetScrnPosn");
            // The file is plain text that users edit: each field is one whole
            // number of twips, blanks round it taken, rounded half to even. A
            // place with a field that is no number ("120px", "abc") is not the
            // window's place: the window opens where it opens with none stored,
            // never at the number a field begins with.
            for (int i = 0; i < 4 && stored; ++i) {
                const std::optional<double> n = VariantValue(parts[i].toStdString()).Number();
                stored = n.has_value();
                if (stored)
                    v[i] = VariantValue(*n).toInt32();
            }
        }
        if (!stored) {
            long sw = 0, sh = 0;
            ScreenSizeTwips(sw, sh);
            width = std::lround(sw * 0.75);
            height = std::lround(sh * 0.75);
            left = (sw - width) / 2;
            top = (sh - height) / 2;
            return;
        }
        left = v[0];
        top = v[1];
        width = v[2];
        height = v[3];
    } catch (...) {
        Trap("GetScrnPosn", step);
    }
}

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
    } catch (const FileError& e) {
        // A window's place is a convenience and the file stays as it was: a
        // disk that takes no more is no program fault to stop the user with.
        // A file that cannot be read is still reported as one.
        if (step == 3)
            modErrorTrap::WriteErrorLog("modUtilForm:SaveScrnPosn: the window's place is not remembered: " +
                                        std::string(e.what()));
        else
            Trap("SaveScrnPosn", step);
    } catch (...) {
        Trap("SaveScrnPosn", step);
    }
}

namespace {

// True when the widget's place is its own, not a layout's.
bool PlacedByHand(const QWidget* w)
{
    const QWidget* parent = w->parentWidget();
    return parent && (!parent->layout() || parent->layout()->indexOf(const_cast<QWidget*>(w)) < 0);
}

}  // namespace

int WidenCutTexts(QWidget* window)
{
    if (!window)
        return 0;
    int widened = 0;
    auto widen = [&widened](QWidget* w, int wanted) {
        const QWidget* parent = w->parentWidget();
        const int room = parent->contentsRect().right() + 1 - w->x();
        const int width = std::min(wanted, std::max(room, w->width()));
        if (width > w->width()) {
            w->resize(width, w->height());
            ++widened;
        }
    };
    // Captions placed by hand at the sizes of another desktop's font: a
    // one-line label, a check box or an option button as wide as its text
    // needs, as far as its window has room to its right.
    for (QLabel* l : window->findChildren<QLabel*>()) {
        if (l->wordWrap() || l->text().isEmpty() || !l->pixmap().isNull() || !PlacedByHand(l) ||
            l->text().contains(QLatin1Char('\n')))
            continue;
        if (l->sizeHint().width() > l->width())
            widen(l, l->sizeHint().width());
    }
    for (QAbstractButton* b : window->findChildren<QAbstractButton*>()) {
        if (b->text().isEmpty() || !PlacedByHand(b))
            continue;
        if (qobject_cast<QCheckBox*>(b) || qobject_cast<QRadioButton*>(b)) {
            if (b->sizeHint().width() > b->width())
                widen(b, b->sizeHint().width());
        } else if (auto* push = qobject_cast<QPushButton*>(b); push && push->icon().isNull()) {
            // A push button's caption within its margins (its size hint
            // adds a style's minimum width, wider than many captions need).
            QString caption = push->text();
            caption.replace(QLatin1String("&&"), QStringLiteral("\x01")).remove(QLatin1Char('&')).replace(QChar(1), QLatin1Char('&'));
            int line = 0;
            for (const QString& part : caption.split(QLatin1Char('\n')))
                line = std::max(line, push->fontMetrics().horizontalAdvance(part));
            const int wanted = line + push->style()->pixelMetric(QStyle::PM_ButtonMargin, nullptr, push);
            if (wanted > push->width() + 1)
                widen(push, wanted);
        }
    }
    // A window laid out by a layout is at least as wide as its title needs in
    // the window manager's bar (a bold caption beside the bar's icon and
    // buttons, about 100 pixels); one of a fixed width is left as it is.
    if (window->isWindow() && window->layout() && !window->windowTitle().isEmpty() &&
        window->minimumWidth() != window->maximumWidth()) {
        QFont bold = window->font();
        bold.setBold(true);
        const int wanted = QFontMetrics(bold).horizontalAdvance(window->windowTitle()) + 100;
        // Only where the title asks more than the layout: a width set on
        // the window replaces the layout's own least width from then on.
        if (wanted > window->layout()->totalMinimumSize().width() && window->minimumWidth() < wanted &&
            window->width() < wanted) {
            window->setMinimumWidth(wanted);
            ++widened;
        }
    }
    // A caption that wraps, in a layout, gets the height its text takes at
    // the width it was given: the window's first height is taken at the
    // layout's guess of that width, and a window made narrower (to fit a
    // screen, or as it was saved) leaves its last lines cut below.
    for (QLabel* l : window->findChildren<QLabel*>()) {
        if (!l->wordWrap() || l->text().isEmpty() || PlacedByHand(l) || !l->isVisibleTo(window))
            continue;
        const int needed = l->heightForWidth(l->width());
        if (needed > l->height() && needed > l->minimumHeight()) {
            l->setMinimumHeight(needed);
            ++widened;
        }
    }
    // A tab strip too narrow for its tabs shows them all rather than cut
    // names behind scroll arrows: its layout then widens the window, and
    // one placed by hand is widened as a caption is.
    for (QTabBar* bar : window->findChildren<QTabBar*>()) {
        // Its size hint spans every tab at its full width.
        const int wanted = bar->sizeHint().width();
        if (wanted <= bar->width() || (!bar->usesScrollButtons() && bar->elideMode() == Qt::ElideNone))
            continue;
        bar->setUsesScrollButtons(false);
        bar->setElideMode(Qt::ElideNone);
        ++widened;
        if (PlacedByHand(bar) && !qobject_cast<QTabWidget*>(bar->parentWidget()))
            widen(bar, wanted);
    }
    return widened;
}


void SetMainWindow(QWidget* mainWindow)
{
    S().mainWindow = mainWindow;
    SetMainWindowSource([] { return S().mainWindow.data(); });
}


void ResetForTests()
{
    ResetFormStateForTests();
    S().mainWindow = nullptr;
}

}  // namespace modUtilForm
