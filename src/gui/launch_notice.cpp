#include "gui/launch_notice.h"

#include <unistd.h>
#include <xcb/xcb.h>

#include <QApplication>
#include <QGuiApplication>
#include <QTimer>
#include <QWidget>
#include <algorithm>
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <optional>

namespace gui {

namespace {

xcb_connection_t* Connection() {
    auto* x11 = qGuiApp ? qGuiApp->nativeInterface<QNativeInterface::QX11Application>() : nullptr;
    return x11 ? x11->connection() : nullptr;
}

xcb_atom_t Atom(xcb_connection_t* c, const char* name) {
    xcb_intern_atom_reply_t* r =
        xcb_intern_atom_reply(c, xcb_intern_atom(c, 0, static_cast<std::uint16_t>(std::strlen(name)), name), nullptr);
    const xcb_atom_t atom = r ? r->atom : XCB_ATOM_NONE;
    std::free(r);
    return atom;
}

// A window's property of one 32-bit item.
std::optional<std::uint32_t> Card32(xcb_connection_t* c, xcb_window_t w, xcb_atom_t property) {
    xcb_get_property_reply_t* r =
        xcb_get_property_reply(c, xcb_get_property(c, 0, w, property, XCB_GET_PROPERTY_TYPE_ANY, 0, 1), nullptr);
    std::optional<std::uint32_t> out;
    if (r && r->format == 32 && xcb_get_property_value_length(r) >= 4)
        out = *static_cast<std::uint32_t*>(xcb_get_property_value(r));
    std::free(r);
    return out;
}

// The X server's time of the user's last key or click in one of the
// program's windows: what the toolkit keeps in each window's
// _NET_WM_USER_TIME (on the helper window _NET_WM_USER_TIME_WINDOW names).
// 0 while there is none.
std::uint32_t LastUserTime(xcb_connection_t* c) {
    const xcb_atom_t holderAtom = Atom(c, "_NET_WM_USER_TIME_WINDOW");
    const xcb_atom_t timeAtom = Atom(c, "_NET_WM_USER_TIME");
    std::uint32_t last = 0;
    for (QWidget* w : QApplication::topLevelWidgets()) {
        if (!w->isVisible() || !w->internalWinId()) continue;
        const auto window = static_cast<xcb_window_t>(w->internalWinId());
        const xcb_window_t holder = Card32(c, window, holderAtom).value_or(window);
        const auto t = Card32(c, holder, timeAtom);
        // The server's clock wraps: the later of two times is the one less
        // than half its range ahead.
        if (t && *t && (!last || static_cast<std::int32_t>(*t - last) > 0)) last = *t;
    }
    return last;
}

std::string Quoted(const std::string& value) {
    std::string out = "\"";
    for (char ch : value) {
        if (ch == '"' || ch == '\\') out += '\\';
        out += ch;
    }
    return out + "\"";
}

// A startup notification message, to every client of the screen: its
// bytes and the closing NUL in pieces of 20, the first sent as
// _NET_STARTUP_INFO_BEGIN, the others as _NET_STARTUP_INFO, from a window
// of the program's own that is never shown.
void Broadcast(xcb_connection_t* c, const std::string& message) {
    const xcb_screen_t* screen = xcb_setup_roots_iterator(xcb_get_setup(c)).data;
    if (!screen) return;
    static xcb_window_t from = 0;
    if (!from) {
        from = xcb_generate_id(c);
        const std::uint32_t unmanaged = 1;
        xcb_create_window(c, XCB_COPY_FROM_PARENT, from, screen->root, -100, -100, 1, 1, 0,
                          XCB_WINDOW_CLASS_INPUT_ONLY, XCB_COPY_FROM_PARENT, XCB_CW_OVERRIDE_REDIRECT, &unmanaged);
    }
    const xcb_atom_t begin = Atom(c, "_NET_STARTUP_INFO_BEGIN");
    const xcb_atom_t more = Atom(c, "_NET_STARTUP_INFO");
    std::string bytes = message;
    bytes.push_back('\0');
    for (std::size_t at = 0; at < bytes.size(); at += 20) {
        xcb_client_message_event_t e{};
        e.response_type = XCB_CLIENT_MESSAGE;
        e.format = 8;
        e.window = from;
        e.type = at == 0 ? begin : more;
        std::memcpy(e.data.data8, bytes.data() + at, std::min<std::size_t>(20, bytes.size() - at));
        xcb_send_event(c, 0, screen->root, XCB_EVENT_MASK_PROPERTY_CHANGE, reinterpret_cast<const char*>(&e));
    }
    xcb_flush(c);
}

}  // namespace

std::string AnnounceLaunch(const std::string& program) {
    xcb_connection_t* c = Connection();
    if (!c) return {};
    const std::uint32_t time = LastUserTime(c);
    if (!time) return {};
    static unsigned launches = 0;
    char host[256] = {};
    ::gethostname(host, sizeof host - 1);
    // The form the startup-notification protocol suggests: launcher, process, host,
    // what is started, a sequence number, and the time window managers
    // read from the id itself.
    const std::string id = "eNotra-" + std::to_string(::getpid()) + "-" + host + "-" + program + "-" +
                           std::to_string(++launches) + "_TIME" + std::to_string(time);
    Broadcast(c, "new: ID=" + Quoted(id) + " NAME=" + Quoted(program) + " BIN=" + Quoted(program) +
                     " SCREEN=0 TIMESTAMP=" + std::to_string(time));
    // A program that never says it has come (as the desktop's tools that
    // hand the message on may not) leaves the launch to end here, so the
    // desktop shows no launch in progress for good.
    QTimer::singleShot(30000, qApp, [id] {
        if (xcb_connection_t* c = Connection()) Broadcast(c, "remove: ID=" + Quoted(id));
    });
    return id;
}

}  // namespace gui
