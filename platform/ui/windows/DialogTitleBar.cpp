/*
 * Replaces a dialog's window flags and, when Qt runs on its xcb platform, writes two window kinds
 * on the native window. The flags must come first, because asking for the window id creates the
 * native window from them; without a connection or an atom the flags alone stand.
 */
#include "platform/ui/windows/DialogTitleBar.h"

#include <QGuiApplication>
#include <QWidget>

#include <cstdint>
#include <cstdlib>
#include <cstring>

#if defined(ORBALYX_HAVE_XCB) && QT_CONFIG(xcb)
#include <xcb/xcb.h>
#endif

void UseCloseOnlyTitleBar(QWidget* dialog)
{
    if (!dialog)
        return;
    dialog->setWindowFlags(Qt::Dialog | Qt::CustomizeWindowHint | Qt::WindowTitleHint | Qt::WindowSystemMenuHint |
                           Qt::WindowCloseButtonHint);
#if defined(ORBALYX_HAVE_XCB) && QT_CONFIG(xcb)
    if (QGuiApplication::platformName() != QLatin1String("xcb"))
        return;
    auto* x11 = qGuiApp->nativeInterface<QNativeInterface::QX11Application>();
    xcb_connection_t* c = x11 ? x11->connection() : nullptr;
    if (!c)
        return;
    auto atom = [c](const char* name) {
        // The 0 lets the server create a name it does not know yet, so XCB_ATOM_NONE comes back
        // when the reply itself fails (a null reply, which free accepts).
        xcb_intern_atom_reply_t* r =
            xcb_intern_atom_reply(c, xcb_intern_atom(c, 0, static_cast<std::uint16_t>(std::strlen(name)), name), nullptr);
        const xcb_atom_t a = r ? r->atom : static_cast<xcb_atom_t>(XCB_ATOM_NONE);
        std::free(r);
        return a;
    };
    const xcb_atom_t kinds[] = {atom("_NET_WM_WINDOW_TYPE_TOOLBAR"), atom("_NET_WM_WINDOW_TYPE_DIALOG")};
    const xcb_atom_t property = atom("_NET_WM_WINDOW_TYPE");
    if (property == XCB_ATOM_NONE || kinds[0] == XCB_ATOM_NONE || kinds[1] == XCB_ATOM_NONE)
        return;
    // The native window made now, with the flags above; its kind set before it is mapped.
    const auto window = static_cast<xcb_window_t>(dialog->winId());
    xcb_change_property(c, XCB_PROP_MODE_REPLACE, window, property, XCB_ATOM_ATOM, 32, 2, kinds);
    // xcb only queues the request; the flush sends it now.
    xcb_flush(c);
#endif
}
