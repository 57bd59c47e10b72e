/*
 * Runs a private X screen with openbox on it, starts programs there and reads back through Xlib
 * what the window manager and the server report. Desktop holds the server, the manager and one
 * Xlib connection; Program and OtherProgram find their windows through it by process id and title.
 * Desktop::Start has to succeed first, since the queries and the started programs rely on the
 * connection and display name it sets. Input goes out through xdotool, while closing and moving go
 * as messages to the window manager. These requests take effect later, so callers poll with
 * Desktop::Until for the outcome.
 */
#include "x_session.h"

#include <X11/Xatom.h>
#include <X11/Xlib.h>
#include <X11/Xutil.h>
#include <unistd.h>

#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QStandardPaths>
#include <QThread>
#include <algorithm>

namespace xsession {

namespace {

::Display* Dpy(void* d) { return static_cast<::Display*>(d); }

// A window property of 32-bit items (Xlib hands them over as longs).
std::vector<unsigned long> Longs(::Display* d, ::Window w, const char* name, Atom type) {
    // A missing property or one of another type leaves the list empty, as does a window that is
    // gone, so callers need only test for empty.
    std::vector<unsigned long> out;
    Atom actual = None;
    int format = 0;
    unsigned long count = 0, after = 0;
    unsigned char* data = nullptr;
    // The length 4096 counts 32-bit units, so at most 4096 items come back; `after` would hold the
    // bytes left over and is not looked at.
    if (XGetWindowProperty(d, w, XInternAtom(d, name, False), 0, 4096, False, type, &actual, &format, &count, &after,
                           &data) == Success &&
        data && format == 32) {
        auto* items = reinterpret_cast<unsigned long*>(data);
        out.assign(items, items + count);
    }
    if (data) XFree(data);
    return out;
}

// Takes a property of 8-bit items whatever its type, because _NET_WM_NAME and WM_NAME carry
// different text types. The bytes are passed on as they are, at most 16384 of them (4096 units of
// 4 bytes).
std::string Utf8(::Display* d, ::Window w, const char* name) {
    std::string out;
    Atom actual = None;
    int format = 0;
    unsigned long count = 0, after = 0;
    unsigned char* data = nullptr;
    if (XGetWindowProperty(d, w, XInternAtom(d, name, False), 0, 4096, False, AnyPropertyType, &actual, &format,
                           &count, &after, &data) == Success &&
        data && format == 8)
        out.assign(reinterpret_cast<char*>(data), count);
    if (data) XFree(data);
    return out;
}

// An X error (a window gone while it is asked about) is no failure here.
int IgnoreErrors(::Display*, XErrorEvent*) { return 0; }

// Empty when the tool is not on the PATH, which Desktop::Start reads as not installed.
QString Found(const char* name) { return QStandardPaths::findExecutable(name); }

}  // namespace

// The order matters: Xlib ends the whole process when it finds its server gone, so our connection
// closes first. The window manager then gets 5 seconds to end by itself before it is killed, and
// the server goes last, once nothing here needs it.
Desktop::~Desktop() {
    if (display_) XCloseDisplay(Dpy(display_));
    if (manager_.state() != QProcess::NotRunning) {
        manager_.terminate();
        if (!manager_.waitForFinished(5000)) {
            manager_.kill();
            manager_.waitForFinished(5000);
        }
    }
    server_.reset();
}

// Each stage depends on the one before: tools, server, connection, window manager, and proof that
// it manages windows. A false return may leave some of them running; the destructor ends whatever
// was started. `why` may be null.
bool Desktop::Start(int width, int height, std::string* why) {
    for (const char* tool : {"openbox", "xdotool"})
        if (Found(tool).isEmpty()) {
            if (why) *why = std::string("needs ") + tool + " (scripts/install-deps installs it)";
            return false;
        }
    width_ = width;
    height_ = height;
    server_ = std::make_unique<testx::XServer>(width, height);
    if (!server_->Running()) {
        if (why) *why = server_->Why();
        return false;
    }
    name_ = QString::fromStdString(server_->Display());
    // The handler holds for the whole test process. Xlib's default one would end the process on
    // the first error, such as a query about a window that has just closed.
    XSetErrorHandler(IgnoreErrors);
    display_ = XOpenDisplay(name_.toLatin1().constData());
    if (!display_) {
        if (why) *why = "the X server could not be reached";
        return false;
    }
    // The window manager with its own settings (openbox's defaults: focus
    // for new windows, stealing kept in check, as users have it).
    QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
    env.insert("DISPLAY", name_);
    // A home of its own keeps the settings of whoever runs the tests from changing how windows are
    // placed and focused.
    env.insert("HOME", home_.path());
    env.insert("XDG_CONFIG_HOME", home_.path() + "/.config");
    env.remove("QT_QPA_PLATFORM");
    manager_.setProcessEnvironment(env);
    manager_.setProcessChannelMode(QProcess::MergedChannels);
    manager_.start(Found("openbox"), {});
    if (!manager_.waitForStarted(10000)) {
        if (why) *why = "openbox did not start";
        return false;
    }
    // Up once it names itself on the root window.
    const bool up = Until([this] {
        ::Display* d = Dpy(display_);
        return !Longs(d, DefaultRootWindow(d), "_NET_SUPPORTING_WM_CHECK", XA_WINDOW).empty();
    }, 20000);
    if (!up) {
        if (why) *why = "openbox did not take the screen";
        return false;
    }
    // ... and manages what is mapped from now on: openbox names itself
    // before it has taken the windows over, and one mapped meanwhile is
    // left as it is, frameless and never focused. A window of ours shown
    // till it is managed tells.
    ::Display* d = Dpy(display_);
    const ::Window probe = XCreateSimpleWindow(d, DefaultRootWindow(d), 0, 0, 10, 10, 0, 0, 0);
    auto managed = [&] {
        for (unsigned long id : Longs(d, DefaultRootWindow(d), "_NET_CLIENT_LIST", XA_WINDOW))
            if (id == probe) return true;
        return false;
    };
    bool managing = false;
    // Up to 20 tries of about a second each, so a slow openbox gets some 20 seconds. The unmap
    // does nothing on the first pass; on later ones it makes the map that follows a new request
    // for openbox to see.
    for (int tries = 0; tries < 20 && !managing; ++tries) {
        // Shown afresh each time: one shown while openbox was still
        // starting stays unmanaged.
        XUnmapWindow(d, probe);
        XMapWindow(d, probe);
        XFlush(d);
        managing = Until(managed, 1000);
    }
    // The probe goes whether or not it was managed, so that it does not linger among the windows a
    // case looks at.
    XDestroyWindow(d, probe);
    XFlush(d);
    if (!managing && why) *why = "openbox does not manage the windows";
    return managing;
}

// The condition is tested before the clock, so it runs at least once even with `ms` at 0, and a
// slow condition can carry the call past its limit. The thread sleeps between tests and no Qt
// event loop runs, so a condition must fetch its own news, as the window queries do.
bool Desktop::Until(const std::function<bool()>& done, int ms) {
    QElapsedTimer t;
    t.start();
    for (;;) {
        if (done()) return true;
        if (t.elapsed() >= ms) return false;
        QThread::msleep(50);
    }
}

// Asks the server anew at each call. A window that closes between the listing and the questions
// about it stays in the result with an empty title and pid 0; pid 0 also stands for a window that
// names no process.
std::vector<Window> Desktop::Windows() {
    std::vector<Window> out;
    if (!display_) return out;
    ::Display* d = Dpy(display_);
    for (unsigned long id : Longs(d, DefaultRootWindow(d), "_NET_CLIENT_LIST", XA_WINDOW)) {
        Window w;
        w.id = id;
        w.title = Title(id);
        const auto pid = Longs(d, id, "_NET_WM_PID", XA_CARDINAL);
        w.pid = pid.empty() ? 0 : static_cast<long>(pid[0]);
        out.push_back(w);
    }
    return out;
}

std::vector<Window> Desktop::WindowsOf(long pid) {
    std::vector<Window> out;
    for (const Window& w : Windows())
        if (w.pid == pid) out.push_back(w);
    return out;
}

// The title is matched as a part: "Tip" finds "Tip of the Day". Callers that need the exact title
// compare it themselves, as Program::MainWindow does.
WindowId Desktop::Find(const std::string& title, long pid) {
    for (const Window& w : Windows())
        if ((pid == 0 || w.pid == pid) && w.title.find(title) != std::string::npos) return w.id;
    return 0;
}

std::string Desktop::Title(WindowId w) {
    if (!display_) return {};
    std::string t = Utf8(Dpy(display_), w, "_NET_WM_NAME");
    return t.empty() ? Utf8(Dpy(display_), w, "WM_NAME") : t;
}

WindowId Desktop::Active() {
    if (!display_) return 0;
    ::Display* d = Dpy(display_);
    const auto a = Longs(d, DefaultRootWindow(d), "_NET_ACTIVE_WINDOW", XA_WINDOW);
    return a.empty() ? 0 : a[0];
}

std::vector<WindowId> Desktop::Stacking() {
    if (!display_) return {};
    ::Display* d = Dpy(display_);
    return Longs(d, DefaultRootWindow(d), "_NET_CLIENT_LIST_STACKING", XA_WINDOW);
}

// The list runs from bottom to top, so a later position is higher: with {5, 9, 7}, window 7 stands
// above 5 because position 2 is past position 0. If either window is not in the list the answer is
// false, so false does not prove the reverse order.
bool Desktop::StandsAbove(WindowId upper, WindowId lower) {
    const auto s = Stacking();
    const auto u = std::find(s.begin(), s.end(), upper), l = std::find(s.begin(), s.end(), lower);
    return u != s.end() && l != s.end() && u > l;
}

// The position in the attributes is relative to the parent, which is the manager's frame once the
// window is framed. The window's own corner is therefore translated to root coordinates. A window
// that is gone gives an empty rectangle.
QRect Desktop::Geometry(WindowId w) {
    if (!display_) return {};
    ::Display* d = Dpy(display_);
    XWindowAttributes a;
    if (!XGetWindowAttributes(d, w, &a)) return {};
    int x = 0, y = 0;
    ::Window child = 0;
    XTranslateCoordinates(d, w, DefaultRootWindow(d), 0, 0, &x, &y, &child);
    return QRect(x, y, a.width, a.height);
}

QRect Desktop::FrameGeometry(WindowId w) {
    const QRect inside = Geometry(w);
    const auto e = Longs(Dpy(display_), w, "_NET_FRAME_EXTENTS", XA_CARDINAL);  // left, right, top, bottom
    if (e.size() < 4) return inside;
    // The property's order is left, right, top, bottom, while adjusted() takes left, top, right,
    // bottom, hence the indices 0, 2, 1, 3. An inside of 900x640 at 162,112 with extents 2, 2, 22,
    // 2 gives a frame of 904x664 at 160,90.
    return inside.adjusted(-static_cast<int>(e[0]), -static_cast<int>(e[2]), static_cast<int>(e[1]),
                           static_cast<int>(e[3]));
}

std::vector<std::string> Desktop::States(WindowId w) {
    std::vector<std::string> out;
    if (!display_) return out;
    ::Display* d = Dpy(display_);
    for (unsigned long atom : Longs(d, w, "_NET_WM_STATE", XA_ATOM)) {
        char* name = XGetAtomName(d, atom);
        if (name) out.emplace_back(name);
        if (name) XFree(name);
    }
    return out;
}

// IsViewable also asks that every ancestor be mapped, so a window inside a hidden frame counts as
// not shown. A window that no longer exists gives false too, which lets callers use this to wait
// for a box to close.
bool Desktop::Mapped(WindowId w) {
    if (!display_) return false;
    XWindowAttributes a;
    return XGetWindowAttributes(Dpy(display_), w, &a) && a.map_state == IsViewable;
}

QImage Desktop::Grab(const QRect& area) {
    if (!display_) return {};
    ::Display* d = Dpy(display_);
    // XGetImage fails for an area that reaches off the screen, so the area is cut to it. On a
    // 1400x1000 screen, 200x200 at 1300,900 yields a 100x100 image whose pixel 0,0 is the screen's
    // 1300,900. An area wholly outside gives a null image.
    const QRect r = (area.isEmpty() ? Screen() : area).intersected(Screen());
    if (r.isEmpty()) return {};
    XImage* x = XGetImage(d, DefaultRootWindow(d), r.x(), r.y(), static_cast<unsigned>(r.width()),
                          static_cast<unsigned>(r.height()), AllPlanes, ZPixmap);
    if (!x) return {};
    QImage out(r.width(), r.height(), QImage::Format_RGB32);
    // The low 24 bits of each pixel are taken as red, green and blue, which holds for a screen of
    // 24-bit colour in that order; the top byte is set to opaque.
    for (int y = 0; y < r.height(); ++y)
        for (int xx = 0; xx < r.width(); ++xx) out.setPixel(xx, y, 0xff000000u | (XGetPixel(x, xx, y) & 0xffffffu));
    XDestroyImage(x);
    return out;
}

// A later picture of the same name replaces the earlier one.
std::string Desktop::SaveShot(const std::string& name) {
    const QString folder = QString(ENOTRA_BINARY_DIR) + "/screenshots";
    QDir().mkpath(folder);
    const QString path = folder + "/" + QString::fromStdString(name);
    Grab().save(path);
    return path.toStdString();
}

// True only when xdotool ended by itself within 20 seconds with code 0. That says the input was
// sent, not that a program has acted on it.
bool Desktop::Xdotool(const QStringList& args) {
    QProcess p;
    QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
    env.insert("DISPLAY", name_);
    p.setProcessEnvironment(env);
    p.start(Found("xdotool"), args);
    return p.waitForFinished(20000) && p.exitStatus() == QProcess::NormalExit && p.exitCode() == 0;
}

// Keys and text go to whichever window has the focus, so activate the intended one first.
bool Desktop::Keys(const QString& keys) { return Xdotool({"key", "--clearmodifiers", keys}); }
bool Desktop::Type(const QString& text) { return Xdotool({"type", "--delay", "40", text}); }

bool Desktop::Click(int x, int y) {
    // Both steps go in one xdotool run, and --sync holds the click back until the pointer has
    // moved.
    return Xdotool({"mousemove", "--sync", QString::number(x), QString::number(y), "click", "1"});
}

bool Desktop::ClickInto(WindowId w, int x, int y) {
    const QRect g = Geometry(w);
    // For a window whose inside starts at 162,112, the point 10,5 clicks the screen at 172,117. A
    // window that is gone has an empty geometry, and nothing is clicked.
    return !g.isEmpty() && Click(g.left() + x, g.top() + y);
}

bool Desktop::Activate(WindowId w) { return Xdotool({"windowactivate", "--sync", QString::number(w)}); }

namespace {

// A request to the window manager about a window it manages, as a pager
// or the window's own frame makes it.
void AskManager(::Display* d, ::Window w, const char* message, long a0, long a1 = 0, long a2 = 0, long a3 = 0,
                long a4 = 0) {
    XEvent e{};
    e.xclient.type = ClientMessage;
    e.xclient.window = w;
    e.xclient.message_type = XInternAtom(d, message, False);
    e.xclient.format = 32;
    e.xclient.data.l[0] = a0;
    e.xclient.data.l[1] = a1;
    e.xclient.data.l[2] = a2;
    e.xclient.data.l[3] = a3;
    e.xclient.data.l[4] = a4;
    // The event names the managed window but is sent to the root with the two substructure masks,
    // since that is where a window manager listens for such requests.
    XSendEvent(d, DefaultRootWindow(d), False, SubstructureRedirectMask | SubstructureNotifyMask, &e);
    XFlush(d);
}

}  // namespace

// Returns once the request is sent. The program may still be closing its window, so callers wait
// for it to be unmapped or for the process to end.
void Desktop::Close(WindowId w) {
    if (display_) AskManager(Dpy(display_), w, "_NET_CLOSE_WINDOW", CurrentTime, 2);
}

// Width and height are those of the inside, while x and y place the frame, so compare them with
// Geometry's size and FrameGeometry's corner. The flags come to 0x2F01. Nothing is waited for
// here.
void Desktop::MoveResize(WindowId w, int x, int y, int width, int height) {
    // Place and size (bits 8 to 11), from a pager (source 2), the place
    // being the frame's (gravity 1, north-west).
    if (display_)
        AskManager(Dpy(display_), w, "_NET_MOVERESIZE_WINDOW", 1 | (0xF << 8) | (2 << 12), x, y, width, height);
}

// ---------------------------------------------------------------- Program

Program::Program(Desktop& desktop, QProcessEnvironment extra) : desktop_(desktop), extra_(std::move(extra)) {
    // The home lasts as long as this object, not one run, so what the program saves before Exit is
    // there at the next Start.
    home_ = dir_.path() + "/home";
    QDir().mkpath(home_ + "/run");
    // The XDG base directory rules want the runtime folder open to its owner alone.
    QFile::setPermissions(home_ + "/run", QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner);
    process_.setProcessChannelMode(QProcess::MergedChannels);
}

// Killed without being asked, so a case that failed halfway leaves no program behind; the wait
// lets it end before its temporary home is removed.
Program::~Program() {
    if (Running()) {
        process_.kill();
        process_.waitForFinished(10000);
    }
}

// Built up from nothing, so of the tester's own environment only the three listed variables come
// through. `extra_` is applied last and wins over all that is set before it: an empty LANG there
// takes out even the C.UTF-8 default.
QProcessEnvironment Program::Environment() const {
    QProcessEnvironment env;
    for (const char* keep : {"PATH", "LANG", "ENOTRA_PAUSE_SCALE"}) {
        const QByteArray v = qgetenv(keep);
        if (!v.isEmpty()) env.insert(keep, QString::fromLocal8Bit(v));
    }
    if (!env.contains("LANG")) env.insert("LANG", "C.UTF-8");
    env.insert("DISPLAY", desktop_.Name());
    env.insert("HOME", home_);
    env.insert("XDG_CONFIG_HOME", home_ + "/.config");
    env.insert("XDG_DATA_HOME", home_ + "/.local/share");
    env.insert("XDG_CACHE_HOME", home_ + "/.cache");
    env.insert("XDG_RUNTIME_DIR", home_ + "/run");
    // As root the desktop browser starts only with its sandbox off (the
    // program refuses otherwise, and says so).
    if (::geteuid() == 0) env.insert("QTWEBENGINE_DISABLE_SANDBOX", "1");
    for (const QString& k : extra_.keys()) {
        if (extra_.value(k).isEmpty()) env.remove(k);
        else env.insert(k, extra_.value(k));
    }
    return env;
}

bool Program::Start() {
    process_.setProcessEnvironment(Environment());
    process_.start(QStringLiteral(ENOTRA_PROGRAM_DIR "/enotra"), {});
    if (!process_.waitForStarted(20000)) return false;
    // The wait ends on either a main window or an ended process; the closing Running() lets only
    // the first count as a start.
    return Desktop::Until([this] { return MainWindow() != 0 || !Running(); }, 60000) && Running();
}

// The whole title must match, as the program's other windows may hold a part of it. Gives 0 while
// there is no such window.
WindowId Program::MainWindow() {
    for (const Window& w : desktop_.WindowsOf(Pid()))
        if (w.title == "eNotra Scrivlet") return w.id;
    return 0;
}

// Unlike Start, this does not wait for the main window first, but answers the boxes in the fixed
// order below; one that does not appear within a minute makes the whole start fail.
bool Program::FirstStart() {
    process_.setProcessEnvironment(Environment());
    process_.start(QStringLiteral(ENOTRA_PROGRAM_DIR "/enotra"), {});
    if (!process_.waitForStarted(20000)) return false;
    // Each question as the user answers it: the box is in front and takes
    // the key.
    auto answer = [this](const std::string& title, const QString& key) {
        WindowId box = 0;
        auto find = [&] {
            // "eNotra" is also part of the main window's title, "eNotra Scrivlet", so for that box
            // the full title has to match. The other titles are matched as a part.
            for (const Window& w : desktop_.WindowsOf(Pid()))
                if (w.title.find(title) != std::string::npos && (title != "eNotra" || w.title == title)) box = w.id;
            return box != 0;
        };
        if (!Desktop::Until([&] { return find() || !Running(); }, 60000) || !box) return false;
        desktop_.Activate(box);
        // A sent key is not proof of an answer; the box has to vanish within 10 seconds before the
        // next question is looked for.
        return desktop_.Keys(key) && Desktop::Until([&] { return !desktop_.Mapped(box); }, 10000);
    };
    if (!answer("Final Setup  1 of 2", "Return")) return false;
    if (!answer("Final Setup  2 of 2", "n")) return false;
    if (!answer("eNotra", "Return")) return false;  // the note on checking for updates by hand
    return CloseTip() && MainWindow() != 0;
}

bool Program::CloseTip() {
    // By its window's close button, the last thing the start shows.
    WindowId tip = 0;
    // The search is limited to this program's process, and the condition stores the window it
    // finds in `tip` for the close below.
    if (!Desktop::Until([&] { return (tip = desktop_.Find("Tip of the Day", Pid())) != 0 || !Running(); }, 60000) ||
        !tip)
        return false;
    desktop_.Close(tip);
    return Desktop::Until([&] { return !desktop_.Mapped(tip); }, 10000);
}

bool Program::Exit() {
    const WindowId main = MainWindow();
    // Without a main window there is nothing to close, so the result only tells whether the
    // process has already ended.
    if (!main) return !Running();
    desktop_.Close(main);
    // (A process already ended is not waited for: the wait says false.)
    process_.waitForFinished(60000);
    // A kill, a crash or a code other than 0 makes this false, as does a program still running
    // after the minute's wait.
    return !Running() && process_.exitStatus() == QProcess::NormalExit && process_.exitCode() == 0;
}

// Reads until 200 ms pass with nothing new, and adds to what earlier calls gathered, so the text
// covers all runs of this object so far. The windows of the whole desktop and a fresh screenshot
// are added, to show what stood in the way.
std::string Program::Output() {
    // Without an event loop the process's output is taken in only by a wait.
    while (Running() && process_.waitForReadyRead(200)) output_ += process_.readAll().toStdString();
    output_ += process_.readAll().toStdString();
    std::string windows;
    for (const Window& w : desktop_.Windows())
        windows += "\n  window \"" + w.title + "\" of " + std::to_string(w.pid) + (w.id == desktop_.Active() ? " (active)" : "");
    const std::string state = Running() ? " running"
                              : process_.exitStatus() == QProcess::CrashExit
                                  ? " crashed"
                                  : " ended with " + std::to_string(process_.exitCode());
    return output_ + "\nprogram " + std::to_string(Pid()) + state + windows +
           "\nscreen: " + desktop_.SaveShot("program-" + std::to_string(Pid()) + ".png");
}

// ---------------------------------------------------------------- OtherProgram

OtherProgram::OtherProgram(Desktop& desktop, const QString& title) {
    // This one keeps the tester's environment apart from DISPLAY, whereas Program builds a clean
    // one.
    QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
    env.insert("DISPLAY", desktop.Name());
    process_.setProcessEnvironment(env);
    process_.start(QStringLiteral(ENOTRA_XSESSION_PEER), {"--window", title});
    if (!process_.waitForStarted(10000)) return;
    const std::string t = title.toStdString();
    // The process id keeps a window of the same title from another program from being taken. If
    // none appears in 20 seconds `window_` stays 0, and Shown() is how a case learns of it.
    Desktop::Until([&] { return (window_ = desktop.Find(t, static_cast<long>(process_.processId()))) != 0; }, 20000);
}

OtherProgram::~OtherProgram() {
    if (process_.state() == QProcess::NotRunning) return;
    process_.terminate();
    if (!process_.waitForFinished(5000)) {
        process_.kill();
        process_.waitForFinished(5000);
    }
}

}  // namespace xsession
