// Key codes (the virtual-key numbers the program's handlers compare).
#pragma once

namespace ui {

// Numbers shared by the keyboard state and the controls' key handlers; mouse buttons take 1, 2 and
// 4 in the same range, so one set of pressed codes can hold both.
inline constexpr int vbKeyLButton = 1;
inline constexpr int vbKeyRButton = 2;
inline constexpr int vbKeyMButton = 4;
inline constexpr int vbKeyBack = 8;
inline constexpr int vbKeyTab = 9;
inline constexpr int vbKeyReturn = 13;
inline constexpr int vbKeyShift = 16;
inline constexpr int vbKeyControl = 17;
inline constexpr int vbKeyMenu = 18;  // Alt
inline constexpr int vbKeyEscape = 27;
inline constexpr int vbKeySpace = 32;
inline constexpr int vbKeyPageUp = 33;
inline constexpr int vbKeyPageDown = 34;
inline constexpr int vbKeyEnd = 35;
inline constexpr int vbKeyHome = 36;
inline constexpr int vbKeyLeft = 37;
inline constexpr int vbKeyUp = 38;
inline constexpr int vbKeyRight = 39;
inline constexpr int vbKeyDown = 40;
inline constexpr int vbKeyInsert = 45;
inline constexpr int vbKeyDelete = 46;
inline constexpr int vbKeyA = 65;  // ... vbKeyZ = 90: the letter's capital code
inline constexpr int vbKeyF1 = 112;  // ... vbKeyF12 = 123
inline constexpr int vbKeyLShift = 160;
inline constexpr int vbKeyRShift = 161;

// Counts from 1, hence the - 1: vbKeyF(1) is 112 and vbKeyF(12) is 112 + 12 - 1 = 123. The
// argument is used as given, with no range check.
inline constexpr int vbKeyF(int n) { return vbKeyF1 + n - 1; }

}  // namespace ui
