// The state of the keys and mouse buttons, as the program asks for it
// (GetAsyncKeyState, GetKeyState). The input path keeps it current: a key
// or button is down between its press and its release.
#pragma once

#include <cstdint>
#include <set>

namespace ui {

class KeyboardState {
public:
    void SetKey(int vk, bool down);
    void SetButton(int button, bool down);  // vbLeftButton, vbRightButton, vbMiddleButton
    bool IsDown(int vk) const;
    // The runtime's answer: bit 15 set while the key is down, bit 0 set when
    // it was pressed since the last query (which this call clears). A key
    // held and pressed since the last query gives -32767.
    std::int16_t GetAsyncKeyState(int vk);
    // Bit 15 while down; bit 0 the toggle state (Caps Lock).
    std::int16_t GetKeyState(int vk) const;
    void Reset();

private:
    std::set<int> down_;
    std::set<int> pressedSinceQuery_;
    std::set<int> toggled_;
};

KeyboardState& Keyboard();

// Holds the modifier keys of a shift mask down for as long as it lives (a
// user's key or mouse press with Shift, Ctrl or Alt held).
class HeldModifiers {
public:
    explicit HeldModifiers(int shift);
    ~HeldModifiers();
    HeldModifiers(const HeldModifiers&) = delete;
    HeldModifiers& operator=(const HeldModifiers&) = delete;

private:
    int shift_;
};

inline std::int16_t GetAsyncKeyState(int vk) { return Keyboard().GetAsyncKeyState(vk); }
inline std::int16_t GetKeyState(int vk) { return Keyboard().GetKeyState(vk); }

}  // namespace ui
