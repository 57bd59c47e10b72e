// Other programs of the user's desktop, for the X session's cases, written
// against the X server alone as any toolkit's programs talk to it:
//
//   peer --window TITLE        a plain window the user works in
//   peer --mailer-serve        a mail program already running: its inbox
//                              window, and a compose window for each
//                              message a later start of it hands over
//   peer --mailer URL          that later start, as the desktop's mail link
//                              handler runs it: hands the mailto address
//                              and its launcher's startup id to the running
//                              mail program and ends, as the usual mail
//                              programs do when one of them already runs
//
// A compose window opens as the running mail programs' toolkits open one
// for a handed-over start: in the group of the program's other windows
// (led by a window never shown), with the startup id it was handed
// (_NET_STARTUP_ID) and that id's time as the time of the user's action it
// answers (_NET_WM_USER_TIME). Without an id the window manager cannot
// tell that the window answers the user, and a window manager that keeps
// windows from taking the focus from the one the user works in keeps it
// behind.
#include <X11/Xatom.h>
#include <X11/Xlib.h>
#include <X11/Xutil.h>
#include <poll.h>
#include <sys/socket.h>
#include <sys/un.h>
#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>
#include <vector>

namespace {

std::string SocketPath() {
    const char* run = std::getenv("XDG_RUNTIME_DIR");
    return std::string(run && *run ? run : "/tmp") + "/peer-mailer.sock";
}

void SetText(Display* d, Window w, const char* property, const std::string& text) {
    XChangeProperty(d, w, XInternAtom(d, property, False), XInternAtom(d, "UTF8_STRING", False), 8, PropModeReplace,
                    reinterpret_cast<const unsigned char*>(text.data()), static_cast<int>(text.size()));
}

void SetCardinal(Display* d, Window w, const char* property, unsigned long value) {
    XChangeProperty(d, w, XInternAtom(d, property, False), XA_CARDINAL, 32, PropModeReplace,
                    reinterpret_cast<unsigned char*>(&value), 1);
}

// A top-level window with its title, process and group, not yet shown.
Window MakeWindow(Display* d, const std::string& title, Window group, int x, int y) {
    const int screen = DefaultScreen(d);
    Window w = XCreateSimpleWindow(d, RootWindow(d, screen), x, y, 560, 320, 0, BlackPixel(d, screen),
                                   WhitePixel(d, screen));
    // Where its user put it last time: over the windows already there.
    XSizeHints where{};
    where.flags = USPosition | USSize;
    where.x = x;
    where.y = y;
    where.width = 560;
    where.height = 320;
    XSetWMNormalHints(d, w, &where);
    XStoreName(d, w, title.c_str());
    SetText(d, w, "_NET_WM_NAME", title);
    SetCardinal(d, w, "_NET_WM_PID", static_cast<unsigned long>(::getpid()));
    XWMHints hints{};
    hints.flags = InputHint | StateHint | (group ? WindowGroupHint : 0);
    hints.input = True;
    hints.initial_state = NormalState;
    hints.window_group = group;
    XSetWMHints(d, w, &hints);
    const Window leader = group ? group : w;
    XChangeProperty(d, w, XInternAtom(d, "WM_CLIENT_LEADER", False), XA_WINDOW, 32, PropModeReplace,
                    reinterpret_cast<const unsigned char*>(&leader), 1);
    Atom protocols[] = {XInternAtom(d, "WM_DELETE_WINDOW", False)};
    XSetWMProtocols(d, w, protocols, 1);
    XSelectInput(d, w, ExposureMask | StructureNotifyMask | KeyPressMask | ButtonPressMask | FocusChangeMask);
    return w;
}

// The time in a startup id ("..._TIME1234"), 0 when it names none.
unsigned long TimeOf(const std::string& id) {
    const std::size_t at = id.rfind("_TIME");
    return at == std::string::npos ? 0 : std::strtoul(id.c_str() + at + 5, nullptr, 10);
}

std::string Unescape(const std::string& s) {
    std::string out;
    for (std::size_t i = 0; i < s.size(); ++i) {
        if (s[i] == '%' && i + 2 < s.size()) {
            out += static_cast<char>(std::strtol(s.substr(i + 1, 2).c_str(), nullptr, 16));
            i += 2;
        } else {
            out += s[i] == '+' ? ' ' : s[i];
        }
    }
    return out;
}

std::string SubjectOf(const std::string& url) {
    const std::size_t at = url.find("subject=");
    if (at == std::string::npos) return "(no subject)";
    const std::size_t end = url.find('&', at);
    return Unescape(url.substr(at + 8, end == std::string::npos ? std::string::npos : end - at - 8));
}

void Run(Display* d, const std::vector<int>& extraFds, void (*onReadable)(Display*, int)) {
    const int xfd = ConnectionNumber(d);
    const Atom deleteWindow = XInternAtom(d, "WM_DELETE_WINDOW", False);
    for (;;) {
        while (XPending(d)) {
            XEvent e;
            XNextEvent(d, &e);
            if (e.type == ClientMessage && static_cast<Atom>(e.xclient.data.l[0]) == deleteWindow)
                XDestroyWindow(d, e.xclient.window);
        }
        std::vector<pollfd> fds{{xfd, POLLIN, 0}};
        for (int f : extraFds) fds.push_back({f, POLLIN, 0});
        if (::poll(fds.data(), fds.size(), 1000) < 0) continue;
        for (std::size_t i = 1; i < fds.size(); ++i)
            if (fds[i].revents & POLLIN) onReadable(d, fds[i].fd);
    }
}

Window gInbox = 0;
Window gLeader = 0;

void ComposeFrom(Display* d, int listener) {
    const int c = ::accept(listener, nullptr, nullptr);
    if (c < 0) return;
    std::string said;
    char buf[4096];
    ssize_t n;
    while ((n = ::read(c, buf, sizeof buf)) > 0) said.append(buf, static_cast<std::size_t>(n));
    ::close(c);
    std::string id, url;
    for (std::size_t pos = 0; pos < said.size();) {
        std::size_t end = said.find('\n', pos);
        if (end == std::string::npos) end = said.size();
        const std::string line = said.substr(pos, end - pos);
        if (line.rfind("startup=", 0) == 0) id = line.substr(8);
        if (line.rfind("url=", 0) == 0) url = line.substr(4);
        pos = end + 1;
    }
    Window w = MakeWindow(d, "Write: " + SubjectOf(url), gLeader, 200, 150);
    if (!id.empty()) {
        SetText(d, w, "_NET_STARTUP_ID", id);
        if (const unsigned long t = TimeOf(id)) SetCardinal(d, w, "_NET_WM_USER_TIME", t);
    }
    XMapWindow(d, w);
    XFlush(d);
}

}  // namespace

int main(int argc, char** argv) {
    if (argc < 2) return 2;
    const std::string mode = argv[1];
    if (mode == "--mailer") {
        // The later start: hand over and end.
        const int s = ::socket(AF_UNIX, SOCK_STREAM, 0);
        sockaddr_un a{};
        a.sun_family = AF_UNIX;
        std::snprintf(a.sun_path, sizeof a.sun_path, "%s", SocketPath().c_str());
        if (s < 0 || ::connect(s, reinterpret_cast<sockaddr*>(&a), sizeof a) != 0) return 1;
        const char* id = std::getenv("DESKTOP_STARTUP_ID");
        std::string say = std::string("startup=") + (id ? id : "") + "\nurl=" + (argc > 2 ? argv[2] : "") + "\n";
        const bool sent = ::write(s, say.data(), say.size()) == static_cast<ssize_t>(say.size());
        ::close(s);
        return sent ? 0 : 1;
    }
    Display* d = XOpenDisplay(nullptr);
    if (!d) return 1;
    if (mode == "--window") {
        Window w = MakeWindow(d, argc > 2 ? argv[2] : "another program", 0, 120, 120);
        XMapWindow(d, w);
        XFlush(d);
        Run(d, {}, nullptr);
    }
    if (mode == "--mailer-serve") {
        // The program's windows form one group, led by a window of its own
        // that is never shown, as the toolkits make it.
        const Window leader = XCreateSimpleWindow(d, DefaultRootWindow(d), -10, -10, 1, 1, 0, 0, 0);
        gLeader = leader;
        gInbox = MakeWindow(d, "Peer Mail - Inbox", leader, 60, 60);
        XMapWindow(d, gInbox);
        XFlush(d);
        const int s = ::socket(AF_UNIX, SOCK_STREAM, 0);
        sockaddr_un a{};
        a.sun_family = AF_UNIX;
        std::snprintf(a.sun_path, sizeof a.sun_path, "%s", SocketPath().c_str());
        ::unlink(a.sun_path);
        if (s < 0 || ::bind(s, reinterpret_cast<sockaddr*>(&a), sizeof a) != 0 || ::listen(s, 4) != 0) return 1;
        Run(d, {s}, ComposeFrom);
    }
    return 2;
}
