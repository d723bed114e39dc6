// A window's make-up as text, one object a line, so that a test can hold a
// window's layout, captions, states, menus, tab order and wiring against a
// copy kept beside the test: a reordering or a lost connection shows as a
// changed line. Only what the window built is read; nothing is shown, so the
// styles' lazy children and animations stay out of it.
#pragma once

#include <QAbstractButton>
#include <QAction>
#include <QComboBox>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QFormLayout>
#include <QGridLayout>
#include <QGroupBox>
#include <QLabel>
#include <QLayout>
#include <QLineEdit>
#include <QMenu>
#include <QMetaMethod>
#include <QTabWidget>
#include <QTextStream>
#include <QWidget>

#include <cstdlib>

namespace testutil {

namespace widgettree_detail {

// receivers() is protected; its address taken through a derived class is an
// ordinary pointer to a QObject member, callable on any object without a cast.
struct ReceiversPeek : QObject {
    static auto Pointer() { return &ReceiversPeek::receivers; }
};

inline QString Quote(const QString& s)
{
    QString t = s;
    t.replace(QLatin1Char('\\'), QLatin1String("\\\\")).replace(QLatin1Char('\n'), QLatin1String("\\n"));
    return QLatin1Char('"') + t + QLatin1Char('"');
}

// Each signal with a receiver and how many it has.
inline QString Wiring(const QObject* o)
{
    const auto receivers = ReceiversPeek::Pointer();
    QStringList out;
    const QMetaObject* mo = o->metaObject();
    for (int i = 0; i < mo->methodCount(); ++i) {
        const QMetaMethod m = mo->method(i);
        // QObject's own signals are the layouts' bookkeeping, and a signal's
        // shorter overloads (default arguments) share its receivers.
        if (m.methodType() != QMetaMethod::Signal || i < QObject::staticMetaObject.methodCount() ||
            (m.attributes() & QMetaMethod::Cloned))
            continue;
        const QByteArray sig = QByteArray("2") + m.methodSignature();
        if (const int n = (o->*receivers)(sig.constData()); n > 0)
            out << QString::fromLatin1(m.methodSignature()) + QLatin1Char('=') + QString::number(n);
    }
    return out.isEmpty() ? QString() : QStringLiteral(" wired{") + out.join(QLatin1Char(',')) + QLatin1Char('}');
}

// Where `w` sits in `layout` (nested layouts as a path), empty when not there.
inline QString PlaceIn(const QLayout* layout, const QWidget* w)
{
    for (int i = 0; i < layout->count(); ++i) {
        QLayoutItem* item = layout->itemAt(i);
        QString here;
        if (const auto* g = qobject_cast<const QGridLayout*>(layout)) {
            int r = 0, c = 0, rs = 0, cs = 0;
            g->getItemPosition(i, &r, &c, &rs, &cs);
            here = QStringLiteral("grid(%1,%2,%3,%4)").arg(r).arg(c).arg(rs).arg(cs);
        } else if (const auto* f = qobject_cast<const QFormLayout*>(layout)) {
            int r = 0;
            QFormLayout::ItemRole role{};
            f->getItemPosition(i, &r, &role);
            here = QStringLiteral("form(%1,%2)").arg(r).arg(static_cast<int>(role));
        } else if (const auto* b = qobject_cast<const QBoxLayout*>(layout)) {
            here = QStringLiteral("box#%1").arg(i);
            if (b->stretch(i) != 0)
                here += QStringLiteral("*%1").arg(b->stretch(i));
        } else {
            here = QStringLiteral("item#%1").arg(i);
        }
        if (item->widget() == w)
            return here;
        if (item->layout()) {
            const QString inner = PlaceIn(item->layout(), w);
            if (!inner.isEmpty())
                return here + QLatin1Char('/') + inner;
        }
    }
    return {};
}

inline QString ActionLine(const QAction* a)
{
    QString s = QStringLiteral("QAction ") + Quote(a->objectName());
    if (a->isSeparator())
        s += QStringLiteral(" separator");
    else
        s += QStringLiteral(" text=") + Quote(a->text());
    if (!a->shortcut().isEmpty())
        s += QStringLiteral(" key=") + a->shortcut().toString(QKeySequence::PortableText);
    if (!a->isEnabled())
        s += QStringLiteral(" disabled");
    if (!a->isVisible())
        s += QStringLiteral(" hidden");
    if (a->isCheckable())
        s += a->isChecked() ? QStringLiteral(" checked") : QStringLiteral(" checkable");
    if (a->menu())
        s += QStringLiteral(" menu=") + Quote(a->menu()->objectName());
    return s + Wiring(a);
}

inline QString WidgetLine(const QWidget* w)
{
    QString s = QString::fromLatin1(w->metaObject()->className()) + QLatin1Char(' ') + Quote(w->objectName());
    if (w->isWindow() && !w->windowTitle().isEmpty())
        s += QStringLiteral(" title=") + Quote(w->windowTitle());
    if (const auto* b = qobject_cast<const QAbstractButton*>(w)) {
        s += QStringLiteral(" text=") + Quote(b->text());
        if (b->isCheckable())
            s += b->isChecked() ? QStringLiteral(" checked") : QStringLiteral(" checkable");
    } else if (const auto* l = qobject_cast<const QLabel*>(w)) {
        s += QStringLiteral(" text=") + Quote(l->text());
    } else if (const auto* e = qobject_cast<const QLineEdit*>(w)) {
        s += QStringLiteral(" text=") + Quote(e->text());
        if (e->maxLength() != 32767)
            s += QStringLiteral(" max=%1").arg(e->maxLength());
        if (e->isReadOnly())
            s += QStringLiteral(" readonly");
    } else if (const auto* g = qobject_cast<const QGroupBox*>(w)) {
        s += QStringLiteral(" title=") + Quote(g->title());
    } else if (const auto* c = qobject_cast<const QComboBox*>(w)) {
        QStringList items;
        for (int i = 0; i < c->count(); ++i)
            items << Quote(c->itemText(i));
        s += QStringLiteral(" items=[") + items.join(QLatin1Char(',')) + QStringLiteral("] at=%1").arg(c->currentIndex());
    } else if (const auto* t = qobject_cast<const QTabWidget*>(w)) {
        QStringList tabs;
        for (int i = 0; i < t->count(); ++i)
            tabs << Quote(t->tabText(i));
        s += QStringLiteral(" tabs=[") + tabs.join(QLatin1Char(',')) + QLatin1Char(']');
    }
    if (!w->toolTip().isEmpty())
        s += QStringLiteral(" tip=") + Quote(w->toolTip());
    if (!w->isEnabled())
        s += QStringLiteral(" disabled");
    if (w->parentWidget() && !w->isWindow() && !w->isVisibleTo(w->parentWidget()))
        s += QStringLiteral(" hidden");
    if (w->parentWidget() && w->parentWidget()->layout()) {
        const QString place = PlaceIn(w->parentWidget()->layout(), w);
        if (!place.isEmpty())
            s += QStringLiteral(" @") + place;
    }
    if (const auto* m = qobject_cast<const QMenu*>(w)) {
        s += QStringLiteral(" title=") + Quote(m->title());
        QStringList order;
        for (const QAction* a : m->actions())
            order << Quote(a->objectName());
        s += QStringLiteral(" items=[") + order.join(QLatin1Char(',')) + QLatin1Char(']');
    }
    return s + Wiring(w);
}

inline void Walk(const QObject* o, int depth, QString& out)
{
    out += QString(depth * 2, QLatin1Char(' '));
    if (const auto* w = qobject_cast<const QWidget*>(o))
        out += WidgetLine(w);
    else if (const auto* a = qobject_cast<const QAction*>(o))
        out += ActionLine(a);
    else
        out += QString::fromLatin1(o->metaObject()->className()) + QLatin1Char(' ') + Quote(o->objectName()) + Wiring(o);
    out += QLatin1Char('\n');
    for (const QObject* c : o->children())
        Walk(c, depth + 1, out);
}

inline QString Label(const QWidget* w)
{
    QString s = QString::fromLatin1(w->metaObject()->className()) + QLatin1Char(' ') + Quote(w->objectName());
    if (const auto* b = qobject_cast<const QAbstractButton*>(w))
        s += QLatin1Char(' ') + Quote(b->text());
    return s;
}

}  // namespace widgettree_detail

// The object tree under `root` in child order, then the tab order (the
// focus chain of the widgets that take focus by Tab).
inline QString WidgetTree(const QWidget* root)
{
    QString out;
    widgettree_detail::Walk(root, 0, out);
    out += QStringLiteral("-- tab order\n");
    for (QWidget* w = root->nextInFocusChain(); w && w != root; w = w->nextInFocusChain())
        if ((w->focusPolicy() & Qt::TabFocus) && root->isAncestorOf(w))
            out += widgettree_detail::Label(w) + QLatin1Char('\n');
    return out;
}

// A menu and its items in order, submenus nested under their item.
inline QString MenuTree(const QMenu* menu, int depth = 0)
{
    QString out = QString(depth * 2, QLatin1Char(' ')) + widgettree_detail::WidgetLine(menu) + QLatin1Char('\n');
    for (const QAction* a : menu->actions()) {
        out += QString((depth + 1) * 2, QLatin1Char(' ')) + widgettree_detail::ActionLine(a) + QLatin1Char('\n');
        if (a->menu())
            out += MenuTree(a->menu(), depth + 2);
    }
    return out;
}

// The copy kept at `path`. With ORBALYX_WRITE_GOLDEN set it is first written
// from `actual`, for the one run that takes a deliberate change in.
inline QString Golden(const QString& path, const QString& actual)
{
    if (std::getenv("ORBALYX_WRITE_GOLDEN")) {
        QDir().mkpath(QFileInfo(path).absolutePath());
        QFile w(path);
        if (w.open(QIODevice::WriteOnly | QIODevice::Truncate))
            w.write(actual.toUtf8());
    }
    QFile f(path);
    if (!f.open(QIODevice::ReadOnly))
        return QStringLiteral("<no copy at %1>").arg(path);
    return QString::fromUtf8(f.readAll());
}

}  // namespace testutil
