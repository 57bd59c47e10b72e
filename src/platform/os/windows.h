// Other programs' top-level windows: their titles and owning processes, as
// the desktop offers them. Under X11 the window manager's client list is
// read (loaded at run time, so nothing is needed to build); under Wayland or
// without a display the list is empty. Only titles are read: nothing here
// sends input to, moves or ends another program's window.
#pragma once

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

namespace os {

struct TopWindow {
    std::uint64_t id = 0;   // the desktop's window id; never 0
    std::string title;      // UTF-8
    std::int64_t pid = 0;   // owning process, 0 when the window does not say
};

class WindowProvider {
public:
    virtual ~WindowProvider() = default;
    // Top-level windows, in the window manager's order (oldest first).
    virtual std::vector<TopWindow> List() = 0;
};

// The client list of the X11 window manager (_NET_CLIENT_LIST with
// _NET_WM_NAME, else WM_NAME, and _NET_WM_PID) of $DISPLAY.
class X11WindowProvider : public WindowProvider {
public:
    std::vector<TopWindow> List() override;
};

// A list given by the caller: tests, and hosts with nothing to offer.
class FixedWindowProvider : public WindowProvider {
public:
    FixedWindowProvider() = default;
    explicit FixedWindowProvider(std::vector<TopWindow> w) : windows(std::move(w)) {}
    std::vector<TopWindow> List() override { return windows; }
    std::vector<TopWindow> windows;
};

// The provider in use: X11 when $DISPLAY is set, else an empty fixed list.
// Setting null restores the default.
std::shared_ptr<WindowProvider> GetWindowProvider();
void SetWindowProvider(std::shared_ptr<WindowProvider> provider);

std::vector<TopWindow> TopLevelWindows();
// The title of a window of the list; empty when there is no such window.
std::string WindowText(std::uint64_t id);

}  // namespace os
