#include "platform/ui/keyboard.h"

#include <utility>

#include "platform/ui/control.h"
#include "platform/ui/keys.h"

namespace ui {

KeyboardState& Keyboard() {
    static auto* k = new KeyboardState;
    return *k;
}

namespace {
// The left/right keys also count as the generic one, and the other way round.
int Generic(int vk) {
    if (vk == vbKeyLShift || vk == vbKeyRShift) return vbKeyShift;
    if (vk == 162 || vk == 163) return vbKeyControl;
    if (vk == 164 || vk == 165) return vbKeyMenu;
    return vk;
}
}  // namespace

// The generic modifier stands for its left-hand key (a press of "Shift"
// with no side given is a press of the left Shift).
static int LeftOf(int vk) {
    if (vk == vbKeyShift) return vbKeyLShift;
    if (vk == vbKeyControl) return 162;
    if (vk == vbKeyMenu) return 164;
    return vk;
}

void KeyboardState::SetKey(int vk, bool down) {
    for (int k : {vk, Generic(vk), LeftOf(vk)}) {
        if (down) {
            if (!down_.count(k) && k == 20) {  // Caps Lock toggles on press
                if (toggled_.count(k)) toggled_.erase(k); else toggled_.insert(k);
            }
            down_.insert(k);
            pressedSinceQuery_.insert(k);
        } else {
            down_.erase(k);
        }
    }
    if (!down && Generic(vk) == vk) {
        // Releasing the generic key releases both sides.
        if (vk == vbKeyShift) down_.erase(vbKeyRShift);
        if (vk == vbKeyControl) down_.erase(163);
        if (vk == vbKeyMenu) down_.erase(165);
    }
}

void KeyboardState::SetButton(int button, bool down) {
    int vk = button == vbLeftButton ? vbKeyLButton : button == vbRightButton ? vbKeyRButton : vbKeyMButton;
    SetKey(vk, down);
}

bool KeyboardState::IsDown(int vk) const { return down_.count(vk) != 0; }

std::int16_t KeyboardState::GetAsyncKeyState(int vk) {
    int v = 0;
    if (down_.count(vk)) v |= 0x8000;
    if (pressedSinceQuery_.count(vk)) v |= 1;
    pressedSinceQuery_.erase(vk);
    return static_cast<std::int16_t>(v);
}

std::int16_t KeyboardState::GetKeyState(int vk) const {
    int v = 0;
    if (down_.count(vk)) v |= 0x8000;
    if (toggled_.count(vk)) v |= 1;
    return static_cast<std::int16_t>(v);
}

// A modifier the user already holds (its own press came first) stays down
// after the key press it went with.
HeldModifiers::HeldModifiers(int shift) : shift_(0) {
    auto& k = Keyboard();
    const std::pair<int, int> keys[] = {{vbShiftMask, vbKeyShift}, {vbCtrlMask, vbKeyControl}, {vbAltMask, vbKeyMenu}};
    for (const auto& [mask, vk] : keys)
        if ((shift & mask) && !k.IsDown(vk)) {
            k.SetKey(vk, true);
            shift_ |= mask;
        }
}

HeldModifiers::~HeldModifiers() {
    auto& k = Keyboard();
    if (shift_ & vbShiftMask) k.SetKey(vbKeyShift, false);
    if (shift_ & vbCtrlMask) k.SetKey(vbKeyControl, false);
    if (shift_ & vbAltMask) k.SetKey(vbKeyMenu, false);
}

void KeyboardState::Reset() {
    down_.clear();
    pressedSinceQuery_.clear();
    toggled_.clear();
}

}  // namespace ui
