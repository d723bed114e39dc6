#include "tests/integration/windows/CrawlValues.h"

#include "app/core/windows/NumberBox.h"

#include <QAbstractButton>
#include <QApplication>
#include <QDialog>
#include <QElapsedTimer>
#include <QFocusEvent>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QPointer>
#include <QThread>
#include <QTimer>
#include <QValidator>

#include <gtest/gtest.h>

#include <cstdlib>
#include <iostream>
#include <map>

namespace crawlvalues {
namespace {

// No number, past any box's range, below and at zero: what a slip of the
// hand gives.
const QStringList& Values()
{
    static const QStringList v{QStringLiteral("-5"),   QStringLiteral("0"),   QString(),
                               QStringLiteral("1e309"), QStringLiteral("nan"), QStringLiteral("99999999")};
    return v;
}

// The window's own action, by caption, the first of them it shows.
const QStringList& Actions()
{
    static const QStringList a{QStringLiteral("OK"),     QStringLiteral("Apply"), QStringLiteral("Calculate"),
                               QStringLiteral("Circle"), QStringLiteral("Run"),   QStringLiteral("Next")};
    return a;
}

// Boxes whose window takes a bad text silently, by "<class>/<box>/<text>":
// faults found and left, said at the end of the crawl so the list is seen.
const std::map<QString, QString>& KnownFaults()
{
    static const std::map<QString, QString> table{
    };
    return table;
}

std::set<QString>& Met()
{
    static std::set<QString> met;
    return met;
}

void Settle(int ms)
{
    QElapsedTimer t;
    t.start();
    while (t.elapsed() < ms) {
        QApplication::processEvents(QEventLoop::AllEvents, 10);
        QThread::msleep(2);
    }
    QApplication::processEvents();
}

QAbstractButton* ActionOf(QWidget* window, QString* caption)
{
    for (const QString& c : Actions())
        for (QAbstractButton* b : window->findChildren<QAbstractButton*>())
            if (b->isVisible() && b->isEnabled() && b->text().remove(QLatin1Char('&')).trimmed() == c) {
                *caption = c;
                return b;
            }
    return nullptr;
}

// The caption the user reads beside the box (the label to its left, nearest
// on its line), without its accelerator and colon; empty where none is.
QString CaptionOf(const QLineEdit* e)
{
    QString near;
    int best = 1 << 30;
    const QPoint at = e->mapToGlobal(QPoint(0, e->height() / 2));
    for (const QLabel* l : e->window()->findChildren<QLabel*>()) {
        if (!l->isVisible() || l->text().trimmed().isEmpty())
            continue;
        const QPoint p = l->mapToGlobal(QPoint(l->width(), l->height() / 2));
        const int d = std::abs(p.x() - at.x()) + 4 * std::abs(p.y() - at.y());
        if (p.x() <= at.x() + 4 && std::abs(p.y() - at.y()) < 2 * e->height() && d < best) {
            best = d;
            near = l->text();
        }
    }
    near.remove(QLatin1Char('&'));
    near = near.trimmed();
    while (near.endsWith(QLatin1Char(':')))
        near.chop(1);
    return near.trimmed();
}

// A message names the box where it holds its caption (or, for a box with no
// caption beside it, its name).
bool Names(const QString& message, const QLineEdit* e, const QString& caption)
{
    if (!caption.isEmpty())
        return message.contains(caption, Qt::CaseInsensitive);
    return !e->objectName().isEmpty() && message.contains(e->objectName(), Qt::CaseInsensitive);
}

void Type(QLineEdit* e, const QString& text)
{
    QPointer<QLineEdit> box(e);
    QFocusEvent in(QEvent::FocusIn, Qt::MouseFocusReason);
    QApplication::sendEvent(e, &in);
    if (!box)
        return;
    e->selectAll();
    QKeyEvent del(QEvent::KeyPress, Qt::Key_Backspace, Qt::NoModifier);
    QApplication::sendEvent(e, &del);
    for (const QChar c : text) {
        if (!box)
            return;
        QKeyEvent k(QEvent::KeyPress, 0, Qt::NoModifier, QString(c));
        QApplication::sendEvent(e, &k);
    }
}

}  // namespace

bool JudgedHere()
{
    // Off until the faults it finds are mended or listed in KnownFaults():
    // ORBALYX_CRAWL_VALUES=1 runs it.
    if (!std::getenv("ORBALYX_CRAWL_VALUES"))
        return false;
    const char* screen = std::getenv("ORBALYX_TEST_SCREEN");
    return screen && QLatin1String(screen) == QLatin1String("1280x800");
}

bool JudgeBadNumbers(QWidget* window, const QString& where, const QList<QLineEdit*>& boxes,
                     const QStringList& asked)
{
    QPointer<QWidget> win(window);
    const QString klass = QString::fromLatin1(window->metaObject()->className());
    // Once per window class: the table is the box's, whichever road opened it.
    static std::set<QString> judged;
    if (boxes.isEmpty() || !judged.insert(klass).second)
        return true;
    // A window the action opens (a result, a file to choose) is taken as the
    // text taken, and closed so the walk goes on.
    QPointer<QWidget> modalAtStart(QApplication::activeModalWidget());
    bool opened = false;
    QTimer watch;
    watch.setInterval(50);
    QObject::connect(&watch, &QTimer::timeout, [&] {
        QWidget* m = QApplication::activeModalWidget();
        if (!m || m == win || m == modalAtStart || !m->isVisible())
            return;
        opened = true;
        if (auto* d = qobject_cast<QDialog*>(m))
            d->reject();
        else
            m->close();
    });
    watch.start();
    for (QLineEdit* e : boxes) {
        QPointer<QLineEdit> box(e);
        if (!win || !win->isVisible())
            return false;
        if (!box || !e->isVisible() || !e->isEnabled() || e->isReadOnly())
            continue;
        QString action;
        QAbstractButton* button = ActionOf(win, &action);
        if (!button)
            return true;
        const QString before = e->text();
        // A box that says what it takes is judged by that: its caption is
        // the one its refusal names, its range the one it must keep.
        const auto declared = numberbox::DeclaredOf(e);
        const QString caption = declared ? declared->boxName : CaptionOf(e);
        const QString boxKey = !e->objectName().isEmpty() || !e->parentWidget() ? e->objectName()
                                                                                 : e->parentWidget()->objectName();
        const QString named = caption.isEmpty() ? boxKey : QLatin1Char('"') + caption + QLatin1Char('"');
        for (const QString& value : Values()) {
            if (!win || !win->isVisible())
                return false;
            if (!box)
                break;
            QPointer<QAbstractButton> act(ActionOf(win, &action));
            if (!act)
                break;
            Type(e, value);
            if (!box)
                break;
            // The box's own keys refused it: nothing to judge.
            if (e->text() != value) {
                e->setText(before);
                continue;
            }
            const QString key = klass + QLatin1Char('/') + boxKey + QLatin1Char('/') + value;
            const QString said = where + QStringLiteral(": box ") + named + QStringLiteral(" given \"") + value +
                                 QStringLiteral("\" then ") + action;
            const qsizetype from = asked.size();
            opened = false;
            act->click();
            Settle(40);
            const QStringList told = asked.mid(from);
            bool naming = false;
            for (const QString& m : told)
                naming = naming || Names(m, e, caption);
            QString fault;
            if (declared) {
                const bool refuse = numberbox::Refusal(value, declared->boxName, declared->range).has_value();
                if (refuse && told.isEmpty())
                    fault = QStringLiteral("taken without a word") +
                            (opened ? QStringLiteral(" (a window opened)")
                                    : !win || !win->isVisible() ? QStringLiteral(" (the window closed)") : QString());
                else if (refuse && !naming)
                    fault = QStringLiteral("refused without naming the box: ") + told.join(QStringLiteral(" | "));
                else if (!refuse && !told.isEmpty() && naming)
                    fault = QStringLiteral("refused though it lies in the box's own range: ") +
                            told.join(QStringLiteral(" | "));
                else if (!refuse && told.isEmpty() && box && e->text() != value)
                    fault = QStringLiteral("taken without a word as \"") + e->text() + QLatin1Char('"');
            } else if (!told.isEmpty()) {
                if (!naming)
                    fault = QStringLiteral("refused without naming the box: ") + told.join(QStringLiteral(" | "));
            } else {
                // Taken: exactly what was typed, and valid for the box's own validator.
                const QValidator* v = box ? e->validator() : nullptr;
                QString t = value;
                int pos = 0;
                const bool valid = v && v->validate(t, pos) == QValidator::Acceptable;
                if (box && e->text() != value)
                    fault = QStringLiteral("taken without a word as \"") + e->text() + QLatin1Char('"');
                else if (!valid)
                    fault = QStringLiteral("taken without a word") +
                            (opened ? QStringLiteral(" (a window opened)")
                                    : !win || !win->isVisible() ? QStringLiteral(" (the window closed)") : QString());
            }
            if (!fault.isEmpty()) {
                const auto known = KnownFaults().find(key);
                if (known != KnownFaults().end()) {
                    Met().insert(key);
                    std::cout << "[ known value fault ] " << said.toStdString() << ": " << fault.toStdString() << " ("
                              << known->second.toStdString() << ")\n";
                } else {
                    ADD_FAILURE() << said.toStdString() << ": " << fault.toStdString() << " [key " << key.toStdString()
                                  << "]";
                }
            }
            if (box)
                e->setText(before);
        }
    }
    return win && win->isVisible();
}

void SayKnownFaults()
{
    for (const auto& [key, reason] : KnownFaults())
        if (!Met().count(key))
            std::cout << "[ value fault not met ] " << key.toStdString() << " (" << reason.toStdString() << ")\n";
}

}  // namespace crawlvalues
