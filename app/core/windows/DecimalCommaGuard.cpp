#include "app/core/windows/DecimalCommaGuard.h"

#include "app/core/windows/NumberBox.h"
#include "platform/tools/NumericLocale.h"
#include "platform/ui/MsgBox.h"

#include <QAbstractSpinBox>
#include <QApplication>
#include <QComboBox>
#include <QScopedValueRollback>
#include <QEvent>
#include <QFocusEvent>
#include <QKeyEvent>
#include <QLineEdit>
#include <QPointer>
#include <QSignalBlocker>
#include <QTimer>
#include <QValidator>

namespace decimalcomma {
namespace {

constexpr const char* kEntered = "orbalyxEnteredText";
constexpr const char* kRefusals = "orbalyxEnteredRefusals";
// Set while the box holds a number typed with a comma that its window has
// not been shown.
constexpr const char* kHeld = "orbalyxHeldAside";
// The box's own length limit while it holds such a number: lifted, so that
// "6,5" typed into a box of two characters is seen whole and refused, not
// cut to "6," and read as 6.
constexpr const char* kMaxLength = "orbalyxHeldMaxLength";
// The text last refused in this visit of the box: a declared box keeps it in sight, and leaving the
// box after Enter refused it says nothing more.
constexpr const char* kRefusedText = "orbalyxRefusedText";

// A box's text that is a number written with a point, or nothing.
bool NumberOrEmpty(const QString& text)
{
    const QString t = text.trimmed();
    if (t.isEmpty())
        return true;
    bool ok = false;
    t.toDouble(&ok);
    return ok;
}

// A number followed by a comma, with or without digits after it yet ("6,"
// as the user is typing "6,5").
bool NumberThenComma(const QString& text)
{
    return HasDecimalComma(text) || (text.trimmed().endsWith(QLatin1Char(',')) && HasDecimalComma(text + QLatin1Char('0')));
}

// The box's text given to its window as if typed: the window's handlers of
// edits (textEdited) and of changes (textChanged) both see it, through the
// box's validator.
void GiveAsEdit(QLineEdit* box, const QString& text)
{
    {
        const QSignalBlocker quiet(box);
        box->clear();
    }
    box->insert(text);
    if (box->text() != text) {
        box->setText(text);   // a validator that refused the box's own earlier text
    }
}

void Hold(QLineEdit* box)
{
    box->setProperty(kHeld, true);
    if (!box->property(kMaxLength).isValid()) {
        box->setProperty(kMaxLength, box->maxLength());
        box->setMaxLength(32767);
    }
}

// The box as it was before the hold, once its text is settled.
void EndHold(QLineEdit* box)
{
    box->setProperty(kHeld, QVariant());
    const QVariant limit = box->property(kMaxLength);
    box->setProperty(kMaxLength, QVariant());
    if (limit.isValid()) {
        const QSignalBlocker quiet(box);   // a cut to the limit is no edit of the user's
        box->setMaxLength(limit.toInt());
    }
}

bool IsNumberBox(const QLineEdit* box)
{
    return box && !box->isReadOnly() && box->echoMode() == QLineEdit::Normal &&
           box->property(kEntered).isValid() && NumberOrEmpty(box->property(kEntered).toString());
}

enum class Tell { Now, Later };
bool Refuse(QLineEdit* box, const QString& entered, long refusalsOnEntry, Tell when);

class Guard final : public QObject {
public:
    using QObject::QObject;

protected:
    bool eventFilter(QObject* o, QEvent* e) override
    {
        if (e->type() != QEvent::FocusIn && e->type() != QEvent::FocusOut && e->type() != QEvent::KeyPress)
            return false;
        auto* box = qobject_cast<QLineEdit*>(o);
        if (!box || box->isReadOnly() || box->echoMode() != QLineEdit::Normal)
            return false;
        if (e->type() == QEvent::FocusIn) {
            if (!box->property(kHeld).toBool()) {
                box->setProperty(kEntered, box->text());
                box->setProperty(kRefusedText, QVariant());
                box->setProperty(kRefusals, static_cast<qlonglong>(DecimalCommaRefusals()));
            }
            return false;
        }
        if (e->type() == QEvent::KeyPress)
            return KeyPressed(box, static_cast<QKeyEvent*>(e));
        if (passing_)
            return false;
        // Refused at Enter and kept in sight: left, the box goes without its window reading it
        // as it is left (editingFinished), which would say the same refusal again. The window
        // reads it at its action.
        if (box->property(kRefusedText).isValid() && box->property(kRefusedText).toString() == box->text() &&
            !box->property(kHeld).toBool()) {
            box->setProperty(kEntered, QVariant());
            const QScopedValueRollback<bool> passing(passing_, true);
            const QSignalBlocker quiet(box);
            QFocusEvent copy(QEvent::FocusOut, static_cast<QFocusEvent*>(e)->reason());
            QApplication::sendEvent(box, &copy);
            return true;
        }
        // Left: judged before the box and its window see the focus go, so
        // that a window reading the box as it is left (editingFinished)
        // reads the number it held, not the digits before the comma.
        const QVariant entered = box->property(kEntered);
        if (!entered.isValid())
            return false;
        const long refusals = static_cast<long>(box->property(kRefusals).toLongLong());
        const bool held = box->property(kHeld).toBool();
        box->setProperty(kEntered, QVariant());
        if (!Refuse(box, entered.toString(), refusals, Tell::Later) && held)
            GiveAsEdit(box, box->text());   // "6," left as it is: the window reads what it shows
        EndHold(box);
        return false;
    }

private:
    // A comma typed into a number box, and every key after it while the box
    // holds a number with a comma, is taken into the box with its signals
    // held: the user sees what was typed, the window computes nothing from
    // "6," or "6,5" (a reader of the leading number would take 6, a
    // validator would drop the comma and leave 65). Enter refuses it there
    // and then, without pressing the window's default button.
    bool KeyPressed(QLineEdit* box, QKeyEvent* k)
    {
        if (inside_ || !IsNumberBox(box) || qobject_cast<QAbstractSpinBox*>(box->parentWidget()))
            return false;
        const bool held = box->property(kHeld).toBool();
        const bool enter = k->key() == Qt::Key_Return || k->key() == Qt::Key_Enter;
        if (enter) {
            if (!held && !HasDecimalComma(box->text()))
                return false;
            const QString entered = box->property(kEntered).toString();
            const long refusals = static_cast<long>(box->property(kRefusals).toLongLong());
            const bool refused = Refuse(box, entered, refusals, Tell::Now);
            // A second try in the same visit is judged afresh.
            box->setProperty(kRefusals, static_cast<qlonglong>(DecimalCommaRefusals()));
            if (!refused && held)
                GiveAsEdit(box, box->text());
            EndHold(box);
            return refused;
        }
        if (!held && k->text() != QLatin1String(","))
            return false;
        QString after = box->text();
        {
            // The key as the box would take it, without its validator (which
            // refuses the comma) and without telling the window.
            // The key handed on comes back through this filter: let through.
            const QScopedValueRollback<bool> handingOn(inside_, true);
            Hold(box);
            const QSignalBlocker quiet(box);
            const QValidator* v = box->validator();
            box->setValidator(nullptr);
            // A character goes straight in (a window's own key filter would
            // drop the comma, "6,5" becoming 65); an editing key goes to the
            // box as typed.
            if (!k->text().isEmpty() && k->text().at(0).isPrint()) {
                box->insert(k->text());
            } else {
                QKeyEvent copy(k->type(), k->key(), k->modifiers(), k->text(), k->isAutoRepeat(), k->count());
                QApplication::sendEvent(box, &copy);
            }
            box->setValidator(v);
            after = box->text();
        }
        if (!NumberThenComma(after)) {
            // The comma taken out again (or never a number's): the window
            // is given the text as it now stands.
            const int at = box->cursorPosition();
            if (held || after.contains(QLatin1Char(',')))
                GiveAsEdit(box, after);
            EndHold(box);
            box->setCursorPosition(at);
        }
        return true;
    }

    bool inside_ = false;
    bool passing_ = false;   // a focus change the watch hands on itself
};

}  // namespace

namespace {

// The box given back the number it held on entry, then the user told. At a
// focus change the message waits for the change to be done (a box shown
// from inside it would take the focus from a window still handing it on).
bool Refuse(QLineEdit* box, const QString& entered, long refusalsOnEntry, Tell when)
{
    if (!box || !NumberOrEmpty(entered) || !HasDecimalComma(box->text()))
        return false;
    if (DecimalCommaRefusals() != refusalsOnEntry)
        return false;   // the window said so already
    if (box->property(kRefusedText).isValid() && box->property(kRefusedText).toString() == box->text())
        return false;   // said in this visit, and kept in sight since
    const QString typed = box->text();
    const QString title = box->window() ? box->window()->windowTitle() : QString();
    GiveAsEdit(box, entered);
    // A box its window reads whole at its action shows what was typed, refused: given back the
    // number it held, it would show a text nobody typed beside a message naming another, and the
    // user would mend the wrong one. The window computed from the number it held (just given
    // back) and reads the box at its action, where "1,5" is refused again.
    // (A combo box's edit is given back: its completion has written into the text, which is then
    // no longer what was typed.)
    if (numberbox::DeclaredOf(box) && !qobject_cast<QComboBox*>(box->parentWidget())) {
        const QSignalBlocker quiet(box);
        box->setText(typed);
        box->setProperty(kRefusedText, typed);
    }
    if (when == Tell::Now)
        RefuseDecimalComma(typed, title);
    else
        // Told once: a window that reads the box as it is left (editingFinished) and refuses the
        // text it still shows has said it by the time this comes round.
        QTimer::singleShot(0, qApp, [typed, title, told = DecimalCommaRefusals()] {
            if (DecimalCommaRefusals() == told)
                RefuseDecimalComma(typed, title);
        });
    return true;
}

}  // namespace

bool CheckLeftBox(QLineEdit* box, const QString& entered, long refusalsOnEntry)
{
    return Refuse(box, entered, refusalsOnEntry, Tell::Now);
}

void InstallGuard()
{
    auto* app = qobject_cast<QApplication*>(QCoreApplication::instance());
    if (!app || app->property("orbalyxDecimalCommaGuard").toBool())
        return;
    app->setProperty("orbalyxDecimalCommaGuard", true);
    app->installEventFilter(new Guard(app));
}

}  // namespace decimalcomma
