// Key strings in the compact syntax the program's callers write ("{ESC}",
// "^+{RIGHT}", "%{DOWN}", "+(ab)", "{LEFT 3}") turned into keyboard events,
// and the window lookups that go with them.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "platform/os/keys.h"

namespace app {

inline constexpr std::uint32_t KEYEVENTF_EXTENDEDKEY = os::KeyEventExtendedKey;
inline constexpr std::uint32_t KEYEVENTF_KEYUP = os::KeyEventKeyUp;

// A press or release with its virtual-key code, as the key sink takes it.
using KeyEvent = os::KeyInput;

// The virtual-key code of a character on the keyboard layout (low byte) and
// whether it needs Shift (bit 8); a character the layout cannot produce
// gives 0xFFFF.
std::uint16_t VkKeyScanA(unsigned char ansi);

// The events a key string stands for, in order. Raises 6 (overflow) for a
// character outside the ANSI code page or a repeat count beyond 32 bits.
std::vector<KeyEvent> ParseKeyString(const std::string& keys);

}  // namespace app

// Types the key string into the program's control that has the keyboard
// focus; `wait` changes nothing. Raises what ParseKeyString raises, before
// anything is sent.
void SendKeysInput(const std::string& keys, bool wait = false);
