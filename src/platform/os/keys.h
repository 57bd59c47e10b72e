// Synthetic keystrokes for the program's own windows. A batch of key
// events (presses and releases with virtual-key codes, as a key string
// turns into) is folded into key presses with the modifiers held at the
// time, and handed to the key sink, which delivers them to the program's
// focused control. Nothing is ever sent to another program.
#pragma once

#include <cstdint>
#include <memory>
#include <vector>

namespace os {

// Flags of a key event.
inline constexpr std::uint32_t KeyEventExtendedKey = 1;
inline constexpr std::uint32_t KeyEventKeyUp = 2;

struct KeyInput {
    std::uint16_t vk = 0;
    std::uint32_t flags = 0;  // 0 press, KeyEventExtendedKey, KeyEventKeyUp
    friend bool operator==(const KeyInput&, const KeyInput&) = default;
};

// One key press as the focused control gets it.
struct KeyStroke {
    int keyCode = 0;  // virtual-key code
    int shift = 0;    // 1 Shift, 2 Ctrl, 4 Alt held
    int ascii = 0;    // the character typed, 0 for none
    bool extended = false;
    friend bool operator==(const KeyStroke&, const KeyStroke&) = default;
};

// The key for a character on the keyboard layout the program assumes (US):
// the virtual-key code in the low byte, the modifiers it needs in the high
// byte (1 Shift). -1 for a character the layout cannot type.
std::int16_t VkKeyScan(char c);

// The character a key types with the modifiers `shift` held: Ctrl with a
// letter gives its control character, Alt gives none (it opens a menu).
int KeyAscii(int keyCode, int shift);

// Folds a batch of key events into presses: modifier presses and releases
// change the modifiers held; every other key press becomes one KeyStroke
// (its release is part of it).
std::vector<KeyStroke> KeyStrokes(const std::vector<KeyInput>& events);

class KeySink {
public:
    virtual ~KeySink() = default;
    virtual void Deliver(const std::vector<KeyStroke>& strokes) = 0;
};

// Records the strokes; what tests use.
class RecordingKeySink : public KeySink {
public:
    void Deliver(const std::vector<KeyStroke>& s) override { strokes.insert(strokes.end(), s.begin(), s.end()); }
    std::vector<KeyStroke> strokes;
};

// Types the strokes into the control of this program that has the focus
// (or, when no control has it, the active form), one complete press each;
// each key goes to the control that has the focus when its turn comes.
class FocusedControlKeySink : public KeySink {
public:
    void Deliver(const std::vector<KeyStroke>& strokes) override;
};

// The sink in use: a FocusedControlKeySink unless another was set. Setting
// null restores it.
std::shared_ptr<KeySink> GetKeySink();
void SetKeySink(std::shared_ptr<KeySink> sink);

// Hands one batch to the sink, before returning; returns the number of
// events taken.
unsigned SendInput(const std::vector<KeyInput>& events);

}  // namespace os
