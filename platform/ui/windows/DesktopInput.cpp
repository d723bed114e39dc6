#include "platform/ui/windows/DesktopInput.h"

#include <QAbstractSlider>
#include <QAbstractSpinBox>
#include <QApplication>
#include <QComboBox>
#include <QEvent>
#include <QKeyEvent>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QScrollBar>
#include <QTextEdit>
#include <QWheelEvent>

namespace {

constexpr char kInstalled[] = "orbalyxDesktopInput";

// A control whose value a wheel turns. A scroll bar is its scroll area's
// own way of taking the wheel and keeps it.
bool TurnsByWheel(const QWidget* w)
{
    if (qobject_cast<const QScrollBar*>(w))
        return false;
    return qobject_cast<const QAbstractSpinBox*>(w) || qobject_cast<const QComboBox*>(w) ||
           qobject_cast<const QAbstractSlider*>(w);
}

// The control a wheel sent to `w` turns: `w` itself, or the control whose
// edit `w` is (a spin box's or an editable combo box's line edit).
QWidget* ControlOf(QWidget* w)
{
    if (!w || w->isWindow())
        return nullptr;
    if (TurnsByWheel(w))
        return w;
    QWidget* p = w->parentWidget();
    return p && !w->isWindow() && TurnsByWheel(p) ? p : nullptr;
}

bool HoldsFocus(const QWidget* control)
{
    const QWidget* f = QApplication::focusWidget();
    return control->hasFocus() || (f && control->isAncestorOf(f));
}

class DesktopInput final : public QObject {
public:
    using QObject::QObject;

protected:
    bool eventFilter(QObject* o, QEvent* e) override
    {
        switch (e->type()) {
        case QEvent::Polish:
            Polished(o);
            return false;
        case QEvent::FocusIn:
            // Qt draws the focus only once a window has seen a Tab; here it
            // is drawn from the first focus on, wherever it came from.
            if (auto* w = qobject_cast<QWidget*>(o))
                if (QWidget* win = w->window(); win && !win->testAttribute(Qt::WA_KeyboardFocusChange))
                    win->setAttribute(Qt::WA_KeyboardFocusChange);
            return false;
        case QEvent::KeyPress: {
            // Return on the focused button presses that button, in every
            // window: Qt presses it only where it is a dialog's automatic
            // default, and hands Return on any other to the dialog's default
            // button, a different one (OK where the user stood on Cancel).
            auto* b = qobject_cast<QPushButton*>(o);
            const auto* k = static_cast<QKeyEvent*>(e);
            const bool enter = k->key() == Qt::Key_Return || k->key() == Qt::Key_Enter;
            if (!b || !enter || (k->modifiers() & ~Qt::KeypadModifier) || k->isAutoRepeat() || b->window()->focusWidget() != b ||
                !b->isEnabled() || b->autoDefault() || b->isDefault() || b->menu())
                return false;
            b->click();
            return true;
        }
        case QEvent::Wheel: {
            QWidget* control = ControlOf(qobject_cast<QWidget*>(o));
            if (!control || HoldsFocus(control))
                return false;
            // Not taken: Qt hands a user's wheel on to the parents (the
            // scroll area around the control); a wheel sent by code stops.
            e->ignore();
            return true;
        }
        default:
            return false;
        }
    }

private:
    static void Polished(QObject* o)
    {
        auto* w = qobject_cast<QWidget*>(o);
        if (!w)
            return;
        // Qt gives a spin box and a combo box the focus by the wheel itself,
        // before any filter sees it; without that the wheel finds them
        // unfocused and passes over them.
        if (TurnsByWheel(w) && w->focusPolicy() == Qt::WheelFocus)
            w->setFocusPolicy(Qt::StrongFocus);
        if (w->property(kTabbedText).toBool())
            return;
        if (auto* t = qobject_cast<QPlainTextEdit*>(w))
            t->setTabChangesFocus(true);
        else if (auto* t = qobject_cast<QTextEdit*>(w))
            t->setTabChangesFocus(true);
    }
};

}  // namespace

void InstallDesktopInput(QApplication* app)
{
    if (!app || app->property(kInstalled).toBool())
        return;
    app->setProperty(kInstalled, true);
    app->installEventFilter(new DesktopInput(app));
}
