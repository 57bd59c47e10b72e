// Three self-contained utility classes: a window-style editor for a form, a
// key sender with its own syntax checks, and a millisecond stopwatch.
#pragma once

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "app/sendkeys.h"

namespace ui {
class Form;
}

// Changes the border, caption buttons, task-bar presence, z-order and system
// menu of a form at run time.
class CFormBorder {
public:
    CFormBorder() = default;
    ~CFormBorder();
    CFormBorder(const CFormBorder&) = delete;
    CFormBorder& operator=(const CFormBorder&) = delete;

    static constexpr std::int32_t SC_SIZE = 61440;
    static constexpr std::int32_t SC_MOVE = 61456;
    static constexpr std::int32_t SC_MINIMIZE = 61472;
    static constexpr std::int32_t SC_MAXIMIZE = 61488;
    static constexpr std::int32_t SC_CLOSE = 61536;
    static constexpr std::int32_t SC_RESTORE = 61728;
    static constexpr std::int32_t kSeparator = 0;

    bool AutoDrag = false;
    bool AutoSysMenu = false;

    // With AutoDrag a press of the left button in the client area drags the
    // window; with AutoSysMenu a right-button release there opens the
    // window's own menu at the pointer.
    // The client form (or the MDI frame); nullptr leaves no client (hWnd 0).
    void Client(ui::Form* form);
    ui::Form* Client() const { return client_; }
    long hWnd() const;

    bool ControlBox() const;
    void ControlBox(bool v);
    bool MaxButton() const;
    void MaxButton(bool v);
    bool MinButton() const;
    void MinButton(bool v);
    bool Moveable() const;
    void Moveable(bool v);
    bool Sizeable() const;
    void Sizeable(bool v);
    bool ShowInTaskbar() const;
    void ShowInTaskbar(bool v);
    bool Titlebar() const;
    void Titlebar(bool v);
    bool ToolWindow() const;
    void ToolWindow(bool v);
    bool TopMost() const;
    void TopMost(bool v);
    bool WhatsThisButton() const;
    void WhatsThisButton(bool v);

    // The window's system menu: one entry per item, an identifier and a
    // state (0 enabled, 1 greyed); kSeparator marks a separator.
    struct MenuItem {
        std::int32_t id = 0;
        std::int32_t state = 0;
    };
    const std::vector<MenuItem>& SystemMenu() const { return menu_; }

    void EnableMenuItem(std::int32_t item, bool enabled);
    void RemoveMenuItem(std::int32_t item);
    // The frame is drawn again after a change of its styles.
    void Redraw();
    // Opens the window's own menu at a point of the screen (pixels); a
    // coordinate beyond a signed 16-bit number raises an overflow.
    void ShowSysMenu(std::int32_t x, std::int32_t y);

private:
    int FindItem(std::int32_t item) const;
    void ClientMouseDown(int button);
    void ClientMouseUp(int button);
    ui::Form* client_ = nullptr;
    // What the client's mouse handlers reach: dropped when the client
    // changes or this goes, so a handler left on the form does nothing.
    struct Link {
        CFormBorder* border;
    };
    std::shared_ptr<Link> link_;
    bool sizeable_ = true;
    std::vector<MenuItem> menu_ = {{SC_RESTORE, 0}, {SC_MOVE, 0},  {SC_SIZE, 0}, {SC_MINIMIZE, 0},
                                   {SC_MAXIMIZE, 0}, {kSeparator, 0}, {SC_CLOSE, 0}};
};

// Types a key string through single key events, checking its syntax.
class cSendKeys {
public:
    cSendKeys();
    // Raises with the message of the first syntax error, after releasing
    // every modifier still held.
    void SendKeys(const std::string& keys, bool wait = false);
    void KeyPress(const std::string& name, std::int32_t count);
    void KeyDown(std::uint8_t code);
    void KeyUp(std::uint8_t code);
    std::uint8_t KeyCode(const std::string& character) const;

    // The events sent so far (each goes to the program's focused control).
    const std::vector<app::KeyEvent>& Sent() const { return sent_; }

private:
    std::vector<app::KeyEvent> sent_;
};

// Milliseconds since creation or the last Reset.
class CStopWatch {
public:
    CStopWatch() { Reset(); }
    std::uint32_t Elapsed() const;
    std::uint32_t MinimumResolution() const { return 1; }
    std::uint32_t MaximumResolution() const { return 1000000; }
    void Reset();

private:
    std::uint32_t start_ = 0;
};
