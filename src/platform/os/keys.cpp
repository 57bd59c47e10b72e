/*
 * Maps characters to keys and back, and folds batches of key events into complete strokes for a
 * sink. SendInput passes its batch through KeyStrokes, which tracks the held modifiers and asks
 * KeyAscii for each character, then delivers the result in one call. Modifier state starts empty
 * with each batch, so a Shift left down in one does not affect the next. Both mapping directions
 * read the same digit and punctuation tables, which keeps them in step.
 */
#include "platform/os/keys.h"

#include <cstring>

#include "platform/ui/control.h"
#include "platform/ui/form.h"

namespace os {

namespace {

constexpr int kShift = 1, kCtrl = 2, kAlt = 4;

std::shared_ptr<KeySink>& CurrentSink() {
    static std::shared_ptr<KeySink> s;
    return s;
}

// The modifier a key code stands for (left and right keys alike), or 0.
int ModifierOf(int vk) {
    switch (vk) {
    case 16: case 160: case 161: return kShift;
    case 17: case 162: case 163: return kCtrl;
    case 18: case 164: case 165: return kAlt;
    default: return 0;
    }
}

// US layout punctuation: unshifted and shifted character of each key.
struct Punct {
    int vk;
    char plain, shifted;
};
constexpr Punct kPunct[] = {
    {0xBA, ';', ':'}, {0xBB, '=', '+'}, {0xBC, ',', '<'}, {0xBD, '-', '_'},  {0xBE, '.', '>'}, {0xBF, '/', '?'},
    {0xC0, '`', '~'}, {0xDB, '[', '{'}, {0xDC, '\\', '|'}, {0xDD, ']', '}'}, {0xDE, '\'', '"'},
};
// The position is the digit: '%' stands at index 5, so it is Shift with 5. VkKeyScan and KeyAscii
// both rely on this order.
constexpr char kShiftedDigits[] = ")!@#$%^&*(";  // Shift with 0 .. 9

}  // namespace

std::int16_t VkKeyScan(char ch) {
    unsigned char c = static_cast<unsigned char>(ch);
    // The modifiers go in the high byte: 'A' gives (1 << 8) | 65 = 0x141, 'a' gives 0x41.
    auto key = [](int vk, int mods) { return static_cast<std::int16_t>((mods << 8) | vk); };
    if (c >= 'a' && c <= 'z') return key(c - 'a' + 'A', 0);
    if (c >= 'A' && c <= 'Z') return key(c, kShift);
    if (c >= '0' && c <= '9') return key(c, 0);
    // strchr would find the string's terminator for a zero character, so zero is kept out of the
    // search.
    if (const char* p = c ? std::strchr(kShiftedDigits, c) : nullptr) return key('0' + static_cast<int>(p - kShiftedDigits), kShift);
    for (const Punct& p : kPunct) {
        if (c == static_cast<unsigned char>(p.plain)) return key(p.vk, 0);
        if (c == static_cast<unsigned char>(p.shifted)) return key(p.vk, kShift);
    }
    switch (c) {
    case ' ': return key(0x20, 0);
    case '\r': return key(0x0D, 0);
    case '\n': return key(0x0D, kCtrl);
    case '\t': return key(0x09, 0);
    case '\b': return key(0x08, 0);
    case 0x1B: return key(0x1B, 0);
    // Both bytes of -1 are 0xFF, so a caller must test for it before splitting the result.
    default: return -1;
    }
}

int KeyAscii(int vk, int shift) {
    bool sh = shift & kShift, ctrl = shift & kCtrl, alt = shift & kAlt;
    // Ctrl and Alt together go on to the Ctrl branch; only Alt without Ctrl stops here.
    if (alt && !ctrl) return 0;
    if (ctrl) {
        // 'C' gives 67 - 65 + 1 = 3.
        if (vk >= 'A' && vk <= 'Z') return vk - 'A' + 1;
        if (vk == 0xDB) return 27;
        if (vk == 0xDC) return 28;
        if (vk == 0xDD) return 29;
        if (vk == 0x0D) return 10;
        if (vk == 0x08) return 127;
        return 0;
    }
    if (vk >= 'A' && vk <= 'Z') return sh ? vk : vk - 'A' + 'a';
    if (vk >= '0' && vk <= '9') return sh ? kShiftedDigits[vk - '0'] : vk;
    for (const Punct& p : kPunct)
        if (vk == p.vk) return static_cast<unsigned char>(sh ? p.shifted : p.plain);
    switch (vk) {
    case 0x20: return ' ';
    case 0x0D: return 13;
    case 0x1B: return 27;
    case 0x08: return 8;
    case 0x09: return sh ? 0 : 9;  // Shift+Tab moves the focus back, typing nothing
    default: return 0;
    }
}

std::vector<KeyStroke> KeyStrokes(const std::vector<KeyInput>& events) {
    std::vector<KeyStroke> out;
    int held = 0;
    // A modifier pressed twice (left and right Shift) stays held until both
    // are released.
    int count[3] = {0, 0, 0};
    for (const KeyInput& e : events) {
        bool up = e.flags & KeyEventKeyUp;
        if (int m = ModifierOf(e.vk)) {
            int& n = count[m == kShift ? 0 : m == kCtrl ? 1 : 2];
            // A release without a press in this batch stops at 0, so it cannot cancel a later
            // press.
            n = up ? (n > 0 ? n - 1 : 0) : n + 1;
            // With both Shift keys down n is 2; releasing one leaves 1 and the bit stays set.
            if (n) held |= m;
            else held &= ~m;
            continue;
        }
        if (up || e.vk == 0) continue;
        out.push_back(KeyStroke{e.vk, held, KeyAscii(e.vk, held), (e.flags & KeyEventExtendedKey) != 0});
    }
    return out;
}

void FocusedControlKeySink::Deliver(const std::vector<KeyStroke>& strokes) {
    for (const KeyStroke& s : strokes) {
        if (ui::Control* target = ui::FocusedControl()) target->UserKey(s.keyCode, s.shift, s.ascii);
        else if (ui::Form* form = ui::ActiveWindow()) form->UserKey(s.keyCode, s.shift, s.ascii);
    }
}

std::shared_ptr<KeySink> GetKeySink() {
    auto& s = CurrentSink();
    // Creating the default here covers both the first use and a sink that was set to null.
    if (!s) s = std::make_shared<FocusedControlKeySink>();
    return s;
}

void SetKeySink(std::shared_ptr<KeySink> sink) { CurrentSink() = std::move(sink); }

unsigned SendInput(const std::vector<KeyInput>& events) {
    if (events.empty()) return 0;
    auto sink = GetKeySink();
    sink->Deliver(KeyStrokes(events));
    // This counts events, not strokes: Shift down, A down, A up and Shift up return 4 although the
    // sink gets one stroke.
    return static_cast<unsigned>(events.size());
}

}  // namespace os
