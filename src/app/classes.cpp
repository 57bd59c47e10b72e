/*
 * Keeps a form's frame and a private list of system menu entries in step, turns a key string into
 * key-down and key-up events, and measures elapsed milliseconds. The border part reaches its form
 * through Client, which hooks the form's mouse events; those handlers lead to a window drag or to
 * ShowSysMenu, which builds a menu from the list. Setters on the border do nothing until a client
 * is set. In the key sender, SendKeys parses the text, KeyPress resolves a name to a code, and
 * KeyDown and KeyUp both record and deliver each event. The three classes share no state.
 */
#include "app/classes.h"

#include "app/boxes.h"

#include <cctype>
#include <map>

#include "app/keydelivery.h"
#include "app/waits.h"
#include "platform/ui/form.h"
#include "platform/ui/services.h"
#include "platform/vb/error.h"

// ---- CFormBorder ----

CFormBorder::~CFormBorder() {
    if (link_) link_->border = nullptr;
}

// The form is not owned: client_ is a plain pointer, so the form must stay alive while it is the
// client. Setting the same form again connects new handlers, and the earlier ones fall silent
// because their Link is gone.
void CFormBorder::Client(ui::Form* form) {
    if (link_) link_->border = nullptr;
    link_.reset();
    client_ = form;
    if (!form) return;
    link_ = std::make_shared<Link>(Link{this});
    // The handlers hold only a weak reference. Capturing this or the shared pointer instead would
    // let a handler that outlives the border call into a destroyed object or keep the Link alive.
    std::weak_ptr<Link> link = link_;
    form->MouseDown.Connect([link](int button, int, float, float) {
        if (auto l = link.lock(); l && l->border) l->border->ClientMouseDown(button);
    });
    form->MouseUp.Connect([link](int button, int, float, float) {
        if (auto l = link.lock(); l && l->border) l->border->ClientMouseUp(button);
    });
}

void CFormBorder::ClientMouseDown(int button) {
    // A window whose Move is greyed stays where it is, as when its caption
    // is dragged.
    if (button == ui::vbLeftButton && AutoDrag && client_ && Moveable()) ui::StartWindowMove(*client_);
}

// The pointer position is read afresh because ShowSysMenu needs screen pixels, while the
// coordinates that come with the event are dropped by the handler.
void CFormBorder::ClientMouseUp(int button) {
    if (!client_) return;
    const auto [x, y] = ui::CursorPos();
    if (button == ui::vbRightButton && AutoSysMenu) ShowSysMenu(x, y);
}

void CFormBorder::Redraw() {
    if (client_) client_->RedrawFrame();
}

void CFormBorder::ShowSysMenu(std::int32_t x, std::int32_t y) {
    // The range is checked before the client, so an out-of-range point raises even when no form is
    // set.
    if (x < -32768 || x > 32767 || y < -32768 || y > 32767) vb::Raise(vb::err::Overflow);
    if (!client_) return;
    ui::WindowMenuRequest req;
    req.x = x;
    req.y = y;
    for (const MenuItem& item : menu_) {
        ui::WindowMenuItem shown;
        // A greyed item carries its identifier with bit 15 cleared.
        switch (item.id == kSeparator ? kSeparator : (item.id | 0x8000)) {
            case kSeparator: shown.command = ui::WindowMenuItem::Separator; break;
            case SC_RESTORE: shown.command = ui::WindowMenuItem::Restore; break;
            case SC_MOVE: shown.command = ui::WindowMenuItem::Move; break;
            case SC_SIZE: shown.command = ui::WindowMenuItem::Size; break;
            case SC_MINIMIZE: shown.command = ui::WindowMenuItem::Minimize; break;
            case SC_MAXIMIZE: shown.command = ui::WindowMenuItem::Maximize; break;
            case SC_CLOSE: shown.command = ui::WindowMenuItem::Close; break;
            default: continue;
        }
        // The test on the identifier above ignores greying, so the state alone decides whether the
        // entry can be chosen.
        shown.enabled = item.state == 0;
        req.items.push_back(shown);
    }
    ui::ShowWindowMenu(*client_, req);
}

long CFormBorder::hWnd() const { return client_ ? client_->hWnd() : 0; }

bool CFormBorder::ControlBox() const { return client_ && client_->ControlBox(); }
void CFormBorder::ControlBox(bool v) {
    if (!client_) return;
    client_->ControlBox(v);
    Redraw();
}
bool CFormBorder::MaxButton() const { return client_ && client_->MaxButton(); }
void CFormBorder::MaxButton(bool v) {
    if (!client_) return;
    client_->MaxButton(v);
    Redraw();
    // Keeps the menu entry in line with the caption button. If the entry has been removed, this
    // call changes nothing.
    EnableMenuItem(SC_MAXIMIZE, v);
}
bool CFormBorder::MinButton() const { return client_ && client_->MinButton(); }
void CFormBorder::MinButton(bool v) {
    if (!client_) return;
    client_->MinButton(v);
    Redraw();
    EnableMenuItem(SC_MINIMIZE, v);
}
// The answer comes from the menu list, not from the form: a greyed Move entry means false, and a
// removed entry counts as moveable.
bool CFormBorder::Moveable() const {
    int i = FindItem(SC_MOVE);
    return i < 0 || menu_[static_cast<size_t>(i)].state == 0;
}
void CFormBorder::Moveable(bool v) {
    if (!client_) return;
    EnableMenuItem(SC_MOVE, v);
    client_->Moveable(v);
}
bool CFormBorder::Sizeable() const { return client_ && sizeable_; }
void CFormBorder::Sizeable(bool v) {
    if (!client_) return;
    EnableMenuItem(SC_SIZE, v);
    sizeable_ = v;
    Redraw();
}
bool CFormBorder::ShowInTaskbar() const { return client_ && client_->ShowInTaskbar(); }
void CFormBorder::ShowInTaskbar(bool v) {
    if (client_) client_->ShowInTaskbar(v);
}
bool CFormBorder::Titlebar() const { return client_ && client_->Titlebar(); }
void CFormBorder::Titlebar(bool v) {
    if (!client_) return;
    client_->Titlebar(v);
    Redraw();
}
bool CFormBorder::ToolWindow() const { return client_ && client_->ToolWindow(); }
void CFormBorder::ToolWindow(bool v) {
    if (!client_) return;
    client_->ToolWindow(v);
    Redraw();
}
bool CFormBorder::WhatsThisButton() const { return client_ && client_->WhatsThisButton(); }
void CFormBorder::WhatsThisButton(bool v) {
    if (!client_) return;
    client_->WhatsThisButton(v);
    Redraw();
}
bool CFormBorder::TopMost() const { return client_ && client_->TopMost(); }
void CFormBorder::TopMost(bool v) {
    if (client_) client_->TopMost(v);
}

// Matches both forms of an identifier, so callers can pass the SC_ constant whatever the state.
// SC_MOVE is 61456 when enabled and 28688 when greyed. Returns -1 when the entry is not in the
// list; separators never match.
int CFormBorder::FindItem(std::int32_t item) const {
    for (size_t i = 0; i < menu_.size(); ++i)
        if (menu_[i].id != kSeparator && (menu_[i].id == item || menu_[i].id == (item & ~0x8000)))
            return static_cast<int>(i);
    return -1;
}

void CFormBorder::EnableMenuItem(std::int32_t item, bool enabled) {
    if (!client_) return;
    int i = FindItem(item);
    if (i < 0) return;
    // A greyed item carries its identifier with bit 15 cleared, which is how
    // it is found again.
    menu_[static_cast<size_t>(i)] = enabled ? MenuItem{item, 0} : MenuItem{item & ~0x8000, 1};
}

void CFormBorder::RemoveMenuItem(std::int32_t item) {
    if (!client_) return;
    // These setters also grey the entry, which changes its identifier; the search below still
    // finds it under the cleared form.
    if (item == SC_MINIMIZE) MinButton(false);
    if (item == SC_MAXIMIZE) MaxButton(false);
    if (item == SC_CLOSE) {
        int i = FindItem(SC_CLOSE);
        if (i > 0) menu_.erase(menu_.begin() + (i - 1));  // the separator above Close
    }
    // Searched again because erasing the separator shifts the list: in the full menu Close moves
    // from index 6 to 5. Removing an entry that is already gone does nothing.
    int i = FindItem(item);
    if (i >= 0) menu_.erase(menu_.begin() + i);
}

// ---- cSendKeys ----

namespace {

// Names are stored in capitals, so a caller must convert to upper case before looking one up. The
// map is built on the first call and then shared.
const std::map<std::string, std::uint8_t>& SendKeysTable() {
    static const std::map<std::string, std::uint8_t> table = {
        {"BACKSPACE", 8}, {"BS", 8},         {"BKSP", 8},       {"BREAK", 19},    {"CAPSLOCK", 20},
        {"DELETE", 46},   {"DEL", 46},       {"DOWN", 40},      {"END", 35},      {"ENTER", 13},
        {"~", 13},        {"ESC", 27},       {"HELP", 47},      {"HOME", 36},     {"INS", 45},
        {"INSERT", 45},   {"LEFT", 37},      {"NUMLOCK", 144},  {"PGDN", 34},     {"PGUP", 33},
        {"PRTSC", 42},    {"RIGHT", 39},     {"SCROLLLOCK", 145}, {"TAB", 9},     {"UP", 38},
        {"F1", 112},      {"F2", 113},       {"F3", 114},       {"F4", 115},      {"F5", 116},
        {"F6", 117},      {"F7", 118},       {"F8", 119},       {"F9", 120},      {"F10", 121},
        {"F11", 122},     {"F12", 123},      {"F13", 124},      {"F14", 125},     {"F15", 126},
        {"F16", 127}};
    return table;
}

constexpr int kSendKeysError = 5;

// Accepts one leading sign, at most one dot and at least one digit: "3", "-2" and "5." pass, while
// "+", "1e3" and "3x" do not.
bool IsNumber(const std::string& s) {
    if (s.empty()) return false;
    size_t i = (s[0] == '-' || s[0] == '+') ? 1 : 0;
    bool digits = false, dot = false;
    for (; i < s.size(); ++i) {
        if (std::isdigit(static_cast<unsigned char>(s[i]))) digits = true;
        else if (s[i] == '.' && !dot) dot = true;
        else return false;
    }
    return digits;
}

}  // namespace

// Builds the shared table now, so the first key press does not have to.
cSendKeys::cSendKeys() { SendKeysTable(); }

void cSendKeys::KeyDown(std::uint8_t code) {
    app::KeyEvent e{code, app::KEYEVENTF_EXTENDEDKEY};
    sent_.push_back(e);
    app::DeliverKeyEvents({e});
}

void cSendKeys::KeyUp(std::uint8_t code) {
    app::KeyEvent e{code, app::KEYEVENTF_KEYUP | app::KEYEVENTF_EXTENDEDKEY};
    sent_.push_back(e);
    app::DeliverKeyEvents({e});
}

// Only the first character counts, and only the low byte of the scan result is kept. Empty text
// gives 0, which KeyPress rejects.
std::uint8_t cSendKeys::KeyCode(const std::string& character) const {
    if (character.empty()) return 0;
    std::uint16_t scan = app::VkKeyScanA(static_cast<unsigned char>(character[0]));
    return static_cast<std::uint8_t>(scan & 0xFF);
}

void cSendKeys::KeyPress(const std::string& name, std::int32_t count) {
    std::string upper = name;
    for (auto& c : upper) c = static_cast<char>(std::toupper(static_cast<unsigned char>(c)));
    std::uint8_t code = 0;
    auto it = SendKeysTable().find(upper);
    // Names missing from the table fall back to the original spelling, of which KeyCode uses the
    // first character.
    if (it != SendKeysTable().end()) code = it->second;
    else code = KeyCode(name);
    if (code == 0 || code == 0xFF)
        vb::Raise(vb::err::SubscriptOutOfRange, "Key " + name + " could not be interpreted.");
    // A count of zero or less sends nothing, though the name has already been checked.
    for (std::int32_t i = 0; i < count; ++i) {
        KeyDown(code);
        KeyUp(code);
    }
}

void cSendKeys::SendKeys(const std::string& keys, bool) {
    // Modifiers held down by an open bracket, innermost last. "+(^(a))" presses 16 and 17, types
    // a, then releases 17 before 16.
    std::vector<std::uint8_t> open;
    auto fail = [&](const std::string& message) {
        vb::Raise(kSendKeysError, message, "enotra.cSendKeys");
    };
    try {
        size_t i = 0;  // 0-based; messages give 1-based positions
        while (i < keys.size()) {
            char c = keys[i];
            if (c == '+' || c == '^' || c == '%') {
                std::uint8_t vk = c == '+' ? 16 : c == '^' ? 17 : 18;
                if (i + 1 < keys.size() && keys[i + 1] == '(') {
                    open.push_back(vk);
                    KeyDown(vk);
                    i += 2;
                } else {
                    KeyDown(vk);
                    KeyUp(vk);
                    ++i;
                }
            } else if (c == '~') {
                KeyDown(13);
                KeyUp(13);
                ++i;
            } else if (c == ')') {
                if (open.empty()) fail("Invalid sendkeys command: unmatched ) at position " + std::to_string(i + 1));
                KeyUp(open.back());
                open.pop_back();
                ++i;
            } else if (c == '{') {
                if (keys.size() - i - 1 < 2)
                    fail("Invalid sendkeys command; opening { without content or closing } at position " +
                         std::to_string(i + 1));
                // The search starts two characters on, so the content has at least one character
                // and a closing brace can itself be the key: "{}}" gives the name "}".
                auto close = keys.find('}', i + 2);
                if (close == std::string::npos)
                    fail("Invalid sendkeys command; opening { without closing } at position " + std::to_string(i + 1));
                std::string inner = keys.substr(i + 1, close - i - 1);
                std::string name = inner;
                std::int32_t count = 1;
                // A space splits name from repetitions: "{TAB 3}" presses TAB three times.
                auto sp = inner.find(' ');
                if (sp != std::string::npos) {
                    name = inner.substr(0, sp);
                    std::string rep = inner.substr(sp + 1);
                    if (!IsNumber(rep))
                        fail("Invalid sendkeys command; key repetitions '" + rep + "' is invalid near position " +
                             std::to_string(close + 2));
                    // The check above must come first, since stod accepts a numeric start such as
                    // "3x" and throws on plain text. A fraction is cut off, so "2.7" gives 2.
                    count = static_cast<std::int32_t>(std::stod(rep));
                }
                KeyPress(name, count);
                i = close + 1;
            } else {
                KeyPress(std::string(1, c), 1);
                ++i;
            }
        }
        if (!open.empty()) fail("Invalid sendkeys command: more open brackets than close brackets.");
    } catch (...) {
        // Errors from KeyPress arrive here as well as syntax errors. Keys already sent are not
        // taken back; only the held modifiers are released, innermost first, and the error goes on
        // with its number and text but this class as its source.
        app::PassOver();
        vb::Error e = vb::CurrentError();
        while (!open.empty()) {
            KeyUp(open.back());
            open.pop_back();
        }
        throw vb::Error(e.Number(), e.Description(), "enotra.cSendKeys");
    }
}

// ---- CStopWatch ----

std::uint32_t CStopWatch::Elapsed() const { return app::TickCount() - start_; }
// Elapsed subtracts in unsigned 32-bit arithmetic, so a span across the counter's wrap still comes
// out right: a start of 4294967290 and a reading of 5 give 11. Spans of 2^32 milliseconds, about
// 49.7 days, begin again at zero.
void CStopWatch::Reset() { start_ = app::TickCount(); }
