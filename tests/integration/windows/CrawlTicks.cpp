#include "tests/integration/windows/CrawlTicks.h"
#include "tests/integration/windows/CrawlSettle.h"

#include "tests/integration/windows/CrawlJudge.h"

#include "app/core/StoredFlags.h"
#include "app/shell/frmMain.h"
#include "platform/ui/Dialogs.h"

#include <QAbstractButton>
#include <QAction>
#include <QApplication>
#include <QColorDialog>
#include <QDialog>
#include <QFileDialog>
#include <QFontDialog>
#include <QInputDialog>
#include <QMessageBox>
#include <QProgressDialog>
#include <QElapsedTimer>
#include <QMenu>
#include <QPointer>
#include <QPushButton>
#include <QThread>
#include <QTimer>

#include <functional>
#include <iostream>
#include <map>
#include <set>

namespace crawlticks {

namespace {

QPushButton* ButtonCaptioned(QWidget* window, const QString& caption)
{
    for (QPushButton* b : window->findChildren<QPushButton*>())
        if (b->isVisibleTo(window) && b->isEnabled() && b->text().remove(QLatin1Char('&')) == caption)
            return b;
    return nullptr;
}

// Gives the input, and meets what it opens with `meet`: a modal window inside
// its own loop, once it is up and what its opening started has settled (the
// watch is this input's alone and goes with it), and afterwards, once more,
// whatever came without a loop of its own.
void MeetWhatComes(const QSet<QWidget*>& before, const std::function<void()>& input, const std::function<void()>& meet)
{
    QTimer watch;
    watch.setInterval(20);
    QObject::connect(&watch, &QTimer::timeout, [&] {
        if (QWidget* modal = QApplication::activeModalWidget(); modal && !before.contains(modal)) {
            watch.stop();
            AwaitSettled();
            meet();
        }
    });
    watch.start();
    input();
    watch.stop();
    AwaitSettled();
    meet();
    AwaitSettled();
}

}  // namespace

// The shown windows named as forms (the main window aside), each once: its
// nearest ancestor named as a form, or the top-level window.
QSet<QWidget*> ShownForms()
{
    QSet<QWidget*> forms;
    for (QWidget* x : QApplication::allWidgets())
        if (x->isVisible() && x->objectName().startsWith(QLatin1String("frm")) && !qobject_cast<frmMain*>(x))
            forms.insert(x);
    return forms;
}

// The window the item opened: the modal one come since, else the outermost
// form shown now that was not before, whatever its controls carry.
QWidget* OpenedWindow(const QSet<QWidget*>& before)
{
    const QSet<QWidget*> now = ShownForms();
    if (QWidget* modal = QApplication::activeModalWidget(); modal && now.contains(modal) && !before.contains(modal))
        return modal;
    for (QWidget* f : now) {
        if (before.contains(f))
            continue;
        bool outer = true;
        for (QWidget* p = f->parentWidget(); p && outer; p = p->parentWidget())
            outer = !(now.contains(p) && !before.contains(p));
        if (outer)
            return f;
    }
    return nullptr;
}

// A file dialog or a toolbar's switch is no window of the item's.
bool WithWindow(QAction* item, const std::function<void(QWidget*)>& work)
{
    bool done = false, found = false;
    const QSet<QWidget*> before = [] {
        QSet<QWidget*> s;
        for (QWidget* t : QApplication::topLevelWidgets())
            if (t->isVisible())
                s.insert(t);
        return s;
    }();
    const QSet<QWidget*> formsBefore = ShownForms();
    auto run = [&] {
        if (done)
            return;
        done = true;
        if (QWidget* f = OpenedWindow(formsBefore)) {
            found = true;
            work(f);
            return;
        }
        if (QWidget* modal = QApplication::activeModalWidget())
            modal->close();
    };
    MeetWhatComes(before, [&] { item->trigger(); }, run);
    if (!found)
        for (QWidget* t : QApplication::topLevelWidgets())
            if (t->isVisible() && !before.contains(t) && !qobject_cast<frmMain*>(t))
                t->close();
    return found;
}

namespace {

// A window a button opened that holds no settings of its own (a file, a
// colour, a font or a printer to choose, a question asked), by kind; none
// for a dialog of settings.
QString KindHoldingNoSettings(const QWidget* w)
{
    if (qobject_cast<const QFileDialog*>(w))
        return QStringLiteral("a file dialog");
    if (qobject_cast<const QColorDialog*>(w))
        return QStringLiteral("a colour dialog");
    if (qobject_cast<const QFontDialog*>(w))
        return QStringLiteral("a font dialog");
    if (qobject_cast<const QMessageBox*>(w))
        return QStringLiteral("a message box");
    if (w->inherits("QAbstractPrintDialog") || w->inherits("QPageSetupDialog"))
        return QStringLiteral("a printer's dialog");
    if (qobject_cast<const QInputDialog*>(w))
        return QStringLiteral("an input box");
    if (qobject_cast<const QProgressDialog*>(w))
        return QStringLiteral("a progress box");
    if (!qobject_cast<const QDialog*>(w))
        return QStringLiteral("a window");
    return {};
}

// The windows shown, popups and tips aside: a combo box's open list is no
// window a button opened.
QSet<QWidget*> ShownWindows()
{
    QSet<QWidget*> shown;
    for (QWidget* t : QApplication::topLevelWidgets())
        if (t->isVisible() && (t->windowType() == Qt::Window || t->windowType() == Qt::Dialog ||
                               t->windowType() == Qt::Sheet || t->windowType() == Qt::Tool))
            shown.insert(t);
    return shown;
}

// The window a button opened: the modal one come since, else one shown now
// that was not before.
QWidget* CameSince(const QSet<QWidget*>& before)
{
    if (QWidget* modal = QApplication::activeModalWidget(); modal && !before.contains(modal))
        return modal;
    for (QWidget* t : ShownWindows())
        if (!before.contains(t))
            return t;
    return nullptr;
}

// Left as a user leaves a window whose change is not wanted: its Cancel, or,
// with none, rejected or closed, so nothing it holds is applied.
void LeaveUnchanged(QWidget* w)
{
    const QPointer<QWidget> left(w);
    if (QPushButton* cancel = ButtonCaptioned(w, QStringLiteral("Cancel")))
        cancel->click();
    else if (auto* d = qobject_cast<QDialog*>(w))
        d->reject();
    else
        w->close();
    AwaitSettled();
    if (left && left->isVisible())
        left->close();
}

}  // namespace

QStringList WalkSettingsDialogs(QWidget* window, const QString& where, QStringList& walked)
{
    QStringList faults;
    const QPointer<QWidget> owner(window);
    // Gathered first: a dialog closed may change what the window shows.
    QList<QPointer<QPushButton>> buttons;
    for (QPushButton* b : window->findChildren<QPushButton*>()) {
        const QString caption = b->text().remove(QLatin1Char('&')).trimmed();
        if (b->isVisibleTo(window) && b->isEnabled() &&
            (caption.endsWith(QLatin1String("...")) || caption.endsWith(QChar(0x2026))))
            buttons << b;
    }
    for (const QPointer<QPushButton>& b : buttons) {
        if (!owner || !owner->isVisible() || !b || !b->isVisibleTo(owner) || !b->isEnabled())
            continue;
        const QString caption = b->text().remove(QLatin1Char('&')).trimmed();
        const QSet<QWidget*> before = ShownWindows();
        // A file, folder, colour or font the program asks for through its
        // service of dialogs shows no window here: the service says so.
        const auto* service = dynamic_cast<const ScriptedDialogService*>(&CurrentDialogService());
        const std::size_t askedBefore = service ? service->asked().size() : 0;
        const int unscriptedBefore = service ? service->unscripted() : 0;
        QString came = QStringLiteral("nothing");
        bool done = false;
        const auto run = [&] {
            if (done)
                return;
            done = true;
            QWidget* d = CameSince(before);
            if (!d)
                return;
            const QString named = QStringLiteral("%1 \"%2\"").arg(
                d->objectName().isEmpty() ? QString::fromLatin1(d->metaObject()->className()) : d->objectName(),
                d->windowTitle());
            if (const QString kind = KindHoldingNoSettings(d); !kind.isEmpty()) {
                came = kind + QLatin1Char(' ') + named + QStringLiteral(", closed unchanged");
            } else {
                came = QStringLiteral("the settings dialog ") + named + QStringLiteral(", judged and cancelled");
                faults << crawljudge::UnnamedChoices(d, where + QStringLiteral(" > \"%1\": %2").arg(caption, named));
                walked << caption + QStringLiteral(" (") + d->windowTitle() + QLatin1Char(')');
            }
            LeaveUnchanged(d);
        };
        MeetWhatComes(before, [&] { b->click(); }, run);
        if (service && service->asked().size() > askedBefore) {
            static const char* const kinds[] = {"a file to open", "files to open", "a file to save", "a colour", "a font",
                                                "a folder"};
            const ScriptedDialogService::Asked& asked = service->asked()[askedBefore];
            came = QStringLiteral("%1 asked of the dialogs' service, \"%2\", %3")
                       .arg(QString::fromLatin1(kinds[static_cast<int>(asked.kind)]), asked.title,
                            service->unscripted() > unscriptedBefore ? QStringLiteral("cancelled")
                                                                      : QStringLiteral("answered from its script"));
        }
        // Whatever else came (a second box) is left unchanged too.
        while (QWidget* left = CameSince(before)) {
            const QPointer<QWidget> guard(left);
            LeaveUnchanged(left);
            if (guard && guard->isVisible())
                break;
        }
        std::cout << "[ sub-dialog ] " << where.toStdString() << ": \"" << caption.toStdString()
                  << "\": " << came.toStdString() << "\n";
    }
    return faults;
}

namespace {

// Settings windows whose options take effect as they are clicked and that
// show them afresh each time they open, by form, and why: judged by what the
// program takes while the window is still open, and not opened again.
const std::map<QString, QString>& AppliesAtOnce()
{
    static const std::map<QString, QString> table{
        {"frmOptionsGPS", "the GPS tracking window: a tracking option takes effect at its click, and each opening of the "
                          "window starts tracking by the map centre again"},
    };
    return table;
}

}  // namespace

QStringList WalkOptionTicks(frmMain& w, int mode, QStringList& walked)
{
    QStringList faults;
    QMenu* options = w.menu(QStringLiteral("mnuToolsOptions"));
    if (!options)
        return {QStringLiteral("no Options menu")};
    emit options->aboutToShow();
    std::map<QString, std::vector<crawljudge::StoredChoice>> shownFirst;
    const auto closeWithCancel = [](QWidget* f) {
        if (f)
            LeaveUnchanged(f);
        AwaitSettled();
    };
    for (QAction* item : options->actions()) {
        if (item->isSeparator() || !item->isVisible() || !item->isEnabled() || item->menu())
            continue;
        const QString name = item->objectName();
        // The Folders and Cache windows write the program's folders: OK'd,
        // they would move the walk's own. Their controls' marks are judged
        // and they are closed with Cancel.
        const bool cancelOnly =
            name == QLatin1String("mnuToolsOptionsFolders") || name == QLatin1String("mnuOptionsCache");
        // Every control of the window names what keeps it, or that nothing
        // does: a settings control nobody named would go unjudged below.
        bool stored = false;
        QStringList followed;
        const bool opened = WithWindow(item, [&](QWidget* window) {
            const QPointer<QWidget> f(window);
            const QString at = QStringLiteral("mode %1 %2: %3").arg(mode).arg(name, f->objectName());
            // Every page of its tabs, whichever the window opens on.
            const std::set<const QWidget*> reached = crawljudge::ReachedOnEveryPage(f);
            faults << crawljudge::UnnamedChoices(f, at, reached);
            stored = !crawljudge::StoredTicks(f, reached).empty() || !crawljudge::StoredChoices(f, reached).empty();
            // The settings dialogs it opens by a button are its controls too.
            if (f)
                faults << WalkSettingsDialogs(f, at, followed);
            closeWithCancel(f);
        });
        if (!opened)
            continue;
        walked << name;
        for (const QString& d : followed)
            walked << name + QStringLiteral(" > ") + d;
        if (!stored || cancelOnly)
            continue;
        for (int round = 0; round < 2; ++round) {
            const QString where = QStringLiteral("mode %1 %2 (%3)").arg(mode).arg(name,
                                                                                   round == 0 ? QStringLiteral("turned over")
                                                                                              : QStringLiteral("turned back"));
            std::vector<crawljudge::StoredTick> chosen, shown;
            std::vector<crawljudge::StoredChoice> picked, shownChoices;
            QString windowName;
            bool atOnce = false, refused = false;
            const bool came = WithWindow(item, [&](QWidget* window) {
                // The window may be deleted as OK closes it.
                const QPointer<QWidget> f(window);
                windowName = f->objectName();
                // The first round picks another value of each choice, the
                // second the value the window first showed; every tick is
                // turned over, on whichever page of the window's tabs.
                const std::set<const QWidget*> atOpening = crawljudge::ReachedOnEveryPage(f);
                shown = crawljudge::StoredTicks(f, atOpening);
                shownChoices = crawljudge::StoredChoices(f, atOpening);
                if (round == 0)
                    shownFirst[name] = shownChoices;
                crawljudge::TurnOverOnEveryPage(f, round == 0 ? nullptr : &shownFirst[name]);
                AwaitSettled();
                if (!f)
                    return;
                const std::set<const QWidget*> reached = crawljudge::ReachedOnEveryPage(f);
                chosen = crawljudge::StoredTicks(f, reached);
                picked = crawljudge::StoredChoices(f, reached);
                if (const auto why = AppliesAtOnce().find(windowName); why != AppliesAtOnce().end()) {
                    atOnce = true;
                    const QString at = where + QStringLiteral(": ") + windowName;
                    faults << crawljudge::TickTakenFaults(at, chosen);
                    faults << crawljudge::ChoiceTakenFaults(at, picked);
                    std::cout << "[ at once  ] " << at.toStdString() << ": " << why->second.toStdString() << "\n";
                    f->close();
                    AwaitSettled();
                    return;
                }
                // A window that stores as its controls change (the drawing
                // tool) is left by its Done.
                QPushButton* ok = ButtonCaptioned(f, QStringLiteral("OK"));
                if (!ok)
                    ok = ButtonCaptioned(f, QStringLiteral("Done"));
                if (!ok) {
                    // An OK the window greys for what was turned over (a
                    // rule it holds, said here): the user can only cancel,
                    // and the program must take what the window showed.
                    for (QPushButton* b : f->findChildren<QPushButton*>()) {
                        const QString caption = b->text().remove(QLatin1Char('&'));
                        if (b->isVisibleTo(f) && !b->isEnabled() &&
                            (caption == QLatin1String("OK") || caption == QLatin1String("Done")))
                            refused = true;
                    }
                    if (!refused) {
                        faults << where + QStringLiteral(": %1 has no OK").arg(windowName);
                        return;
                    }
                    std::cout << "[ refused  ] " << where.toStdString() << ": " << windowName.toStdString()
                              << ": its OK is greyed with what was turned over; closed with Cancel, the program must "
                                 "take what it showed as it opened\n";
                    closeWithCancel(f);
                    return;
                }
                ok->click();
                AwaitSettled();
                if (f && f->isVisible())
                    faults << where + QStringLiteral(": %1 stayed open after OK").arg(windowName);
            });
            if (!came)
                break;
            if (atOnce)
                continue;
            const QString at = where + QStringLiteral(": ") + windowName;
            if (refused) {
                chosen = shown;
                picked = shownChoices;
            }
            faults << crawljudge::TickTakenFaults(at, chosen);
            faults << crawljudge::ChoiceTakenFaults(at, picked);
            std::vector<crawljudge::StoredTick> again;
            std::vector<crawljudge::StoredChoice> pickedAgain;
            WithWindow(item, [&](QWidget* window) {
                const QPointer<QWidget> f(window);
                const std::set<const QWidget*> reached = crawljudge::ReachedOnEveryPage(f);
                again = crawljudge::StoredTicks(f, reached);
                pickedAgain = crawljudge::StoredChoices(f, reached);
                closeWithCancel(f);
            });
            faults << crawljudge::TickShownFaults(at, chosen, again);
            faults << crawljudge::ChoiceShownFaults(at, picked, pickedAgain);
            // Nothing was stored: turning back would meet the same refusal.
            if (refused)
                break;
        }
    }
    return faults;
}

}  // namespace crawlticks
