// A real X desktop for the cases the offscreen platform cannot show: an X
// server (Xvfb) with a window manager (openbox) that stacks, focuses and
// places windows as on a user's desktop, the program started on it as its
// user starts it, and what the window manager shows read back from the
// server. The user's keys and clicks go in through the server's input
// (xdotool), so the window manager sees them as a user's.
#pragma once

#include <QProcess>
#include <QProcessEnvironment>
#include <QImage>
#include <QRect>
#include <QString>
#include <QStringList>
#include <QTemporaryDir>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "support/x_server.h"

namespace xsession {

using WindowId = unsigned long;

struct Window {
    WindowId id = 0;
    std::string title;
    long pid = 0;
};

class Desktop {
public:
    Desktop() = default;
    ~Desktop();
    Desktop(const Desktop&) = delete;
    Desktop& operator=(const Desktop&) = delete;

    // Starts a server of its own (tests/support/x_server.h) with a screen
    // of `width` by `height` pixels and the window manager on it. False,
    // with the reason, when either cannot be started here (not
    // installed): the case is then skipped.
    bool Start(int width, int height, std::string* why);
    // ":N", for DISPLAY.
    const QString& Name() const { return name_; }

    // The windows the window manager manages, and those of one process.
    std::vector<Window> Windows();
    std::vector<Window> WindowsOf(long pid);
    // The first managed window of `pid` (any process: 0) whose title holds
    // `title`; 0 when there is none.
    WindowId Find(const std::string& title, long pid = 0);
    std::string Title(WindowId w);
    // The window the window manager has made active, and the managed
    // windows from the bottom of the stack to its top.
    WindowId Active();
    std::vector<WindowId> Stacking();
    // Whether `upper` stands above `lower` in the stack.
    bool StandsAbove(WindowId upper, WindowId lower);
    // The window's inside on the screen, and with the frame the window
    // manager draws around it.
    QRect Geometry(WindowId w);
    QRect FrameGeometry(WindowId w);
    // The window's _NET_WM_STATE atoms by name ("_NET_WM_STATE_MAXIMIZED_VERT").
    std::vector<std::string> States(WindowId w);
    // Whether the window is shown (mapped) now.
    bool Mapped(WindowId w);
    QRect Screen() const { return QRect(0, 0, width_, height_); }
    // What the screen shows in `area` (the whole screen when empty).
    QImage Grab(const QRect& area = {});
    // Saves a picture of the screen for a look by eye, in the build's
    // screenshots folder; its path.
    std::string SaveShot(const std::string& name);

    // Polls `done` every 50 ms until it holds or `ms` have passed.
    static bool Until(const std::function<bool()>& done, int ms);

    // The user's input: keys ("Return", "alt+f", "ctrl+e"), typed text, a
    // click at a point of the screen, a click into a window (its inside's
    // top left plus x, y), and the window made active as the user does by
    // clicking its frame (the window manager's own activation).
    bool Keys(const QString& keys);
    bool Type(const QString& text);
    bool Click(int x, int y);
    bool ClickInto(WindowId w, int x, int y);
    bool Activate(WindowId w);
    // The window manager asked to close the window, as its close button does.
    void Close(WindowId w);
    // The window manager asked to put the window's frame at `x`, `y` and
    // make its inside `width` by `height`, as the user's drag of its frame
    // does.
    void MoveResize(WindowId w, int x, int y, int width, int height);

private:
    bool Xdotool(const QStringList& args);
    QString name_;
    int width_ = 0, height_ = 0;
    std::unique_ptr<testx::XServer> server_;
    QProcess manager_;
    QTemporaryDir home_;
    void* display_ = nullptr;  // Display*
};

// The program started on the desktop by its user, in a home of its own.
class Program {
public:
    // `extra` adds to (or, with an empty value, removes from) the user's
    // environment: QT_SCALE_FACTOR, QT_QPA_PLATFORMTHEME, ...
    Program(Desktop& desktop, QProcessEnvironment extra = {});
    ~Program();
    Program(const Program&) = delete;
    Program& operator=(const Program&) = delete;

    const QString& Home() const { return home_; }
    QProcessEnvironment Environment() const;
    // Starts the program; false when it did not start or showed no main
    // window within the time a start takes.
    bool Start();
    // A new user's first start: the two set-up questions answered (the
    // backup noted, no update check, its note read), the Tip of the Day
    // closed.
    bool FirstStart();
    // The Tip of the Day every start ends with, closed as the user closes it.
    bool CloseTip();
    // Closes the main window as its close button does and waits for the
    // program to end.
    bool Exit();
    bool Running() const { return process_.state() != QProcess::NotRunning; }
    long Pid() const { return static_cast<long>(process_.processId()); }
    WindowId MainWindow();
    // What it wrote to its output, for a failure's message.
    std::string Output();

private:
    Desktop& desktop_;
    QProcessEnvironment extra_;
    QTemporaryDir dir_;
    QString home_;
    QProcess process_;
    std::string output_;
};

// Another program of the user's desktop: a plain window they work in.
class OtherProgram {
public:
    explicit OtherProgram(Desktop& desktop, const QString& title = "another program");
    ~OtherProgram();
    WindowId Window() const { return window_; }
    bool Shown() const { return window_ != 0; }

private:
    QProcess process_;
    WindowId window_ = 0;
};

}  // namespace xsession
